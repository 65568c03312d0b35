/*
 * Tests for place naming and site discovery. Named places are queued as name-place commands and
 * applied at the turn update; a site is marked discovered once a seat has seen all its cells. Also
 * covers map labels for features and colonies, moving a label's cell, selecting a placed site and
 * showing its radius, finding the namers of the highest peak and longest river, and formatting
 * discovery messages. The fixture clears the map, the site, label and player tables, the economies
 * and posted messages, then registers three named seats. Sites are added straight into the global
 * table, and the commands are then queued or run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/site_naming.h"
#include "app/hooks.h"
#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/datalib.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "rules/host.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "tests/model/model_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/posted_messages.h"

namespace {

// Model host whose IsComputerPlayer is true for one seat only; the default of -1 matches no seat.
class NamingHost : public RecordingHost {
 public:
  int32_t computerSeat = -1;
  int32_t IsComputerPlayer(int32_t seat) override { return seat == computerSeat; }
};

// Notes the discovery windows the rules ask for; a computer seat names its site as in the game.
class DiscoveryHost : public RulesHost {
 public:
  struct Shown {
    int32_t siteIndex, x, y;
  };
  std::vector<Shown> shown;
  void ShowSiteDiscovery(int32_t siteIndex, int32_t x, int32_t y) override { shown.push_back({siteIndex, x, y}); }
  // Forwarding to the global NameSiteForAi lets a computer seat queue its name-place command at
  // discovery time, which the discovery test reads from the command buffer.
  void NameSiteForAi(int32_t seat, int32_t siteIndex) override { ::NameSiteForAi(seat, siteIndex); }
};

// A colony at level 1 without the buildings that would give it its level.
class LevelOneColony : public Colony {
 public:
  int32_t GetLevel() override { return 1; }
};

// A lowland map, the texts loaded, named seats 0..2 and an empty site table.
class PlaceNamesTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // Installs naming_ as the model host, so IsComputerPlayer answers come from computerSeat.
    SetModelHost(&naming_);
    // Set before DataLibraryInit so that the init sees it; a nonzero result stops the test in
    // setup.
    setenv("U5DATA", GameDir().c_str(), 1);
    ASSERT_EQ(DataLibraryInit(), 0);
    StringsInit();
    ClearMap();
    ClearSiteTable();
    ClearMapLabels();
    ResetPlayers();
    ClearPlayerEconomies();
    ClearPostedMessages();
    // These names come back in messages; seat 0's "Aldric" appears as the namer in the refusal
    // text.
    const char* names[] = {"Aldric", "Beatrix", "Corvin"};
    for (int32_t seat = 0; seat < 3; ++seat) {
      PlayerRecord r{};
      r.id = uint8_t(seat);
      std::strcpy(r.name, names[seat]);
      RegisterPlayer(&r);
    }
  }
  void TearDown() override {
    // Re-installs the rules hooks, since a test may have swapped in discovery_ with SetRulesHost,
    // and empties the site table for the next test.
    InstallRulesHooks();
    ClearSiteTable();
    ModelTest::TearDown();
  }
  // Appends a site at index count and returns that index. The record is zeroed first, so strncpy
  // with size - 1 always leaves a terminator. Cells are stored in the given order, and the first
  // one is the cell the label code starts from.
  static int32_t AddFeature(uint8_t type, int32_t value, std::initializer_list<std::pair<int, int>> cells,
                            uint8_t namer = kSiteUndiscovered, const char* name = "") {
    SiteTable& t = GetSiteTable();
    const int32_t i = t.count++;
    SiteRecord& s = t.sites[i];
    s = SiteRecord{};
    s.type = type;
    s.namer = namer;
    s.value = value;
    std::strncpy(s.name, name, kSiteNameSize - 1);
    for (auto [x, y] : cells) {
      s.x[s.count] = uint8_t(x);
      s.y[s.count] = uint8_t(y);
      ++s.count;
    }
    return i;
  }
  // Builds the expected label text from the same string table entry and value, so the expectations
  // do not depend on the loaded wording.
  static std::string Composed(const char (&id)[5], int32_t value) {
    char text[kLabelTextSize];
    xsprintf(text, GetString(MakeStringId(id)), value);
    return text;
  }
  NamingHost naming_;
  DiscoveryHost discovery_;
};

// Seat 1 queues its name first, yet seat 0's name is the one kept. Seat 0 alone gets the site's
// 240 as explored land, and its feature 4 goes from 7 to 31.
TEST_F(PlaceNamesTest, TheFirstSeatProcessedNamesThePlaceAndTheOtherIsTold) {
  const int32_t site = AddFeature(kSitePeak, 240, {{40, 40}}, kSiteDiscovered);
  AddPlayerFeature(0, 4, 7);
  IssueNamePlace(1, 0, site, "Mount Bleak");
  IssueNamePlace(0, 0, site, "Greyhorn");
  EXPECT_EQ(GetSiteTable().sites[site].namer, kSiteDiscovered);  // nothing before the update
  RunCommands(kPhaseTurnUpdate);
  const SiteRecord& s = GetSiteTable().sites[site];
  EXPECT_EQ(s.namer, 0);
  EXPECT_STREQ(s.name, "Greyhorn");
  EXPECT_EQ(GetPlayerEconomy(0)->exploredLand, 240);
  EXPECT_EQ(GetPlayerEconomy(0)->featureValue[FindPlayerFeature(0, 4)], 7 + 24);
  EXPECT_EQ(GetPlayerEconomy(1)->exploredLand, 0);
  // Seat 0's list, seat 1's list, then the news list.
  const auto& posted = PostedMessages();
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted[0].seat, 0);
  EXPECT_EQ(posted[0].id, kMsgPlaceNamed);
  EXPECT_EQ(posted[0].texts, std::vector<std::string>{"Greyhorn"});
  EXPECT_EQ(posted[1].seat, 1);
  EXPECT_EQ(posted[1].id, kMsgNameRefused);
  // The refusal carries the refused name, the namer's seat name and the name that was kept.
  EXPECT_EQ(posted[1].texts, (std::vector<std::string>{"Mount Bleak", "Aldric", "Greyhorn"}));
  EXPECT_EQ(posted[2].seat, -1);
  EXPECT_EQ(posted[2].id, kNewsPlaceNamed);
  EXPECT_EQ(posted[2].value, site);
}

// The third command names site 0 for the same seat again, so it replaces the first one in the
// buffer rather than adding one: two records, not three.
TEST_F(PlaceNamesTest, ASecondNameForTheSamePlaceReplacesTheQueuedOne) {
  AddFeature(kSiteRiver, 300, {{10, 10}, {11, 10}});
  const int32_t other = AddFeature(kSiteRiver, 300, {{20, 10}, {21, 10}});
  IssueNamePlace(0, 0, 0, "Slow Water");
  IssueNamePlace(0, 0, other, "Other");
  IssueNamePlace(0, 0, 0, "Swift Water");
  int32_t records = 0;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // Walks the buffer until NextCommand yields null.
  for (uint8_t* r = buffer; r && *used > 0; r = NextCommand(r)) ++records;
  EXPECT_EQ(records, 2);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_STREQ(GetSiteTable().sites[0].name, "Swift Water");
  EXPECT_STREQ(GetSiteTable().sites[other].name, "Other");
}

// A hand-built record whose name field has no terminator. Indices -1, 1 (past the single site) and
// INT32_MIN must all be ignored, and so must seat 7.
TEST_F(PlaceNamesTest, ARecordIsCheckedBeforeItNamesAnything) {
  AddFeature(kSitePeak, 100, {{40, 40}});
  uint8_t record[kNamePlaceSize] = {};
  record[0] = kCmdNamePlace;
  std::memset(record + kNamePlaceNameOffset, 'A', kNamePlaceNameField);  // no terminator
  for (int32_t index : {-1, 1, INT32_MIN}) {
    PutLe32(record + kNamePlaceIndexOffset, uint32_t(index));
    OnNamePlace(kPhaseTurnUpdate, record);
  }
  record[1] = 7;  // not a seat
  PutLe32(record + kNamePlaceIndexOffset, 0);
  OnNamePlace(kPhaseTurnUpdate, record);
  EXPECT_EQ(GetSiteTable().sites[0].namer, kSiteUndiscovered);
  EXPECT_TRUE(PostedMessages().empty());
  record[1] = 2;
  // A valid record in the apply phase changes nothing; only the turn update phase applies it.
  OnNamePlace(kPhaseApply, record);
  EXPECT_EQ(GetSiteTable().sites[0].namer, kSiteUndiscovered);
  OnNamePlace(kPhaseTurnUpdate, record);
  EXPECT_EQ(GetSiteTable().sites[0].namer, 2);
  // The unterminated field is stored as 29 characters plus a terminator.
  EXPECT_EQ(std::string(GetSiteTable().sites[0].name), std::string(29, 'A'));
}

// Records of random bytes never write outside the table and always leave names terminated.
TEST_F(PlaceNamesTest, RandomRecordsLeaveTheTableSound) {
  for (int32_t i = 0; i < 5; ++i) AddFeature(kSiteRegion, 50, {{i * 3 + 10, 10}});
  // The fixed seed makes the 3000 records repeat from run to run.
  RandomState random{0x1234567u, 0x7654321u};
  for (int32_t n = 0; n < 3000; ++n) {
    uint8_t record[kNamePlaceSize];
    for (uint8_t& b : record) b = uint8_t(NextRandom(&random));
    record[0] = kCmdNamePlace;
    // Odd records get an index from 0 to 6, so some hit the five sites and some land just past
    // them. Even records keep a random index.
    if (n % 2) PutLe32(record + kNamePlaceIndexOffset, NextRandom(&random) % 7);
    OnNamePlace(kPhaseTurnUpdate, record);
  }
  EXPECT_EQ(GetSiteTable().count, 5);
  for (int32_t i = 0; i < 5; ++i) {
    const SiteRecord& s = GetSiteTable().sites[i];
    EXPECT_LT(std::strlen(s.name), size_t(kSiteNameSize));
    EXPECT_TRUE(s.namer < kSeatCount || s.namer == kSiteUndiscovered);
  }
}

// A river of two cells stays undiscovered until seat 1 has seen both of them. The window then
// opens once, at the cell that completed it, and a repeat call opens nothing.
TEST_F(PlaceNamesTest, APlaceIsDiscoveredWhenTheSeatHasSeenAllItsCells) {
  const int32_t site = AddFeature(kSiteRiver, 300, {{10, 10}, {15, 12}});
  SetRulesHost(&discovery_);
  SetCellSeen(1, 10, 10);
  DiscoverSitesAtCell(1, 10, 10);
  EXPECT_EQ(GetSiteTable().sites[site].namer, kSiteUndiscovered);
  SetCellSeen(1, 15, 12);
  DiscoverSitesAtCell(1, 15, 12);
  EXPECT_EQ(GetSiteTable().sites[site].namer, kSiteDiscovered);
  ASSERT_EQ(discovery_.shown.size(), 1u);
  EXPECT_EQ(discovery_.shown[0].siteIndex, site);
  EXPECT_EQ(discovery_.shown[0].x, 15);
  DiscoverSitesAtCell(1, 15, 12);  // once only
  EXPECT_EQ(discovery_.shown.size(), 1u);

  // For computer seat 2 no window is shown. Instead one name-place record for the peak is queued
  // at once.
  const int32_t peak = AddFeature(kSitePeak, 100, {{30, 30}});
  naming_.computerSeat = 2;
  SetCellSeen(2, 30, 30);
  DiscoverSitesAtCell(2, 30, 30);
  uint8_t* queued = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&queued, &used);
  ASSERT_EQ(*used, kNamePlaceSize);  // the computer names it at once
  EXPECT_EQ(CommandKindOf(queued), kCmdNamePlace);
  EXPECT_EQ(CommandPlayerOf(queued), 2);
  EXPECT_EQ(GetLeS32(queued + kNamePlaceIndexOffset), peak);
  EXPECT_EQ(discovery_.shown.size(), 1u);
}

// Only features with a namer seat or the discovered mark get labels, followed by colonies with a
// seat owner. The undiscovered "Hidden", the type 8 "Placed" and the native colony get none,
// leaving four labels.
TEST_F(PlaceNamesTest, LabelsShowNamedFeaturesAndColonies) {
  AddFeature(kSitePeak, 240, {{40, 40}}, 0, "Greyhorn");
  AddFeature(kSiteRiver, 300, {{100, 20}, {105, 20}}, kSiteDiscovered);
  AddFeature(kSiteHighArea, 500, {{160, 60}, {161, 61}, {162, 62}}, 1, "Crags");
  AddFeature(kSiteRegion, 100, {{200, 200}}, kSiteUndiscovered, "Hidden");
  AddFeature(8, 100, {{220, 220}}, 0, "Placed");
  SetCellTerrain(kClassLowland | kVariantHigh, 40, 40);
  Colony* colony = Add<LevelOneColony>(kKindColony, 9, 2, 150 * 128, 150 * 128);
  std::strcpy(colony->name, "Harbour");
  colony->population = 12;
  Add<LevelOneColony>(kKindColony, 10, kNativeOwner, 180 * 128, 150 * 128);

  BuildMapLabels();
  const MapLabel* l = GetMapLabels();
  EXPECT_STREQ(l[0].name, "Greyhorn");
  // Value 240 shows as 24000, while the river's 300 below shows as 30.
  EXPECT_EQ(l[0].valueText, Composed("AM19", 24000));
  EXPECT_EQ(l[0].x, 40 * 128);
  EXPECT_EQ(l[0].colourA, 215);
  EXPECT_EQ(l[0].colourB, 215);
  EXPECT_STREQ(l[1].name, "");  // discovered, not named
  EXPECT_EQ(l[1].valueText, Composed("AM20", 30));
  EXPECT_EQ(l[1].colourA, 224);
  EXPECT_EQ(l[1].colourB, 211);
  EXPECT_STREQ(l[2].name, "Crags");
  EXPECT_STREQ(l[2].valueText, "");
  // Coordinates are cell times 128. The high area's label is offset by -280, +280 from its first
  // cell, and the colony's by +478, -222.
  EXPECT_EQ(l[2].x, 160 * 128 - 280);
  EXPECT_EQ(l[2].y, 60 * 128 + 280);
  EXPECT_STREQ(l[3].name, "Harbour");
  EXPECT_EQ(l[3].valueText, Composed("AM21", colony->GetTotalPopulation()));
  EXPECT_EQ(l[3].x, 150 * 128 + 478);
  EXPECT_EQ(l[3].y, 150 * 128 - 222);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(l[i].kind, 2);
    EXPECT_EQ(l[i].styleA, 4);
    EXPECT_EQ(l[i].styleB, 3);
  }
  for (int32_t i = 4; i < kMapLabelCount; ++i) EXPECT_STREQ(l[i].name, "") << i;
}

// West (x - y = 0) and East (x - y = 1) are within 5 cells of each other. Each moves 64 away from
// the other along the anti-diagonal, while Alone, 40 cells off, stays put.
TEST_F(PlaceNamesTest, ACrowdedFeatureLabelMovesAlongTheAntiDiagonal) {
  AddFeature(kSiteRegion, 10, {{50, 50}}, 0, "West");
  AddFeature(kSiteRegion, 10, {{52, 51}}, 0, "East");  // within 5 cells, same diagonal band
  AddFeature(kSiteRegion, 10, {{90, 50}}, 0, "Alone");
  BuildMapLabels();
  const MapLabel* l = GetMapLabels();
  // West moves away from East (East has the larger x - y), then East away from West.
  EXPECT_EQ(l[0].x, 50 * 128 - 64);
  EXPECT_EQ(l[0].y, 50 * 128 + 64);
  EXPECT_EQ(l[1].x, 52 * 128 + 64);
  EXPECT_EQ(l[1].y, 51 * 128 - 64);
  EXPECT_EQ(l[2].x, 90 * 128);
}

TEST_F(PlaceNamesTest, NoMoreThan200LabelsAreBuilt) {
  // 260 named sites; only the names are checked, so any label moves from crowding do not matter.
  for (int32_t i = 0; i < 260; ++i) AddFeature(kSiteRegion, 10, {{i % 250, 5 + (i / 250) * 20}}, 0, "R");
  BuildMapLabels();
  for (int32_t i = 0; i < kMapLabelCount; ++i) EXPECT_STREQ(GetMapLabels()[i].name, "R");
}

TEST_F(PlaceNamesTest, TheLabelCellMovesToTheMiddleOfTheFeature) {
  // The centroid of (10,10), (20,10), (17,12), (30,30) truncates to (19,15). (17,12) lies nearer
  // to it than (20,10), so it trades places with the first cell, which ends up at index 2.
  AddFeature(kSiteRiver, 10, {{10, 10}, {20, 10}, {17, 12}, {30, 30}});
  AddFeature(kSiteRiver, 10, {{10, 10}, {20, 10}});  // two cells: unchanged
  CentreFeatureLabels();
  const SiteRecord& s = GetSiteTable().sites[0];
  EXPECT_EQ(s.x[0], 17);  // the centroid is (19, 15)
  EXPECT_EQ(s.y[0], 12);
  EXPECT_EQ(s.x[2], 10);
  EXPECT_EQ(GetSiteTable().sites[1].x[0], 10);
}

// Selecting b clears a, so only one site is selected at a time. Index 3 is past the three sites,
// so it is refused. The radius shown is b's attribute, 6, at b's cell; hiding it sets the radius
// to -1.
TEST_F(PlaceNamesTest, OnePlacedSiteIsSelectedAndItsRadiusShown) {
  const int32_t a = AddFeature(8, 100, {{30, 40}});
  const int32_t b = AddFeature(9, 100, {{60, 70}});
  const int32_t peak = AddFeature(kSitePeak, 100, {{5, 5}});
  SetSiteAttr(b, kSiteAttrRadius, 6);
  EXPECT_EQ(SetSiteSelected(a, 1), 1);
  EXPECT_EQ(SetSiteSelected(b, 1), 1);
  EXPECT_EQ(IsSiteSelected(a), 0);
  EXPECT_EQ(IsSiteSelected(b), 1);
  EXPECT_EQ(IsSiteSelected(peak), 0);
  EXPECT_EQ(SetSiteSelected(3, 1), 0);
  EXPECT_EQ(IsSiteSelected(-1), 0);
  ShowSelectedSiteRadius(1);
  EXPECT_EQ(SelectedSiteCircle().x, 60);
  EXPECT_EQ(SelectedSiteCircle().y, 70);
  EXPECT_EQ(SelectedSiteCircle().radius, 6);
  ShowSelectedSiteRadius(0);
  EXPECT_EQ(SelectedSiteCircle().radius, -1);
  EXPECT_EQ(ClearSiteSelection(), 1);
  EXPECT_EQ(IsSiteSelected(b), 0);
}

// With an empty table both queries return -1. The peak of height 60 is undiscovered and skipped,
// which leaves a tie at 50; the earlier site wins and returns kSiteDiscovered. The rivers tie at
// three cells the same way, giving seat 2.
TEST_F(PlaceNamesTest, TheHighestPeakAndTheLongestRiverNameTheirNamers) {
  EXPECT_EQ(FindHighestPeakNamer(), -1);
  EXPECT_EQ(FindLongestRiverNamer(), -1);
  SetCellHeight(40, 10, 10);
  SetCellHeight(50, 20, 20);
  SetCellHeight(50, 30, 30);
  SetCellHeight(60, 40, 40);
  AddFeature(kSitePeak, 0, {{10, 10}}, 1);
  AddFeature(kSitePeak, 0, {{20, 20}}, kSiteDiscovered);
  AddFeature(kSitePeak, 0, {{30, 30}}, 2);
  AddFeature(kSitePeak, 0, {{40, 40}});  // highest, but undiscovered
  AddFeature(kSiteRiver, 0, {{1, 1}, {2, 2}}, 0);
  AddFeature(kSiteRiver, 0, {{1, 1}, {2, 2}, {3, 3}}, 2);
  AddFeature(kSiteRiver, 0, {{1, 1}, {2, 2}, {3, 3}}, 1);
  EXPECT_EQ(FindHighestPeakNamer(), kSiteDiscovered);
  EXPECT_EQ(FindLongestRiverNamer(), 2);
}

}  // namespace

namespace {

// The refused-name message fills in all three texts under title AM02 with height 75. Id 5106 gets
// height 84, and the unknown 5150 returns 0 with a body that names the id.
TEST_F(PlaceNamesTest, DiscoveryMessagesFillInTheirNames) {
  DiscoveryMessageView view{};
  ASSERT_EQ(FormatDiscoveryMessage(kMsgNameRefused, {"Mount Bleak", "Aldric", "Greyhorn"}, &view), 1);
  EXPECT_EQ(view.title, MakeStringId("AM02"));
  EXPECT_EQ(view.height, 75);
  const std::string body = view.body;
  EXPECT_NE(body.find("Mount Bleak"), std::string::npos) << body;
  EXPECT_NE(body.find("Aldric"), std::string::npos) << body;
  EXPECT_NE(body.find("Greyhorn"), std::string::npos) << body;
  ASSERT_EQ(FormatDiscoveryMessage(kMsgPlaceNamed, {"Greyhorn"}, &view), 1);
  EXPECT_NE(std::string(view.body).find("Greyhorn"), std::string::npos);
  ASSERT_EQ(FormatDiscoveryMessage(5106, {}, &view), 1);
  EXPECT_EQ(view.height, 84);
  EXPECT_EQ(FormatDiscoveryMessage(5150, {}, &view), 0);
  EXPECT_STREQ(view.body, "Bad discovery Message (5150)");
}

}  // namespace
