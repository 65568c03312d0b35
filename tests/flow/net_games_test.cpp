// Game lists, file fetches and e-mail files between two game processes over real UDP on
// 127.0.0.1: A holds three games in its directory, B starts empty. Each peer runs in its own
// directory with a rendezvous directory of the test's own; every wait is bounded.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/flow/transfer_fixture.h"

extern char** environ;

namespace {
constexpr auto kWait = std::chrono::seconds(120);

struct Proc {
  pid_t pid = -1;
  std::string log, stop;
};

class NetGames : public ScratchDirTest {
 protected:
  void TearDown() override {
    for (Proc* p : {&a_, &b_})
      if (p->pid > 0) {
        ::kill(p->pid, SIGKILL);
        ::waitpid(p->pid, nullptr, 0);
      }
    ScratchDirTest::TearDown();
  }
  Proc Start(const std::string& name, std::vector<std::string> args) {
    Proc p;
    p.log = dir_ + "/" + name + ".log";
    p.stop = dir_ + "/" + name + ".stop";
    std::vector<std::string> argv = {NETPEER_PATH, "--name", name, "--log", p.log, "--table",
                                     dir_ + "/" + name + ".table", "--stop", p.stop, "--games"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("U5IPX=", 0) != 0 && v.rfind("U5BACKEND=", 0) != 0 && v.rfind("U5NETFAULT=", 0) != 0) env.push_back(v);
    }
    env.push_back("U5IPX=" + dir_ + "/ipx");
    env.push_back("U5BACKEND=headless");
    std::vector<char*> av, ev;
    for (auto& s : argv) av.push_back(s.data());
    av.push_back(nullptr);
    for (auto& s : env) ev.push_back(s.data());
    ev.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&p.pid, NETPEER_PATH, nullptr, nullptr, av.data(), ev.data()), 0);
    return p;
  }
  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  static bool Has(const Proc& p, const std::string& prefix) {
    for (const std::string& l : Lines(p.log))
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // The game lines of the last listing in the log.
  static std::vector<std::string> LastList(const Proc& p) {
    std::vector<std::string> out;
    for (const std::string& l : Lines(p.log)) {
      if (l.rfind("list ", 0) == 0) out.clear();
      if (l.rfind("game ", 0) == 0) out.push_back(l);
    }
    return out;
  }
  template <class Pred>
  static bool WaitFor(Pred pred) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
  }
  Proc a_, b_;
};

TEST_F(NetGames, ListsFetchAndEmailBetweenTwoMachines) {
  namespace fs = std::filesystem;
  fs::create_directories("a");
  fs::create_directories("b");
  fs::create_directories("ipx");
  GameInfo open = MakeRecord(0xA, 0, 1), played = MakeRecord(0xB, 4, 2, 0x4444), alone = MakeRecord(0xC, 2, 1);
  alone.settings.gameType = kGameTypeOneHuman;
  for (const GameInfo* g : {&open, &played, &alone}) {
    WriteTurnFileOf("a/" + GameFileName(g->gameId, ".TU5"), *g);
    PutFile("a/" + GameFileName(g->gameId, ".GU5"), Bytes(3000 + g->gameId, uint8_t(g->gameId)));
  }
  a_ = Start("A", {"--dir", dir_ + "/a", "--pbem-write", "MAIL:0000000A"});
  b_ = Start("B", {"--dir", dir_ + "/b", "--fetch", "0000000B", "--bad-request", "--pbem-read"});

  // B fetches A's played game after a refused request for "../x".
  ASSERT_TRUE(WaitFor([&] { return Has(b_, "fetch done"); }));
  EXPECT_TRUE(Has(b_, "fetch done owner 0 turn 4 crc 00004444"));
  EXPECT_EQ(FileBytes("b/0000000B.GU5"), FileBytes("a/0000000B.GU5"));
  EXPECT_EQ(FileBytes("b/0000000B.TU5"), FileBytes("a/0000000B.TU5"));
  // B lists A's two network games and not the one-human game.
  ASSERT_TRUE(WaitFor([&] { return LastList(b_).size() == 2; }));
  std::vector<std::string> ids;
  for (const std::string& l : LastList(b_)) ids.push_back(l.substr(5, 8));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"0000000A", "0000000B"}));

  // A's e-mail file, as a mail program delivers it, taken up by B.
  ASSERT_TRUE(WaitFor([&] { return Has(a_, "pbem written 0"); }));
  std::string mail = "From: A\nSubject: turn\n\n";
  for (char c : std::string(reinterpret_cast<const char*>(FileBytes("a/MAIL.pbm").data()), FileBytes("a/MAIL.pbm").size())) {
    if (c == '\r') continue;
    mail += c;
    if (c == '\n') mail += "\n";
  }
  PutFile("b/mail.tmp", Bytes(mail.begin(), mail.end()));
  fs::rename("b/mail.tmp", "b/MAIL.PBM");
  ASSERT_TRUE(WaitFor([&] { return Has(b_, "pbem read"); }));
  EXPECT_TRUE(Has(b_, "pbem read 1"));
  EXPECT_EQ(FileBytes("b/0000000A.TU5"), FileBytes("a/0000000A.TU5"));
  for (Proc* p : {&a_, &b_}) std::ofstream(p->stop) << "stop\n";
  for (Proc* p : {&a_, &b_}) {
    int status = -1;
    WaitFor([&] { return ::waitpid(p->pid, &status, WNOHANG) == p->pid; });
    p->pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
}

}  // namespace
