// Names of the seat's nation where the game offers or gives them: the site discovery window
// and the founding dialog prefill their fields with a free name of the nation's family, and
// the ship and class-0 unit that the turn update builds get names of the family too, the same
// whichever host the program installs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/site_discovery.h"
#include "dialogs/text_ids.h"
#include "dialogs/unit_orders.h"
#include "engine/random.h"
#include "mapview/map_host.h"
#include "model/command_queue.h"
#include "model/random_names.h"
#include "model/unit_production.h"
#include "rules/map_sites.h"
#include "tests/dialogs/object_windows_fixture.h"

namespace {

class RandomNamesDialogsTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    echo_.reset();  // the names themselves
    GetSiteTable() = SiteTable{};
    SeedRandom(&gMainRandom, 9);
  }
  void TearDown() override {
    GetSiteTable() = SiteTable{};
    ObjectWindowTest::TearDown();
  }
  // True when the name is one of the family's (first id, count).
  static bool InFamily(const std::string& name, const char* first, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
      if (name == GetString(TextId(first) + StringId(i))) return true;
    return false;
  }
};

TEST_F(RandomNamesDialogsTest, ThePeakWindowAndTheFoundingDialogOfferAFreeNameOfTheNation) {
  FindPlayer(0)->nation = 2;  // France: peaks "FMNA", colonies "FCNA"
  SiteTable& sites = GetSiteTable();
  SiteRecord& peak = sites.sites[sites.count++];
  peak = SiteRecord{};
  peak.type = kSitePeak;
  // Every peak name but few is in use already.
  for (int32_t i = 0; i < 12; ++i) {
    SiteRecord& s = sites.sites[sites.count++];
    s = SiteRecord{};
    s.type = kSitePeak;
    std::strcpy(s.name, GetString(TextId("FMNA") + StringId(i)));
  }
  ShowSiteDiscovery(0);
  Window* w = UiFront();
  ASSERT_NE(w, nullptr);
  const std::string offered = UiText(Control(w, kSiteNameFieldId));
  EXPECT_TRUE(InFamily(offered, "FMNA", 14)) << offered;
  EXPECT_FALSE(IsNameTaken(offered.c_str())) << offered;
  WinResetAll();

  AddColonyAt(kColonyId, 0, kSite + 10, kSite, 1);
  std::strcpy(ColonyById(kColonyId)->name, GetString(TextId("FCNA")));
  FoundColonyDialog(nullptr, 0);
  Window* found = UiWindow(kFoundColonyDialogId);
  ASSERT_NE(found, nullptr);
  const std::string suggestion = UiText(Control(found, 902));
  EXPECT_TRUE(InFamily(suggestion, "FCNA", 26)) << suggestion;
  EXPECT_FALSE(IsNameTaken(suggestion.c_str()));
}

// The turn update names a new ship and a new leader from the seat's families, and the program's
// host draws exactly what the default host draws.
TEST_F(RandomNamesDialogsTest, TheTurnUpdateNamesNewShipsAndLeadersTheSameUnderEveryHost) {
  FindPlayer(0)->nation = 1;  // Holland: ships "HLNA", leaders "HSNA"
  AddColonyAt(kColonyId, 0, kSite, kSite, 1, {5000, 500, 500, 500, 500});
  MapModelHost program;
  struct Result {
    std::string ship, leader;
    RandomState random;
  };
  std::vector<Result> results;
  for (ModelHost* host : {static_cast<ModelHost*>(nullptr), static_cast<ModelHost*>(&program)}) {
    SetModelHost(host);
    CommandQueueShutdown();
    CommandQueueInit();
    SeedRandom(&gMainRandom, 31);
    ThingId shipId = kNoThing, leaderId = kNoThing;
    const int32_t x = Cell(kSite) + 64, y = Cell(kSite) + 64;
    ASSERT_EQ(IssueBuildUnit(kPhaseTurnUpdate, nullptr, 0, kNoThing, kClassLeader, 0, x, y, kNoThing, 0, &leaderId),
              kBuildQueued);
    ASSERT_EQ(IssueBuildUnit(kPhaseTurnUpdate, nullptr, 0, kNoThing, kClassShip, 0, x, y, kNoThing, 0, &shipId),
              kBuildQueued);
    RunCommands(kPhaseTurnUpdate);
    auto* ship = dynamic_cast<Ship*>(FindThing(shipId));
    Unit* leader = dynamic_cast<Unit*>(FindThing(leaderId));
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(leader, nullptr);
    results.push_back({ship->name, leader->name, gMainRandom});
    EXPECT_TRUE(InFamily(ship->name, "HLNA", 5)) << ship->name;
    EXPECT_TRUE(InFamily(leader->name, "HSNA", 11)) << leader->name;
    EXPECT_NE(std::string(ship->name), GetString(TextId("CM02")));
    EXPECT_NE(std::string(leader->name), GetString(TextId("CM01")));
    DestroyThingObject(UnregisterThing(shipId), kDestroyFreeSlot);
    DestroyThingObject(UnregisterThing(leaderId), kDestroyFreeSlot);
  }
  SetModelHost(&objectHost_);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].ship, results[1].ship);
  EXPECT_EQ(results[0].leader, results[1].leader);
  EXPECT_EQ(std::memcmp(&results[0].random, &results[1].random, sizeof(RandomState)), 0);
}

}  // namespace
