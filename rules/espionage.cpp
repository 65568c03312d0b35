// Spy missions: their random steps, the effect of a success, their names and command 22.
#include "rules/espionage.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/message_lists.h"
#include "model/players.h"
#include "model/thing_store.h"

namespace {
constexpr int32_t kMsgDiscoveredQuiet = 3006;
constexpr int32_t kMsgDiscoveredOwner = 3007;
constexpr int32_t kMsgDiscoveredNamed = 3008;
constexpr int32_t kMsgFailedTarget = 3009;
constexpr int32_t kMsgFailedOwner = 3010;
constexpr int32_t kMsgSabotage = 3011;
constexpr int32_t kMsgReport = 3012;
// Sabotage codes from 6 to 15 name building type code minus 5, and 5 takes any typed building.
// Code 16 gives class -1, any unit, and 17 onward gives class code minus 17; for example, code 8
// targets building type 3 and code 19 targets unit class 2.
constexpr int32_t kAnyBuilding = 5;
constexpr int32_t kLastBuildingCode = 15;
constexpr int32_t kAnyUnit = 16;
constexpr int32_t kClassCodeBase = 17;
// The 4-byte command header plus the 12-byte body make the 16-byte record that IssueSpyMission
// builds.
constexpr int32_t kCommandBody = 4;
constexpr int32_t kCommandBodySize = 12;

// The first thing of the kind directly in the colony that the test takes.
template <class F>
Thing* FirstInColony(ThingId colony, uint8_t kind, F test) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t->kind == kind && t->container == colony && test(t)) return t;
  }
  return nullptr;
}

void Succeed(SpyMission* m) {
  // The effect needs the colony to still stand and to belong to the target seat.
  Thing* colony = FindThing(m->colony);
  if (!colony || colony->kind != kKindColony || colony->owner != m->target) return;
  // Espionage only reports back. Sabotage destroys one match, and any other kind has no effect.
  if (m->kind == kSpyEspionage) {
    PostSeatMessage(m->owner, kMsgReport, {m->target, m->colony, m->code});
    return;
  }
  if (m->kind != kSpySabotage) return;
  const int32_t code = m->code;
  Thing* victim = nullptr;
  if (code >= kAnyBuilding && code <= kLastBuildingCode) {
    victim = FirstInColony(m->colony, kKindBuilding, [&](Thing* t) {
      // Buildings of type 0 never qualify, not even for the any-building code.
      return t->GetType() != 0 && (code == kAnyBuilding || t->GetType() == code - kAnyBuilding);
    });
  } else {
    const int32_t cls = code - kClassCodeBase;
    victim = FirstInColony(m->colony, kKindUnit,
                           [&](Thing* t) { return cls == -1 || t->GetType() == cls; });
  }
  if (!victim) return;
  victim->Destroy();
  PostSeatMessage(m->owner, kMsgSabotage, {m->target, m->colony, m->code});
}
}  // namespace

int32_t StepSpyMission(SpyMission* m) {
  // The roll is drawn before the switch, so every call consumes one random number, including
  // states that return without changing.
  const int32_t d = int32_t(RandomRange(&gMainRandom, 100)) + 1;
  switch (m->state) {
    case kSpyNew:
      // A roll above 10 puts the mission under way, 6 to 10 discovers it, and 5 or less fails it.
      m->state = d > 10 ? kSpyUnderWay : d > 5 ? kSpyDiscovered : kSpyFailed;
      break;
    case kSpyUnderWay:
      // Above 75 succeeds for any kind, and espionage also succeeds above 40. With a roll of 60,
      // espionage succeeds while sabotage gets no result; with 30, sabotage is discovered.
      if (d > 75 || (m->kind == kSpyEspionage && d > 40)) {
        m->state = kSpySucceeded;
        Succeed(m);
      } else {
        m->state = d > 50 ? kSpyNoResult : d > 25 ? kSpyDiscovered : kSpyFailed;
      }
      break;
    case kSpySucceeded:
    case kSpyNoResult:
      // Above 25 ends the mission quietly; 16 to 25 discovers it, and lower rolls fail it.
      m->state = d > 25 ? kSpyEnded : d > 15 ? kSpyDiscovered : kSpyFailed;
      break;
    case 2:
      // Return 1 keeps the mission in its relation's list, while 0 makes StepMissions erase it.
      return 1;
    default:  // 5 to 8 ended in the previous step; a state above 8 read from a file ends too
      return 0;
  }
  if (m->state == kSpyDiscovered) {
    // A second random draw happens only on discovery. It picks whether the target learns who sent
    // the mission.
    if (NextRandom(&gMainRandom) & 1)
      PostSeatMessage(m->target, kMsgDiscoveredNamed, {m->owner, m->kind, m->colony});
    else
      PostSeatMessage(m->target, kMsgDiscoveredQuiet, {});
    PostSeatMessage(m->owner, kMsgDiscoveredOwner, {m->colony, m->kind, m->code});
  } else if (m->state == kSpyFailed) {
    PostSeatMessage(m->target, kMsgFailedTarget, {});
    PostSeatMessage(m->owner, kMsgFailedOwner, {m->colony, m->kind, m->code});
  }
  return 1;
}

StringId GetSpyTargetText(int32_t code) {
  if (code == 0) return MakeStringId("SPYa");
  // Codes 1 to 4 take consecutive ids from the first one, offset 0 to 3.
  if (code >= 1 && code <= 4) return MakeStringId("SpY0") + StringId(code - 1);
  if (code == kAnyBuilding) return MakeStringId("SPYb");
  if (code > kAnyBuilding && code <= kLastBuildingCode)
    return MakeStringId("BU0a") + StringId(code - kAnyBuilding);
  if (code == kAnyUnit) return MakeStringId("SPYc");
  if (code == 20) return MakeStringId("SPYd");
  // The class a unit code destroys: 17..19 and 21..23 name classes 0..2 and 4..6.
  if (code >= kClassCodeBase && code <= 23) return MakeStringId("Aula") + StringId(code - kClassCodeBase);
  return MakeStringId("SPYx");
}

StringId GetSpyMissionKindText(int32_t kind) {
  // The cast to uint8_t turns a negative kind into an offset from 0 to 255.
  return MakeStringId("SPy0") + StringId(uint8_t(kind));
}

StringId GetSpyMissionStateText(int32_t state) {
  return MakeStringId("SPY0") + StringId(uint8_t(state));
}

void AddSpyMission(RelationRecord* relation, const SpyMission& mission) {
  // Appended at the end; StepMissions steps missions in list order.
  relation->missions.push_back(mission);
}

int32_t IssueSpyMission(int32_t owner, int32_t target, int32_t colony, int32_t cost, int32_t kind,
                        int32_t code) {
  // Layout: header in bytes 0 to 3, target at 4, colony as little-endian at 5 to 8, zeros at 9 to
  // 12, then cost, kind and code in one byte each. Larger values are truncated to 8 bits.
  uint8_t record[16] = {};
  SetCommandHeader(record, kCmdSpyMission, owner);
  record[4] = uint8_t(target);
  PutLe32(record + 5, uint32_t(colony));
  record[13] = uint8_t(cost);
  record[14] = uint8_t(kind);
  record[15] = uint8_t(code);
  return QueueCommand(record);
}

int32_t OnSpyMission(int32_t phase, uint8_t* record) {
  const int32_t owner = CommandPlayerOf(record);
  // Read as an unsigned byte, so the target is never negative.
  const int32_t target = record[4];
  // Missions run between two different seats only.
  if (owner < 0 || owner >= kDipSeats || target >= kDipSeats || target >= GetPlayerCount() ||
      target == owner)
    return 0;
  if (phase == kPhaseApply) {
    // The apply phase only pays the cost; every other phase records the mission.
    PayGoodsFromColonies(2, nullptr, owner, 0, record[13]);
    return 1;
  }
  SpyMission m;
  m.target = record[4];
  m.colony = GetLeS32(record + 5);
  // The bytes left zero by IssueSpyMission are copied as they stand.
  std::memcpy(m.reserved, record + 9, 4);
  m.cost = record[13];
  m.kind = record[14];
  m.code = record[15];
  m.owner = owner;
  m.state = kSpyNew;
  static_assert(kCommandBody + kCommandBodySize == 16);
  AddSpyMission(DipRelation(owner, target), m);
  return 1;
}
