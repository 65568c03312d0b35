/*
 * Tests the site table: climbing to local tops, finding peaks, high areas and rivers, and deciding
 * site owners. It also covers yields and bonuses for a seat, the bounds checks of the attribute
 * accessors, template lookup, the search for a nearby thing and the marking of site cells.
 * SitesTest builds on ModelTest, so units can be registered with AddUnit. AddPlaced writes site
 * records straight into the table and sets their attributes through SetSiteAttr. The last test
 * checks the placed sites on finished worlds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/type_tables.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "tests/model/model_fixture.h"
#include "tests/rules/world_fixture.h"

namespace {

// A lowland map at height 0 with an empty site table, and a registry for things.
class SitesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ClearMap();
    ClearSiteTable();
  }
  void TearDown() override {
    ClearSiteTable();
    ModelTest::TearDown();
  }
  // A cone of highland with its top at (cx, cy).
  static void Cone(int32_t cx, int32_t cy, int32_t top) {
    // Each cell's height is top minus its Chebyshev distance from the centre. Only cells this
    // raises are changed, so overlapping cones keep the higher value. For example, with a top of
    // 20 at (50, 50), cell (45, 47) gets 20 - 5 = 15.
    for (int32_t y = cy - top; y <= cy + top; ++y)
      for (int32_t x = cx - top; x <= cx + top; ++x) {
        if (!IsOnMap(x, y)) continue;
        const int32_t h = top - std::max(std::abs(x - cx), std::abs(y - cy));
        if (h > GetCellHeight(x, y)) {
          SetCellHeight(h, x, y);
          SetCellTerrain(kClassHighland, x, y);
        }
      }
  }
  static int32_t CountType(uint8_t type) {
    int32_t n = 0;
    for (int32_t i = 0; i < GetSiteTable().count; ++i) n += GetSiteTable().sites[i].type == type;
    return n;
  }
  // A placed site at a cell with its attributes.
  static int32_t AddPlaced(uint8_t type, int32_t x, int32_t y, int32_t radius, int32_t peak,
                           int32_t falloff, int32_t owner) {
    SiteTable& t = GetSiteTable();
    // Appends the new site at the current count and returns its index.
    const int32_t i = t.count++;
    SiteRecord& s = t.sites[i];
    s = SiteRecord{};
    s.type = type;
    s.namer = kSiteUndiscovered;
    s.value = 100;
    s.count = 1;
    s.x[0] = uint8_t(x);
    s.y[0] = uint8_t(y);
    SetSiteAttr(i, kSiteAttrRadius, radius);
    SetSiteAttr(i, kSiteAttrPeak, peak);
    SetSiteAttr(i, kSiteAttrFalloff, falloff);
    SetSiteAttr(i, kSiteAttrOwner, owner);
    return i;
  }
};

// Puts y in the high 16 bits and x in the low 16 bits. For example, (50, 50) packs to 50 * 65536 +
// 50 = 3276850.
int32_t Pack(int32_t x, int32_t y) { return y << 16 | x; }

TEST_F(SitesTest, ClimbingReachesTheLocalTopAndStopsAtAClaimedCell) {
  Cone(50, 50, 20);
  EXPECT_EQ(ClimbToPeak(45, 47), Pack(50, 50));
  EXPECT_EQ(ClimbToPeak(50, 50), Pack(50, 50));
  // Off-map starts in either axis give 0.
  EXPECT_EQ(ClimbToPeak(-1, 10), 0);
  EXPECT_EQ(ClimbToPeak(10, 256), 0);
  // A step of four cells is seen through the wider square.
  SetCellHeight(3, 100, 100);
  SetCellHeight(5, 104, 100);
  EXPECT_EQ(ClimbToPeak(100, 100), Pack(104, 100));
  // Once the top is flagged as a site, the climb returns 0.
  GetCellRef(50, 50)[kCellFlags] |= kCellSite;
  EXPECT_EQ(ClimbToPeak(45, 47), 0);
}

TEST_F(SitesTest, PeaksBecomeSitesAndOnlyClustersOfThreeMakeAHighArea) {
  Cone(60, 60, 20);
  Cone(72, 60, 18);  // within 15 cells of the first
  Cone(160, 160, 16);
  FindHeightFeatures();
  // Each top becomes a peak, but two peaks near each other are not enough for a high area.
  EXPECT_EQ(CountType(kSitePeak), 3);
  EXPECT_EQ(CountType(kSiteHighArea), 0);
  const SiteRecord& first = GetSiteTable().sites[0];
  // A peak's value is ten times its height.
  EXPECT_EQ(first.value, GetCellHeight(first.x[0], first.y[0]) * 10);
  EXPECT_EQ(first.namer, kSiteUndiscovered);

  ClearSiteTable();
  Cone(66, 72, 17);  // a third peak near both
  FindHeightFeatures();
  EXPECT_EQ(CountType(kSitePeak), 4);
  ASSERT_EQ(CountType(kSiteHighArea), 1);
  // The high area is appended after the four peaks, so it sits at index 4. Its value sums the
  // three peak heights: 55 * 10 = 550.
  const SiteRecord& area = GetSiteTable().sites[4];
  EXPECT_EQ(area.type, kSiteHighArea);
  EXPECT_EQ(area.count, 3);
  EXPECT_EQ(area.value, (20 + 18 + 17) * 10);
}

TEST_F(SitesTest, AHighlandBelowTheMeanHeightGivesNoPeak) {
  for (int32_t y = 20; y < 120; ++y)
    for (int32_t x = 20; x < 230; ++x) SetCellHeight(30, x, y);  // lowland, high
  Cone(150, 180, 20);  // its top is below the mean of about 29
  FindHeightFeatures();
  EXPECT_EQ(GetSiteTable().count, 0);
}

TEST_F(SitesTest, ARiverNeedsMoreThanTenStepsToBecomeASite) {
  // Length 10 makes no site. Length 11 gives a value of 110 and a count of 1 + 11 / 5 = 3, and
  // length 23 gives 230 and 5.
  for (int32_t length : {10, 11, 23}) {
    ClearSiteTable();
    ClearMap();
    for (int32_t x = 50; x < 50 + length; ++x) SetCellTerrain(kClassRiver | 0x08, x, 80);
    // The ocean cell ends the river.
    SetCellTerrain(kClassOcean, 50 + length, 80);
    FindRiverFeatures();
    if (length == 10) {
      EXPECT_EQ(GetSiteTable().count, 0);
      continue;
    }
    ASSERT_EQ(GetSiteTable().count, 1) << length;
    const SiteRecord& s = GetSiteTable().sites[0];
    EXPECT_EQ(s.type, kSiteRiver);
    EXPECT_EQ(s.value, length * 10);
    EXPECT_EQ(s.count, 1 + length / 5);
    EXPECT_EQ(s.x[0], 50);
    EXPECT_EQ(s.x[1], 55);
  }
}

TEST_F(SitesTest, TheOwnerIsWhoeverStandsNextToTheSiteOrElseItsNamer) {
  const int32_t site = AddPlaced(6, 40, 40, 5, 20, 2, 0);
  // No unit is near and the site is undiscovered, so it has no owner.
  UpdateSiteOwners();
  EXPECT_EQ(GetSiteAttr(site, kSiteAttrOwner), kSiteOwnerNobody);
  GetSiteTable().sites[site].namer = 4;
  UpdateSiteOwners();
  EXPECT_EQ(GetSiteAttr(site, kSiteAttrOwner), 4);
  // Unit positions are in 128ths of a cell, so 41 * 128 is cell 41.
  AddUnit(5, 41 * 128, 41 * 128, kNoThing, 2);  // two cells away
  UpdateSiteOwners();
  EXPECT_EQ(GetSiteAttr(site, kSiteAttrOwner), 2);
  AddUnit(6, 40 * 128 + 60, 38 * 128, kNoThing, 3);
  UpdateSiteOwners();
  // Units of two seats near the same site make it contested.
  EXPECT_EQ(GetSiteAttr(site, kSiteAttrOwner), kSiteOwnerContested);
  AddPlaced(7, 100, 100, 5, 20, 2, 0);
  AddUnit(7, 103 * 128, 100 * 128, kNoThing, 1);  // three cells away
  UpdateSiteOwners();
  // Index 1 is the second site: its only unit, three cells away, is too far to claim it.
  EXPECT_EQ(GetSiteAttr(1, kSiteAttrOwner), kSiteOwnerNobody);
}

TEST_F(SitesTest, YieldsCountTheSeatsOwnSeenSitesInRange) {
  // A type 13 site at (50, 50) with radius 5, peak 30 and falloff 4, owned by seat 2. At x = 52
  // the yield is 30 - 2 * 4 = 22.
  AddPlaced(13, 50, 50, 5, 30, 4, 2);
  // Seat 2 sees only row 50 from x = 40 to 59.
  for (int32_t x = 40; x < 60; ++x) SetCellSeen(2, x, 50);
  struct Case {
    int32_t group, x, seat, want;
  };
  const Case cases[] = {
      {0, 52, 2, 22}, {1, 52, 2, 22}, {2, 52, 2, 0},  // type 13 counts for groups 0 and 1
      {0, 52, 3, 0},                                  // another seat's site
      {0, 52, -1, 22},                                // no seat: every site counts
      {0, 56, 2, 0},                                  // beyond the radius
      {0, 50, 2, 30},                                 // the site's own cell
  };
  for (const Case& c : cases)
    EXPECT_EQ(SiteYieldAt(c.group, c.x, 50, c.seat), c.want) << c.group << " " << c.x << " " << c.seat;
  EXPECT_EQ(SiteYieldAt(0, 52, 51, 2), 0);  // a cell the seat has not seen
  EXPECT_EQ(SiteYieldForBuilding3(52, 50, 2), 22);
  EXPECT_EQ(SiteYieldForBuilding4(52, 50, 2), 22);
  AddPlaced(10, 50, 53, 4, 10, 4, 2);  // falloff passes the peak at distance 3
  // The yield bottoms out at 0 rather than going negative.
  EXPECT_EQ(SiteYieldForBuilding6(50, 50, 2), 0);
  AddPlaced(29, 200, 200, 1, 0, 0, 2);
  // The type 29 site lies far out of range, yet it still adds its 25.
  EXPECT_EQ(SiteYieldAt(0, 52, 50, 2), 22 + 25);
  EXPECT_EQ(SiteBonusType29(2), 25);
  AddPlaced(26, 48, 50, 3, 12, 3, 2);
  // With peak 12 and falloff 3, the type 26 site yields 12 - 2 * 3 = 6 at a distance of 2.
  EXPECT_EQ(SiteYieldType26(50, 50, 2), 6);
}

TEST_F(SitesTest, AccessorsRefuseBadArgumentsAndBonusesCountOwnedSites) {
  AddPlaced(27, 20, 20, 1, 0, 0, 1);
  AddPlaced(27, 40, 20, 1, 0, 0, 1);
  const int32_t t28 = AddPlaced(28, 60, 20, 1, 0, 0, 1);
  SetSiteAttr(t28, kSiteAttrType28, 2);
  AddPlaced(30, 80, 20, 1, 0, 0, 1);
  // With four sites, indexes -1 and 4 are out of range, as is attribute 7; a read then gives 0. A
  // setter returns 0 when it refuses and 1 when it stores.
  EXPECT_EQ(GetSiteAttr(-1, 0), 0);
  EXPECT_EQ(GetSiteAttr(4, 0), 0);
  EXPECT_EQ(GetSiteAttr(0, 7), 0);
  EXPECT_EQ(SetSiteAttr(4, 0, 9), 0);
  EXPECT_EQ(SetSiteAttr(0, -1, 9), 0);
  EXPECT_EQ(SetSiteAttr(0, 6, 9), 1);
  EXPECT_EQ(SiteBonusType27(1), 10);
  EXPECT_EQ(SiteBonusType27(2), 0);
  // Only a type 28 site whose attribute matches the asked value is counted.
  EXPECT_EQ(CountSitesType28(1, 2), 1);
  EXPECT_EQ(CountSitesType28(1, 0), 0);
  // The type 30 bonus halves with the second argument: 4, 2 and 1 for arguments 0 to 2, and 0 from
  // 3 on.
  EXPECT_EQ(SiteBonusType30(1, 0), 4);
  EXPECT_EQ(SiteBonusType30(1, 1), 2);
  EXPECT_EQ(SiteBonusType30(1, 2), 1);
  EXPECT_EQ(SiteBonusType30(1, 3), 0);
  EXPECT_EQ(SiteBonusType30(1, 9), 0);
}

TEST_F(SitesTest, TemplatesAreLookedUpByType) {
  // Row 0 gives type 6 followed by six values, and row 1 ends the table. A lookup past the sixth
  // value, or of a type not listed, gives -1.
  gSiteTemplates[0][0] = 6;
  for (int32_t c = 0; c < 6; ++c) gSiteTemplates[0][1 + c] = 10 + c;
  gSiteTemplates[1][0] = kSiteTemplateEnd;
  EXPECT_EQ(GetSiteTemplate(6, 0), 10);
  EXPECT_EQ(GetSiteTemplate(6, 5), 15);
  EXPECT_EQ(GetSiteTemplate(6, 6), -1);
  EXPECT_EQ(GetSiteTemplate(27, 0), -1);
}

TEST_F(SitesTest, AThingIsFoundWithinTheRadiusAndAnOverflowingSquareCountsAsFarAway) {
  // Registers thing 9 at (1000, 1000). A distance equal to the radius still counts as found.
  AddUnit(9, 1000, 1000);
  EXPECT_EQ(FindThingNear(1100, 1000, 100), 9);
  EXPECT_EQ(FindThingNear(1100, 1000, 99), kNoThing);
  // With 60000 added on both axes, the squared distance of 2 * 60000² = 7.2 billion is beyond
  // INT_MAX.
  EXPECT_EQ(FindThingNear(1000 + 60000, 1000 + 60000, 99999), kNoThing);
  EXPECT_EQ(FindThingNear(1000 + 60000, 1000 + 60000, 100000), 9);
}

TEST_F(SitesTest, MarkingSetsTheFlagOnEverySiteCellAndClearsTheMarkers) {
  // Setting the marker lets the test check that MarkSiteCells clears it.
  const int32_t placed = AddPlaced(8, 30, 30, 3, 10, 1, 100);
  SetSiteAttr(placed, kSiteAttrMarker, 1);
  SiteTable& t = GetSiteTable();
  // A river site is written by hand with two points, so that both of its cells can be checked for
  // the flag.
  SiteRecord& river = t.sites[t.count++];
  river = SiteRecord{};
  river.type = kSiteRiver;
  river.count = 2;
  river.x[0] = 5;
  river.y[0] = 6;
  river.x[1] = 7;
  river.y[1] = 8;
  // A stray flag on a cell that holds no site is expected to be cleared.
  GetCellRef(90, 90)[kCellFlags] |= kCellSite;
  MarkSiteCells();
  EXPECT_TRUE(GetCellRef(30, 30)[kCellFlags] & kCellSite);
  EXPECT_TRUE(GetCellRef(5, 6)[kCellFlags] & kCellSite);
  EXPECT_TRUE(GetCellRef(7, 8)[kCellFlags] & kCellSite);
  EXPECT_FALSE(GetCellRef(90, 90)[kCellFlags] & kCellSite);
  EXPECT_EQ(GetSiteAttr(placed, kSiteAttrMarker), 0);
}

// Placed sites on finished worlds: the resources setting decides the passes, and with the
// richest setting an even number of passes places no bonus sites.
TEST_F(WorldTest, ResourcesDecideWhichSitesArePlaced) {
  struct Case {
    int16_t resources;
    int32_t scenario;
    bool anyPlaced;
    bool bonusSites;
  };
  const Case cases[] = {{3, 0, false, false}, {3, 1, true, false}, {1, 0, true, true}};
  for (const Case& c : cases) {
    ResetWorld();
    ApplyWorldSettings({10, 50, 256, c.scenario, c.resources, 1, 0});
    GenerateWorld(7, nullptr);
    int32_t placed = 0, bonus = 0;
    const SiteTable& t = GetSiteTable();
    for (int32_t i = 0; i < t.count; ++i) {
      const SiteRecord& s = t.sites[i];
      placed += s.type >= kFirstPlacedSite;
      // Types from 27 up count as bonus sites.
      bonus += s.type >= 27;
      if (s.type < kFirstPlacedSite) continue;
      EXPECT_EQ(s.count, 1);
      EXPECT_EQ(s.value, 100);
      // A placed site's x stays between 10 and 245.
      EXPECT_GE(s.x[0], 10);
      EXPECT_LE(s.x[0], 245);
      for (int32_t j = 0; j < i; ++j) {
        if (t.sites[j].type < kFirstPlacedSite) continue;
        // Any two placed sites lie more than 10 cells apart, measured along x and y added
        // together.
        EXPECT_GT(std::abs(t.sites[j].x[0] - s.x[0]) + std::abs(t.sites[j].y[0] - s.y[0]), 10);
      }
    }
    EXPECT_EQ(placed > 0, c.anyPlaced) << c.resources << " " << c.scenario;
    EXPECT_EQ(bonus > 0, c.bonusSites) << c.resources << " " << c.scenario;
    // Natural features are found in every case, even when nothing is placed.
    EXPECT_GT(t.count - placed, 0);  // natural features were found
  }
}

}  // namespace
