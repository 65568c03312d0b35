// The steps call into the rules in a binding order; what they ask of the computer players, the
// map view and the scenario goes through the rules host. Random draws come from the main generator only, as "NextRandom % n".
#include "rules/turn_update.h"

#include <cstdint>

#include "engine/random.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/model_state.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/thing_store.h"
#include "model/trade_offers.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/colony_projection.h"
#include "rules/diplomacy.h"
#include "rules/host.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/native_attacks.h"
#include "rules/place_names.h"
#include "rules/routes.h"
#include "rules/seat_turns.h"
#include "rules/shipments.h"
#include "rules/trade.h"
#include "rules/training.h"
#include "rules/unit_movement.h"

namespace {
constexpr int32_t kTutorialTemplate = 1;
constexpr int32_t kEliminationTurn = 8;
constexpr int32_t kSoleSurvivorValue = 5000;
constexpr uint8_t kNativeNation = 5;
constexpr int32_t kGoldGrowthNation = 1;
constexpr int32_t kStartAverage = 300;
constexpr int32_t kFederatedSelf = 200;
constexpr int32_t kFederatedHostile = 110;
constexpr int32_t kAttitudeRadius = 30;
constexpr int32_t kRegrowPercent = 60;
constexpr int32_t kHealDistanceCells = 3;
constexpr uint8_t kShippingSiteType = 28;
constexpr int32_t kSiteAttrOwner = 3;
constexpr int32_t kSiteAttrKind = 4;
constexpr uint8_t kShippingSiteKind = 2;
constexpr int32_t kMinSiteShipment = 10;
constexpr int32_t kRaidClearLevel = 4;
constexpr uint8_t kCurrentOrderMask = 0x0f;

// Each call advances the main generator, so adding, removing or reordering a call shifts every
// later draw.
uint32_t Draw() { return NextRandom(&gMainRandom); }

bool IsRegistered(int32_t seat) { return FindPlayer(seat) != nullptr; }

template <class F>
void ForEachThing(F f) {
  // The thing count is read again on every pass, so the walk follows the list as it stands at each
  // step.
  for (int32_t i = 0; i < GetThingCount(); ++i) f(ThingListAt(i).thing);
}

template <class F>
void ForEachUnit(F f) {
  ForEachThing([&](Thing* t) {
    if (t->kind == kKindUnit) f(static_cast<Unit*>(t));
  });
}

// Does nothing for a seat that does not hold the feature. The sum is taken in 64 bits and then
// truncated to 32.
void AddToFeature(int32_t seat, uint8_t key, int64_t amount) {
  const int32_t slot = FindPlayerFeature(seat, key);
  if (slot < 0) return;
  int32_t& value = GetPlayerEconomy(seat)->featureValue[slot];
  value = int32_t(int64_t(value) + amount);
}

void ClearSiteFlags() {
  // Only the site bit is cleared on each cell; StartModelTurn sets it again through MarkSiteCells.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) GetCellRef(x, y)[kCellFlags] &= uint8_t(~kCellSite);
}

// Step 4: scores for quick turns and the new average.
void ScoreTurnTimes() {
  const int32_t divisor = GetTurnTimeDivisor(LiveSettings().timerBonus);
  const int32_t average = GetAverageTurnTime();
  int64_t sum = 0;
  int32_t count = 0;
  // Seats with 0 seconds are left out of both the score and the average. A counted seat's term
  // gains (average - seconds) / divisor: with average 300 and divisor 10, 200 seconds gains 10 and
  // 400 seconds loses 10. A divisor of 0 skips the score but still counts the seat.
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    const int32_t seconds = GetSeatTurnSeconds(seat);
    if (seconds == 0) continue;
    if (divisor != 0) GetPlayerEconomy(seat)->turnTimeTerm += (average - seconds) / divisor;
    sum += seconds;
    ++count;
  }
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) SetSeatTurnSeconds(seat, 0);
  // The new average is this turn's mean plus 5 percent: times of 200 and 400 give 315. With no
  // seat counted, the start value 300 also becomes 315.
  const int64_t next = count ? sum / count : kStartAverage;
  SetAverageTurnTime(int32_t(next * 105 / 100));
}

void RegrowVillage(Village* v) {
  // The full check is made once, before the draws, so a village one warrior short that gets two
  // draws gains two warriors.
  if (v->warriorsA + v->warriorsB >= v->fullWarriors) return;
  const int32_t draws = (v->villageFlags & kVillageRegrowTwo) ? 2 : 1;
  for (int32_t i = 0; i < draws; ++i) {
    // 60 of every 100 outcomes add to warriorsA and the rest to warriorsB.
    if (int32_t(Draw() % 100) < kRegrowPercent)
      ++v->warriorsA;
    else
      ++v->warriorsB;
  }
}

void SetFederatedAttitudes() {
  // If several seats are of the native nation, the last one in seat order is used. If none is
  // found, nothing changes.
  int32_t native = -1;
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat)
    if (IsRegistered(seat) && FindPlayer(seat)->nation == kNativeNation) native = seat;
  if (native < 0) return;
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    if (!IsRegistered(seat)) continue;
    int32_t value = kFederatedSelf;
    if (seat != native) {
      const int32_t level = RelationLevel(native, seat);
      // Example: level 0 gives 20 and level 4 gives 100. A negative level gives 110, and the
      // native seat itself gets 200.
      value = level >= 0 ? (level + 1) * 20 : kFederatedHostile;
    }
    ForEachThing([&](Thing* t) {
      if (t->kind != kKindColony || t->owner != kNativeOwner) return;
      auto* v = static_cast<Village*>(t);
      // Only federated villages change, and each registered seat's slot is written in turn.
      if (v->villageFlags & kVillageFederated) v->attitude[seat] = uint8_t(value);
    });
  }
}

void ResetBuildings() {
  ForEachThing([](Thing* t) {
    if (t->kind != kKindBuilding) return;
    auto* b = static_cast<Building*>(t);
    // Every building is raised to at least level 1 and has its flags cleared on each turn.
    if (b->level == 0) b->level = 1;
    b->buildingFlags = 0;
    // Example: a level 3 growth building of a seat holding native friendship raises the native
    // attitude by 6 within radius 30 of its cell.
    if (b->type == kGrowthType && FindPlayerFeature(b->owner, kFeatureNativeFriendship) >= 0)
      ChangeNativeAttitude(b->CellX(), b->CellY(), b->owner, b->level * 2, kAttitudeRadius, nullptr);
  });
}

void HealUnitsNearTradeBuildings() {
  ForEachUnit([](Unit* u) {
    if (u->unitClass != kClassLeader) return;
    Building* near = nullptr;
    // The first trading post in thing-list order that is under 3 whole cells away is taken, not
    // the nearest one. The cell count truncates the distance.
    for (int32_t i = 0; i < GetThingCount() && !near; ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t->kind == kKindBuilding && static_cast<Building*>(t)->type == kTradingPostType &&
          u->DistanceTo(t) / kWorldUnitsPerCell < kHealDistanceCells)
        near = static_cast<Building*>(t);
    }
    if (!near || u->damage == 0) return;
    --u->damage;
    // A post above level 2 heals a second point when damage remains.
    if (near->level > 2 && u->damage > 0) --u->damage;
  });
}

void ShipFromSites() {
  SiteTable& table = GetSiteTable();
  const int32_t count = table.count < kMaxSites ? table.count : kMaxSites;
  for (int32_t i = 0; i < count; ++i) {
    const SiteRecord& s = table.sites[i];
    // Site attributes are read at x[2 + index]. Sites whose owner is at or above kPlayerSeats are
    // skipped before any draw, and every qualifying site draws twice, the good first.
    const int32_t owner = s.x[2 + kSiteAttrOwner];
    if (s.type != kShippingSiteType || s.x[2 + kSiteAttrKind] != kShippingSiteKind ||
        owner >= kPlayerSeats)
      continue;
    const int32_t good = int32_t(Draw() % kCommodityCount);
    const int32_t t = GetTurnCounter();
    const int32_t range = (t + 1) / 2;
    const uint32_t r = Draw();  // drawn even when the range is empty, keeping the draws
    // Example: on turn 30 the range is 15, so the amount is 15..29. On turn 5 the range is 3,
    // giving 2..4, which is lifted to 10.
    int32_t amount = (range > 0 ? int32_t(r % uint32_t(range)) : 0) + t / 2;
    if (amount < kMinSiteShipment) amount = kMinSiteShipment;
    // Scaling comes after the minimum, so a goods shipment can be as small as 3 and a gold one is
    // at least 100.
    if (good == kGold) amount *= 10;
    if (good == kGoods) amount /= 3;
    ShipToNearestColony(owner, good, amount, s.x[0], s.y[0]);
  }
}

void ClearEngagedFlags() {
  ForEachUnit([](Unit* u) {
    u->unitFlags &= uint8_t(~kUnitEngaged);
    // Only the low four bits form the current order. Ships with order 1 or 2 have those bits
    // cleared while the upper bits stay.
    const int32_t order = u->orders & kCurrentOrderMask;
    if (u->unitClass == kClassShip && (order == 1 || order == 2))
      u->orders &= uint8_t(~kCurrentOrderMask);
  });
}

void ClearStaleFootprints() {
  // A cell marked built with no building found on it loses the mark.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      if (IsCellBuilt(x, y) > 0 && !FindBuildingAtCell(x, y)) ClearCellBuilt(x, y);
}

void CheckColonyStores() {
  ForEachThing([](Thing* t) {
    // The returned store is discarded, and colonies owned by natives are skipped.
    if (t->kind == kKindColony && t->owner != kNativeOwner) static_cast<Colony*>(t)->GetStore();
  });
}
}  // namespace

void ResetGameModel() {
  EndRegionMemo();
  DeleteAllThings();
  ClearCommandQueue();
  ClearAgreements(GetAgreementList());
  DipResetRelations();
  ResetThingStore();
  ClearBattleRecords();
  ClearTradeOffers();
  ClearShipments();
  GetSiteTable() = SiteTable{};
  ClearRouteTable();
  ClearGameVars();
  ResetPathFinder();
  // Id counters restart at 1 for every seat.
  for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 1);
  ResetPlayers();
  ClearPlayerEconomies();
  ResetPlayerTimes();
  ClearMapLabels();
  SetTurnCounter(0);
  SetGamePhase(0);
  SetTurnNumber(0);
}

void StartModelTurn(int32_t seat) {
  // Site bits and every thing's flags are cleared before the apply-phase commands run, so flags
  // those commands set survive into the turn.
  ClearSiteFlags();
  ForEachThing([](Thing* t) { t->flags = 0; });
  RunCommands(kPhaseApply);
  // Only the given seat's units change: has-orders is set for stay-auto units and cleared for all
  // others.
  ForEachUnit([&](Unit* u) {
    if (u->owner != seat) return;
    if (u->unitFlags & kUnitStaysAuto)
      u->unitFlags |= kUnitHasOrders;
    else
      u->unitFlags &= uint8_t(~kUnitHasOrders);
  });
  ResetPathFinder();
  MarkHostileTerritory(seat);
  MarkSiteCells();
  BuildMapLabels();
  RulesHooks().RefreshMapMarkers();
  MarkNativeTradeThingsChanged(GetAgreementList());
  SetAdviceSeenLocal(0, LiveSettings().scenario == kTutorialTemplate ? 1 : 0);
  // Diplomacy AI and colony planning run only when the queue is empty after the apply phase.
  // Otherwise the turn start ends here, with the planning flags left as they were.
  if (GetCommandQueueUsed() != 0) return;
  RulesHooks().RunDiplomacyAi(seat);
  const PlayerRecord* record = FindPlayer(seat);
  const bool computer = record && record->type == kPlayerComputer;
  // The planning flag is cleared on every colony and set again only on the seat's automatic
  // colonies when the seat is not a computer player. A seat with no record counts as not a
  // computer player.
  ForEachThing([&](Thing* t) {
    if (t->kind != kKindColony) return;
    auto* c = static_cast<Colony*>(t);
    c->colonyFlags &= uint8_t(~kColonyPlanning);
    if (c->owner == seat && (c->colonyFlags & kColonyAutomatic) && !computer) {
      RulesHooks().RunColonyPlanning(c);
      c->colonyFlags |= kColonyPlanning;
    }
  });
}

void RunColonyTurn(Colony* colony) {
  const int32_t owner = colony->owner;
  PlayerEconomy* economy = GetPlayerEconomy(owner);
  // A colony whose owner has no economy gets no turn at all.
  if (!economy) return;
  if (colony->colonyFlags & kColonyExport) economy->colonyTerm += GetColonyWealth(colony->GetId());
  economy->colonyTerm += colony->GetLevel() * 3;
  int32_t levels = 0;
  // Example: building levels summing to 45 over types 1 through kTrainingType add 2 to colonyTerm.
  for (int32_t type = 1; type <= kTrainingType; ++type) levels += colony->GetBuildingLevels(type);
  economy->colonyTerm += levels / 20;
  CommodityLot* store = colony->GetStore();
  // Growth truncates: 250 gold gains 12.
  if (PlayerNation(owner) == kGoldGrowthNation)
    store->amount[kGold] += int32_t(int64_t(store->amount[kGold]) * 5 / 100);

  CommodityLot stock, upkeep, output;
  for (int32_t c = 0; c < kCommodityCount; ++c) stock.amount[c] = store->amount[c];
  const int32_t cropsBefore = stock.amount[kCrops];
  // Runs on the copy to learn how many crops the population eats; the population itself is not
  // changed by this call.
  colony->ComputePopulationChange(&stock.amount[kCrops], nullptr);
  const int32_t eaten = cropsBefore - stock.amount[kCrops];
  colony->ComputeProduction(&stock, &upkeep, &output);
  const bool exporting = (colony->colonyFlags & kColonyExport) != 0;
  // Example: crops 100 before, 20 eaten, output 30 and no upkeep. A normal colony ends with 80 +
  // 30 = 110. An export colony has a change of 30 - 20 = 10, which is not negative, so it keeps
  // 100 and sends the 10 away. With output 10 instead, its change is -10 and it ends at 90.
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    int64_t change = int64_t(output.amount[c]) - upkeep.amount[c];
    int64_t amount = stock.amount[c];
    if (exporting) {
      // An export colony sends its surplus away and only covers a deficit from its stock.
      if (c == kCrops) {
        change -= eaten;
        amount += eaten;
      }
      if (change < 0) amount += change;
    } else {
      amount += change;
    }
    if (amount < 0) amount = 0;
    if (amount > INT32_MAX) amount = INT32_MAX;
    stock.amount[c] = int32_t(amount);
  }
  for (int32_t c = 0; c < kCommodityCount; ++c) store->amount[c] = stock.amount[c];
  // The population change is computed on a copy of the new crop stock, so the store's crops are
  // not touched by it.
  int32_t crops = stock.amount[kCrops];
  colony->population += colony->ComputePopulationChange(&crops, nullptr);
  colony->UpdateDefence();
  // These add to the features zeroed at step 2 and divided at step 17 of ProcessModelTurn.
  AddToFeature(owner, kFeatureGoldHeld, store->amount[kGold]);
  AddToFeature(owner, kFeaturePopulation, colony->population);
  AddToFeature(owner, kFeatureColonyLevels, colony->GetLevel() * 2);
}

void CheckEliminations() {
  if (GetTurnCounter() < kEliminationTurn || LiveSettings().scenario == kTutorialTemplate) return;
  // A seat is alive if it owns a colony or a settler unit; owners at or above kPlayerSeats are
  // ignored.
  bool alive[kPlayerSeats] = {};
  ForEachThing([&](Thing* t) {
    if (t->owner >= kPlayerSeats) return;
    if ((t->kind == kKindColony) ||
        (t->kind == kKindUnit && static_cast<Unit*>(t)->unitClass == kClassSettler))
      alive[t->owner] = true;
  });
  int32_t humans = 0, living = 0, livingHumans = 0, registered = 0;
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    const PlayerRecord* r = FindPlayer(seat);
    if (!r) continue;
    ++registered;
    const bool human = r->type == kPlayerHuman;
    humans += human;
    living += alive[seat];
    livingHumans += human && alive[seat];
  }
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    PlayerRecord* r = FindPlayer(seat);
    if (!r) continue;
    // humans is lowered as human seats go out, so when every human is dead, the last human seat in
    // seat order keeps its type. Dead computer seats are put out only while more than one human
    // remains.
    if (!alive[seat] && humans > 1) {
      if (r->type == kPlayerHuman) --humans;
      r->type = kPlayerOut;
    }
    if (living == 1 && alive[seat]) AddPlayerFeature(seat, kFeatureSoleSurvivor, kSoleSurvivorValue);
  }
  // The game ends when no human lives, or when one seat lives among more than one registered seat.
  if (livingHumans == 0 || (living == 1 && registered > 1)) SetGamePhase(kGamePhaseOver);
}

void RemoveEliminatedThings() {
  // The index is not advanced after a destroy, so the thing now at that index is examined next.
  // Passes repeat until one destroys nothing.
  for (bool destroyed = true; destroyed;) {
    destroyed = false;
    for (int32_t i = 0; i < GetThingCount();) {
      Thing* t = ThingListAt(i).thing;
      const PlayerRecord* r = t->owner < kPlayerSeats ? FindPlayer(t->owner) : nullptr;
      if (r && r->type == kPlayerOut) {
        t->Destroy();
        destroyed = true;
      } else {
        ++i;
      }
    }
  }
}

void ProcessModelTurn() {
  // Eliminations are decided first, but the things of seats put out are removed only at step 18.
  // They still take part in the steps between, including colony turns.
  CheckEliminations();                                                       // 1
  // Gold held and population are zeroed here, refilled by colony turns at step 10 and divided by
  // 50 at step 17. Example: colonies holding 12000 gold in all leave 240.
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat)                        // 2
    if (IsRegistered(seat))
      for (uint8_t key : {kFeatureGoldHeld, kFeaturePopulation}) {
        const int32_t slot = FindPlayerFeature(seat, key);
        if (slot >= 0) GetPlayerEconomy(seat)->featureValue[slot] = 0;
      }
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat)                        // 3
    if (IsRegistered(seat)) RulesHooks().AnnounceScenarioShips(seat);
  ScoreTurnTimes();                                                          // 4
  ClearSiteFlags();                                                          // 5
  RunCommands(kPhaseTurnUpdate);                                             // 6
  OrderPendingBattles();                                                     // 7
  RefreshThingsForTurn();                                                    // 8
  ResetTravellingFlags();
  RemoveFlaggedUnits();
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat)                        // 9
    if (IsRegistered(seat)) ResupplyTutorialPlayer(seat);
  if (LiveSettings().scenario == kTutorialTemplate) RevealRivalColonies();
  // Native villages regrow and colonies of owners below kPlayerSeats run their turn; other owners
  // are skipped. The count is read on each pass.
  for (int32_t i = 0; i < GetThingCount(); ++i) {                            // 10
    Thing* t = ThingListAt(i).thing;
    if (t->kind != kKindColony) continue;
    if (t->owner == kNativeOwner)
      RegrowVillage(static_cast<Village*>(t));
    else if (t->owner < kPlayerSeats)
      RunColonyTurn(static_cast<Colony*>(t));
  }
  DeliverShipments();                                                        // 11
  UpdateAgreements(GetAgreementList());
  RunMarket();
  DipProcessTurn();
  SetFederatedAttitudes();
  ResetBuildings();                                                          // 12
  InvestInTraining();                                                        // 13
  HealUnitsNearTradeBuildings();
  UpdateSiteOwners();
  ShipFromSites();                                                           // 14
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {                      // 15
    if (!IsRegistered(seat)) continue;
    UpdateNativeFederation(seat);
    // Raid flags are cleared at mother relation level 4 or more, after training has already
    // skipped raided colonies this turn.
    if (MotherRelationLevel(seat) >= kRaidClearLevel) ClearColonyRaidFlags(seat);
  }
  ClearEngagedFlags();                                                       // 16
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat)                        // 17
    if (IsRegistered(seat))
      for (uint8_t key : {kFeatureGoldHeld, kFeaturePopulation}) {
        const int32_t slot = FindPlayerFeature(seat, key);
        if (slot >= 0) GetPlayerEconomy(seat)->featureValue[slot] /= 50;
      }
  RemoveEliminatedThings();                                                  // 18
  ClearStaleRoutes();                                                        // 19
  ClearStaleFootprints();                                                    // 20
  CheckColonyStores();                                                       // 21
}
