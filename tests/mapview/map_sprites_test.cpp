// The map's sprites and labels: heading tables, turning, sprite ids, lifecycles and lookups.
#include <gtest/gtest.h>

#include "engine/draw_prims.h"
#include "rules/host.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "tests/mapview/map_screen_fixture.h"

namespace {

// Each facing covers a range of headings, and one range can span the wrap from 255 to 0. With 8
// directions, headings 252 to 255 and 0 to 23 all give facing 7. With 16 directions, 243 to 255
// and 0 to 7 all give 13.
TEST(HeadingTables, BoundariesAndTheirWrap) {
  struct Case {
    int n, heading, facing;
  };
  const Case cases[] = {
      {1, 0, 0},    {1, 200, 0},  {2, 32, 1},   {2, 33, 0},   {2, 160, 0},  {2, 161, 1},
      {4, 13, 3},   {4, 14, 0},   {4, 179, 3},  {4, 178, 2},  {8, 0, 7},    {8, 23, 7},
      {8, 24, 0},   {8, 42, 0},   {8, 43, 1},   {8, 127, 3},  {8, 251, 6},  {8, 252, 7},
      {8, 255, 7},  {16, 28, 0},  {16, 36, 0},  {16, 37, 1},  {16, 243, 13}, {16, 255, 13},
      {16, 7, 13},  {16, 8, 14},  {16, 17, 14}, {16, 18, 15}, {16, 27, 15},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HeadingToFacing(c.heading, c.n), c.facing) << c.n << " directions, heading " << c.heading;
}

// The facings shown on the way from one facing to another, one step per frame.
std::vector<int> TurnPath(int from, int to) {
  // The path leaves out the start facing and ends on the target, so it is empty when both are
  // equal. The cap of 8 steps ends the loop even if TurnFacingStep never reaches the target.
  std::vector<int> path;
  int f = from;
  for (int i = 0; i < 8 && f != to; ++i) {
    f = TurnFacingStep(f, to);
    path.push_back(f);
  }
  return path;
}

TEST(UnitTurning, TheShortWayOneFacingPerFrame) {
  // From 0 to 5, going down through 7 and 6 takes three steps, while going up takes five, so the
  // short way is down.
  EXPECT_EQ(TurnPath(0, 5), (std::vector<int>{7, 6, 5}));
  EXPECT_EQ(TurnPath(0, 3), (std::vector<int>{1, 2, 3}));
  // This turn crosses from 7 to 0.
  EXPECT_EQ(TurnPath(6, 1), (std::vector<int>{7, 0, 1}));
  EXPECT_EQ(TurnPath(2, 2), (std::vector<int>{}));
  // Stopping turns toward facing 4 first, then stands.
  EXPECT_EQ(TurnFacingStep(2, -1), 3);
  EXPECT_EQ(TurnFacingStep(4, -1), -1);
  // From standing (-1), turning toward 6 first shows 5, the same as a step from facing 4.
  EXPECT_EQ(TurnFacingStep(-1, 6), 5);
}

TEST(MapSpriteIds, UnitsBuildingsAndSites) {
  const SpriteDetail saved = SpriteDetailLevel;
  // The second field offsets the building and site blocks (39 + 138, 45 + 138), and the third
  // offsets the unit block (41 + 92).
  SpriteDetailLevel = SpriteDetail{3, 138, 92, 2, 1};  // zoom 5 or less
  EXPECT_EQ(NamedUnitSpriteId(0, 1, false), MakeSpriteId(41 + 92, 1));
  // Unit frames rise by 8 per level: level 1 gives 1, level 2 gives 9, level 3 gives 17. Level 9
  // gives 25, the same frame as level 4.
  EXPECT_EQ(NamedUnitSpriteId(0, 3, false), MakeSpriteId(41 + 92, 17));
  EXPECT_EQ(NamedUnitSpriteId(0, 9, false), MakeSpriteId(41 + 92, 25));
  EXPECT_EQ(NamedUnitSpriteId(0, 1, true), MakeSpriteId(41 + 92, 33));
  EXPECT_EQ(NamedUnitSpriteId(0, 4, true), MakeSpriteId(41 + 92, 41));
  struct B {
    int type, level, nation, frame;
  };
  // Levels outside 1 to 4 land on the end frames: level 9 gives level 4's frame 4, and level 0
  // gives level 1's frame 1.
  const B buildings[] = {
      {0, 1, 0, 1},   {0, 4, 0, 4},   {0, 9, 0, 4},  {0, 0, 0, 1},   {3, 2, 0, 34},  {0, 1, 5, 42},
      {0, 2, 5, 43},  {0, 3, 5, 3},   {6, 1, 5, 46}, {11, 4, 0, 41}, {11, 3, 5, 62}, {12, 4, 5, 63},
      {12, 1, 0, 63}, {10, 2, 0, 6},
  };
  for (const B& b : buildings)
    EXPECT_EQ(BuildingSpriteId(b.type, b.level, b.nation), MakeSpriteId(39 + 138, uint32_t(b.frame)))
        << b.type << " " << b.level << " " << b.nation;
  // A type outside 0 to 12 has no sprite, so the id is 0.
  EXPECT_EQ(BuildingSpriteId(13, 1, 0), 0u);
  EXPECT_EQ(BuildingSpriteId(-1, 1, 0), 0u);
  const std::pair<int, int> sites[] = {{6, 1}, {15, 10}, {16, 14}, {17, 11}, {27, 25}, {28, 22}, {30, 24}};
  for (auto [type, frame] : sites) EXPECT_EQ(SiteSpriteId(type), MakeSpriteId(45 + 138, uint32_t(frame))) << type;
  // Only site types 6 to 30 have sprites.
  EXPECT_EQ(SiteSpriteId(5), 0u);
  EXPECT_EQ(SiteSpriteId(31), 0u);
  // With every detail field at 0, the ids use the blocks without an offset.
  SpriteDetailLevel = SpriteDetail{0, 0, 0, 0, 0};
  EXPECT_EQ(BuildingSpriteId(0, 1, 0), MakeSpriteId(39, 1));
  EXPECT_EQ(NamedUnitSpriteId(0, 2, false), MakeSpriteId(41, 9));
  SpriteDetailLevel = saved;
}

TEST(MapSpriteIds, SequencesAndOwnerFlags) {
  struct S {
    int unitClass;
    bool native;
    int base;
  };
  // Classes 3 and 5 share base 509. A native class 1 starts 40 above the European one (539 against
  // 499).
  const S cases[] = {{1, false, 499}, {2, false, 519}, {3, false, 509}, {5, false, 509},
                     {6, false, 529}, {7, false, 498}, {1, true, 539},  {6, true, 569}};
  for (const S& c : cases) EXPECT_EQ(UnitSequenceBase(c.unitClass, c.native), c.base) << c.unitClass;
  // The flag sequence is 579 + 3 × colour, so seat 2 with colour 4 gives 591. The native owner and
  // seat 7 both get 609.
  GetSeatColours()[2] = 4;
  EXPECT_EQ(OwnerFlagSequence(2), 579 + 12);
  EXPECT_EQ(OwnerFlagSequence(kNativeOwner), 579 + 30);
  EXPECT_EQ(OwnerFlagSequence(7), 579 + 30);
}

using MapSpriteTest = MapScreenTest;

TEST_F(MapSpriteTest, AUnitThatBoardsLosesItsSpriteAndGetsANewOneWhenItLands) {
  SeeAll(0);
  AddShip(0x200, 1, 30 * 128 + 64, 30 * 128 + 64);
  Unit* u = AddUnitOf(0x100, 1, 1, 31 * 128 + 64, 30 * 128 + 64);
  Enter();
  Frame();
  DisplayObject* first = FindThingObject(0x100);
  ASSERT_NE(first, nullptr);
  // After boarding, two frames remove the sprite, and bit 0 of viewFlags clears with it. One frame
  // after landing, the sprite and the bit are back.
  u->SetContainer(0x200);
  Frame();
  Frame();
  EXPECT_EQ(FindThingObject(0x100), nullptr);
  EXPECT_EQ(u->viewFlags & 1, 0);
  u->SetContainer(kNoThing);
  Frame();
  EXPECT_NE(FindThingObject(0x100), nullptr);
  EXPECT_EQ(u->viewFlags & 1, 1);
}

TEST_F(MapSpriteTest, AStoppedUnitStandsAndAClassZeroUnitKeepsItsFacing) {
  SeeAll(0);
  Unit* walker = AddUnitOf(0x100, 1, 1, 31 * 128 + 64, 30 * 128 + 64);
  Unit* settler = AddUnitOf(0x101, 0, 1, 35 * 128 + 64, 30 * 128 + 64);
  // Both units start on facing 0. The walker has no target, so it turns toward facing 4 and then
  // stands. That takes at most five steps, so six frames are enough. The class-0 settler never
  // turns.
  walker->heading = settler->heading = 30;  // facing 0
  Enter();
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(UnitSpriteFacing(FindThingObject(0x100)), -1);
  EXPECT_EQ(UnitSpriteFacing(FindThingObject(0x101)), 0);
}

TEST_F(MapSpriteTest, FindThingObjectNeverAnswersASiteObject) {
  SeeAll(0);
  SiteTable& table = GetSiteTable();
  table.count = 5;
  table.sites[4].type = 8;
  table.sites[4].x[0] = 40;
  table.sites[4].y[0] = 40;
  Enter();
  // Site 4 and the unit added below share the number 4. The lookup must skip the site's object and
  // find only the unit's sprite.
  ASSERT_NE(CreateSiteAnimation(4), nullptr);
  Frame();
  EXPECT_EQ(FindThingObject(4), nullptr);
  AddUnitOf(4, 1, 1, 31 * 128 + 64, 30 * 128 + 64);
  Frame();
  DisplayObject* o = FindThingObject(4);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->kind, kUnitSpriteKind);
  ClearSiteTable();
}

TEST_F(MapSpriteTest, DecorationGivesObjectsOnlyToSeenBuildingsLabelsAndSites) {
  SetBuildingRow(0, 0, 1, 1, 1);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  // Building positions are in world units, 128 per cell, so these buildings stand in cells (40,
  // 40) and (90, 90). Only cell (40, 40) is seen.
  Building* seen = Add<Building>(kKindBuilding, 0x310, 0, 40 * 128, 40 * 128, colony->GetId());
  Building* hidden = Add<Building>(kKindBuilding, 0x311, 0, 90 * 128, 90 * 128, colony->GetId());
  seen->level = hidden->level = 1;
  SetCellSeen(0, 40, 40);
  SetCellSeen(0, 50, 50);
  MapLabel* labels = GetMapLabels();
  std::strcpy(labels[3].name, "Harbour");
  labels[3].x = 50 * 128;
  labels[3].y = 50 * 128;
  std::strcpy(labels[4].name, "Far");
  labels[4].x = 100 * 128;
  labels[4].y = 100 * 128;
  SiteTable& table = GetSiteTable();
  table.count = 2;
  table.sites[0].type = 9;
  table.sites[0].x[0] = table.sites[0].y[0] = 50;
  table.sites[1].type = 9;
  table.sites[1].x[0] = table.sites[1].y[0] = 120;
  Enter();
  Frame();
  EXPECT_NE(FindThingObject(0x310), nullptr);
  EXPECT_EQ(FindThingObject(0x311), nullptr);
  EXPECT_EQ(CountObjectsOfKind(kMapLabelKind), 1);
  EXPECT_EQ(CountObjectsOfKind(kSiteObjectKind), 1);
  // Decoration marks what it placed: a label gets flag 1, and a site gets its marker attribute
  // set.
  EXPECT_EQ(labels[3].flag, 1);
  EXPECT_EQ(labels[4].flag, 0);
  EXPECT_EQ(GetSiteAttr(0, kSiteAttrMarker), 1);
  EXPECT_EQ(GetSiteAttr(1, kSiteAttrMarker), 0);
  // Nothing more without a request.
  SetCellSeen(0, 90, 90);
  Frame();
  EXPECT_EQ(FindThingObject(0x311), nullptr);
  RulesHooks().RefreshMapMarkers();
  Frame();
  EXPECT_NE(FindThingObject(0x311), nullptr);
  ClearSiteTable();
  ClearMapLabels();
}

TEST_F(MapSpriteTest, AtZoomThreeAndBelowDecorationsDrawNothingButStay) {
  SetBuildingRow(0, 0, 1, 1, 1);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 40 * 128);
  Building* b = Add<Building>(kKindBuilding, 0x310, 0, 40 * 128, 40 * 128, colony->GetId());
  b->level = 1;
  SeeAll(0);
  MapLabel* labels = GetMapLabels();
  std::strcpy(labels[0].name, "Bay");
  labels[0].x = labels[0].y = 41 * 128;
  Enter();
  MapSetZoom(5);
  Frame();
  DisplayObject* building = FindThingObject(0x310);
  ASSERT_NE(building, nullptr);
  EXPECT_NE(ObjectPrims(building), nullptr);
  MapSetZoom(3);
  Frame();
  // At zoom 3, the same building object stays in place but has no draw primitives.
  EXPECT_EQ(FindThingObject(0x310), building);
  EXPECT_EQ(ObjectPrims(building), nullptr);
  EXPECT_EQ(CountObjectsOfKind(kMapLabelKind), 1);
  // Every live label object must have dropped its primitives too, not only the building.
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    if (o && o->inUse && !o->destroyed && o->kind == kMapLabelKind) {
      EXPECT_EQ(ObjectPrims(o), nullptr);
    }
  }
  ClearMapLabels();
}

}  // namespace
