// Attacks, leader duels and the reveal of things: the commands 15 (attack), 16 (battle result,
// ignored) and 36 (reveal thing) with their issuers, the building of pending battle records,
// and the immediate fight of a leader (a class-0 unit that carries troops).
//
// Command bodies (little-endian behind the 4-byte head):
//   15 attack (20 bytes): +4 attacker id, +8 target id (both outermost containers), +12 range
//      base (the attacking unit's movement points, 1000000 for a native village, 1000 for any
//      other attacker), +16 attack kind (1 capture, 2 assault)
//   16 battle result (817 bytes): +4 a whole battle record image
//   36 reveal thing (8 bytes): +4 thing id; the head's player is the seat it is revealed to
#pragma once
#include <cstdint>
#include <string>

#include "rules/battle_records.h"

struct Model;
class Thing;
class Unit;
using ThingId = int32_t;

constexpr int32_t kAttackCapture = 1;
constexpr int32_t kAttackAssault = 2;
constexpr int32_t kAttackCommandSize = 20;
constexpr int32_t kAttackerOffset = 4;  // the attacker's id in the attack command
constexpr int32_t kRevealCommandSize = 8;
constexpr int32_t kBattleResultCommandSize = 817;
constexpr int32_t kVillageRangeBase = 1000000;
constexpr int32_t kOtherRangeBase = 1000;
constexpr int32_t kEncounterMovePoints = 1000;

// The attacker and target that the attack choices of the encounter and attack windows act on.
struct AttackContext {
  Unit* unit;  // whose order the choice sets; null: none
  ThingId attacker;
  ThingId target;
  int32_t dropX, dropY;
};
AttackContext& GetAttackContext();

// A unit has come upon the native village or colony on its route: the unit stops, loses the
// encounter's move points (not below 0), the attack context takes it as the attacker of the
// place, and command 36 reveals the place to its seat; then the encounter window opens (rules
// host). Nothing when the unit is missing.
void StartEncounter(ThingId unitId, ThingId placeId);

// Phase 1 (any phase but 2): the checks, in order; 0 allowed (also when a thing is missing),
// 1 refused with the refusal's text written into text (when not null). Phase 2 queues command
// 15 for the player and returns 0. Both ids are first replaced by their outermost containers.
int32_t IssueAttack(Model* model, int32_t phase, char* text, int32_t player, int32_t attackKind,
                    int32_t attackerId, int32_t targetId);
// Handler of command 15: 1 when it acted (both things exist and the record's seat may order
// the attack), else 0.
int32_t OnAttack(int32_t phase, uint8_t* record);
// Builds and adds the pending battle of an attack record: 1 when added or when none was needed
// (both sides of one player), 0 when the target is out of range (the attack is lost).
int32_t CreateBattle(const uint8_t* record);
// The immediate fight of a leader against its target: 1 when fought, 0 when a thing is
// missing or both have one owner.
int32_t FightUnitBattle(const uint8_t* record);
// Spreads n points of damage over the units inside the container, at random; things that are
// no military units are destroyed when picked. Returns 0.
int32_t SpreadLossesInContainer(int32_t containerId, int32_t n);
// Queues command 16 with a copy of the first record whose side-A first entry holds the unit.
// Nothing in the game issues it.
int32_t IssueBattleResult(Model* model, int32_t phase, char* text, int32_t player, int32_t key);
// Handler of command 16: ignores every record (a received one could change any seat's units).
int32_t OnBattleResult(int32_t phase, uint8_t* record);
// Queues command 36 unless one for the same thing is already queued.
int32_t IssueRevealThing(Model* model, int32_t player, int32_t thingId);
int32_t OnRevealThing(int32_t phase, uint8_t* record);
// Shows the thing to the seat: a human seat has the village's territory marked; a colony's or
// building's building footprint becomes seen and its display is refreshed.
void RevealThingTo(int32_t player, Thing* thing);
// Fills a side's owner, nation, colour, name, title and skill levels from its thing as an
// attack gives them (attacker: side A); otherPlayer is the player of the other side.
void DescribeBattleSide(BattleSide* side, Thing* thing, bool attacker, int32_t otherPlayer);

// A seat's or a non-seat's name as shared texts carry it: a seat's own name, a reference to
// the natives' or the mother country's name otherwise.
std::string SharedPlayerName(int32_t player);
