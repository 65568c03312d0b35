// Each operation has its own run-once flag, so a second call does nothing and a shutdown
// without a start finds nothing to destroy; each re-arms the other, so that a second game in
// the same process starts its tables afresh. The tables of the battle, trade, site, label and
// path-finder rules join here, in the order below, as those rules are built; the trade
// agreements, offers and shipments and the routes, fixed tables, are only emptied.
//
// Start order: thing pool, free flags and list (the seven id counters at 1); map cells; command
// queue; the rules tables (European and native units, buildings, site templates, movement
// costs, modifiers); the trade agreements empty, the trade offers and shipments and the routes
// free; the site and label tables empty; then every player record free. Shutdown destroys
// every registered thing (returning its slot, not unregistering it), then frees the blocks in
// reverse.
#include "rules/game_state.h"

#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/rules_files.h"
#include "model/thing_store.h"
#include "model/trade_offers.h"
#include "model/type_tables.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "rules/routes.h"
#include "rules/shipments.h"

namespace {
bool gInitPending = true;
bool gShutdownPending = true;
bool gStarted = false;
}  // namespace

int32_t ModelInit(int32_t arg) {
  if (!gInitPending) return arg;
  ThingStoreInit();
  MapCellsInit();
  CommandQueueInit();
  ResetTypeTables();
  LoadRulesTables();
  ClearAgreements(GetAgreementList());
  BattleRecordsInit();
  ClearTradeOffers();
  ClearShipments();
  ClearRouteTable();
  PathFinderInit();
  ClearSiteTable();
  ClearMapLabels();
  ResetPlayers();
  gInitPending = false;
  gShutdownPending = true;
  gStarted = true;
  return arg;
}

int32_t ModelShutdown(int32_t arg) {
  if (!gShutdownPending) return arg;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& entry = ThingListAt(i);
    if (entry.id != kNoThing && entry.thing) DestroyThingObject(entry.thing, kDestroyFreeSlot);
  }
  ClearShipments();
  ClearAgreements(GetAgreementList());
  BattleRecordsShutdown();
  CommandQueueShutdown();
  MapCellsShutdown();
  ThingStoreShutdown();
  gShutdownPending = false;
  gInitPending = true;
  gStarted = false;
  return arg;
}

bool IsModelStarted() { return gStarted; }
