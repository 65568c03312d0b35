// The powers that play no seat: native villages that have soured on a seat send war parties
// against its colonies (an ordinary assault, command 15, with the village as attacker), and
// the mother country raids a seat that has fallen out with it (command 30). Both decisions are
// taken when the seat's turn ends. Also the rule by which battles and treaties move the
// villages' attitudes, and the test that stops a moving unit at a hostile village.
//
// Command 30 body (little-endian behind the 4-byte head, whose player is the raided seat):
//   +4 i32 colony id
#pragma once
#include <cstdint>

struct Model;
class Colony;
class Thing;
class Village;

constexpr int32_t kMotherRaidCommandSize = 8;
constexpr int32_t kMinRaidStrength = 6;
constexpr int32_t kRaidSlots = 30;
// Attitude-band messages: band 0 below 100, 1 from 100 to 119, 2 from 120.
constexpr int32_t kMsgAttitudeFirst = 5023;
constexpr int32_t kMsgAttitudeLast = 5028;

// For the seat whose turn ends: may queue a native village's assault on one of its colonies.
void DecideNativeAttack(int32_t seat);
void DecideNativeAttack();  // for the playing seat
// For the seat whose turn ends: may queue the mother country's raid on one of its colonies.
void DecideMotherRaid(int32_t seat);
void DecideMotherRaid();  // for the playing seat
// Queues command 30 for the player against the colony; 1.
int32_t IssueMotherRaid(Model* model, int32_t phase, char* text, int32_t player, int32_t colonyId);
// Handler of command 30: in phase 2, for an existing colony of the record's seat, builds the
// raid's battle record. 1 when a battle was made, else 0.
int32_t OnMotherRaid(int32_t phase, uint8_t* record);
// The raiders' army size against the colony, 6 to 38.
int32_t RaidStrength(Thing* colony);
// Builds and adds the pending raid record against the colony.
void CreateRaidBattle(Colony* colony, int32_t size);
// Changes the attitude toward the player of the villages within radius cells of the cell,
// falling off with distance; with a village given, only that one. Crossing an attitude band
// tells the player; a hostile village of a federation seat doubles its warriors once.
void ChangeNativeAttitude(int32_t cellX, int32_t cellY, int32_t player, int32_t change,
                          int32_t radius, Village* only);
// The first colony or village of another owner that threatens the unit at the cell (its own
// cell when both are 0); -1 when none or for a computer seat's unit.
int32_t FindHostileColony(Thing* unit, int32_t cellX, int32_t cellY);
