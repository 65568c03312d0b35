// The map screen over a small model: a headless screen on the test clock, the display objects,
// the windows, the program's model host, two human seats (0 playing) and, on request, the
// game's generated tiles. Mode 4 is entered through the mode switch, as the program does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ai/ai_driver.h"
#include "app/frame.h"
#include "app/hooks.h"
#include "app/setup_menu.h"
#include "engine/objects.h"
#include "engine/pool.h"
#include "engine/redraw.h"
#include "engine/screen.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/turn_process.h"
#include "mapview/ambience.h"
#include "mapview/control_bar.h"
#include "mapview/map_extras.h"
#include "mapview/map_host.h"
#include "mapview/map_input.h"
#include "mapview/map_screen.h"
#include "mapview/map_screen_hooks.h"
#include "mapview/map_sprites.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "model/command_record.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/unit_commands.h"
#include "platform/dpmi.h"
#include "platform/keyboard.h"
#include "rules/move_commands.h"
#include "rules/place_names.h"
#include "tests/model/unit_fixture.h"
#include "tests/support/advice_windows.h"
#include "tests/support/host_relays.h"
#include "tests/support/kept_options.h"

class MapScreenTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    // The game's generated data (the texture picture, tiles and sprites) instead of the sources.
    DataLibraryShutdown();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    DataLibraryInit();
    LoadFactFile("FACTENG.STR");  // the newspaper reads its facts from this library
    scratch_ = std::make_unique<ScratchDir>();
    UseTestClock(1000000000ull);
    gLowMemBase = DpmiFirstMegabyte();
    ASSERT_EQ(ScreenInit(), 0);
    PoolInit();
    ASSERT_EQ(ObjectsInit(), 0);
    WinResetAll();
    InstallHooks();
    InstallMapModelHost();
    SetCurrentPlayer(0);
    SetGamePhase(0);
    SetScenarioEditMode(0);
    LiveSettings().scenario = 0;
    LiveSettings().timerBonus = 0;
    aiTurns_ = std::make_unique<AiTurnCounter>();
    ResetNextUnitCursor();
    KbdSetShiftFlags(0);
    for (int32_t seat : {0, 1}) FindPlayer(seat)->mapZoom = -1;
    // Lowland everywhere, 10 points a step on foot.
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(4, x, y);
    PathFinderInit();
    std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
    for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[0][column] = 10;
  }
  void TearDown() override {
    if (GetGameMode() == kMapScreenMode) SetGameMode(0, 0);
    EndAiTurnCleanup(0);  // the goals a computer-run seat's entry made
    aiTurns_.reset();
    gGameMode = GameModeCallbacks{};
    WinResetAll();
    ObjectsShutdown();
    PoolShutdown();
    MapTilesShutdown();
    ScreenShutdown();
    SetCurrentPlayer(-1);
    LiveSettings() = LiveGameSettings{};  // the settings the tests changed, as a fresh process has them
    scratch_.reset();
    UnitModelTest::TearDown();
  }
  // Enters the map screen and closes the first turn's advice, which the entry forces outside
  // the tutorial.
  static void Enter() {
    SetGameMode(kMapScreenMode, 0);
    CloseAdviceWindows();
  }
  static void Frame() {
    if (gGameMode.frame) gGameMode.frame();
  }
  static int CountObjectsOfKind(uint8_t kind) {
    int n = 0;
    for (int i = 0; i < kObjectCount; ++i) {
      DisplayObject* o = ObjectAt(i);
      if (o && o->inUse && !o->destroyed && o->kind == kind) ++n;
    }
    return n;
  }
  static void SeeAll(int32_t seat) {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(seat, x, y);
  }
  static void SetSeatName(int32_t seat, const char* name, uint8_t type) {
    PlayerRecord* p = FindPlayer(seat);
    std::strcpy(p->name, name);
    p->type = type;
  }
  // Seat 0's unit 0x100 in cell (40, 50), sent straight to cell (60, 50).
  Unit* WalkingEast() {
    SetUnitRow(0, {1, 1, 0, {}, 1000, 0, 0, 0});
    Unit* u = AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
    u->movesLeft = 1000;
    char text[256] = {};
    ApplyMoveUnit(kPhaseTurnUpdate, text, 0, 0x100, 60 * 128 + 64, 50 * 128 + 64);
    return u;
  }
  KeptOptions options_;  // the options the tests set go back as they were
  std::unique_ptr<ScratchDir> scratch_;
  // The computer turns started and stepped since SetUp.
  std::unique_ptr<AiTurnCounter> aiTurns_;
};
