// Scores and the end of a game: the score rows, bonuses and features, the end test by turn
// limit and winning score, the ranking, and the score sheet and score window drawn headless.
#include "flow/scores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/advisor.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/datalib.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/turn_process.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing.h"
#include "rules/diplomacy.h"
#include "rules/map_sites.h"
#include "tests/engine/golden.h"
#include "tests/support/advice_topics.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/harness.h"
#include "tests/support/long_names.h"
#include "tests/support/text_fit.h"
#include "tests/support/text_refs_shown.h"
#include "tests/support/window_fixture.h"

namespace {

class ScoresTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    MapCellsInit();
    ResetPlayers();
    ClearPlayerEconomies();
    GetSiteTable() = SiteTable{};
    LiveSettings().turnLimit = 0;
    LiveSettings().winningScore = 0;
    SetGamePhase(0);
    SetCurrentPlayer(-1);
    const char* names[] = {"Ada", "Brun", "Cora"};
    for (int32_t seat = 0; seat < 3; ++seat) {
      PlayerRecord p{};
      p.id = uint8_t(seat);
      p.type = kPlayerHuman;
      p.nation = uint8_t(seat);
      std::snprintf(p.name, sizeof p.name, "%s", names[seat]);
      RegisterPlayer(&p);
    }
  }
  void TearDown() override {
    SetCurrentPlayer(-1);
    GetSiteTable() = SiteTable{};
    ClearPlayerEconomies();
    ResetPlayers();
    MapCellsShutdown();
    WindowFixture::TearDown();
  }
  static PlayerEconomy& Economy(int32_t seat) { return *GetPlayerEconomy(seat); }
  // Scores set through the colony term alone.
  static void SetScores(std::initializer_list<int32_t> scores) {
    int32_t seat = 0;
    for (int32_t s : scores) Economy(seat++).colonyTerm = s;
  }
  static void NameSites(int32_t peakNamer, int32_t riverNamer) {
    SiteTable& t = GetSiteTable();
    t.count = 2;
    t.sites[0].type = kSitePeak;
    t.sites[0].namer = uint8_t(peakNamer);
    t.sites[0].count = 1;
    t.sites[1].type = kSiteRiver;
    t.sites[1].namer = uint8_t(riverNamer);
    t.sites[1].count = 6;
  }
  static std::vector<std::string> LabelsOf(WindowObject* w) {
    std::vector<std::string> out;
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
      if (auto* l = dynamic_cast<Label*>(c)) out.push_back(l->labelText);
    return out;
  }
  static uint32_t Frame(const char* name) {
    ClearSurface(kBackSurface, 0);
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    return SurfaceCrc(kBackSurface, name);
  }
};

TEST_F(ScoresTest, TheScoreAddsRowsTimeBonusesAndFeatures) {
  const struct Case {
    const char* what;
    void (*set)(PlayerEconomy&);
    int32_t score;
  } cases[] = {
      {"a percentage of -20 on 55", [](PlayerEconomy& e) { e.colonyTerm = 55; e.percent[0] = -20; }, 44},
      {"19 explored cells count 1", [](PlayerEconomy& e) { e.exploredLand = 19; }, 1},
      {"-19 explored cells count -1", [](PlayerEconomy& e) { e.exploredLand = -19; }, -1},
      {"exploration takes the second percentage", [](PlayerEconomy& e) { e.exploredLand = 40; e.percent[1] = 50; e.percent[0] = 90; }, 6},
      {"combat takes the third percentage", [](PlayerEconomy& e) { e.combatTerm = 10; e.percent[2] = 30; e.percent[3] = 90; }, 13},
      {"diplomacy takes the fourth percentage", [](PlayerEconomy& e) { e.diplomacyTerm = 10; e.percent[3] = -50; }, 5},
      {"the product is taken in 64 bits", [](PlayerEconomy& e) { e.combatTerm = 30000000; e.percent[2] = 100; }, 60000000},
      {"the turn-time term", [](PlayerEconomy& e) { e.turnTimeTerm = -7; e.colonyTerm = 10; }, 3},
      {"features held", [](PlayerEconomy& e) { e.featureKey[2] = 13; e.featureValue[2] = 500; e.featureKey[5] = 14; e.featureValue[5] = 5000; }, 5500},
      {"keys outside 1..14 count nothing", [](PlayerEconomy& e) { e.featureKey[0] = 15; e.featureValue[0] = 99; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearPlayerEconomies();
    c.set(Economy(1));
    EXPECT_EQ(GetPlayerScore(1), c.score);
    EXPECT_EQ(DrawScoreSheet(nullptr, 1, 0, 0, nullptr), c.score);
  }
  EXPECT_EQ(GetPlayerScore(6), 0) << "no such player";
}

TEST_F(ScoresTest, NamingBothThePeakAndTheRiverGives400) {
  NameSites(2, 2);
  EXPECT_EQ(GetPlayerScore(2), 400);
  EXPECT_EQ(GetPlayerScore(1), 0);
  NameSites(1, 2);
  EXPECT_EQ(GetPlayerScore(1), 200);
  EXPECT_EQ(GetPlayerScore(2), 200);
}

TEST_F(ScoresTest, TheGameEndsPastItsTurnLimitOrWinningScore) {
  const struct Case {
    const char* what;
    int32_t turnLimit, winningScore, turn;
    std::initializer_list<int32_t> scores;
    int32_t over;
  } cases[] = {
      {"turn 100 of 100", 100, 0, 100, {900, 0, 0}, 0},
      {"turn 101 of 100", 100, 0, 101, {0, 0, 0}, 1},
      {"no limits", 0, 0, 5000, {90000, 0, 0}, 0},
      {"a score of 500 against 500", 0, 500, 3, {100, 500, 499}, 0},
      {"a score of 501 against 500", 0, 500, 3, {100, 501, 499}, 1},
      {"negative scores count as 0", 0, -5, 3, {-10, -20, -30}, 1},
      {"negative scores below a winning score of 0", 0, 0, 3, {-10, -20, -30}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetGamePhase(0);
    LiveSettings().turnLimit = c.turnLimit;
    LiveSettings().winningScore = c.winningScore;
    SetTurnNumber(c.turn);
    SetScores(c.scores);
    EXPECT_EQ(CheckGameEnd(), c.over);
    EXPECT_EQ(GetGamePhase(), c.over ? kGamePhaseOver : 0);
  }
}

TEST_F(ScoresTest, TheRankingOrdersByScoreAndEqualScoresByIndex) {
  SetScores({10, 30, 30});
  EXPECT_EQ(DrawScoreRanking(nullptr, 0, 0, 1), 1);
  Window* w = WinNewWindow(10, 10, 260, 120, 215, 0, nullptr);
  WinBringToFront(w);
  EXPECT_EQ(DrawScoreRanking(w, 15, 20, 0), 1);
  const std::vector<std::string> labels = LabelsOf(w);
  ASSERT_EQ(labels.size(), 9u);
  EXPECT_EQ((std::vector<std::string>{labels[0], labels[3], labels[6]}), (std::vector<std::string>{"Brun", "Cora", "Ada"}));
  EXPECT_EQ(labels[2], "30");
  EXPECT_EQ(labels[1], GetString(MakeStringId("NS01") + 1));
  // A player that broke with its mother country shows that title instead of its nation.
  DipMotherRelation(0)->state = 1;
  SetScores({50, 30, 30});
  Window* again = WinNewWindow(10, 10, 260, 120, 215, 0, nullptr);
  WinBringToFront(again);
  EXPECT_EQ(DrawScoreRanking(again, 15, 20, 0), 0);
  EXPECT_EQ(LabelsOf(again)[1], GetString(MakeStringId("SABl")));
  DipMotherRelation(0)->state = kMotherColony;
  ResetPlayers();
  EXPECT_EQ(DrawScoreRanking(nullptr, 0, 0, 1), -1);
}

TEST_F(ScoresTest, TheScoreSheetAndTheScoreWindowDrawHeadless) {
  Economy(0) = PlayerEconomy{};
  Economy(0).colonyTerm = 120;
  Economy(0).percent[0] = 10;
  Economy(0).exploredLand = 345;
  Economy(0).combatTerm = 40;
  Economy(0).turnTimeTerm = 12;
  Economy(0).featureKey[0] = 13;
  Economy(0).featureValue[0] = 500;
  Economy(1).colonyTerm = 300;
  NameSites(0, 1);
  SetCurrentPlayer(0);

  Window* sheet = WinNewWindow(20, 20, 300, 300, 215, 0, nullptr);
  WinBringToFront(sheet);
  Rect area{};
  EXPECT_EQ(DrawScoreSheet(sheet, 0, 5, 30, &area), 132 + 34 + 40 + 12 + 200 + 500);
  EXPECT_EQ(area.x2 - area.x1, 260);
  const std::vector<std::string> lines = LabelsOf(sheet);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(GetString(MakeStringId("SABn"))) + ":"), lines.end());
  EXPECT_EQ(lines.back(), "918");
  EXPECT_EQ(Frame("score_sheet"), 1648017457u);
  WinResetAll();

  // The score window of a game that goes on lists the players by score, highest first.
  Window* w = ShowScoreWindow(0);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->modal);
  const std::vector<std::string> labels = LabelsOf(w);
  std::vector<std::string> names;
  for (const std::string& l : labels)
    if (l == "Ada" || l == "Brun" || l == "Cora") names.push_back(l);
  EXPECT_EQ(names, (std::vector<std::string>{"Ada", "Brun", "Cora"}));
  EXPECT_EQ(Frame("score_window"), 1700362276u);
}

TEST_F(ScoresTest, TheScoreButtonOpensTheFinalWindowOnlyOnceTheGameIsOver) {
  SetCurrentPlayer(1);
  OnScoreButton();
  Window* small = WinFirstWindow();
  ASSERT_NE(small, nullptr);
  EXPECT_FALSE(small->modal);
  EXPECT_EQ(LabelsOf(small).front(), GetString(MakeStringId("EN12")));
  WinResetAll();
  SetGamePhase(kGamePhaseOver);
  OnScoreButton();
  ASSERT_NE(WinFirstWindow(), nullptr);
  EXPECT_TRUE(WinFirstWindow()->modal);
}

// The window's close box is its one close control: no second one stands beside it in the title
// strip.
TEST_F(ScoresTest, TheScoreWindowsCloseBoxIsItsOnlyCloseControl) {
  for (int32_t final : {0, 1}) {
    SCOPED_TRACE(final);
    WinResetAll();
    Window* w = ShowScoreWindow(final);
    ASSERT_NE(w, nullptr);
    int inTitle = 0;
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
      inTitle += dynamic_cast<Button*>(c) && c->rect.y1 < 20 ? 1 : 0;
    EXPECT_EQ(inTitle, 1) << "the close box alone";
  }
}


// The final score window in every language: its texts fit their boxes, and a name that takes two
// lines pushes the rows below it down instead of running into them.
class ScoreWindowTextFitTest : public ScoresTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ScoresTest::SetUp();
    strings_.emplace(GetParam());
  }
  void TearDown() override {
    strings_.reset();
    ScoresTest::TearDown();
  }
  std::optional<GameStrings> strings_;
};

TEST_P(ScoreWindowTextFitTest, NamesStayInTheirRows) {
  std::snprintf(FindPlayer(2)->name, kPlayerNameSize, "%s", kLongestPlayerName);
  SetGamePhase(kGamePhaseOver);
  Window* w = ShowScoreWindow(1);
  ASSERT_NE(w, nullptr);
  for (const std::string& fault : TextFaults(w, "score window")) ADD_FAILURE() << fault;
  for (const std::string& fault : UnresolvedReferenceFaults(w, "score window")) ADD_FAILURE() << fault;
  bool wrapped = false;
  for (int column : {5, 180}) {
    std::vector<Label*> names;
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
      if (auto* l = dynamic_cast<Label*>(c); l && c->rect.x1 == column && c->rect.y1 >= 60) names.push_back(l);
    ASSERT_EQ(names.size(), 3u);
    for (size_t i = 0; i < names.size(); ++i) {
      Label* l = names[i];
      const TextFit fit = MeasureTextFit(l->labelText, l->style, l->rect.x1, l->rect.y1, l->width);
      wrapped = wrapped || RectHeight(fit.bounds) > FontLineHeight(l->style);
      const int below = i + 1 < names.size() ? names[i + 1]->rect.y1 : RectHeight(w->rect);
      EXPECT_LE(fit.bounds.y2, below + 2) << l->labelText;
    }
  }
  // The longest name takes two lines, so the rows do move.
  EXPECT_TRUE(wrapped);
}

// A feature's label on the score sheet ends in the language's colon: French sets a space before
// it, English and German none.
TEST_P(ScoreWindowTextFitTest, TheSheetsLabelsEndInTheLanguagesColon) {
  Economy(0).featureKey[0] = 2;
  Economy(0).featureValue[0] = 100;
  Window* sheet = WinNewWindow(20, 20, 300, 300, 215, 0, nullptr);
  DrawScoreSheet(sheet, 0, 5, 30, nullptr);
  const std::string name = GetString(MakeStringId("SABb") + 1);
  const std::string colon = std::string(GetParam()) == "FRENCH.STR" ? " :" : ":";
  const std::vector<std::string> lines = LabelsOf(sheet);
  EXPECT_NE(std::find(lines.begin(), lines.end(), name + colon), lines.end()) << name;
}

// The final scores of a game of seven seats, each nation and the game's longest names (the
// computer seats' names and a name as long as the set-up's name field takes): the window lies
// inside the screen with its title and close box whole, its texts fit, and each nation reads as
// a name on one line.
TEST_P(ScoreWindowTextFitTest, SevenSeatsWithTheLongestNamesStayOnTheScreen) {
  for (int32_t seat = 3; seat < kSeatCount; ++seat) {
    PlayerRecord p{};
    p.id = uint8_t(seat);
    p.type = kPlayerComputer;
    p.nation = uint8_t(seat);
    RegisterPlayer(&p);
  }
  for (int32_t seat = 0; seat + 1 < kSeatCount; ++seat)
    std::snprintf(FindPlayer(seat)->name, kPlayerNameSize, "%s", GetString(MakeStringId("SWC0") + StringId(seat)));
  std::snprintf(FindPlayer(kSeatCount - 1)->name, kPlayerNameSize, "%s", kLongestPlayerName);
  SetGamePhase(kGamePhaseOver);
  for (int32_t final : {0, 1}) {
    SCOPED_TRACE(final);
    WinResetAll();
    Window* w = ShowScoreWindow(final);
    ASSERT_NE(w, nullptr);
    for (const std::string& fault : TextFaults(w, "score window")) ADD_FAILURE() << fault;
    int rows = 0;
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c)) {
      auto* l = dynamic_cast<Label*>(c);
      if (!l || c->rect.x1 != 180 || c->rect.y1 < 60) continue;
      ++rows;
      const TextFit fit = MeasureTextFit(l->labelText, l->style, l->rect.x1, l->rect.y1, l->width);
      EXPECT_LE(RectHeight(fit.bounds), FontLineHeight(l->style)) << "a nation on one line: " << l->labelText;
    }
    EXPECT_EQ(rows, kSeatCount);
  }
}

// The score window of a game still running (F7): the seat's sheet and its ranking button.
TEST_P(ScoreWindowTextFitTest, TheRunningGamesWindowShowsItsTextsWhole) {
  SetScores({120, 80, 40});
  OnScoreButton(nullptr, 0);
  Window* w = WinFirstWindow();
  ASSERT_NE(w, nullptr);
  for (; w; w = static_cast<Window*>(WinNextSibling(w)))
    for (const std::string& fault : TextFaults(w, "running score window")) ADD_FAILURE() << fault;
}

// Every window of the scores and every control in them answers a right click with advice of
// its own: the running game's window with its ranking, and the final scores as the game's end
// and the score button show them.
TEST_P(ScoreWindowTextFitTest, EveryScoreWindowAndControlHasAdviceOfItsOwn) {
  SetScores({120, 80, 40});
  std::vector<AdviceUse> uses;
  OnScoreButton(nullptr, 0);
  Button* ranking = nullptr;
  for (WindowObject* c = WinFirstChild(WinFirstWindow()); c; c = WinNextSibling(c))
    if (auto* b = dynamic_cast<Button*>(c); b && b->label == GetString(MakeStringId("EN10"))) ranking = b;
  ASSERT_NE(ranking, nullptr);
  ranking->Activate();
  ASSERT_NE(WinNextSibling(WinFirstWindow()), nullptr) << "the ranking opens beside the score window";
  CollectAdviceUses("running score window", &uses);
  SetGamePhase(kGamePhaseOver);
  for (int32_t final : {0, 1}) {
    WinResetAll();
    ASSERT_NE(ShowScoreWindow(final), nullptr);
    CollectAdviceUses(final ? "final scores" : "scores at the game's end", &uses);
  }
  for (const std::string& fault : AdviceFaults(uses)) ADD_FAILURE() << fault;
  WinResetAll();
  ResetAdvisor();
  ClearAdviceFlags();
}

INSTANTIATE_TEST_SUITE_P(Languages, ScoreWindowTextFitTest,
                         ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

// Ids made from a base and a number: every one has a text in every language.
TEST(ScoreStrings, NumberedIdsHaveTextsInEveryLanguage) {
  ::setenv("U5DATA", GameDir().c_str(), 1);
  ASSERT_EQ(DataLibraryInit(), 0);
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    StringTable table;
    table.Load(file);
    for (int32_t nation = 0; nation <= 8; ++nation) {
      EXPECT_STRNE(table.Get(MakeStringId("NS01") + StringId(nation)), kStringNotFound) << file << nation;
      EXPECT_STRNE(table.Get(MakeStringId("SWN0") + StringId(nation)), kStringNotFound) << file << nation;
    }
    for (int32_t key = 1; key <= 14; ++key)
      EXPECT_STRNE(table.Get(MakeStringId("SABb") + StringId(key - 1)), kStringNotFound) << file << key;
  }
  DataLibraryShutdown();
  ::unsetenv("U5DATA");
}

}  // namespace
