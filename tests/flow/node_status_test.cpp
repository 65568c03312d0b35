// The node status table: this machine's record and its setters, the counts over the table,
// status messages from other nodes, nodes leaving, and the default name and state names.
#include "flow/node_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/frame.h"
#include "engine/compose.h"
#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/kept_environment.h"

namespace {
class NodeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // PlayersInit names this machine from the tick counter, so fixing the test clock first makes
    // every test start from the same table.
    UseTestClock(1000000000ull);
    PlayersInit();
  }
  void TearDown() override {
    // Only a test that called OpenNetwork leaves the net type off kNetNone, so every other test
    // skips NetClose.
    if (GetNetType() != kNetNone) NetClose();
  }
  // The global layer on a stubbed serial link, with the status broadcasts recorded.
  void OpenNetwork() {
    // The stub is attached before NetOpen so the serial link runs over it, and the hook records
    // each broadcast's target instead of sending it.
    stub.Attach(TheNetLayer());
    TheNetLayer().hooks.sendStatus = [this](int32_t to) { statusTo.push_back(to); };
    ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
    NetPoll();
    // Anything broadcast while opening and on the first poll is dropped, so statusTo holds only
    // what the test body causes.
    statusTo.clear();
  }
  // Reports a node by building a full record, packing it and handing the bytes in as that node's
  // status message, the same path as a received one; the name becomes "node<N>" (node 3 gives
  // "node3"), which later checks rely on.
  static void Report(int32_t node, int32_t state, uint32_t game, int32_t turn, int32_t battle, int32_t seat = -1) {
    NodeStatus s;
    s.state = uint8_t(state);
    s.gameId = game;
    s.turn = int16_t(turn);
    s.battle = int16_t(battle);
    s.seat = int8_t(seat);
    std::snprintf(s.name, sizeof s.name, "node%d", node);
    uint8_t packed[kNodeStatusSize];
    PackNodeStatus(s, packed);
    OnNodeStatusMsg(node, packed, kNodeStatusSize);
  }
  SerialStub stub;
  std::vector<int32_t> statusTo;
};

// PlayersInit leaves this machine in state 1, so setting 1 changes nothing and the poll sends
// nothing; setting 2 is a change, and the next poll sends exactly one status.
TEST_F(NodeTable, SettingTheStateItHasSendsNothing) {
  OpenNetwork();
  SetMyState(1);
  NetPoll();
  EXPECT_TRUE(statusTo.empty());
  SetMyState(2);
  NetPoll();
  EXPECT_EQ(statusTo.size(), 1u);
}

TEST_F(NodeTable, ProcessingClearsTheBattleFieldsAndTheBattlePhaseKeepsThem) {
  SetMyBattleState(7, 4, 1, -1);
  SetMyState(6);
  EXPECT_EQ(GetMyBattleIndex(), 4);
  EXPECT_EQ(GetMyBattleChoice(0), 1);
  EXPECT_EQ(GetMyBattleChoice(1), -1);
  // State 6 kept the battle index 4 and choices 1 and -1; moving to state 5 zeroes all three.
  SetMyState(5);
  EXPECT_EQ(GetMyBattleIndex(), 0);
  EXPECT_EQ(GetMyBattleChoice(0), 0);
  EXPECT_EQ(GetMyBattleChoice(1), 0);
  EXPECT_EQ(GetMyNodeState(), 5);
}

TEST_F(NodeTable, ANameIsCutToTenCharacters) {
  // Fifteen characters go in and only the first ten are stored; the seat is stored as given.
  SetMyName("Abcdefghijklmno", 2);
  EXPECT_STREQ(GetNodeStatus(0).name, "Abcdefghij");
  EXPECT_EQ(GetNodeStatus(0).seat, 2);
}

struct CountCase {
  int32_t myState, myBattle;
  int32_t inGame, ready, waiting, caughtUp;
};

TEST_F(NodeTable, CountsOverATableOfNodes) {
  // game 7, turn 3 is this machine's; the battle index and state vary by case.
  Report(1, 4, 7, 3, 0);  // same turn, not yet in the battle phase
  Report(2, 2, 7, 4, 0);  // a later turn, whatever its state
  Report(3, 6, 7, 3, 5);  // battle 5
  Report(4, 7, 7, 3, 2);  // battle 2, step 7
  Report(5, 5, 9, 3, 2);  // another game
  Report(6, 9, 7, 2, 9);  // an earlier turn
  Report(7, 0, 7, 3, 2);  // no record
  // Each case is this machine's state and battle index, then the expected in-game, ready, waiting
  // and caught-up counts.
  const CountCase cases[] = {
      {4, 2, 6, 4, 2, 3},
      {8, 2, 6, 4, 3, 3},  // node 4 is behind this machine; this machine counts itself
      {6, 5, 6, 4, 3, 3},
      {6, 2, 6, 4, 3, 4},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.myState << " battle " << c.myBattle);
    // The reported nodes stay fixed across cases, so only this machine's state and battle move the
    // counts: waiting goes from 2 to 3 when the state goes from 4 to 8, and caught-up goes from 3
    // to 4 when battle 5 becomes battle 2 at state 6.
    SetMyStatus(c.myState, nullptr, 7, 0, 3);
    SetMyBattleState(c.myState, c.myBattle, 0, 0);
    EXPECT_EQ(CountNodesInGame(), c.inGame);
    EXPECT_EQ(CountNodesReady(), c.ready);
    EXPECT_EQ(CountNodesWaiting(), c.waiting);
    EXPECT_EQ(CountNodesCaughtUp(), c.caughtUp);
  }
}

TEST_F(NodeTable, FindingNodesByGameAndSeat) {
  // This machine's own record is found at index 0 by game 11 and seat 2.
  SetMyStatusIds(3, 11, 2);
  Report(4, 4, 11, 0, 0, 5);
  EXPECT_EQ(FindNodeIndex(11, 2), 0);
  EXPECT_EQ(FindNodeIndex(11, 5), 4);
  EXPECT_EQ(FindNodeState(11, 5), 4);
  // A seat no node holds gives index -1 and state 0.
  EXPECT_EQ(FindNodeIndex(11, 6), -1);
  EXPECT_EQ(FindNodeState(11, 6), 0);
  EXPECT_TRUE(IsNodeInMyGame(4));
}

TEST_F(NodeTable, AShortStatusMessageOverlaysOnlyItsBytes) {
  Report(3, 2, 7, 3, 1);
  const uint8_t state[] = {4};
  // A one-byte message overwrites only the first packed byte, the state; the game and name from
  // the full report stay.
  OnNodeStatusMsg(3, state, 1);
  NodeStatus s = GetNodeStatus(3);
  EXPECT_EQ(s.state, 4);
  EXPECT_EQ(s.gameId, 7u);
  EXPECT_STREQ(s.name, "node3");

  const uint8_t other[] = {9};
  // A message claiming to come from node 0, this machine's own slot, leaves its state at 1; a zero
  // length or null data changes nothing either.
  OnNodeStatusMsg(0, other, 1);
  EXPECT_EQ(GetMyNodeState(), 1);
  OnNodeStatusMsg(3, other, 0);
  OnNodeStatusMsg(3, nullptr, 1);
  EXPECT_EQ(GetNodeStatus(3).state, 4);
}

TEST_F(NodeTable, ANameWithoutItsEndIsStoredEnded) {
  // Only byte 0 (the state) is set; bytes 11 to 21 fill the name field with eleven 'A's and no
  // terminating zero.
  uint8_t packed[kNodeStatusSize] = {1};
  for (int i = 11; i < 22; ++i) packed[i] = 'A';
  OnNodeStatusMsg(9, packed, kNodeStatusSize);
  NodeStatus s = GetNodeStatus(9);
  EXPECT_STREQ(s.name, "AAAAAAAAAA");
  uint8_t back[kNodeStatusSize];
  PackNodeStatus(s, back);
  // Stored as ten characters, the name packs back with a zero in its last byte.
  EXPECT_EQ(back[21], 0);
}

TEST_F(NodeTable, ANodeThatLeftKeepsNameAndGameButDropsOutOfEveryCount) {
  SetMyStatus(4, nullptr, 7, 0, 3);
  Report(2, 4, 7, 3, 0, 1);
  ASSERT_EQ(CountNodesReady(), 2);
  // Leaving sets the state to 0, which alone takes node 2 out of the ready and in-game counts and
  // out of the seat search.
  OnNodeLeft(2);
  NodeStatus s = GetNodeStatus(2);
  EXPECT_EQ(s.state, 0);
  EXPECT_STREQ(s.name, "node2");
  EXPECT_EQ(s.gameId, 7u);
  EXPECT_EQ(CountNodesReady(), 1);
  EXPECT_EQ(CountNodesInGame(), 1);
  EXPECT_EQ(FindNodeIndex(7, 1), -1);
}

TEST_F(NodeTable, VersionWordsDifferingOnlyInBitZeroAgree) {
  NodeStatus s;
  s.state = 1;
  // A version word differing only in bit 0 is no mismatch; one differing in bit 1 is.
  s.versionWord = GetVersionWord() ^ 1u;
  SetNodeStatus(5, s);
  EXPECT_EQ(IsVersionMismatch(), 0);
  s.versionWord = GetVersionWord() ^ 2u;
  SetNodeStatus(5, s);
  EXPECT_EQ(IsVersionMismatch(), 1);
  // This machine's own record holds its version word with bit 0 cleared.
  EXPECT_EQ(GetNodeStatus(0).versionWord, GetVersionWord() & ~1u);
}

TEST_F(NodeTable, ANewNodeGetsThisMachinesStatusAndItsRecordTravelsAsMessage17) {
  OpenNetwork();
  SetMyName("Ada", -1);
  stub.sent.clear();
  // Node 3 is heard from: its first packet joins it, the status answer waits for the pass end.
  std::vector<uint8_t> packed(kNodeStatusSize);
  NodeStatus other;
  other.state = 1;
  std::snprintf(other.name, sizeof other.name, "Bea");
  PackNodeStatus(other, packed.data());
  // Delivers node 3's full status as an inbound status message with its packed bytes.
  stub.inbox.push_back({3, kNodeStatusMessage, 0, packed});
  NetPoll();
  EXPECT_STREQ(GetNodeStatus(3).name, "Bea");
  ASSERT_GE(stub.sent.size(), 1u);
  // The first thing sent goes to node 3 and is a full status message.
  EXPECT_EQ(stub.sent[0].node, 3);
  EXPECT_EQ(stub.sent[0].type, uint32_t(kNodeStatusMessage));
  EXPECT_EQ(stub.sent[0].length, kNodeStatusSize);
}

// The generated game directory as the data directory (a test that opens it keeps U5DATA).
int OpenGameData() {
  ::setenv("U5DATA", GameDir().c_str(), 1);
  std::string console;
  // The data library's console output goes into a local string, and the sink is unset before that
  // string goes out of scope.
  SetConsoleSink(&console);
  int result = DataLibraryInit();
  SetConsoleSink(nullptr);
  return result;
}

// The default name is 'ENT0' filled in with the ticks modulo 100.
TEST(PlayersInitTest, NamesThisMachineFromTheTicks) {
  const KeptEnvironment data({"U5DATA"});
  // The order matters: the data library opens first, then the language is set and the strings
  // load, and PlayersInit runs last, since it takes the name's format from the strings.
  ASSERT_EQ(OpenGameData(), 0);
  TextLanguage = kLanguageEnglish;
  ASSERT_EQ(StringsInit(), 0);
  UseTestClock(3000000000ull);
  ASSERT_EQ(PlayersInit(), 0);
  char expected[32];
  // The expected name is formatted from the "ENT0" string with the tick count modulo 100, and the
  // next check confirms those digits appear in it.
  xsprintf(expected, GetString(MakeStringId("ENT0")), int32_t(BiosTickCounterNow() % 100));
  EXPECT_STREQ(GetNodeStatus(0).name, expected);
  EXPECT_NE(std::string(expected).find(std::to_string(BiosTickCounterNow() % 100)), std::string::npos);
  EXPECT_EQ(GetMyNodeState(), 1);
  // State 1, the state after init, is named by the "PSnB" string.
  EXPECT_STREQ(GetMyStateName(), GetString(MakeStringId("PSnB")));
  StringsShutdown();
  DataLibraryShutdown();
}

TEST(NodeStateNames, EveryStateHasANameInEveryLanguage) {
  const KeptEnvironment data({"U5DATA"});
  ASSERT_EQ(OpenGameData(), 0);
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    StringTable table;
    table.Load(file);
    std::set<std::string> names;
    for (int state = 0; state < 12; ++state) {
      // State ids count up from "PSnA"; a lookup must find a text for each of the 12 states, and
      // 12 distinct texts in the set means no two states share a name.
      const char* text = table.Get(MakeStringId("PSnA") + StringId(state));
      EXPECT_STRNE(text, kStringNotFound) << file << " state " << state;
      names.insert(text);
    }
    EXPECT_EQ(names.size(), 12u) << file;
  }
  DataLibraryShutdown();
}
}  // namespace
