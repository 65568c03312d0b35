// The map's extras: the tracked emitters and their limit, the emitter sequence's gates, the
// emitters' life, the emitter step's countdown, the placement checks and the blinking cursor,
// the route lines and the tip line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/panel_selection.h"
#include "dialogs/unit_orders.h"
#include "engine/draw_prims.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/sequences.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "mapview/map_extras.h"
#include "rules/map_sites.h"
#include "tests/mapview/map_screen_fixture.h"

namespace {
// Fixture for the map's extras: switches animations on, loads the map tiles and enters the map
// screen before each test, so every test starts on a live map.
class MapExtrasTest : public MapScreenTest {
 protected:
  // Animations go on before Enter, since the emitter sequence returns 0 when the animations option
  // is 0 (see the last case of the sequence test).
  void SetUp() override {
    MapScreenTest::SetUp();
    SetOption(kOptAnimations, 1);
    ASSERT_EQ(MapLoadTiles(), 0);
    Enter();
  }
  // Walks the object's primitive chain until NextPrim gives null and counts those whose kind
  // matches, so an object with no primitives counts 0.
  static int PrimCount(const DisplayObject* o, uint8_t kind) {
    int n = 0;
    for (const DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) n += p->kind == kind;
    return n;
  }
  // A null object counts as dead. Otherwise the object must be in use and not yet destroyed.
  static bool Alive(const DisplayObject* o) { return o && o->inUse && !o->destroyed; }
};

// Ids 100 to 110 are eleven emitters for ten slots, so 100 to 109 fill slots 0 to 9 in order and
// 110 finds none. Releasing 104 frees slot 4, which is where 110 then lands as the first free
// slot.
TEST_F(MapExtrasTest, AtMostTenBuildingsAreTracked) {
  ResetTrackedEmitters();
  for (int32_t id = 100; id < 111; ++id) TrackEmitter(id, true);
  EXPECT_TRUE(EmittersFull());
  EXPECT_TRUE(IsEmitterTracked(109));
  EXPECT_FALSE(IsEmitterTracked(110)) << "no free slot";
  TrackEmitter(104, false);
  EXPECT_FALSE(EmittersFull());
  TrackEmitter(110, true);
  EXPECT_EQ(TrackedEmitterIds[4], 110) << "the first free slot";
}

// Each case gives animations, blood, type, level and nation, and the expected range [first, first
// + count). Level 4 and level 9 both give 398 to 399, so the level is clamped. Nation 5 at level 1
// gives 473 and at level 3 gives 474.
TEST_F(MapExtrasTest, TheSequenceIsGatedByOptionsLevelsAndNation) {
  struct Case {
    int animations, blood;
    int32_t type, level, nation;
    int32_t first, count;  // first 0: no sequence
  };
  const Case cases[] = {
      {1, 0, 0, 1, 0, 392, 2},  {1, 0, 0, 4, 1, 398, 2},  {1, 0, 0, 9, 1, 398, 2},  // level clamped
      {1, 0, 11, 1, 0, 472, 1}, {1, 0, 11, 2, 0, 0, 0},   {1, 0, 13, 1, 0, 0, 0},
      {1, 0, -1, 1, 0, 0, 0},   {1, 0, 0, 1, 5, 473, 1},  {1, 0, 0, 3, 5, 474, 1},  // native level - 1, at most 1
      {1, 0, 10, 2, 5, 0, 0},   {1, 1, 10, 2, 5, 492, 1}, {1, 0, 10, 1, 5, 492, 1},
      {1, 0, 12, 1, 5, 494, 1}, {0, 1, 0, 1, 0, 0, 0},
  };
  // Twelve seeds per case test every random pick. The count of main-generator draws must not
  // change, because the picks may only use gSecondRandom.
  const uint64_t mainDraws = MainRandomDraws();
  for (const Case& c : cases) {
    SetOption(kOptAnimations, c.animations);
    SetOption(kOptBlood, c.blood);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SeedRandom(&gSecondRandom, seed);
      const int32_t s = EmitterSequence(c.type, c.level, c.nation);
      // A first of 0 marks a case that must yield no sequence.
      if (c.first == 0) {
        EXPECT_EQ(s, 0) << c.type << "/" << c.level << "/" << c.nation;
      } else {
        EXPECT_TRUE(s >= c.first && s < c.first + c.count) << c.type << "/" << c.level << ": " << s;
      }
    }
  }
  EXPECT_EQ(MainRandomDraws(), mainDraws) << "only the second generator";
}

// At zoom 6 no building emitter is made, while zoom 8 makes one. Each of the three messages must
// kill it and free its tracking slot. The first process pass checks that the emitter survives an
// ordinary frame before the message arrives.
TEST_F(MapExtrasTest, EmittersDieWhenTheAnimationWrapsOrTheZoomChanges) {
  SetBuildingRow(0, 0, 1, 1, 1);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  AddBuilding(0x310, colony, 0, 1, 40 * 128, 40 * 128);
  MapSetZoom(6);
  EXPECT_EQ(CreateBuildingEmitter(0x310), nullptr) << "zoom 7 and 8 only";
  MapSetZoom(8);
  for (int32_t message : {kMsgAnimationWrapped, kMsgRefreshObject, kMsgDestroy}) {
    DisplayObject* o = CreateBuildingEmitter(0x310);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->kind, kEmitterKind);
    EXPECT_EQ(PrimCount(o, kPrimAnimation), 1);
    EXPECT_TRUE(IsEmitterTracked(0x310));
    RunObjectProcesses();
    EXPECT_TRUE(Alive(o));
    PostObjectMessage(o, message, 0);
    RunObjectProcesses();
    EXPECT_FALSE(Alive(o)) << message;
    EXPECT_FALSE(IsEmitterTracked(0x310)) << message;
  }
  // DestroyEmittersOf removes the emitter and its slot at once, with no process pass.
  DisplayObject* o = CreateBuildingEmitter(0x310);
  DestroyEmittersOf(0x310);
  EXPECT_FALSE(Alive(o));
  EXPECT_FALSE(IsEmitterTracked(0x310));
}

// A site emitter is made but takes no tracking slot, so every id stays -1. Type 17 has no
// animation and yields null.
TEST_F(MapExtrasTest, SiteEmittersAreNotTracked) {
  SiteTable& table = GetSiteTable();
  table.count = 1;
  table.sites[0] = SiteRecord{};
  table.sites[0].type = 6;
  table.sites[0].x[0] = 50;
  table.sites[0].y[0] = 50;
  MapSetZoom(7);
  DisplayObject* o = CreateSiteEmitter(0);
  ASSERT_NE(o, nullptr);
  for (int32_t id : TrackedEmitterIds) EXPECT_EQ(id, -1);
  table.sites[0].type = 17;  // no animation
  EXPECT_EQ(CreateSiteEmitter(0), nullptr);
  // The site table goes back to empty so later tests see no sites.
  table.count = 0;
}

// Sixteen buildings compete for ten slots. Over 4000 steps the countdown stays between 1 and 113
// and the tracked count never passes 10. It reaches 10, and exactly ten emitter objects live at
// the end.
TEST_F(MapExtrasTest, TheStepStartsAtMostTenBuildingEmitters) {
  SeeAll(0);
  SetBuildingRow(0, 0, 1, 1, 1);
  MapSetZoom(8);
  MapScrollToCell(40, 40);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  // i % 4 picks columns 38 to 41 and i / 4 picks rows 38 to 41. For example, i = 5 lands on cell
  // (39, 39).
  for (int32_t i = 0; i < 16; ++i) AddBuilding(0x310 + i, colony, 0, 1, (38 + i % 4) * 128, (38 + i / 4) * 128);
  SeedRandom(&gSecondRandom, 77);
  int most = 0;
  for (int frame = 0; frame < 4000; ++frame) {
    MapEmitterStep();
    const int32_t countdown = EmitterCountdown();
    ASSERT_TRUE(countdown >= 1 && countdown <= 113) << countdown;
    int tracked = 0;
    for (int32_t id : TrackedEmitterIds) tracked += id != -1;
    most = std::max(most, tracked);
  }
  EXPECT_EQ(most, 10);
  EXPECT_EQ(CountObjectsOfKind(kEmitterKind), 10);
}

// The point (20*128+5, 20*128+70) divides by 128 to cell (20, 20), so the terrain just set decides
// each case.
TEST_F(MapExtrasTest, UnitPlacementFollowsTheTerrain) {
  struct Case {
    int32_t terrain, unitClass;
    bool allowed;
  };
  for (const Case& c : {Case{1, 0, true}, Case{4, 0, false}, Case{4, 1, true}, Case{0x0c, 3, true},
                        Case{1, 2, false}, Case{3, 6, false}}) {
    SetCellTerrain(c.terrain, 20, 20);
    EXPECT_EQ(CanPlaceUnitAt(20 * 128 + 5, 20 * 128 + 70, c.unitClass), c.allowed) << c.terrain << "/" << c.unitClass;
  }
  // Kind 1 gives an animated cursor playing sequence 499, kind 0 of class 2 gives a still sprite,
  // and kind 9 gives none.
  const DrawPrim* standing = PlacementCursorSprite(1, 0, 0);
  ASSERT_NE(standing, nullptr);
  EXPECT_EQ(standing->kind, kPrimAnimation);
  const SequenceId sequence = standing->anim.sequence;
  EXPECT_EQ(sequence, SequenceId(499));
  const DrawPrim* settler = PlacementCursorSprite(0, 2, 0);
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(settler->kind, kPrimSprite);
  EXPECT_EQ(PlacementCursorSprite(9, 0, 0), nullptr);
}

// The view sits at cell 90 while the colony is at 40, so the placement is refused. Over 8 frames
// the cursor sprite shows in 4 of them, which is the blink. The refusal also writes and renews the
// tip.
TEST_F(MapExtrasTest, ARefusedPlaceBlinksAndTheTipTellsWhy) {
  SeeAll(0);
  SetBuildingRow(0, 3, 1, 1, 1);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  SelectedColonyId = colony->GetId();
  MapScrollToCell(90, 90);  // far outside the colony's radius
  PlacementType = 3;
  TargetClickArmed = 1;
  PlacementCursorPointer(PointValue(Point{320, 240}));
  int shown = 0;
  for (int frame = 0; frame < 8; ++frame) {
    RunObjectProcesses();
    shown += PrimCount(PlacementCursorObject(), kPrimSprite);
  }
  EXPECT_EQ(shown, 4) << "two frames of four";
  EXPECT_STRNE(LastMapTip(), "") << "the refusal's text";
  EXPECT_TRUE(MapTipRenewed());
  TargetClickArmed = 0;
}

// Once the place is chosen (or the choice given up) the check's text leaves the tip line,
// unless another text has taken the line meanwhile.
TEST_F(MapExtrasTest, ThePlacementTextLeavesTheTipOnceNoPlaceIsBeingChosen) {
  SeeAll(0);
  SetBuildingRow(0, 3, 1, 1, 1);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  SelectedColonyId = colony->GetId();
  MapScrollToCell(40, 40);
  PlacementType = 3;
  // Disarming the target click clears the check's own text to "", but a text shown by ShowMapTip
  // in between stays on the tip line.
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced);
    TargetClickArmed = 1;
    PlacementCursorPointer(PointValue(Point{320, 240}));
    RunObjectProcesses();
    ASSERT_STRNE(LastMapTip(), "");
    if (replaced) ShowMapTip("The farm stands");
    TargetClickArmed = 0;
    RunObjectProcesses();
    EXPECT_STREQ(LastMapTip(), replaced ? "The farm stands" : "");
  }
}

// The cursor snaps to the corner of a cell, wx / 128 * 128. For example, 5000 becomes 39 * 128 =
// 4992. Only editor 0 with type 0 pins it to the founding cell (42, 43).
TEST_F(MapExtrasTest, WhileAColonyFoundingWaitsTheCursorStaysOnItsCell) {
  SeeAll(0);
  MapScrollToCell(60, 60);
  SetOrderTargetCell(42, 43);
  struct Case {
    int32_t editor, type;
    bool onFoundingCell;  // else on the corner of the pointer's cell
  };
  for (const Case& c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 3, false}}) {
    SCOPED_TRACE(std::to_string(c.editor) + "/" + std::to_string(c.type));
    SetScenarioEditMode(c.editor);
    PlacementType = c.type;
    TargetClickArmed = 1;
    for (const Point p : {Point{320, 240}, Point{150, 330}}) {
      PlacementCursorPointer(PointValue(p));
      RunObjectProcesses();
      int32_t wx = p.x, wy = p.y;
      MapScreenToWorld(&wx, &wy);
      if (c.onFoundingCell) wx = 42 * 128, wy = 43 * 128;
      const DisplayObject* cursor = PlacementCursorObject();
      ASSERT_NE(cursor, nullptr);
      EXPECT_EQ(cursor->x, wx / 128 * 128) << p.x;
      EXPECT_EQ(cursor->y, wy / 128 * 128) << p.y;
    }
  }
  TargetClickArmed = 0;
  SetScenarioEditMode(0);
}

// The route-line object is found by scanning every object slot for a live, screen-fixed object of
// kind 0, and the last match wins.
TEST_F(MapExtrasTest, RouteLinesOnlyWhileADragTargetIsSet) {
  SeeAll(0);
  Unit* u = AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 40 * 128 + 64);
  u->flags |= kThingSelected;
  MapScrollToCell(40, 40);
  Frame();
  DisplayObject* lines = nullptr;
  for (int i = 0; i < kObjectCount; ++i)
    if (Alive(ObjectAt(i)) && ObjectAt(i)->screenFixed && ObjectAt(i)->kind == 0) lines = ObjectAt(i);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(PrimCount(lines, kPrimLine), 0);
  // Setting a drag point makes two line primitives for the one selected unit. The point (-1, -1)
  // means no drag, and the lines go away.
  MapDragPoint = Point{100, 100};
  RunObjectProcesses();
  EXPECT_EQ(PrimCount(lines, kPrimLine), 2);
  MapDragPoint = Point{-1, -1};
  RunObjectProcesses();
  EXPECT_EQ(PrimCount(lines, kPrimLine), 0);
}

// The tip compares text by contents. An equal text from another buffer returns the same object and
// keeps its primitive chain.
TEST_F(MapExtrasTest, TheTipChangesOnlyWithItsText) {
  char text[] = "A place on the river";
  DisplayObject* tip = ShowMapTip(text);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->kind, kMapTipKind);
  EXPECT_EQ(PrimCount(tip, kPrimBox), 1);
  EXPECT_EQ(PrimCount(tip, kPrimText), 1);
  const DrawPrim* first = ObjectPrims(tip);
  std::string copy = text;
  EXPECT_EQ(ShowMapTip(copy.c_str()), tip);
  EXPECT_EQ(ObjectPrims(tip), first) << "equal text: nothing rebuilt";
  EXPECT_TRUE(MapTipRenewed());
  // ShowMapTip sets the renewed flag and MapTipFrameEnd clears it. A frame alone leaves the text
  // in place.
  MapTipFrameEnd();
  EXPECT_FALSE(MapTipRenewed());
  Frame();
  EXPECT_EQ(PrimCount(tip, kPrimText), 1) << "the tip stays until replaced";
  // Null and "" both empty the text but keep the box. Only "" counts as a renewal.
  for (const char* empty : {static_cast<const char*>(nullptr), ""}) {
    ShowMapTip("something");
    MapTipFrameEnd();
    ShowMapTip(empty);
    EXPECT_EQ(PrimCount(tip, kPrimBox), 1);
    EXPECT_EQ(PrimCount(tip, kPrimText), 0);
    EXPECT_EQ(MapTipRenewed(), empty != nullptr);
    MapTipFrameEnd();
  }
  // Outside the map mode ShowMapTip returns null. After Enter a fresh box exists even when asked
  // for null.
  SetGameMode(0, 0);
  EXPECT_EQ(ShowMapTip("outside"), nullptr);
  // A new screen gets a new box, even for the text the old one showed.
  Enter();
  DisplayObject* again = ShowMapTip(nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(Alive(again));
  EXPECT_EQ(PrimCount(again, kPrimBox), 1);
  EXPECT_EQ(PrimCount(again, kPrimText), 0);
}
}  // namespace

namespace {
// The generated sprite data holds every emitter sequence with its frames in the animation
// groups, and every table entry names one of them.
TEST_F(MapExtrasTest, TheGeneratedDataHoldsTheEmitterAnimations) {
  // The check requires each frame of a sequence to hold one entry. Its sprite id carries the group
  // in the high 16 bits and the index in the low 16. The group must be 40 or 46. The group's copy
  // at each level, group + 46 * level (for example 40 + 92 = 132), must count at least index
  // sprites.
  ASSERT_EQ(SpritesInit(0), 0);
  const auto check = [](int32_t n) {
    const int frames = SequenceFrameCount(n);
    EXPECT_GT(frames, 1) << n;
    for (int f = 0; f < frames; ++f) {
      int count = 0;
      const SequenceEntry* entries = nullptr;
      ASSERT_EQ(GetSequenceFrame(n, f, &count, &entries, nullptr, nullptr), 0) << n;
      ASSERT_EQ(count, 1) << n;
      const int group = int(entries[0].sprite >> 16), index = int(entries[0].sprite & 0xffff);
      EXPECT_TRUE(group == 40 || group == 46) << n;
      // Loaded at the detail levels the emitters play at.
      for (int level : {1, 2}) {
        EXPECT_GE(SpriteGroupCount(group + 46 * level), index) << n << " level " << level;
      }
    }
  };
  for (int32_t n = 392; n <= 494; ++n) check(n);
  for (int32_t n = 611; n <= 631; ++n) check(n);
  SpritesShutdown();
  // Blood is switched on so that blood-gated picks are included. Every nonzero sequence returned
  // must then fall in 392 to 494.
  SetOption(kOptBlood, 1);
  for (int32_t nation : {0, 5})
    for (int32_t type = 0; type <= 12; ++type)
      for (int32_t level = 1; level <= 4; ++level)
        for (uint32_t seed = 0; seed < 8; ++seed) {
          SeedRandom(&gSecondRandom, seed);
          const int32_t s = EmitterSequence(type, level, nation);
          if (s) {
            EXPECT_TRUE(s >= 392 && s <= 494) << type << "/" << level << "/" << nation << ": " << s;
          }
        }
  // For each site type whose row has a nonzero first, first through first + count - 1 must lie
  // within 611 to 631. For example, first 620 with count 3 ends at 622.
  for (int32_t type = 6; type <= 30; ++type) {
    const SiteEmitterRow row = SiteEmitter(type);
    if (row.first == 0) continue;
    EXPECT_GE(row.first, 611);
    EXPECT_LE(row.first + row.count - 1, 631) << type;
  }
}
}  // namespace
