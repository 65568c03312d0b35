// Opening listed games, the computer seats of a full network game, the seat screen and the
// lists of games and files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/setup_menu.h"
#include "app/setup_screens.h"
#include "app/startup_screen.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/file_transfer.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/pbem.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "platform/keyboard.h"
#include "rules/turn_update.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/harness.h"
#include "tests/support/held_transfer.h"
#include "tests/support/window_fixture.h"

namespace {

constexpr uint32_t kGame = 0x100;

class OpeningTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    UseTestClock();
    ASSERT_EQ(PlayersInit(), 0);
    ClearGameList();  // the lists start from no listed game, as a fresh program does
    gGameMode.mode = 2;
    ChosenSeat() = -1;
  }
  void TearDown() override {
    ResetTurnProcess();
    SetCurrentPlayer(-1);
    NetClose();
    ReleaseFileTransfer();
    KbdSetShiftFlags(0);
    gGameMode = GameModeCallbacks{};
    ClearGameList();
    WindowFixture::TearDown();
  }
  // A game with the given seats: each a (type, turn status) pair.
  static GameInfo Game(int32_t type, int32_t turn, std::vector<std::pair<uint8_t, uint8_t>> seats, int32_t humans,
                       int32_t computers = 0) {
    GameInfo g{};
    std::snprintf(g.name, sizeof g.name, "%s", "Delta");
    g.gameId = kGame;
    g.turn = turn;
    g.settings.gameType = type;
    g.settings.humanPlayers = uint8_t(humans);
    g.settings.computerPlayers = uint8_t(computers);
    g.seatCount = int32_t(seats.size());
    for (size_t i = 0; i < seats.size(); ++i) {
      std::snprintf(g.seats[i].name, sizeof g.seats[i].name, "Seat%d", int(i));
      g.seats[i].type = seats[i].first;
      g.seats[i].turnStatus = seats[i].second;
      g.seats[i].playerId = uint8_t(i);
      g.seats[i].nation = uint8_t(i);
    }
    return g;
  }
  static void OtherNode(int32_t node, int32_t state, int32_t seat, int32_t turn) {
    NodeStatus s{};
    s.state = uint8_t(state);
    s.gameId = kGame;
    s.seat = int8_t(seat);
    s.turn = int16_t(turn);
    s.versionWord = GetVersionWord();
    std::snprintf(s.name, sizeof s.name, "n%d", int(node));
    SetNodeStatus(node, s);
  }
  enum Outcome { kSeatScreen, kProcess, kLoad, kMenu };
  // No seat stored before a case: a turn load, done or failed, leaves the chosen seat or none.
  static constexpr int32_t kNotLoaded = 99;
  static Outcome Open(uint32_t id = kGame) {
    ResetTurnProcess();  // each case opens the game afresh
    SetCurrentPlayer(kNotLoaded);
    SetCurrentSetupScreen(2);
    OpenListedGame(id);
    if (GetProcessState() != 0) return kProcess;
    if (GetStoredPlayer() != kNotLoaded) return kLoad;
    return GetSetupScreen() == 11 ? kSeatScreen : kMenu;
  }
  static Button* FindButton(Window* w, const std::string& label) {
    for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
      if (auto* b = dynamic_cast<Button*>(c); b && b->label == label) return b;
    return nullptr;
  }
  SerialStub stub_;
};

constexpr uint8_t H = kSeatHuman, C = kSeatComputer, X = kSeatClosed;
constexpr uint8_t W = kTurnWaiting, D = kTurnHandedIn;

TEST_F(OpeningTest, GamesAtThisMachine) {
  struct Case {
    const char* what;
    GameInfo game;
    Outcome outcome;
  };
  const Case cases[] = {
      {"handed in: process", Game(3, 4, {{C, D}, {H, D}}, 1), kProcess},
      {"waiting: load the turn", Game(3, 4, {{C, D}, {H, W}}, 1), kLoad},
      {"editor game", Game(5, 0, {{H, D}}, 1), kProcess},
      {"no human seat", Game(3, 4, {{C, D}, {C, D}}, 0), kMenu},
  };
  for (const Case& c : cases) {
    ClearGameList();
    MergeListedGame(&c.game);
    EXPECT_EQ(Open(), c.outcome) << c.what;
  }
  EXPECT_EQ(Open(0x999), kMenu) << "not listed";
  EXPECT_EQ(CurrentGame(), nullptr);
}

TEST_F(OpeningTest, NetworkGamesWithoutOtherNodes) {
  struct Case {
    const char* what;
    GameInfo game;
    int32_t chosen;
    int32_t owner;
    bool transfer;
    Outcome outcome;
    int32_t stateAfter;
  };
  // With no seat chosen here (a seat beyond the count or a closed one is none), a game whose
  // human seats have all handed in goes on as with a seat chosen; a seat that waits is chosen
  // first, and at turn 0 a machine takes part by taking a seat.
  const Case cases[] = {
      {"no seat chosen, every seat handed in", Game(4, 1, {{H, D}, {H, D}}, 2), -1, 0, false, kProcess, 5},
      {"a seat beyond the count, every seat handed in", Game(4, 1, {{H, D}, {H, D}}, 2), 5, 0, false, kProcess, 5},
      {"a closed seat, every human seat handed in", Game(4, 1, {{X, D}, {H, D}}, 2), 0, 0, false, kProcess, 5},
      {"no seat chosen, a seat waits", Game(4, 1, {{H, D}, {H, W}}, 2), -1, 0, false, kSeatScreen, 1},
      {"a seat beyond the count, a seat waits", Game(4, 1, {{H, W}, {H, D}}, 2), 5, 0, false, kSeatScreen, 1},
      {"a closed seat, a human seat waits", Game(4, 1, {{X, D}, {H, W}}, 2), 0, 0, false, kSeatScreen, 1},
      {"no seat chosen, turn 0", Game(4, 0, {{H, D}, {H, D}}, 2), -1, 0, false, kSeatScreen, 1},
      {"no seat chosen, files elsewhere", Game(4, 1, {{H, D}, {H, D}}, 2), -1, 1, false, kSeatScreen, 1},
      {"transfer running", Game(4, 1, {{H, D}, {H, D}}, 2), 0, 0, true, kSeatScreen, 1},
      {"seat waits, later turn", Game(4, 2, {{H, W}, {H, D}}, 2), 0, 0, false, kLoad, 1},
      {"seat waits, turn 0", Game(4, 0, {{H, W}, {H, D}}, 3), 0, 0, false, kSeatScreen, 1},
      {"full at turn 0: computers fill, all hand in", Game(4, 0, {{H, W}, {H, W}}, 2, 1), 0, 0, false, kProcess, 5},
      {"another human waits", Game(4, 1, {{H, D}, {H, W}}, 2), 0, 0, false, kSeatScreen, 3},
      {"files elsewhere", Game(4, 1, {{H, D}, {H, D}}, 2), 0, 1, false, kSeatScreen, 1},
      {"all ready, no network", Game(4, 1, {{H, D}, {H, D}}, 2), 0, 0, false, kProcess, 5},
  };
  for (const Case& c : cases) {
    ClearGameList();
    SetMyStatusIds(1, 0, -1);
    GameInfo g = c.game;
    g.owner = c.owner;
    MergeListedGame(&g);
    ChosenSeat() = c.chosen;
    SetFileTransferHeld(c.transfer);
    EXPECT_EQ(Open(), c.outcome) << c.what;
    if (c.outcome != kLoad) {
      EXPECT_EQ(GetMyNodeState(), c.stateAfter) << c.what;
    }
    if (c.transfer) {
      EXPECT_EQ(OpenAfterSend(), 1);
    }
    ReleaseFileTransfer();
  }
}

TEST_F(OpeningTest, NetworkGamesCountTheNodes) {
  stub_.Attach(TheNetLayer());
  ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
  constexpr int32_t kNetwork = 4, kEmail = kGameTypeEmailGame;
  struct Case {
    const char* what;
    int32_t type;
    int16_t turn;
    std::vector<int32_t> others;  // states of nodes 1, 2, ...
    Outcome outcome;
    int32_t missing;
    std::vector<int32_t> seats = {};  // the seats nodes 1, 2, ... play: 1, 2, ... when empty
  };
  const Case cases[] = {
      {"a node not yet ready", kNetwork, 2, {3}, kSeatScreen, 0},
      // From turn 1 on, every order is in once every human seat has handed in: the turn is
      // processed with the machines of the game, whether or not a seat's own machine is here.
      {"a seat's machine not here", kNetwork, 2, {4}, kProcess, 0},
      {"two seats' machines not here", kNetwork, 2, {}, kProcess, 0},
      {"a machine played a lost seat's turn besides its own", kNetwork, 2, {4}, kProcess, 0, {2}},
      {"all three ready", kNetwork, 2, {4, 4}, kProcess, 0},
      {"a node already processing", kNetwork, 2, {5}, kProcess, 0},
      // At turn 0 no seat plays a turn: the game may wait for a player who took a seat and
      // whose machine is not here.
      {"turn 0, one player's machine not here", kNetwork, 0, {4}, kSeatScreen, 1},
      {"turn 0, two players' machines not here", kNetwork, 0, {}, kSeatScreen, 2},
      {"turn 0, all three ready", kNetwork, 0, {4, 4}, kProcess, 0},
      // The orders of an e-mail game come in files: once every seat has handed in, it waits
      // for no machine on the network.
      {"e-mail game, no other node", kEmail, 2, {}, kProcess, 0},
      {"e-mail game, another node ready", kEmail, 2, {4}, kProcess, 0},
      {"e-mail game, another node on its seat screen", kEmail, 2, {3}, kProcess, 0},
  };
  for (const Case& c : cases) {
    ClearGameList();
    for (int32_t node = 1; node < 4; ++node) SetNodeStatus(node, NodeStatus{});
    GameInfo g = Game(c.type, c.turn, {{H, D}, {H, D}, {H, D}}, 3);
    MergeListedGame(&g);
    // This machine sits on the game's seat screen when the others report, so a node that
    // processes it does not take the game's files over.
    SetCurrentGame(FindListedGame(kGame));
    for (size_t i = 0; i < c.others.size(); ++i)
      OtherNode(int32_t(i + 1), c.others[i], c.seats.empty() ? int32_t(i + 1) : c.seats[i], c.turn);
    ChosenSeat() = 0;
    EXPECT_EQ(Open(), c.outcome) << c.what;
    EXPECT_EQ(MissingHumans(), c.missing) << c.what;
    if (c.outcome == kSeatScreen) {
      char text[64];
      std::snprintf(text, sizeof text, GetString(MakeStringId("STW4")), int(c.missing));
      EXPECT_EQ(FindButton(CurrentSetupWindow(), text) != nullptr, c.missing != 0) << c.what;
    }
  }
  // 'STW4' with one human missing starts without them.
  ClearGameList();
  for (int32_t node = 1; node < 4; ++node) SetNodeStatus(node, NodeStatus{});
  GameInfo g = Game(4, 0, {{H, D}, {H, D}, {H, D}}, 3);
  MergeListedGame(&g);
  SetCurrentGame(FindListedGame(kGame));
  OtherNode(1, 4, 1, 0);
  ChosenSeat() = 0;
  ASSERT_EQ(Open(), kSeatScreen);
  char text[64];
  std::snprintf(text, sizeof text, GetString(MakeStringId("STW4")), 1);
  Button* without = FindButton(CurrentSetupWindow(), text);
  ASSERT_NE(without, nullptr);
  EXPECT_EQ(GetProcessState(), 0);
  without->Activate();
  EXPECT_NE(GetProcessState(), 0) << "the turn is processed";
}

TEST_F(OpeningTest, ComputerSeatsJoinAFullGameAtTurnZero) {
  GameInfo g = Game(4, 0, {{H, D}, {H, D}, {H, D}}, 3, 2);
  FillComputerSeats(&g);
  ASSERT_EQ(g.seatCount, 5);
  for (int32_t i : {3, 4}) {
    EXPECT_EQ(g.seats[i].type, kSeatComputer);
    EXPECT_EQ(g.seats[i].nation, i - 3);
    EXPECT_EQ(g.seats[i].playerId, i);
    EXPECT_EQ(g.seats[i].mapZoom, -1);
    EXPECT_STREQ(g.seats[i].name, GetString(MakeStringId("SWC0") + uint32_t(i - 3)));
  }
  EXPECT_EQ(g.seats[4].abilities[0], 9) << "nation 1's profile";
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(g.seats[i].turnStatus, kTurnHandedIn);
  GameInfo six = Game(4, 0, {{H, D}, {H, D}, {H, D}, {H, D}, {H, D}, {H, D}}, 6, 2);
  FillComputerSeats(&six);
  EXPECT_EQ(six.seatCount, 6);
}

// The computer seats' names are names, the same in every language, so every machine fills the
// same seats.
TEST(ComputerSeatNames, SameInAllThreeTables) {
  std::vector<std::string> texts[3];
  const char* files[] = {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"};
  for (int f = 0; f < 3; ++f) {
    std::ifstream in(SourceDir() + "/data/" + files[f], std::ios::binary);
    std::string line;
    while (std::getline(in, line))
      if (line.size() > 4 && line.compare(0, 3, "SWC") == 0 && line[3] >= '0' && line[3] <= '5')
        texts[f].push_back(line);
  }
  ASSERT_EQ(texts[0].size(), 6u);
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_EQ(texts[0], texts[2]);
}

TEST_F(OpeningTest, AnotherVersionStopsOpeningUnlessShiftIsHeld) {
  GameInfo g = Game(3, 4, {{H, W}}, 1);
  MergeListedGame(&g);
  NodeStatus other{};
  other.state = 1;
  other.versionWord = GetVersionWord() ^ 0x100;
  SetNodeStatus(1, other);
  EXPECT_EQ(CheckPeerVersions(), 1);
  EXPECT_EQ(GetSetupScreen(), 2);
  EXPECT_NE(WinModalWindow(), nullptr) << "the message box";
  EXPECT_EQ(Open(), kMenu) << "loading stops before the turn is read";
  KbdSetShiftFlags(kShiftRight);
  EXPECT_EQ(CheckPeerVersions(), 0);
  other.versionWord = GetVersionWord() ^ 1;  // bit 0 is ignored
  SetNodeStatus(1, other);
  KbdSetShiftFlags(0);
  EXPECT_EQ(CheckPeerVersions(), 0);
}

// A seat whose turn cannot be loaded goes back to the menu and says why, in the game's language:
// the game's files are not here, or they are and cannot be read.
TEST_F(OpeningTest, AFailedLoadTellsThePlayerWhy) {
  ScratchDir scratch;
  char turnFile[kGameFileNameSize], gameFile[kGameFileNameSize];
  MakeGameFileName(turnFile, ".TU5", kGame);
  MakeGameFileName(gameFile, ".GU5", kGame);
  const struct Case {
    const char* what;
    std::vector<const char*> files;  // written with a few bytes that are no game
    StringId reason;
  } cases[] = {
      {"no files of the game", {}, MakeStringId("GLF3")},
      {"no game file", {turnFile}, MakeStringId("GLF3")},
      {"both files damaged", {turnFile, gameFile}, MakeStringId("GLF2")},
  };
  GameInfo g = Game(4, 2, {{H, W}, {H, D}}, 2);
  MergeListedGame(&g);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(turnFile);
    std::remove(gameFile);
    for (const char* name : c.files) std::ofstream(name, std::ios::binary) << "damaged";
    ChosenSeat() = 0;
    Open();
    EXPECT_EQ(GetSetupScreen(), 2);
    Window* box = WinModalWindow();
    ASSERT_NE(box, nullptr) << "the message box";
    std::string told;
    for (WindowObject* o = WinFirstChild(box); o; o = WinNextSibling(o))
      if (auto* l = dynamic_cast<Label*>(o)) told = l->labelText;
    EXPECT_EQ(told, GetString(c.reason));
    box->Close();
    WinProcessCloseRequests();
  }
}

TEST_F(OpeningTest, SeatButtonsFollowTheirRules) {
  GameInfo g = Game(4, 0, {{H, W}, {H, W}, {C, D}, {X, D}}, 4);
  MergeListedGame(&g);
  OtherNode(1, 3, 1, 0);  // node 1 plays seat 1
  for (uint8_t shift : {uint8_t(0), kShiftLeft}) {
    KbdSetShiftFlags(shift);
    ChosenSeat() = -1;
    Open();
    ASSERT_EQ(GetSetupScreen(), 11);
    auto enabled = [](int32_t seat) { return WinFindControl(CurrentSetupWindow(), kSeatButtonId + seat)->IsEnabled(); };
    EXPECT_TRUE(enabled(0)) << int(shift);
    EXPECT_FALSE(enabled(1)) << "another node plays it";
    EXPECT_EQ(enabled(2), shift != 0) << "a computer seat only with Shift";
    EXPECT_FALSE(enabled(3)) << "a closed seat never";
  }
  KbdSetShiftFlags(0);
  ChooseSeat(nullptr, 3);
  EXPECT_EQ(ChosenSeat(), -1);
}

// Once the send ends the line is empty again: at turn 0, and at a later turn where both seats
// wait and this machine has chosen none (either may be its own).
TEST_F(OpeningTest, TheSeatScreenShowsASendAndHoldsTheButtons) {
  for (const int16_t turn : {0, 2}) {
    SCOPED_TRACE(turn);
    ClearGameList();
    ChosenSeat() = -1;
    GameInfo g = Game(4, turn, {{H, W}, {H, W}}, 3);
    MergeListedGame(&g);
    Open();
    Window* w = CurrentSetupWindow();
    ASSERT_NE(w, nullptr);
    HoldFileSend(5000);
    for (int i = 0; i < 10; ++i) SeatScreenTick(w, kCloseSkipped);
    const std::string line = dynamic_cast<Label*>(WinFindControl(w, kSeatStatusLineId))->labelText;
    EXPECT_EQ(line.rfind(GetString(MakeStringId("PS12")), 0), 0u) << line;
    char left[64];
    xsprintf(left, GetString(MakeStringId("SG01")), 5);
    EXPECT_NE(line.find(left), std::string::npos) << line << ": the kilobytes still to send";
    for (int32_t seat : {0, 1}) EXPECT_FALSE(WinFindControl(w, kSeatButtonId + seat)->IsEnabled());
    ChooseSeat(nullptr, 0);
    EXPECT_EQ(ChosenSeat(), -1) << "no seat is taken while a file is sent";
    ReleaseFileSend();
    for (int i = 0; i < 10; ++i) SeatScreenTick(w, kCloseSkipped);
    EXPECT_TRUE(WinFindControl(w, kSeatButtonId + 0)->IsEnabled());
    EXPECT_EQ(dynamic_cast<Label*>(WinFindControl(w, kSeatStatusLineId))->labelText, "");
  }
}

// Every way onto the seat screen of a game whose human seats have all handed in goes on with the
// turn at once, also with no seat chosen here (from the menu, or after the program started
// again): the Load Game list, the way back from the e-mail screens, and a reopen when another
// machine's news arrives; an e-mail game and a network game, with the network open and closed.
TEST_F(OpeningTest, EveryWayOntoASeatScreenWhoseOrdersAreInGoesOn) {
  stub_.Attach(TheNetLayer());
  const struct Way {
    const char* what;
    std::function<void()> go;
  } ways[] = {
      {"Load Game", [] {
         Window* list = GotoSetupScreen(7);
         auto* items = dynamic_cast<ListBox*>(WinFindControl(list, kListControlId));
         ASSERT_NE(items, nullptr);
         ASSERT_EQ(WinChoiceCount(items), 1);
         WinChoiceSelectIndex(items, 0, 0);
         dynamic_cast<Button*>(WinFindControl(list, kListOkId))->Activate();
       }},
      {"back from the e-mail screens", [] {
         SetCurrentGame(FindListedGame(kGame));
         GotoSetupScreen(25);
         OnPbemBack(nullptr, 0);
       }},
      {"a reopen of the seat screen", [] {
         SetCurrentGame(FindListedGame(kGame));
         GotoSetupScreen(11);
         RequestSetupReopen();
         StartupFrame();
       }},
  };
  for (const Way& way : ways)
    for (const int32_t type : {kGameTypeEmailGame, int32_t(4)})
      for (const bool network : {false, true}) {
        SCOPED_TRACE(std::string(way.what) + (type == 4 ? ", network game" : ", e-mail game") +
                     (network ? ", network open" : ", network closed"));
        ResetTurnProcess();
        ClearGameList();
        SetMyStatusIds(1, 0, -1);
        if (network) {
          ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
        } else {
          NetClose();
        }
        GameInfo g = Game(type, 3, {{H, D}, {H, D}}, 2);
        MergeListedGame(&g);
        ChosenSeat() = -1;
        GotoSetupScreen(2);
        way.go();
        EXPECT_NE(GetProcessState(), 0) << "screen " << GetSetupScreen();
        EXPECT_EQ(GetSetupScreen(), 8);
        EXPECT_EQ(GetMyNodeState(), 5);
      }
}

// A partner's program that stops answering: once the network layer gives its node up, the seat
// it played reads that its player left the network, not "waiting" as a seat nobody took; a seat
// whose turn was handed in before its machine left reads that its turn is handed in.
TEST_F(OpeningTest, ASeatWhosePlayerWasLostToTheNetworkSaysSo) {
  stub_.Attach(TheNetLayer());
  ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
  GameInfo g = Game(4, 1, {{H, D}, {H, W}, {H, W}, {H, D}}, 4);
  MergeListedGame(&g);
  SetCurrentGame(FindListedGame(kGame));
  OtherNode(1, 3, 1, 1);  // node 1 plays seat 1; this machine has seat 0
  OtherNode(2, 3, 3, 1);  // node 2 handed seat 3 in
  ChosenSeat() = 0;
  // The status texts stand beside the seats' buttons, right of them.
  auto statuses = [] {
    std::vector<std::string> out;
    const WindowObject* seat = WinFindControl(CurrentSetupWindow(), kSeatButtonId);
    for (WindowObject* c = WinFirstChild(CurrentSetupWindow()); c; c = WinNextSibling(c))
      if (auto* l = dynamic_cast<Label*>(c); l && seat && l->rect.x1 >= seat->rect.x2) out.push_back(l->labelText);
    return out;
  };
  ASSERT_EQ(Open(), kSeatScreen);
  const std::string handedIn = GetString(MakeStringId("SWgf")), waiting = GetString(MakeStringId("SWge")),
                    playing = GetString(MakeStringId("SWgg")), left = GetString(MakeStringId("SWgh")),
                    turnHandedIn = GetString(MakeStringId("SWgd"));
  EXPECT_EQ(statuses(), (std::vector<std::string>{handedIn, playing, waiting, handedIn}));
  NetDeliver(1, kNetNodeLeft, nullptr, 0);
  NetDeliver(2, kNetNodeLeft, nullptr, 0);
  ASSERT_EQ(Open(), kSeatScreen);
  EXPECT_EQ(statuses(), (std::vector<std::string>{handedIn, left, waiting, turnHandedIn}));
}

// A seat whose player is not here holds the turn up. The seat screen's status line tells the way
// on, through the screen's ticks, as the seat's row reads: click the name of the seat that left
// the network, or of the waiting seat, to play its turn here, or wait for its player; with no
// network open (the seats shared at this machine) only playing it here helps. No such line while
// its player plays it, once every seat has handed in (the turn goes on), in an e-mail game (its
// turns come in files), while the game's files are on another machine (no seat can be clicked),
// or before this machine has chosen its seat (the seat that waits may be its own).
TEST_F(OpeningTest, TheStatusLineTellsTheWayOnPastALostSeat) {
  stub_.Attach(TheNetLayer());
  constexpr int32_t kLost = 0;   // the node's state: the network gave it up
  constexpr int32_t kNever = -1;  // no machine played the seat while this one looked on
  struct Case {
    const char* what;
    int32_t type, owner;
    uint8_t lastSeat;      // the third seat's turn status
    int32_t lastSeatNode;  // the state of the node that plays it
    StringId told;         // the line's text, or 0 for none
    bool network = true;
    int32_t chosen = 0;
    Outcome outcome = kSeatScreen;
  };
  const Case cases[] = {
      {"its player's program was lost", 4, 0, W, kLost, MakeStringId("SWgk")},
      {"its player's program is not here", 4, 0, W, kNever, MakeStringId("SWgi")},
      {"a seat shared at this machine, no network open", 4, 0, W, kNever, MakeStringId("SWgj"), false},
      {"its player plays it", 4, 0, W, 2, 0},
      {"every seat handed in", 4, 0, D, kLost, 0, true, 0, kProcess},
      {"an e-mail game", kGameTypeEmailGame, 0, W, kLost, 0},
      {"the game's files elsewhere", 4, 1, W, kLost, 0},
      {"no seat chosen here", 4, 0, W, kLost, 0, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGameList();
    for (int32_t node = 1; node < 4; ++node) SetNodeStatus(node, NodeStatus{});
    if (c.network) {
      ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
    } else {
      NetClose();
    }
    GameInfo g = Game(c.type, 2, {{H, D}, {H, D}, {H, c.lastSeat}}, 3);
    g.owner = c.owner;
    MergeListedGame(&g);
    SetCurrentGame(FindListedGame(kGame));
    if (c.network) {
      OtherNode(1, 4, 1, 2);  // the second player has handed in
      if (c.lastSeatNode != kNever) OtherNode(2, c.lastSeatNode == kLost ? 2 : c.lastSeatNode, 2, 2);
      if (c.lastSeatNode == kLost) NetDeliver(2, kNetNodeLeft, nullptr, 0);
    }
    ChosenSeat() = c.chosen;
    ASSERT_EQ(Open(), c.outcome);
    if (c.outcome != kSeatScreen) continue;
    Window* w = CurrentSetupWindow();
    for (int i = 0; i < 20; ++i) SeatScreenTick(w, kCloseSkipped);
    auto* line = dynamic_cast<Label*>(WinFindControl(w, kSeatStatusLineId));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->labelText, c.told != 0 ? GetString(c.told) : "");
    if (c.told != 0) {
      EXPECT_TRUE(WinFindControl(w, kSeatButtonId + 2)->IsEnabled()) << "the waiting seat's name takes the click";
    }
  }
}

// The seat screen keeps its foot where it stands and grows upwards with what it holds: seven
// seats, the start-without button and the two lines of the way on raise its top, never its
// bottom edge.
TEST_F(OpeningTest, TheSeatScreenGrowsUpwards) {
  struct Case {
    const char* what;
    int32_t seats, missingHumans;
    bool lostSeat;  // the last seat waits and no machine plays it
  };
  const Case cases[] = {
      {"two seats", 2, 0, false},
      {"seven seats", 7, 0, false},
      {"seven seats starting without two", 7, 2, false},
      {"seven seats, one of them lost", 7, 0, true},
      {"five seats, one of them lost", 5, 0, true},
  };
  Rect first{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGameList();
    std::vector<std::pair<uint8_t, uint8_t>> seats(size_t(c.seats), {H, D});
    if (c.lostSeat) seats.back().second = W;
    GameInfo g = Game(4, 2, seats, c.seats);
    MergeListedGame(&g);
    SetCurrentGame(FindListedGame(kGame));
    ChosenSeat() = 0;
    MissingHumans() = c.missingHumans;
    GotoSetupScreen(11);
    MissingHumans() = 0;
    const Rect r = CurrentSetupWindow()->rect;
    if (&c == cases) first = r;
    EXPECT_EQ(r.y2, first.y2) << "the bottom edge stays";
    EXPECT_LE(r.y1, first.y1);
    EXPECT_GE(r.y1, 0);
    if (c.seats == 7) {
      EXPECT_LT(r.y1, first.y1) << "seven seats take more room than two";
    }
  }
}

// An e-mail game whose later turn another machine held: once that machine leaves, the game is
// this machine's again at the turn of its own turn file, and opens on its seat screen.
TEST_F(OpeningTest, AnEmailGameHeldElsewhereOpensOnItsSeatScreenOnceTheHolderLeft) {
  stub_.Attach(TheNetLayer());
  ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
  GameInfo own = Game(kGameTypeEmailGame, 2, {{H, D}, {H, W}}, 2);
  ApplyGameInfo(&own, 1);
  ASSERT_EQ(WriteTurnFile(), 0);
  ResetGameModel();
  GameInfo later = Game(kGameTypeEmailGame, 3, {{H, W}, {H, W}}, 2);
  later.owner = 1;
  MergeListedGame(&later);
  OtherNode(1, 1, -1, 0);
  ASSERT_EQ(FindListedGame(kGame)->owner, 1);
  NetDeliver(1, kNetNodeLeft, nullptr, 0);
  ASSERT_NE(FindListedGame(kGame), nullptr);
  EXPECT_EQ(FindListedGame(kGame)->owner, 0);
  EXPECT_EQ(FindListedGame(kGame)->turn, 2);
  EXPECT_EQ(Open(), kSeatScreen);
  EXPECT_EQ(CurrentListedGameId(), kGame);
}

// The battle-choice screen counts battles from 1 in its title and in its question alike.
TEST_F(OpeningTest, TheBattleChoiceNamesOneBattleNumber) {
  SetMyBattleState(1, 0, 0, 0);
  Window* w = BuildPlayerInfoScreen();
  ASSERT_NE(w, nullptr);
  char question[160];
  xsprintf(question, GetString(MakeStringId("SWCb")), 1);
  std::vector<std::string> labels;
  for (WindowObject* c = w->firstChild; c; c = c->nextSibling)
    if (auto* l = dynamic_cast<Label*>(c)) labels.push_back(l->labelText);
  EXPECT_NE(std::find(labels.begin(), labels.end(), std::string(GetString(MakeStringId("SWCa"))) + " 1"), labels.end());
  EXPECT_NE(std::find(labels.begin(), labels.end(), std::string(question)), labels.end());
  WinResetAll();
  SetMyBattleState(0, 0, 0, 0);
}

TEST_F(OpeningTest, ATakenNationIsRefusedOnScreen10) {
  GameInfo g = Game(4, 0, {{H, W}}, 3);
  MergeListedGame(&g);
  SetCurrentGame(FindListedGame(kGame));
  GotoSetupScreen(10);
  auto* nation = dynamic_cast<ChoiceButton*>(WinFindControl(CurrentSetupWindow(), kSeatNationId));
  ASSERT_NE(nation, nullptr);
  EXPECT_NE(WinChoiceKey(nation), 0);  // seat 0 has nation 0
  // The nation on offer is taken before the join: refused.
  FindListedGame(kGame)->seats[0].nation = uint8_t(WinChoiceKey(nation));
  JoinNetworkGame(nullptr, 0);
  EXPECT_EQ(GetSetupScreen(), 10);
  EXPECT_NE(WinModalWindow(), nullptr);
  EXPECT_EQ(FindListedGame(kGame)->seatCount, 1);
  // A free nation joins the game as its second seat.
  WinResetAll();
  ForgetSetupWindow();
  GotoSetupScreen(10);
  WinChoiceSetKey(dynamic_cast<ChoiceButton*>(WinFindControl(CurrentSetupWindow(), kSeatNationId)), 3);
  JoinNetworkGame(nullptr, 0);
  EXPECT_EQ(FindListedGame(kGame)->seatCount, 2);
  EXPECT_EQ(FindListedGame(kGame)->seats[1].nation, 3);
  EXPECT_EQ(ChosenSeat(), 1);
}

// ---- lists ----

TEST_F(OpeningTest, GameListFilters) {
  struct Entry {
    int32_t type, turn;
  };
  const Entry entries[] = {{3, 2}, {4, 0}, {4, 3}, {2, 0}, {5, 0}};
  for (size_t i = 0; i < std::size(entries); ++i) {
    GameInfo g{};
    g.gameId = uint32_t(i + 1);
    g.settings.gameType = entries[i].type;
    g.turn = entries[i].turn;
    MergeListedGame(&g);
  }
  const std::vector<std::vector<int32_t>> passing = {{0}, {1, 2, 3}, {1, 3}, {4}};
  for (int32_t filter = 1; filter <= 4; ++filter) {
    std::vector<int32_t> got;
    for (int32_t i = 0; i < ListedGameCount(); ++i)
      if (GameListFilter(filter, i)) got.push_back(i);
    EXPECT_EQ(got, passing[size_t(filter - 1)]) << filter;
  }
  EXPECT_EQ(GameListFilter(0, 0), nullptr);
  EXPECT_EQ(GameListFilter(1, 99), nullptr);
}

TEST_F(OpeningTest, TemplateAndScenarioFiles) {
  {  // a shipped template reads whole
    std::ifstream in(std::string(DataPath) + "tutorial.bu5", std::ios::binary);
    ASSERT_TRUE(in);
    std::ofstream("good.bu5", std::ios::binary) << in.rdbuf();
  }
  std::ofstream("broken.bu5");
  std::ofstream("a_name_far_too_long.bu5") << "x";
  std::ofstream("old.su5") << "x";
  FileList list{};
  ASSERT_EQ(CollectTemplateFiles(&list), 2) << "a name longer than 14 characters is left out";
  EXPECT_STREQ(list.entries[0].name, "broken.bu5");
  EXPECT_STREQ(list.entries[0].desc, " [!]");
  EXPECT_STREQ(list.entries[1].name, "good.bu5");
  EXPECT_EQ(std::string(list.entries[1].desc).find("[!]"), std::string::npos);
  ASSERT_EQ(CollectSavedScenarios(&list), 1);
  EXPECT_STREQ(list.entries[0].desc, "???");
}

TEST_F(OpeningTest, AtMostAHundredFilesInSortedOrder) {
  for (int i = 0; i < 105; ++i) std::ofstream(std::to_string(1000 + i) + ".bu5") << "x";
  FileList list{};
  ASSERT_EQ(CollectFiles("*.bu5", &list), 100);
  EXPECT_STREQ(list.entries[0].name, "1000.bu5");
  EXPECT_STREQ(list.entries[99].name, "1099.bu5");
}

TEST_F(OpeningTest, ListsShowDetailsAndDeleteOnlyWithoutATransfer) {
  GameInfo g = Game(4, 3, {{H, D}, {H, W}}, 2);
  MergeListedGame(&g);
  std::ofstream("00000100.tu5") << "x";
  Window* w = GotoSetupScreen(7);
  auto* list = dynamic_cast<ListBox*>(WinFindControl(w, kListControlId));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(WinChoiceCount(list), 1);
  EXPECT_EQ(list->items[0].text.rfind("Delta: Turn 3\n", 0), 0u) << "the game's name with the language's colon";
  EXPECT_NE(list->items[0].text.find("Seat0, Seat1"), std::string::npos) << list->items[0].text;
  EXPECT_EQ(list->items[0].text.find("00000100"), std::string::npos);
  {  // French sets a space before its colon
    GameStrings french("FRENCH.STR");
    ListBox* listed = dynamic_cast<ListBox*>(WinFindControl(GotoSetupScreen(7), kListControlId));
    ASSERT_NE(listed, nullptr);
    ASSERT_EQ(WinChoiceCount(listed), 1);
    EXPECT_EQ(listed->items[0].text.rfind("Delta : Tour 3\n", 0), 0u) << listed->items[0].text;
  }
  w = GotoSetupScreen(7);
  list = dynamic_cast<ListBox*>(WinFindControl(w, kListControlId));
  ASSERT_NE(list, nullptr);
  auto* details = dynamic_cast<ToggleButton*>(WinFindControl(w, kListDetailsId));
  ASSERT_NE(details, nullptr);
  details->Activate();
  EXPECT_NE(list->items[0].text.find("(00000100)"), std::string::npos) << list->items[0].text;
  ShowListDetails() = 0;
  // Delete: the box, then the files and the entry, but not while a transfer runs.
  WinChoiceSelectIndex(list, 0, 0);
  ConfirmDeleteGame(dynamic_cast<Button*>(WinFindControl(w, kListDeleteId)), 0);
  Window* box = WinModalWindow();
  ASSERT_NE(box, nullptr);
  Button* confirm = FindButton(box, GetString(MakeStringId("SWDc")));
  HoldFileTransfer();
  confirm->Activate();
  EXPECT_EQ(ListedGameCount(), 1);
  EXPECT_TRUE(std::ifstream("00000100.tu5").good());
  ReleaseFileTransfer();
  confirm->Activate();
  EXPECT_EQ(ListedGameCount(), 0);
  EXPECT_FALSE(std::ifstream("00000100.tu5").good());
}

TEST_F(OpeningTest, BattleChoiceScreen) {
  GameInfo g = Game(4, 3, {{H, D}, {H, D}}, 2);
  MergeListedGame(&g);
  SetCurrentGame(FindListedGame(kGame));
  SetMyStatus(6, "me", kGame, 0, 3);
  SetMyBattleState(6, 0, 3, 3);
  Window* w = GotoSetupScreen(14);
  ASSERT_NE(w, nullptr);
  Button* computer = FindButton(w, GetString(MakeStringId("KMBA")));
  ASSERT_NE(computer, nullptr);
  EXPECT_EQ(computer->user, 2);
  computer->Activate();
  EXPECT_EQ(GetMyBattleChoice(0), 1);
  EXPECT_EQ(GetSetupScreen(), 14);
}

}  // namespace
