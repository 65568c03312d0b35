// The template reader on the headless screen: a valid template read whole, broken templates
// each giving exactly one error box, the string and word limits, the line counting of the
// line-break styles, the error box's look, and random damage with fixed seeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/controls.h"
#include "engine/window.h"
#include "engine/strings.h"
#include "flow/scenario_file.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"
#include "tests/engine/golden.h"
#include "tests/support/harness.h"
#include "tests/support/window_fixture.h"

namespace {

// One item a line; the comments give the 0-based line of each.
const std::vector<std::string> kBaseLines = {
    "ScenarioText: 1",                        // 0
    "Language: English",                      // 1
    "ScenarioName: \"Test Bay\"",             // 2
    "ScenarioDescription: \"A bay",          // 3, a text over two lines
    "with two lines\"",                      // 4
    "GameOverWinText: \"w\"",                 // 5
    "GameOverLostText: \"l\"",                // 6
    "NoColoniesLostText: \"n\"",              // 7
    "SoleSurvivor: \"s\"",                    // 8
    "ScenarioSetting:",                       // 9
    "HumanPlayers: 1",                        // 10
    "ComputerPlayers: 1",                     // 11
    "Difficulty: 2",                          // 12
    "MaxNumTurns: 100",                       // 13
    "WinningScore: 500",                      // 14
    "NativeTribes: 20",                       // 15
    "NativeDisposition: 1",                   // 16
    "LandSeeds: 30",                          // 17
    "WaterSeeds: 10",                         // 18
    "ResourceAvail: 1",                       // 19
    "Movement: 2",                            // 20
    "WorldSize: 128",                         // 21
    "StartingSeed: 7",                        // 22
    "EarlyDiplomacy: TRUE",                   // 23
    "PlayerInfo: 2",                          // 24
    "Player:",                                // 25
    "isComputer: 0",                          // 26
    "Name: \"Ann\"",                          // 27
    "Nation: Britain",                        // 28
    "Abilities:",                             // 29
    "Ability: MiserAbility",                  // 30
    "Ability: NoAbility",                     // 31
    "Ability: NoAbility",                     // 32
    "Ability: NoAbility",                     // 33
    "ColonyMod: 5",                           // 34
    "ExplorationMod: 5",                      // 35
    "CombatMod: 5",                           // 36
    "DiplomacyMod: 5",                        // 37
    "Independence: Not_Independent",          // 38
    "Player:",                                // 39
    "isComputer: 1",                          // 40
    "Name: \"Bo\"",                           // 41
    "Nation: Native",                         // 42
    "Abilities:",                             // 43
    "Ability: CartographyAbility",            // 44
    "Ability: AdmiralAbility",                // 45
    "Ability: NoAbility",                     // 46
    "Ability: NoAbility",                     // 47
    "ColonyMod: 0",                           // 48
    "ExplorationMod: 0",                      // 49
    "CombatMod: 15",                          // 50
    "DiplomacyMod: 0",                        // 51
    "Independence: CommonWealth",             // 52
    "EuropeanShipInfo: 1",                    // 53
    "Ship:",                                  // 54
    "ShipLevel: 4",                           // 55
    "ShipTurn: 1",                            // 56
    "ShipContents:",                          // 57
    "NumLeaders: 1",                          // 58
    "Leader: 3 -4 9 2",                       // 59
    "Infantry: 2",                            // 60
    "Artillery: 1",                           // 61
    "NumExplorers: 1",                        // 62
    "Explorer: 2",                            // 63
    "NumSettlers: 1",                         // 64
    "Settler: 1",                             // 65
    "Gold: 1000",                             // 66
    "Metal: 2",                               // 67
    "Goods: 3",                               // 68
    "Wood: 4",                                // 69
    "Crops: 5",                               // 70
    "NativeShipInfo: 1",                      // 71
    "Ship:",                                  // 72
    "ShipLevel: 2",                           // 73
    "ShipTurn: 3",                            // 74
    "ShipContents:",                          // 75
    "NumLeaders: 1",                          // 76
    "Leader: 1 0 0 1",                        // 77
    "Cavalry: 1",                             // 78
    "NumExplorers: 0",                        // 79
    "NumSettlers: 0",                         // 80
};

// Appends the separator after every line, the last included, so the text always ends with a break.
// For example, {"a", "b"} with "\r\n" gives "a\r\nb\r\n", and an empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines, const std::string& sep = "\n") {
  std::string text;
  for (const std::string& l : lines) text += l + sep;
  return text;
}

// The base with line i (by its index in kBaseLines) replaced.
std::string With(std::initializer_list<std::pair<size_t, std::string>> changes) {
  // Copies the base and replaces whole lines by their 0-based index, one change after another, so
  // a repeated index keeps its last line. The operator[] here is unchecked, so each index must
  // stay below the base's 81 lines.
  std::vector<std::string> lines = kBaseLines;
  for (const auto& [index, line] : changes) lines[index] = line;
  return Join(lines);
}

// Binary mode writes "\r\n" and bare "\r" exactly as given. The temporary stream is flushed and
// closed at the end of this statement, before any reader opens the file.
void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Each test starts and ends with a cleared record, so no field from an earlier test can leak into
// its checks.
class ScenarioFileTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ClearScenario(&record_);
  }
  void TearDown() override {
    ClearScenario(&record_);
    WindowFixture::TearDown();
  }

  // Writes the text to test.bu5 and reads it into record_. The tests expect 0 on success and 1 on
  // failure. A nonzero quiet still fails but opens no error box.
  int32_t Read(const std::string& text, int32_t quiet = 0) {
    WriteFile("test.bu5", text);
    return ReadScenarioFile("test.bu5", &record_, quiet);
  }

  // The messages of the open error boxes, the first opened first.
  static std::vector<std::string> Boxes() {
    // Walks the top-level windows and takes each one whose children hold exactly two labels, the
    // first titled "Scenario Load Error", and keeps the second label's text as its message.
    std::vector<std::string> out;
    for (WindowObject* w = WinFirstWindow(); w; w = WinNextSibling(w)) {
      std::vector<Label*> labels;
      for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
        if (auto* l = dynamic_cast<Label*>(c)) labels.push_back(l);
      if (labels.size() == 2 && labels[0]->labelText == "Scenario Load Error")
        out.insert(out.begin(), labels[1]->labelText);
    }
    return out;
  }

  ScratchDir scratch_;
  ScenarioRecord record_{};
};

// A template's name is read in the player's language where it has a block of that language,
// else in English, else the last block's; the record keeps the last block's name whatever the
// language, so that every machine of a game stores the same record.
TEST_F(ScenarioFileTest, TheGameTakesTheNameInThePlayersLanguageAndTheRecordTheLastBlocks) {
  // blocks become whole text blocks in the file. language is set as TextLanguage before loading,
  // and name is the name the game is expected to get.
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> blocks;  // language word, name
    int32_t language;
    const char* name;
  };
  const std::vector<std::pair<const char*, const char*>> three = {
      {"English", "Bay"}, {"German", "Bucht"}, {"French", "Baie"}};
  const Case cases[] = {
      {"English", three, kLanguageEnglish, "Bay"},
      {"French", three, kLanguageFrench, "Baie"},
      {"German", three, kLanguageGerman, "Bucht"},
      {"no French block: English", {{"German", "Bucht"}, {"English", "Bay"}}, kLanguageFrench, "Bay"},
      {"neither: the last block's", {{"Italian", "Baia"}, {"German", "Bucht"}}, kLanguageFrench, "Bucht"},
      {"no block: empty", {}, kLanguageGerman, ""},
  };
  // Saves TextLanguage and puts it back when the test ends, even when an ASSERT leaves early, so
  // later tests start from the same language.
  struct KeepLanguage {
    int32_t language = TextLanguage;
    ~KeepLanguage() { TextLanguage = language; }
  } keep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The ScenarioText count matches the number of blocks. Each block then writes its language
    // word, its name and the five other texts.
    std::string text = "ScenarioText: " + std::to_string(c.blocks.size()) + "\n";
    for (const auto& [word, name] : c.blocks)
      text += std::string("Language: ") + word + "\nScenarioName: \"" + name +
              "\"\nScenarioDescription: \"d\"\nGameOverWinText: \"w\"\nGameOverLostText: \"l\"\n"
              "NoColoniesLostText: \"n\"\nSoleSurvivor: \"s\"\n";
    // From index 9 ("ScenarioSetting:") the base runs on unchanged, so only the language blocks
    // differ between the cases.
    text += Join(std::vector<std::string>(kBaseLines.begin() + 9, kBaseLines.end()));
    WriteFile("test.bu5", text);
    TextLanguage = c.language;
    GameInfo info{};
    // Loading fills info and also the record kept by the scenario module, which GetScenarioRecord
    // reads back.
    ASSERT_EQ(LoadScenario("test.bu5", &info), 0);
    EXPECT_STREQ(info.name, c.name);
    // For example, blocks Italian and German read in French give the game "Bucht" and the record
    // "Bucht". With no blocks both names are empty.
    EXPECT_STREQ(GetScenarioRecord().game.name, c.blocks.empty() ? "" : c.blocks.back().second);
    EXPECT_STREQ(ScenarioNameInLanguage(GetScenarioRecord()), c.name);
    // Clears the module's record so the next case cannot see this one's blocks.
    ClearScenarioRecord();
  }
}

TEST_F(ScenarioFileTest, AValidTemplateFillsTheRecord) {
  ASSERT_EQ(Read(Join(kBaseLines)), 0);
  EXPECT_TRUE(Boxes().empty());
  // One block was read, and its language word English is kept as 0.
  EXPECT_EQ(record_.textCount, 1);
  EXPECT_EQ(record_.blocks[0].language, 0);
  EXPECT_STREQ(record_.blocks[0].name, "Test Bay");
  EXPECT_STREQ(record_.game.name, "Test Bay");
  // A quoted text over two lines keeps its line break and loses its quotes. texts[4] holds the
  // fifth text, SoleSurvivor.
  EXPECT_EQ(record_.blocks[0].texts[0], "A bay\nwith two lines");
  EXPECT_EQ(record_.blocks[0].texts[4], "s");
  const GameSettings& s = record_.game.settings;
  EXPECT_EQ(s.humanPlayers, 1);
  EXPECT_EQ(s.computerPlayers, 1);
  EXPECT_EQ(s.difficulty, 2);
  EXPECT_EQ(s.turnLimit, 100);
  EXPECT_EQ(s.winningScore, 500);
  EXPECT_EQ(s.nativeTribes, 20);
  EXPECT_EQ(s.nativeDisposition, 1);
  EXPECT_EQ(s.landSeeds, 30);
  EXPECT_EQ(s.waterSeeds, 10);
  EXPECT_EQ(s.resources, 1);
  EXPECT_EQ(s.movement, 2);
  EXPECT_EQ(s.worldSize, 128);
  EXPECT_EQ(s.startingSeed, 7);
  EXPECT_EQ(s.timerBonus, 1);
  // One human and one computer give type 3. TwoHumansMakeANetworkGame shows that two humans and no
  // computers give 4.
  EXPECT_EQ(s.gameType, 3);
  EXPECT_EQ(s.scenario, 0);
  EXPECT_EQ(record_.earlyDiplomacy, 1);
  EXPECT_EQ(record_.game.seatCount, 2);
  const PlayerSeat& ann = record_.game.seats[0];
  const PlayerSeat& bo = record_.game.seats[1];
  EXPECT_STREQ(ann.name, "Ann");
  EXPECT_EQ(ann.type, kPlayerHuman);
  // Nation words become numbers: Britain is 0, and Native (checked for bo below) is 5.
  EXPECT_EQ(ann.nation, 0);
  // Ability words become numbers: MiserAbility is 1, CartographyAbility 5 and AdmiralAbility 10.
  // NoAbility fills the slots that are left.
  EXPECT_EQ(ann.abilities[0], 1);
  EXPECT_EQ(ann.colonyModifier, 5);
  EXPECT_EQ(ann.playerId, 0);
  EXPECT_EQ(ann.turnStatus, 3);
  EXPECT_EQ(ann.mapZoom, -1);
  EXPECT_EQ(bo.type, kPlayerComputer);
  EXPECT_EQ(bo.nation, 5);
  EXPECT_EQ(bo.abilities[0], 5);
  EXPECT_EQ(bo.abilities[1], 10);
  EXPECT_EQ(bo.combatModifier, 15);
  EXPECT_EQ(bo.playerId, 1);
  // Independence is kept per seat in the record rather than in the seat: Not_Independent is 0 and
  // CommonWealth 2.
  EXPECT_EQ(record_.independence[0], 0);
  EXPECT_EQ(record_.independence[1], 2);
  ASSERT_EQ(record_.europeanCount, 1);
  const ScenarioShip& e = record_.european[0];
  EXPECT_EQ(e.level, 4);
  EXPECT_EQ(e.turn, 1);
  ASSERT_EQ(e.leaderCount, 1);
  EXPECT_EQ(e.leaders[0].level, 3);
  EXPECT_EQ(e.leaders[0].firstAttribute, -4);
  EXPECT_EQ(e.leaders[0].secondAttribute, 9);
  ASSERT_EQ(e.leaders[0].unitCount, 2);
  // "Infantry: 2" adds one unit with code kScenarioInfantry and level 2. Artillery follows as the
  // leader's second unit.
  EXPECT_EQ(e.leaders[0].unitCode[0], kScenarioInfantry);
  EXPECT_EQ(e.leaders[0].unitLevel[0], 2);
  EXPECT_EQ(e.leaders[0].unitCode[1], kScenarioArtillery);  // artillery in a European entry
  EXPECT_EQ(e.explorerCount, 1);
  EXPECT_EQ(e.explorers[0], 2);
  ASSERT_EQ(e.settlerCount, 1);
  // The settler amounts follow the file's order Gold, Metal, Goods, Wood, Crops into amount[0] to
  // amount[4], so 1000 ends up first and 5 last.
  EXPECT_EQ(e.settlers[0].amount[0], 1000);
  EXPECT_EQ(e.settlers[0].amount[4], 5);
  ASSERT_EQ(record_.nativeCount, 1);
  EXPECT_EQ(record_.native[0].level, 2);
  EXPECT_EQ(record_.native[0].leaders[0].unitCode[0], kScenarioCavalry);
  EXPECT_TRUE(IsValidScenarioRecord(record_));
}

// what names the case in the trace, text is the whole file, and message is the exact text of the
// one box expected.
struct BrokenCase {
  const char* what;
  std::string text;
  const char* message;
};

TEST_F(ScenarioFileTest, EachBrokenTemplateShowsExactlyOneMessage) {
  std::string cut = Join(kBaseLines);
  // The first "NumSettlers: 0" is the native entry's last line (the European one reads 1). The cut
  // file therefore ends right after "NumExplorers: 0", and the reader meets an empty word where it
  // expects NumSettlers:.
  cut = cut.substr(0, cut.find("NumSettlers: 0"));
  const std::vector<BrokenCase> cases = {
      {"seven humans", With({{10, "HumanPlayers: 7"}}),
       "Value 7 between line 11 and 12 must be between 1 and 6 \n"},
      {"computers above 6 minus the humans", With({{11, "ComputerPlayers: 6"}}),
       "Value 6 between line 12 and 13 must be between 0 and 5 \n"},
      {"settler amount 1001", With({{66, "Gold: 1001"}}),
       "Value 1001 between line 67 and 68 must be between 0 and 1000 \n"},
      {"an ability after NoAbility", With({{30, "Ability: NoAbility"}, {31, "Ability: MiserAbility"}}),
       "Token, MiserAbility between line 32 and 33 is incorrect. Expected token is Ability\n"},
      {"a word that names no ability", With({{30, "Ability: Luck"}}),
       "Token, Luck between line 31 and 32 is incorrect. Expected token is Ability Type\n"},
      {"a repeated ability", With({{31, "Ability: MiserAbility"}}),
       "Ability in line 32 already choosen!\n"},
      {"ColonyMod 40 with an ability",
       With({{34, "ColonyMod: 40"}, {35, "ExplorationMod: 0"}, {36, "CombatMod: 0"},
             {37, "DiplomacyMod: 0"}}),
       "Number of points used is 45. Allowed number of points = 40.\nAborted at line 38\n"},
      {"artillery in a native entry", With({{78, "Artillery: 1"}}),
       "Token, Artillery: between line 78 and 79 is incorrect. Expected token is No Artillery "
       "for Natives\n"},
      {"a unit word that is none", With({{78, "Dragoon: 1"}}),
       "Token, Dragoon: between line 78 and 79 is incorrect. Expected token is Military Units "
       "(Infantry:, Cavalry:, Artillery:)\n"},
      {"a record count unlike the settings", With({{24, "PlayerInfo: 1"}}),
       "Number of records, 1, specified on line 25,\ndoes not match the number of computer and "
       "human players, 1 and 1.\n"},
      {"entries of the wrong kinds", With({{40, "isComputer: 0"}}),
       "Number of Computer and Human Player records, 0 and 2, does not match those specified "
       "in the game setting, 1 and 1.\n"},
      {"a file that ends inside an entry", cut,
       "Token,  between line 80 and 81 is incorrect. Expected token is NumSettlers:\n"},
      {"a number beyond 32 bits", With({{14, "WinningScore: 99999999999"}}),
       "Value 2147483647 between line 15 and 16 must be between 0 and 32767 \n"},
      {"a number below 32 bits", With({{22, "StartingSeed: -99999999999"}}),
       "Value -2147483648 between line 23 and 24 must be between 0 and 32767 \n"},
      {"an unknown language", With({{1, "Language: Latin"}}),
       "Token, Latin between line 2 and 3 is incorrect. Expected token is Language "
       "Type(English, German, Italian, French)\n"},
      {"an unknown nation", With({{28, "Nation: Atlantis"}}),
       "Token, Atlantis between line 29 and 30 is incorrect. Expected token is Nation Type\n"},
      {"a misspelt key", With({{9, "ScenarioSettings:"}}),
       "Token, ScenarioSettings: between line 10 and 11 is incorrect. Expected token is "
       "ScenarioSetting:\n"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes the previous case's boxes so Boxes sees only this case's.
    WinResetAll();
    ClearScenario(&record_);
    EXPECT_EQ(Read(c.text), 1);
    // Exactly one box: the reader stops at the first error instead of reporting later ones.
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.message});
  }
}

TEST_F(ScenarioFileTest, QuietReadingFailsWithoutABox) {
  // Quiet reading still returns 1 for a broken value.
  EXPECT_EQ(Read(With({{10, "HumanPlayers: 7"}}), 1), 1);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ScenarioFileTest, AMissingOrOversizedFileFailsWithItsMessage) {
  // A missing file fails with a message naming it.
  EXPECT_EQ(ReadScenarioFile("nothere.bu5", &record_, 0), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Scenario file nothere.bu5 not found\n"});
  WinResetAll();
  std::string big = Join(kBaseLines);
  // Padding with spaces adds no content, so only the size, one byte over the limit, can fail this
  // read.
  big.resize(size_t(kMaxScenarioFileSize) + 1, ' ');
  WriteFile("big.bu5", big);
  EXPECT_EQ(ReadScenarioFile("big.bu5", &record_, 0), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Scenario file big.bu5 is too large\n"});
  // Exactly 1 MB still reads.
  WinResetAll();
  big.resize(size_t(kMaxScenarioFileSize));
  WriteFile("big.bu5", big);
  ClearScenario(&record_);
  EXPECT_EQ(ReadScenarioFile("big.bu5", &record_, 0), 0);
}

TEST_F(ScenarioFileTest, NamesKeepTwentyNineCharacters) {
  // Twenty-nine characters fit whole, both in a seat name and in the game name.
  const std::string n29(29, 'x');
  EXPECT_EQ(Read(With({{27, "Name: \"" + n29 + "\""}, {2, "ScenarioName: \"" + n29 + "\""}})), 0);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(std::string(record_.game.seats[0].name), n29);
  EXPECT_EQ(std::string(record_.game.name), n29);

  // A thirtieth character is dropped with the length message; the closing quote is then read
  // as the next word, which fails the key check that follows.
  WinResetAll();
  ClearScenario(&record_);
  EXPECT_EQ(Read(With({{27, "Name: \"" + n29 + "y\""}})), 1);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // Unlike the other messages, the length message ends without a line break.
  EXPECT_EQ(boxes[0], "String on line 27 is greater than buffer length of 29");
  EXPECT_EQ(boxes[1],
            "Token, \" between line 28 and 29 is incorrect. Expected token is Nation:\n");
  EXPECT_EQ(std::string(record_.game.seats[0].name), n29);
}

TEST_F(ScenarioFileTest, ATextWithoutQuotesIsReported) {
  // Only the first box is checked. The name stays empty because no quoted text was stored.
  EXPECT_EQ(Read(With({{27, "Name: Ann"}})), 1);
  const std::vector<std::string> boxes = Boxes();
  ASSERT_GE(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "String on line 27 is not contained in quotes.\n");
  EXPECT_STREQ(record_.game.seats[0].name, "");
}

TEST_F(ScenarioFileTest, LinesCountByTheirBreakStyle) {
  struct Case {
    const char* what;
    const char* sep;
    // line is the first line number the error message is expected to cite.
    int line;
  };
  // The error sits on line 10 (0-based); its value word and the break after it are read.
  for (const Case& c : {Case{"LF", "\n", 11}, Case{"CR LF", "\r\n", 11}, Case{"bare CR", "\r", 0},
                        Case{"CR CR", "\r\r", 22}}) {
    SCOPED_TRACE(c.what);
    WinResetAll();
    ClearScenario(&record_);
    std::vector<std::string> lines = kBaseLines;
    // The description is kept on one line and its second line blanked, so no break sits inside a
    // quoted text and the line count stays the same.
    lines[3] = "ScenarioDescription: \"d\"";
    lines[4] = " ";
    lines[10] = "HumanPlayers: 0";
    EXPECT_EQ(Read(Join(lines, c.sep)), 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Value 0 between line " + std::to_string(c.line) +
                                                " and " + std::to_string(c.line + 1) +
                                                " must be between 1 and 6 \n"});
  }
}

// A word is cut after 49 characters and the fiftieth dropped: here the number ends after 49
// zeros, the '9' is lost and the key that follows is read as the next word.
TEST_F(ScenarioFileTest, ALongWordIsCutAndItsFiftiethCharacterDropped) {
  std::vector<std::string> lines(kBaseLines.begin() + 9, kBaseLines.end());
  // The 9 is glued straight onto "ScenarioSetting:" with no space, and the original
  // ScenarioSetting line is erased below, so the key appears once.
  lines.insert(lines.begin(), "ScenarioText: " + std::string(49, '0') + "9" + lines[0]);
  lines.erase(lines.begin() + 1);
  EXPECT_EQ(Read(Join(lines)), 0);
  EXPECT_TRUE(Boxes().empty());
  // Forty-nine zeros read as 0, so no text block is expected.
  EXPECT_EQ(record_.textCount, 0);
}

TEST_F(ScenarioFileTest, TheSmallestTemplateHasNoTextsAndAnEmptyName) {
  // "ScenarioText: 0" followed directly by the settings is the shortest accepted opening.
  std::vector<std::string> lines(kBaseLines.begin() + 9, kBaseLines.end());
  lines.insert(lines.begin(), "ScenarioText: 0");
  ASSERT_EQ(Read(Join(lines)), 0);
  EXPECT_EQ(record_.textCount, 0);
  EXPECT_STREQ(record_.game.name, "");
  EXPECT_EQ(record_.blocks[0].texts[0], "");
}

TEST_F(ScenarioFileTest, TwoHumansMakeANetworkGame) {
  // The second entry is made human so that the entry kinds match two humans and no computers.
  // FALSE reads as 0.
  ASSERT_EQ(Read(With({{10, "HumanPlayers: 2"}, {11, "ComputerPlayers: 0"}, {40, "isComputer: 0"},
                       {23, "EarlyDiplomacy: FALSE"}})),
            0);
  EXPECT_EQ(record_.game.settings.gameType, 4);
  EXPECT_EQ(record_.earlyDiplomacy, 0);
}

TEST_F(ScenarioFileTest, TheErrorBoxLooksAsRecorded) {
  // The back surface is cleared to 0 so the CRC depends only on what the box draws.
  ClearSurface(kBackSurface, 0);
  EXPECT_EQ(Read(With({{10, "HumanPlayers: 7"}})), 1);
  Window* box = WinFirstWindow();
  ASSERT_NE(box, nullptr);
  // The box opens at (150, 100) with a width of 250, and its height shrinks to fit its texts.
  EXPECT_EQ(box->rect.x1, 150);
  EXPECT_EQ(box->rect.y1, 100);
  EXPECT_EQ(RectWidth(box->rect), 250);
  EXPECT_LT(RectHeight(box->rect), 250);  // shrunk to its texts
  EXPECT_EQ(box->modal, 1);
  WinUpdateAll();
  WinDrawAll(kBackSurface);
  // The CRC of the drawn surface must equal this recorded value.
  EXPECT_EQ(SurfaceCrc(kBackSurface, "scenario_error_box"), 1499166183u);
}

// Random damage to a valid template: every reading ends with 0 or 1, quiet readings open no
// box, and a record read whole keeps every range.
TEST_F(ScenarioFileTest, RandomDamageIsReportedNeverFatal) {
  const std::string base = Join(kBaseLines);
  const char* tokens[] = {"\"", " ", "\r", "\n", "-", "9999999999", "Ability:", "NoAbility", "Ship:", "0"};
  // Each seed gives its own reproducible mt19937 stream, so a failing seed can be run again alone.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    std::string text = base;
    // Each damaged text gets 1 to 4 edits. The loop stops once the text is empty, since a size of
    // 0 cannot be taken modulo.
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const size_t at = rng() % text.size();
      // The edit is chosen from four kinds: overwrite one byte with a random char, erase 1 to 20
      // characters (erase stops at the end), insert one of the ten tokens, or cut the text at that
      // point.
      switch (rng() % 4) {
        case 0: text[at] = char(rng()); break;
        case 1: text.erase(at, 1 + rng() % 20); break;
        case 2: text.insert(at, tokens[rng() % std::size(tokens)]); break;
        default: text.resize(at); break;
      }
    }
    ClearScenario(&record_);
    // Reads quietly, so any error box opened during the 300 reads shows up in the check after the
    // loop.
    const int32_t result = Read(text, 1);
    // Stops at the first seed whose result is neither 0 nor 1 and prints that seed.
    ASSERT_TRUE(result == 0 || result == 1) << seed;
    if (result == 0) {
      // Only a read that succeeded is checked for a record within all its ranges.
      EXPECT_TRUE(IsValidScenarioRecord(record_)) << seed;
    }
  }
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
