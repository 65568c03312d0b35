// E-mail games played end to end by two game drivers (tests/support/gamedriver), each in a game
// directory of its own, with no network: the only thing that passes between them is each ".pbm"
// file a player writes, which the test moves into the other directory (as a mail program
// would deliver it), removing the one delivered before it, which has been read by then.
//
// A creates the game with "Play by E-mail", takes seat Ada and sends the game; B reads it, takes
// seat Bea (the last), which makes the world on B, and plays turn 1 first. A makes the same
// world from B's first file. From then on the player who completes a turn plays the next one
// straight away and hands it in first, so the order of the hand-ins changes from turn to turn.
// Each player leaves once with "Save & Leave" in the middle of a turn and comes back, and A once
// sends a file in which its next turn is only saved, not handed in. Both log their saved game at
// every turn; the two logs must agree turn by turn.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/flow/driver_fixture.h"

namespace {

constexpr int kSetupWait = 60;  // seconds for a step of the set-up screens
constexpr int kTurnWait = 150;  // seconds for a turn to be processed and reached

class EmailGame : public DriverTest {
 protected:
  EmailGame() : DriverTest(std::chrono::seconds(280)) {}

  std::string W(int seconds) const { return std::to_string(seconds); }
  std::string Opening() const { return "shift on\nwait screen 2 " + W(kSetupWait) + "\nshift off\n"; }
  // From a screen with the "E-mail" button: the file named NAME written and sent.
  std::string Send(const std::string& name) {
    return "press " + S("PS03") + "\nwait screen 25 " + W(kSetupWait) + "\npress " + S("PS04") + "\nwait screen 26 " +
           W(kSetupWait) + "\nretype 0 26 " + name + "\npress " + S("PS07") + "\n";
  }
  // Waits for the other player's file NAME, then reads it from a screen with the "E-mail" button.
  std::string Receive(const std::string& player, const std::string& name) {
    return "wait file " + dir_ + "/" + player + "/" + name + ".pbm " + W(kTurnWait) + "\npress " + S("PS03") +
           "\nwait screen 25 " + W(kSetupWait) + "\npress " + S("PS05") + "\nwait screen 27 " + W(kSetupWait) +
           "\npress " + S("STPr") + "\n";
  }
  // The turn reached on the map, its advice closed and the saved game logged.
  std::string Reach(int turn) { return "wait turn " + std::to_string(turn) + " " + W(kTurnWait) + "\nadvice\ngame\n"; }
  std::string EndTurn() { return "endturn\n"; }
  // The status panel (key "1"), its advice closed, then "Save & Leave": the set-up menu.
  std::string SaveAndLeave() {
    return "nonews\nkey 49 2\nframes 2\nadvice\npress " + S("MC43") + "\nwait screen 2 " + W(kSetupWait) + "\n";
  }
  // From the menu to the game's seat screen through the list of network games.
  std::string ToSeatScreen() {
    return "click 0 802\nwait screen 7 " + W(kSetupWait) + "\npick 0 8000 \npress " + S("OKOK") + "\nwait screen 11 " +
           W(kSetupWait) + "\n";
  }
  // Back into the turn from the menu: the seat chosen on the seat screen.
  std::string ComeBack(int turn, const std::string& seat) {
    return ToSeatScreen() + "press " + seat + "\nwait turn " + std::to_string(turn) + " " + W(kTurnWait) + "\nadvice\n";
  }
  std::string ToJoinList() { return "click 0 801\nwait screen 6 " + W(kSetupWait) + "\n"; }
  std::string SeatScreen() { return "wait screen 11 " + W(kTurnWait) + "\n"; }

  // A's script. The game ends on both machines once `last` is reached: 4 or 7.
  std::string CreatorScript(int computers, int last) {
    std::string s = Opening() + "click 0 800\nwait screen 5 " + W(kSetupWait) + "\nspin 0 3000 2\nspin 0 3001 " +
                    std::to_string(computers) + "\nclick 0 3011\npress " + S("SWmb") + "\nwait screen 10 " +
                    W(kSetupWait) + "\nretype 0 1003 Ada\nchoose 0 4000 " + S("NS01") + "\npress " + S("SWa1") +
                    "\nwait screen 11 " + W(kSetupWait) + "\n" + Send("A00") + "wait screen 11 " + W(kSetupWait) + "\n";
    // Turn 1, Bea's handed in: the world is made here. A leaves in the middle and comes back.
    s += Receive("a", "B01") + Reach(1) + SaveAndLeave() + ComeBack(1, "Ada") + EndTurn();
    // Turn 2: A's orders are only saved when it sends from the seat screen, where it waits for
    // Bea's turn.
    s += Reach(2) + SaveAndLeave() + ToSeatScreen() + Send("A02") + "wait screen 11 " + W(kSetupWait) + "\n";
    s += Receive("a", "B03") + "wait screen 11 " + W(kSetupWait) + "\npress Ada\nwait turn 2 " + W(kTurnWait) + "\n" +
         EndTurn();
    // Turn 3 handed in first.
    s += Reach(3) + EndTurn() + SeatScreen() + Send("A04") + SeatScreen();
    s += Receive("a", "B05") + Reach(4);
    if (last == 4) return s + "quit\n";
    s += EndTurn() + Reach(5) + EndTurn() + SeatScreen() + Send("A06") + SeatScreen();
    s += Receive("a", "B07") + Reach(6) + EndTurn() + Reach(7);
    // The last turn's file: A's turn 7 is only saved.
    return s + SaveAndLeave() + ToSeatScreen() + Send("A08") + "wait screen 11 " + W(kSetupWait) + "\nquit\n";
  }

  std::string JoinerScript(int last) {
    std::string s = Opening() + "wait file " + dir_ + "/b/A00.pbm " + W(kTurnWait) + "\n" + ToJoinList();
    s += "press " + S("PS03") + "\nwait screen 25 " + W(kSetupWait) + "\npress " + S("PS05") + "\nwait screen 27 " +
         W(kSetupWait) + "\npress " + S("STPr") + "\nwait screen 2 " + W(kSetupWait) + "\n";
    s += ToJoinList() + "pick 0 8000 \npress " + S("OKOK") + "\nwait screen 10 " + W(kSetupWait) +
         "\nretype 0 1003 Bea\nchoose 0 4000 " + S("NS02") + "\npress " + S("SWa1") + "\n";
    // Turn 1 handed in first.
    s += Reach(1) + EndTurn() + SeatScreen() + Send("B01") + SeatScreen();
    // Ada's turn 1 arrives with her turn 2 only saved: Bea's turn 2 must wait for her.
    s += Receive("b", "A02") + Reach(2) + EndTurn() + SeatScreen() + Send("B03") + SeatScreen();
    // Turn 3: B leaves in the middle and comes back, completes it, and hands turn 4 in first.
    s += Receive("b", "A04") + Reach(3) + SaveAndLeave() + ComeBack(3, "Bea") + EndTurn() + Reach(4) + EndTurn() +
         SeatScreen() + Send("B05") + SeatScreen();
    if (last == 4) return s + "quit\n";
    s += Receive("b", "A06") + Reach(5) + EndTurn() + Reach(6) + EndTurn() + SeatScreen() + Send("B07") + SeatScreen();
    return s + Receive("b", "A08") + Reach(7) + "quit\n";
  }

  // Moves each file a player wrote into the other player's directory, in place of the one
  // delivered there before.
  void Deliver() {
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"a", "b"}, {"b", "a"}}) {
      const std::string src = dir_ + "/" + from, dst = dir_ + "/" + to;
      for (const std::string& name : PbmFiles(src)) {
        if (std::toupper(static_cast<unsigned char>(name[0])) != std::toupper(static_cast<unsigned char>(from[0])))
          continue;
        for (const std::string& old : PbmFiles(dst)) std::remove((dst + "/" + old).c_str());
        ASSERT_EQ(std::rename((src + "/" + name).c_str(), (dst + "/" + name).c_str()), 0) << name;
        ++delivered_;
      }
    }
  }
  static std::vector<std::string> PbmFiles(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".pbm") out.push_back(name);
      }
      ::closedir(d);
    }
    return out;
  }

  // Runs both players to their end, delivering their files meanwhile.
  void Play(int computers, int last) {
    Start("a", CreatorScript(computers, last));
    Start("b", JoinerScript(last));
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    for (bool running = true; running && std::chrono::steady_clock::now() < until;) {
      Deliver();
      running = false;
      for (auto& [name, d] : drivers_) {
        int status = 0;
        if (d.pid > 0 && ::waitpid(d.pid, &status, WNOHANG) == d.pid) {
          d.pid = -1;
          d.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        running = running || d.pid > 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (const char* name : {"a", "b"}) {
      const std::string log = dir_ + "/" + name + ".log";
      EXPECT_EQ(drivers_[name].pid, -1) << name << " did not end\n" << Contents(log);
      EXPECT_EQ(drivers_[name].status, 0) << name << "\n" << Contents(log);
    }
    // Every turn from 1 to the last, each machine logged its saved game there, and they agree.
    std::map<int, std::string> saved[2];
    int i = 0;
    for (const char* name : {"a", "b"}) {
      for (const std::string& game : Values(dir_ + "/" + name + ".log", "game")) {
        int turn = -1;
        unsigned id = 0, crc = 0;
        if (std::sscanf(game.c_str(), "%x %d %x", &id, &turn, &crc) == 3) saved[i][turn] = game;
      }
      ++i;
    }
    for (int turn = 1; turn <= last; ++turn) {
      ASSERT_TRUE(saved[0].count(turn) && saved[1].count(turn)) << "turn " << turn;
      EXPECT_EQ(saved[0][turn], saved[1][turn]) << "turn " << turn;
      EXPECT_NE(saved[0][turn].substr(saved[0][turn].size() - 8), "00000000") << "turn " << turn;
    }
  }
  int delivered_ = 0;
};

TEST_F(EmailGame, TwoPeoplePlaySevenTurnsToTheSameSavedGames) {
  Play(0, 7);
  EXPECT_EQ(delivered_, 9);
}

TEST_F(EmailGame, TwoPeopleAndAComputerSeatReachTurnFourWithTheSameSavedGames) {
  Play(1, 4);
  EXPECT_EQ(delivered_, 6);
}

}  // namespace
