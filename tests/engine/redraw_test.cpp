/*
 * Tests the dirty-rectangle list on its own, then the redraw of display objects on a fixture with
 * the master palette, the pool, the objects, a test font, a two-sprite group, a three-frame
 * sequence and a banded background. RedrawObjects composes the objects into the back surface and
 * copies to the screen only what changed unless a full redraw was asked for; the tests check this
 * by golden CRCs, single pixels and whole-frame compares. They also cover static objects, a
 * skipped redraw, animation timing, scrolling in the map screen mode, text bounds and the cursor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/frame.h"
#include "engine/cursor.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/pool.h"
#include "engine/redraw.h"
#include "platform/vga.h"
#include "tests/engine/font_fixture.h"
#include "tests/engine/golden.h"
#include "tests/engine/sprite_fixture.h"
#include "tools/writers/master_palette.h"

namespace {
// The colour the tests expect in a strip uncovered by scrolling once SetMapBackground(1) is set.
constexpr uint8_t kMapClear = 239;
std::string Text(const Rect& r) {
  return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

// Each entry is followed by a space, so a one-entry list ends in one.
std::string DirtyList() {
  std::string s;
  for (int i = 0; i < DirtyRectCount(); ++i) s += Text(DirtyRects()[i]) + " ";
  return s;
}

class Redraw : public SpriteFixture {
 protected:
  void SetUp() override {
    SpriteFixture::SetUp();
    auto palette = MasterPalette();
    SetPaletteEntries(palette.data(), 0, 256);
    // The pool comes up before the objects; the tests give object messages back with PoolFree.
    PoolInit();
    ASSERT_EQ(ObjectsInit(), 0);
    InstallTestFont();
    // Group 1: a 6 x 4 run-length sprite, hotspot (3, 2), and a 2 x 2 raw one.
    Group g;
    // Pixels on the diagonal x == y get colour 0, the others 40 + x + 6y.
    g.push_back(SpriteRecord(MakeImage(6, 4, 3, 2, [](int x, int y) { return x == y ? 0 : 40 + x + 6 * y; }),
                             kSpriteKindRunLength));
    g.push_back(SpriteRecord(MakeImage(2, 2, 0, 0, [](int, int) { return 77; }), kSpriteKindRaw));
    LoadGroupOne(g);
    // Sequence 1: three frames of sprite 1 at (320, 240), (328, 240) and (320, 236).
    std::vector<std::vector<SequenceFrameDesign>> seqs(2);
    // The third frame holds two sprites, adding sprite 2 at (330, 250).
    seqs[1] = {{{0x10001, 320, 240}}, {{0x10001, 328, 240}}, {{0x10001, 320, 236}, {0x10002, 330, 250}}};
    // The file is written before SequencesInit so that it finds sequence 1.
    ASSERT_TRUE(WriteFileBytes(kSequenceFileName, BuildSequenceFile(seqs)));
    SequencesInit();
    // The background: diagonal bands.
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        gSurfaces[kBackgroundSurface].pixels[y * kScreenWidth + x] = uint8_t(16 + ((x + y) / 20) % 64);
    ClearDirtyList();
    SetMapBackground(0);
    gGameMode = GameModeCallbacks{};  // no screen mode: a scroll is a full redraw
  }
  void TearDown() override {
    ClearDirtyList();
    FontShutdown();
    ObjectsShutdown();
    PoolShutdown();
    SpriteFixture::TearDown();
  }
  // Builds a screen-fixed object at (x, y) that draws prims, with Discard passed to CreateObject.
  static DisplayObject* Make(int x, int y, DrawPrim* prims) {
    DisplayObject* o = CreateObject(Discard);
    o->screenFixed = 1;
    o->x = int16_t(x);
    o->y = int16_t(y);
    AddObjectPrim(o, prims);
    return o;
  }
  static void Discard(DisplayObject* o) { PoolFree(TakeObjectMessages(o)); }
  static void Frame() {
    RunObjectProcesses();
    RedrawObjects();
  }
  // The back buffer has the golden CRC, and the screen shows the back buffer.
  static void ExpectGoldenFrame(const char* name, uint32_t crc) {
    EXPECT_EQ(SurfaceCrc(kBackSurface, name), crc) << name;
    EXPECT_EQ(std::memcmp(VgaFrame(), gSurfaces[kBackSurface].pixels, size_t(kFullSurfaceBytes)), 0);
  }
};

TEST(DirtyList, MergeRules) {
  struct Case {
    const char* what;
    std::vector<Rect> adds;
    const char* list;
  };
  // Pairs merge only when they overlap and the bounding box is no larger than their two areas
  // together: offset by 5 gives 150 against 200 and merges, the diagonal gives 225 against 200 and
  // stays apart, and a shared edge gives 200 against 200 but does not overlap. In the swallow case
  // the third merges with the first into 0,0,22,10 (220 against 240), which then overlaps the
  // second: 300 against 320.
  const Case cases[] = {
      {"the same rectangle twice", {{0, 0, 10, 10}, {0, 0, 10, 10}}, "0,0,10,10 "},
      {"a rectangle inside an entry", {{0, 0, 10, 10}, {2, 2, 5, 5}}, "0,0,10,10 "},
      {"offset by 5: one 15 x 10", {{0, 0, 10, 10}, {5, 0, 15, 10}}, "0,0,15,10 "},
      {"touching corners stay apart", {{0, 0, 10, 10}, {10, 10, 20, 20}}, "0,0,10,10 10,10,20,20 "},
      {"a shared edge stays apart", {{0, 0, 10, 10}, {10, 0, 20, 10}}, "0,0,10,10 10,0,20,10 "},
      {"one column of overlap merges", {{0, 0, 10, 10}, {9, 0, 20, 10}}, "0,0,20,10 "},
      {"a bounding box exactly as large as both merges", {{0, 0, 10, 10}, {5, 5, 15, 10}},
       "0,0,15,10 "},
      {"a diagonal overlap would grow the area", {{0, 0, 10, 10}, {5, 5, 15, 15}}, "0,0,10,10 5,5,15,15 "},
      {"an empty rectangle is ignored", {{0, 0, 10, 10}, {20, 20, 20, 30}}, "0,0,10,10 "},
      {"a merge can swallow a later entry",
       {{0, 0, 10, 10}, {20, 0, 30, 10}, {8, 0, 22, 10}},
       "0,0,30,10 "},
      {"an entry inside the new rectangle", {{2, 2, 4, 4}, {0, 0, 10, 10}}, "0,0,10,10 "},
  };
  for (const Case& c : cases) {
    ClearDirtyList();
    for (const Rect& r : c.adds) AddDirtyRect(&r);
    EXPECT_EQ(DirtyList(), c.list) << c.what;
  }
  ClearDirtyList();
}

TEST(DirtyList, TheHundredAndFirstRectangleGivesTheWholeScreen) {
  ClearDirtyList();
  for (int i = 0; i < kDirtyMax; ++i) {
    // A 5 x 5 rectangle every 6 pixels, 50 to a row, so none overlap and each takes its own entry
    // until the list is full.
    Rect r = {int16_t(6 * (i % 50)), int16_t(6 * (i / 50)), int16_t(6 * (i % 50) + 5), int16_t(6 * (i / 50) + 5)};
    AddDirtyRect(&r);
  }
  EXPECT_EQ(DirtyRectCount(), kDirtyMax);
  Rect last = {600, 400, 610, 410};
  AddDirtyRect(&last);
  EXPECT_EQ(DirtyList(), "0,0,640,480 ");
  ClearDirtyList();
}

TEST(DirtyList, IntersectionIsTheBoundingBoxOfThePartsInDirtyRectangles) {
  ClearDirtyList();
  Rect a = {0, 0, 10, 10}, b = {50, 50, 60, 60};
  AddDirtyRect(&a);
  AddDirtyRect(&b);
  // The probe meets a in 5,5,10,10 and b in 50,50,55,55; the result is the box around both parts,
  // and nullptr when the probe meets no entry or is null.
  Rect probe = {5, 5, 55, 55};
  ASSERT_NE(DirtyIntersection(&probe), nullptr);
  EXPECT_EQ(Text(*DirtyIntersection(&probe)), "5,5,55,55");
  Rect onlyA = {8, 8, 20, 20};
  EXPECT_EQ(Text(*DirtyIntersection(&onlyA)), "8,8,10,10");
  Rect between = {20, 20, 40, 40};  // inside the bounding box, in no rectangle
  EXPECT_EQ(DirtyIntersection(&between), nullptr);
  EXPECT_EQ(DirtyIntersection(nullptr), nullptr);
  ClearDirtyList();
}

TEST_F(Redraw, ObjectsAreComposedInTheBackBufferAndCopiedToTheScreen) {
  Rect box = {0, 0, 30, 20};
  Rect bevel = {0, 0, 40, 24};
  Point quad[4] = {{300, 300}, {360, 300}, {300, 340}, {360, 340}};
  Make(20, 20, NewBox(52, &box, 0x41));
  Make(80, 20, NewBox(211, &bevel, 0x81));
  Make(140, 20, NewBox(224, &box, 0x01));
  Make(20, 80, NewLine({0, 0}, {100, 30}, 239, 0));
  Make(20, 140, NewText("Text ab", 0, 0, 200, 255, 3));
  Make(200, 100, AppendPrims(NewSprFrame(0x10001, 0, 0, 64), NewSprFrame(0x10001, 20, 0, 32)));
  Make(300, 100, NewSprAnim(1, 0, 0, 0, 2));
  Make(900, 900, NewPolygon(quad, 24));  // drawn where its points say, whatever the origin
  // A full redraw, so every object is composed and the whole back buffer reaches the screen.
  RequestFullRedraw();
  Frame();
  ExpectGoldenFrame("redraw_objects", 1783681374u);
}

TEST_F(Redraw, OnlyChangedAreasAreRestoredAndCopied) {
  DisplayObject* mover = Make(100, 100, NewSprFrame(0x10002, 0, 0, 64));
  Frame();
  // Sprite 2 is the raw 2 x 2 block of colour 77 with its hotspot at (0, 0).
  EXPECT_EQ(At(kBackSurface, 100, 100), 77);
  ScreenClear(1);  // so the copies show
  mover->x = 200;
  Frame();
  EXPECT_EQ(ScreenGetPixel(100, 100), At(kBackgroundSurface, 100, 100));  // old place restored
  EXPECT_EQ(ScreenGetPixel(200, 100), 77);
  EXPECT_EQ(ScreenGetPixel(300, 300), 1);  // untouched
}

TEST_F(Redraw, AnAnimatedSceneAfterSomeFrames) {
  Make(100, 100, NewSprAnim(1, 0, 0, 0, 2));
  Make(200, 200, NewSprAnim(1, 0, 0, 0, 1));
  DisplayObject* walker = Make(50, 300, AppendPrims(NewSprFrame(0x10001, 0, 0, 96), NewTextDefault("go", 8, -4, 255)));
  RequestFullRedraw();
  for (int i = 0; i < 5; ++i) {
    walker->x = int16_t(walker->x + 7);
    Frame();
  }
  ExpectGoldenFrame("redraw_animated", 4043066795u);
}

TEST_F(Redraw, ADestroyedObjectLeavesNoTrace) {
  DisplayObject* o = Make(100, 100, NewSprFrame(0x10002, 0, 0, 64));
  Frame();
  DestroyObject(o);
  Frame();
  EXPECT_EQ(ScreenGetPixel(100, 100), At(kBackgroundSurface, 100, 100));
}

TEST_F(Redraw, AStaticObjectIsDrawnOnlyWhereTheScreenIsDirty) {
  Rect box = {0, 0, 10, 10};
  DisplayObject* s = Make(50, 50, NewBox(52, &box, 0x41));
  Frame();
  s->drawMode = kDrawStatic;
  gSurfaces[kBackSurface].pixels[55 * 640 + 55] = 3;
  Frame();
  EXPECT_EQ(At(kBackSurface, 55, 55), 3);  // nothing dirty there: not drawn
  Rect near = {58, 58, 70, 70};
  AddDirtyRect(&near);
  Frame();
  // (55, 55) lies outside the rectangle just added, yet the test expects the box drawn there
  // again.
  EXPECT_EQ(At(kBackSurface, 55, 55), 52);
}

TEST_F(Redraw, SkipNextRedrawSkipsExactlyOne) {
  DisplayObject* o = Make(100, 100, NewSprFrame(0x10002, 0, 0, 64));
  Frame();
  o->x = 150;
  SkipNextRedraw();
  // The skipped frame leaves the screen showing the old place; the next one shows the move.
  Frame();
  EXPECT_EQ(ScreenGetPixel(100, 100), 77);
  EXPECT_NE(ScreenGetPixel(150, 100), 77);
  Frame();
  EXPECT_EQ(ScreenGetPixel(150, 100), 77);
  EXPECT_NE(ScreenGetPixel(100, 100), 77);
}

// A program that starts again in the same process draws its first frame: a redraw skipped by
// the last key of the run before, and its dirty rectangles, are forgotten with the objects.
TEST_F(Redraw, AStartOfTheObjectsForgetsASkipAndDirtyRectanglesLeftPending) {
  const Rect left = {10, 10, 20, 20};
  AddDirtyRect(&left);
  SkipNextRedraw();
  ObjectsShutdown();
  ASSERT_EQ(ObjectsInit(), 0);
  EXPECT_EQ(DirtyRectCount(), 0);
  Make(100, 100, NewSprFrame(0x10002, 0, 0, 64));
  Frame();
  EXPECT_EQ(ScreenGetPixel(100, 100), 77);
}

TEST_F(Redraw, AnAnimationTellsItsOwnerOnceWhenItWraps) {
  DisplayObject* owner = CreateObject(nullptr);
  // Drops any messages the new owner already holds, so only those from the redraws are counted.
  PoolFree(TakeObjectMessages(owner));
  DrawPrim* anim = NewSprAnim(1, 0, 0, 0, 4);
  SetAnimOwner(anim, owner);
  Make(100, 100, anim);
  RunObjectProcesses();
  std::vector<int> wraps;
  // With the last argument 4 as redraws per frame and three frames in sequence 1, the first wrap
  // falls on redraw 12; the wrap at 24 sends no message.
  for (int redraw = 1; redraw <= 30; ++redraw) {
    RedrawObjects();
    for (ObjMessage* m = TakeObjectMessages(owner); m;) {
      ObjMessage* next = NextObjectMessage(m);
      if (m->type == kMsgAnimationWrapped) wraps.push_back(redraw);
      PoolFree(m);
      m = next;
    }
  }
  EXPECT_EQ(wraps, std::vector<int>{12});
  EXPECT_EQ(int16_t{anim->anim.frame}, 1);  // 30 redraws: 7 frames on, after 2 wraps
}

TEST_F(Redraw, AnAnimationOffTheScreenKeepsTime) {
  DrawPrim* anim = NewSprAnim(1, 0, 0, 0, 1);
  // Far off the screen, two frames at one redraw a frame still advance the animation to frame 2.
  Make(-500, -500, anim);
  Frame();
  Frame();
  EXPECT_EQ(int16_t{anim->anim.frame}, 2);
}

TEST_F(Redraw, ScrollingMovesTheBackgroundAndRendersTheUncoveredStrip) {
  gGameMode.mode = kMapScreenMode;
  SetMapBackground(1);
  const uint8_t before = At(kBackgroundSurface, 100, 50);
  // Shifting left by 16 moves the pixel at x 100 to 84 and column 639 to 623, and leaves columns
  // 624 to 639 filled with kMapClear.
  ScrollView(-16, 0);
  RedrawObjects();
  EXPECT_EQ(At(kBackgroundSurface, 84, 50), before);
  EXPECT_EQ(At(kBackgroundSurface, 623, 50), uint8_t(16 + ((639 + 50) / 20) % 64));
  for (int x = 624; x < 640; ++x) EXPECT_EQ(At(kBackgroundSurface, x, 50), kMapClear) << x;
  EXPECT_EQ(std::memcmp(VgaFrame(), gSurfaces[kBackgroundSurface].pixels, size_t(kFullSurfaceBytes)), 0);
  gGameMode.mode = 0;
}

TEST_F(Redraw, ScrollingBothWaysRendersBothStrips) {
  gGameMode.mode = kMapScreenMode;
  SetMapBackground(1);
  // Both scrolls are pending for one redraw: 10 right uncovers columns 0 to 9, 8 up uncovers rows
  // 472 to 479.
  ScrollView(10, 0);
  ScrollView(0, -8);
  RedrawObjects();
  EXPECT_EQ(At(kBackgroundSurface, 9, 100), kMapClear);
  EXPECT_NE(At(kBackgroundSurface, 10, 100), kMapClear);
  EXPECT_EQ(At(kBackgroundSurface, 300, 472), kMapClear);
  EXPECT_NE(At(kBackgroundSurface, 300, 471), kMapClear);
  gGameMode.mode = 0;
}

TEST_F(Redraw, AWholeScreenOfScrollingIsAFullRedraw) {
  gGameMode.mode = kMapScreenMode;
  SetMapBackground(1);
  // Two half-screen scrolls add up to the full 640-pixel width, so nothing of the old background
  // stays.
  ScrollView(-320, 0);
  ScrollView(-320, 0);
  RedrawObjects();
  for (int x = 0; x < 640; x += 37) EXPECT_EQ(At(kBackgroundSurface, x, 10), kMapClear) << x;
  gGameMode.mode = 0;
}

TEST_F(Redraw, OutsideTheMapScreenAScrollIsAFullRedraw) {
  const uint8_t before = At(kBackgroundSurface, 100, 50);
  ScrollView(-16, 0);
  Frame();
  EXPECT_EQ(At(kBackgroundSurface, 100, 50), before);  // not moved: repainted from surface 1
  EXPECT_EQ(std::memcmp(VgaFrame(), gSurfaces[kBackgroundSurface].pixels, size_t(kFullSurfaceBytes)), 0);
}

TEST_F(Redraw, ATextPrimitiveIsMeasuredAtItsOrigin) {
  DisplayObject* o = Make(30, 40, NewText("abc", 5, 6, 100, 9, 3));
  Frame();
  // Bounds are the object's position plus the primitive's origin (5, 6), and the stored bounds
  // match a fresh computation.
  EXPECT_EQ(Text(o->bounds), "35,46,47,54");
  EXPECT_EQ(Text(ComputeObjectBounds(o)), "35,46,47,54");
}

TEST_F(Redraw, TheCursorStaysOnTopOfTheRedraw) {
  // The cursor's 2 x 2 sprite covers (200, 200) to (201, 201) over the box from (195, 195); hiding
  // it brings back the box colour beneath.
  PlaceCursor(0x10002, 200, 200);  // the 2 x 2 sprite of colour 77
  Rect box = {0, 0, 20, 20};
  Make(195, 195, NewBox(52, &box, 0x41));
  Frame();
  EXPECT_EQ(VgaFrame()[201 * 640 + 201], 77);
  EXPECT_EQ(VgaFrame()[210 * 640 + 210], 52);
  HideCursor();
  EXPECT_EQ(VgaFrame()[201 * 640 + 201], 52);
}
}  // namespace
