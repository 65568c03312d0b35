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

#include "engine/crc32.h"
#include "tests/flow/transfer_fixture.h"
#include "tests/support/harness_run.h"
#include "tests/support/log_lines.h"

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
      if (v.rfind("U5", 0) != 0) env.push_back(v);
    }
    env.push_back("U5IPX=" + dir_ + "/ipx");
    env.push_back("U5BACKEND=headless");
    env.push_back("U5DATA=" + GameDir());
    std::vector<char*> av, ev;
    for (auto& s : argv) av.push_back(s.data());
    av.push_back(nullptr);
    for (auto& s : env) ev.push_back(s.data());
    ev.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&p.pid, NETPEER_PATH, nullptr, nullptr, av.data(), ev.data()), 0);
    return p;
  }
  static std::vector<std::string> Lines(const std::string& path) { return LogLines(path); }
  static std::string Contents(const std::string& path) { return LogContents(path); }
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
  // Asks both peers to stop; both end cleanly.
  void StopBoth() {
    for (Proc* p : {&a_, &b_}) std::ofstream(p->stop) << "stop\n";
    for (Proc* p : {&a_, &b_}) {
      int status = -1;
      WaitFor([&] { return ::waitpid(p->pid, &status, WNOHANG) == p->pid; });
      p->pid = -1;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
  }
  // A's e-mail file as a mail program delivers it: mail headers before it, blank lines between
  // its lines, LF line ends; renamed into B's directory whole.
  static void Deliver(const std::string& from, const std::string& to) {
    const Bytes sent = FileBytes(from);
    std::string mail = "From: A\nSubject: turn\n\n";
    for (char c : std::string(sent.begin(), sent.end())) {
      if (c == '\r') continue;
      mail += c;
      if (c == '\n') mail += "\n";
    }
    PutFile(to + ".tmp", Bytes(mail.begin(), mail.end()));
    std::filesystem::rename(to + ".tmp", to);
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
  StopBoth();
}

// The same between games that the game wrote itself: A holds a network game at turn 0 and a
// one-human game, both written by the game's writers, and a network game played by the
// whole-game harness to turn 4. B fetches the played game, then fetches it again while A
// closes its network in the middle of the send: B gives the fetch up and keeps its files.
TEST_F(NetGames, GamesTheGameWroteAndANetworkClosedMidFetch) {
  namespace fs = std::filesystem;
  fs::create_directories("a");
  fs::create_directories("b");
  fs::create_directories("ipx");
  const HarnessRun played = RunHarnessProgram(dir_ + "/a", "--seed 4711 --seats 2 --turns 10 --stop-after 3");
  ASSERT_EQ(played.status, 0) << (played.lines.empty() ? "" : played.lines.back());
  const std::string id = "48001267";  // the harness's id of seed 4711
  const std::string game = "a/" + id + ".GU5", turn = "a/" + id + ".TU5";
  ASSERT_TRUE(fs::exists(game) && fs::exists(turn));
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08X", Crc32File(game.c_str()));

  a_ = Start("A", {"--dir", dir_ + "/a", "--new-game", "0000000A:4", "--new-game", "0000000C:3", "--pbem-write",
                   "MAIL:0000000A", "--close-on-game-send", "2"});
  b_ = Start("B", {"--dir", dir_ + "/b", "--fetch", id, "--fetch-again", "--bad-request", "--pbem-read"});

  ASSERT_TRUE(WaitFor([&] { return Has(b_, "fetch done"); })) << Contents(b_.log);
  EXPECT_TRUE(Has(a_, "new game 0000000A 0"));
  EXPECT_TRUE(Has(a_, "new game 0000000C 0"));
  EXPECT_TRUE(Has(b_, "fetch done owner 0 turn 4 crc " + std::string(crc))) << Contents(b_.log);
  EXPECT_EQ(FileBytes("b/" + id + ".GU5"), FileBytes(game));
  EXPECT_EQ(FileBytes("b/" + id + ".TU5"), FileBytes(turn));

  // The second fetch: A closes its network as its send begins; B gives up and keeps its files.
  ASSERT_TRUE(WaitFor([&] { return Has(b_, "fetch again done"); })) << Contents(b_.log);
  EXPECT_TRUE(Has(a_, "closed mid-send")) << Contents(a_.log) << Contents(b_.log);
  EXPECT_FALSE(Has(b_, "fetch again done owner 0 turn 4 crc " + std::string(crc) + " backoff 0"))
      << "the second fetch failed\n" << Contents(b_.log);
  EXPECT_EQ(FileBytes("b/" + id + ".GU5"), FileBytes(game));
  EXPECT_EQ(FileBytes("b/" + id + ".TU5"), FileBytes(turn));
  for (const auto& entry : fs::directory_iterator("b")) {
    const std::string ext = entry.path().extension().string();
    EXPECT_TRUE(ext != ".GTM" && ext != ".TTM" && ext != ".MU5") << entry.path();
  }

  // B's list filled record by record with A's two network games, never the one-human game.
  std::vector<std::string> counts;
  for (const std::string& l : Lines(b_.log)) {
    if (l.rfind("list ", 0) == 0) counts.push_back(l.substr(5));
    EXPECT_EQ(l.find("game 0000000C"), std::string::npos) << l;
  }
  ASSERT_GE(counts.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(counts.begin(), counts.begin() + 3), (std::vector<std::string>{"0", "1", "2"}));
  std::vector<std::string> ids;
  for (const std::string& l : LastList(b_)) ids.push_back(l.substr(5, 8));
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"0000000A", id}));

  // A's e-mail file of its turn-0 game, written by the game, read by B.
  ASSERT_TRUE(WaitFor([&] { return Has(a_, "pbem written 0"); }));
  Deliver("a/MAIL.pbm", "b/MAIL.PBM");
  ASSERT_TRUE(WaitFor([&] { return Has(b_, "pbem read"); }));
  EXPECT_TRUE(Has(b_, "pbem read 1")) << Contents(b_.log);
  EXPECT_EQ(FileBytes("b/0000000A.TU5"), FileBytes("a/0000000A.TU5"));
  StopBoth();
}

// An e-mail game on two machines one turn apart, both on the network: A lists the game under B,
// which holds the later turn. When B leaves the network A lists it again as its own, at the turn of
// its own files, opens it, and takes up B's e-mail file of the next turn.
TEST_F(NetGames, AnEmailGameStaysListedAsThisMachinesWhenTheOtherMachineLeaves) {
  namespace fs = std::filesystem;
  fs::create_directories("a");
  fs::create_directories("b");
  fs::create_directories("ipx");
  constexpr uint32_t kEmail = 0xE;
  GameInfo ours = MakeRecord(kEmail, 2, 2, 0x2222), theirs = MakeRecord(kEmail, 3, 2, 0x3333);
  for (GameInfo* g : {&ours, &theirs}) g->settings.gameType = kGameTypeEmailGame;
  WriteTurnFileOf("a/" + GameFileName(kEmail, ".TU5"), ours);
  WriteTurnFileOf("b/" + GameFileName(kEmail, ".TU5"), theirs);
  a_ = Start("A", {"--dir", dir_ + "/a", "--own-again", "0000000E", "--pbem-read"});
  b_ = Start("B", {"--dir", dir_ + "/b", "--pbem-write", "MAIL:0000000E"});

  const auto listed = [&](const std::string& line) {
    const std::vector<std::string> list = LastList(a_);
    return std::find(list.begin(), list.end(), line) != list.end();
  };
  const auto heldByB = [&] {
    for (const std::string& l : LastList(a_))
      if (l.rfind("game 0000000E turn 3 owner ", 0) == 0 && l.find("owner 0 ") == std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(WaitFor(heldByB)) << Contents(a_.log);
  ASSERT_TRUE(WaitFor([&] { return Has(b_, "pbem written 0"); })) << Contents(b_.log);
  std::ofstream(b_.stop) << "stop\n";
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return ::waitpid(b_.pid, &status, WNOHANG) == b_.pid; }));
  b_.pid = -1;
  ASSERT_TRUE(WaitFor([&] { return Has(a_, "own again"); })) << Contents(a_.log);
  EXPECT_TRUE(Has(a_, "own again turn 2")) << Contents(a_.log);
  EXPECT_TRUE(listed("game 0000000E turn 2 owner 0 crc 00002222 type 2")) << Contents(a_.log);

  Deliver("b/MAIL.pbm", "a/MAIL.PBM");
  ASSERT_TRUE(WaitFor([&] { return Has(a_, "pbem read"); })) << Contents(a_.log);
  EXPECT_TRUE(Has(a_, "pbem read 1")) << Contents(a_.log);
  std::ofstream(a_.stop) << "stop\n";
  ASSERT_TRUE(WaitFor([&] { return ::waitpid(a_.pid, &status, WNOHANG) == a_.pid; }));
  a_.pid = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
