// The new-game panels: the player counts, the seat's point budget, the computer seats'
// profiles, the read-back into SetupGame, the start buttons, and the texts of every set-up
// screen in each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frame.h"
#include "app/meeting_room.h"
#include "app/setup_menu.h"
#include "app/setup_screens.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/spinner.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/pbem.h"
#include "flow/setup_lists.h"
#include "flow/turn_process.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/advice_topics.h"
#include "tests/support/edge_gap.h"
#include "rules/battle_records.h"
#include "rules/text_refs.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/long_names.h"
#include "tests/support/text_fit.h"
#include "tests/support/text_refs_shown.h"
#include "tests/support/window_fixture.h"

namespace {
// The game name a template gives, to tell which template the menu loaded.
std::string TemplateName(const char* file) {
  GameInfo g{};
  LoadScenario(file, &g);
  return g.name;
}
}  // namespace

namespace {

// A node's state while its battle's sides are chosen.
constexpr int32_t kBattleChoiceState = 6;

class SetupMenuTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    ClearGameList();  // the screens start from no listed game, as a fresh program does
    ASSERT_EQ(PlayersInit(), 0);
    gGameMode.mode = 2;
    LoadScenario("default.bu5", &SetupGame());
    ComputerMaximum() = 6;
    // No template chosen and no editor, as the set-up menu leaves the new-game screen.
    TemplateChoice() = kTemplateNone;
    SavedScenarioId() = 0;
    SetScenarioEditMode(0);
  }
  void TearDown() override {
    ResetTurnProcess();
    gGameMode = GameModeCallbacks{};
    ClearGameList();
    WindowFixture::TearDown();
  }
  static Window* Panel(int32_t multiplayer) {
    Window* w = WinNewWindow(0, 0, 460, 360, 215, 0, nullptr);
    AddScenarioOptionsPanel(w, 10, 10, multiplayer);
    return w;
  }
  static NumberSpinner* Spin(Window* w, int32_t id) { return dynamic_cast<NumberSpinner*>(WinFindControl(w, id)); }
  static ToggleButton* Ability(Window* w, int32_t ability) {
    return dynamic_cast<ToggleButton*>(WinFindControl(w, kAbilityToggleId + ability - 1));
  }
  static std::string PointsLine(Window* w) { return dynamic_cast<Label*>(WinFindControl(w, kPointsLineId))->labelText; }
  static std::string PointsText(int32_t n) {
    char text[64];
    std::snprintf(text, sizeof text, GetString(MakeStringId("SWp9")), int(n));
    return text;
  }
  static Button* FindButton(Window* w, StringId id) {
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
      if (auto* b = dynamic_cast<Button*>(c); b && b->label == GetString(id)) return b;
    return nullptr;
  }
};

TEST_F(SetupMenuTest, PlayerCountsStayAtSixAtMost) {
  struct Case {
    int32_t humans, computers, changedTo;
    int32_t humansAfter, computersAfter;
  };
  const Case cases[] = {
      {4, 2, 3, 3, 3},  // the humans give way
      {2, 4, 5, 2, 4},  // the humans are at their minimum: the computers stay
      {2, 2, 3, 2, 3},  // within six nothing else moves
      {3, 3, 0, 3, 0},
  };
  for (const Case& c : cases) {
    SetupGame().settings.humanPlayers = uint8_t(c.humans);
    SetupGame().settings.computerPlayers = uint8_t(c.computers);
    Window* w = Panel(1);
    WinSpinSetValue(Spin(w, kOptionRowId + 1), c.changedTo);
    EXPECT_EQ(Spin(w, kOptionRowId + 0)->value, c.humansAfter) << c.humans << "," << c.computers;
    EXPECT_EQ(Spin(w, kOptionRowId + 1)->value, c.computersAfter) << c.humans << "," << c.computers;
  }
  // Without the human spinner (a game at this machine) the computers take what the template's
  // humans leave of the six seats.
  const Case alone[] = {
      {1, 2, 5, 1, 5},
      {1, 2, 6, 1, 2},  // refused: seven seats
      {2, 2, 4, 2, 4},
      {2, 2, 5, 2, 2},
      {1, 3, 0, 1, 0},
  };
  for (const Case& c : alone) {
    SetupGame().settings.humanPlayers = uint8_t(c.humans);
    SetupGame().settings.computerPlayers = uint8_t(c.computers);
    Window* w = Panel(0);
    ASSERT_EQ(Spin(w, kOptionRowId + 0), nullptr);
    WinSpinSetValue(Spin(w, kOptionRowId + 1), c.changedTo);
    EXPECT_EQ(Spin(w, kOptionRowId + 1)->value, c.computersAfter) << c.humans << "," << c.computers;
    ApplyScenarioPanel(w);
    EXPECT_EQ(SetupGame().settings.humanPlayers, c.humansAfter);
    EXPECT_EQ(SetupGame().settings.computerPlayers, c.computersAfter);
    EXPECT_EQ(SetupGame().seatCount, c.humansAfter + c.computersAfter) << "the seats follow the panel";
  }
}

TEST_F(SetupMenuTest, TheFortyPointBudget) {
  SetupGame().seats[0] = PlayerSeat{};
  Window* w = WinNewWindow(0, 0, 400, 300, 215, 0, nullptr);
  AddSeatPanel(w, 10, 10);
  EXPECT_EQ(PointsLine(w), PointsText(40));
  EXPECT_EQ(Ability(w, 5)->Activate(), 1);
  EXPECT_EQ(Ability(w, 7)->Activate(), 1);
  EXPECT_EQ(dynamic_cast<Label*>(WinFindControl(w, kAbilityTextId))->labelText, GetString(MakeStringId("SWAb") + 6));
  EXPECT_EQ(Ability(w, 8)->Activate(), 0) << "15 points do not fit in the 10 left";
  EXPECT_EQ(AbilityToggles()[7], 0);
  EXPECT_EQ(PointsLine(w), PointsText(10));
  // A modifier that would overspend keeps its old value; one that fits is taken.
  WinSpinSetValue(Spin(w, kModifierId + 2), 11);
  EXPECT_EQ(Spin(w, kModifierId + 2)->value, 0);
  WinSpinSetValue(Spin(w, kModifierId + 2), 10);
  EXPECT_EQ(Spin(w, kModifierId + 2)->value, 10);
  EXPECT_EQ(PointsLine(w), PointsText(0));
  // Switching an ability off always works; then reset clears everything.
  EXPECT_EQ(Ability(w, 5)->Activate(), 0);
  EXPECT_EQ(PointsLine(w), PointsText(15));
  ResetSeatPanel(FindButton(w, MakeStringId("SWx4")), 0);
  EXPECT_EQ(Spin(w, kModifierId + 2)->value, 0);
  EXPECT_EQ(Ability(w, 7)->value, 0);
  for (int j = 0; j < kAbilityCount; ++j) EXPECT_EQ(AbilityToggles()[j], 0);
  EXPECT_EQ(PointsLine(w), PointsText(40));
}

TEST_F(SetupMenuTest, NationProfilesOfTheComputerSeats) {
  struct Case {
    uint8_t nation;
    std::vector<uint8_t> abilities;
    int8_t colony, exploration, combat, diplomacy;
  };
  const Case cases[] = {
      {0, {2, 10}, 10, 5, 0, 5}, {1, {9, 2}, 10, 5, 0, 5},  {2, {5, 4}, 10, 10, 0, 0},
      {3, {6, 10}, 5, 5, 0, 10}, {4, {7, 4}, 5, 5, 10, 0},  {5, {7, 8}, 0, 0, 10, 0},
  };
  for (const Case& c : cases) {
    PlayerSeat seat{};
    seat.nation = c.nation;
    (*SeatModifier(&seat, 0)) = 33;
    ApplyNationProfile(&seat);
    std::vector<uint8_t> abilities(seat.abilities, seat.abilities + c.abilities.size());
    EXPECT_EQ(abilities, c.abilities) << int(c.nation);
    EXPECT_EQ(seat.abilities[c.abilities.size()], 0) << int(c.nation);
    EXPECT_EQ((*SeatModifier(&seat, 0)), c.colony) << int(c.nation);
    EXPECT_EQ((*SeatModifier(&seat, 1)), c.exploration) << int(c.nation);
    EXPECT_EQ((*SeatModifier(&seat, 2)), c.combat) << int(c.nation);
    EXPECT_EQ((*SeatModifier(&seat, 3)), c.diplomacy) << int(c.nation);
  }
  PlayerSeat other{};
  other.nation = 7;
  (*SeatModifier(&other, 1)) = 4;
  ApplyNationProfile(&other);
  EXPECT_EQ((*SeatModifier(&other, 1)), 4) << "a nation without a profile is left as it is";
}

TEST_F(SetupMenuTest, ReadBackSwapsTheChosenNationToSeatZero) {
  // The default game has seats of nations 0 to 3, seat 0 the human.
  GameInfo& g = SetupGame();
  g.settings.humanPlayers = 2;
  g.settings.computerPlayers = 2;
  Window* w = WinNewWindow(0, 0, 460, 360, 215, 0, nullptr);
  AddTemplateNationChoice(w, 10, 10);
  AddScenarioOptionsPanel(w, 10, 40, 1);
  WinChoiceSetKey(dynamic_cast<ChoiceButton*>(WinFindControl(w, kTemplateNationId)), 2);
  WinChoiceSetKey(dynamic_cast<ChoiceButton*>(WinFindControl(w, kOptionRowId + 10)), 3);
  dynamic_cast<ToggleButton*>(WinFindControl(w, kOptionRowId + 11))->value = 1;
  dynamic_cast<ToggleButton*>(WinFindControl(w, kEarlyDiplomacyId))->value = 1;
  ApplyScenarioPanel(w);
  EXPECT_EQ(g.seatCount, 4);
  EXPECT_EQ(g.seats[0].nation, 2);
  EXPECT_EQ(g.seats[0].type, kSeatHuman);
  EXPECT_EQ(g.seats[0].playerId, 0);
  EXPECT_EQ(g.seats[2].nation, 0);
  EXPECT_EQ(g.seats[2].type, kSeatComputer);
  EXPECT_EQ(g.seats[2].playerId, 2);
  EXPECT_EQ(g.seats[1].type, kSeatComputer);
  EXPECT_EQ(g.settings.difficulty, 3);
  EXPECT_EQ(g.settings.nativeDisposition, 2);
  EXPECT_EQ(g.settings.gameType, 2) << "play by e-mail";
  EXPECT_EQ(g.settings.flags & 1, 1);
  WinChoiceSetKey(dynamic_cast<ChoiceButton*>(WinFindControl(w, kOptionRowId + 10)), 1);
  dynamic_cast<ToggleButton*>(WinFindControl(w, kEarlyDiplomacyId))->value = 0;
  ApplyScenarioPanel(w);
  EXPECT_EQ(g.settings.nativeDisposition, 1);
  EXPECT_EQ(g.settings.flags & 1, 0);
}

TEST_F(SetupMenuTest, ReadBackWritesAbilitiesInIncreasingOrder) {
  SetupGame().seats[0] = PlayerSeat{};
  Window* w = WinNewWindow(0, 0, 400, 300, 215, 0, nullptr);
  AddSeatNameField(w, 10, 0);
  AddSeatPanel(w, 10, 20);
  for (int ability : {9, 1, 4}) Ability(w, ability)->Activate();
  WinSpinSetValue(Spin(w, kModifierId + 1), 3);
  dynamic_cast<EditField*>(WinFindControl(w, kSeatNameId))->buffer = "Captain";
  ApplyScenarioPanel(w);
  const PlayerSeat& seat = SetupGame().seats[0];
  EXPECT_EQ(std::vector<uint8_t>(seat.abilities, seat.abilities + 8), (std::vector<uint8_t>{1, 4, 9, 0, 0, 0, 0, 0}));
  EXPECT_EQ(seat.explorationModifier, 3);
  EXPECT_STREQ(seat.name, "Captain");
}

TEST_F(SetupMenuTest, EachChoiceLoadsItsTemplate) {
  const char* const files[] = {"default.bu5", "tutorial.bu5", "island.bu5", "natives.bu5", "survivor.bu5", "raidvale.bu5"};
  for (int32_t n : {1, 2, 3, 4, 5, 0}) {
    GotoSetupScreen(3);
    OnTemplateChoice(nullptr, n);
    EXPECT_EQ(std::string(SetupGame().name), TemplateName(files[n])) << n;
    EXPECT_EQ(SetupGame().settings.scenario, n) << n;
    EXPECT_EQ(TemplateChoice(), n);
    EXPECT_EQ(GetSetupScreen(), 3);
  }
}

TEST_F(SetupMenuTest, NothingStartsBeforeATemplateOrTheSeatTab) {
  GotoSetupScreen(2);
  EXPECT_EQ(TemplateChoice(), kTemplateNone);
  Window* w = GotoSetupScreen(3);
  Button* start = FindButton(w, MakeStringId("SWS4"));
  ASSERT_NE(start, nullptr);
  EXPECT_FALSE(start->IsEnabled()) << "no template chosen yet";
  OnTemplateChoice(nullptr, kTemplateCustom);
  w = CurrentSetupWindow();
  EXPECT_EQ(FindButton(w, MakeStringId("SWS4")), nullptr) << "the custom options need the seat tab first";
  EXPECT_NE(WinFindControl(w, kOptionRowId + 2), nullptr) << "the options tab";
  OnTemplateChoice(nullptr, kSeatTab);
  w = CurrentSetupWindow();
  EXPECT_EQ(SeatTabVisited(), 1);
  EXPECT_NE(WinFindControl(w, kModifierId), nullptr) << "the seat tab";
  start = FindButton(w, MakeStringId("SWS4"));
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->IsEnabled());
  OnTemplateChoice(nullptr, 3);
  start = FindButton(CurrentSetupWindow(), MakeStringId("SWS4"));
  ASSERT_NE(start, nullptr);
  EXPECT_TRUE(start->IsEnabled());
}

TEST_F(SetupMenuTest, StartNewGameListsTheGameWithItsType) {
  struct Case {
    uint32_t savedScenario;
    int32_t editor;
    int32_t type;
    int32_t processes;  // a game at this machine starts turn processing at once
  };
  for (const Case& c : {Case{0, 0, 4, 0}, Case{0x77, 0, 3, 1}, Case{0, 1, 5, 1}}) {
    ResetTurnProcess();  // the previous case's game may still be processing
    GotoSetupScreen(2);
    SetScenarioEditMode(c.editor);
    OnTemplateChoice(nullptr, 1);
    SetupGame().settings.gameType = 4;
    SavedScenarioId() = c.savedScenario;
    StartNewGame(nullptr, 0);
    const GameInfo* g = FindListedGame(SetupGame().gameId);
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->gameId, 0u);
    EXPECT_EQ(g->settings.gameType, c.type);
    EXPECT_EQ(GetProcessState() != 0, c.processes == 1) << c.type;
  }
}

TEST_F(SetupMenuTest, CreateNetworkGameListsAnEmptyGameAndOffersASeat) {
  GotoSetupScreen(5);
  EXPECT_EQ(std::string(SetupGame().name), TemplateName("multi.bu5"));
  CreateNetworkGame(nullptr, 0);
  const GameInfo* g = FindListedGame(SetupGame().gameId);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->seatCount, 0);
  EXPECT_EQ(GetSetupScreen(), 10);
  EXPECT_EQ(CurrentGame(), g);
}

TEST_F(SetupMenuTest, TheMenuResetsTheChoicesAndEnablesByTheList) {
  TemplateChoice() = 3;
  ChosenSeat() = 2;
  SetScenarioEditMode(1);
  Window* w = GotoSetupScreen(2);
  EXPECT_EQ(TemplateChoice(), kTemplateNone);
  EXPECT_EQ(ChosenSeat(), -1);
  EXPECT_EQ(IsScenarioEditMode(), 0);
  EXPECT_FALSE(WinFindControl(w, 802)->IsEnabled()) << "no network game listed";
  GameInfo net{};
  net.gameId = 5;
  net.settings.gameType = 4;
  MergeListedGame(&net);
  w = GotoSetupScreen(2);
  EXPECT_TRUE(WinFindControl(w, 802)->IsEnabled());
}

// The longest name of the sweeps is one the seat's name field takes whole, typed letter by
// letter, and the field takes no letter more.
TEST_F(SetupMenuTest, TheLongestNameFillsTheNameField) {
  Window* w = WinNewWindow(0, 0, 460, 60, 215, 0, nullptr);
  AddSeatNameField(w, 10, 10);
  auto* field = dynamic_cast<EditField*>(WinFindControl(w, kSeatNameId));
  for (const char* name : {kLongestPlayerName, kWidestOneWordName}) {
    SCOPED_TRACE(name);
    ExpectFieldTakesWholeAndNoMore(field, name);
  }
}

// Every set-up screen, and the new-game menu on each of its panels, drawn in each language:
// every text fits the box it is drawn in (tests/support/text_fit.h).
class SetupTextFitTest : public SetupMenuTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    SetupMenuTest::SetUp();
    strings_.emplace(GetParam());
  }
  void TearDown() override {
    strings_.reset();
    SetupMenuTest::TearDown();
  }
  std::optional<GameStrings> strings_;
};

TEST_P(SetupTextFitTest, EveryScreenAndPanelShowsItsTextsWhole) {
  struct Case {
    std::string name;
    std::function<void()> open;
  };
  std::vector<Case> cases;
  std::vector<AdviceUse> adviceUses;
  // The screens that need no game or link to build.
  for (int32_t screen : {2, 3, 4, 5, 6, 7, 10, 11, 17, 25, 26, 27})
    cases.push_back({"screen " + std::to_string(screen), [screen] { GotoSetupScreen(screen); }});
  for (int32_t choice : {1, 2, 3, 4, 5, kTemplateCustom, kOptionsTab, kSeatTab})
    cases.push_back({"new-game menu, choice " + std::to_string(choice), [choice] {
                       GotoSetupScreen(2);
                       OnTemplateChoice(nullptr, kTemplateCustom);
                       OnTemplateChoice(nullptr, choice);
                     }});
  // The editor's lists of template files and of saved scenarios, each with its Delete.
  cases.push_back({"template list", [] {
                     GotoSetupScreen(2);
                     ShowTemplateList();
                   }});
  cases.push_back({"saved scenario list", [] {
                     GotoSetupScreen(2);
                     ShowSavedScenarioList();
                   }});
  // The question before a listed game of the longest name is deleted.
  cases.push_back({"delete question", [] {
                     constexpr uint32_t kId = 0x0C0FF1CA;
                     GotoSetupScreen(2);
                     GameInfo g{};
                     g.gameId = kId;
                     std::snprintf(g.name, sizeof g.name, "%s", kLongestPlayerName);
                     MergeListedGame(&g);
                     ConfirmDeleteGame(nullptr, ListedGameCount() - 1);
                     RemoveListedGame(kId);
                   }});
  cases.push_back({"network status window", [] {
                     GotoSetupScreen(2);
                     OpenNetStatusWindow();
                   }});
  // The boxes that tell why a game did not open, over the menu.
  for (const StringId id : {MakeStringId("GLF1"), MakeStringId("GLF2"), MakeStringId("GLF3"), MakeStringId("GLF4"),
                            MakeStringId("GLF5")})
    cases.push_back({"menu telling " + std::string(GetString(id)), [id] {
                       GotoSetupScreen(2);
                       ShowMessageBox(GetString(id));
                     }});
  cases.push_back({"scenario editor's menu", [] {
                     SetScenarioEditMode(1);
                     GotoSetupScreen(2);
                     SetScenarioEditMode(0);
                   }});
  // The battle choice of a network battle: the sides' stored names are text references (here
  // a native war party against a colonist's unit), the first side still to be chosen.
  cases.push_back({"battle choice", [] {
                     BattleRecord b{};
                     b.status = int32_t(kBattlePending);
                     FitText(TextRef("ATHA"), b.a.name, kBattleNameSize);
                     FitText(TextRef("ATD1", {TextRefOf(MakeStringId("Aula") + 3)}), b.b.name, kBattleNameSize);
                     b.a.player = kSideNatives;
                     PackBattle(b, GetBattleRecord(0));
                     SetMyBattleState(kBattleChoiceState, 0, 3, 0);
                     GotoSetupScreen(14);
                     SetMyBattleState(0, 0, 0, 0);
                     ClearBattleRecords();
                   }});
  // The meeting room's screens after the name (screen 17 above): the room, the invitation sent
  // and received, the two armies and the wait for the other's army, with a partner of the
  // longest name the room takes. The room's table and sides are as they were after.
  for (int32_t screen : {18, 19, 20, 21, 22, 23})
    cases.push_back({"meeting room, screen " + std::to_string(screen), [screen] {
                       PresenceRecord table[kPresenceEntries];
                       std::copy(std::begin(PresenceTable), std::end(PresenceTable), table);
                       const int32_t sideA = BattleSideANode, sideB = BattleSideBNode;
                       constexpr int32_t kPartner = 3;
                       PresenceTable[1] = PresenceRecord{};
                       PresenceTable[1].node = kPartner;
                       std::memcpy(PresenceTable[1].name, kLongestPlayerName, kPresenceNameSize - 1);
                       BattleSideANode = screen == 20 ? kPartner : 0;
                       BattleSideBNode = screen == 19 ? kPartner : kComputerPartner;
                       GotoSetupScreen(screen);
                       std::copy(std::begin(table), std::end(table), PresenceTable);
                       BattleSideANode = sideA;
                       BattleSideBNode = sideB;
                     }});
  // The box that asks before a listed game of the longest name is deleted.
  cases.push_back({"delete a game", [] {
                     constexpr uint32_t kId = 0x0C0FF1CA;
                     GameInfo g{};
                     g.gameId = kId;
                     std::snprintf(g.name, sizeof g.name, "%s", kLongestPlayerName);
                     MergeListedGame(&g);
                     Window* list = GotoSetupScreen(4);
                     ConfirmDeleteGame(dynamic_cast<Button*>(WinFindControl(list, kListDeleteId)), 0);
                     RemoveListedGame(kId);
                   }});
  // What loading an e-mail file of the longest name says when the file is not taken up.
  for (PbemOutcome outcome : {kPbemDamaged, kPbemStale, kPbemOtherGame, kPbemNothingNew, kPbemTurnHere})
    cases.push_back({"e-mail file message " + std::to_string(outcome), [outcome] {
                       GotoSetupScreen(2);
                       ShowMessageBox(PbemOutcomeText(outcome, "SAVEME_8.pbm").c_str());
                     }});
  // The box that says a game was saved differently on another machine: of the open game or of
  // another, this machine's copy set aside or kept.
  for (const bool open : {true, false})
    for (const uint32_t theirs : {0u, 2u})
      cases.push_back({std::string("saved differently, ") + (open ? "the open game" : "another game") +
                           (theirs == 0 ? ", copy set aside" : ", copy kept"),
                       [open, theirs] {
                         constexpr uint32_t kId = 0x0C0FF1C7;
                         GotoSetupScreen(2);
                         GameInfo g{};
                         g.gameId = kId;
                         g.settings.gameType = 4;
                         MergeListedGame(&g);
                         SetCurrentGame(open ? FindListedGame(kId) : nullptr);
                         ResetGameConflict();
                         NoteGameConflict(kId, 1, theirs);
                         ShowGameConflictBox();
                         SetCurrentGame(nullptr);
                         RemoveListedGame(kId);
                         ResetGameConflict();  // the box is measured, not answered
                       }});
  // The progress box while a world rises from the sea (turn 0) or a turn is processed, for a game
  // of the longest name, with each line the processing shows in it (a seat of the longest name
  // playing its turn among them): its lines read from the left, as a message box's do.
  const std::pair<StringId, int16_t> progressLines[] = {
      {MakeStringId("GMS2"), 0}, {MakeStringId("GMS3"), 0}, {MakeStringId("GMS4"), 0}, {MakeStringId("GMS5"), 0},
      {MakeStringId("GMS6"), 0}, {MakeStringId("GMS7"), 0}, {MakeStringId("GMS0"), 3}, {MakeStringId("GMS1"), 3},
      {MakeStringId("GMS8"), 3}, {MakeStringId("GMS9"), 3}, {MakeStringId("GMSA"), 3}};
  for (const auto& [line, turn] : progressLines)
    cases.push_back({std::string("progress box, ") + GetString(line), [line = line, turn = turn] {
                       constexpr uint32_t kId = 0x0C0FF1C9;
                       GameInfo g{};
                       g.gameId = kId;
                       g.turn = turn;
                       std::snprintf(g.name, sizeof g.name, "%s", kLongestPlayerName);
                       MergeListedGame(&g);
                       SetCurrentGame(FindListedGame(kId));
                       GotoSetupScreen(8);
                       char text[160];
                       xsprintf(text, GetString(line), kLongestPlayerName, 7);
                       if (auto* shown = dynamic_cast<Label*>(WinFindInWindow(kProcessLineId, kTurnDoneWindowId)))
                         WinSetLabelText(shown, text);
                       SetCurrentGame(nullptr);
                       RemoveListedGame(kId);
                     }});
  // The seat screen in each of its states: every status text beside a seat of the longest name,
  // seven seats, the e-mail and take-a-seat buttons, the missing players' line, the button
  // that starts without them and the way on past a seat whose player is not here (left the
  // network, not on it, or sharing this machine with no network open), this machine's seat
  // chosen.
  enum SeatShown { kWaits, kHandedIn, kClosed, kPlays, kPlaysHandedIn, kLeft };
  struct SeatScreen {
    std::string name;
    std::vector<SeatShown> seats;
    int16_t turn;
    uint8_t humans;
    int32_t gameType;
    int32_t missingHumans;
    StringId line = 0;  // the way on the status line shows, or none
    int32_t chosen = 0;
    bool network = false;
  };
  SerialStub stub;
  stub.Attach(TheNetLayer());
  const SeatScreen seatScreens[] = {
      {"a player left the network", {kWaits, kLeft}, 1, 2, 4, 0, MakeStringId("SWgk"), 0, true},
      {"a player lost before handing in", {kPlaysHandedIn, kPlaysHandedIn, kLeft}, 2, 3, 4, 0, MakeStringId("SWgk"), 0, true},
      {"a player whose program is not on the network", {kPlaysHandedIn, kHandedIn, kWaits}, 2, 3, 4, 0, MakeStringId("SWgi"), 0,
       true},
      {"a seat shared at this machine", {kHandedIn, kWaits}, 2, 2, 4, 0, MakeStringId("SWgj")},
      {"seven seats in every state", {kWaits, kHandedIn, kClosed, kPlays, kPlaysHandedIn, kLeft, kWaits}, 3, 6, 4, 0,
       MakeStringId("SWgk"), 1, true},
      {"seven seats, none left the network", {kWaits, kHandedIn, kClosed, kPlays, kPlaysHandedIn, kHandedIn, kWaits}, 3,
       6, 4, 0, MakeStringId("SWgi"), 1, true},
      {"an e-mail game of seven seats starting without two", {kPlaysHandedIn, kLeft, kHandedIn, kPlays, kWaits, kClosed,
                                                             kPlaysHandedIn}, 3, 6, 2, 2},
      {"an e-mail game at turn 0 with a player missing", {kPlaysHandedIn, kLeft, kHandedIn, kPlays, kWaits}, 0, 6, 2, 0},
      {"a network game at turn 0 with players missing", {kPlays}, 0, 6, 4, 0},
  };
  for (const SeatScreen& screen : seatScreens)
    cases.push_back({"seat screen, " + screen.name, [screen] {
                       constexpr uint32_t kId = 0x0C0FF1C8;
                       GameInfo g{};
                       g.gameId = kId;
                       g.turn = screen.turn;
                       g.settings.gameType = screen.gameType;
                       g.settings.humanPlayers = screen.humans;
                       g.seatCount = int32_t(screen.seats.size());
                       if (screen.network) {
                         ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
                       }
                       for (int32_t i = 0; i < g.seatCount; ++i) {
                         const SeatShown shown = screen.seats[size_t(i)];
                         std::snprintf(g.seats[i].name, sizeof g.seats[i].name, "%s", kLongestPlayerName);
                         g.seats[i].playerId = uint8_t(i);
                         g.seats[i].type = shown == kClosed ? kSeatClosed : kSeatHuman;
                         g.seats[i].turnStatus = shown == kHandedIn || shown == kPlaysHandedIn ? kTurnHandedIn : kTurnWaiting;
                         if (shown == kPlays || shown == kPlaysHandedIn || shown == kLeft) {
                           NodeStatus node{};
                           node.state = shown == kLeft ? 0 : 2;
                           node.gameId = kId;
                           node.seat = int8_t(i);
                           std::snprintf(node.name, sizeof node.name, "%s", kLongestPlayerName);
                           SetNodeStatus(1 + i, node);
                         }
                       }
                       MergeListedGame(&g);
                       SetCurrentGame(FindListedGame(kId));
                       MissingHumans() = screen.missingHumans;
                       ChosenSeat() = screen.chosen;
                       Window* w = GotoSetupScreen(11);
                       ChosenSeat() = -1;
                       if (auto* line = dynamic_cast<Label*>(WinFindControl(w, kSeatStatusLineId))) {
                         EXPECT_EQ(line->labelText, screen.line != 0 ? GetString(screen.line) : "");
                       }
                       MissingHumans() = 0;
                       NetClose();
                       for (int32_t i = 0; i < g.seatCount; ++i) SetNodeStatus(1 + i, NodeStatus{});
                       SetCurrentGame(nullptr);
                       RemoveListedGame(kId);
                     }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinResetAll();
    ForgetSetupWindow();
    c.open();
    WinProcessCloseRequests();
    ASSERT_NE(WinFirstWindow(), nullptr);
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) {
      for (const std::string& fault : TextFaults(w, c.name)) ADD_FAILURE() << fault;
      for (const std::string& fault : UnresolvedReferenceFaults(w, c.name)) ADD_FAILURE() << fault;
      for (const std::string& fault : InkUnderControlFaults(w, c.name)) ADD_FAILURE() << fault;
    }
    CollectAdviceUses(c.name, &adviceUses);
  }
  for (const std::string& fault : AdviceFaults(adviceUses)) ADD_FAILURE() << fault;
}

// Each ability toggle's advice names its own ability and the points it costs.
TEST_P(SetupTextFitTest, EachAbilityToggleAdviceNamesItsAbilityAndCost) {
  GotoSetupScreen(3);
  OnTemplateChoice(nullptr, kTemplateCustom);
  OnTemplateChoice(nullptr, kSeatTab);
  Window* w = CurrentSetupWindow();
  ASSERT_NE(w, nullptr);
  for (int32_t j = 0; j < kOfferedAbilities; ++j) {
    auto* t = dynamic_cast<ToggleButton*>(WinFindControl(w, kAbilityToggleId + j));
    ASSERT_NE(t, nullptr) << j;
    const std::string body = AdviceText('B', t->adviceTopic);
    EXPECT_NE(body.find(t->label), std::string::npos) << t->label << ": " << body;
    EXPECT_NE(body.find(" " + std::to_string(AbilityCosts[j]) + " "), std::string::npos) << t->label << ": " << body;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, SetupTextFitTest,
                         ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
