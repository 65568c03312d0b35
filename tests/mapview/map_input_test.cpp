// The map screen's keys, mouse, edge scrolling, pick and orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/options_dialog.h"
#include "dialogs/advisor.h"
#include "dialogs/build_menu.h"
#include "dialogs/chat.h"
#include "dialogs/diplomacy_dialog.h"
#include "dialogs/map_events.h"
#include "dialogs/map_marker.h"
#include "dialogs/message_window.h"
#include "dialogs/newspaper.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/status_panel.h"
#include "dialogs/trade_agreements.h"
#include "dialogs/turn_menu.h"
#include "dialogs/unit_list.h"
#include "dialogs/unit_orders.h"
#include "dialogs/window_lookup.h"
#include "engine/cursor.h"
#include "engine/options.h"
#include "engine/sprite.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "engine/window.h"
#include "flow/game_file.h"
#include "flow/scores.h"
#include "flow/turn_files.h"
#include "mapview/minimap.h"
#include "model/command_queue.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "rules/combat.h"
#include "rules/turn_update.h"
#include "rules/unit_movement.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/dialog_harness.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/wad_writer.h"

namespace {

class MapInputTest : public MapScreenTest {
 protected:
  void SetUp() override {
    MapScreenTest::SetUp();
    SeeAll(0);
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(4, x, y);
    // Class-0 units at zoom 5 draw frames of group 133: 16 x 16 with the hotspot at the feet.
    // Written into the scratch directory, where they come before the game's own sprite files.
    SpriteImage frame;
    frame.width = frame.height = 16;
    frame.hotspotX = 8;
    frame.hotspotY = 16;
    frame.pixels.assign(256, 7);
    std::vector<std::vector<std::vector<uint8_t>>> groups(133);
    groups[132].assign(48, SpriteRecord(frame, kSpriteKindRaw));
    std::vector<uint8_t> ds, ifo;
    BuildSpriteFiles({}, groups, &ds, &ifo);
    ASSERT_TRUE(WriteFileBytes(kSpriteFileName, ds));
    ASSERT_TRUE(WriteFileBytes("GROUP.IFO", ifo));
    ASSERT_EQ(SpriteArenaAllocate(65536), 0);
    ASSERT_EQ(ReadSpriteFileHeader(), 0);
    ASSERT_EQ(SpriteGroupsInit(), 0);
    LoadGr(133, kLoadAll);
    SetUnitRow(0, {0, 1, 0, {}, 1000, 0, 0, 0});
  }
  // Where a world point shows on the screen.
  static Point ScreenOf(int32_t wx, int32_t wy) {
    int32_t x = wx, y = wy;
    MapWorldToScreen(&x, &y);
    return Point{int16_t(x), int16_t(y)};
  }
  static void Mouse(int32_t kind, Point p, int32_t buttons) { gGameMode.mouse(kind, PointValue(p), buttons); }
  // Drags the unit from where it stands and drops it on the middle of the cell.
  static void DropOnCell(const Unit* unit, int32_t cx, int32_t cy) {
    const Point at = ScreenOf(unit->x >> 16, unit->y >> 16);
    const Point over = ScreenOf(cx * 128 + 64, cy * 128 + 64);
    Mouse(kMousePressLeft, Point{at.x, int16_t(at.y - 8)}, 1);
    Mouse(kMouseMove, Point{over.x, int16_t(over.y - 8)}, 1);
    Mouse(kMouseReleaseLeft, Point{over.x, int16_t(over.y - 8)}, 0);
  }
  Unit* Walker(ThingId id, int32_t cx, int32_t cy, int32_t owner = 0) {
    Unit* u = AddUnitOf(id, 0, 1, cx * 128 + 64, cy * 128 + 64, kNoThing, owner);
    u->movesLeft = 1000;
    return u;
  }
  // Enters, centres the view on the cell at zoom 5 and lets the sprites appear and be drawn.
  void EnterAt(int32_t cx, int32_t cy) {
    Enter();
    MapSetZoom(5);
    MapScrollToCell(cx, cy);
    Frame();
    Frame();
  }
};

struct KeyCase {
  int32_t ascii, scan;
  const char* call;  // the window the key opens
};

// Whether the window that a key opens is open.
bool KeyWindowOpen(const std::string& name) {
  if (name == "OpenStatusPanel") return GetStatusPanel() != nullptr;
  if (name == "OpenMiniMapWindow") return MapFindMinimap() != nullptr;
  if (name == "ShowNewspaperAfterTurn1") return IsNewsWindowOpen() != 0;
  if (name == "ShowUnitList") return GetUnitListWindow() != nullptr;
  if (name == "DipOpenDialog") return FindOpenWindow(kDiplomacyWindowId) != nullptr;
  if (name == "OpenTradeDialog") return FindOpenWindow(kAgreementListId) != nullptr;
  return false;
}
void CloseKeyWindows() {
  for (Window* w : {GetStatusPanel(), static_cast<Window*>(CurrentNewsWindow()), GetUnitListWindow()})
    if (w) w->Close();
  if (Window* m = MapFindMinimap()) m->Close();
  for (int32_t id : {kDiplomacyWindowId, kAgreementListId, kShipmentsWindowId})
    if (Window* w = FindOpenWindow(id)) w->Close();
  WinProcessCloseRequests();
}

// A key whose operation is built shows its effect: the key's name, what to set up before it
// and whether the effect is seen afterwards.
struct KeyEffect {
  int32_t ascii, scan;
  const char* name;
  std::function<void()> before;
  std::function<bool()> seen;
};

TEST_F(MapInputTest, TheKeyTableAndItsFilters) {
  const KeyCase cases[] = {
      {'1', 0, "OpenStatusPanel"},   {'a', 0, "OpenMiniMapWindow"},
      {'g', 0, "ShowNewspaperAfterTurn1"}, {'l', 0, "ShowUnitList"},
      {0, 0x3F, "DipOpenDialog"},     {0, 0x40, "OpenTradeDialog"},
  };
  Unit* leader = AddUnitOf(0x100, 0, 1, 40 * 128 + 64, 50 * 128 + 64);
  Unit* scout = AddUnitOf(0x101, 1, 1, 41 * 128 + 64, 50 * 128 + 64);
  Colony* colony = AddColony(0x300, 0, 60 * 128, 60 * 128, 0, {5000, 500, 500, 500, 500});
  Building* hall = AddBuilding(0x302, colony, kCityCenterType, 1, 60 * 128, 60 * 128);
  auto select = [](Thing* t) {
    DeselectUnits();
    SetSelected(t, 1);
  };
  auto closeAll = []() {
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      if (w->id == kUnitWindowId || w->id == kBuildMenuId) w->Close();
    WinProcessCloseRequests();
  };
  MapMarker marker{};
  int32_t order = 0;
  const KeyEffect effects[] = {
      {'2', 0, "OpenUnitWindow", [&] { select(leader); },
       [&] { return WinFindWindow(kUnitWindowId) != nullptr; }},
      {'B', 0, "OpenBuildMenu", [&] { select(hall); }, [&] { return WinFindWindow(kBuildMenuId) != nullptr; }},
      {'d', 0, "UnloadAll", [&] { select(leader); ShowAdvice(-1); }, [&] { return LastAdviceTopic() == 21; }},
      {'u', 0, "UpgradeSelectedBuilding", [&] { select(hall); SelectedBuildingId = -2; },
       [&] { return SelectedBuildingId == hall->GetId(); }},
      {'x', 0, "OrderFortifyOrFound", [&] { select(scout); order = scout->GetOrder(); },
       [&] { return scout->GetOrder() != order; }},
      {'z', 0, "ToggleMapMarker", [&] { marker = GetMapMarker(); },
       [&] { return GetMapMarker().value != marker.value || GetMapMarker().x != marker.x; }},
      {0, 0x43, "FortifyUnitsOfClass 0", [&] { StopUnit(leader); }, [&] { return leader->GetOrder() == kOrderAutomatic; }},
      {0, 0x44, "FortifyUnitsOfClass 1", [&] { StopUnit(scout); }, [&] { return scout->GetOrder() == kOrderAutomatic; }},
  };
  // Keys that still act while the game is over or the editor runs.
  auto allowedKey = [](int32_t ascii, int32_t scan) {
    if (ascii) return std::string("+=-_1AEGOS").find(char(std::toupper(ascii))) != std::string::npos;
    return scan == 0x41 || scan < 0x3B || scan > 0x44;
  };
  Enter();
  SetTurnCounter(5);  // the newspaper opens from the second turn on
  for (int mode = 0; mode < 3; ++mode) {
    SetGamePhase(mode == 1 ? kGamePhaseOver : 0);
    SetScenarioEditMode(mode == 2);
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(std::string(c.call) + " mode " + std::to_string(mode));
      CloseKeyWindows();
      SelectedColonyId = colony->GetId();  // the trade window's colony
      gGameMode.key(c.ascii, c.scan, 0);
      EXPECT_EQ(KeyWindowOpen(c.call), mode == 0 || allowedKey(c.ascii, c.scan));
    }
    for (const KeyEffect& e : effects) {
      SCOPED_TRACE(std::string(e.name) + " mode " + std::to_string(mode));
      closeAll();
      e.before();
      gGameMode.key(e.ascii, e.scan, 0);
      EXPECT_EQ(e.seen(), mode == 0 || allowedKey(e.ascii, e.scan));
      closeAll();
    }
    if (Window* open = FindOptionsDialog()) open->Close();
    gGameMode.key('o', 0, 0);
    EXPECT_NE(FindOptionsDialog(), nullptr);
    // F7 in every mode: the seat's score sheet, or the final scores once the game is over.
    const std::string scores = GetString(MakeStringId(mode == 1 ? "EN13" : "EN12"));
    const int32_t shown = UiWindowsShowing(scores);
    gGameMode.key(0, 0x41, 0);
    EXPECT_EQ(UiWindowsShowing(scores), shown + 1);
  }
  SetGamePhase(0);
  SetScenarioEditMode(0);
  EXPECT_TRUE(IsTurnClockRunning());
}

TEST_F(MapInputTest, TheKeysOfTheMessagesChatAndEndOfTurnOpenTheirWindows) {
  Enter();
  SetTurnCounter(3);
  PostMessage0(GetPlayerMessageList(Host().GetCurrentPlayer()), 77);
  for (int32_t scan : {0, 0x42}) {
    WinResetAll();
    scan ? gGameMode.key(0, scan, 0) : gGameMode.key('m', 0, 0);
    EXPECT_NE(WinFindWindow(kMessageWindowId), nullptr) << scan;
  }
  gGameMode.key('c', 0, 0);
  EXPECT_NE(WinFindWindow(kChatWindowId), nullptr);
  SetOption(kOptEndTurnPrompt, 1);
  gGameMode.key('e', 0, 0);
  EXPECT_NE(WinFindWindow(kEndTurnWindowId), nullptr);
  WinResetAll();
}

TEST_F(MapInputTest, ArrowsScroll128PixelsAndTheCornerKeysTwoSteps) {
  struct Case {
    int32_t scan, dx, dy;
  };
  const Case cases[] = {{0x48, 0, 128},  {0x50, 0, -128}, {0x4B, 128, 0},    {0x4D, -128, 0},
                        {0x47, 128, 128}, {0x49, -128, 128}, {0x4F, 128, -128}, {0x51, -128, -128}};
  EnterAt(128, 128);
  for (const Case& c : cases) {
    const int32_t x = MapOriginX(), y = MapOriginY();
    gGameMode.key(0, c.scan, 0);
    EXPECT_EQ(MapOriginX() - x, c.dx) << c.scan;
    EXPECT_EQ(MapOriginY() - y, c.dy) << c.scan;
  }
}

TEST_F(MapInputTest, ShiftWithPlusOrMinusReachesTheNearestOrFarthestLevel) {
  EnterAt(128, 128);
  gGameMode.key('+', 0, 0);
  EXPECT_EQ(MapZoomLevel(), 6);
  gGameMode.key('-', 0, 0);
  EXPECT_EQ(MapZoomLevel(), 5);
  KbdSetShiftFlags(kShiftLeft);
  gGameMode.key('_', 0, 0);
  EXPECT_EQ(MapZoomLevel(), 1);
  gGameMode.key('=', 0, 0);
  EXPECT_EQ(MapZoomLevel(), MapHighDetail() ? 8 : 7);
  KbdSetShiftFlags(0);
}

TEST_F(MapInputTest, EdgeScrollingThresholdsCursorsAndTheTopLimit) {
  struct Case {
    int16_t x, y;
    SpriteId cursor;  // 0: no edge counts
    int32_t dx, dy;
  };
  SetCursorSprite(MakeSpriteId(1, 1));
  EnterAt(128, 128);
  const Case cases[] = {
      {1, 200, 65541, 32, 0},   {2, 200, 0, 0, 0},       {638, 200, 65543, -32, 0}, {637, 200, 0, 0, 0},
      {300, 1, 65540, 0, 32},   {300, 2, 0, 0, 0},       {300, 478, 65542, 0, -32}, {300, 477, 0, 0, 0},
      {0, 479, 65542, 32, -32}, {639, 0, 65540, -32, 32}, {600, 0, 65540, 0, 32},
  };
  // The bar is built: the whole top edge scrolls.
  EXPECT_EQ(TopEdgeLimit(), 640);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    const int32_t x = MapOriginX(), y = MapOriginY();
    MapEdgeScroll(0, PointValue(Point{c.x, c.y}), 0);
    EXPECT_EQ(GetCursorSprite(), c.cursor ? c.cursor : MakeSpriteId(1, 1));
    EXPECT_EQ(MapOriginX() - x, c.dx);
    EXPECT_EQ(MapOriginY() - y, c.dy);
    MapEdgeScroll(0, PointValue(Point{300, 200}), 0);
    EXPECT_EQ(GetCursorSprite(), MakeSpriteId(1, 1));
  }
  // Before the bar, the top edge right of 320 does not scroll.
  SetTopEdgeLimit(320);
  const int32_t y = MapOriginY();
  MapEdgeScroll(0, PointValue(Point{400, 0}), 0);
  EXPECT_EQ(MapOriginY(), y);
  MapEdgeScroll(0, PointValue(Point{319, 0}), 0);
  EXPECT_EQ(MapOriginY(), y + 32);
}

// A right click on a thing asks for its advice: shown outside the tutorial too, and again
// once seen; the flag it forces is used up.
TEST_F(MapInputTest, ARightClickOnAThingShowsItsAdviceEvenWhenSeen) {
  Unit* a = Walker(0x100, 128, 128);
  EnterAt(128, 128);
  ASSERT_NE(LiveSettings().scenario, 1);
  const Point at = ScreenOf(a->x >> 16, a->y >> 16);
  const Point on{at.x, int16_t(at.y - 8)};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Mouse(kMousePressRight, on, 0);
    Mouse(kMouseReleaseRight, on, 0);
    Window* advice = WinFindWindow(kAdviceWindowId);
    ASSERT_NE(advice, nullptr);
    EXPECT_EQ(AdviceWindowTopic(advice), 11);  // an own class-0 unit
    EXPECT_TRUE(IsAdviceSeen(11));
    EXPECT_EQ(gForcedAdvice, 0);
    CloseAdviceWindows();
  }
}

TEST_F(MapInputTest, APressWithinThreePixelsSelectsOnlyAndADragOrdersEverySelectedOwnUnit) {
  Unit* a = Walker(0x100, 128, 128);
  Unit* b = Walker(0x101, 126, 128);
  Unit* foreign = Walker(0x1000001, 130, 126, 1);
  foreign->flags |= kThingSelected;
  EnterAt(128, 128);
  const Point at = ScreenOf(a->x >> 16, a->y >> 16);
  const Point grab{at.x, int16_t(at.y - 8)};
  Mouse(kMousePressLeft, grab, 1);
  Mouse(kMouseMove, Point{int16_t(grab.x + 3), int16_t(grab.y - 3)}, 1);
  EXPECT_EQ(MapDragPoint.y, -1);
  Mouse(kMouseReleaseLeft, Point{int16_t(grab.x + 3), int16_t(grab.y - 3)}, 0);
  EXPECT_TRUE(IsSelected(a));
  EXPECT_FALSE(IsSelected(foreign));  // a press without Shift deselects the rest
  EXPECT_EQ(a->targetX, a->x >> 16);
  // Shift adds b; a drag far away orders both.
  const Point bAt = ScreenOf(b->x >> 16, b->y >> 16);
  KbdSetShiftFlags(kShiftLeft);
  Mouse(kMousePressLeft, Point{bAt.x, int16_t(bAt.y - 8)}, 1);
  Mouse(kMouseReleaseLeft, Point{bAt.x, int16_t(bAt.y - 8)}, 0);
  KbdSetShiftFlags(0);
  ASSERT_TRUE(IsSelected(a) && IsSelected(b));
  foreign->flags |= kThingSelected;
  const Point target = ScreenOf(140 * 128 + 64, 128 * 128 + 64);
  Mouse(kMousePressLeft, grab, 1);
  Mouse(kMouseMove, target, 1);
  EXPECT_EQ(MapDragPoint.x, target.x);
  Mouse(kMouseReleaseLeft, target, 0);
  EXPECT_EQ(MapDragPoint.y, -1);
  // Both get routes there and set off; the foreign unit stays.
  const int32_t ax = a->x, bx = b->x;
  for (int f = 0; f < 30; ++f) {
    Frame();
    while (gGameMode.idle(0)) {
    }
  }
  for (Unit* u : {a, b}) {
    EXPECT_EQ(u->targetX / 128, 140);
    EXPECT_EQ(u->targetY / 128, 128);
  }
  EXPECT_GT(a->x, ax);
  EXPECT_GT(b->x, bx);
  EXPECT_EQ(foreign->targetX, foreign->x >> 16);
}

TEST_F(MapInputTest, ADropOnAnUnseenCellMovesStraightAtOnceWithoutACommand) {
  Unit* a = Walker(0x100, 128, 128);
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 133; x < kMapSide; ++x) GetCellRef(x, y)[kCellSeen] = 0;
  EnterAt(128, 128);
  ClearCommandQueue();
  const Point at = ScreenOf(a->x >> 16, a->y >> 16);
  const Point grab{at.x, int16_t(at.y - 8)};
  const Point target = ScreenOf(136 * 128 + 64, 128 * 128 + 64);
  Mouse(kMousePressLeft, grab, 1);
  Mouse(kMouseMove, target, 1);
  Mouse(kMouseReleaseLeft, target, 0);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  EXPECT_EQ(a->targetX / 128, 136);
  EXPECT_EQ(a->targetY / 128, 128);
}

TEST_F(MapInputTest, ADropOverAForeignUnitOpensTheAttackWindow) {
  Unit* a = Walker(0x100, 128, 128);
  Walker(0x1000001, 132, 128, 1);
  EnterAt(128, 128);
  DropOnCell(a, 132, 128);
  EXPECT_EQ(GetAttackContext().attacker, 0x100);
  EXPECT_EQ(GetAttackContext().target, 0x1000001);
  EXPECT_NE(WinModalWindow(), nullptr);  // the attack window
  EXPECT_EQ(FindThing(0x1000001)->flags & kThingHighlighted, 0);
}

// Two units dropped together on a foreign one open an attack window each, for each unit: each
// window names its unit, and the two stand clear of each other.
TEST_F(MapInputTest, UnitsDroppedTogetherOpenAnAttackWindowEachNamingItsUnitClearOfTheOther) {
  Unit* a = Walker(0x100, 128, 128);
  Unit* b = Walker(0x101, 126, 128);
  std::strcpy(a->name, "Edric Hale");
  std::strcpy(b->name, "Oswin Marr");
  Walker(0x1000001, 132, 128, 1);
  SetSelected(a, 1);
  SetSelected(b, 1);
  EnterAt(128, 128);
  DropOnCell(a, 132, 128);
  std::vector<Window*> windows;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (w->modal) windows.push_back(w);
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_FALSE(RectsOverlap(windows[0]->rect, windows[1]->rect));
  std::vector<std::string> named;
  for (Window* w : windows)
    for (const char* name : {"Edric Hale", "Oswin Marr"})
      for (WindowObject* o = w->firstChild; o; o = o->nextSibling)
        if (auto* l = dynamic_cast<Label*>(o); l && l->labelText.find(name) != std::string::npos) named.push_back(name);
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, (std::vector<std::string>{"Edric Hale", "Oswin Marr"}));
}

TEST_F(MapInputTest, DragOrderRefusesPointsOffTheMap) {
  Walker(0x100, 128, 128);
  EnterAt(2, 2);
  EXPECT_EQ(MapDragOrder(Point{0, 0}), 0);
}

TEST_F(MapInputTest, PickPrefersUnitsAndOwnThingsFirst) {
  Unit* own = Walker(0x100, 128, 128);
  Walker(0x1000001, 128, 128, 1);  // the same place, later in the list
  EnterAt(128, 128);
  const Point at = ScreenOf(own->x >> 16, own->y >> 16);
  const Point p{at.x, int16_t(at.y - 8)};
  DisplayObject* any = MapPick(p, 0);
  DisplayObject* mine = MapPick(p, 1);
  ASSERT_NE(any, nullptr);
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(ObjectThingId(mine), 0x100);
  // Without a nearer own object the first best is the fallback.
  SetCurrentPlayer(3);
  EXPECT_NE(MapPick(p, 1), nullptr);
  SetCurrentPlayer(0);
  EXPECT_EQ(MapPick(Point{5, 470}, 1), nullptr);
}

TEST_F(MapInputTest, ATargetClickIsUsedUpEvenWhenThePlaceIsRefused) {
  Walker(0x100, 128, 128);
  EnterAt(128, 128);
  Colony* foreign = AddColony(0x1000300, 1, 130 * 128, 130 * 128);
  TargetClickArmed = 1;
  PlacementType = 3;  // a building in another seat's colony: refused
  SelectedColonyId = foreign->GetId();
  Mouse(kMousePressLeft, Point{320, 240}, 1);
  EXPECT_EQ(TargetClickArmed, 0);
  EXPECT_EQ(MapPickMode, 0);
  EXPECT_TRUE(QueuedKinds().empty());  // nothing placed
  // Outside the editor with type 0 the point becomes the pending order's target.
  TargetClickArmed = 1;
  PlacementType = 0;
  SetOrderTargetCell(-5, -5);
  Mouse(kMousePressLeft, Point{320, 240}, 1);
  int32_t wx = 320, wy = 240, cx = 0, cy = 0;
  MapScreenToWorld(&wx, &wy);
  GetOrderTargetCell(&cx, &cy);
  EXPECT_EQ(cx, (wx - 64) / 128);
  EXPECT_EQ(cy, (wy - 64) / 128);
}

TEST_F(MapInputTest, TheEditorsFoundingClickClearsTheCurrentUnitAndAsksForTheName) {
  SetBuildingRow(0, kCityCenterType, 1, 1, 1);
  SetScenarioEditMode(1);
  Walker(0x100, 120, 120);
  EnterAt(128, 128);
  SetUnitWindowUnitId(0x100);
  TargetClickArmed = 1;
  PlacementType = 0;
  Mouse(kMousePressLeft, Point{320, 240}, 1);
  EXPECT_EQ(UnitWindowUnitId(), kNoThing) << "the colony is founded without a unit";
  EXPECT_NE(WinFindWindow(kFoundColonyDialogId), nullptr);
  SetScenarioEditMode(0);
}

// The town hall that the editor's founding places stands on the clicked cell and has a drawn
// map object, also once the scenario is saved, loaded again and the map screen re-entered.
TEST_F(MapInputTest, TheEditorsTownHallStandsOnTheClickedCellAndIsDrawnAfterAReload) {
  SetBuildingRow(0, kCityCenterType, 1, 1, 1);
  SetScenarioEditMode(1);
  LiveSettings().gameType = 5;  // a scenario under construction
  SetVersion(kSaveVersion);
  SetSaveSerial(0x00E0D170);
  EnterAt(128, 128);
  static constexpr int32_t kCellX = 130, kCellY = 126;
  TargetClickArmed = 1;
  PlacementType = 0;
  // Above and left of the cell's middle: the point less half a cell lies in the neighbour cell.
  Mouse(kMousePressLeft, ScreenOf(kCellX * 128 + 20, kCellY * 128 + 20), 1);
  auto* dialog = static_cast<PopupWindow*>(WinFindWindow(kFoundColonyDialogId));
  ASSERT_NE(dialog, nullptr);
  ASSERT_NE(dialog->defaultButton, nullptr);
  UiClickOn(dialog->defaultButton);
  const auto hallObject = []() -> const DisplayObject* {
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (!t || t->kind != kKindBuilding || t->GetType() != kCityCenterType) continue;
      EXPECT_EQ(static_cast<Building*>(t)->CellX(), kCellX);
      EXPECT_EQ(static_cast<Building*>(t)->CellY(), kCellY);
      return FindThingObject(ThingListAt(i).id);
    }
    ADD_FAILURE() << "no town hall";
    return nullptr;
  };
  for (const char* when : {"placed", "reloaded"}) {
    SCOPED_TRACE(when);
    Frame();
    Frame();
    const DisplayObject* hall = hallObject();
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->kind, kBuildingSpriteKind);
    EXPECT_EQ(hall->x, kCellX * 128);
    EXPECT_EQ(hall->y, kCellY * 128);
    EXPECT_NE(hall->prims, kNoPoolBlock) << "the object draws the town hall";
    SetGameMode(0, 0);
    ASSERT_EQ(SaveGame(), 0);
    ResetGameModel();
    ASSERT_EQ(LoadGame(), 0);
    EnterAt(kCellX, kCellY);
  }
  SetScenarioEditMode(0);
}

// A click on an own colony's town hall makes that colony the one whose trade window F6 opens,
// without opening its page first.
TEST_F(MapInputTest, AClickOnATownHallMakesItsColonyTheOneF6Opens) {
  SetBuildingRow(0, kCityCenterType, 1, 1, 1);
  Colony* colony = AddColony(0x300, 0, 128 * 128, 128 * 128, 0, {5000, 500, 500, 500, 500});
  Building* hall = AddBuilding(0x302, colony, kCityCenterType, 1, 128 * 128, 128 * 128);
  EnterAt(128, 128);
  SelectedColonyId = kNoThing;
  DisplayObject* object = FindThingObject(hall->GetId());
  ASSERT_NE(object, nullptr);
  // The fixture has no building pictures: the hall gets the area its picture would cover.
  const Point at = ScreenOf(128 * 128 + 64, 128 * 128 + 64);
  object->bounds = Rect{int16_t(at.x - 20), int16_t(at.y - 20), int16_t(at.x + 20), int16_t(at.y + 20)};
  const DisplayObject* picked = MapPick(at, 1);
  ASSERT_NE(picked, nullptr);
  ASSERT_EQ(ObjectThingId(picked), hall->GetId());
  Mouse(kMousePressLeft, at, 1);
  Mouse(kMouseReleaseLeft, at, 0);
  EXPECT_TRUE(IsSelected(hall));
  EXPECT_EQ(SelectedColonyId, colony->GetId());
  gGameMode.key(0, 0x40, 0);
  EXPECT_NE(FindOpenWindow(kAgreementListId), nullptr);
  CloseKeyWindows();
}

// A click on another nation's town hall selects it but leaves the colony F6 opens as it was.
TEST_F(MapInputTest, AClickOnAForeignTownHallLeavesTheColonyF6Opens) {
  SetBuildingRow(0, kCityCenterType, 1, 1, 1);
  Colony* own = AddColony(0x300, 0, 126 * 128, 128 * 128, 0, {5000, 500, 500, 500, 500});
  Colony* foreign = AddColony(0x1000300, 1, 130 * 128, 128 * 128, 0, {5000, 500, 500, 500, 500});
  Building* hall = AddBuilding(0x1000302, foreign, kCityCenterType, 1, 130 * 128, 128 * 128);
  EnterAt(128, 128);
  SelectedColonyId = own->GetId();
  DisplayObject* object = FindThingObject(hall->GetId());
  ASSERT_NE(object, nullptr);
  const Point at = ScreenOf(130 * 128 + 64, 128 * 128 + 64);
  object->bounds = Rect{int16_t(at.x - 20), int16_t(at.y - 20), int16_t(at.x + 20), int16_t(at.y + 20)};
  ASSERT_EQ(ObjectThingId(MapPick(at, 1)), hall->GetId());
  Mouse(kMousePressLeft, at, 1);
  Mouse(kMouseReleaseLeft, at, 0);
  EXPECT_TRUE(IsSelected(hall));
  EXPECT_EQ(SelectedColonyId, own->GetId());
  CloseKeyWindows();
}

// A click that selects a scouting unit leaves it scouting; a drag gives it a move in place of
// its scouting, which does not come back once the move is done.
TEST_F(MapInputTest, AClickLeavesAScoutScoutingAndADragReplacesItsOrder) {
  Unit* scout = Walker(0x100, 128, 128);
  scout->SetOrder(kOrderAutomatic);
  scout->unitFlags &= uint8_t(~kUnitHasOrders);  // resting: it looks for no spot in these frames
  EnterAt(128, 128);
  const Point at = ScreenOf(scout->x >> 16, scout->y >> 16);
  const Point grab{at.x, int16_t(at.y - 8)};
  Mouse(kMousePressLeft, grab, 1);
  Mouse(kMouseReleaseLeft, grab, 0);
  EXPECT_TRUE(IsSelected(scout));
  EXPECT_EQ(scout->GetOrder(), kOrderAutomatic);
  const Point target = ScreenOf(140 * 128 + 64, 128 * 128 + 64);
  Mouse(kMousePressLeft, grab, 1);
  Mouse(kMouseMove, target, 1);
  Mouse(kMouseReleaseLeft, target, 0);
  EXPECT_EQ(scout->GetOrder(), kOrderFollowRoute);
  EXPECT_EQ(scout->orders >> 4, kOrderNone);  // the order it falls back on
}

TEST_F(MapInputTest, HoverColoursTellSeenHostileUnseenAndOffTheMap) {
  EnterAt(128, 128);
  GetCellRef(128, 128)[kCellFlags] |= kCellHostile;
  struct Case {
    int32_t cx, cy;
    uint8_t a, b;
  };
  for (int32_t y = 0; y < kMapSide; ++y) GetCellRef(130, y)[kCellSeen] = 0;
  const Case cases[] = {{127, 128, 255, 224}, {128, 128, 0, 52}, {130, 128, 0, 215}};
  for (const Case& c : cases) {
    Mouse(kMouseMove, ScreenOf(c.cx * 128 + 64, c.cy * 128 + 64), 0);
    EXPECT_EQ(MapHoverColours[0], c.a) << c.cx;
    EXPECT_EQ(MapHoverColours[1], c.b) << c.cx;
  }
  EnterAt(3, 3);
  Mouse(kMouseMove, ScreenOf(-3 * 128, 64), 0);
  EXPECT_EQ(MapHoverColours[1], 218);
}

}  // namespace
