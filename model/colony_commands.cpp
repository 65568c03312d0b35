// The toggles work on the queued record itself: taking an order back finds the record for the
// same thing, undoes what its first phase did and removes it, so only the turn's final orders
// travel. Upgrades are paid when queued and refunded in full when taken back; a demolition
// refunds three quarters of the present level's costs when the turn update carries it out.
//
// Abandoning first collects everything it will undo (the colony's buildings and their queued
// placing records, the founding record, its own record) and only then acts, so an
// inconsistent queue changes nothing and no colony is ever left without its city center. The
// queue tracks its run position across removals, so this is safe inside a replay.
#include "model/colony_commands.h"

#include <vector>

#include "engine/compose.h"
#include "model/building.h"
#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/players.h"
#include "model/record_checks.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"

namespace {
// Fields shared by the records: the target's id, then a byte (level or flag).
constexpr int32_t kTargetOffset = 4;
constexpr int32_t kValueOffset = 8;
constexpr int32_t kSettingsOffset = 8;

// Building flag bits 4-7: a unit in production or an upgrade made in this turn update.
constexpr uint8_t kBuildingBusyThisTurn = kBuildingUnitClassMask | kBuildingUpgradedThisTurn;
// Demolition refunds this share of the present level's costs.
constexpr int32_t kRefundNumerator = 3;
constexpr int32_t kRefundDenominator = 4;
constexpr int32_t kNativeLevelCap = 1;  // natives upgrade no building above level 2
constexpr int32_t kAbandonPhaseTwoResult = 9;
// The map object message that makes a building's object notice that it is gone.
constexpr int32_t kObjectWatchMessage = 3;

// The 35 training bytes.
constexpr int32_t kShipModeOffset = 6;
constexpr int32_t kGroupAOffset = 7;
constexpr int32_t kGroupBOffset = 19;
constexpr int32_t kLastAmountOffset = 31;
constexpr int32_t kValueBytes = 4;

bool IsNativeOwner(int32_t owner) {
  return owner == kNativeOwner || PlayerNation(owner) == kNativeNation;
}

// The player's own building in a colony, or null.
Building* OwnBuilding(ThingId id, int32_t player, Colony** colony) {
  Building* b = BuildingById(id);
  *colony = ColonyOfBuilding(b);
  return b && *colony && b->owner == player ? b : nullptr;
}

// Adds (sign 1) or takes (sign -1) the costs of a type and level, x numerator / denominator.
void MoveCosts(CommodityLot* store, int32_t owner, int32_t type, int32_t level, int32_t sign,
               int32_t numerator = 1, int32_t denominator = 1) {
  if (!store) return;
  for (int32_t c = 0; c < kCommodityCount; ++c)
    store->amount[c] += sign * (BuildingTypeCost(owner, type, level, c) * numerator / denominator);
}

int32_t CheckUpgrade(char* text, int32_t player, ThingId buildingId) {
  Colony* colony = nullptr;
  Building* b = OwnBuilding(buildingId, player, &colony);
  if (!b || !ColonyStore(colony)) return kIssueRefused;
  if (b->type == kTrainingType) return RefuseWith(text, "PS10");
  if (IsNativeOwner(b->owner) && b->level > kNativeLevelCap) return RefuseWith(text, "CB29");
  if (b->level == 0) return RefuseWith(text, "CB1a");
  if (b->level >= kMaxBuildingLevel) return RefuseWith(text, "Aub1");
  if (b->type != kCityCenterType && b->level == colony->GetCenterLevel())
    return RefuseWith(text, "CB1b");
  if (b->buildingFlags & kBuildingDemolishQueued) return RefuseWith(text, "CB1c");
  if (b->buildingFlags & kBuildingBusyThisTurn) return RefuseWith(text, "CB1d");
  const int32_t next = b->level + 1;
  if (FindBuildingTypeFor(b->owner, b->type, next) < 0) return kIssueRefused;

  // What the store is short of stands in place of the cost, so that the text fits one line.
  char shortfall[kIssueTextSize];
  const bool affordable = CanAffordBuilding(shortfall, b->type, next, colony->GetId()) != 0;
  if (text) {
    char lead[kIssueTextSize];
    if (affordable) {
      char list[kIssueTextSize];
      BuildingCostList(list, b->owner, b->type, next, 1, 1);
      xsprintf(lead, ColonyText("CB1e"), list);
    } else {
      xsprintf(lead, ColonyText("CB18"), shortfall);
    }
    xsprintf(text, kIssueTextSize, ColonyText("ACB2"), lead,
             EuropeanJobs(b->type, next) - EuropeanJobs(b->type, b->level), FreeWorkers(colony));
  }
  return affordable ? kIssueAllowed : kIssueRefused;
}

// A record of a kind with the target id and, for the 9-byte kinds, a value byte.
int32_t QueueTargetRecord(uint8_t kind, int32_t size, int32_t player, ThingId target,
                          uint8_t value) {
  uint8_t record[kColonyFlagCommandSize] = {};
  SetCommandHeader(record, kind, player);
  PutLe32(record + kTargetOffset, uint32_t(target));
  if (size > kValueOffset) record[kValueOffset] = value;
  return QueueCommand(record);
}

// The building a handler's record names, with its colony and store, when the record's player
// owns it; else null.
Building* RecordBuilding(const uint8_t* record, Colony** colony, CommodityLot** store) {
  Building* b = OwnBuilding(GetLeS32(record + kTargetOffset), CommandPlayerOf(record), colony);
  *store = ColonyStore(*colony);
  return b && *store ? b : nullptr;
}

Colony* RecordColony(const uint8_t* record) {
  Colony* colony = ColonyById(GetLeS32(record + kTargetOffset));
  return colony && colony->owner == CommandPlayerOf(record) ? colony : nullptr;
}
}  // namespace

int32_t IssueUpgradeBuilding(int32_t phase, char* text, int32_t player, ThingId buildingId) {
  if (phase == kPhaseApply) return CheckUpgrade(text, player, buildingId);
  Colony* colony = nullptr;
  Building* b = OwnBuilding(buildingId, player, &colony);
  if (b && (b->buildingFlags & kBuildingUpgradeWaiting)) {
    uint8_t* queued = FindQueuedRecord(kCmdUpgradeBuilding, kTargetOffset, buildingId);
    if (!queued) return -1;
    MoveCosts(ColonyStore(colony), b->owner, b->type, queued[kValueOffset], 1);
    RemoveCommand(queued);
    b->buildingFlags = uint8_t(b->buildingFlags & ~kBuildingUpgradeWaiting);
    return 0;
  }
  if (CheckUpgrade(nullptr, player, buildingId) != kIssueAllowed) return -1;
  const int32_t queued = QueueTargetRecord(kCmdUpgradeBuilding, kUpgradeBuildingSize, player,
                                           buildingId, uint8_t(b->level + 1));
  return queued == kQueued ? 0 : -1;
}

int32_t OnUpgradeBuilding(int32_t phase, uint8_t* record) {
  Colony* colony = nullptr;
  CommodityLot* store = nullptr;
  Building* b = RecordBuilding(record, &colony, &store);
  if (!b) return -1;
  const int32_t level = record[kValueOffset];
  if (level != b->level + 1 || level > kMaxBuildingLevel ||
      FindBuildingTypeFor(b->owner, b->type, level) < 0)
    return -1;
  if (phase == kPhaseApply) {
    int32_t cost[kCommodityCount];
    for (int32_t c = 0; c < kCommodityCount; ++c)
      cost[c] = BuildingTypeCost(b->owner, b->type, level, c);
    if (!StoreCanPay(store, cost)) return -1;
    b->buildingFlags = uint8_t(b->buildingFlags | kBuildingUpgradeWaiting);
    MoveCosts(store, b->owner, b->type, level, -1);
  } else if (phase == kPhaseTurnUpdate) {
    b->buildingFlags = uint8_t((b->buildingFlags & ~kBuildingUpgradeWaiting) |
                               kBuildingUpgradedThisTurn);
    b->level = uint8_t(level);
  }
  return 0;
}

int32_t IssueDemolishBuilding(int32_t phase, char* text, int32_t player, ThingId buildingId) {
  Colony* colony = nullptr;
  Building* b = OwnBuilding(buildingId, player, &colony);
  if (phase == kPhaseApply) {
    if (!b) return kIssueRefused;
    if (b->type == kCityCenterType) return RefuseWith(text, "CB2a");
    if (b->level == 0) return RefuseWith(text, "CB1f");
    if (b->buildingFlags & kBuildingUpgradeWaiting) return RefuseWith(text, "CB20");
    if (b->buildingFlags & kBuildingBusyThisTurn) return RefuseWith(text, "CB21");
    if (text) {
      char list[kIssueTextSize];
      BuildingCostList(list, b->owner, b->type, b->level, kRefundNumerator, kRefundDenominator);
      xsprintf(text, kIssueTextSize, ColonyText("CB22"), list);
    }
    return kIssueAllowed;
  }
  if (!b) return 0;
  if (b->buildingFlags & kBuildingDemolishQueued) {
    if (uint8_t* queued = FindQueuedRecord(kCmdDemolishBuilding, kTargetOffset, buildingId))
      RemoveCommand(queued);
    b->buildingFlags = uint8_t(b->buildingFlags & ~kBuildingDemolishQueued);
    return 0;
  }
  QueueTargetRecord(kCmdDemolishBuilding, kDemolishBuildingSize, player, buildingId, 0);
  return 0;
}

int32_t OnDemolishBuilding(int32_t phase, uint8_t* record) {
  Colony* colony = nullptr;
  CommodityLot* store = nullptr;
  Building* b = RecordBuilding(record, &colony, &store);
  if (!b || b->type == kCityCenterType) return -1;
  if (phase == kPhaseApply) {
    b->buildingFlags = uint8_t(b->buildingFlags | kBuildingDemolishQueued);
  } else if (phase == kPhaseTurnUpdate) {
    MoveCosts(store, b->owner, b->type, b->level, 1, kRefundNumerator, kRefundDenominator);
    b->Destroy();
  }
  return 0;
}

int32_t IssueAbandonColony(int32_t phase, char* text, int32_t player, ThingId colonyId) {
  Colony* colony = ColonyById(colonyId);
  if (colony && colony->owner != player) colony = nullptr;
  if (phase == kPhaseApply) {
    if (!colony) return RefuseWith(text, "CB00");
    if (colony->population > kMaxAbandonPopulation) return RefuseWith(text, "CB01");
    if (!Host().IsScenarioEditMode() && colony->GetLevel() != 0) return RefuseWith(text, "CB2b");
    return kIssueAllowed;
  }
  if (!colony) return kAbandonNothing;
  if (colony->flags & kThingAbandonQueued) {
    uint8_t* queued = FindQueuedRecord(kCmdAbandonColony, kTargetOffset, colonyId);
    if (!queued) return kAbandonNothing;
    RemoveCommand(queued);
    colony->flags = uint8_t(colony->flags & ~kThingAbandonQueued);
    return kAbandonDone;
  }
  colony->flags = uint8_t(colony->flags | kThingAbandonQueued);
  // Queuing runs the abandonment at once, after which the colony may be gone; it is touched
  // again only when the queue refused the record and nothing ran.
  if (QueueTargetRecord(kCmdAbandonColony, kAbandonColonySize, player, colonyId, 0) != kQueued) {
    colony->flags = uint8_t(colony->flags & ~kThingAbandonQueued);
    return kAbandonNothing;
  }
  return kAbandonDone;
}

int32_t OnAbandonColony(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return kAbandonPhaseTwoResult;
  Colony* colony = RecordColony(record);
  if (!colony) return -1;
  AbandonColony(colony->GetId());
  return 0;
}

int32_t AbandonColony(ThingId colonyId) {
  Colony* colony = ColonyById(colonyId);
  if (!colony) return kAbandonNothing;
  const bool editing = Host().IsScenarioEditMode() != 0;
  if (!editing && colony->GetLevel() != 0) return kAbandonNothing;

  std::vector<ThingId> buildings;
  colony->ForEachBuilding([&](Building* b) { buildings.push_back(b->GetId()); });
  for (ThingId id : buildings)
    if (!editing && !FindQueuedRecord(kCmdPlaceBuilding, kPlaceIdOffset, id))
      return kAbandonInconsistent;
  const uint8_t* founding = FindQueuedRecord(kCmdFoundColony, kFoundColonyOffset, colonyId);
  if (!editing && (!founding || !FindQueuedRecord(kCmdAbandonColony, kTargetOffset, colonyId)))
    return kAbandonInconsistent;
  const ThingId settlerId = founding ? GetLeS32(founding + kFoundUnitOffset) : kNoThing;
  const int32_t settlerMoves = founding ? GetLeS32(founding + kFoundMovesOffset) : 0;

  // Every unit and every lot other than the store standing in the colony steps out, so none
  // is left inside a colony that is gone.
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    Thing* t = e.thing;
    if (!t || t->container != colonyId || e.id == colony->storeId) continue;
    if (t->kind == kKindUnit || t->kind == kKindLot) t->SetContainer(kNoThing);
  }

  CommodityLot* store = ColonyStore(colony);
  for (ThingId id : buildings) {
    Building* b = BuildingById(id);
    Host().SendThingObjectMessage(id, kObjectWatchMessage);
    if (uint8_t* placing = FindQueuedRecord(kCmdPlaceBuilding, kPlaceIdOffset, id))
      RemoveCommand(placing);
    MoveCosts(store, b->owner, b->type, b->level, 1);
    b->Destroy();
  }

  Unit* settler = settlerId == kNoThing ? nullptr : FindUnit(settlerId);
  if (settler && settler->owner != colony->owner) settler = nullptr;
  if (settler) {
    settler->movesLeft = settlerMoves;
    settler->unitFlags = 0;
    settler->SetOrder(kOrderNone);
    settler->SetHasOrders(0);
  }
  // A store made at the founding goes with the colony; only cargo the settler brought goes
  // back to it, so founding and abandoning cannot make goods.
  if (store) {
    if (settler && !(store->flags & kThingFoundingStore))
      store->SetContainer(settlerId);
    else
      store->Destroy();
  }
  if (uint8_t* queued = FindQueuedRecord(kCmdFoundColony, kFoundColonyOffset, colonyId))
    RemoveCommand(queued);
  if (uint8_t* queued = FindQueuedRecord(kCmdAbandonColony, kTargetOffset, colonyId))
    RemoveCommand(queued);
  colony->Destroy();
  return kAbandonDone;
}

int32_t IssueTrainingSettings(int32_t /*phase*/, char* /*text*/, int32_t player,
                              ThingId buildingId, const uint8_t settings[kTrainingBytes]) {
  if (uint8_t* queued = FindQueuedRecord(kCmdTrainingSettings, kTargetOffset, buildingId))
    RemoveCommand(queued);
  uint8_t record[kTrainingSettingsSize] = {};
  SetCommandHeader(record, kCmdTrainingSettings, player);
  PutLe32(record + kTargetOffset, uint32_t(buildingId));
  for (int32_t i = 0; i < kTrainingBytes; ++i) record[kSettingsOffset + i] = settings[i];
  QueueCommand(record);
  return 0;
}

bool TrainingSettingsFieldsFit(const uint8_t* record) {
  const uint8_t* settings = record + kSettingsOffset;
  for (int32_t i = 0; i <= kShipModeOffset; ++i)
    if (settings[i] > kMaxTrainingMode) return false;
  for (int32_t at = kGroupAOffset; at <= kLastAmountOffset; at += kValueBytes) {
    const int32_t amount = GetLeS32(settings + at);
    if (amount < 0 || amount > kMaxTrainingAmount) return false;
  }
  return true;
}

int32_t OnTrainingSettings(int32_t /*phase*/, uint8_t* record) {
  if (!TrainingSettingsFieldsFit(record)) return -1;
  Building* b = BuildingById(GetLeS32(record + kTargetOffset));
  auto* training = dynamic_cast<TrainingBuilding*>(b);
  if (!training || training->owner != CommandPlayerOf(record)) return -1;
  DecodeTrainingSettings(record + kSettingsOffset, training);
  return 0;
}

void EncodeTrainingSettings(const TrainingBuilding& building, uint8_t out[kTrainingBytes]) {
  for (int32_t i = 0; i < TrainingBuilding::kTrainingModes; ++i) out[i] = building.modes[i];
  out[kShipModeOffset] = building.shipMode;
  for (int32_t i = 0; i < TrainingBuilding::kGroupSize; ++i) {
    PutLe32(out + kGroupAOffset + i * kValueBytes, uint32_t(building.groupA[i]));
    PutLe32(out + kGroupBOffset + i * kValueBytes, uint32_t(building.groupB[i]));
  }
  PutLe32(out + kLastAmountOffset, uint32_t(building.lastAmount));
}

void DecodeTrainingSettings(const uint8_t bytes[kTrainingBytes], TrainingBuilding* building) {
  for (int32_t i = 0; i < TrainingBuilding::kTrainingModes; ++i) building->modes[i] = bytes[i];
  building->shipMode = bytes[kShipModeOffset];
  for (int32_t i = 0; i < TrainingBuilding::kGroupSize; ++i) {
    building->groupA[i] = GetLeS32(bytes + kGroupAOffset + i * kValueBytes);
    building->groupB[i] = GetLeS32(bytes + kGroupBOffset + i * kValueBytes);
  }
  building->lastAmount = GetLeS32(bytes + kLastAmountOffset);
}

int32_t IssueSetColonyExport(int32_t phase, char* /*text*/, int32_t player, ThingId colonyId,
                             int32_t on) {
  if (phase == kPhaseTurnUpdate)
    QueueTargetRecord(kCmdSetColonyExport, kColonyFlagCommandSize, player, colonyId, on ? 1 : 0);
  return 0;
}

int32_t IssueSetColonyAutomatic(int32_t phase, char* /*text*/, int32_t player, ThingId colonyId,
                                int32_t on) {
  if (phase == kPhaseTurnUpdate)
    QueueTargetRecord(kCmdSetColonyAutomatic, kColonyFlagCommandSize, player, colonyId,
                      on ? 1 : 0);
  return 0;
}

int32_t OnSetColonyExport(int32_t /*phase*/, uint8_t* record) {
  Colony* colony = RecordColony(record);
  if (!colony) return -1;
  colony->colonyFlags = uint8_t(colony->colonyFlags & ~kColonyExport);
  if (record[kValueOffset]) colony->colonyFlags = uint8_t(colony->colonyFlags | kColonyExport);
  return 0;
}

int32_t OnSetColonyAutomatic(int32_t /*phase*/, uint8_t* record) {
  Colony* colony = RecordColony(record);
  if (!colony) return -1;
  colony->colonyFlags = uint8_t((colony->colonyFlags & ~kColonyAutomatic) | kColonyPlanning);
  if (record[kValueOffset])
    colony->colonyFlags = uint8_t(colony->colonyFlags | kColonyAutomatic);
  return 0;
}
