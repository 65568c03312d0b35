// A person's first colony, played through the program: the fleet's unit window (its room left
// not negative) unloads the settlers by the coast, the settlers' unit window founds a colony,
// the city centre's panel shows the colony page, the build menu (key B) and a click on the map
// place a farm, and after the turn is handed in and processed the saved game holds the colony,
// its city centre and the farm where they were put.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/build_menu.h"
#include "dialogs/building_panel.h"
#include "dialogs/colony_page.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/unit_orders.h"
#include "mapview/map_screen.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/command_record.h"
#include "model/unit_commands.h"
#include "rules/unit_movement.h"
#include "tests/flow/one_seat_game.h"
#include "tests/support/frame_golden.h"

namespace {

constexpr char kColonyName[] = "Port Anselm";

class ColonyGame : public OneSeatGame {};

TEST_F(ColonyGame, SettlersFoundAColonyWhoseFarmTheSavedTurnKeeps) {
  StartNewGame();
  ASSERT_FALSE(HasFatalFailure());
  CloseNewspaper();

  // The fleet's window unloads what it carries onto the coast beside it.
  std::vector<Unit*> fleets = Own<Unit>([](Unit* u) { return u->unitClass == kClassLeader && u->container == kNoThing; });
  ASSERT_EQ(fleets.size(), 1u);
  const ThingId fleetId = fleets[0]->GetId();
  SelectAndOpen(fleets[0]);
  Window* window = UiWindow(kUnitWindowId);
  ASSERT_NE(window, nullptr);
  // The fleet came with what its capacity holds: the room left is not negative.
  const int32_t capacity = fleets[0]->GetCapacity(), room = capacity - fleets[0]->GetCargoLoad();
  EXPECT_GE(room, 0);
  char roomLine[96];
  std::snprintf(roomLine, sizeof roomLine, GetString(MakeStringId("TM74")), room, capacity);
  EXPECT_NE(UiFindByText(window, roomLine), nullptr) << UiDump(window);
  WindowObject* unload = WinFindControl(window, kUnloadButtonId);
  ASSERT_TRUE(UiEnabled(unload)) << UiDump(window);
  UiClickOn(unload);
  Frames(1);
  std::vector<Unit*> settlers = Own<Unit>([](Unit* u) { return u->unitClass == kClassSettler; });
  ASSERT_FALSE(settlers.empty());
  Unit* settler = settlers[0];
  EXPECT_EQ(settler->container, kNoThing) << "set down on land";
  EXPECT_NE(settler->container, fleetId);

  // Where they landed may leave no room for a town hall: the person sends them towards cells
  // nearby where a colony may stand until they stand on one.
  // The founding cell is the one whose far corner the settlers stand in, as the unit window
  // reads it.
  const ThingId settlerId = settler->GetId();
  auto canFoundHere = [&] {
    Unit* u = FindUnit(settlerId);
    char text[kIssueTextSize] = {};
    return u && IssueFoundColony(kPhaseApply, text, seat_, settlerId, nullptr, (WorldInt(u->x) - 64) / kWorldUnitsPerCell,
                                 (WorldInt(u->y) - 64) / kWorldUnitsPerCell) == 0;
  };
  const int32_t sx = CellOf(settler->x), sy = CellOf(settler->y);
  int tries = 0;
  for (int32_t r = 1; r <= 8 && !canFoundHere() && tries < 16; ++r)
    for (int32_t dy = -r; dy <= r && !canFoundHere() && tries < 16; ++dy)
      for (int32_t dx = -r; dx <= r && !canFoundHere() && tries < 16; ++dx) {
        if (std::abs(dx) != r && std::abs(dy) != r) continue;
        char text[kIssueTextSize] = {};
        if (IssueFoundColony(kPhaseApply, text, seat_, settlerId, nullptr, sx + dx, sy + dy) != 0) continue;
        ++tries;
        // What a drag of their figure onto the cell orders.
        MoveToDefault(FindUnit(settlerId), kNoThing, sx + dx, sy + dy);
        // Frames until they stand still.
        int32_t still = 0, lastX = -1, lastY = -1;
        for (int i = 0; i < 600 && still < 20; ++i) {
          Frames(1);
          Unit* u = FindUnit(settlerId);
          ASSERT_NE(u, nullptr);
          still = u->x == lastX && u->y == lastY ? still + 1 : 0;
          lastX = u->x;
          lastY = u->y;
        }
      }
  ASSERT_TRUE(canFoundHere()) << "no place for a colony near the landing";
  Frames(2);

  // The settlers' window founds the colony through the founding dialog.
  std::string sent;
  FoundThroughDialog(settler, kColonyName, &sent);
  ASSERT_FALSE(HasFatalFailure());
  std::vector<Colony*> colonies = Own<Colony>([](Colony*) { return true; });
  ASSERT_EQ(colonies.size(), 1u);
  const ThingId colonyId = colonies[0]->GetId();
  const std::string colonyName = colonies[0]->GetName();
  EXPECT_EQ(colonyName, kColonyName);
  EXPECT_EQ(sent, colonyName);
  std::vector<Building*> centres =
      Own<Building>([colonyId](Building* b) { return b->container == colonyId && b->type == kCityCenterType; });
  ASSERT_EQ(centres.size(), 1u);
  const int32_t centreX = WorldInt(centres[0]->x), centreY = WorldInt(centres[0]->y);

  // The city centre's panel shows the colony page.
  SelectedColonyId = colonyId;
  SelectedBuildingId = centres[0]->GetId();
  ShowSelectedBuildingPanel();
  Frames(1);
  WindowObject* panel = BuildingPanelWindow();
  ASSERT_NE(panel, nullptr);
  EXPECT_NE(WinFindControl(panel, kColonyPageId), nullptr) << UiDump(panel);
  FrameGolden::FrameCrc("colony_page");

  // With the city centre selected, key B opens the colony's build menu; the farm's button
  // arms the placement and a click on a cell where a farm may stand places it.
  DeselectAll(0);
  SetSelected(centres[0], 1);
  Key('b', 0x30);
  Window* menu = UiWindow(kBuildMenuId);
  ASSERT_NE(menu, nullptr);
  WindowObject* farmButton = WinFindControl(menu, kBuildButtonBase + kCropsType);
  ASSERT_TRUE(UiEnabled(farmButton)) << UiDump(menu);
  UiClickOn(farmButton);
  Frames(1);
  int32_t farmCellX = -1, farmCellY = -1;
  const int32_t cx = centreX / kWorldUnitsPerCell, cy = centreY / kWorldUnitsPerCell;
  for (int32_t r = 1; r <= 4 && farmCellX < 0; ++r)
    for (int32_t dy = -r; dy <= r && farmCellX < 0; ++dy)
      for (int32_t dx = -r; dx <= r && farmCellX < 0; ++dx) {
        char text[kIssueTextSize] = {};
        if (IssuePlaceBuilding(kPhaseApply, text, seat_, colonyId, kCropsType, cx + dx, cy + dy, 0) != 0) continue;
        const Point p = CellOnScreen(cx + dx, cy + dy);
        if (!InMapMiddle(p)) continue;
        farmCellX = cx + dx;
        farmCellY = cy + dy;
      }
  ASSERT_GE(farmCellX, 0) << "no cell for a farm near the colony";
  ClickAt(CellOnScreen(farmCellX, farmCellY));
  std::vector<Building*> farms =
      Own<Building>([colonyId](Building* b) { return b->container == colonyId && b->type == kCropsType; });
  ASSERT_EQ(farms.size(), 1u);
  EXPECT_EQ(farms[0]->CellX(), farmCellX);
  EXPECT_EQ(farms[0]->CellY(), farmCellY);
  FrameGolden::FrameCrc("colony_farm_placed");

  // Handed in and processed: the saved game holds the colony, its centre and the farm.
  EndTurnAndWait();
  ASSERT_FALSE(HasFatalFailure());
  LoadSavedGame();
  ASSERT_FALSE(HasFatalFailure());
  colonies = Own<Colony>([](Colony*) { return true; });
  ASSERT_EQ(colonies.size(), 1u);
  EXPECT_EQ(colonies[0]->GetName(), colonyName);
  const ThingId saved = colonies[0]->GetId();
  centres = Own<Building>([saved](Building* b) { return b->container == saved && b->type == kCityCenterType; });
  ASSERT_EQ(centres.size(), 1u);
  EXPECT_EQ(WorldInt(centres[0]->x), centreX);
  EXPECT_EQ(WorldInt(centres[0]->y), centreY);
  farms = Own<Building>([saved](Building* b) { return b->container == saved && b->type == kCropsType; });
  ASSERT_EQ(farms.size(), 1u);
  EXPECT_EQ(farms[0]->CellX(), farmCellX);
  EXPECT_EQ(farms[0]->CellY(), farmCellY);
}

}  // namespace
