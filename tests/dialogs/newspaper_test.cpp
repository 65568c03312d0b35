// The turn newspaper, the year page and the start briefing: the texts of the news items, the
// header, the paper's repeatability, the year page's draws, paged articles and the briefing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "dialogs/advisor.h"
#include "dialogs/news_state.h"
#include "dialogs/newspaper.h"
#include "dialogs/text_ids.h"
#include "engine/random.h"
#include "model/colony.h"
#include "model/model_state.h"
#include "rules/map_sites.h"
#include "rules/text_refs.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/text_fit.h"

namespace {

// Walks the tree depth first, so a child's text comes before its children's texts and before its
// next sibling's. Objects whose text is empty are skipped, and a null root adds nothing.
void CollectTexts(WindowObject* o, std::vector<std::string>* out) {
  for (WindowObject* c = o ? o->firstChild : nullptr; c; c = c->nextSibling) {
    const std::string t = UiText(c);
    if (!t.empty()) out->push_back(t);
    CollectTexts(c, out);
  }
}
std::vector<std::string> Texts(WindowObject* o) {
  std::vector<std::string> out;
  CollectTexts(o, &out);
  return out;
}
// Counts only the direct children that are NewsPagePane objects, so panes nested deeper are not
// counted. The year-page test uses this to tell how many articles the page holds.
int32_t CountPanes(WindowObject* o) {
  int32_t n = 0;
  for (WindowObject* c = o ? o->firstChild : nullptr; c; c = c->nextSibling)
    n += dynamic_cast<NewsPagePane*>(c) != nullptr;
  return n;
}
// Matches a part anywhere in any text, not a whole text. A check for "fact" therefore passes for
// "fact one" as well.
bool Has(const std::vector<std::string>& texts, const std::string& part) {
  return std::any_of(texts.begin(), texts.end(),
                     [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

// Appends at the table's current count and then raises it. The record is reset before it is
// filled, so nothing from an earlier test stays in it. At most kSiteNameSize - 1 bytes of the name
// are copied, and the last byte is left as the reset set it.
void AddSite(uint8_t type, uint8_t namer, const char* name) {
  SiteTable& t = GetSiteTable();
  SiteRecord& s = t.sites[t.count++];
  s = SiteRecord{};
  s.type = type;
  s.namer = namer;
  std::strncpy(s.name, name, kSiteNameSize - 1);
}

// The item reads the vectors through their data pointers and sizes. Every text pointer passed in
// must still be valid during the call, which holds for the literals and c_str() results used here.
void Post(int32_t id, std::vector<int32_t> ints, std::vector<const char*> texts) {
  PostMessageArgs(GetNewsList(), id, ints.data(), int32_t(ints.size()), texts.data(),
                  int32_t(texts.size()));
}

// A site named, a level fallen and one risen, a battle and an angry mother country: an article
// in each of the paper's columns.
void PostItemsForEveryColumn() {
  Post(kNewsSiteNamed, {0}, {});
  Post(kNewsLevelFell, {0, 1}, {});
  Post(kNewsLevelRose, {1, 2, 5}, {});
  // Sides 0 and 1 with result 4 at a colony and fifth value 2 make the "colony stormed" text. The
  // paper should therefore show "A9 Fort", as the opening test checks.
  Post(kNewsBattle, {0, 1, 4, 1, 2, 0}, {"Fort"});
  // Seat 2 is Cora, whose nation is 3. The angry text therefore reads "X3 Cora/nation3".
  Post(kNewsMotherAngry, {2}, {});
}

class NewspaperTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // Each template names the variables its item fills. The expectations show that relation texts
    // come out capitalised, with a full stop and two spaces after them. Ids that are not in this
    // table read as the id itself, as NW41 and NW1C show in the first case.
    strings_.emplace(std::initializer_list<std::pair<const char*, std::string>>{
        {"MSG1", "D1:%[PlayerName]s|%[National]s|%[DiscoveryName]s|%[DiscoveryKind]s|%[Capital]s"},
        {"MSG4", "D4:%[PlayerName]s|%[National]s|%[DiscoveryName]s|%[DiscoveryKind]s|%[Capital]s"},
        {"NW20", "fell %[Mom1]s %[Mom2]s"},  {"NW22", "fell2 %[Mom1]s %[Mom2]s"},
        {"NW30", "rose %[Mom1]s %[Mom2]s"},  {"NW25", "best %[Mom1]s %[Mom2]s"},
        {"NWA6", "A6 %[winner]s>%[loser]s."}, {"NWA7", "A7 %[winner]s=%[loser]s."},
        {"NWAE", "AE %[colony]s."},         {"NWAG", "AG %[colony]s/%[tribe]s."},
        {"NWAI", "AI %[colony]s."},
        {"NWAH", "AH %[colony]s."},         {"NWA8", " A8 %[colony]s."},
        {"NWA9", " A9 %[colony]s."},        {"NWAA", " AA %[colony]s."},
        {"NWAB", " AB %[colony]s."},        {"XX03", "X3 %[player]s/%[mother]s"},
        {"XX04", "X4 %[player]s/%[mother]s"}, {"NWC2", "Y%d"},
        {"SWN0", "nation0"}, {"SWN1", "nation1"}, {"SWN2", "nation2"}, {"SWN3", "nation3"},
        {"blnk", " "}});
    ClearSiteTable();
    NewsStateReset(&GetNewsState());
    ResetAdvisor();  // no advice asked for yet, as in a program that has just started
    // AddNamedSeat takes the seat, the name and the nation. Anna has nation 2, Bruno nation 1 and
    // Cora nation 3, which is the source of every "nationN" in the expectations below.
    AddNamedSeat(0, "Anna", 2);
    AddNamedSeat(1, "Bruno", 1);
    AddNamedSeat(2, "Cora", 3);
  }
  void TearDown() override {
    ClearSiteTable();
    NewsStateReset(&GetNewsState());
    strings_.reset();
    // Resetting here means a failed language test cannot leave the next test writing French or
    // German.
    TextLanguage = kLanguageEnglish;  // as the tests that write in other languages found it
    DialogFixture::TearDown();
  }
  // Held optionally so the table can be built after the base SetUp and dropped before the base
  // TearDown.
  std::optional<FixtureStrings> strings_;
};

TEST_F(NewspaperTest, EachItemKindReadsItsTemplateWithItsVariables) {
  // Site 0 is a peak named by seat 1, Bruno, which gives "D1:Bruno". Site 1 has type 27 and was
  // named by seat 0, Anna, which gives "D4:Anna". Site 2 has type 31, which is outside the handled
  // types and gives an empty text.
  AddSite(kSitePeak, 1, "Mount Grey");
  AddSite(27, 0, "Old Cache");
  AddSite(31, 0, "Too Far");
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  const int32_t d0[] = {0}, d1[] = {1}, d2[] = {2}, d9[] = {9};
  // Builds the item from a vector so that a short item of three ints can be fed in as well.
  auto battle = [](std::vector<int32_t> v, const std::string& t) {
    return NewsBattleText(v.data(), int32_t(v.size()), t);
  };
  // In a battle item the first two ints are the sides and the third is the result: 4 makes side 0
  // the winner, 5 swaps winner and loser, and 6 uses the undecided text A7. A fourth int of 1 adds
  // a colony sentence, picked by the fifth int and the result. Side 10 is the natives' side.
  const Case cases[] = {
      {"peak", NewsDiscoveryText(d0, 1), "D1:Bruno|NW41|Mount Grey|NW1C|NW51"},
      {"placed site", NewsDiscoveryText(d1, 1), "D4:Anna|NW42|Old Cache|NW2B|NW52"},
      {"type out of range", NewsDiscoveryText(d2, 1), ""},
      {"index out of table", NewsDiscoveryText(d9, 1), ""},
      {"fell", NewsRelationText(kNewsLevelFell, 0, 3, 0), "Fell nation0 nation3.  "},
      {"fell, third draw", NewsRelationText(kNewsLevelFell, 1, 2, 2), "Fell2 nation1 nation2.  "},
      {"rose", NewsRelationText(kNewsLevelRose, 2, 1, 0), "Rose nation2 nation1.  "},
      {"best", NewsRelationText(kNewsLevelHigh, 0, 1, 0), "Best nation0 nation1.  "},
      {"attacker won", battle({0, 1, 4, 0, 2, 0}, "x"), "A6 nation2>nation1."},
      {"attacker lost", battle({0, 1, 5, 0, 2, 0}, "x"), "A6 nation1>nation2."},
      {"undecided", battle({0, 1, 6, 0, 2, 0}, "x"), "A7 nation2=nation1."},
      {"natives attacked in the field", battle({10, 2, 4, 0, 2, 0}, "x"), "AI nation3."},
      {"natives attacked a colony", battle({10, 2, 4, 1, 2, 0}, "Fort"), "AE nation3. A9 Fort."},
      {"natives defended", battle({1, 10, 4, 0, 2, 0}, "Oak Tribe"), "AG nation1/Oak Tribe."},
      {"other sides", battle({8, 11, 4, 0, 2, 0}, "x"), "AH nation0."},
      {"colony stormed", battle({0, 1, 4, 1, 2, 0}, "Fort"), "A6 nation2>nation1. A9 Fort."},
      {"colony held", battle({0, 1, 3, 1, 2, 0}, "Fort"), "A6 nation2>nation1. AB Fort."},
      {"colony captured", battle({0, 1, 4, 1, 1, 0}, "Fort"), "A6 nation2>nation1. AA Fort."},
      {"capture failed", battle({0, 1, 3, 1, 1, 0}, "Fort"), "A6 nation2>nation1. A8 Fort."},
      {"other kind", battle({0, 1, 4, 1, 3, 0}, "Fort"), "A6 nation2>nation1."},
      {"short item", battle({0, 1, 4}, "Fort"), ""},
      {"referenced name", battle({1, 10, 4, 0, 2, 0}, TextRef("NS03")), "AG nation1/NS03."},
      {"angry", NewsMotherText(kNewsMotherAngry, 1), "X3 Bruno/nation1"},
      {"broke", NewsMotherText(kNewsMotherBroke, 2), "X4 Cora/nation3"},
  };
  // Each failure names its case, because one test checks all the item kinds.
  for (const Case& c : cases) EXPECT_EQ(c.text, c.want) << c.name;
}

// The population's digits are grouped as the language writes them: a comma is German's and
// French's decimal point.
TEST_F(NewspaperTest, PopulationLine) {
  // MS10 is the text for a world with no population. LBL1 wraps the label, which places the colon.
  strings_->Set("NWC1", "World");
  strings_->Set("MS10", "Empty");
  strings_->Set("LBL1", "%s:");
  const struct {
    int32_t language, population;
    const char* want;
  } cases[] = {{kLanguageEnglish, 0, "Empty"},
               {kLanguageEnglish, 999, "World: 999"},
               {kLanguageEnglish, 1000, "World: 1,000"},
               {kLanguageEnglish, 123045, "World: 123,045"},
               {kLanguageEnglish, 1234567, "World: 1,234,567"},
               {kLanguageFrench, 2190, "World: 2\xca" "190"},
               {kLanguageGerman, 1610, "World: 1.610"},
               {kLanguageGerman, 1234567, "World: 1.234.567"}};
  for (const auto& c : cases) {
    TextLanguage = c.language;
    EXPECT_EQ(NewsPopulationText(c.population), c.want) << c.language << " " << c.population;
  }
  // Back to English, so that only the label's format changes in the last check.
  TextLanguage = kLanguageEnglish;
  // The label's colon is the language's: French sets a space before it.
  strings_->Set("LBL1", "%s :");
  EXPECT_EQ(NewsPopulationText(999), "World : 999");
}

TEST_F(NewspaperTest, OpeningTwiceInATurnShowsTheSameArticlesAndAnOpenerWaitsForTheOpenOne) {
  LoadFixtureFacts({{"Fact", {"fact one", "fact two", "fact three", "fact four"}}});
  AddSite(kSitePeak, 1, "Mount Grey");
  NewsState& s = GetNewsState();
  // A fixed seed makes the paper's draws repeatable. The last check reopens the paper with this
  // same seed.
  s.seed = 4711;
  PostItemsForEveryColumn();
  OpenNewspaper(&s);
  ASSERT_TRUE(IsNewsWindowOpen());
  Window* first = CurrentNewsWindow();
  const std::vector<std::string> texts = Texts(first);
  EXPECT_TRUE(Has(texts, "D1:Bruno")) << UiDump(first);
  EXPECT_TRUE(Has(texts, "A9 Fort"));
  EXPECT_TRUE(Has(texts, "X3 Cora/nation3"));
  EXPECT_TRUE(Has(texts, "Anna"));  // the ranking
  EXPECT_TRUE(Has(texts, "fact"));
  // The first window must stay both current and in front. A second window must not be created over
  // it.
  OpenNewspaper(&s);  // while one is open: nothing
  EXPECT_EQ(CurrentNewsWindow(), first);
  EXPECT_EQ(UiFront(), first);
  // UiKey returns 1 when the window takes the key. The close only happens on the next step, which
  // is why the check follows UiStep.
  EXPECT_EQ(UiKey('q'), 1);  // any key closes
  UiStep();
  EXPECT_FALSE(IsNewsWindowOpen());
  OpenNewspaper(&s);
  // The same seed and the same items give the same texts in the same order.
  EXPECT_EQ(Texts(CurrentNewsWindow()), texts);
}

TEST_F(NewspaperTest, TheClosingTextOfTheLeadersNationNamesTheLeader) {
  LoadFixtureFacts({{"Fact", {"f"}}, {"FINE", {"e"}}, {"FIND", {"d"}},
                    {"FINF", {"Hail %[leaderName]s!"}}, {"FINP", {"p"}}});
  // The ending texts are chosen only once the game is over.
  SetGamePhase(kGamePhaseOver);
  OpenNewspaper(&GetNewsState());  // Anna (nation 2) leads on equal scores
  EXPECT_TRUE(Has(Texts(CurrentNewsWindow()), "Hail Anna!")) << UiDump(CurrentNewsWindow());
  // MSG2 is not in the fixture table, so its id would appear in the window if that text were used.
  EXPECT_FALSE(Has(Texts(CurrentNewsWindow()), "MSG2"));
}

TEST_F(NewspaperTest, TheYearPageNeverMovesTheMainGeneratorAndKeepsToItsYears) {
  // Years 1492 to 1600 each get one line that starts with the year and a blank. 1500 gets one
  // line, 1502 gets three, and 1501 gets none.
  std::vector<std::pair<std::string, std::vector<std::string>>> groups = {{"Fact", {"filler a", "filler b"}}};
  for (int y = 1492; y <= 1600; ++y)
    if (y != 1500 && y != 1501 && y != 1502)
      groups.push_back({std::to_string(y), {std::to_string(y) + " year " + std::to_string(y)}});
  groups.push_back({"1500", {"1500 Only fact"}});
  groups.push_back({"1502", {"1502 first", "1502 second", "1502 third"}});
  LoadFixtureFacts(groups);
  // Several seeds make sure the year page leaves gMainRandom alone whatever its state.
  for (uint32_t seed : {1u, 77u, 4242u, 90000u, 123457u}) {
    SeedRandom(&gMainRandom, seed);
    const RandomState before = gMainRandom;
    // Turn n stands for year 1492 + n: turn 8 is 1500 and turn 507 is 1999.
    SetTurnNumber(100);
    OpenYearNews();
    ASSERT_TRUE(IsNewsWindowOpen());
    EXPECT_EQ(gMainRandom.w0, before.w0);
    EXPECT_EQ(gMainRandom.w1, before.w1);
    int year = 0;
    for (const std::string& t : Texts(CurrentNewsWindow()))
      if (t.rfind("year ", 0) == 0) year = std::stoi(t.substr(5));
    // Groups exist up to 1600, but the drawn year must stay within 1493 to 1585.
    EXPECT_GE(year, 1493) << seed;
    EXPECT_LE(year, 1585) << seed;
    // Closes the page, because OpenYearNews would do nothing while a news window is open.
    WinResetAll();
  }
  SetTurnNumber(8);  // 1500: one fact, in both year columns
  OpenYearNews();
  const std::vector<std::string> t = Texts(CurrentNewsWindow());
  // The count uses whole-text equality, so it counts exactly the two "Only fact" labels.
  EXPECT_EQ(std::count(t.begin(), t.end(), "Only fact"), 2) << UiDump(CurrentNewsWindow());
  EXPECT_TRUE(Has(t, "Y1500"));
  WinResetAll();
  SetTurnNumber(10);  // 1502: two different facts
  OpenYearNews();
  const std::vector<std::string> u = Texts(CurrentNewsWindow());
  int32_t shown = 0;
  for (const char* f : {"first", "second", "third"}) shown += int32_t(std::count(u.begin(), u.end(), f));
  // Exactly two appearances across the three lines of 1502.
  EXPECT_EQ(shown, 2);
  WinResetAll();
  SetTurnNumber(9);  // 1501 has no group: no year article, only the fillers
  OpenYearNews();
  EXPECT_EQ(CountPanes(CurrentNewsWindow()), 2) << UiDump(CurrentNewsWindow());
}

TEST_F(NewspaperTest, APagedArticleScrollsALineAFrameWhileItsRightHalfIsHeld) {
  NewsWindow* w = NewsWindowInit(MakeStringId("NWC0"), 300, 200, 45);
  // The column is 200 by 100. Thirty lines overflow it, so the article must page.
  const int32_t c = NewsAddColumn(w, 0, 0, 200, 100);
  std::string body;
  for (int i = 0; i < 30; ++i) body += "line " + std::to_string(i) + "\n";
  NewsPagePane* pane = NewsAddArticle(c, w, "Head", body.c_str(), 12, 1);
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->paged);
  const int maxScroll = pane->column->MaxScroll();
  // There must be more than three lines of room, so that the three-frame hold below does not reach
  // the end.
  ASSERT_GT(maxScroll, 3 * kNewsLineHeight);
  UiStep();
  const Rect r = UiScreenRect(pane);
  // The point is 20 pixels right of the middle and 5 pixels above the bottom edge, which is inside
  // the paging strip.
  const int rightX = (r.x1 + r.x2) / 2 + 20, stripY = r.y2 - 5;
  UiPress(rightX, stripY);
  UiHold(rightX, stripY, 3);
  // The press itself does not scroll. Each of the three held frames moves one line.
  EXPECT_EQ(pane->column->scroll.y, 3 * kNewsLineHeight);
  UiRelease(rightX, stripY);
  UiMove(rightX, stripY);
  // After the release, moving over the strip does not scroll.
  EXPECT_EQ(pane->column->scroll.y, 3 * kNewsLineHeight);
  UiPress(rightX, stripY);
  UiHold(rightX, stripY, 200);
  // Two hundred frames would pass the end, so the scroll stops at maxScroll.
  EXPECT_EQ(pane->column->scroll.y, maxScroll);
  UiRelease(rightX, stripY);
  const int leftX = (r.x1 + r.x2) / 2 - 20;
  UiPress(leftX, stripY);
  UiHold(leftX, stripY, 2);
  // Holding the left half scrolls back one line per frame: two frames take it to maxScroll minus
  // two lines.
  EXPECT_EQ(pane->column->scroll.y, maxScroll - 2 * kNewsLineHeight);
  UiMove(leftX, r.y1 + 2, 1);  // leaving the strip stops it
  // Coming back to the strip without a new press does not start the scroll again.
  UiHold(leftX, stripY, 2);
  EXPECT_EQ(pane->column->scroll.y, maxScroll - 2 * kNewsLineHeight);
}

TEST_F(NewspaperTest, TheStartBriefingByNationAndLandingSide) {
  struct Case {
    int nation;
    int cellX, cellY;
    int scenario;
    std::vector<std::string> want;
  };
  // Each entry lists ids that must appear. Joined ids such as "NWIaBLNK" are texts shown together
  // in one label. The landing cell picks the closing line, for example NWIr at (10, 20) and NWIs
  // at (255, 1) for nation 4.
  const Case cases[] = {
      {0, 10, 20, 0, {"NWE1", "NWE2", "NWIaBLNK", "NWIb"}},
      {1, 200, 100, 0, {"NWE1", "NWIdNWIe", "NWIh"}},
      {2, 10, 20, 0, {"NWIiBLNK", "NWIj"}},
      {3, 150, 150, 0, {"NWIlBLNK", "NWIn"}},
      {4, 10, 20, 0, {"NWIoNWIp", "NWIr"}},
      {4, 255, 1, 0, {"NWIoNWIp", "NWIs"}},
      {5, 10, 20, 0, {"NWE0", "NWItBLNK", "BLNK"}},
      {0, 10, 20, 1, {"NWS1", "NWE3"}},
      {0, 10, 20, 2, {"NWS2"}},
  };
  // With NWE2 set to its own id, the landing line reads as that id alone and is easy to find.
  strings_->Set("NWE2", "NWE2");
  for (const Case& c : cases) {
    ResetPlayers();
    AddNamedSeat(0, "Anna", c.nation);
    LiveSettings().scenario = c.scenario;
    Unit* u = AddUnitFor(0, 0);
    u->unitClass = 0;
    // Positions are in world units shifted left by 16. Cell (cx, cy) becomes cx *
    // kWorldUnitsPerCell << 16.
    u->x = (c.cellX * kWorldUnitsPerCell) << 16;
    u->y = (c.cellY * kWorldUnitsPerCell) << 16;
    OpenGameEvaluation();
    const std::vector<std::string> t = Texts(UiFront());
    for (const std::string& w : c.want) EXPECT_TRUE(Has(t, w)) << c.nation << " " << w << "\n" << UiDump(UiFront());
    // Every nation gets the landing line except nation 5.
    EXPECT_EQ(Has(t, "NWE2"), c.nation != 5) << c.nation;
    // The tutorial's advisor follows once the evaluation is closed, not over it.
    const int32_t before = LastAdviceTopic();
    // Before the close, the tutorial's topic 149 must not have been given.
    if (c.scenario == 1) { EXPECT_NE(before, 149); }
    UiFront()->Close();
    EXPECT_EQ(LastAdviceTopic(), c.scenario == 1 ? 149 : before) << c.nation;
    WinResetAll();
    // The unit is removed so that the next case starts with only its own unit.
    UnregisterThing(u->GetId());
    DestroyThingObject(u, kDestroyFreeSlot);
  }
}


// The paper and the year page with articles in their columns, in each language, with the
// header's longest texts (no settlers yet, and a population of six digits, grouped as the
// language writes them): every text keeps clear of the rules between the columns and of the
// header's rules under it.
TEST_F(NewspaperTest, TextsKeepClearOfTheRules) {
  AddSite(kSitePeak, 1, "Mount Grey");
  Colony* colony = NewThing<Colony>();
  // The colony's population becomes the world population shown in the header.
  ASSERT_EQ(RegisterThing(colony, 0x40, kKindColony), ThingId(0x40));
  SetTurnNumber(507);  // 1999
  const struct {
    const char* file;
    int32_t language;
    const char* grouped;
  } languages[] = {{"ENGLISH.STR", kLanguageEnglish, "999,999"},
                   {"FRENCH.STR", kLanguageFrench, "999\xca" "999"},
                   {"GERMAN.STR", kLanguageGerman, "999.999"}};
  for (const auto& [file, language, grouped] : languages)
    for (const int32_t population : {0, 999999}) {
      SCOPED_TRACE(std::string(file) + ", population " + std::to_string(population));
      // Loads the language's own strings for this loop pass in place of the fixture texts.
      GameStrings strings(file);
      TextLanguage = language;
      colony->population = population;
      NewsState& s = GetNewsState();
      // Each pass starts from a fresh state with the same seed and items. Only the language and
      // the population change between passes.
      NewsStateReset(&s);
      s.seed = 4711;
      PostItemsForEveryColumn();
      for (const bool year : {false, true}) {
        if (year)
          OpenYearNews();
        else
          OpenNewspaper(&s);
        ASSERT_TRUE(IsNewsWindowOpen());
        for (const std::string& fault : TextFaults(CurrentNewsWindow(), year ? "year page" : "paper"))
          if (fault.find("rule") != std::string::npos) ADD_FAILURE() << fault;
        if (!year) {
          // With a population of 0 the "Empty" text stands in place of the number, so the grouped
          // digits must not appear.
          EXPECT_EQ(Has(Texts(CurrentNewsWindow()), grouped), population > 0);
        }
        WinResetAll();
      }
    }
  UnregisterThing(colony->GetId());
  DestroyThingObject(colony, kDestroyFreeSlot);
}

// A landing line long enough to wrap pushes the briefing below it instead of under it.
TEST_F(NewspaperTest, AWrappedLandingLineKeepsTheBriefingBelowIt) {
  for (int wrap : {0, 1}) {
    // The long template must wrap in the briefing and the short one must not.
    strings_->Set("NWE2", wrap ? "Your landing lies %d degrees along the coast from the northern cape of this wide land."
                                      : "At %d degrees.");
    ResetPlayers();
    AddNamedSeat(0, "Anna", 0);
    LiveSettings().scenario = 0;
    Unit* u = AddUnitFor(0, 0);
    u->unitClass = 0;
    u->x = (10 * kWorldUnitsPerCell) << 16;
    u->y = (20 * kWorldUnitsPerCell) << 16;
    OpenGameEvaluation();
    std::vector<Rect> texts;
    for (WindowObject* c = UiFront()->firstChild; c; c = c->nextSibling)
      if (auto* l = dynamic_cast<Label*>(c); l && l->hasText && !l->labelText.empty())
        texts.push_back(MeasureTextFit(l->labelText, l->style, l->rect.x1, l->rect.y1, l->width).bounds);
    ASSERT_GE(texts.size(), 3u) << UiDump(UiFront());
    // The second label is the landing line. Its measured height divided by the height of a line in
    // size 11 gives its number of lines.
    const int lines = RectHeight(texts[1]) / FontLineHeight(11);
    EXPECT_EQ(lines > 1, wrap == 1) << UiDump(UiFront());
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_FALSE(texts[i].x1 < texts[j].x2 && texts[j].x1 < texts[i].x2 && texts[i].y1 < texts[j].y2 &&
                     texts[j].y1 < texts[i].y2)
            << "texts " << i << " and " << j << " overlap\n" << UiDump(UiFront());
    WinResetAll();
    UnregisterThing(u->GetId());
    DestroyThingObject(u, kDestroyFreeSlot);
  }
}
}  // namespace

namespace {

// Items as a saved game may carry them, whatever their counts and values: the paper skips
// what it cannot read and never reads past an item.
TEST_F(NewspaperTest, RandomItemsNeverBreakThePaper) {
  LoadFixtureFacts({{"Fact", {"f1", "f2"}}});
  AddSite(kSitePeak, 1, "Mount Grey");
  AddSite(40, 1, "Odd");
  // The raw id 5 is mixed in beside the named kinds.
  const int32_t ids[] = {kNewsLevelFell, kNewsLevelRose, kNewsLevelHigh, kNewsSiteNamed,
                         kNewsBattle,    kNewsMotherAngry, kNewsMotherBroke, 5};
  for (uint32_t seed : {1u, 2u, 3u, 99u}) {
    // A local generator, so these items do not depend on or move gMainRandom.
    RandomState gen;
    SeedRandom(&gen, seed);
    MessageListClear(GetNewsList());
    for (int32_t n = 0; n < 40; ++n) {
      std::vector<int32_t> ints(RandomRange(&gen, 8));
      // For a non-negative draw, % 40 - 10 gives values from -10 to 29. These include negative
      // indexes and indexes past the tables.
      for (int32_t& v : ints) v = int32_t(NextRandom(&gen) % 40) - 10;
      std::string text(RandomRange(&gen, 12), char('a' + RandomRange(&gen, 26)));
      if (RandomRange(&gen, 4) == 0) text = "\x01" "NS0";  // a cut reference
      Post(ids[RandomRange(&gen, 8)], ints, {text.c_str()});
    }
    // Closes the previous paper, because OpenNewspaper does nothing while one is open.
    WinResetAll();
    OpenNewspaper(&GetNewsState());
    EXPECT_TRUE(IsNewsWindowOpen()) << seed;
  }
}

// The game's fact files: every group in each language, with at least two lines, the closing
// texts naming the leader, and each year's lines starting with the year and a blank.
TEST_F(NewspaperTest, TheFactFilesHoldEveryGroup) {
  for (const char* file : {"FACTENG.STR", "FACTFRE.STR", "FACTGER.STR"}) {
    SCOPED_TRACE(file);
    LoadFactFile(file);
    // At least two filler lines.
    EXPECT_GE(FactCount(MakeStringId("Fact")), 2);
    // Each closing group needs at least one line, and every line must carry the leader's name
    // variable.
    for (const char* g : {"FINE", "FIND", "FINF", "FINP", "FINS", "FINI"}) {
      const StringId id = TextId(g);
      ASSERT_GE(FactCount(id), 1) << g;
      // One byte more than the longest line, for the terminating zero.
      char line[kFactLineMax + 1];
      for (int32_t i = 0; i < FactCount(id); ++i) {
        GetFact(line, id, i);
        EXPECT_NE(std::string(line).find("%[leaderName]s"), std::string::npos) << g << " " << i;
      }
    }
    // These are the years the year page may draw, 1493 to 1585, plus 1492.
    for (int year = 1492; year <= 1585; ++year) {
      const std::string y = std::to_string(year);
      const StringId id = TextId(y.c_str());
      ASSERT_GE(FactCount(id), 2) << year;
      char line[kFactLineMax + 1];
      for (int32_t i = 0; i < FactCount(id); ++i) {
        GetFact(line, id, i);
        EXPECT_EQ(std::string(line).substr(0, 5), y + " ") << year;
        // There must be some text after the year and blank.
        EXPECT_GT(std::strlen(line), 5u) << year;
      }
    }
  }
}

}  // namespace
