// The diplomacy model as the rest of the game reaches it: the relation levels between seats
// and toward the mother countries, the diplomacy turn and the chunks that save the relations.
// The diplomacy issue builds them; until then every relation stands at level 0, the turn does
// nothing and the chunks have empty bodies.
#pragma once
#include <cstdint>

// The level of seat a's relation toward seat b.
int32_t RelationLevel(int32_t a, int32_t b);
// The level of the seat's relation to its mother country.
int32_t MotherRelationLevel(int32_t seat);
void RunDiplomacyTurn();

// Chunk bodies: "DIPn" the relations, "MOTH" the mother countries, "DIPL" the old layout (read
// only). Writers return their byte count (only counting for the handle -1), readers what they
// read.
int32_t DipWriteRelationsChunk(int32_t handle);
int32_t DipReadRelationsChunk(int32_t handle);
int32_t DipReadOldChunk(int32_t handle);
int32_t DipWriteMotherChunk(int32_t handle);
int32_t DipReadMotherChunk(int32_t handle);

// Resets or creates seat a's pending treaty proposal toward seat b when a battle between them
// is made (no effect until built).
void DipProposalFor(int32_t a, int32_t b);
