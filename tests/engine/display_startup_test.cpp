// The sprite, object and font rows of the start-up table run against the generated game data.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/startup_table.h"
#include "engine/font.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/sequences.h"
#include "engine/sprite.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "engine/startup.h"
#include "tests/support/harness.h"

namespace {
// The program's own rows up to "Font", without those that need devices or the game model.
std::vector<SubsystemEntry> Rows() {
  const std::set<std::string> skipped = {"Network", "Mouse", "Sound", "Players"};
  std::vector<SubsystemEntry> rows;
  for (const SubsystemEntry& row : kSubsystemTable) {
    if (std::string(row.name) == "Screen") break;
    if (!skipped.count(row.name)) rows.push_back(row);
  }
  return rows;
}
}  // namespace

using DisplayStartup = ScratchDirTest;

TEST_F(DisplayStartup, TheRowsPassWithTheGeneratedData) {
  UseTestClock();
  ::setenv("U5DATA", GameDir().c_str(), 1);
  ::unsetenv("VXDEBUG");
  const std::vector<SubsystemEntry> rows = Rows();
  SetSubsystemTable(rows.data(), int(rows.size()));
  std::string console;
  SetConsoleSink(&console);
  char program[] = "tarvelon";
  char* argv[] = {program, nullptr};
  ASSERT_EQ(Init(1, argv), 0) << console;
  for (const char* row : {"Sprites", "VM Test", "Objects", "Font"})
    EXPECT_NE(console.find(std::string(row) + " Init ... OK\n"), std::string::npos) << row;
  EXPECT_EQ(LargeSpriteArena(), GetOption(kOptFinalZoom) != 0);
  EXPECT_EQ(SpriteArenaSize(), LargeSpriteArena() ? kLargeArenaBytes : kSmallArenaBytes);
  // Group 1: the pointer, the arrows of at most 14 pixels, the busy animation, the splashes.
  int16_t w, h, hx, hy;
  EXPECT_EQ(GetSpriteInfo(0x10002, &w, &h, &hx, &hy), 0);
  EXPECT_GT(w, 0);
  EXPECT_EQ(hx, 0);
  for (SpriteId arrow = 0x10004; arrow <= 0x10007; ++arrow) {
    GetSpriteInfo(arrow, &w, &h, nullptr, nullptr);
    EXPECT_LE(w, 14);
    EXPECT_LE(h, 14);
  }
  EXPECT_EQ(SpriteGroupCount(1), 25);
  for (SpriteId id = 0x10001; id <= 0x10019; ++id) EXPECT_EQ(SpriteUseCount(id), 1) << std::hex << id;
  EXPECT_GT(SequenceFrameCount(1), 0) << "the spectator's first animation";
  // Every font is there, with the accented letters and the two symbol glyphs.
  for (int style : {3, 131, 4, 132, 6, 7, 38, 166, 66, 194, 97}) {
    EXPECT_GT(FontLineHeight(style), 0) << style;
    TextBlock block{0, 0, 640, 239, uint8_t(style), "\x8A\x9A\xA5\xC6"};  // a-umlaut, o-umlaut, bullet, delta
    const Rect* r = MeasureText(&block);
    EXPECT_GT(r->x2 - r->x1, 8) << style;
  }
  Shutdown();
  SetConsoleSink(nullptr);
  SetSubsystemTable(nullptr, 0);
}
