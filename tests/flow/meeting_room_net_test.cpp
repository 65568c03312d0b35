// The meeting room across processes: two game drivers (tests/support/gamedriver) play the whole
// program over loopback IPX, each in a working directory of its own, in a rendezvous directory
// of this test's own. Each follows a script through the screens; the test reads their logs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "flow/meeting_room.h"
#include "rules/battle_records.h"
#include "tests/support/harness.h"
#include "tests/support/string_sources.h"

extern char** environ;

namespace {
constexpr auto kRunLimit = std::chrono::seconds(170);
constexpr int32_t kControlOffset = 386;
constexpr int32_t kNodeOffset = 387;

struct Driver {
  pid_t pid = -1;
  std::string log;
  int status = -1;
};

class MeetingRoomNet : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    strings_ = ReadStringSource("ENGLISH.STR");
  }
  void TearDown() override {
    for (auto& [name, d] : drivers_)
      if (d.pid > 0) {
        ::kill(d.pid, SIGKILL);
        ::waitpid(d.pid, nullptr, 0);
      }
    ScratchDirTest::TearDown();
  }
  std::string S(const char* id) { return strings_[id]; }

  // The steps that every driver takes first: the menu, the network, the name screen.
  // An invitee does not wait for screen 18: the invitation may take it on to 20 at once.
  std::string Opening(const std::string& name, int32_t fieldSteps, int32_t pointSteps, bool invitee = false) {
    // The other machine is seen first: its arrival rebuilds the menu, which would swallow a click.
    std::string s = "shift on\nwait screen 2 60\nshift off\nipx\nwait nodes 1 60\nframes 10\n";
    s += "press " + S("SWM7") + "\nwait screen 17 30\n";
    s += "type 1717 101 " + name + "\n";
    if (fieldSteps) s += "choose 1717 105 " + S(fieldSteps == 1 ? "SCBc" : "SCBd") + "\n";
    for (int32_t i = 0; i < pointSteps; ++i) s += "click 1717 103\n";
    s += invitee ? "click 1717 104\n" : "click 1717 104\nwait screen 18 30\n";
    return s;
  }

  Driver& Start(const std::string& name, const std::string& script, int clockRate = 0) {
    Driver d;
    const std::string dir = dir_ + "/" + name;
    ::mkdir(dir.c_str(), 0755);
    d.log = dir_ + "/" + name + ".log";
    const std::string scriptPath = dir_ + "/" + name + ".script";
    std::ofstream(scriptPath) << script;
    std::vector<std::string> argv = {GAMEDRIVER_PATH, "--dir", dir, "--log", d.log, "--script", scriptPath};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      if (v.rfind("U5", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("U5IPX=" + dir_ + "/ipx");
    env.push_back("U5BACKEND=headless");
    env.push_back("U5DATA=" + GameDir());
    if (clockRate) env.push_back("U5CLOCKRATE=" + std::to_string(clockRate));
    std::vector<char*> av, ev;
    for (auto& s : argv) av.push_back(s.data());
    av.push_back(nullptr);
    for (auto& s : env) ev.push_back(s.data());
    ev.push_back(nullptr);
    // The program's start-up lines go to a file beside the log.
    const std::string out = dir_ + "/" + name + ".out";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    EXPECT_EQ(::posix_spawn(&d.pid, GAMEDRIVER_PATH, &actions, nullptr, av.data(), ev.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    return drivers_[name] = d;
  }

  // Waits for every driver to end; their exit statuses by name.
  void WaitAll() {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    for (auto& [name, d] : drivers_) {
      while (d.pid > 0 && std::chrono::steady_clock::now() < until) {
        int status = 0;
        if (::waitpid(d.pid, &status, WNOHANG) == d.pid) {
          d.pid = -1;
          d.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
      }
      EXPECT_EQ(d.pid, -1) << name << " did not end";
    }
  }
  void Kill(const std::string& name) {
    Driver& d = drivers_[name];
    ::kill(d.pid, SIGKILL);
    ::waitpid(d.pid, nullptr, 0);
    d.pid = -1;
    d.status = -2;
  }
  bool WaitForFile(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    while (std::chrono::steady_clock::now() < until) {
      if (::access(path.c_str(), F_OK) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static std::string Contents(const std::string& path) {
    std::string all;
    for (const std::string& l : Lines(path)) all += l + "\n";
    return all;
  }
  // The value after "key " on the lines that start with it.
  static std::vector<std::string> Values(const std::string& path, const std::string& key) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(path))
      if (l.rfind(key + " ", 0) == 0) out.push_back(l.substr(key.size() + 1));
    return out;
  }
  static std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
  }
  static uint32_t NodeOf(const std::vector<uint8_t>& side) {
    return uint32_t(side[kNodeOffset]) | uint32_t(side[kNodeOffset + 1]) << 8 | uint32_t(side[kNodeOffset + 2]) << 16 |
           uint32_t(side[kNodeOffset + 3]) << 24;
  }
  // The side with its control and node fields blanked.
  static std::vector<uint8_t> Shared(std::vector<uint8_t> side) {
    for (int32_t i = kControlOffset; i < kNodeOffset + 4; ++i) side[size_t(i)] = 0;
    return side;
  }

  std::map<std::string, std::string> strings_;
  std::map<std::string, Driver> drivers_;
};

TEST_F(MeetingRoomNet, TwoMachinesMeetInviteAndBeginTheSameBattle) {
  // A offers field 1 and 26 points, B field 2 and 27: the battle takes B's terms on both.
  std::string a = Opening("Ann", 1, 1);
  a += "wait item 1718 80 60 Bea\nchoose 1718 80 Bea\nclick 1718 82\nwait screen 21 60\n";
  a += "click 1721 110\nclick 1721 111\nclick 1721 91\nwait battle 60\nframes 5\nquit\n";
  std::string b = Opening("Bea", 2, 2, true);
  b += "wait screen 20 60\nclick 1720 83\nwait screen 22 30\n";
  b += "choose 1721 90 " + S("SCNf") + "\nclick 1721 123\nclick 1721 91\nwait battle 60\nframes 5\nquit\n";
  Start("A", a);
  Start("B", b);
  WaitAll();
  const std::string logA = dir_ + "/A.log", logB = dir_ + "/B.log";
  EXPECT_EQ(drivers_["B"].status, 0) << Contents(logB);
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(logA);
  const std::vector<std::string> battleA = Values(logA, "battle"), battleB = Values(logB, "battle");
  ASSERT_EQ(battleA.size(), 1u) << "the battle began once on A";
  ASSERT_EQ(battleB.size(), 1u) << "the battle began once on B";
  EXPECT_EQ(battleA[0], "1 2 27");
  EXPECT_EQ(battleB[0], "1 2 31") << "the natives' budget of 27 points";
  const std::vector<uint8_t> aOnA = Bytes(Values(logA, "sideA").at(0)), bOnA = Bytes(Values(logA, "sideB").at(0));
  const std::vector<uint8_t> aOnB = Bytes(Values(logB, "sideA").at(0)), bOnB = Bytes(Values(logB, "sideB").at(0));
  ASSERT_EQ(aOnA.size(), size_t(kBattleSideSize));
  ASSERT_EQ(bOnB.size(), size_t(kBattleSideSize));
  EXPECT_EQ(Shared(aOnA), Shared(aOnB));
  EXPECT_EQ(Shared(bOnA), Shared(bOnB));
  // Each machine plays its own side here and the other's through the partner's machine.
  EXPECT_EQ(aOnA[kControlOffset], 0);
  EXPECT_EQ(NodeOf(aOnA), 0u);
  EXPECT_EQ(bOnA[kControlOffset], 2);
  EXPECT_NE(NodeOf(bOnA), 0u);
  EXPECT_EQ(aOnB[kControlOffset], 2);
  EXPECT_NE(NodeOf(aOnB), 0u);
  EXPECT_EQ(bOnB[kControlOffset], 0);
  EXPECT_EQ(NodeOf(bOnB), 0u);
  BattleSide sideA{}, sideB{};
  ASSERT_TRUE(UnpackBattleSide(aOnA.data(), &sideA));
  ASSERT_TRUE(UnpackBattleSide(bOnA.data(), &sideB));
  EXPECT_STREQ(sideA.name, "Ann");
  EXPECT_STREQ(sideB.name, "Bea");
  EXPECT_EQ(sideB.nation, kNativesKey);
}

TEST_F(MeetingRoomNet, APartnerKilledWhileTheArmyIsSetUpBringsTheInviterBackToTheRoom) {
  constexpr int kClockRate = 10;
  const std::string ready = dir_ + "/A.army";
  std::string a = Opening("Ann", 0, 0);
  a += "wait item 1718 80 60 Bea\nchoose 1718 80 Bea\nclick 1718 82\nwait screen 21 60\ntouch " + ready +
       "\nwait screen 18 120\nquit\n";
  std::string b = Opening("Bea", 0, 0, true);
  b += "wait screen 20 60\nclick 1720 83\nwait screen 22 30\nframes 100000\n";
  Start("A", a, kClockRate);
  Start("B", b, kClockRate);
  ASSERT_TRUE(WaitForFile(ready)) << Contents(dir_ + "/A.log") << Contents(dir_ + "/B.log");
  Kill("B");
  WaitAll();
  EXPECT_EQ(drivers_["A"].status, 0) << Contents(dir_ + "/A.log");
}

TEST_F(MeetingRoomNet, APartnerThatLeavesTheRoomIsNoLongerListed) {
  const std::string listed = dir_ + "/A.listed", dropped = dir_ + "/A.dropped";
  std::string a = Opening("Ann", 0, 0);
  a += "wait item 1718 80 60 Bea\ntouch " + listed + "\nwait noitem 1718 80 60 Bea\ntouch " + dropped + "\n";
  a += "wait item 1718 80 60 Bea\nquit\n";
  std::string b = Opening("Bea", 0, 0);
  b += "wait file " + listed + " 60\nclick 1718 98\nwait screen 17 30\nwait file " + dropped + " 60\n";
  b += "type 1717 101 Bea\nclick 1717 104\nwait screen 18 30\nframes 20\nquit\n";
  Start("A", a);
  Start("B", b);
  WaitAll();
  EXPECT_EQ(drivers_["B"].status, 0) << Contents(dir_ + "/B.log");
  EXPECT_EQ(drivers_["A"].status, 0) << "dropped on leaving, listed again on entering\n" << Contents(dir_ + "/A.log");
}

TEST_F(MeetingRoomNet, AgainstTheComputerOneMachineSetsUpBothSides) {
  std::string a = "shift on\nwait screen 2 60\nshift off\nipx\npress " + S("SWM7") + "\nwait screen 17 30\n";
  a += "type 1717 101 Ann\nclick 1717 104\nwait screen 18 30\nclick 1718 82\nwait screen 21 30\n";
  a += "click 1721 91\nwait screen 22 30\nclick 1721 91\nwait battle 60\nquit\n";
  Start("A", a);
  WaitAll();
  const std::string log = dir_ + "/A.log";
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(log);
  ASSERT_EQ(Values(log, "battle").size(), 1u);
  const std::vector<uint8_t> sideA = Bytes(Values(log, "sideA").at(0)), sideB = Bytes(Values(log, "sideB").at(0));
  ASSERT_EQ(sideB.size(), size_t(kBattleSideSize));
  EXPECT_EQ(sideA[kControlOffset], 0);
  EXPECT_EQ(NodeOf(sideA), 0u);
  EXPECT_EQ(sideB[kControlOffset], 1);
  EXPECT_EQ(NodeOf(sideB), 0u);
}

}  // namespace
