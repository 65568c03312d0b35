// A whole network game across three processes: three game drivers (tests/support/gamedriver)
// over loopback IPX. A creates a game of three people and one computer seat from the
// multiplayer template and takes a seat; B and C find it in their lists and take seats with
// other nations. Once the last person is in, each machine fills the computer seat, processes
// turn 0 and plays its own seat at turn 1; each hands its turn in through the turn menu, they
// fetch and merge each other's turn files, process turn 1 and meet again at turn 2 with the
// same saved game.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/flow/driver_fixture.h"

namespace {

constexpr int kSetupWait = 120;  // seconds for a step of the set-up screens
constexpr int kTurnWait = 240;   // seconds for a turn to be processed and reached
// The clock's speed-up where a machine is lost: it is found lost in about 15 seconds, not 44.
constexpr int kLossClockRate = 3;

class NetworkGameNet : public DriverTest {
 protected:
  // Within the test runner's limit of 300 seconds, so that a game that stalls still reports.
  NetworkGameNet() : DriverTest(std::chrono::seconds(280)) {}

  std::string Opening() {
    return "shift on\nwait screen 2 60\nshift off\nipx\nwait nodes 2 " + std::to_string(kSetupWait) + "\nframes 10\n";
  }
  // The seat screen: the person's name over the proposed one, a nation, then Join.
  std::string TakeSeat(const std::string& name, const char* nation) {
    return "wait screen 10 30\nretype 0 1003 " + name + "\nchoose 0 4000 " + S(nation) + "\npress " + S("SWa1") +
           "\nwait screen 11 30\n";
  }
  // Turn 1 played (its advice read and closed first) and handed in, turn 2 reached; then the
  // game is logged and every machine waits for the others before it leaves, so that no one
  // leaves a game still in play.
  std::string PlayOn(const std::string& name) {
    const std::string t = std::to_string(kTurnWait);
    std::string s =
        "wait turn 1 " + t + "\nadvice\nendturn\nwait turn 2 " + t + "\ngame\ntouch " + dir_ + "/" + name + ".done\n";
    for (const char* other : {"A", "B", "C"}) s += "wait file " + dir_ + "/" + other + ".done " + t + "\n";
    return s + "frames 20\nquit\n";
  }
  // The creator's script up to its seat, then `play` (by default turn 1 played as PlayOn plays it).
  std::string CreatorScript(const std::string& play = "") {
    return Opening() + "click 0 800\nwait screen 5 30\nspin 0 3001 1\nspin 0 3000 3\npress " + S("SWmb") + "\n" +
           TakeSeat("Ann", "NS01") + (play.empty() ? PlayOn("A") : play);
  }
  // A joiner waits until the game has `seats` seats, so that two machines never add a seat at
  // the same index.
  std::string JoinerScript(const std::string& name, const char* nation, int seats, const std::string& after,
                           const std::string& play = "") {
    std::string s = Opening() + "wait seats " + std::to_string(seats) + " " + std::to_string(kSetupWait) + "\n";
    if (!after.empty()) s += "wait file " + dir_ + "/" + after + ".seated " + std::to_string(kSetupWait) + "\n";
    s += "click 0 801\nwait screen 6 30\npick 0 8000 \npress " + S("OKOK") + "\n" + TakeSeat(name, nation);
    return s + "touch " + dir_ + "/" + name.substr(0, 1) + ".seated\n" + (play.empty() ? PlayOn(name.substr(0, 1)) : play);
  }
  // Each machine's logged game: the id, the turn and the CRC-32 of its saved game; every listed
  // record of that game must carry the same CRC.
  void ExpectOneSavedGame() {
    std::set<std::string> games;
    for (const char* name : {"A", "B", "C"}) {
      const std::string log = dir_ + "/" + name + ".log";
      const std::vector<std::string> game = Values(log, "game");
      ASSERT_EQ(game.size(), 1u) << Contents(log);
      games.insert(game[0]);
      const std::string id = game[0].substr(0, 8), crc = game[0].substr(game[0].size() - 8);
      EXPECT_EQ(game[0].substr(9, 1), "2") << game[0];
      for (const std::string& listed : Values(log, "listed"))
        if (listed.rfind(id, 0) == 0) {
          EXPECT_EQ(listed.substr(listed.size() - 8), crc) << name << ": " << listed;
        }
      EXPECT_FALSE(Has(log, "conflict")) << name;
      EXPECT_FALSE(Has(log, "crcdir")) << name;
      EXPECT_NE(::access((dir_ + "/" + name + "/CRC").c_str(), F_OK), 0) << name;
    }
    EXPECT_EQ(games.size(), 1u) << "every machine saved the same game";
  }
  static bool Has(const std::string& path, const std::string& line) {
    const std::vector<std::string> lines = Lines(path);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  void RunGame(const std::vector<std::string>& faultsOfC) {
    Start("A", CreatorScript());
    Start("B", JoinerScript("Bea", "NS02", 1, ""));
    Start("C", JoinerScript("Cid", "NS03", 2, "B"), 0, faultsOfC);
    WaitAll();
    for (const char* name : {"A", "B", "C"})
      EXPECT_EQ(drivers_[name].status, 0) << name << "\n" << Contents(dir_ + "/" + name + ".log");
    ExpectOneSavedGame();
  }
};

TEST_F(NetworkGameNet, ThreeMachinesPlayTwoTurnsToTheSameSavedGame) { RunGame({}); }

TEST_F(NetworkGameNet, ALossyMachinePlaysToTheSameSavedGame) {
  RunGame({"U5NETFAULT=loss=20,dup=10,seed=28"});
}

// C hands its turn in first and serves it to A, the only machine that can have it then; once A
// has merged it, C is killed. B hands in and takes C's commands with A's merged turn. Every order
// is in: once both have found C lost, the turn is processed on both with no button to start
// without C, and both save the same game at turn 2.
TEST_F(NetworkGameNet, AMachineLostAfterItsTurnWasMergedIsNotWaitedFor) {
  const std::string t = std::to_string(kTurnWait) + "\n", at = dir_ + "/";
  auto lostThenOn = [&](const std::string& name, const std::string& other) {
    return "wait lost 1 " + t + "wait turn 2 " + t + "game\ntouch " + at + name + ".done\nwait file " + at + other +
           ".done " + t + "frames 20\nquit\n";
  };
  const std::string a = "wait turn 1 " + t + "wait file " + at + "C.handed " + t + "advice\nendturn\nwait handed 2 " + t +
                        "touch " + at + "A.merged\n" + lostThenOn("A", "B");
  const std::string b = "wait turn 1 " + t + "wait file " + at + "C.killed " + t + "advice\nendturn\nwait handed 0 " + t +
                        "wait handed 2 " + t + lostThenOn("B", "A");
  // C plays on until it is killed.
  const std::string c = "wait turn 1 " + t + "advice\nendturn\ntouch " + at + "C.handed\nwait file " + at + "C.never 280\n";
  Start("A", CreatorScript(a), kLossClockRate);
  Start("B", JoinerScript("Bea", "NS02", 1, "", b), kLossClockRate);
  Start("C", JoinerScript("Cid", "NS03", 2, "B", c), kLossClockRate);
  ASSERT_TRUE(WaitForFile(at + "A.merged")) << Contents(at + "A.log") << Contents(at + "C.log");
  Kill("C");
  std::ofstream(at + "C.killed") << "killed\n";
  WaitAll();
  std::set<std::string> games;
  for (const char* name : {"A", "B"}) {
    const std::string log = at + name + ".log";
    EXPECT_EQ(drivers_[name].status, 0) << name << "\n" << Contents(log);
    const std::vector<std::string> game = Values(log, "game");
    ASSERT_EQ(game.size(), 1u) << Contents(log);
    EXPECT_EQ(game[0].substr(9, 1), "2") << game[0];
    games.insert(game[0]);
    EXPECT_FALSE(Has(log, "conflict")) << name;
  }
  EXPECT_EQ(games.size(), 1u) << "A and B saved the same game";
}

// C is killed before it hands its turn in. A and B hand theirs in and find C lost; A's seat
// screen tells the way on past a seat that left the network, A plays Cid's turn and hands it in,
// and goes back to its own seat: every order is in, the turn is processed on both with no button
// to start without C, and both save the same game at turn 2. C's program, started again, opens
// the game through Load Game, takes Cid's seat and plays on at turn 2 with the same game.
TEST_F(NetworkGameNet, ALostMachinesTurnPlayedHereGoesOnWithoutAButton) {
  const std::string t = std::to_string(kTurnWait) + "\n", at = dir_ + "/";
  auto done = [&](const std::string& name, const std::string& other) {
    return "game\ntouch " + at + name + ".done\nwait file " + at + other + ".done " + t + "wait file " + at +
           "C.back " + t + "frames 20\nquit\n";
  };
  const std::string a = "wait turn 1 " + t + "wait file " + at + "C.killed " + t + "advice\nendturn\nwait lost 1 " + t +
                        "wait button " + std::to_string(kTurnWait) + " Cid\nframes 12\nlook\npress Cid\nwait turn 1 " +
                        t + "advice\nendturn\nwait turn 2 " + t + done("A", "B");
  const std::string b = "wait turn 1 " + t + "wait file " + at + "C.killed " + t + "advice\nendturn\nwait lost 1 " + t +
                        "wait turn 2 " + t + done("B", "A");
  const std::string c = "wait turn 1 " + t + "touch " + at + "C.atturn\nwait file " + at + "C.never 280\n";
  Start("A", CreatorScript(a), kLossClockRate);
  Start("B", JoinerScript("Bea", "NS02", 1, "", b), kLossClockRate);
  Start("C", JoinerScript("Cid", "NS03", 2, "B", c), kLossClockRate);
  ASSERT_TRUE(WaitForFile(at + "C.atturn")) << Contents(at + "A.log") << Contents(at + "C.log");
  Kill("C");
  std::ofstream(at + "C.killed") << "killed\n";
  ASSERT_TRUE(WaitForFile(at + "A.done") && WaitForFile(at + "B.done")) << Contents(at + "A.log") << Contents(at + "B.log");
  Start("C", Opening() + "click 0 802\nwait screen 7 30\npick 0 8000 \npress " + S("OKOK") + "\nwait button " +
                 std::to_string(kTurnWait) + " Cid\npress Cid\nwait turn 2 " + t + "game\ntouch " + at + "C.back\nquit\n",
        kLossClockRate);
  WaitAll();
  bool told = false;
  for (const std::string& text : Values(at + "A.log", "text")) told = told || text.find(S("SWgk")) != std::string::npos;
  EXPECT_TRUE(told) << Contents(at + "A.log");
  std::set<std::string> games;
  for (const char* name : {"A", "B"}) {
    const std::string log = at + name + ".log";
    EXPECT_EQ(drivers_[name].status, 0) << name << "\n" << Contents(log);
    const std::vector<std::string> game = Values(log, "game");
    ASSERT_EQ(game.size(), 1u) << Contents(log);
    EXPECT_EQ(game[0].substr(9, 1), "2") << game[0];
    games.insert(game[0]);
    EXPECT_FALSE(Has(log, "conflict")) << name;
  }
  const std::vector<std::string> back = Values(at + "C.log", "game");
  ASSERT_EQ(back.size(), 1u) << Contents(at + "C.log");
  games.insert(back[0]);
  EXPECT_EQ(drivers_["C"].status, 0) << Contents(at + "C.log");
  EXPECT_EQ(games.size(), 1u) << "A, B and C, come back, hold the same game";
}

}  // namespace
