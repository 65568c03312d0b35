/*
 * Tests how diplomacy messages are composed from their numeric and text parameters, and how
 * message builders are registered. An echo string table makes each text show its own id and the
 * variables that filled it, so a composed message shows which string was chosen. SetUp registers
 * two seats, Ann (seat 0) and Bob (seat 1), and a colony, Eastmoor, stocked with goods, population
 * and two units. Show formats one message into a 300-wide pane and returns the text of its single
 * item. One test swaps in real language tables, and another checks which builder answers each
 * message id.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_messages.h"
#include "dialogs/contract_messages.h"
#include "dialogs/diplomacy_messages.h"
#include "dialogs/event_messages.h"
#include "dialogs/message_builders.h"
#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "model/unit.h"
#include "rules/diplomacy.h"
#include "tests/rules/diplomacy_fixture.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/harness.h"
#include "tests/support/string_sources.h"

namespace {

// Each text is its id followed by the variables it names, so the composed message shows which
// string was chosen and what filled it.
const char* const kEcho[] = {
    "DM02 %s|%s|%d", "DM04 %s|%s|%d", "DM03 %s|%s", "DM09 %s|%s", "DM08 %d|%s", "DM10", "DM13",
    "DM11 colony=%[colony]s oppt=%[oppt]s target=%[target]s",
    "DM14 colony=%[colony]s oppt=%[oppt]s target=%[target]s",
    "DM12 oppt=%[oppt]s task=%[task]s colony=%[colony]s",
    "DM15 colony=%[colony]s target=%[target]s oppt=%[oppt]s",
    "DM16 %[PlayerName]s %[ColonyName]s %[Gold]d %[Metal]d %[Crops]d %[Woods]d %[Goods]d",
    "DM18 %[PlayerName]s %[ColonyName]s %[Gold]d %[Metal]d %[Crops]d %[Woods]d %[Goods]d",
    "DM20 %[PlayerName]s %[ColonyName]s %[Labor]d %[Demand]d %[Increase]d %[Total]d %[Capacity]d",
    "DM24 %[PlayerName]s %[colony]s %[inf]d %[cav]d %[art]d",
    "DM17 %[PlayerName]s %[ColonyName]s", "DM19 %[PlayerName]s %[ColonyName]s",
    "DM21 %[PlayerName]s %[ColonyName]s", "DM25 %[PlayerName]s %[colony]s", "DM90", "DM32 %s",
    "DM00 %[TheirPeople]s|%[Oppt]s|%[Relation]s|%[NumRel]d|%[Colony]s",
    "DM01 %[TheirPeople]s|%[Oppt]s|%[Relation]s|%[NumRel]d|%[Colony]s", "DM06 %s|%d",
    "DP12 %[TheirPeople]s|%[Oppt]s|%[Relation]s|%[Direction]s|%[NumRel]d", "DM39 %s", "XX01 %s",
    "XX02", "DMxx %d", "MS02"};
// Names: the text is the id itself.
const char* const kNames[] = {"DPL0", "DPL1", "DPL3", "DPL5", "DPL9", "DPLx", "DPM3", "DPM9",
                              "SPYx", "SPy0", "SPy1", "SpY0", "SpY1", "SPYb", "SPYc", "BU0c",
                              "BU0f", "Aule", "CO00", "CO04", "SWN0", "SWN2", "SWN3", "DP01",
                              "DP02", "Scns", "Scnt", "DMP2", "DMP3"};

class DiplomacyMessagesTest : public DiplomacyTest {
 protected:
  void SetUp() override {
    DiplomacyTest::SetUp();
    // The echo texts and the name ids must be loaded before any message is formatted, because
    // every expected string below is spelled in their ids.
    ASSERT_EQ(LoadEchoStrings(kEcho, kNames), 0);

    PlayerRecord r{};
    r.id = 0;
    r.type = kPlayerHuman;
    r.nation = 2;
    std::strcpy(r.name, "Ann");
    RegisterPlayer(&r);
    r.id = 1;
    r.nation = 3;
    std::strcpy(r.name, "Bob");
    RegisterPlayer(&r);
    colony_ = MakeColony(IdOf(1, 1), 1, 20, 20);
    std::strcpy(colony_->name, "Eastmoor");
    // Gold 12 and wood 4 are the non-zero figures in the DM18 case; metal, crops and goods stay 0.
    AddToColonyStore(colony_, kGold, 12);
    AddToColonyStore(colony_, kWood, 4);
    // A population of 30 is the first figure of the DM20 population report checked further down.
    colony_->population = 30;
    // One unit of class 3 and one of class 5 in the colony are counted as one infantry and one
    // cavalry in the DM24 case ("1 1 0"); no unit gives an artillery count.
    Unit* inf = AddUnit(IdOf(1, 10), 0, 0, colony_->GetId(), 1);
    inf->unitClass = 3;
    Unit* cav = AddUnit(IdOf(1, 11), 0, 0, colony_->GetId(), 1);
    cav->unitClass = 5;
  }
  void TearDown() override {
    UnloadEchoStrings();
    DiplomacyTest::TearDown();
  }
  static std::string Show(int32_t id, std::vector<int32_t> ints,
                          std::vector<const char*> texts = {}) {
    PlainPane view;
    // The pointer and count of each vector are passed separately, so an empty vector passes a
    // count of 0, which covers the missing-parameter cases below.
    FormatDiplomacyMessage(id, &view, 300, ints.data(), int32_t(ints.size()), texts.data(),
                           int32_t(texts.size()));
    const std::vector<ViewItem> items = ViewItems(&view);
    // Every message must make exactly one item at the full width that was passed in; the empty
    // check keeps the index below from reading past the end.
    EXPECT_EQ(items.size(), 1u);
    if (items.empty()) return "";
    EXPECT_EQ(items[0].width, 300);
    return items[0].text;
  }
  Colony* colony_ = nullptr;
  ScratchDir scratch_;
};

TEST_F(DiplomacyMessagesTest, EachMessageChoosesItsTextAndVariables) {
  const int32_t c = colony_->GetId();
  // The colony id 99 does not exist, so its name falls back to the SPYx text, and the 3012 reports
  // switch to their no-colony variants (DM17, DM19, DM21, DM25).
  const int32_t gone = IdOf(1, 99);
  // Seat 0 is the player viewing these messages.
  host_.currentPlayer = 0;
  struct Case {
    int32_t id;
    std::vector<int32_t> ints;
    std::vector<const char*> texts;
    const char* want;
  };
  // A relation level is shown one higher than the parameter, both in the name id and in the
  // number: in {1, 4} for 3001, level 4 becomes DPL5 and 5. For 3012, the third value picks the
  // report (1 output, 2 goods, 3 population, 4 forces, 7 DM90). For 3016, the third value picks
  // DP01 or DP02, and the seat picks its people, so seat 1 gets DMP3 and seat 0 gets DMP2.
  const std::vector<Case> cases = {
      {3001, {1, 4}, {}, "DM02 Bob|DPL5|5"},
      {3002, {2, 3}, {}, "DM03 SWN2|SWN3"},
      {3003, {0, 2}, {}, "DM04 Ann|DPL3|3"},
      {3004, {40, 4}, {}, "DM08 40|CO04"},
      {3005, {0, 2}, {}, "DM09 SWN0|SWN2"},
      {3006, {}, {}, "DM10"},
      {3007, {c, 1, 16}, {}, "DM11 colony=Eastmoor oppt=SPy1 target=SPYc"},
      {3008, {0, 0, c}, {}, "DM12 oppt=Scns task=SPy0 colony=Eastmoor"},
      {3009, {}, {}, "DM13"},
      {3010, {gone, 0, 2}, {}, "DM14 colony=SPYx oppt=SPy0 target=SpY1"},
      {3011, {1, c, 21}, {}, "DM15 colony=Eastmoor target=Aule oppt=Scnt"},
      {3012, {1, c, 2}, {}, "DM18 Scnt Eastmoor 12 0 0 4 0"},
      {3012, {1, c, 4}, {}, "DM24 Scnt Eastmoor 1 1 0"},
      {3012, {1, gone, 1}, {}, "DM17 Scnt SPYx"},
      {3012, {1, gone, 2}, {}, "DM19 Scnt SPYx"},
      {3012, {1, gone, 3}, {}, "DM21 Scnt SPYx"},
      {3012, {1, gone, 4}, {}, "DM25 Scnt SPYx"},
      {3012, {1, c, 7}, {}, "DM90"},
      {3013, {5}, {}, "DM32 BU0f"},
      {3014, {1, 2, 0}, {"Ford"}, "DM00 DMP3|Bob|DPL3|3|Ford"},
      {3014, {1, 2, 1}, {"Ford"}, "DM01 DMP3|Bob|DPL3|3|Ford"},
      {3015, {2, 2}, {}, "DM06 DPM3|3"},
      {3016, {1, 8, 1}, {}, "DP12 DMP3|Bob|DPL9|DP01|9"},
      {3016, {0, 0, 0}, {}, "DP12 DMP2|Ann|DPL1|DP02|1"},
      {3019, {}, {}, "DM39 DPM9"},
      {3020, {}, {}, "XX01 DPM9"},
      {3021, {}, {}, "XX02"},
      {3017, {}, {}, "DMxx 3017"},
      {3000, {}, {}, "DMxx 3000"},
      // Missing parameters count as 0 and empty; unknown seats have empty names.
      {3014, {}, {}, "DM00 DMP2|Ann|DPL1|1|"},
      {3001, {9}, {}, "DM02 |DPL1|1"},
      {3008, {-3, 1, gone}, {}, "DM12 oppt= task=SPy1 colony=SPYx"},
      {3016, {40, 0, 0}, {}, "DP12 ||DPL1|DP02|1"},
  };
  // The message id is streamed with each failure, since several cases share an id.
  for (const Case& k : cases) EXPECT_EQ(Show(k.id, k.ints, k.texts), k.want) << k.id;
}

// A leader's people read with the article each language joins to its preposition, and a
// relation level agrees with the word it describes (French "Relation : Cordiale", as the mother
// country's feminine levels do).
TEST_F(DiplomacyMessagesTest, FirstContactAndRelationChangesReadWholeInEachLanguage) {
  // Seat 0 views the messages, as in the first test.
  host_.currentPlayer = 0;
  struct Case {
    int32_t id;
    std::vector<int32_t> ints;
    const char* shown[3];  // English, French, German
  };
  const Case cases[] = {
      {3014, {1, 5, 1},
       {"Bob of the Ostrelians has come upon your land near Ford. Relations stand at Cordial (6).",
        "Bob, \xe0 la t\xeate des Ostr\xe9liens, a d\xe9" "couvert vos terres pr\xe8s de Ford. Relation : Cordiale (6).",
        "Bob, an der Spitze der Ostreler, hat Ihr Land bei Ford entdeckt. Die Beziehungen: Freundlich (6)."}},
      {3016, {0, 3, 0},
       {"Relations with Ann of the Hastmarkers have worsened: now Wary (4).",
        "La relation avec Ann, \xe0 la t\xeate des Hastmarkois, s'est d\xe9grad\xe9" "e : d\xe9sormais M\xe9" "fiante (4).",
        "Die Beziehungen zu Ann, an der Spitze der Hastmarker, haben sich verschlechtert: jetzt Misstrauisch (4)."}},
  };
  int32_t language = 0;
  // The language counter must advance in step with this list, because it indexes the English,
  // French and German columns of each case.
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    // The language's table in place of the echo table, loaded as the game loads its own.
    if (std::FILE* f = std::fopen("ENGLISH.STR", "wb")) {
      // Each source entry is written as its id followed by its text, one per CRLF-ended line, to
      // ENGLISH.STR, which is the file StringsInit loads.
      for (const auto& [id, text] : ReadStringSource(file)) std::fprintf(f, "%s%s\r\n", id.c_str(), text.c_str());
      std::fclose(f);
    }
    // Shutting the strings down and starting them again loads the table just written in place of
    // the echo table.
    StringsShutdown();
    ASSERT_EQ(StringsInit(), 0);
    for (const Case& c : cases) {
      std::string shown = c.shown[language];
      // The expected text is written in ISO Latin-1, so each byte is mapped to the font's
      // character code before it is compared with the composed message.
      for (char& ch : shown) ch = char(IsoToFontChar(uint8_t(ch)));
      EXPECT_EQ(Show(c.id, c.ints, {"Ford"}), shown) << file;
    }
    ++language;
  }
}

TEST_F(DiplomacyMessagesTest, OutputAndPopulationReportsNameTheColony) {
  std::string text = Show(3012, {1, colony_->GetId(), 1});
  // rfind at position 0 matches only a prefix, so only the id, the name and the colony are
  // checked; the figures after them are not.
  EXPECT_EQ(text.rfind("DM16 Scnt Eastmoor ", 0), 0u) << text;
  text = Show(3012, {1, colony_->GetId(), 3});
  EXPECT_EQ(text.rfind("DM20 Scnt Eastmoor 30 ", 0), 0u) << text;
}

TEST_F(DiplomacyMessagesTest, BuildersAreRegisteredOnceForTheirRanges) {
  // As a game starts: the table of the game before is gone.
  ClearMessageBuilders();
  RegisterMessageBuilders();
  RegisterMessageBuilders();
  RegisterAiMessageBuilder();
  RegisterAiMessageBuilder();
  // Each registration is called twice, yet there are still five builders, so registering again
  // adds no duplicates.
  EXPECT_EQ(MessageBuilderCount(), 5);
  // Ids 3000 through 3022 go to the diplomacy builder, and 3023 already falls outside its range.
  EXPECT_EQ(FindMessageBuilder(3000), FormatDiplomacyMessage);
  EXPECT_EQ(FindMessageBuilder(3022), FormatDiplomacyMessage);
  EXPECT_EQ(FindMessageBuilder(3023), DefaultMessageBuilder);
  EXPECT_EQ(FindMessageBuilder(5000), FormatEventMessage);
  EXPECT_EQ(FindMessageBuilder(37100), FormatContractMessage);
  EXPECT_EQ(FindMessageBuilder(40000), FormatAiMessage);
  PlainPane view;
  // Id 12 is in no registered range; with no parameters, its builder writes the MS02 text.
  FindMessageBuilder(12)(12, &view, 100, nullptr, 0, nullptr, 0);
  ASSERT_EQ(ViewItems(&view).size(), 1u);
  EXPECT_EQ(ViewItems(&view)[0].text, "MS02");

  // The next game's table takes them again.
  ClearMessageBuilders();
  // After the table is cleared, even a diplomacy id finds only the default builder until the
  // builders are registered again.
  EXPECT_EQ(FindMessageBuilder(3000), DefaultMessageBuilder);
  RegisterMessageBuilders();
  RegisterAiMessageBuilder();
  EXPECT_EQ(MessageBuilderCount(), 5);
  EXPECT_EQ(FindMessageBuilder(3000), FormatDiplomacyMessage);
  EXPECT_EQ(FindMessageBuilder(40000), FormatAiMessage);
}

}  // namespace
