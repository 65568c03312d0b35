// Colony answers are walks of the thing list over the things whose container is the colony.
// The city center is remembered by id and checked on every use; the store is looked up by
// its id through the id cache. Distances to other colonies ask the map-region queries whether
// the two cells are connected over explored land or water.
#include "model/colony.h"

#include <algorithm>
#include <vector>

#include "engine/byte_order.h"
#include "engine/startup.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/trade_offers.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
constexpr int32_t kFatalMissingPart = 1;
constexpr char kNoCityCenter[] = "adt_msg 75: City Center for colony not found!\n";
constexpr char kNoStore[] = "adt_msg 75: Commodity TOM for colony not found!\n";

constexpr int32_t kTradeVolumeStep = 10;
constexpr int32_t kShippingUnits = 1920;  // world units a shipment covers per turn
constexpr int32_t kHalf = 2;

// Build radius.
constexpr int32_t kNativeRadiusPerLevel = 3;
constexpr int32_t kNativeRadiusBase = 2;
constexpr int32_t kRadiusBase = 3;
constexpr int32_t kVillageWarriorsPerCell = 3;
constexpr int32_t kVillageRadiusBase = 2;

// Hostility and trade with villages.
constexpr int32_t kHostileBelow = 100;
constexpr int32_t kTradingAttitude = 120;
constexpr int32_t kFederatedWeight = 2;
constexpr int32_t kTradingRadiusFactor = 6;
constexpr int32_t kWideTradeNation = 2;
constexpr int32_t kDoubleSizeNation = 1;

// Size value.
constexpr int32_t kTradingPostSizeWeight = 10;
constexpr int32_t kSizeModeWide = 0;
constexpr int32_t kSizeModeNarrow = 2;
constexpr int32_t kWideFactor = 10;
constexpr int32_t kNarrowDivisor = 3;

// Defence bytes.
constexpr int32_t kDefenceBase = 3;
constexpr int32_t kNativeDefenceBonus = 2;
constexpr uint8_t kWalledDefence = 2;
constexpr uint8_t kStrongWalledDefence = 3;
constexpr int32_t kStrongWallLevels = 2;

// Trade offers (model/trade_offers.h) counted for the colony; slot 0 is never used.
constexpr int32_t kTributeGivenOffer = 3;
constexpr int32_t kTributeDemandOffer = 4;
constexpr int32_t kFirstOfferType = 1;

// Straight distance of two cells, times 128 / 2: the world-unit distance measure of trade.
int32_t CellDistance(int32_t dx, int32_t dy) {
  return IntDistance(dx, dy) * kWorldUnitsPerCell / kHalf;
}

int32_t ThingCellX(const Thing* t) { return WorldInt(t->x) / kWorldUnitsPerCell; }
int32_t ThingCellY(const Thing* t) { return WorldInt(t->y) / kWorldUnitsPerCell; }
}  // namespace

Colony::Colony() {
  SetContainer(kNoThing);
  for (int32_t& levels : buildingLevels) levels = -1;
}

Village::Village() = default;

const char* Colony::GetTypeName() { return ModelString(MakeStringId("Acll")); }

// Uses the remembered id only while it still names a building of type kCityCenterType inside this
// colony; otherwise it walks the colony's buildings, takes the first city center and remembers its
// id. Returns null without error when there is none, so GetLevel reads such a colony as level 0.
Building* Colony::FindCityCenter() {
  const ThingId self = GetId();
  Thing* cached = FindThing(cityCenterCache);
  if (cached && cached->kind == kKindBuilding && cached->container == self &&
      cached->GetType() == kCityCenterType)
    return static_cast<Building*>(cached);
  Building* found = nullptr;
  ForEachBuilding([&](Building* b) {
    if (!found && b->type == kCityCenterType) found = b;
  });
  if (found) cityCenterCache = found->GetId();
  return found;
}

// Unlike FindCityCenter, a colony without a city center is a fatal error here.
Building* Colony::GetCityCenter() {
  Building* center = FindCityCenter();
  if (!center) FatalError(kFatalMissingPart, kNoCityCenter);
  return center;
}

int32_t Colony::GetLevel() {
  Building* center = FindCityCenter();
  return center ? center->level : 0;
}

// A store id that no longer names a commodity lot is a fatal error.
CommodityLot* Colony::GetStore() {
  Thing* t = FindThing(storeId);
  if (!t || t->kind != kKindLot) FatalError(kFatalMissingPart, kNoStore);
  return static_cast<CommodityLot*>(t);
}

// Frees every trade offer whose colony field names this colony by writing kFreeOffer into its
// target, then unregisters the colony and returns its slot.
int32_t Colony::Destroy() {
  const ThingId self = GetId();
  for (int32_t slot = 0; slot < kTradeOfferSlots; ++slot) {
    uint8_t* offer = GetTradeOffer(slot);
    if (GetLeS32(offer + kOfferTargetOffset) != kFreeOffer &&
        GetLeS32(offer + kOfferColonyOffset) == self)
      PutLe32(offer + kOfferTargetOffset, uint32_t(kFreeOffer));
  }
  UnregisterThing(self);
  DestroyThingObject(this, kDestroyFreeSlot);
  return 0;
}

// Each store getter goes through GetStore, so a missing store is fatal here too.
int32_t Colony::GetGold() { return GetStore()->GetGold(); }
int32_t Colony::GetMetal() { return GetStore()->GetMetal(); }
int32_t Colony::GetCrops() { return GetStore()->GetCrops(); }
int32_t Colony::GetWood() { return GetStore()->GetWood(); }
int32_t Colony::GetGoods() { return GetStore()->GetGoods(); }
int32_t Colony::GetStock(int32_t commodity) { return GetStore()->GetStock(commodity); }

// Adds the output of every thing inside the colony, buildings and units alike.
int32_t Colony::GetOutputX100(int32_t commodity) {
  int32_t sum = 0;
  ForEachThingInside([&](Thing* t) { sum += t->GetOutputX100(commodity); });
  return sum;
}

// Calls the member through Thing's virtual table, so each kind of thing answers with its own
// override.
int32_t Colony::SumOverThings(int32_t (Thing::*op)()) {
  int32_t sum = 0;
  ForEachThingInside([&](Thing* t) { sum += (t->*op)(); });
  return sum;
}

int32_t Colony::SumOverBuildings(int32_t (Thing::*op)()) {
  int32_t sum = 0;
  ForEachBuilding([&](Building* b) { sum += (b->*op)(); });
  return sum;
}

// Upkeep counts every thing inside, while housing and jobs below count buildings only.
int32_t Colony::GetGoldUpkeep() { return SumOverThings(&Thing::GetGoldUpkeep); }
int32_t Colony::GetMetalUpkeep() { return SumOverThings(&Thing::GetMetalUpkeep); }
int32_t Colony::GetCropsUpkeep() { return SumOverThings(&Thing::GetCropsUpkeep); }
int32_t Colony::GetWoodUpkeep() { return SumOverThings(&Thing::GetWoodUpkeep); }
int32_t Colony::GetGoodsUpkeep() { return SumOverThings(&Thing::GetGoodsUpkeep); }

// Any value other than the five named commodities gives 0.
int32_t Colony::GetUpkeep(int32_t commodity) {
  switch (commodity) {
    case kGold: return GetGoldUpkeep();
    case kMetal: return GetMetalUpkeep();
    case kGoods: return GetGoodsUpkeep();
    case kWood: return GetWoodUpkeep();
    case kCrops: return GetCropsUpkeep();
    default: return 0;
  }
}

int32_t Colony::GetHousing() { return SumOverBuildings(&Thing::GetHousing); }
int32_t Colony::GetHousingGain() { return SumOverBuildings(&Thing::GetHousingGain); }
int32_t Colony::GetJobs() { return SumOverBuildings(&Thing::GetBuildingJobs); }
int32_t Colony::GetJobsGain() { return SumOverBuildings(&Thing::GetBuildingJobsGain); }

int32_t Colony::GetGrowthBonus() {
  int32_t sum = 0;
  ForEachBuilding([&](Building* b) {
    if (b->type == kGrowthType) sum += b->GetGrowthBonus();
  });
  return sum;
}

// Only units are counted; a settler carrying kUnitFounding is left out.
int32_t Colony::GetUnitPopulation() {
  int32_t sum = 0;
  ForEachThingInside([&](Thing* t) {
    if (t->kind != kKindUnit) return;
    const Unit* u = dynamic_cast<Unit*>(t);
    if (u && u->unitClass == kClassSettler && (u->unitFlags & kUnitFounding)) return;
    sum += t->GetTotalPeople();
  });
  return sum;
}

// A ship counts once, plus the units it carries.
int32_t Colony::CountUnitsInside() {
  int32_t count = 0;
  ForEachThingInside([&](Thing* t) {
    if (t->kind != kKindUnit) return;
    ++count;
    if (t->GetType() == kClassShip) count += t->CountUnits();
  });
  return count;
}

// Walks the whole thing list rather than the colony's contents and tests the outermost container,
// so units nested inside a ship in the colony also count.
int32_t Colony::CountUnitsOfType(int32_t unitClass, int32_t level) {
  const ThingId self = GetId();
  int32_t count = 0;
  const int32_t things = GetThingCount();
  for (int32_t i = 0; i < things; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindUnit || t->owner != owner) continue;
    if (t->GetType() != unitClass || t->GetLevel() != level) continue;
    if (t->GetOutermostId() == self) ++count;
  }
  return count;
}

// Uses the stored table whenever its first entry is non-negative; otherwise it sums levels by
// type, ignoring buildings whose type is outside the table.
void Colony::GetAllBuildingLevels(int32_t (&sums)[kBuildingTypeCount]) {
  if (buildingLevels[0] >= 0) {
    std::copy(std::begin(buildingLevels), std::end(buildingLevels), sums);
    return;
  }
  std::fill(std::begin(sums), std::end(sums), 0);
  ForEachBuilding([&](Building* b) {
    if (b->type < kBuildingTypeCount) sums[b->type] += b->level;
  });
}

// A type outside the table gives 0.
int32_t Colony::GetBuildingLevels(int32_t buildingType) {
  if (buildingType < 0 || buildingType >= kBuildingTypeCount) return 0;
  if (buildingLevels[buildingType] >= 0) return buildingLevels[buildingType];
  int32_t sum = 0;
  ForEachBuilding([&](Building* b) {
    if (b->type == buildingType) sum += b->level;
  });
  return sum;
}

// ComputeBuildRadius reads a level-0 colony as level 1.
int32_t Colony::MaxBuildingDist() { return ComputeBuildRadius(owner, GetLevel()); }

int32_t Village::MaxBuildingDist() {
  return fullWarriors / kVillageWarriorsPerCell + kVillageRadiusBase;
}

// Goes through the virtual MaxBuildingDist, so a village uses its warrior-based radius.
int32_t Colony::IsWithinRadius(int32_t cellX, int32_t cellY) {
  return IsInRange(MaxBuildingDist(), CellX(), CellY(), cellX, cellY);
}

// Leaders are never hostile targets. A cell of (0, 0) means "use the other thing's own cell". A
// village is hostile only within its radius, toward a seat whose attitude is below 100, and only
// while at full strength.
int32_t Village::IsHostileTo(Thing* other, int32_t cellX, int32_t cellY) {
  if (!other) return 0;
  if (other->kind == kKindUnit && other->GetType() == kClassLeader) return 0;
  if (cellX == 0 && cellY == 0) {
    cellX = ThingCellX(other);
    cellY = ThingCellY(other);
  }
  if (!IsWithinRadius(cellX, cellY)) return 0;
  if (other->owner >= kSeatCount || attitude[other->owner] >= kHostileBelow) return 0;
  return IsFullStrength() ? 1 : 0;
}

// Picks the current player's colony nearest by straight world distance; on a tie the earlier one
// in the list stays. Returns null when there is no current player or no such colony.
Colony* Village::FindNearestOwnColony() {
  const int32_t seat = Host().GetCurrentPlayer();
  if (seat < 0) return nullptr;
  Colony* best = nullptr;
  int32_t bestDistance = 0;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony || t->owner != seat) continue;
    const int32_t d = IntDistance(int64_t(WorldInt(t->x)) - WorldInt(x),
                                  int64_t(WorldInt(t->y)) - WorldInt(y));
    if (!best || d < bestDistance) {
      best = static_cast<Colony*>(t);
      bestDistance = d;
    }
  }
  return best;
}

// Adds one to the colony level for each trading post past construction (level 1 or more).
int32_t Colony::GetTradeCapacity() {
  int32_t capacity = GetLevel();
  ForEachBuilding([&](Building* b) {
    if (b->type == kTradingPostType && b->level != 0) ++capacity;
  });
  return capacity;
}

// Every level above 1, of the colony and of each trading post, adds 10 on top of a base of 10.
// Example: a level-3 colony with trading posts at levels 2 and 0 has 2 + 1 + 0 = 3 steps, giving
// 40.
int32_t Colony::GetTradeVolume() {
  int32_t steps = std::max(0, GetLevel() - 1);
  ForEachBuilding([&](Building* b) {
    if (b->type == kTradingPostType) steps += std::max(0, b->level - 1);
  });
  return steps * kTradeVolumeStep + kTradeVolumeStep;
}

// Counts the current player's standing offers in the table, then the player's queued trade-offer
// commands, which are not filtered by the standing flag. An offer counts when it starts here
// (tribute types excluded) and counts again when it is a route ending here.
int32_t Colony::CountTradeUses() {
  const int32_t seat = Host().GetCurrentPlayer();
  const ThingId self = GetId();
  int32_t uses = 0;
  for (int32_t slot = kFirstOfferSlot; slot < kTradeOfferSlots; ++slot) {
    const uint8_t* offer = GetTradeOffer(slot);
    const ThingId destination = GetLeS32(offer + kOfferTargetOffset);
    if (destination == kFreeOffer || offer[kOfferPlayerOffset] != seat) continue;
    if (!(offer[kOfferFlagsOffset] & kOfferStanding)) continue;
    const int32_t type = GetLeS32(offer + kOfferTypeOffset);
    if (GetLeS32(offer + kOfferColonyOffset) == self && type != kTributeGivenOffer &&
        type != kTributeDemandOffer)
      ++uses;
    if (destination == self && type == kOfferRoute) ++uses;
  }
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // With no command buffer, or an empty one, only the table's count is returned.
  if (!buffer || !used || *used == 0) return uses;
  for (uint8_t* record = buffer; record; record = NextCommand(record)) {
    if (CommandKindOf(record) != kCmdTradeOffer || CommandPlayerOf(record) != seat) continue;
    const int32_t type = GetLeS32(record + kOfferTypeOffset);
    if (GetLeS32(record + kOfferColonyOffset) == self && type >= kFirstOfferType &&
        type <= kOfferRoute)
      ++uses;
    if (GetLeS32(record + kOfferTargetOffset) == self && type == kOfferRoute) ++uses;
  }
  return uses;
}

// The reach in cells is (build radius, plus 1 for nation kWideTradeNation) times 6. A native
// colony counts every federated village twice, with no further checks. Any other village counts
// only when the owner has seen its cell, its attitude toward the owner is at least 120, and it
// lies within the reach.
int32_t Colony::CountTradingVillages() {
  const int32_t nation = PlayerNation(owner);
  const int32_t reach =
      (MaxBuildingDist() + (nation == kWideTradeNation ? 1 : 0)) * kTradingRadiusFactor;
  int32_t count = 0;
  const int32_t things = GetThingCount();
  for (int32_t i = 0; i < things; ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony) continue;
    Village* village = dynamic_cast<Village*>(t);
    if (!village) continue;
    if (nation == kNativeNation && (village->villageFlags & kVillageFederated)) {
      count += kFederatedWeight;
      continue;
    }
    if (owner >= kSeatCount) continue;
    if (IsCellSeen(owner, village->CellX(), village->CellY()) <= 0) continue;
    if (village->attitude[owner] < kTradingAttitude) continue;
    if (DistanceTo(village) / kWorldUnitsPerCell < reach) ++count;
  }
  return count;
}

// Sums building levels by type, with trading posts weighted 10. Mode 0 multiplies the sum by 10
// (and doubles it for nation kDoubleSizeNation), mode 2 divides it by 3, and any other mode keeps
// it; the result is the integer square root. Example: levels 2 (center) + 1 (post) + 3 (others)
// give 2 + 10 + 3 = 15, and mode 2 takes ISqrt64 of 5.
int32_t Colony::GetSizeValue(int32_t mode) {
  int32_t sums[kBuildingTypeCount];
  GetAllBuildingLevels(sums);
  int64_t s = 0;
  for (int32_t t = 0; t < kBuildingTypeCount; ++t)
    s += int64_t(sums[t]) * (t == kTradingPostType ? kTradingPostSizeWeight : 1);
  if (mode == kSizeModeWide) {
    s *= kWideFactor;
    if (PlayerNation(owner) == kDoubleSizeNation) s *= 2;
  } else if (mode == kSizeModeNarrow) {
    s /= kNarrowDivisor;
  }
  return int32_t(ISqrt64(uint64_t(std::max<int64_t>(s, 0))));
}

// Whole shipment steps plus one; for example, 4000 world units give 4000 / 1920 + 1 = 3 turns. A
// null target gives 0.
int32_t Colony::GetShippingTime(Thing* to) {
  if (!to) return 0;
  const int32_t d = IntDistance(int64_t(WorldInt(to->x)) - WorldInt(x),
                                int64_t(WorldInt(to->y)) - WorldInt(y));
  return d / kShippingUnits + 1;
}

// Returns -1 for a null target or when the two top-left cells are not connected over land the
// owner has explored (last argument 0). Otherwise the result is the straight distance in
// CellDistance's units.
int32_t Colony::GetLandDistanceTo(Thing* to) {
  if (!to) return -1;
  const int32_t tx = ThingCellX(to), ty = ThingCellY(to);
  if (!IsReachableWithinExplored(PackCell(CellX(), CellY()), PackCell(tx, ty), owner, 0))
    return -1;
  return CellDistance(tx - CellX(), ty - CellY());
}

// Only another colony qualifies. Each of this colony's trading posts is tried in order against
// theirs, and the first pair connected over explored water (last argument 1) gives the answer. The
// cell count is halved before scaling: 9 cells give 4 * 128 / 2 = 256.
int32_t Colony::GetSeaDistanceTo(Thing* to) {
  Colony* other = dynamic_cast<Colony*>(to);
  if (!other) return -1;
  std::vector<Building*> theirs;
  other->ForEachBuilding([&](Building* b) {
    if (b->type == kTradingPostType) theirs.push_back(b);
  });
  int32_t result = -1;
  ForEachBuilding([&](Building* a) {
    if (result >= 0 || a->type != kTradingPostType) return;
    for (Building* b : theirs) {
      if (!IsReachableWithinExplored(PackCell(a->CellX(), a->CellY()),
                                     PackCell(b->CellX(), b->CellY()), owner, 1))
        continue;
      const int32_t cells = IntDistance(b->CellX() - a->CellX(), b->CellY() - a->CellY());
      result = cells / kHalf * kWorldUnitsPerCell / kHalf;
      return;
    }
  });
  return result;
}

// Land wins when it exists and sea is missing or longer; on a tie land wins. Both missing gives
// -1.
int32_t Colony::GetTradeDistanceTo(Thing* to) {
  const int32_t land = GetLandDistanceTo(to);
  const int32_t sea = GetSeaDistanceTo(to);
  if (land >= 0 && (sea < 0 || sea > land)) return land;
  return sea;
}

// Uses the owner's start point converted to a cell (truncated to a byte) and the first trading
// post on coastal land; -1 for a seat outside the players or when there is no such post.
int32_t Colony::GetHomeDistance() {
  if (owner >= kPlayerSeats) return -1;
  const StartPoint& start = GetStartPositions()[owner];
  const int32_t homeX = uint8_t(start.x / kWorldUnitsPerCell);
  const int32_t homeY = uint8_t(start.y / kWorldUnitsPerCell);
  int32_t result = -1;
  ForEachBuilding([&](Building* b) {
    if (result >= 0 || b->type != kTradingPostType) return;
    if (!IsCoastalLand(PackCell(b->CellX(), b->CellY()))) return;
    result = CellDistance(homeX - b->CellX(), homeY - b->CellY());
  });
  return result;
}

// Sets byte 1 to level + 3. With walls, a native colony gets 2 more and byte 3 set to 0; any other
// colony gets byte 3 set to 2, or to 3 when the walls total more than 2 levels. Example: a level-2
// European colony with 3 wall levels ends with byte 1 = 5 and byte 3 = 3.
void Colony::UpdateDefence() {
  const int32_t level = GetLevel();
  defence[0] = 0;
  defence[1] = uint8_t(level + kDefenceBase);
  defence[2] = 0;
  const int32_t walls = GetBuildingLevels(kDefenceType);
  if (walls <= 0) return;
  if (PlayerNation(owner) == kNativeNation) {
    defence[3] = 0;
    defence[1] = uint8_t(defence[1] + kNativeDefenceBonus);
  } else {
    defence[3] = walls > kStrongWallLevels ? kStrongWalledDefence : kWalledDefence;
  }
}

// When the first point lies right of or below the second, its coordinate is first raised by one,
// so the test is not symmetric: with r = 3, x1 = 5 and x2 = 2 give a difference of -4 instead of
// -3.
int32_t IsInRange(int32_t r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 > x2) ++x1;
  if (y1 > y2) ++y1;
  return IntDistance(int64_t(x2) - x1, int64_t(y2) - y1) <= r ? 1 : 0;
}

// Level 0 counts as 1. Natives get 3 per level plus 2, so level 2 gives 8; others get level plus
// 3, so level 2 gives 5.
int32_t ComputeBuildRadius(int32_t seat, int32_t centerLevel) {
  const int32_t level = centerLevel == 0 ? 1 : centerLevel;
  if (PlayerNation(seat) == kNativeNation) return kNativeRadiusPerLevel * level + kNativeRadiusBase;
  return level + kRadiusBase;
}

// Adds the amount without checking its sign or the resulting total; returns it, or 0 for a
// commodity out of range or a colony without a store.
int32_t AddToColonyStore(Colony* colony, int32_t commodity, int32_t amount) {
  if (commodity < 0 || commodity >= kCommodityCount) return 0;
  CommodityLot* store = ColonyStore(colony);
  if (!store) return 0;
  store->amount[commodity] += amount;
  return amount;
}

// Only colonies owned by the native owner are cast.
Village* AsVillage(Thing* t) {
  return IsColony(t) && t->owner == kNativeOwner ? dynamic_cast<Village*>(t) : nullptr;
}
