// The overview window: its geometry, the render origin's parity, the colours of unseen, off-map
// and built cells, the rendering in time slices with the swap when complete, the pointer
// scrolling the map while the picture waits, the frame per zoom, and the "AutoMap" option.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/options.h"
#include "engine/timebase.h"
#include "mapview/minimap.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/advice_topics.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"

namespace {
uint32_t gFakeTicks = 0;
uint32_t gFakeStep = 0;
uint32_t FakeClock() {
  gFakeTicks += gFakeStep;
  return gFakeTicks;
}

class MinimapTest : public MapScreenTest {
 protected:
  void SetUp() override {
    MapScreenTest::SetUp();
    Enter();
    MapSetZoom(5);
    gFakeStep = 0;
    SetMinimapClock(FakeClock);
  }
  void TearDown() override {
    SetMinimapClock(nullptr);
    MapScreenTest::TearDown();
  }
  static MinimapWindow* Open() {
    MinimapWindow* w = MapOpenMinimap(0, 400);
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void RenderAll(MinimapWindow* w) {
    for (int i = 0; i < 200 && MinimapRenderStep(w); ++i) {
    }
  }
  static uint8_t PixelOf(const MinimapView* v, int32_t x, int32_t y) {
    int32_t c = 0, r = 0;
    MinimapCellToView(x - v->shownX, y - v->shownY, &c, &r);
    EXPECT_TRUE(c >= 0 && c < v->width && r >= 0 && r < v->height) << x << "," << y;
    return v->front[r * v->width + c];
  }
};

// The window's title stands whole above the map picture in every language (the picture is
// drawn over whatever it covers), and a right click on the window or its picture explains the
// overview map.
TEST_F(MinimapTest, TheTitleStandsWholeAboveThePictureAndTheAdviceExplainsTheMap) {
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    GameStrings strings(file);
    MinimapWindow* w = Open();
    ASSERT_NE(w, nullptr);
    for (const std::string& fault : TextFaults(w, file)) ADD_FAILURE() << fault;
    std::vector<AdviceUse> uses;
    CollectAdviceUses(file, &uses);
    EXPECT_FALSE(uses.empty());
    for (const std::string& fault : AdviceFaults(uses)) ADD_FAILURE() << fault;
    WinResetAll();
  }
}

TEST_F(MinimapTest, ViewToCellAndBackAgree) {
  for (int32_t r = 0; r < kMinimapHeight; r += 7)
    for (int32_t c = 0; c < kMinimapWidth; ++c) {
      int32_t dx = 0, dy = 0, c2 = -1, r2 = -1;
      MinimapViewToCell(c, r, &dx, &dy);
      MinimapCellToView(dx, dy, &c2, &r2);
      EXPECT_EQ(c2, c);
      EXPECT_EQ(r2, r);
    }
  int32_t dx = 0, dy = 0;
  MinimapViewToCell(2, 0, &dx, &dy);
  EXPECT_EQ(dx, 1);
  EXPECT_EQ(dy, 1) << "two columns right are one step (+1, +1)";
  MinimapViewToCell(0, 1, &dx, &dy);
  EXPECT_EQ(dx, -1);
  EXPECT_EQ(dy, 1) << "a row down is one step (-1, +1)";
}

TEST_F(MinimapTest, TheRenderOriginKeepsItsParity) {
  struct Case {
    int32_t x, y, ox, oy;
  };
  MinimapWindow* w = Open();
  for (const Case& c : {Case{100, 100, 116, 19}, Case{100, 101, 116, 21}, Case{7, 0, 23, -80}, Case{0, 0, 16, -81}}) {
    MinimapSetCentre(w, c.x, c.y);
    EXPECT_EQ(w->view->renderX, c.ox) << c.x << "," << c.y;
    EXPECT_EQ(w->view->renderY, c.oy) << c.x << "," << c.y;
    EXPECT_EQ((c.ox + c.oy) & 1, 1);
    EXPECT_EQ(w->view->renderRow, 0);
    EXPECT_EQ(w->centreX, c.x);
    EXPECT_EQ(w->centreY, c.y);
  }
}

TEST_F(MinimapTest, ColoursShowTerrainAndHideUnseenOffMapAndBuiltCells) {
  MinimapWindow* w = Open();
  SetCellTerrain(0x0b, 60, 10);  // class 3, variant 1
  SetCellSeen(0, 60, 10);
  SetCellTerrain(0x21, 61, 10);  // class 1, variant 4
  SetCellSeen(0, 61, 10);
  SetCellSeen(0, 62, 10);
  SetCellBuilt(62, 10);
  SetCellTerrain(0x0b, 63, 10);  // not seen
  MinimapSetCentre(w, 60, 2);    // the picture reaches off the top of the map
  RenderAll(w);
  const MinimapView* v = w->view;
  EXPECT_EQ(PixelOf(v, 60, 10), 201);
  EXPECT_EQ(PixelOf(v, 61, 10), 203);
  EXPECT_EQ(PixelOf(v, 62, 10), 52);
  EXPECT_EQ(PixelOf(v, 63, 10), kMinimapUnseen);
  EXPECT_EQ(PixelOf(v, 60, -3), kMinimapUnseen) << "off the map";
}

TEST_F(MinimapTest, RenderingIsSlicedAndSwappedOnlyWhenComplete) {
  SeeAll(0);
  MinimapWindow* w = Open();
  MinimapView* v = w->view;
  MinimapSetCentre(w, 100, 100);
  // A clock that stands still: the first row of a picture is a step of its own, then all.
  EXPECT_EQ(MinimapRenderStep(w), 1);
  EXPECT_EQ(v->renderRow, 1);
  EXPECT_EQ(v->front[0], kMinimapUnseen) << "not swapped yet";
  EXPECT_EQ(MinimapRenderStep(w), 0);
  EXPECT_EQ(v->renderRow, kMinimapHeight);
  EXPECT_EQ(v->front[0], MinimapColours[4]);
  EXPECT_EQ(v->shownX, 116);
  EXPECT_EQ(v->shownY, 19);
  EXPECT_EQ(MinimapRenderStep(w), 0) << "complete: nothing more";
  // A clock past 10 ms at every reading: one row a step.
  MinimapSetCentre(w, 120, 90);
  gFakeStep = TicksPerSecond();
  for (int row = 1; row < kMinimapHeight; ++row) EXPECT_EQ(MinimapRenderStep(w), 1) << row;
  EXPECT_EQ(v->shownX, 116) << "the old picture stays until the new one is complete";
  EXPECT_EQ(MinimapRenderStep(w), 0);
  EXPECT_EQ(v->shownX, 136);
}

TEST_F(MinimapTest, HoldingTheButtonScrollsTheMapAndPausesThePicture) {
  SeeAll(0);
  MapScrollToCell(100, 100);
  MinimapWindow* w = Open();
  MapSyncMinimapFrame();
  RenderAll(w);
  MinimapView* v = w->view;
  const int16_t shownX = v->shownX, shownY = v->shownY;
  // A held drag over the view's pixel (20, 30), in the window's coordinates.
  const Point inside{int16_t(v->rect.x1 + 20), int16_t(v->rect.y1 + 30)};
  EXPECT_TRUE(v->HandleMouse(kMouseMove | kMouseLeftHeld, inside, inside));
  EXPECT_EQ(v->held, 1);
  int32_t dx = 0, dy = 0;
  MinimapViewToCell(20, 30, &dx, &dy);
  // The map centres on the cell (the screen centre may fall on a neighbour).
  EXPECT_NEAR(w->centreX, shownX + dx, 1);
  EXPECT_NEAR(w->centreY, shownY + dy, 1);
  EXPECT_EQ(MinimapRenderStep(w), 0);
  EXPECT_EQ(v->renderRow, 0) << "the picture waits";
  EXPECT_TRUE(v->HandleMouse(kMouseReleaseLeft, inside, inside));
  EXPECT_EQ(v->held, 0);
  EXPECT_EQ(MinimapRenderStep(w), 1);
  EXPECT_FALSE(v->HandleMouse(kMouseMove, Point{0, 0}, Point{0, 0})) << "outside the view";
  // A drag that leaves the view: the view keeps the events until the release, which lets the
  // picture go on.
  const int32_t centreX = w->centreX;
  EXPECT_TRUE(v->HandleMouse(kMouseMove | kMouseLeftHeld | kMouseCaptured, Point{300, 300}, inside));
  EXPECT_EQ(w->centreX, centreX) << "no scroll from outside";
  EXPECT_FALSE(v->HandleMouse(kMouseReleaseLeft | kMouseCaptured, Point{300, 300}, Point{300, 300}));
  EXPECT_EQ(v->held, 0);
}

TEST_F(MinimapTest, TheFrameFollowsTheZoomAndStaysInsideTheView) {
  struct Case {
    int zoom;
    int16_t w, h;
  };
  for (const Case& c : {Case{1, 0, 0}, Case{3, 0, 0}, Case{4, 80, 60}, Case{5, 40, 31}, Case{6, 20, 15},
                        Case{7, 10, 8}, Case{8, 5, 4}}) {
    EXPECT_EQ(MinimapFrameSize(c.zoom).x, c.w) << c.zoom;
    EXPECT_EQ(MinimapFrameSize(c.zoom).y, c.h) << c.zoom;
  }
  SeeAll(0);
  MinimapWindow* w = Open();
  MapSetZoom(4);
  MapScrollToCell(100, 100);
  RenderAll(w);
  // Move the shown picture so that the frame starts at column 100, row 20 and reaches past the
  // view's right edge (80 x 60 at zoom 4).
  int32_t cx = 0, cy = 0;
  MapScreenToCell(&cx, &cy);
  w->view->shownX = int16_t(cx - 30);
  w->view->shownY = int16_t(cy - 70);
  ClearSurface(kBackSurface, 0);
  w->view->Draw(kBackSurface, Point{w->rect.x1, w->rect.y1}, nullptr);
  const Rect area = OffsetRect(w->view->rect, w->rect.x1, w->rect.y1);
  int framePixels = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = PointInRect(Point{int16_t(x), int16_t(y)}, area);
      if (!inside) {
        EXPECT_EQ(*OriginAddress(kBackSurface, y, x), 0) << x << "," << y;
      }
      if (inside && *OriginAddress(kBackSurface, y, x) == kMinimapFrameColour) ++framePixels;
    }
  EXPECT_GT(framePixels, 0);
  EXPECT_EQ(*OriginAddress(kBackSurface, area.y1 + 50, area.x1 + 100), kMinimapFrameColour) << "left side";
  EXPECT_EQ(*OriginAddress(kBackSurface, area.y1 + 50, area.x2 - 1), kMinimapFrameColour)
      << "the frame is clipped to the view's right edge";
  EXPECT_EQ(*OriginAddress(kBackSurface, area.y1 + 20, area.x1 + 110), kMinimapFrameColour) << "top";
  EXPECT_EQ(*OriginAddress(kBackSurface, area.y1 + 79, area.x1 + 110), kMinimapFrameColour) << "bottom";
}

TEST_F(MinimapTest, TheCloseBoxClearsAutoMapLeavingTheScreenDoesNot) {
  SetOption(kOptAutoMap, 0);
  MapScreenKey('A', 0, 0);
  MinimapWindow* w = MapFindMinimap();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->rect.x1, 0);
  EXPECT_EQ(w->rect.y2, kScreenHeight) << "bottom left";
  EXPECT_EQ(GetOption(kOptAutoMap), 1);
  SetGameMode(0, 0);
  EXPECT_EQ(MapFindMinimap(), nullptr);
  EXPECT_EQ(GetOption(kOptAutoMap), 1);
  Enter();
  w = MapFindMinimap();
  ASSERT_NE(w, nullptr) << "reopened on entry";
  MinimapCloseBox(nullptr, 0);
  WinProcessCloseRequests();
  EXPECT_EQ(MapFindMinimap(), nullptr);
  EXPECT_EQ(GetOption(kOptAutoMap), 0);
}
}  // namespace
