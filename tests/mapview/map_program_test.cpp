// The map screen in the program itself: its own start-up table on the headless backend and the
// test clock, a fixture game (a world generated from a fixed seed, seat 0 played by a person
// with settlers on land and the land around them seen), then mode 4 frame by frame with keys
// and the pointer given to the platform. The displayed frames at fixed points are checked by
// their CRC-32 (map_program_golden.txt beside this file; U5_UPDATE_GOLDEN=1 rewrites it,
// U5_SAVE_FRAMES=<dir> saves them as PNG images).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "app/frame.h"
#include "app/startup_table.h"
#include "dialogs/building_panel.h"
#include "dialogs/colony_page.h"
#include "dialogs/object_windows.h"
#include "dialogs/unit_list.h"
#include "engine/buttons.h"
#include "engine/byte_order.h"
#include "engine/draw_prims.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/redraw.h"
#include "engine/sprite.h"
#include "engine/startup.h"
#include "engine/surface.h"
#include "engine/window.h"
#include "flow/turn_process.h"
#include "mapview/control_bar.h"
#include "mapview/map_extras.h"
#include "mapview/map_host.h"
#include "mapview/map_input.h"
#include "mapview/map_screen.h"
#include "mapview/map_sprites.h"
#include "mapview/map_view.h"
#include "mapview/minimap.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "rules/host.h"
#include "rules/map_generator.h"
#include "rules/place_names.h"
#include "rules/routes.h"
#include "rules/world_dump.h"
#include "tests/mapview/fixture_game.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/advice_windows.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/frame_golden.h"
#include "tests/support/harness.h"
#include "tests/support/queued_commands.h"
#include "tests/support/thing_builders.h"

namespace {
std::string GoldenPath() { return SourceDir() + "/tests/mapview/map_program_golden.txt"; }

class MapProgram : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    const std::set<std::string> skipped = {"Network", "Sound", "Players"};
    for (const SubsystemEntry& row : kSubsystemTable)
      if (!skipped.count(row.name)) rows_.push_back(row);
    SetSubsystemTable(rows_.data(), int(rows_.size()));
    SetConsoleSink(&console_);
    StartProgram();
    gGovernorOff = 1;
  }
  void StartProgram() {
    KbdSetShiftFlags(kShiftRight);  // past the introduction
    char program[] = "tarvelon";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(Init(1, argv), 0) << console_;
    KbdSetShiftFlags(0);
  }
  void TearDown() override {
    if (!shutDown_) Shutdown();
    SetConsoleSink(nullptr);
    SetSubsystemTable(nullptr, 0);
    ::unsetenv("U5DATA");
    ScratchDirTest::TearDown();
  }

  ThingId BuildGame() { return BuildFixtureGame(&cellX_, &cellY_); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      AdvanceClockMs(50);
      RunFrame();
      // The time a real frame leaves over: the path finder's steps.
      for (int pass = 0; pass < 50 && DispatchIdle(pass); ++pass) {
      }
    }
  }
  void CheckFrame(const char* name) { golden_.Check(name); }
  static Point ScreenOf(int32_t wx, int32_t wy) {
    int32_t x = wx, y = wy;
    MapWorldToScreen(&x, &y);
    return Point{int16_t(x), int16_t(y)};
  }
  static void Pointer(Point p, uint16_t buttons) {
    MouseDrvMoveToPixel(p.x, p.y);
    MouseDrvSetButtons(buttons);
  }
  // Presses on the unit, drags it over two points to `to` and releases there, a frame each.
  void Drag(Unit* u, Point to) {
    const Point at = ScreenOf(u->x >> 16, u->y >> 16);
    const Point grab{at.x, int16_t(at.y - 6)};
    Pointer(grab, 1);
    Frames(1);
    Pointer(Point{int16_t((grab.x + to.x) / 2), int16_t((grab.y + to.y) / 2)}, 1);
    Frames(1);
    Pointer(to, 1);
    Frames(1);
    Pointer(to, 0);
    Frames(1);
  }
  // The kinds of the commands in the queue.
  static std::vector<int32_t> QueuedKinds() {
    std::vector<int32_t> kinds;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    if (*used == 0) return kinds;
    for (uint8_t* r = buffer; r; r = NextCommand(r)) kinds.push_back(CommandKindOf(r));
    return kinds;
  }
  static bool OneColour(const std::vector<uint8_t>& rgb) {
    for (size_t i = 3; i < rgb.size(); i += 3)
      if (std::memcmp(&rgb[i], &rgb[0], 3) != 0) return false;
    return true;
  }

  // Enters the map screen and closes the first turn's advice, which the entry forces outside
  // the tutorial.
  static void EnterMapScreen() {
    SetGameMode(kMapScreenMode, 0);
    CloseAdviceWindows();
  }

  std::vector<SubsystemEntry> rows_;
  std::string console_;
  FrameGolden golden_{GoldenPath()};
  int cellX_ = -1, cellY_ = -1;
  bool shutDown_ = false;
};

TEST_F(MapProgram, ASeatEntersScrollsZoomsAndSelectsAUnitOnTheMapScreen) {
  const ThingId id = BuildGame();
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  EnterMapScreen();
  Frames(2);
  ASSERT_EQ(GetGameMode(), kMapScreenMode);
  EXPECT_EQ(MapZoomLevel(), 5);
  EXPECT_FALSE(OneColour(DisplayFrameRgb()));
  CheckFrame("map_entry");
  const int32_t x0 = u->x;
  Frames(5);
  EXPECT_EQ(u->x, x0);  // nothing moves before the player acts

  // Scroll right with the arrow key and back; zoom in and out.
  KbdPushKey(0, 0x4D);
  Frames(2);
  CheckFrame("map_scrolled");
  KbdPushKey(0, 0x4B);
  Frames(2);
  KbdPushKey('+', 0x0D);
  Frames(2);
  EXPECT_EQ(MapZoomLevel(), 6);
  CheckFrame("map_zoomed");
  KbdPushKey('-', 0x0C);
  Frames(2);
  EXPECT_EQ(MapZoomLevel(), 5);

  // Press on the settler: it is selected and blinks.
  const Point at = ScreenOf(u->x >> 16, u->y >> 16);
  const Point grab{at.x, int16_t(at.y - 6)};
  Pointer(grab, 1);
  Frames(1);
  ASSERT_TRUE(IsSelected(u));
  Pointer(grab, 0);
  Frames(1);
  // The selected settler blinks: drawn lighter while bit 3 of the pulse is set.
  for (int f = 0; f < 4 && !(MapPulse & 8); ++f) Frames(1);
  CheckFrame("map_selected");
  EXPECT_TRUE(IsTurnClockRunning());
}

// The program stopped on the map screen and started again in the same process: the second
// game's map screen holds nothing of the first's (its tip line and cursor objects went with
// the first screen) and frames as the first did.
TEST_F(MapProgram, ASecondStartAfterAShutdownOnTheMapScreenBeginsClean) {
  BuildGame();
  EnterMapScreen();
  Frames(3);
  ASSERT_EQ(GetGameMode(), kMapScreenMode);
  const uint32_t first = FrameGolden::FrameCrc("map_first_start");
  Shutdown();
  EXPECT_EQ(GetGameMode(), 0) << "the shutdown left the map screen";
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  BuildGame();
  EnterMapScreen();
  Frames(3);
  EXPECT_EQ(FrameGolden::FrameCrc("map_second_start"), first);
}

// The unit list's filter boxes are remembered between openings while the program runs; a
// program started again in the same process opens the list with every box clear, as a fresh
// process does.
TEST_F(MapProgram, AProgramStartedAgainOpensTheUnitListWithItsFilterBoxesClear) {
  auto boxes = [] {
    std::vector<int32_t> ticked;
    for (int32_t id = kFilterColonies; id <= kFilterWorkers; ++id) {
      const auto* box = dynamic_cast<CheckBox*>(WinFindControl(GetUnitListWindow(), id));
      ticked.push_back(box ? box->value : -1);
    }
    return ticked;
  };
  auto openTheList = [this] {
    BuildGame();
    EnterMapScreen();
    Frames(1);
    ShowUnitList(-1, 0);
  };
  openTheList();
  ASSERT_NE(GetUnitListWindow(), nullptr);
  ASSERT_EQ(boxes(), (std::vector<int32_t>{0, 0, 0, 0}));
  for (int32_t id : {kFilterColonies, kFilterWorkers}) UiClickOn(WinFindControl(GetUnitListWindow(), id));
  Frames(1);
  ShowUnitList(-1, 0);
  ASSERT_EQ(boxes(), (std::vector<int32_t>{1, 0, 0, 1})) << "kept between openings";
  Shutdown();
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  openTheList();
  EXPECT_EQ(boxes(), (std::vector<int32_t>{0, 0, 0, 0}));
}

// The advisor's periodic tip is asked for after as many frames on the map screen in a program
// started again as in a fresh one: the count towards it starts over with the program. (Outside
// the tutorial the tip is asked for and not shown; the advisor notes the topic all the same.)
TEST_F(MapProgram, AProgramStartedAgainAsksForItsFirstTipAfterAsManyFramesAsAFreshOne) {
  auto framesToTheFirstTip = [this] {
    BuildGame();
    EnterMapScreen();
    const int32_t entry = LastAdviceTopic();
    int frames = 0;
    while (LastAdviceTopic() == entry && frames < 4000) {
      Frames(1);
      ++frames;
    }
    return frames;
  };
  const int fresh = framesToTheFirstTip();
  ASSERT_LT(fresh, 4000) << "no tip was asked for";
  Frames(fresh / 2);
  Shutdown();
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(framesToTheFirstTip(), fresh);
}

TEST_F(MapProgram, OverviewRouteLinesAndPlacementCursor) {
  const ThingId id = BuildGame();
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  EnterMapScreen();
  Frames(2);

  // "A" opens the overview window at the bottom left; idle time completes its picture.
  KbdPushKey('a', 0x1E);
  Frames(3);
  MinimapWindow* overview = MapFindMinimap();
  ASSERT_NE(overview, nullptr);
  EXPECT_EQ(overview->rect.x1, 0);
  EXPECT_EQ(overview->rect.y2, 480);
  EXPECT_EQ(overview->view->renderRow, overview->view->height);
  EXPECT_EQ(GetOption(kOptAutoMap), 1);
  CheckFrame("map_overview");

  // Drag the selected settler: route lines run from the pointer to it.
  const Point at = ScreenOf(u->x >> 16, u->y >> 16);
  const Point grab{at.x, int16_t(at.y - 6)};
  Pointer(grab, 1);
  Frames(1);
  ASSERT_TRUE(IsSelected(u));
  const Point target{int16_t(grab.x - 90), int16_t(grab.y + 60)};
  Pointer(target, 1);
  Frames(1);
  ASSERT_NE(MapDragPoint.y, -1);
  CheckFrame("map_route_lines");
  MapDragPoint = Point{-1, -1};  // give the drag up without an order
  Pointer(target, 0);
  Frames(1);

  // A building placement armed on a place without a colony: the cursor blinks and the tip
  // says why.
  PlacementType = 3;
  TargetClickArmed = 1;
  Pointer(Point{200, 300}, 0);
  Frames(1);
  EXPECT_STRNE(LastMapTip(), "");
  for (int f = 0; f < 4 && !(PlacementCursorObject() && ObjectPrims(PlacementCursorObject())); ++f) Frames(1);
  CheckFrame("map_placement_refused");
  TargetClickArmed = 0;

  // The close box turns "AutoMap" off, and the configuration written at shutdown says so.
  WindowObject* box = nullptr;
  for (WindowObject* c = WinFirstChild(overview); c; c = WinNextSibling(c))
    if (dynamic_cast<Button*>(c)) box = c;
  ASSERT_NE(box, nullptr);
  const Rect r = WinRectToScreen(box, box->rect);
  const Point centre{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)};
  Pointer(centre, 0);
  Frames(1);
  Pointer(centre, 1);
  Frames(1);
  Pointer(centre, 0);
  Frames(2);
  EXPECT_EQ(MapFindMinimap(), nullptr);
  EXPECT_EQ(GetOption(kOptAutoMap), 0);
  Shutdown();
  shutDown_ = true;
  std::ifstream cfg("tarvelon.cfg");
  std::stringstream text;
  text << cfg.rdbuf();
  EXPECT_NE(text.str().find("AutoMap=0"), std::string::npos) << text.str();
}

TEST_F(MapProgram, ADraggedUnitWalksItsRouteToTheTargetAndRevealsTheLand) {
  const ThingId id = BuildGame();
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  EnterMapScreen();
  Frames(2);
  // The target: the last seen cell to the east, on the lowland.
  const int32_t tx = cellX_ + kFixtureSeenRadius, ty = cellY_;
  ASSERT_GT(IsCellSeen(0, tx, ty), 0);
  ASSERT_LE(IsCellSeen(0, tx + 1, ty), 0);
  Drag(u, ScreenOf(tx * 128 + 64, ty * 128 + 64));
  EXPECT_EQ(u->GetOrder(), kOrderFollowRoute);
  const RouteRecord* route = FindRoute(kRouteOfUnit, id);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->goalX, tx);
  EXPECT_EQ(route->goalY, ty);
  const std::vector<int32_t> kinds = QueuedKinds();
  EXPECT_NE(std::find(kinds.begin(), kinds.end(), int32_t(kCmdRoute)), kinds.end()) << "the route is stored";

  // It walks frame by frame: its position changes between frames until it stands in the cell.
  int moving = 0, frames = 0;
  CheckFrame("map_walk_start");
  for (; frames < 400 && !(CellOf(u->x) == tx && CellOf(u->y) == ty && u->GetOrder() != kOrderFollowRoute);
       ++frames) {
    const int32_t x = u->x, y = u->y;
    Frames(1);
    moving += (u->x != x || u->y != y);
    if (frames == 6) CheckFrame("map_walking");
  }
  EXPECT_LT(frames, 400) << "the unit arrives";
  EXPECT_GT(moving, 4);
  EXPECT_EQ(CellOf(u->x), tx);
  EXPECT_EQ(CellOf(u->y), ty);
  // The land around the target is seen now, beyond what the fixture had shown.
  EXPECT_GT(IsCellSeen(0, tx + 1, ty), 0);
  Frames(4);
  CheckFrame("map_arrival");
}

TEST_F(MapProgram, ADropOnAnUnseenCellMovesTheUnitStraightAndQueuesNothing) {
  const ThingId id = BuildGame();
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  EnterMapScreen();
  Frames(2);
  const int32_t tx = cellX_ - 9, ty = cellY_;
  ASSERT_LE(IsCellSeen(0, tx, ty), 0);
  const std::vector<int32_t> before = QueuedKinds();
  const int32_t x0 = u->x;
  Drag(u, ScreenOf(tx * 128 + 64, ty * 128 + 64));
  // Straight at once: the drop point is its target, no route is searched and nothing queued.
  EXPECT_EQ(u->targetX / 128, tx);
  EXPECT_EQ(u->targetY / 128, ty);
  EXPECT_EQ(FindRoute(kRouteOfUnit, id), nullptr);
  EXPECT_NE(u->GetOrder(), kOrderFollowRoute);
  EXPECT_EQ(QueuedKinds(), before);
  Frames(3);
  EXPECT_LT(u->x, x0) << "it heads west at once";
}

// The program's host, recording the model's requests for new building objects.
class BuildingObjectsRecorder : public MapModelHost {
 public:
  void RequestBuildingObjects() override {
    ++requests;
    MapModelHost::RequestBuildingObjects();
  }
  int32_t requests = 0;
};

// The colony page's planning button, clicked through the program's input: the planner runs for
// the person's colony at once, its placements are queued as the seat's records, the new
// buildings stand in the model, the model asks the map screen for their objects, and the map
// shows them.
TEST_F(MapProgram, ThePlanningButtonPlacesTheColonysBuildingsAtOnceAndTheMapShowsThem) {
  const ThingId settlers = BuildGame();
  BuildingObjectsRecorder host;
  struct RestoreHost {
    ModelHost* program;
    ~RestoreHost() { SetModelHost(program); }
  } restore{&Host()};
  SetModelHost(&host);
  char name[] = "Landing";
  const ThingId colonyId = IssueFoundColony(kPhaseTurnUpdate, nullptr, 0, settlers, name, cellX_, cellY_);
  Colony* colony = ColonyById(colonyId);
  ASSERT_NE(colony, nullptr);
  const ThingId hallId =
      IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kCityCenterType, cellX_, cellY_, 1);
  Building* hall = BuildingById(hallId);
  ASSERT_NE(hall, nullptr);
  hall->level = 1;
  colony->population = 400;
  for (int32_t c = 0; c < kCommodityCount; ++c) AddToColonyStore(colony, c, 500);
  auto buildings = [&] {
    std::vector<ThingId> ids;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (e.thing && e.thing->kind == kKindBuilding && e.thing->container == colonyId) ids.push_back(e.id);
    }
    return ids;
  };
  const std::vector<ThingId> before = buildings();
  // The view opens over the colony (the settlers are inside it now, not on the map).
  PlayerRecord* seat = FindPlayer(0);
  seat->mapZoom = 5;
  seat->viewX = int16_t((cellX_ + 1) * kWorldUnitsPerCell);
  seat->viewY = int16_t((cellY_ + 1) * kWorldUnitsPerCell);
  SetGameMode(kMapScreenMode, 0);
  const Point aside{600, 400};  // the pointer away from the colony in both frames
  Pointer(aside, 0);
  Frames(2);
  const uint32_t frameBefore = FrameGolden::FrameCrc("map_planning_before");
  const size_t queued = QueuedCommands().size();
  host.requests = 0;

  ASSERT_EQ(ShowBuildingPanel(0, hallId), 0);
  Frames(1);
  WindowObject* plan = WinFindControl(BuildingPanelWindow(), kPlanningButtonId);
  ASSERT_NE(plan, nullptr);
  const Rect r = WinRectToScreen(plan, plan->rect);
  const Point centre{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)};
  Pointer(centre, 1);
  Frames(1);
  Pointer(centre, 0);
  Frames(1);
  EXPECT_TRUE(colony->colonyFlags & kColonyPlanning);

  // What the click queued, in order: the colony handed to the planning, then its placements.
  const std::vector<QueuedCommand> all = QueuedCommands();
  ASSERT_GT(all.size(), queued + 1);
  const std::vector<QueuedCommand> added(all.begin() + std::ptrdiff_t(queued), all.end());
  EXPECT_EQ(added.front().kind, kCmdSetColonyAutomatic);
  EXPECT_EQ(added.front().seat, 0);
  EXPECT_EQ(GetLeS32(added.front().body.data()), colonyId);
  std::vector<ThingId> placed;
  for (const QueuedCommand& c : added) {
    EXPECT_EQ(c.seat, 0);
    if (c.kind != kCmdPlaceBuilding) continue;
    EXPECT_EQ(GetLeS32(c.body.data() + kPlaceColonyOffset - kCommandHeaderSize), colonyId);
    placed.push_back(GetLeS32(c.body.data() + kPlaceIdOffset - kCommandHeaderSize));
  }
  ASSERT_FALSE(placed.empty());
  // Each placed record's building stands in the colony, and each asked for its map objects.
  std::vector<ThingId> expected = before;
  expected.insert(expected.end(), placed.begin(), placed.end());
  std::vector<ThingId> now = buildings();
  std::sort(expected.begin(), expected.end());
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, expected);
  EXPECT_EQ(host.requests, int32_t(placed.size()));

  CloseObjectWindow();
  Pointer(aside, 0);
  Frames(4);
  EXPECT_NE(FrameGolden::FrameCrc("map_planning_after"), frameBefore);
}

// A ship that sails over a colony's name on the map passes under it: at every zoom that shows
// labels, in every frame where the ship's sprite meets the label, the label's letters show as
// they did with the ship away; and so again after the turn's labels are built anew.
TEST_F(MapProgram, AColonysLabelStaysOverAShipThatSailsAcrossIt) {
  const ThingId settlers = BuildGame();
  char name[] = "Landing";
  const ThingId colonyId = IssueFoundColony(kPhaseTurnUpdate, nullptr, 0, settlers, name, cellX_, cellY_);
  const ThingId hallId =
      IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kCityCenterType, cellX_, cellY_, 1);
  ASSERT_NE(BuildingById(hallId), nullptr);
  BuildingById(hallId)->level = 1;
  for (int y = 0; y < kMapSide; ++y)
    for (int x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
  BuildMapLabels();
  const MapLabel* labels = GetMapLabels();
  const MapLabel* label = nullptr;
  for (int i = 0; i < kMapLabelCount && !label; ++i)
    if (std::strcmp(labels[i].name, name) == 0) label = &labels[i];
  ASSERT_NE(label, nullptr);
  const int32_t lx = label->x, ly = label->y;
  Ship* ship = builders::AddShip(NewThingId(0), 1, lx + 3000, ly + 3000);
  auto sailTo = [&](int32_t x, int32_t y) {
    ship->x = x << 16;
    ship->y = y << 16;
    ship->targetX = int16_t(x);
    ship->targetY = int16_t(y);
  };
  PlayerRecord* seat = FindPlayer(0);
  seat->mapZoom = 5;
  seat->viewX = int16_t(lx);
  seat->viewY = int16_t(ly);
  EnterMapScreen();
  Pointer(Point{600, 400}, 0);
  Frames(2);

  struct Pixel {
    int x, y;
    uint8_t colour;
  };
  auto check = [&](int zoom, const char* when) {
    MapSetZoom(zoom);
    MapScrollToPoint(lx, ly);
    sailTo(lx + 3000, ly + 3000);
    Frames(2);
    // The label's letters as drawn with the ship away: its colours inside its object's box.
    Rect box{};
    for (int i = 0; i < kObjectCount; ++i) {
      const DisplayObject* o = ObjectAt(i);
      if (o && o->inUse && !o->destroyed && o->kind == kMapLabelKind) RectUnion(&box, &o->bounds);
    }
    std::vector<Pixel> letters;
    uint8_t row[kScreenWidth];
    for (int y = std::max<int>(0, box.y1); y < box.y2; ++y) {
      GetRow(kScreenSurface, row, y, 0, kScreenWidth);
      for (int x = std::max<int>(0, box.x1); x < box.x2; ++x)
        if (row[x] == label->colourA || row[x] == label->colourB) letters.push_back({x, y, row[x]});
    }
    ASSERT_GT(letters.size(), 100u) << when << " zoom " << zoom;
    // The ship over a grid of points around the label, a frame each.
    int met = 0;
    for (int32_t dy = -960; dy <= 960; dy += 160)
      for (int32_t dx = -960; dx <= 960; dx += 160) {
        sailTo(lx + dx, ly + dy);
        Frames(1);
        const DisplayObject* sprite = FindThingObject(ship->GetId());
        ASSERT_NE(sprite, nullptr);
        if (!RectsOverlap(sprite->bounds, box)) continue;
        ++met;
        int covered = 0;
        for (const Pixel& p : letters) {
          uint8_t shown = 0;
          GetRow(kScreenSurface, &shown, p.y, p.x, 1);
          covered += shown != p.colour;
        }
        EXPECT_EQ(covered, 0) << when << " zoom " << zoom << " ship at " << dx << "," << dy;
      }
    EXPECT_GT(met, 0) << when << " zoom " << zoom;
  };
  auto labelObjects = [] {
    int n = 0;
    for (int i = 0; i < kObjectCount; ++i) {
      const DisplayObject* o = ObjectAt(i);
      n += o && o->inUse && !o->destroyed && o->kind == kMapLabelKind;
    }
    return n;
  };
  for (int zoom : {4, 5, 6, 7}) check(zoom, "first labels");
  EXPECT_EQ(labelObjects(), 1);
  // The turn builds the labels anew and refreshes the map's markers; a later scan (a founding,
  // a placed building) adds no second object for the same label.
  BuildMapLabels();
  RulesHooks().RefreshMapMarkers();
  Frames(1);
  EXPECT_EQ(labelObjects(), 1);
  RequestMapObjectScan();
  Frames(1);
  EXPECT_EQ(labelObjects(), 1);
  check(5, "labels built again");
}

}  // namespace
