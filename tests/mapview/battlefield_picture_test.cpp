// The generated battlefields: each loads and shows the 14 positions of the combat screen
// where the screen's geometry puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/datalib.h"
#include "engine/picture.h"
#include "engine/screen.h"
#include "mapview/battle_screen.h"
#include "platform/png.h"
#include "rules/battle_model.h"
#include "tests/engine/screen_fixture.h"
#include "tools/writers/wad_writer.h"

namespace {

class BattlefieldPictureTest : public ScreenFixture {};

TEST_F(BattlefieldPictureTest, EachBattlefieldMarksTheFourteenPositions) {
  std::vector<uint8_t> lib;
  ASSERT_TRUE(ReadFileBytes(GameDir() + "/MVDPICS.wad", &lib));
  // The library is read from the game directory and written into the current directory before
  // DataLibraryInit opens it.
  WriteFileBytes("MVDPICS.wad", lib);
  ASSERT_EQ(DataLibraryInit(), 0);
  for (const char* name : {"Scom1.LBM", "Scom2.LBM", "Scom3.LBM"}) {
    ASSERT_EQ(LoadImage(1, name, 0), kImageLoaded) << name;
    // Only when U5_SAVE_FRAMES is set is each loaded picture written as a PNG. Palette values run
    // from 0 to 63 and are scaled to 0 to 255, so 63 gives 255 and 32 gives 129; the min guards
    // against larger values.
    if (const char* dir = std::getenv("U5_SAVE_FRAMES")) {
      std::vector<uint8_t> rgb(size_t(kScreenWidth) * kScreenHeight * 3);
      const uint8_t* pal = WorkingPalette();
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          for (int c = 0; c < 3; ++c) rgb[(size_t(y) * kScreenWidth + x) * 3 + c] = uint8_t(std::min(255, pal[3 * At(1, x, y) + c] * 255 / 63));
      PngWriteRgb((std::string(dir) + "/" + name + ".png").c_str(), kScreenWidth, kScreenHeight, rgb.data());
    }
    const Rect top = PositionRect(kHomeLine1);
    // The border colour is sampled where field x 320 meets the top edge of side B's home line.
    // Every position's four edges must show this colour, and its centre must not.
    const uint8_t border = At(1, FieldToScreen(Point{320, top.y1}).x, top.y1);
    for (int32_t p = 0; p < kBattlePositions; ++p) {
      const Rect r = PositionRect(p);
      const int16_t cy = int16_t((r.y1 + r.y2) / 2);
      const Point centre = FieldToScreen(Point{int16_t((r.x1 + r.x2) / 2), cy});
      const Point left = FieldToScreen(Point{r.x1, cy});
      // The right and bottom samples use x2 - 1 and y2 - 1, the last column and row inside the
      // rectangle.
      const Point right = FieldToScreen(Point{int16_t(r.x2 - 1), cy});
      EXPECT_EQ(At(1, centre.x, r.y1), border) << name << " top edge of " << p;
      EXPECT_EQ(At(1, centre.x, r.y2 - 1), border) << name << " bottom edge of " << p;
      EXPECT_EQ(At(1, left.x, cy), border) << name << " left edge of " << p;
      EXPECT_EQ(At(1, right.x, cy), border) << name << " right edge of " << p;
      EXPECT_NE(At(1, centre.x, centre.y), border) << name << " floor of " << p;
    }
    // A point beside the field must not carry the border colour either.
    EXPECT_NE(At(1, 20, 300), border) << name << " beside the field";
  }
  DataLibraryShutdown();
}

}  // namespace
