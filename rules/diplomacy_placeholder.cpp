#include "rules/diplomacy_placeholder.h"

#include "rules/agreements.h"

namespace {
constexpr int32_t kSeats = 7;
RelationRecord gRelations[kSeats][kSeats + 1];
RelationRecord gSpare;
}  // namespace

RelationRecord* DipRelation(int32_t a, int32_t b) {
  if (a < 0 || a >= kSeats || b < 0 || b > kSeats || a == b) {
    gSpare = RelationRecord{};
    return &gSpare;
  }
  return &gRelations[a][b];
}

int32_t RelationLevel(const RelationRecord* relation) { return relation ? relation->level : 0; }
int32_t RelationLevel(int32_t a, int32_t b) { return RelationLevel(DipRelation(a, b)); }
int32_t MotherRelationLevel(int32_t seat) { return RelationLevel(DipRelation(seat, kSeats)); }
void RunDiplomacyTurn() {}

int32_t ValidateTradeProposal(int32_t /*seat*/, TradeAgreement* agreement, Colony* /*colony*/) {
  agreement->checkResult = 0;
  agreement->transitTurns = 1;
  return 0;
}

int32_t DipWriteRelationsChunk(int32_t /*handle*/) { return 0; }
int32_t DipReadRelationsChunk(int32_t /*handle*/) { return 0; }
int32_t DipReadOldChunk(int32_t /*handle*/) { return 0; }
int32_t DipWriteMotherChunk(int32_t /*handle*/) { return 0; }
int32_t DipReadMotherChunk(int32_t /*handle*/) { return 0; }
