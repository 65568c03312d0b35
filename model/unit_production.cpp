// The check of an order follows a fixed order of tests, ending with the cost text and the
// shortfall list, which name the commodities in commodity order and the population last.
//
// A second order at a building with an order pending works on the queued record itself: the
// record's costs go back to the colony, and the record is removed (same class) or rewritten
// for the new class and level and paid again, so only the turn's final order travels and its
// replay pays exactly what the issuing machine paid.
#include "model/unit_production.h"

#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/guarded.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/record_checks.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"

namespace {
// CmdBuildUnit fields.
constexpr int32_t kUnitClassOffset = 4;
constexpr int32_t kUnitLevelOffset = 6;
constexpr int32_t kUnitXOffset = 8;
constexpr int32_t kUnitYOffset = 10;
constexpr int32_t kUnitIdOffset = 12;
constexpr int32_t kUnitBuildingOffset = 16;
constexpr int32_t kUnitContainerOffset = 20;
// CmdBuildShip fields.
constexpr int32_t kShipNameOffset = 4;
constexpr int32_t kShipLevelOffset = 34;
constexpr int32_t kShipXOffset = 36;
constexpr int32_t kShipYOffset = 38;
constexpr int32_t kShipIdOffset = 40;
constexpr int32_t kShipBuildingOffset = 44;
constexpr int32_t kShipContainerOffset = 48;
constexpr int32_t kShipUpgradeOffset = 52;
constexpr int32_t kShipAttributesOffset = 56;
constexpr int32_t kShipLevelByteOffset = 60;

// Building flags.
constexpr uint8_t kBuildingBusyBits = 0x03;  // bit 1: an upgrade waits
constexpr int32_t kPendingShift = 4;
constexpr int32_t kPendingShip = kClassShip + 1;

// The building type whose levels cap class-1 units.
constexpr int32_t kClass1BuildingType = 9;

// Caps.
constexpr int32_t kMilitaryBase = 5;
constexpr int32_t kMilitaryPerLevel[kBuildingLevelCount] = {0, 4, 7, 9, 10};
constexpr uint8_t kFeatureMilitaryCap = 7;
constexpr int32_t kClass1Base = 5;
constexpr int32_t kClass0Base = 3;

// Where "at the building" puts a new unit and a new ship.
constexpr int32_t kUnitOffset = 64;
constexpr int32_t kShipOffset = 128;
constexpr int32_t kAtBuilding = -1;

constexpr char kCostJoin[] = "%s, %d %s";

bool IsMilitaryClass(int32_t unitClass) {
  return unitClass == kClassInfantry || unitClass == kClassArtillery ||
         unitClass == kClassCavalry;
}

Building* OwnedBuilding(ThingId id, int32_t player) {
  Building* b = BuildingById(id);
  return b && b->owner == player ? b : nullptr;
}

void SetPending(Building* b, int32_t classPlusOne) {
  b->buildingFlags = uint8_t((b->buildingFlags & ~kBuildingUnitClassMask) | (classPlusOne << kPendingShift));
}

// Takes (sign 1) or gives back (sign -1) the costs of a unit type at the building's colony.
void PayCosts(const Building* b, int32_t player, int32_t unitClass, int32_t level, int32_t sign) {
  Colony* colony = ColonyOfBuilding(b);
  CommodityLot* store = ColonyStore(colony);
  if (!colony || !store) return;
  for (int32_t c = 0; c < kCommodityCount; ++c)
    store->amount[c] -= sign * UnitTypeCost(player, unitClass, level, c);
  colony->population -= sign * UnitTypePopulationCost(player, unitClass, level);
}

// Appends one item to a list text: the first item through firstFormat, later ones joined
// through laterFormat (which takes the list so far first).
void AddItem(char* list, const char* firstFormat, const char* laterFormat, int32_t amount,
             const char* name) {
  char composed[kIssueTextSize];
  if (list[0] == '\0')
    xsprintf(composed, firstFormat, amount, name);
  else
    xsprintf(composed, laterFormat, list, amount, name);
  CheckedStrCpy(list, kIssueTextSize, composed, __FILE__, __LINE__);
}

// Appends the colonists to a list text: alone ("%d colonists") or after the list so far
// ("%s, %d colonists"); one colonist reads in the singular.
void AddPopulation(char* list, int32_t amount) {
  const bool one = amount == 1;
  char composed[kIssueTextSize];
  if (list[0] == '\0')
    xsprintf(composed, ModelString(one ? MakeStringId("LN1h") : MakeStringId("LN16")), amount);
  else
    xsprintf(composed, ModelString(one ? MakeStringId("LN1g") : MakeStringId("LN14")), list, amount);
  CheckedStrCpy(list, kIssueTextSize, composed, __FILE__, __LINE__);
}

const char* CommodityName(int32_t c) {
  return ModelString(MakeStringId("CO00") + StringId(c));
}

// The cost text and the shortfall: 0 when the colony can pay (text: the cost), 1 when it
// cannot (text: what is missing, then the cost).
int32_t CheckCosts(char* text, int32_t player, int32_t unitClass, int32_t level, Colony* colony,
                   CommodityLot* store) {
  char cost[kIssueTextSize] = "";
  char missing[kIssueTextSize] = "";
  const char* item = ModelString(MakeStringId("LN12"));
  const int32_t population = UnitTypePopulationCost(player, unitClass, level);
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t amount = UnitTypeCost(player, unitClass, level, c);
    if (amount > 0) AddItem(cost, item, kCostJoin, amount, CommodityName(c));
  }
  AddPopulation(cost, population);
  char wrapped[kIssueTextSize];
  xsprintf(wrapped, ModelString(MakeStringId("LN15")), cost);

  for (int32_t c = 0; c < kCommodityCount; ++c) {
    const int32_t amount = UnitTypeCost(player, unitClass, level, c);
    if (amount > store->amount[c])
      AddItem(missing, item, ModelString(MakeStringId("LN13")), amount - store->amount[c],
              CommodityName(c));
  }
  if (population > colony->population)
    AddPopulation(missing, population - colony->population);

  const bool lacking = missing[0] != '\0';
  if (text) {
    // What is short stands alone: with the cost beside it the text would not fit one line.
    if (lacking)
      xsprintf(text, kIssueTextSize, ModelString(MakeStringId("LN17")), missing);
    else
      CheckedStrCpy(text, kIssueTextSize, wrapped, __FILE__, __LINE__);
  }
  return lacking ? 1 : 0;
}

int32_t Refuse(char* text, const char (&id)[5]) {
  if (text) xsprintf(text, kIssueTextSize, ModelString(MakeStringId(id)));
  return 1;
}

// The last queued record of the kind whose 32-bit field at the offset holds the value; null
// when there is none.
uint8_t* FindLastQueued(uint8_t kind, int32_t offset, int32_t value) {
  uint8_t* found = nullptr;
  for (uint8_t* r = FindQueuedRecord(kind, offset, value); r; r = NextCommand(r))
    if (CommandKindOf(r) == kind && GetLeS32(r + offset) == value) found = r;
  return found;
}

// The building an order names (null for -1) and the point where the new thing appears: x -1
// means at the building, offset world units right of and below its corner. 0, or the refusal.
int32_t ResolvePlace(int32_t player, ThingId buildingId, int32_t offset, Building** b,
                     int32_t* x, int32_t* y) {
  *b = nullptr;
  if (buildingId != kNoThing) {
    *b = OwnedBuilding(buildingId, player);
    if (!*b) return kBuildNoBuilding;
  }
  if (*x == kAtBuilding) {
    if (!*b) return kBuildNoPoint;
    *x = WorldInt((*b)->x) + offset;
    *y = WorldInt((*b)->y) + offset;
  }
  return 0;
}

// Queues a new order; with now, creates the thing at once and drops the record.
int32_t QueueOrder(uint8_t* record, uint8_t kind, int32_t idOffset, ThingId id, Building* b,
                   int32_t now, CommandHandler handler) {
  if (QueueCommand(record) != kQueued) {
    if (b) SetPending(b, 0);
    return kBuildNotQueued;
  }
  if (now) {
    uint8_t* queued = FindLastQueued(kind, idOffset, id);
    if (queued) {
      handler(kPhaseTurnUpdate, queued);
      queued = FindLastQueued(kind, idOffset, id);
      if (queued) RemoveCommand(queued);
    }
  }
  return kBuildQueued;
}

// Where an order puts its new thing, read from its record: the id, the point and the
// container. The container is checked by each phase, since it may be gone by the turn update.
struct OrderPlace {
  ThingId id;
  int32_t x, y;
  ThingId container;
};

OrderPlace ReadOrderPlace(const uint8_t* record, int32_t xOffset, int32_t idOffset,
                          int32_t containerOffset) {
  OrderPlace place;
  place.id = GetLeS32(record + idOffset);
  place.x = int16_t(GetLe16(record + xOffset));
  place.y = int16_t(GetLe16(record + xOffset + 2));
  place.container = GetLeS32(record + containerOffset);
  return place;
}

// A player that owns things, a new id of its counter range and a point on the map.
bool OrderFieldsFit(const uint8_t* record, int32_t xOffset, int32_t idOffset,
                    int32_t containerOffset) {
  const int32_t player = CommandPlayerOf(record);
  const OrderPlace place = ReadOrderPlace(record, xOffset, idOffset, containerOffset);
  return IsThingOwner(player) && IsIdOfOwnerRange(place.id, player) &&
         IsWorldPointOnMap(place.x, place.y);
}

// Whether the building's colony can pay the type's costs and population cost in full.
bool CanPayCosts(const Building* b, int32_t player, int32_t unitClass, int32_t level) {
  Colony* colony = ColonyOfBuilding(b);
  CommodityLot* store = ColonyStore(colony);
  if (!colony || !store) return false;
  int32_t cost[kCommodityCount];
  for (int32_t c = 0; c < kCommodityCount; ++c)
    cost[c] = UnitTypeCost(player, unitClass, level, c);
  const int32_t people = UnitTypePopulationCost(player, unitClass, level);
  return StoreCanPay(store, cost) && (people <= 0 || colony->population >= people);
}

// Puts a new unit or ship into the world under the record's id; the costs paid at the
// building come back when there is no room for it. Returns the registered id, or -1.
ThingId CreateUnit(Unit* unit, int32_t player, ThingId wanted, int32_t x, int32_t y,
                   ThingId container, Building* b, int32_t unitClass, int32_t level) {
  if (!unit) {
    if (b) PayCosts(b, player, unitClass, level, -1);
    return kNoThing;
  }
  unit->owner = uint8_t(player);
  const ThingId id = RegisterThing(unit, wanted, kKindUnit);
  if (id == kNoThing) {
    DestroyThingObject(unit, kDestroyFreeSlot);
    if (b) PayCosts(b, player, unitClass, level, -1);
    return kNoThing;
  }
  unit->x = x << 16;
  unit->y = y << 16;
  unit->targetX = int16_t(x);
  unit->targetY = int16_t(y);
  unit->SetContainer((container == kNoThing || FindThing(container)) ? container : kNoThing);
  unit->unitClass = uint8_t(unitClass);
  unit->level = uint8_t(level);
  Host().RequestNextUnitCheck();
  unit->movesLeft = UnitTypeMoveAllowance(player, unitClass, level);
  unit->damage = 0;
  return id;
}

int32_t CountUnitsOfClass(int32_t seat, int32_t unitClass) {
  int32_t n = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindUnit && t->owner == seat && t->GetType() == unitClass) ++n;
  }
  return n;
}

int32_t CountPendingAt(int32_t seat, int32_t buildingType) {
  int32_t n = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindBuilding || t->owner != seat || t->GetType() != buildingType) continue;
    if (auto* b = dynamic_cast<Building*>(t); b && PendingProduction(b)) ++n;
  }
  return n;
}

int32_t SumColonyBuildingLevels(int32_t seat, int32_t buildingType) {
  int32_t total = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindColony && t->owner == seat) total += t->GetBuildingLevels(buildingType);
  }
  return total;
}

bool StandsOnOcean(const Building* b) {
  const int32_t terrain = GetCellTerrain(WorldInt(b->x) / kWorldUnitsPerCell,
                                         WorldInt(b->y) / kWorldUnitsPerCell);
  return terrain >= 0 && (terrain & kTerrainClassMask) == kTerrainOcean;
}

// The tests every order shares: 0 go on, else the answer.
int32_t CheckBuilding(char* text, int32_t player, Building* b, int32_t unitClass, int32_t level,
                      bool ship, Colony** colony, CommodityLot** store) {
  if (!b || b->owner != player) return 2;
  if (b->level < 1) return Refuse(text, "LN10");
  *colony = ColonyOfBuilding(b);
  *store = ColonyStore(*colony);
  const UnitType* row = UnitTypeRow(FindUnitType(unitClass, level));
  if (!*colony || !*store || !row) return 2;
  if (row->buildingType != b->type && !(ship && b->type == kGrowthType)) return 2;
  if (b->buildingFlags & kBuildingBusyBits) return Refuse(text, ship ? "CB20" : "LN11");
  if (b->level < level) return Refuse(text, "Auc4");
  return 0;
}

int32_t CheckUnitOrder(char* text, int32_t player, ThingId buildingId, int32_t unitClass,
                       int32_t level) {
  if (text) text[0] = '\0';
  Building* b = BuildingById(buildingId);
  Colony* colony = nullptr;
  CommodityLot* store = nullptr;
  if (const int32_t r = CheckBuilding(text, player, b, unitClass, level, false, &colony, &store))
    return r;
  if (unitClass == kClassArtillery && PlayerNation(player) == kNativeNation)
    return Refuse(text, "ATH1");
  if (IsMilitaryClass(unitClass) && CountMilitaryUnits(player) >= GetMilitaryUnitCap(player))
    return Refuse(text, "ATH2");
  if (unitClass == kClassExplorer && CountClass1Units(player) >= GetClass1UnitCap(player))
    return Refuse(text, "ATH3");
  if (unitClass == kClassLeader) {
    if (!StandsOnOcean(b)) return Refuse(text, "ATH4");
    if (CountClass0Units(player) >= GetClass0UnitCap(player)) return Refuse(text, "ATH5");
  }
  return CheckCosts(text, player, unitClass, level, colony, store);
}

int32_t CheckShipOrder(char* text, int32_t player, ThingId buildingId, int32_t level) {
  if (text) text[0] = '\0';
  Building* b = BuildingById(buildingId);
  Colony* colony = nullptr;
  CommodityLot* store = nullptr;
  if (const int32_t r = CheckBuilding(text, player, b, kClassShip, level, true, &colony, &store))
    return r;
  return CheckCosts(text, player, kClassShip, level, colony, store);
}
}  // namespace

int32_t PendingProduction(const Building* building) {
  return building ? (building->buildingFlags & kBuildingUnitClassMask) >> kPendingShift : 0;
}

int32_t IssueBuildUnit(int32_t phase, char* text, int32_t player, ThingId buildingId,
                       int32_t unitClass, int32_t level, int32_t x, int32_t y, ThingId container,
                       int32_t now, ThingId* newId) {
  if (newId) *newId = kNoThing;
  if (phase == kPhaseApply) return CheckUnitOrder(text, player, buildingId, unitClass, level);

  Building* b = nullptr;
  if (const int32_t r = ResolvePlace(player, buildingId, kUnitOffset, &b, &x, &y)) return r;
  if (b && PendingProduction(b)) {
    uint8_t* queued = FindQueuedRecord(kCmdBuildUnit, kUnitBuildingOffset, buildingId);
    if (!queued) return kBuildNoPendingOrder;
    const int32_t oldClass = int16_t(GetLe16(queued + kUnitClassOffset));
    const int32_t oldLevel = int16_t(GetLe16(queued + kUnitLevelOffset));
    PayCosts(b, player, oldClass, oldLevel, -1);
    if (PendingProduction(b) == unitClass + 1) {
      RemoveCommand(queued);
      SetPending(b, 0);
      return kBuildChanged;
    }
    SetPending(b, unitClass + 1);
    PutLe16(queued + kUnitClassOffset, uint16_t(unitClass));
    PutLe16(queued + kUnitLevelOffset, uint16_t(level));
    b->productionDetail = uint8_t(level);
    PayCosts(b, player, unitClass, level, 1);
    return kBuildChanged;
  }
  if (b) SetPending(b, unitClass + 1);
  if (container == kNoThing && b && IsMilitaryClass(unitClass)) container = b->container;
  const ThingId id = NewThingId(player);
  uint8_t record[kBuildUnitSize] = {};
  SetCommandHeader(record, kCmdBuildUnit, player);
  PutLe16(record + kUnitClassOffset, uint16_t(unitClass));
  PutLe16(record + kUnitLevelOffset, uint16_t(level));
  PutLe16(record + kUnitXOffset, uint16_t(x));
  PutLe16(record + kUnitYOffset, uint16_t(y));
  PutLe32(record + kUnitIdOffset, uint32_t(id));
  PutLe32(record + kUnitBuildingOffset, uint32_t(buildingId));
  PutLe32(record + kUnitContainerOffset, uint32_t(container));
  const int32_t result =
      QueueOrder(record, kCmdBuildUnit, kUnitIdOffset, id, b, now, OnBuildUnit);
  if (result == kBuildQueued && newId) *newId = id;
  return result;
}

int32_t IssueBuildShip(int32_t phase, char* text, int32_t player, ThingId buildingId,
                       int32_t level, int32_t x, int32_t y, ThingId container,
                       const uint8_t attributes[Ship::kAttributes], int32_t shipLevel,
                       int32_t upgradePoints, const char* name, int32_t now, ThingId* newId) {
  if (newId) *newId = kNoThing;
  if (phase == kPhaseApply) return CheckShipOrder(text, player, buildingId, level);

  Building* b = nullptr;
  if (const int32_t r = ResolvePlace(player, buildingId, kShipOffset, &b, &x, &y)) return r;
  if (b && PendingProduction(b)) {
    uint8_t* queued = FindQueuedRecord(kCmdBuildShip, kShipBuildingOffset, buildingId);
    if (!queued) return kBuildNoPendingOrder;
    PayCosts(b, player, kClassShip, int16_t(GetLe16(queued + kShipLevelOffset)), -1);
    if (PendingProduction(b) == kPendingShip) {
      RemoveCommand(queued);
      SetPending(b, 0);
      return kBuildChanged;
    }
    SetPending(b, kPendingShip);
    PutLe16(queued + kShipLevelOffset, uint16_t(level));
    PayCosts(b, player, kClassShip, level, 1);
    return kBuildChanged;
  }
  if (b) SetPending(b, kPendingShip);
  const ThingId id = NewThingId(player);
  uint8_t record[kBuildShipSize] = {};
  SetCommandHeader(record, kCmdBuildShip, player);
  for (int32_t i = 0; name && i < kShipNameSize - 1 && name[i]; ++i)
    record[kShipNameOffset + i] = uint8_t(name[i]);
  PutLe16(record + kShipLevelOffset, uint16_t(level));
  PutLe16(record + kShipXOffset, uint16_t(x));
  PutLe16(record + kShipYOffset, uint16_t(y));
  PutLe32(record + kShipIdOffset, uint32_t(id));
  PutLe32(record + kShipBuildingOffset, uint32_t(buildingId));
  PutLe32(record + kShipContainerOffset, uint32_t(container));
  PutLe32(record + kShipUpgradeOffset, uint32_t(upgradePoints));
  for (int32_t i = 0; i < Ship::kAttributes; ++i)
    record[kShipAttributesOffset + i] = attributes ? attributes[i] : 0;
  record[kShipLevelByteOffset] = uint8_t(shipLevel);
  const int32_t result =
      QueueOrder(record, kCmdBuildShip, kShipIdOffset, id, b, now, OnBuildShip);
  if (result == kBuildQueued && newId) *newId = id;
  return result;
}

bool BuildUnitFieldsFit(const uint8_t* record) {
  return OrderFieldsFit(record, kUnitXOffset, kUnitIdOffset, kUnitContainerOffset);
}

bool BuildShipFieldsFit(const uint8_t* record) {
  return OrderFieldsFit(record, kShipXOffset, kShipIdOffset, kShipContainerOffset);
}

int32_t OnBuildUnit(int32_t phase, uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  const int32_t unitClass = int16_t(GetLe16(record + kUnitClassOffset));
  const int32_t level = int16_t(GetLe16(record + kUnitLevelOffset));
  const ThingId buildingId = GetLeS32(record + kUnitBuildingOffset);
  const OrderPlace place =
      ReadOrderPlace(record, kUnitXOffset, kUnitIdOffset, kUnitContainerOffset);
  if (!BuildUnitFieldsFit(record) || FindUnitType(unitClass, level) < 0) return -1;
  Building* b = nullptr;
  if (buildingId != kNoThing) {
    b = OwnedBuilding(buildingId, player);
    if (!b) return 2;
  }
  if (phase == kPhaseApply) {
    if (!b || !CanPayCosts(b, player, unitClass, level) ||
        !IsFitContainer(place.container, place.id, player, kNoThing))
      return -1;
    SetPending(b, PendingProduction(b) | (unitClass + 1));
    b->productionDetail = uint8_t(level);
    PayCosts(b, player, unitClass, level, 1);
    return -1;
  }
  // An order at a building is created only when its first phase paid for it.
  if (b && !PendingProduction(b)) return -1;
  if (b) SetPending(b, 0);
  if (!IsFitContainer(place.container, place.id, player, kNoThing)) {
    if (b) PayCosts(b, player, unitClass, level, -1);
    return -1;
  }
  Unit* unit = unitClass == kClassShip ? NewThing<Ship>() : NewThing<Unit>();
  const ThingId id = CreateUnit(unit, player, place.id, place.x, place.y, place.container, b,
                                unitClass, level);
  if (id == kNoThing) return -1;
  if (auto* ship = dynamic_cast<Ship*>(unit)) {
    RandomShipName(ship->name, player);
    ship->InitShipAttributes();
  } else if (unitClass == kClassLeader) {
    RandomUnitName(unit->name, player);
  }
  return id;
}

int32_t OnBuildShip(int32_t phase, uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  const int32_t level = int16_t(GetLe16(record + kShipLevelOffset));
  const ThingId buildingId = GetLeS32(record + kShipBuildingOffset);
  const OrderPlace place =
      ReadOrderPlace(record, kShipXOffset, kShipIdOffset, kShipContainerOffset);
  if (!BuildShipFieldsFit(record) || FindUnitType(kClassShip, level) < 0) return -1;
  Building* b = nullptr;
  if (buildingId != kNoThing) {
    b = OwnedBuilding(buildingId, player);
    if (!b) return 2;
  }
  if (phase == kPhaseApply) {
    if (!b || !CanPayCosts(b, player, kClassShip, level) ||
        !IsFitContainer(place.container, place.id, player, kNoThing))
      return -1;
    SetPending(b, PendingProduction(b) | kPendingShip);
    PayCosts(b, player, kClassShip, level, 1);
    return -1;
  }
  if (b && !PendingProduction(b)) return -1;
  if (b) SetPending(b, 0);
  if (!IsFitContainer(place.container, place.id, player, kNoThing)) {
    if (b) PayCosts(b, player, kClassShip, level, -1);
    return -1;
  }
  Ship* ship = NewThing<Ship>();
  const ThingId id = CreateUnit(ship, player, place.id, place.x, place.y, place.container, b,
                                kClassShip, level);
  if (id == kNoThing) return -1;
  for (int32_t i = 0; i < kShipNameSize - 1; ++i)
    ship->name[i] = char(record[kShipNameOffset + i]);
  ship->name[kShipNameSize - 1] = '\0';
  ship->upgradePoints = record[kShipUpgradeOffset];
  ship->attributes[0] = uint8_t(record[kShipAttributesOffset] - Ship::kFirstAttributeBias);
  for (int32_t i = 1; i < Ship::kAttributes; ++i)
    ship->attributes[i] = record[kShipAttributesOffset + i];
  ship->shipLevel = int8_t(record[kShipLevelByteOffset]);
  return id;
}

int32_t CountMilitaryUnits(int32_t seat) {
  int32_t n = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->owner == seat && t->IsMilitaryUnit()) ++n;
  }
  return n + CountPendingAt(seat, kDefenceType);
}

int32_t GetMilitaryUnitCap(int32_t seat) {
  const bool perLevel = FindPlayer(seat) && FindPlayerFeature(seat, kFeatureMilitaryCap) >= 0;
  int32_t cap = kMilitaryBase;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindBuilding || t->owner != seat || t->GetType() != kDefenceType) continue;
    const int32_t level = t->GetLevel();
    if (level < 0 || level >= kBuildingLevelCount) continue;
    cap += kMilitaryPerLevel[level] + (perLevel ? level : 0);
  }
  return cap;
}

int32_t CountClass1Units(int32_t seat) {
  return CountUnitsOfClass(seat, kClassExplorer) + CountPendingAt(seat, kClass1BuildingType);
}

int32_t GetClass1UnitCap(int32_t seat) {
  return SumColonyBuildingLevels(seat, kClass1BuildingType) + kClass1Base;
}

int32_t CountClass0Units(int32_t seat) {
  return CountUnitsOfClass(seat, kClassLeader) + CountPendingAt(seat, kTradingPostType);
}

int32_t GetClass0UnitCap(int32_t seat) {
  return SumColonyBuildingLevels(seat, kTradingPostType) + kClass0Base;
}
