// The map screen in the program itself: its own start-up table on the headless backend and the
// test clock, a fixture game (a world generated from a fixed seed, seat 0 played by a person
// with a settler on land and the land around it seen), then mode 4 frame by frame with keys
// and the pointer given to the platform. The displayed frames at fixed points are checked by
// their CRC-32 (map_program_golden.txt beside this file; U5_UPDATE_GOLDEN=1 rewrites it,
// U5_SAVE_FRAMES=<dir> saves them as PNG images).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/crc32.h"
#include "engine/redraw.h"
#include "engine/sprite.h"
#include "engine/startup.h"
#include "flow/frame.h"
#include "flow/game_flow_placeholder.h"
#include "flow/random.h"
#include "mapview/control_bar.h"
#include "mapview/map_screen.h"
#include "mapview/map_view.h"
#include "mapview/map_extras.h"
#include "mapview/map_input.h"
#include "mapview/minimap.h"
#include "engine/buttons.h"
#include "engine/draw_prims.h"
#include "flow/options.h"
#include "model/command_queue.h"
#include "model/flow_state_placeholder.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "rules/map_generator.h"
#include "rules/world_dump.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/harness.h"
#include "platform/png.h"

namespace {
constexpr uint32_t kWorldSeed = 30;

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
    KbdSetShiftFlags(kShiftRight);  // past the introduction
    char program[] = "tarvelon";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(Init(1, argv), 0) << console_;
    KbdSetShiftFlags(0);
    gGovernorOff = 1;
    std::ifstream in(GoldenPath());
    std::string name, crc;
    while (in >> name >> crc) golden_[name] = uint32_t(std::stoul(crc, nullptr, 16));
  }
  void TearDown() override {
    if (std::getenv("U5_UPDATE_GOLDEN")) {
      // Each test renews its own frames; the other tests' lines stay.
      std::istringstream in(fresh_.str());
      std::string name, crc;
      while (in >> name >> crc) golden_[name] = uint32_t(std::stoul(crc, nullptr, 16));
      std::ofstream out(GoldenPath(), std::ios::trunc);
      for (const auto& [frame, value] : golden_) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %08X\n", frame.c_str(), value);
        out << line;
      }
    }
    if (!shutDown_) Shutdown();
    SetConsoleSink(nullptr);
    SetSubsystemTable(nullptr, 0);
    ::unsetenv("U5DATA");
    ScratchDirTest::TearDown();
  }

  // The fixture game: the generated world, seat 0 with a unit on lowland near the centre (its
  // id) and the land within 6 cells of it seen.
  ThingId BuildGame() {
    ApplyWorldSettings({10, 50, 256, 0, 2, 1, 0});
    GenerateWorld(kWorldSeed, nullptr);
    PlayerRecord r{};
    r.id = 0;
    r.type = kPlayerHuman;
    r.mapZoom = -1;
    std::strcpy(r.name, "Anna");
    RegisterPlayer(&r);
    FindPlayer(0)->mapZoom = -1;
    Unit* u = NewThing<Unit>();
    u->owner = 0;
    u->unitClass = 0;
    u->level = 1;
    u->container = kNoThing;
      // The first cell from the centre outward in a 7 x 7 lowland.
    for (int radius = 0; radius < 100 && cellX_ < 0; ++radius)
      for (int y = 128 - radius; y <= 128 + radius && cellX_ < 0; ++y)
        for (int x = 128 - radius; x <= 128 + radius && cellX_ < 0; ++x) {
          bool land = true;
          for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
              land = land && (GetCellTerrain(x + dx, y + dy) & 7) == 4;
          if (land) cellX_ = x, cellY_ = y;
        }
    EXPECT_GE(cellX_, 0);
    u->x = (cellX_ * 128 + 64) << 16;
    u->y = (cellY_ * 128 + 64) << 16;
    u->targetX = int16_t(cellX_ * 128 + 64);
    u->targetY = int16_t(cellY_ * 128 + 64);
    const ThingId id = RegisterThing(u, NewThingId(0), kKindUnit);
    u->movesLeft = u->GetMoveAllowance() * 10;
    for (int y = cellY_ - 6; y <= cellY_ + 6; ++y)
      for (int x = cellX_ - 6; x <= cellX_ + 6; ++x)
        if ((x - cellX_) * (x - cellX_) + (y - cellY_) * (y - cellY_) <= 36) SetCellSeen(0, x, y);
    SetCurrentPlayer(0);
    return id;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      AdvanceClockMs(50);
      RunFrame();
      // The time a real frame leaves over: the path finder's steps.
      for (int pass = 0; pass < 50 && DispatchIdle(pass); ++pass) {
      }
    }
  }
  // The displayed frame's CRC against its recorded value.
  void CheckFrame(const char* name) {
    const std::vector<uint8_t> rgb = DisplayFrameRgb();
    ASSERT_EQ(rgb.size(), size_t(640 * 480 * 3));
    if (const char* dir = std::getenv("U5_SAVE_FRAMES"))
      PngWriteRgb((std::string(dir) + "/" + name + ".png").c_str(), 640, 480, rgb.data());
    const uint32_t crc = Crc32Update(0, rgb.data(), int32_t(rgb.size()));
    char line[64];
    std::snprintf(line, sizeof line, "%s %08X\n", name, crc);
    fresh_ << line;
    if (std::getenv("U5_UPDATE_GOLDEN")) return;
    auto it = golden_.find(name);
    ASSERT_NE(it, golden_.end()) << name << " has no golden CRC; run with U5_UPDATE_GOLDEN=1";
    EXPECT_EQ(crc, it->second) << name;
  }
  static Point ScreenOf(int32_t wx, int32_t wy) {
    int32_t x = wx, y = wy;
    MapWorldToScreen(&x, &y);
    return Point{int16_t(x), int16_t(y)};
  }
  static void Pointer(Point p, uint16_t buttons) {
    MouseDrvMoveToPixel(p.x, p.y);
    MouseDrvSetButtons(buttons);
  }
  static bool OneColour(const std::vector<uint8_t>& rgb) {
    for (size_t i = 3; i < rgb.size(); i += 3)
      if (std::memcmp(&rgb[i], &rgb[0], 3) != 0) return false;
    return true;
  }

  std::vector<SubsystemEntry> rows_;
  std::string console_;
  std::map<std::string, uint32_t> golden_;
  std::ostringstream fresh_;
  int cellX_ = -1, cellY_ = -1;
  bool shutDown_ = false;
};

TEST_F(MapProgram, ASeatEntersScrollsZoomsAndSelectsAUnitOnTheMapScreen) {
  const ThingId id = BuildGame();
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  SetGameMode(kMapScreenMode, 0);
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

TEST_F(MapProgram, OverviewRouteLinesAndPlacementCursor) {
  const ThingId id = BuildGame();
  Unit* u = static_cast<Unit*>(FindThing(id));
  ASSERT_NE(u, nullptr);
  SetGameMode(kMapScreenMode, 0);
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

}  // namespace
