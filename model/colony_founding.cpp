// Founding and placing run in two steps like every order: the issue function checks and
// explains on the issuing machine, then queues a record whose handler does the work there at
// once and again on every machine when the turn is replayed. The handlers trust nothing in a
// record: a missing colony, a foreign colony or unit, or a type without a row leaves the model
// as it was.
//
// A village draws from the main generator in a fixed order (three draws per seat for its
// attitudes, one for its full warriors, one per warrior), so every machine makes the same
// village. The store of a new colony is the settler's last cargo lot; without cargo a store is
// made and seeded with the settler's costs except goods, and marked so that taking the colony
// back in the same turn cannot hand those goods out.
#include "model/colony_founding.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/record_checks.h"
#include "model/terrain_yield.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/tribes.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "platform/keyboard.h"

namespace {
constexpr int32_t kFatalNoColony = 16;
constexpr char kNoColonyText[] = "NULL Colony in CBL\n";

// The level whose row gives a type's footprint and its placing costs.
constexpr int32_t kFirstLevel = 1;

// Terrain classes as the placement rules read them.
constexpr int32_t kHighestWaterClass = 3;  // ocean 1, inland water 2, river 3
constexpr int32_t kRingLandAbove = 2;      // a trading post needs a cell above this beside it
// Footprints this wide or wider are tested for slopes, sight and buildings at posting too.
constexpr int32_t kWideFootprint = 3;

// Villages.
constexpr int32_t kAttitudeDraws = 3;
constexpr uint32_t kAttitudeSpread = 60;
constexpr int32_t kAttitudeOffset = 30;
constexpr int32_t kNormalDifficulty = 2;
constexpr int32_t kAttitudePerDifficulty = 15;
constexpr int32_t kFriendlyNation = 2;
constexpr int32_t kFriendlyNationBonus = 30;
constexpr int32_t kMaxAttitude = 200;
constexpr int32_t kWarriorsPerDifficulty = 2;
constexpr int32_t kWarriorSpread = 10;
constexpr int32_t kWarriorBase = 4;
constexpr uint32_t kWarriorKindRoll = 100;
constexpr uint32_t kWarriorKindA = 60;  // rolls below this give kind A
constexpr int32_t kPeoplePerWarrior = 10;

constexpr char kYieldFormat[] = "%s [%d]";
constexpr char kOtherYieldFormat[] = "%s (%s: %d)";
constexpr char kCellFormat[] = "%d,%d chk=%d mod = %d shape=%d";
constexpr char kNoColonyMark[] = "--";
constexpr char kClosingFormat[] = "%s.";

int32_t TerrainClassAt(int32_t x, int32_t y) {
  return IsOnMap(x, y) ? GetCellTerrain(x, y) & kTerrainClassMask : -1;
}

// Whether a cell of the ring around the footprint (one cell beyond it on every side, the four
// corner cells left out) has a terrain class above 2.
bool RingHasLand(int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t cx = x - 1; cx <= x + w; ++cx) {
    for (int32_t cy = y - 1; cy <= y + h; ++cy) {
      const bool edgeX = cx == x - 1 || cx == x + w;
      const bool edgeY = cy == y - 1 || cy == y + h;
      if (edgeX == edgeY) continue;  // a corner, or a cell of the footprint itself
      if (TerrainClassAt(cx, cy) > kRingLandAbove) return true;
    }
  }
  return false;
}

// What one footprint cell rules out for the type, tested in the placement check's order (slope,
// sight, water, building); seenRefusal is the text for a cell the player has not seen. null
// when the cell is fine.
const char* CellRefusal(int32_t player, int32_t type, int32_t cx, int32_t cy,
                        const char* seenRefusal) {
  if (GetCellShape(cx, cy) != 0) return "Apb4";
  if (player != kNativeOwner && IsCellSeen(player, cx, cy) <= 0) return seenRefusal;
  if (type != kTradingPostType && TerrainClassAt(cx, cy) <= kHighestWaterClass) return "Apb3";
  if (IsCellBuilt(cx, cy)) return "Apb6";
  return nullptr;
}

// What the cells of a footprint rule out for the type, as the placement check tests them;
// seenRefusal is the text for a cell the player has not seen. null when the site is fine.
const char* FootprintRefusal(int32_t player, int32_t type, int32_t x, int32_t y, int32_t w,
                             int32_t h, const char* seenRefusal, const char* ringRefusal) {
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j)
      if (const char* refusal = CellRefusal(player, type, x + i, y + j, seenRefusal)) return refusal;
  if (type != kTradingPostType) return nullptr;
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j)
      if (TerrainClassAt(x + i, y + j) > kHighestWaterClass) return "CB09";
  return RingHasLand(x, y, w, h) ? nullptr : ringRefusal;
}

// The compass point (0 north, then clockwise by eighths; north is toward row 0, which the map
// draws toward the screen's upper left, east toward the upper right) of an offset. A component
// counts when it is more than two fifths of the other, so that an offset within about 22 degrees
// of an axis reads as that axis.
int32_t CompassPoint(int32_t dx, int32_t dy) {
  const int32_t ax = std::abs(dx), ay = std::abs(dy);
  const int32_t h = 5 * ax > 2 * ay ? (dx > 0 ? 1 : -1) : 0;
  const int32_t v = 5 * ay > 2 * ax ? (dy > 0 ? 1 : -1) : 0;
  constexpr int32_t kPoints[3][3] = {{7, 0, 1}, {6, -1, 2}, {5, 4, 3}};  // [v + 1][h + 1]
  return kPoints[v + 1][h + 1];
}

// The refusal of kind k ('Fgr0' + k) where what refuses lies toward a compass point: it names
// that side and the opposite way to move the settlers.
constexpr int32_t kColonyReachRefusal = 4;  // after the four kinds of ground
void WriteWayAway(char* text, int32_t k, int32_t point) {
  char whereText[kIssueTextSize], whitherText[kIssueTextSize];
  CopyText(whereText, ModelString(MakeStringId("Fgd0") + StringId(point)));
  CopyText(whitherText, ModelString(MakeStringId("Fgw0") + StringId((point + 4) % 8)));
  xsprintf(text, kIssueTextSize, ModelString(MakeStringId("Fgr0") + StringId(k)), whereText, whitherText);
}

// The town hall refused by the ground of its footprint: which ground refuses (the kind of the
// first refusing cell, the same cells as the placement check) and where it lies from the
// footprint's middle, where the settlers stand (the site is the footprint nearest to them), with
// the way to move them. False when the ground does not refuse.
bool DescribeFoundingGround(char* text, int32_t player, int32_t x, int32_t y) {
  int32_t w = 0, h = 0;
  if (!BuildingFootprint(kCityCenterType, &w, &h)) return false;
  const char* kind = FootprintRefusal(player, kCityCenterType, x, y, w, h, "Apb5", "CB0f");
  if (!kind) return false;
  static constexpr const char* kKinds[4] = {"Apb3", "Apb4", "Apb5", "Apb6"};
  int32_t k = 0;
  while (k < 3 && std::strcmp(kKinds[k], kind) != 0) ++k;
  // Offsets in half cells from the footprint's middle to the middles of the refusing cells.
  int32_t sumX = 0, sumY = 0;
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j) {
      const char* refusal = CellRefusal(player, kCityCenterType, x + i, y + j, "Apb5");
      if (!refusal || std::strcmp(refusal, kind) != 0) continue;
      sumX += 2 * i - (w - 1);
      sumY += 2 * j - (h - 1);
    }
  const int32_t point = CompassPoint(sumX, sumY);
  if (point < 0) {
    CopyText(text, ModelString(MakeStringId("Fgh0") + StringId(k)));
    return true;
  }
  WriteWayAway(text, k, point);
  return true;
}

// The world coordinate of the middle of a footprint of the size from the cell.
int32_t FootprintMiddle(int32_t cell, int32_t size) {
  return cell * kWorldUnitsPerCell + size * kWorldUnitsPerCell / 2;
}

// The site refused by another colony's reach: where that colony stands on the map, the middle of
// its town hall (founded at the colony's cell and drawn over its footprint from there), seen from
// the settlers where they are drawn (the site is the footprint nearest to them), or without
// settlers from the site's middle; with the way to move them away from it.
void DescribeColonyReach(char* text, Colony* colony, const Unit* settlers, int32_t x, int32_t y) {
  int32_t w = 1, h = 1;
  BuildingFootprint(kCityCenterType, &w, &h);
  const int32_t fromX = settlers ? WorldInt(settlers->x) : FootprintMiddle(x, w);
  const int32_t fromY = settlers ? WorldInt(settlers->y) : FootprintMiddle(y, h);
  const int32_t point =
      CompassPoint(FootprintMiddle(colony->CellX(), w) - fromX, FootprintMiddle(colony->CellY(), h) - fromY);
  if (point < 0)
    CopyText(text, ModelString(MakeStringId("Fgh0") + StringId(kColonyReachRefusal)));
  else
    WriteWayAway(text, kColonyReachRefusal, point);
}

// The two other producers whose yields at the site the detailed explanation of a producer
// lists, each named by the goods it makes (shorter than the menu names, so the line fits).
struct OtherYield {
  int32_t type;
  const char* name;
};
bool OtherYieldsOf(int32_t type, OtherYield (&others)[2]) {
  const OtherYield wood{kWoodType, "CO03"}, metal{kMetalType, "CO01"}, crops{kCropsType, "CO04"};
  switch (type) {
    case kCropsType: others[0] = wood; others[1] = metal; return true;
    case kGoldType:
    case kMetalType: others[0] = wood; others[1] = crops; return true;
    case kWoodType: others[0] = metal; others[1] = crops; return true;
    default: return false;
  }
}

void AppendYield(char* text, int32_t yield) {
  char composed[kIssueTextSize];
  xsprintf(composed, kYieldFormat, text, yield);
  CopyText(text, composed);
}

// The explanation of placing the type in the colony: the lead (what it costs, or what the store
// is short of), the jobs it brings, the free workers and, as asked, what the site yields.
void ExplainPlacement(char* text, int32_t player, Colony* colony, int32_t type, int32_t x,
                      int32_t y, int32_t detail, const char* lead) {
  const int32_t jobs = EuropeanJobs(type, kFirstLevel);
  const int32_t free = FreeWorkers(colony);
  const bool site = x != kNoSite;
  const int32_t m = site ? ComputeTerrainYield(x, y, type, player) : 0;
  const int32_t s = site ? ProducerSiteYield(type, x, y, player) : 0;
  const bool producer = type >= kCropsType && type <= kGoodsType;
  constexpr int32_t kHopeless = -99;
  if (m < 0 && detail && m < kHopeless) {
    xsprintf(text, kIssueTextSize, ColonyText("CB15"), lead, m);
  } else if (m < 0 && detail && jobs >= 1) {
    xsprintf(text, kIssueTextSize, ColonyText("Cb12"), lead, jobs, free, m);
    if (s != 0) AppendYield(text, s);
  } else if (m >= 0 && detail && producer) {
    xsprintf(text, kIssueTextSize, ColonyText("CB12"), lead, jobs, free, m);
    if (s != 0) AppendYield(text, s);
  } else {
    xsprintf(text, kIssueTextSize, ColonyText("CB13"), lead, jobs, free);
  }
  OtherYield others[2];
  if (!detail || !OtherYieldsOf(type, others)) return;
  for (const OtherYield& other : others) {
    const int32_t yield = site ? ComputeTerrainYield(x, y, other.type, player) : 0;
    char composed[kIssueTextSize];
    xsprintf(composed, kOtherYieldFormat, text, ColonyText(other.name), yield);
    CopyText(text, composed);
  }
}

// Phase 1 of IssuePlaceBuilding without the texts of the held keys.
int32_t CheckPlacement(char* text, int32_t player, Colony* colony, ThingId colonyId, int32_t type,
                       int32_t x, int32_t y, int32_t detail) {
  if (colonyId != kNoThing && !colony) {
    RefuseWith(text, "CB10");
    return kIssueMissing;
  }
  if (colony && colony->owner != player) return kIssueRefused;
  if (type != kAnyBuildingType) {
    int32_t w = 0, h = 0;
    if (!BuildingFootprint(type, &w, &h)) return kIssueRefused;
    if (x != kNoSite) {
      if (colony && type != kCityCenterType) {
        for (int32_t i = 0; i < w; ++i)
          for (int32_t j = 0; j < h; ++j)
            if (!colony->IsWithinRadius(x + i, y + j)) return RefuseWith(text, "CB0e");
      }
      if (const char* refusal = FootprintRefusal(player, type, x, y, w, h, "Apb5", "CB0f"))
        return RefuseWith(text, refusal);
    }
  }
  if (colony) {
    if (!ColonyStore(colony)) return kIssueRefused;
    if (type == kAnyBuildingType) {
      for (int32_t t = 0; t < kBuildingTypeCount; ++t)
        if (CanAffordBuilding(nullptr, t, kFirstLevel, colonyId)) return kIssueAllowed;
      if (text) xsprintf(text, kIssueTextSize, ColonyText("Apb1"), colony->name);
      return kIssueRefused;
    }
  }
  if (type == kAnyBuildingType || !colony || !text) return kIssueAllowed;
  // What the store is short of stands in place of the cost, so that the text fits one line.
  char shortfall[kIssueTextSize], lead[kIssueTextSize];
  const bool affordable = CanAffordBuilding(shortfall, type, kFirstLevel, colonyId) != 0;
  if (affordable) {
    char list[kIssueTextSize];
    BuildingCostList(list, colony->owner, type, kFirstLevel, 1, 1);
    xsprintf(lead, kIssueTextSize, ColonyText("LN15"), list);
  } else {
    xsprintf(lead, kIssueTextSize, ColonyText("CB18"), shortfall);
  }
  ExplainPlacement(text, player, colony, type, x, y, detail, lead);
  return affordable ? kIssueAllowed : kIssueRefused;
}

// While Ctrl is held the placement check shows the cell's data instead of its text, while a
// Shift key is held the advisory site report.
void ShowHeldKeyText(char* text, int32_t player, Colony* colony, int32_t type, int32_t x,
                     int32_t y) {
  const uint8_t keys = KbdShiftFlags();
  if (keys & kShiftCtrl) {
    if (!colony) {
      CopyText(text, kNoColonyMark);
      return;
    }
    const int32_t allowed = CheckBuildingInRadius(nullptr, colony, type, x, y) == 0 ? 1 : 0;
    xsprintf(text, kIssueTextSize, kCellFormat, x, y, allowed,
             ComputeTerrainYield(x, y, type, player), GetCellShape(x, y));
  } else if (keys & (kShiftLeft | kShiftRight)) {
    FindBuildSite(text, colony, type, x, y);
  }
}

// The last lot (thing-list order) that the unit carries, or -1.
ThingId LastCargoLot(ThingId unitId) {
  ThingId found = kNoThing;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing && e.thing->kind == kKindLot && e.thing->container == unitId) found = e.id;
  }
  return found;
}

// The tribe whose centre lies nearest to a world point; the first of equal ones.
int32_t NearestTribe(int32_t worldX, int32_t worldY) {
  const TribeTable& tribes = Tribes();
  int32_t best = 0;
  int32_t bestDistance = 0;
  for (int32_t i = 0; i < kTribeCount; ++i) {
    const int32_t d = IntDistance(int64_t(tribes.centreX[i]) * kWorldUnitsPerCell - worldX,
                                  int64_t(tribes.centreY[i]) * kWorldUnitsPerCell - worldY);
    if (i == 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

// The village's tribe, name, attitudes and full warriors, drawn in their fixed order.
void DrawVillage(Village* village, int32_t worldX, int32_t worldY) {
  const int32_t tribe = NearestTribe(worldX, worldY);
  CopyName(village->name, ModelString(MakeStringId("NTNA") + StringId(tribe)));
  const int32_t difficulty = LiveSettings().difficulty;
  for (int32_t seat = 0; seat < kSeatCount; ++seat) {
    int32_t attitude = Tribes().attitude[seat][tribe];
    for (int32_t draw = 0; draw < kAttitudeDraws; ++draw)
      attitude += int32_t(NextRandom(&gMainRandom) % kAttitudeSpread) - kAttitudeOffset;
    attitude -= (difficulty - kNormalDifficulty) * kAttitudePerDifficulty;
    if (PlayerNation(seat) == kFriendlyNation) attitude += kFriendlyNationBonus;
    village->attitude[seat] = uint8_t(std::clamp(attitude, 0, kMaxAttitude));
  }
  const int32_t spread = std::max(1, kWarriorsPerDifficulty * difficulty + kWarriorSpread);
  village->fullWarriors = uint8_t(RandomRange(&gMainRandom, uint32_t(spread)) +
                                  uint32_t(kWarriorsPerDifficulty * difficulty + kWarriorBase));
}

void DrawWarriors(Village* village) {
  for (int32_t i = 0; i < village->fullWarriors; ++i) {
    if (RandomRange(&gMainRandom, kWarriorKindRoll) < kWarriorKindA)
      ++village->warriorsA;
    else
      ++village->warriorsB;
  }
}

bool IsFoundingPlayer(int32_t player) {
  return (player >= 0 && player < kSeatCount) || player == kNativeOwner;
}

// Phase 2 of command 1: the settler is used up by a colony that stands; without one it is
// released.
int32_t FinishFounding(uint8_t* record) {
  const ThingId unitId = GetLeS32(record + kFoundUnitOffset);
  Unit* unit = unitId == kNoThing ? nullptr : FindUnit(unitId);
  // Only a settler that the first phase marked is used up or released.
  if (!unit || unit->owner != CommandPlayerOf(record) || !(unit->unitFlags & kUnitFounding))
    return 0;
  if (ColonyById(GetLeS32(record + kFoundColonyOffset))) {
    unit->Destroy();
  } else {
    unit->SetContainer(kNoThing);
    unit->unitFlags = uint8_t(unit->unitFlags & ~kUnitFounding);
  }
  return 0;
}
}  // namespace

bool FoundingStoreCanPayCentre(ThingId unitId) {
  Unit* unit = FindUnit(unitId);
  if (!unit) return false;
  const Thing* lot = FindThing(LastCargoLot(unitId));
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t held = lot ? static_cast<const CommodityLot*>(lot)->amount[c]
                             : c == kGoods ? 0 : UnitTypeCost(unit->owner, unit->unitClass, unit->level, c);
    if (held < BuildingTypeCost(unit->owner, kCityCenterType, kFirstLevel, c)) return false;
  }
  return true;
}

ThingId IssueFoundColony(int32_t phase, char* text, int32_t player, ThingId unitId, char* name,
                         int32_t cellX, int32_t cellY) {
  Unit* unit = unitId == kNoThing ? nullptr : FindUnit(unitId);
  if (phase == kPhaseApply) {
    if (unitId != kNoThing) {
      if (!unit || unit->unitClass != kClassSettler || unit->owner != player)
        return RefuseWith(text, "Afc2");
      if (unit->unitFlags & kUnitFounding) return RefuseWith(text, "CB02");
    }
    const int32_t count = GetThingCount();
    for (int32_t i = 0; i < count; ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t && t->kind == kKindColony && t->owner != kNativeOwner &&
          t->IsWithinRadius(cellX, cellY)) {
        if (!text) return kIssueRefused;
        DescribeColonyReach(text, static_cast<Colony*>(t), unit, cellX, cellY);
        return kIssueRefused;
      }
    }
    if (cellX != kNoSite) {
      // The town hall's placement check says why the site is refused; the player reads that.
      char reason[kIssueTextSize] = "";
      if (CheckPlacement(reason, player, nullptr, kNoThing, kCityCenterType, cellX, cellY, 1) !=
          kIssueAllowed) {
        // The ground's refusal names the part of the grounds that refuses and where it lies,
        // and says itself that no colony can stand there.
        if (text && DescribeFoundingGround(text, player, cellX, cellY)) return kIssueRefused;
        if (!text || reason[0] == '\0') return RefuseWith(text, "Afc1");
        xsprintf(text, kIssueTextSize, ColonyText("Afc3"), reason);
        return kIssueRefused;
      }
    }
    if (text) CopyText(text, ColonyText("CB03"));
    return kIssueAllowed;
  }

  ThingId storeId = unit ? LastCargoLot(unitId) : kNoThing;
  if (storeId == kNoThing) storeId = NewThingId(player);
  const ThingId colonyId = NewThingId(player);
  if (name && std::strlen(name) > size_t(kColonyNameMax)) name[kColonyNameMax] = '\0';

  uint8_t record[kFoundColonySize] = {};
  SetCommandHeader(record, kCmdFoundColony, player);
  if (name) std::memcpy(record + kFoundNameOffset, name, std::strlen(name));
  PutLe32(record + kFoundColonyOffset, uint32_t(colonyId));
  PutLe32(record + kFoundStoreOffset, uint32_t(storeId));
  PutLe32(record + kFoundUnitOffset, uint32_t(unit ? unitId : kNoThing));
  PutLe32(record + kFoundMovesOffset, uint32_t(unit ? unit->movesLeft : 0));
  PutLe16(record + kFoundXOffset, uint16_t(cellX * kWorldUnitsPerCell));
  PutLe16(record + kFoundYOffset, uint16_t(cellY * kWorldUnitsPerCell));
  if (QueueCommand(record) != kQueued) return kNoThing;
  if (unit) {
    Host().RequestNextUnitCheck();
    unit->movesLeft = 0;
  }
  return colonyId;
}

bool FoundColonyFieldsFit(const uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  const ThingId colonyId = GetLeS32(record + kFoundColonyOffset);
  const ThingId storeId = GetLeS32(record + kFoundStoreOffset);
  return IsFoundingPlayer(player) && IsIdOfOwnerRange(colonyId, player) &&
         storeId != kNoThing && storeId != colonyId &&
         IsWorldPointOnMap(int16_t(GetLe16(record + kFoundXOffset)),
                           int16_t(GetLe16(record + kFoundYOffset)));
}

bool PlaceBuildingFieldsFit(const uint8_t* record) {
  return IsIdOfOwnerRange(GetLeS32(record + kPlaceIdOffset), CommandPlayerOf(record)) &&
         IsWorldPointOnMap(int16_t(GetLe16(record + kPlaceXOffset)),
                           int16_t(GetLe16(record + kPlaceYOffset)));
}

int32_t OnFoundColony(int32_t phase, uint8_t* record) {
  if (phase == kPhaseTurnUpdate) return FoundColonyFieldsFit(record) ? FinishFounding(record) : -1;
  if (phase != kPhaseApply) return -1;
  const int32_t player = CommandPlayerOf(record);
  if (!FoundColonyFieldsFit(record)) return -1;
  const ThingId unitId = GetLeS32(record + kFoundUnitOffset);
  Unit* unit = unitId == kNoThing ? nullptr : FindUnit(unitId);
  // Only a seat's own settler founds, once a turn: a second founding would seed a second store.
  if (unitId != kNoThing && !unit) return -1;
  if (unit && (unit->owner != player || unit->unitClass != kClassSettler ||
               (unit->unitFlags & kUnitFounding)))
    return -1;
  ThingId storeId = GetLeS32(record + kFoundStoreOffset);
  const ThingId wantedColonyId = GetLeS32(record + kFoundColonyOffset);
  // A lot that exists already becomes the store only when the settler carries it, so a record
  // cannot take another colony's store; a new store takes an id of the player's range.
  Thing* existing = FindThing(storeId);
  if (existing && (existing->kind != kKindLot || !unit || existing->container != unitId))
    return -1;
  if (!existing && !IsIdOfOwnerRange(storeId, player)) return -1;
  const int32_t worldX = int16_t(GetLe16(record + kFoundXOffset));
  const int32_t worldY = int16_t(GetLe16(record + kFoundYOffset));

  // Both objects are made before either is registered, so running out of room leaves nothing
  // behind.
  const bool isVillage = player == kNativeOwner;
  Colony* colony = isVillage ? static_cast<Colony*>(NewThing<Village>()) : NewThing<Colony>();
  if (!colony) return -1;
  CommodityLot* store = static_cast<CommodityLot*>(existing);
  const bool newStore = store == nullptr;
  if (newStore) {
    store = NewThing<CommodityLot>();
    if (!store) {
      DestroyThingObject(colony, kDestroyFreeSlot);
      return -1;
    }
    store->owner = uint8_t(player);
    storeId = RegisterThing(store, storeId, kKindLot);
    if (storeId == kNoThing) {
      DestroyThingObject(store, kDestroyFreeSlot);
      DestroyThingObject(colony, kDestroyFreeSlot);
      return -1;
    }
    store->flags = uint8_t(store->flags | kThingFoundingStore);
  }
  if (unit) {
    if (newStore)
      for (int32_t c = 0; c < kCommodityCount; ++c)
        if (c != kGoods) store->amount[c] = UnitTypeCost(unit->owner, unit->unitClass, unit->level, c);
    unit->unitFlags = uint8_t(unit->unitFlags | kUnitFounding);
  }
  Village* village = isVillage ? static_cast<Village*>(colony) : nullptr;
  if (village) DrawVillage(village, worldX, worldY);
  const ThingId colonyId = RegisterThing(colony, wantedColonyId, kKindColony);
  if (colonyId == kNoThing) {
    if (newStore) store->Destroy();
    DestroyThingObject(colony, kDestroyFreeSlot);
    return -1;
  }
  if (village) DrawWarriors(village);
  if (unit && !village) unit->SetContainer(colonyId);

  colony->owner = uint8_t(player);
  colony->SetContainer(kNoThing);
  colony->x = worldX << 16;
  colony->y = worldY << 16;
  colony->storeId = storeId;
  colony->housingPlaced = 0;
  colony->jobsPlaced = 0;
  colony->spareCount = 0;
  if (unit)
    colony->population = unit->GetPopulationCost();
  else
    colony->population = village ? kPeoplePerWarrior * village->fullWarriors : 0;
  if (!village) {
    char name[kColonyNameField + 1] = {};
    std::memcpy(name, record + kFoundNameOffset, kColonyNameField);
    CopyName(colony->name, name);
  }
  store->SetContainer(colonyId);
  store->x = colony->x;
  store->y = colony->y;
  return colonyId;
}

ThingId IssuePlaceBuilding(int32_t phase, char* text, int32_t player, ThingId colonyId,
                           int32_t type, int32_t cellX, int32_t cellY, int32_t detail) {
  Colony* colony = colonyId == kNoThing ? nullptr : ColonyById(colonyId);
  if (phase == kPhaseApply) {
    const int32_t result = CheckPlacement(text, player, colony, colonyId, type, cellX, cellY, detail);
    if (text && type != kAnyBuildingType && cellX != kNoSite)
      ShowHeldKeyText(text, player, colony, type, cellX, cellY);
    return result;
  }

  int32_t w = 0, h = 0;
  if (!colony || !BuildingFootprint(type, &w, &h)) return kNoThing;
  if (type != kCityCenterType && CheckBuildingInRadius(nullptr, colony, type, cellX, cellY) != 0)
    return kNoThing;
  const ThingId id = NewThingId(player);
  uint8_t record[kPlaceBuildingSize] = {};
  SetCommandHeader(record, kCmdPlaceBuilding, player);
  PutLe32(record + kPlaceColonyOffset, uint32_t(colonyId));
  PutLe16(record + kPlaceTypeOffset, uint16_t(type));
  PutLe32(record + kPlaceIdOffset, uint32_t(id));
  PutLe16(record + kPlaceXOffset, uint16_t(cellX * kWorldUnitsPerCell));
  PutLe16(record + kPlaceYOffset, uint16_t(cellY * kWorldUnitsPerCell));
  if (QueueCommand(record) != kQueued) return kNoThing;
  return id;
}

int32_t OnPlaceBuilding(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return -1;
  if (!PlaceBuildingFieldsFit(record)) return -1;
  Colony* colony = ColonyById(GetLeS32(record + kPlaceColonyOffset));
  if (!colony || colony->owner != CommandPlayerOf(record)) return -1;
  CommodityLot* store = ColonyStore(colony);
  const int32_t type = int16_t(GetLe16(record + kPlaceTypeOffset));
  int32_t w = 0, h = 0;
  if (!store || !BuildingFootprint(type, &w, &h)) return -1;
  const bool editing = Host().IsScenarioEditMode() != 0;
  int32_t cost[kCommodityCount];
  for (int32_t c = 0; c < kCommodityCount; ++c)
    cost[c] = editing ? 0 : BuildingTypeCost(colony->owner, type, kFirstLevel, c);
  if (!StoreCanPay(store, cost)) return -1;

  Building* building = nullptr;
  if (type == kTrainingType) {
    TrainingBuilding* training = NewThing<TrainingBuilding>();
    if (training) {
      std::fill(std::begin(training->modes), std::end(training->modes), uint8_t(0));
      training->shipMode = 0;
    }
    building = training;
  } else {
    building = NewThing<Building>();
  }
  if (!building) return -1;
  const ThingId id = RegisterThing(building, GetLeS32(record + kPlaceIdOffset), kKindBuilding);
  if (id == kNoThing) {
    DestroyThingObject(building, kDestroyFreeSlot);
    return -1;
  }
  for (int32_t c = 0; c < kCommodityCount; ++c) store->amount[c] -= cost[c];
  building->owner = colony->owner;
  building->SetContainer(colony->GetId());
  building->x = int32_t(int16_t(GetLe16(record + kPlaceXOffset))) << 16;
  building->y = int32_t(int16_t(GetLe16(record + kPlaceYOffset))) << 16;
  building->type = uint8_t(type);
  building->level =
      editing ? uint8_t(std::clamp(Host().GetEditorBuildingLevel(), 0, kMaxBuildingLevel)) : 0;
  Host().RequestBuildingObjects();
  const int32_t cx = building->CellX(), cy = building->CellY();
  for (int32_t i = 0; i < w; ++i)
    for (int32_t j = 0; j < h; ++j) SetCellBuilt(cx + i, cy + j);
  colony->housingPlaced += BuildingTypeHousing(colony->owner, type, kFirstLevel);
  colony->jobsPlaced += EuropeanJobs(type, kFirstLevel);
  return id;
}

int32_t CheckBuildingInRadius(char* text, Colony* colony, int32_t type, int32_t cellX,
                              int32_t cellY) {
  if (!colony) FatalError(kFatalNoColony, kNoColonyText);
  int32_t w = 0, h = 0;
  if (!BuildingFootprint(type, &w, &h)) return kIssueRefused;
  const int32_t cx = colony->CellX(), cy = colony->CellY();
  const int32_t r = colony->MaxBuildingDist();
  const int32_t dxs[2] = {cellX - cx - 1, cellX + w - 1 - cx};
  const int32_t dys[2] = {cellY - cy - 1, cellY + h - 1 - cy};
  for (int32_t dx : dxs)
    for (int32_t dy : dys)
      if (IntDistance(dx, dy) > r) return kIssueRefused;
  const int32_t owner = colony->owner;
  for (int32_t i = 0; i < w; ++i) {
    for (int32_t j = 0; j < h; ++j) {
      const int32_t x = cellX + i, y = cellY + j;
      if (w >= kWideFootprint) {
        if (GetCellShape(x, y) != 0) return RefuseWith(text, "Apb4");
        if (owner != kNativeOwner && IsCellSeen(owner, x, y) <= 0) return RefuseWith(text, "Apb5");
        if (IsCellBuilt(x, y)) return RefuseWith(text, "Apb6");
      }
      const int32_t terrain = TerrainClassAt(x, y);
      if (type == kTradingPostType && terrain > kHighestWaterClass) return RefuseWith(text, "CB0d");
      if (type != kTradingPostType && terrain <= kHighestWaterClass)
        return RefuseWith(text, "Apb3");
    }
  }
  if (type == kTradingPostType && !RingHasLand(cellX, cellY, w, h)) return RefuseWith(text, "CB0a");
  return kIssueAllowed;
}

int32_t CanAffordBuilding(char* text, int32_t type, int32_t level, ThingId colonyId) {
  if (Host().IsScenarioEditMode()) return 1;
  // Callers compose the shortfall into their refusal, so every answer leaves a text.
  if (text) text[0] = '\0';
  Colony* colony = ColonyById(colonyId);
  CommodityLot* store = ColonyStore(colony);
  if (!store || FindBuildingTypeFor(colony->owner, type, level) < 0) return 0;
  char list[kIssueTextSize] = "";
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t shortBy = BuildingTypeCost(colony->owner, type, level, c) - store->amount[c];
    if (shortBy > 0) AppendCostItem(list, shortBy, c);
  }
  if (text && list[0] != '\0') xsprintf(text, kIssueTextSize, kClosingFormat, list);
  return list[0] == '\0' ? 1 : 0;
}

int32_t FindBuildSite(char* text, Colony* colony, int32_t type, int32_t cellX, int32_t cellY) {
  int32_t w = 0, h = 0;
  if (!colony || !BuildingFootprint(type, &w, &h)) return 0;
  const int32_t owner = colony->owner;
  const int32_t cx = colony->CellX(), cy = colony->CellY();
  int32_t level = -1;
  for (int32_t l = 0; l <= kMaxBuildingLevel && level < 0; ++l) {
    const int32_t r = ComputeBuildRadius(owner, l);
    bool covered = true;
    for (int32_t i = 0; i < w && covered; ++i)
      for (int32_t j = 0; j < h && covered; ++j)
        covered = IsInRange(r, cx, cy, cellX + i, cellY + j) != 0;
    if (covered) level = l;
  }
  if (level < 0) {
    RefuseWith(text, "CB07");
    return 1;
  }
  if (const char* refusal = FootprintRefusal(owner, type, cellX, cellY, w, h, "CB08", "CB0a")) {
    RefuseWith(text, refusal);
    return 1;
  }
  if (text)
    xsprintf(text, kIssueTextSize, ColonyText("CB0b"), level,
             ComputeTerrainYield(cellX, cellY, type, owner), ColonyText("CB06"));
  return 1;
}
