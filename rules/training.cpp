// Each training building pays from its own colony's store, skill by skill in skill order; a
// skill whose amount the store cannot pay stops training. A colony the mother country occupies
// trains nothing. A negative per-turn amount (a damaged or foreign settings record) counts as 0.
#include "rules/training.h"

#include <algorithm>

#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "rules/shipments.h"

namespace {
constexpr int32_t kTableLevels = 9;
constexpr int32_t kFirstThresholds[kTableLevels] = {1000,  3000,   7000,   15000, 30000,
                                                    60000, 120000, 240000, 480000};
constexpr int32_t kSecondThresholds[kTableLevels] = {500,   1500,  3500,   7500,  15000,
                                                     30000, 60000, 120000, 240000};
constexpr int32_t kShipThresholds[kTableLevels] = {2000,  4000,   8000,   16000, 32000,
                                                   64000, 128000, 256000, 512000};
constexpr int32_t kTopThreshold = 999999;
constexpr uint8_t kFeatureQuickDrill = 3;
constexpr int32_t kSecondSkillBase = 3;
constexpr int32_t kShipSkill = 6;
constexpr int32_t kMaxLevel = 255;
constexpr uint8_t kModeOnce = 0;

// Levels 1..9 read the table, levels above 9 give 999999, and level 0 or below gives 0. Example:
// level 3 of a first skill needs 7000 points.
int32_t FromTable(const int32_t (&table)[kTableLevels], int32_t level) {
  if (level <= 0) return 0;
  return level <= kTableLevels ? table[level - 1] : kTopThreshold;
}

bool IsArmClass(int32_t unitClass) {
  return unitClass == kClassInfantry || unitClass == kClassArtillery || unitClass == kClassCavalry;
}

// The skill index of a class's first skill, second skill or ship skill; -1 for another class.
int32_t SkillA(int32_t unitClass) {
  // Example: class 4 (artillery) maps to first skill 1 and second skill 4, counting from infantry
  // as 0.
  return IsArmClass(unitClass) ? unitClass - kClassInfantry : -1;
}
int32_t SkillB(int32_t unitClass) {
  return IsArmClass(unitClass) ? kSecondSkillBase + unitClass - kClassInfantry : -1;
}
int32_t SkillShip(int32_t unitClass) { return unitClass == kClassShip ? kShipSkill : -1; }

// A skill of -1, from a non-matching class, reads 0, as does a seat with no economy.
int32_t LevelOf(int32_t player, int32_t skill) {
  const PlayerEconomy* e = GetPlayerEconomy(player);
  return e && skill >= 0 ? e->skillLevel[skill] : 0;
}
int32_t PointsOf(int32_t player, int32_t skill) {
  const PlayerEconomy* e = GetPlayerEconomy(player);
  return e && skill >= 0 ? e->skillPoints[skill] : 0;
}

// The threshold of a skill index at a level.
int32_t SkillThreshold(int32_t player, int32_t skill, int32_t level) {
  // Example: a seat with feature key 3 needs 1500 / 2 = 750 points for level 2 of a second skill.
  // First skills and the ship skill are never halved.
  if (skill == kShipSkill) return FromTable(kShipThresholds, level);
  if (skill < kSecondSkillBase) return FromTable(kFirstThresholds, level);
  const int32_t t = FromTable(kSecondThresholds, level);
  return FindPlayerFeature(player, kFeatureQuickDrill) >= 0 ? t / 2 : t;
}

void Train(TrainingBuilding* b, CommodityLot* store, PlayerEconomy* e, int32_t skill) {
  // Skills below kTrainingModes use the modes array and the rest use shipMode. The amount comes
  // from groupA for skills 0..2, groupB for 3..5 and lastAmount for the ship skill.
  uint8_t& mode = skill < TrainingBuilding::kTrainingModes ? b->modes[skill] : b->shipMode;
  const int32_t set = skill < kSecondSkillBase   ? b->groupA[skill]
                      : skill < kShipSkill       ? b->groupB[skill - kSecondSkillBase]
                                                 : b->lastAmount;
  const int32_t amount = std::max(set, 0);
  // An off skill returns before the level loop too, so points it already holds do not turn into
  // levels this turn.
  if (mode == TrainingBuilding::kModeOff) return;
  // When gold is short, nothing is paid and training switches off, but the loop below still runs
  // on the points already held.
  if (store->amount[kGold] < amount) {
    mode = TrainingBuilding::kModeOff;
  } else {
    e->skillPoints[skill] += amount;
    store->amount[kGold] -= amount;
    if (mode == kModeOnce) mode = TrainingBuilding::kModeOff;
  }
  // Several levels can be gained in one call. Example: level 0 holding 900 points, with 500 paid,
  // reaches level 1 with 400 left and then stops short of 3000. From level 9 on, every threshold
  // is 999999, and level 255 is never passed.
  for (;;) {
    const int32_t next = SkillThreshold(b->owner, skill, e->skillLevel[skill] + 1);
    if (e->skillLevel[skill] >= kMaxLevel || e->skillPoints[skill] < next) break;
    e->skillPoints[skill] -= next;
    ++e->skillLevel[skill];
  }
}
}  // namespace

// A class other than 3, 4 or 5 (or 6 for ships) maps to skill -1 and reads 0.
int32_t GetTrainingLevelA(int32_t player, int32_t c) { return LevelOf(player, SkillA(c)); }
int32_t GetTrainingPointsA(int32_t player, int32_t c) { return PointsOf(player, SkillA(c)); }
int32_t GetTrainingLevelB(int32_t player, int32_t c) { return LevelOf(player, SkillB(c)); }
int32_t GetTrainingPointsB(int32_t player, int32_t c) { return PointsOf(player, SkillB(c)); }
int32_t GetShipTrainingLevel(int32_t player, int32_t c) { return LevelOf(player, SkillShip(c)); }
int32_t GetShipTrainingPoints(int32_t player, int32_t c) { return PointsOf(player, SkillShip(c)); }

// The class is ignored: skill 0 stands for all three first skills, which share one table.
int32_t TrainingThresholdA(int32_t player, int32_t /*unitClass*/, int32_t level) {
  return SkillThreshold(player, 0, level);
}
// Skill 3 stands for all second skills, and it still gets the halving for feature key 3.
int32_t TrainingThresholdB(int32_t player, int32_t /*unitClass*/, int32_t level) {
  return SkillThreshold(player, kSecondSkillBase, level);
}
int32_t ShipTrainingThreshold(int32_t player, int32_t /*unitClass*/, int32_t level) {
  return SkillThreshold(player, kShipSkill, level);
}

// Example: at level 9 the next threshold is 999999.
int32_t NextTrainingThresholdA(int32_t player, int32_t c) {
  return TrainingThresholdA(player, c, GetTrainingLevelA(player, c) + 1);
}
int32_t NextTrainingThresholdB(int32_t player, int32_t c) {
  return TrainingThresholdB(player, c, GetTrainingLevelB(player, c) + 1);
}
int32_t NextShipTrainingThreshold(int32_t player, int32_t c) {
  return ShipTrainingThreshold(player, c, GetShipTrainingLevel(player, c) + 1);
}

void InvestInTraining() {
  // Buildings in one colony pay from the same store one after another. An earlier building in the
  // thing list can therefore leave a later one short of gold and switched off.
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindBuilding) continue;
    auto* b = dynamic_cast<TrainingBuilding*>(t);
    if (!b || b->type != kTrainingType) continue;
    // Both the colony and its store are looked up from the building's container. A building is
    // skipped when either is missing or its owner has no economy.
    Colony* colony = FindTradeColony(b->container);
    CommodityLot* store = colony ? FindColonyStore(b->container) : nullptr;
    PlayerEconomy* e = GetPlayerEconomy(b->owner);
    if (!store || !e || (colony->colonyFlags & kColonyRaided)) continue;
    for (int32_t skill = 0; skill < kSkillCount; ++skill) Train(b, store, e, skill);
  }
}
