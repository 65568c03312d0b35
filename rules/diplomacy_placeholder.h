// The diplomacy model as the rest of the game reaches it: the relation levels between seats
// and toward the mother countries, the diplomacy turn, the check of a trade proposal and the
// chunks that save the relations. The diplomacy issue builds them; until then every relation
// record holds only its level (0 unless set), the turn does nothing, every proposal passes
// with one turn of transit and the chunks have empty bodies.
#pragma once
#include <cstdint>

class Colony;
struct TradeAgreement;

// A seat's relation toward another seat, or (other = the seat count) toward its mother
// country. Levels run from -1 (no contact) through 0 to 8.
struct RelationRecord {
  int32_t level = 0;
};
// a's record toward b; b = 7 gives a's mother-country record. Any other pair gives a spare
// record, cleared on every such call.
RelationRecord* DipRelation(int32_t a, int32_t b);
int32_t RelationLevel(const RelationRecord* relation);

// The level of seat a's relation toward seat b.
int32_t RelationLevel(int32_t a, int32_t b);
// The level of the seat's relation to its mother country.
int32_t MotherRelationLevel(int32_t seat);
void RunDiplomacyTurn();

// Writes the check result (0 acceptable) and the transit turns into the agreement. Returns 0.
int32_t ValidateTradeProposal(int32_t seat, TradeAgreement* agreement, Colony* colony);

// Chunk bodies: "DIPn" the relations, "MOTH" the mother countries, "DIPL" the old layout (read
// only). Writers return their byte count (only counting for the handle -1), readers what they
// read.
int32_t DipWriteRelationsChunk(int32_t handle);
int32_t DipReadRelationsChunk(int32_t handle);
int32_t DipReadOldChunk(int32_t handle);
int32_t DipWriteMotherChunk(int32_t handle);
int32_t DipReadMotherChunk(int32_t handle);
