// The event reports' view: which title and body each message shows and what fills the body,
// read through a string table whose texts echo their ids and variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/ship_design.h"
#include "dialogs/event_messages.h"
#include "mapview/map_view.h"
#include "dialogs/message_window.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "model/unit.h"
#include "rules/text_refs.h"
#include "tests/model/colony_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/string_sources.h"

namespace {

// Bodies: the id, then each variable it takes.
const char* const kEcho[] = {
    "at14 %[AttackingPlayer]s|%[DefendingPlayer]s", "at15 %[AttackingPlayer]s|%[DefendingPlayer]s",
    "ATFj %[LeaderName]s|%[Points]d|%[Rep]d", "ATFl %[LeaderName]s|%[Points]d|%[Rep]d",
    "ATFe %[UnitType]s|%[LeaderName]s|%[Level]d", "ATFf %[UnitType]s|%[ShipName]s|%[Level]d",
    "ATFg %[UnitType]s|%[ColonyName]s|%[Level]d", "ATFh %[UnitType]s|%[Level]d",
    "atC8 %[AttackingUnit]s|%[AttackingPlayer]s|%[DefendingUnit]s|%[DefendingPlayer]s",
    "ATF7 %[TribeName]s|%[OldRelation]s|%[NewRelation]s",
    "ATGo %[aggressorCountry]s|%[aggressorShipType]s|%[aggressorShipName]s|%[victimCountry]s|"
    "%[victimShipType]s|%[victimShipName]s|%[skillDesc]s|%[attackerCountry]s|%[attackerPlan]s|"
    "%[defenderCountry]s|%[defenderPlan]s|%[attackerAction]s|%[winnerCountry]s|%[loserOutcome]s|"
    "%[loserCountry]s|%[winnerOutcome]s",
    "ATFn %[Gold]d|%[Metals]d|%[Goods]d|%[Wood]d|%[Crops]d|%[Buildings]d|%[LeaderName]s",
    "ATFo %[Gold]d|%[Metals]d|%[Goods]d|%[Wood]d|%[Crops]d|%[Buildings]d|%[LeaderName]s",
    "ATFc %d|%d", "ATFa %[LeaderName]s|%[Points]d", "at31 %[ColonyName]s|%[DefendingPlayer]s",
    "ATF1 %[attackerLeaderName]s|%[defenderLeaderName]s", "ATF2 %[defenderLeaderName]s",
    "at81 %[DefUnitType]s|%[DefPeople]s", "at19 %[ColonyName]s|%[DefendingPlayer]s",
    "atB0 %[defenderLeaderName]s|%[DefendingPlayer]s", "at27 %[defenderLeaderName]s|%[AttackingPlayer]s", "PVP1 of %s", "ATLa %[LostUnits]s",
    "Sct2 %[UnitKind]s",
};
// Titles, names and the spacer: the text is the id itself.
const char* const kNames[] = {
    "blnk", "AT02", "AT03", "AT10", "ATFi", "ATFk", "ATFd", "AT17", "ATFp", "ATFq", "ATFr", "ATF6",
    "NRHA", "NRHC", "NRHL", "ATFm", "AT16", "TOMI", "Aula", "Auld", "Scna", "Scnc", "ScnA", "ScnC",
    "ScnJ", "ScnL", "ATG4", "ATG6", "ATG1", "ATGa", "ATGb", "ATGd", "ATGg", "ATGk", "ATGj", "RL01", "RL03", "Scnq", "MS02", "ATLb", "Aulb",
    "Sct0", "DMP3", "DMP8", "AtU3", "AtV1", "AtV3"};

class EventMessagesTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    ASSERT_EQ(LoadEchoStrings(kEcho, kNames), 0);
  }
  void TearDown() override {
    UnloadEchoStrings();
    ColonyTest::TearDown();
  }

  // What one message shows: the texts of every entry and label, in order.
  struct Shown {
    int32_t result = 0;
    std::vector<std::string> labels;  // per box: its labels' texts joined by " / "
    std::vector<int32_t> heights;
    Button* button = nullptr;
  };
  Shown Show(int32_t id, std::vector<int32_t> ints, std::vector<const char*> texts = {}) {
    column_ = std::make_unique<PlainPane>(nullptr, 0, 0, 300, 0);
    Shown s;
    s.result = FormatEventMessage(id, column_.get(), 303, ints.data(), int32_t(ints.size()), texts.data(),
                                  int32_t(texts.size()));
    for (WindowObject* box = WinFirstChild(column_.get()); box; box = WinNextSibling(box)) {
      std::string joined;
      for (WindowObject* c = WinFirstChild(box); c; c = WinNextSibling(c)) {
        if (auto* label = dynamic_cast<Label*>(c)) joined += (joined.empty() ? "" : " / ") + label->labelText;
        if (auto* button = dynamic_cast<Button*>(c)) s.button = button;
      }
      s.labels.push_back(joined);
      s.heights.push_back(RectHeight(box->rect));
    }
    return s;
  }
  std::unique_ptr<PlainPane> column_;
  ScratchDir scratch_;
};

TEST_F(EventMessagesTest, EachMessageChoosesItsTitleBodyAndVariables) {
  Colony* village = MakeColony<Village>(IdOf(6, 5), kNativeOwner, 3, 3);
  std::strcpy(village->name, "Oakwater");
  struct Case {
    int32_t id;
    std::vector<int32_t> ints;
    std::vector<const char*> texts;
    const char* shown;  // title / body
  };
  const std::string ref = TextRef("PVP1", {"Oakwater"});
  // A side's name and adjective as a battle stores them.
  const std::string explorer = TextRef("ATD1", {TextRef("Aulb")}), infantry = TextRef("ATD1", {TextRef("Auld")});
  const std::string ostrelian = TextRef("Scnd"), crown = TextRef("PVP0");
  const std::vector<Case> cases = {
      {5001, {32}, {"Fleet", "Port"}, "AT02 / ATF1 Fleet|Port"},
      {5001, {6}, {"Fleet", "Port"}, "AT02 / ATFc 6|5001"},
      {5001, {31}, {"Port"}, "AT02 / ATF2 Port"},
      {5001, {4}, {"Port", ref.c_str()}, "AT02 / at31 Port|PVP1 of Oakwater"},
      {5001, {33}, {"Brig"}, "AT02 / at81 Brig|"},
      // A unit named by its class reads with its article, in its place's form; the destroyed
      // unit's nation as its people.
      {5001, {33}, {explorer.c_str(), ostrelian.c_str()}, "AT02 / at81 AtV1|DMP3"},
      {5001, {33}, {infantry.c_str(), crown.c_str()}, "AT02 / at81 AtV3|DMP8"},
      {5002, {3}, {infantry.c_str(), "Bob"}, "AT03 / at27 AtU3|Bob"},
      {5002, {25}, {infantry.c_str(), "Bob"}, "AT03 / atB0 AtV3|Bob"},
      {5002, {1}, {"Port", "Ann"}, "AT03 / at19 Port|Ann"},
      {5002, {25}, {"Brig", "Bob"}, "AT03 / atB0 Brig|Bob"},
      {5002, {99}, {}, "AT03 / ATFc 99|5002"},
      {5013, {0, 5}, {"Ann", "Bob"}, "AT10 / at14 Ann|Bob"},
      {5016, {0, 5}, {"Ann", "Bob"}, "AT10 / at15 Ann|Bob"},
      {5018, {4, 7}, {"Swift"}, "ATFi / ATFj Swift|4|7"},
      {5019, {2, 1}, {"Swift"}, "ATFk / ATFl Swift|2|1"},
      {5020, {3, 1, 2}, {"Lord"}, "ATFd / ATFe Auld|Lord|2"},
      {5020, {3, 2, 2}, {"Swift"}, "ATFd / ATFf Auld|Swift|2"},
      {5020, {0, 3, 4}, {"Port"}, "ATFd / ATFg Aula|Port|4"},
      {5020, {3, 9, 1}, {}, "ATFd / ATFh Auld|1"},
      {5021, {6, 3}, {"Swift", "Ann", "x", "Bob"}, "AT17 / atC8 Swift|Ann|AtV3|Bob"},
      {5022, {}, {}, "ATFp / ATFq"},
      {5042, {}, {}, "ATFp / ATFr"},
      {5025, {0, 2, village->GetId()}, {}, "ATF6 / ATF7 Oakwater|RL01|RL03"},
      {5031, {0, 0, 2, 2, 0, 0, 1, 2, 0, 0, 0, 3, 2, 0}, {"Swift", "Brig"},
       "NRHC / ATGo ScnA|ATG4|Swift|ScnC|ATG6|Brig|ATG1|ScnJ|ATGb|ScnL|ATGa|ATGd|ScnJ|ATGj|ScnL|ATGk"},
      {5041, {26, 1, 2, 3, 4, 5, 6, 3}, {"x"}, "ATFm / ATFn 1|2|3|4|5|6|AtU3"},
      {5041, {26, 1, 2, 3, 4, 5, 6, 0}, {"Lord"}, "ATFm / ATFn 1|2|3|4|5|6|Lord"},
      {5041, {27, 0, 0, 0, 9, 0, 1}, {"Port"}, "ATFm / ATFo 0|0|0|9|0|1|Port"},
      {5041, {28}, {}, "ATFm / ATFc 28|5041"},
      {5043, {3, IdOf(0, 9)}, {"Swift"}, "AT16 / ATFa Swift|3"},
      {5044, {1, 1, 3, 2}, {}, "ATLb / ATLa Aulb (1), Auld (2)"},
      {5044, {9, 1, 1, 1, 3}, {}, "ATLb / ATLa Aulb (1)"},  // no class 9; a lone class
      {5045, {1, IdOf(0, 9)}, {}, "Sct0 / Sct2 Aulb"},     // a scouting order ended
      {5045, {9, IdOf(0, 9)}, {}, "Sct0 / Sct2 "},         // no class 9: no name
  };
  for (const Case& c : cases) {
    const Shown s = Show(c.id, c.ints, c.texts);
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(s.result, 0);
    ASSERT_EQ(s.labels.size(), 2u);
    EXPECT_EQ(s.labels[0], "blnk");  // the spacer holds the blank text
    EXPECT_EQ(s.heights[0], 10);
    EXPECT_EQ(s.labels[1], c.shown);
  }
}

TEST_F(EventMessagesTest, MissingThingsAndParameters) {
  // A village that is gone: only the spacer.
  Shown s = Show(5025, {0, 1, IdOf(6, 77)});
  EXPECT_EQ(s.result, 0);
  EXPECT_EQ(s.labels, (std::vector<std::string>{"blnk"}));
  // Too few parameters: integers count as 0 and texts as empty.
  s = Show(5031, {}, {});
  ASSERT_EQ(s.labels.size(), 2u);
  EXPECT_EQ(s.labels[1], "NRHC / ATGo ScnA|ATG4||ScnA|ATG4||ATG1|ScnJ|ATGa|ScnJ|ATGa|ATGd|ScnJ|ATGg|ScnJ|ATGk");
  s = Show(5001, {});
  EXPECT_EQ(s.labels[1], "AT02 / ATFc 0|5001");
  // Unknown classes show the missing-string text, never a read beyond the family.
  s = Show(5020, {200, 1, 1}, {"Lord"});
  EXPECT_EQ(s.labels[1].find("ATFe " + std::string(GetString(MakeStringId("Aula") + 200))), 7u);
  // Ids of the range that nobody posts add an empty entry 20 high.
  s = Show(5050, {1});
  ASSERT_EQ(s.heights.size(), 2u);
  EXPECT_EQ(s.labels[1], "");
  EXPECT_EQ(s.heights[1], 20);
}

TEST_F(EventMessagesTest, GoToButtonIsDisabledWhenTheShipIsGone) {
  Ship* ship = Add<Ship>(kKindUnit, IdOf(0, 9), 0, 100, 100);
  ship->unitClass = kClassShip;
  ship->upgradePoints = 7;
  Shown s = Show(5043, {3, ship->GetId()}, {"Swift"});
  ASSERT_NE(s.button, nullptr);
  EXPECT_TRUE(s.button->IsEnabled());
  EXPECT_EQ(s.button->label, "TOMI");
  EXPECT_EQ(s.button->user, ship->GetId());
  MapSetOrigin(0, 0);
  s.button->action(s.button, s.button->user);
  EXPECT_NE(MapOriginX() * 65536 + MapOriginY(), 0);  // the view went to the ship
  Window* design = WinFindWindow(kShipDesignWindowId);
  ASSERT_NE(design, nullptr) << "the button opens the ship's design window";
  EXPECT_EQ(WinFindControl(design, kShipNameFieldId), nullptr) << "an existing ship's form";
  EXPECT_EQ(WinSpinValueById(design, kShipFirstId), 3);  // stored 0, shown + 3
  design->Close();
  WinProcessCloseRequests();
  s = Show(5043, {3, IdOf(0, 99)}, {"Swift"});
  ASSERT_NE(s.button, nullptr);
  EXPECT_FALSE(s.button->IsEnabled());
}

// Without a view every entry is refused, and the builder stops at the first.
TEST_F(EventMessagesTest, RefusedEntryStopsTheBuilder) {
  EXPECT_EQ(FormatEventMessage(5022, nullptr, 300, nullptr, 0, nullptr, 0), 1);
}

TEST_F(EventMessagesTest, RelationTextsAndStoredReferencesShowInThePlayersLanguage) {
  EXPECT_STREQ(GetTribeRelationText(0), "RL01");
  EXPECT_STREQ(GetTribeRelationText(2), "RL03");
  const std::string ref = TextRef("Scnq");
  const Shown s = Show(5013, {0, 1}, {ref.c_str(), "Bob"});
  EXPECT_EQ(s.labels[1], "AT10 / at14 Scnq|Bob");
}

}  // namespace
