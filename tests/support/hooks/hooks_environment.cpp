// Every test program starts with the layers' hooks installed, as the game program does, so a
// lower layer's tests see the same calls upwards that the game makes.
//
// Before each test the game's record tables that a new game starts empty go back to that empty
// state, as a fresh process has them: the model state (turn counter and number, phase, serial,
// name), the live settings, the editor switch, the start positions and seat colours, the seats'
// economies, the site table, the map labels, the battle records, the relations between the
// seats, and the trade agreements, offers and shipments. The map marker and its toggle go off
// too: a new game's new serial turns them off on the map screen's entry, but every test's game
// has the serial 0, so the serial cannot tell them apart. A test reads only what it set up
// itself, whatever ran before it.
#include <gtest/gtest.h>

#include "app/hooks.h"
#include "dialogs/map_marker.h"
#include "flow/setup_lists.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/site_table.h"
#include "model/trade_offers.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/diplomacy.h"
#include "rules/place_names.h"
#include "rules/shipments.h"

namespace {
class HooksEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { InstallHooks(); }
};
const ::testing::Environment* const gHooks =
    ::testing::AddGlobalTestEnvironment(new HooksEnvironment);

class FreshGameTables : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& /*test*/) override {
    ClearModelState();
    LiveSettings() = LiveGameSettings{};
    SetScenarioEditMode(0);
    ClearGameVars();
    ClearPlayerEconomies();
    ClearSiteTable();
    ClearMapLabels();
    ClearBattleRecords();
    ClearMapMarker();
    DipResetRelations();
    ClearAgreements(GetAgreementList());
    ClearTradeOffers();
    ClearShipments();
  }
};
const bool gFreshTables = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshGameTables);
  return true;
}();
}  // namespace
