#include <gtest/gtest.h>

#include <vector>

#include "engine/cursor.h"
#include "engine/input.h"
#include "engine/timebase.h"
#include "media/sound.h"
#include "platform/mouse_driver.h"
#include "platform/vga.h"
#include "tests/engine/sprite_fixture.h"

namespace {
constexpr SpriteId kPointer = 0x10002;
constexpr SpriteId kHuge = 0x10003;

class CursorTest : public SpriteFixture {
 protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    ResetCursor();  // as a fresh sprite set does: no sprite, never shown, not busy
    // Group 1: a 4 x 3 pointer with its hotspot at (1, 1), colour 9 with a transparent corner;
    // a 40 x 30 one; the busy frames, 2 x 2 each in the colour of their index.
    Group g(SpriteIndexOf(kBusyLastSprite),
            SpriteRecord(MakeImage(1, 1, 0, 0, [](int, int) { return 1; }), kSpriteKindRaw));
    g[SpriteIndexOf(kPointer) - 1] =
        SpriteRecord(MakeImage(4, 3, 1, 1, [](int x, int y) { return x == 3 && y == 2 ? 0 : 9; }), kSpriteKindRaw);
    g[SpriteIndexOf(kHuge) - 1] = SpriteRecord(MakeImage(40, 30, 0, 0, [](int, int) { return 5; }), kSpriteKindRaw);
    for (SpriteId id = kBusyFirstSprite; id <= kBusyLastSprite; ++id)
      g[SpriteIndexOf(id) - 1] =
          SpriteRecord(MakeImage(2, 2, 0, 0, [id](int, int) { return int(id & 0xFF); }), kSpriteKindRaw);
    LoadGroupOne(g);
  }
  static uint8_t Screen(int x, int y) { return VgaFrame()[y * 640 + x]; }
};

TEST_F(CursorTest, PlaceDrawsOverTheScreenAndRestoresIt) {
  ScreenClear(3);
  int moves = VgaWindowMoves();
  EXPECT_EQ(PlaceCursor(kPointer, 100, 100), 0);
  EXPECT_EQ(CursorHideCount(), 0);
  EXPECT_EQ(Screen(99, 99), 9);
  EXPECT_EQ(Screen(102, 101), 3);  // transparent corner
  EXPECT_EQ(Screen(103, 101), 3);
  int afterFirst = VgaWindowMoves();
  EXPECT_EQ(PlaceCursor(kPointer, 100, 100), 1);  // nothing to do the second time
  EXPECT_EQ(VgaWindowMoves(), afterFirst);
  (void)moves;
  PlaceCursor(kPointer, 200, 100);
  EXPECT_EQ(Screen(99, 99), 3);
  EXPECT_EQ(Screen(199, 99), 9);
}

TEST_F(CursorTest, OversizedSpriteShowsNoCursor) {
  ScreenClear(3);
  EXPECT_EQ(PlaceCursor(kHuge, 50, 50), 0);
  EXPECT_EQ(CursorShownSprite(), 0u);
  EXPECT_EQ(Screen(60, 60), 3);
  EXPECT_TRUE(RectIsEmpty(gSurfaces[3].rect));
}

TEST_F(CursorTest, NestedHideCount) {
  ScreenClear(3);
  PlaceCursor(kPointer, 100, 100);
  HideCursor();
  HideCursor();
  EXPECT_EQ(Screen(99, 99), 3);
  ShowCursor();
  EXPECT_EQ(Screen(99, 99), 3);
  ShowCursor();
  EXPECT_EQ(Screen(99, 99), 9);
}

TEST_F(CursorTest, FirstHideOfANeverShownCursor) {
  EXPECT_EQ(CursorHideCount(), -1);
  EXPECT_EQ(HideCursor(), 1);
  EXPECT_EQ(CursorHideCount(), 1);
  EXPECT_EQ(HideCursor(), 0);
}

TEST_F(CursorTest, ScreenWritesOverTheCursorKeepItOnTop) {
  ScreenClear(3);
  PlaceCursor(kPointer, 100, 100);
  FillRect(2, nullptr, 7, nullptr);
  Rect r = {90, 90, 120, 120};
  BlitToScreen(2, &r);
  EXPECT_EQ(Screen(99, 99), 9);     // the cursor is drawn over the copy
  EXPECT_EQ(Screen(102, 101), 7);   // its transparent corner shows the new pixels
  EXPECT_EQ(Screen(110, 110), 7);
  PutPixel(0, 100, 100, 4);          // a pixel under the cursor
  EXPECT_EQ(Screen(100, 100), 9);
  HideCursor();
  EXPECT_EQ(Screen(99, 99), 7);     // what lies beneath was updated
  EXPECT_EQ(Screen(100, 100), 4);
  uint8_t row[4];
  ShowCursor();
  ReadScreenRow(row, 99, 99, 2);     // reads see the cursor as it is
  EXPECT_EQ(row[0], 9);
}

TEST_F(CursorTest, UpdateFollowsThePointerAndKeepsDrawnRect) {
  ASSERT_EQ(MouseInit(), 0);
  SetCursorSprite(kPointer);
  MouseDrvMoveToPixel(30, 40);
  DrawnRect = Rect{1, 2, 3, 4};
  UpdateBusyCursor("");
  EXPECT_EQ(Screen(29, 39), 9);
  EXPECT_EQ(DrawnRect.x1, 1);
  EXPECT_EQ(DrawnRect.y2, 4);
  MouseShutdown();
}

TEST_F(CursorTest, BusyAnimationAfterHalfASecondWithoutInput) {
  UseTestClock();
  UseGameDataPath();
  ASSERT_EQ(SndInit(), 1);  // no card, yet 100 ticks a second
  ASSERT_EQ(TicksPerSecond(), 100u);
  SetTime(0);  // as the program's start sets it: the busy steps count from there
  ASSERT_EQ(MouseInit(), 0);
  SetCursorSprite(kPointer);
  AdvanceClockMs(100);  // the time base has moved on from 0
  InputFrame();
  EXPECT_EQ(CursorShownSprite(), kPointer);
  std::vector<SpriteId> seen;
  for (int i = 0; i < 60 && seen.size() < 13; ++i) {
    AdvanceClockMs(250);
    UpdateBusyCursor("test");
    if (CursorShownSprite() != kPointer) seen.push_back(CursorShownSprite());
  }
  std::vector<SpriteId> want;
  for (SpriteId id = 0x10009; id <= kBusyLastSprite; ++id) want.push_back(id);
  want.push_back(kBusyFirstSprite);
  want.push_back(0x10009);
  ASSERT_GE(seen.size(), want.size());
  seen.resize(want.size());
  EXPECT_EQ(seen, want);
  InputFrame();
  EXPECT_EQ(CursorShownSprite(), kPointer);
  MouseShutdown();
  SndShutdown();
}

TEST_F(CursorTest, SetBusyTwiceUpdatesOnce) {
  ASSERT_EQ(MouseInit(), 0);
  SetCursorSprite(kPointer);
  InputFrame();
  SetBusy(1);
  SpriteId first = CursorBusySprite();
  EXPECT_EQ(CursorShownSprite(), first);
  AdvanceClockMs(1000);
  SetBusy(1);
  EXPECT_EQ(CursorBusySprite(), first);
  SetBusy(0);
  InputFrame();  // polled again: a second without input no longer makes it busy
  EXPECT_EQ(CursorShownSprite(), kPointer);
  MouseShutdown();
}
}  // namespace
