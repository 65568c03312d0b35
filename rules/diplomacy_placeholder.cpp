#include "rules/diplomacy_placeholder.h"

int32_t RelationLevel(int32_t /*a*/, int32_t /*b*/) { return 0; }
int32_t MotherRelationLevel(int32_t /*seat*/) { return 0; }
void RunDiplomacyTurn() {}
int32_t DipWriteRelationsChunk(int32_t /*handle*/) { return 0; }
int32_t DipReadRelationsChunk(int32_t /*handle*/) { return 0; }
int32_t DipReadOldChunk(int32_t /*handle*/) { return 0; }
int32_t DipWriteMotherChunk(int32_t /*handle*/) { return 0; }
int32_t DipReadMotherChunk(int32_t /*handle*/) { return 0; }
void DipProposalFor(int32_t /*a*/, int32_t /*b*/) {}
