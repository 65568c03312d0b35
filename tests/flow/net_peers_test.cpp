// Several game processes on one machine, over real UDP on 127.0.0.1: the test peer
// (tests/support/netpeer) runs the network layer with the real clock, sped up by
// U5CLOCKRATE so that loss detection takes seconds, not most of a minute. Each test has a
// rendezvous directory of its own, so no test sees another's peers. Every wait is bounded.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "engine/crc32.h"
#include "tests/support/harness.h"
#include "tests/support/net_test_message.h"

// The test's environment is passed on to each peer, apart from the variables the test sets itself.
extern char** environ;

namespace {
// This is passed to every peer as U5CLOCKRATE.
constexpr int kClockRate = 10;
// This bounds every WaitFor and every Stop.
constexpr auto kLongWait = std::chrono::seconds(150);

// This holds the files handed to a peer process; creating its stop file asks it to end.
struct Peer {
  std::string name;
  pid_t pid = -1;
  std::string log, table, stop;
};

// One parsed line of a peer's table file. Knows treats state 1 as listed, and the loss tests wait
// for state 0.
struct Row {
  int node, state;
  std::string name;
};

class NetPeers : public ScratchDirTest {
 protected:
  // Any peer still running is killed and reaped, so no process outlives its test.
  void TearDown() override {
    for (auto& [name, p] : peers_)
      if (p.pid > 0) {
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, nullptr, 0);
      }
    ScratchDirTest::TearDown();
  }

  // The environment drops any inherited U5IPX, U5NETFAULT, U5CLOCKRATE, U5BACKEND and U5MODEM*
  // settings, then adds the test's own. The returned reference is into peers_, whose entries stay
  // valid as others are added; reusing a name overwrites the same entry.
  Peer& Start(const std::string& name, std::vector<std::string> args, const std::string& faults = "") {
    Peer p;
    p.name = name;
    p.log = dir_ + "/" + name + ".log";
    p.table = dir_ + "/" + name + ".table";
    p.stop = dir_ + "/" + name + ".stop";
    std::vector<std::string> argv = {NETPEER_PATH, "--name", name, "--log", p.log, "--table", p.table, "--stop", p.stop};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string v = *e;
      // The U5MODEM prefix has no '=', so it also drops U5MODEMNUMBER and any other U5MODEM
      // variable.
      if (v.rfind("U5IPX=", 0) == 0 || v.rfind("U5NETFAULT=", 0) == 0 || v.rfind("U5CLOCKRATE=", 0) == 0 ||
          v.rfind("U5BACKEND=", 0) == 0 || v.rfind("U5MODEM", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("U5IPX=" + dir_ + "/ipx");
    env.push_back("U5BACKEND=headless");
    env.push_back("U5CLOCKRATE=" + std::to_string(kClockRate));
    if (!faults.empty()) env.push_back("U5NETFAULT=" + faults);
    // Values set by the test go last, after the defaults above.
    env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
    std::vector<char*> av, ev;
    for (auto& s : argv) av.push_back(s.data());
    av.push_back(nullptr);
    for (auto& s : env) ev.push_back(s.data());
    ev.push_back(nullptr);
    EXPECT_EQ(::posix_spawn(&p.pid, NETPEER_PATH, nullptr, nullptr, av.data(), ev.data()), 0);
    return peers_[name] = p;
  }

  // Asks a peer to close its network and waits for it to end; its exit status.
  int Stop(Peer& p) {
    // This polls every 20 ms up to kLongWait. It returns the exit code, or -1 when the peer was
    // signalled or did not end; on timeout pid stays set so that TearDown kills it.
    std::ofstream(p.stop) << "stop\n";
    int status = -1;
    auto until = std::chrono::steady_clock::now() + kLongWait;
    while (std::chrono::steady_clock::now() < until) {
      if (::waitpid(p.pid, &status, WNOHANG) == p.pid) {
        p.pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  // A SIGKILL gives the peer no chance to say goodbye, so the others can only notice its loss
  // through their resends.
  void Kill(Peer& p) {
    ::kill(p.pid, SIGKILL);
    ::waitpid(p.pid, nullptr, 0);
    p.pid = -1;
  }

  static std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // Lines starting with "drop" and lines that do not parse as node, state and name are skipped; a
  // name is one whitespace-free word.
  static std::vector<Row> Table(const Peer& p) {
    std::vector<Row> rows;
    for (const std::string& line : Lines(p.table)) {
      std::istringstream s(line);
      Row r;
      if (line.rfind("drop", 0) == 0 || !(s >> r.node >> r.state >> r.name)) continue;
      rows.push_back(r);
    }
    return rows;
  }

  // The node number under which `who` is listed in `p`'s table, or -1.
  static int NodeOf(const Peer& p, const std::string& who) {
    // Node 0 is skipped, so only other nodes are matched by name.
    for (const Row& r : Table(p))
      if (r.node > 0 && r.name == who) return r.node;
    return -1;
  }
  static int StateOf(const Peer& p, const std::string& who) {
    for (const Row& r : Table(p))
      if (r.node > 0 && r.name == who) return r.state;
    return -1;
  }

  // This reads the count from the first "drop <reason> <count>" line for that reason, and returns
  // 0 when there is none.
  static int Drops(const Peer& p, int reason) {
    for (const std::string& line : Lines(p.table)) {
      int r, n;
      if (std::sscanf(line.c_str(), "drop %d %d", &r, &n) == 2 && r == reason) return n;
    }
    return 0;
  }

  // This polls every 50 ms and checks once more at the deadline, so a condition that becomes true
  // right at the end still counts.
  template <class Pred>
  static bool WaitFor(Pred pred) {
    auto until = std::chrono::steady_clock::now() + kLongWait;
    while (std::chrono::steady_clock::now() < until) {
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
  }

  // The log lines a receiver should hold for a sender's first n messages of a kind.
  static std::vector<std::string> Expected(const std::string& sender, uint32_t kind, uint32_t n) {
    std::vector<std::string> out;
    for (uint32_t k = 0; k < n; ++k) {
      std::vector<uint8_t> m = TestMessage(sender, kind, k);
      char line[96];
      std::snprintf(line, sizeof line, "msg %s %u %zu %08x", sender.c_str(), kind, m.size(),
                    Crc32Update(0, m.data(), int32_t(m.size())));
      out.push_back(line);
    }
    return out;
  }

  // This returns the matching log lines in log order; the trailing space in the prefix keeps kind
  // 1 from matching kind 12.
  static std::vector<std::string> Received(const Peer& p, const std::string& sender, uint32_t kind) {
    std::string prefix = "msg " + sender + " " + std::to_string(kind) + " ";
    std::vector<std::string> out;
    for (const std::string& line : Lines(p.log))
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
  }

  // Every receiver holds every sender's n messages of both kinds: once each, in order, intact.
  static bool Complete(const std::vector<Peer*>& group, uint32_t n) {
    // This only checks that each count has reached n, which makes it a wait condition; order,
    // duplicates and content are left to ExpectExact.
    for (Peer* r : group)
      for (Peer* s : group)
        if (r != s) {
          for (uint32_t kind : {kTestMessageDirect, kTestMessageToAll})
            if (Received(*r, s->name, kind).size() < n) return false;
        }
    return true;
  }

  // Whole vectors are compared, so an extra copy, a missing message, a swapped order or a changed
  // byte count or CRC fails.
  static void ExpectExact(const std::vector<Peer*>& group, uint32_t n) {
    for (Peer* r : group)
      for (Peer* s : group)
        if (r != s) {
          for (uint32_t kind : {kTestMessageDirect, kTestMessageToAll})
            EXPECT_EQ(Received(*r, s->name, kind), Expected(s->name, kind, n))
                << r->name << " from " << s->name << " kind " << kind;
        }
  }

  // This is true only if every name is listed with state 1; an unlisted name gives -1 and fails.
  static bool Knows(const Peer& p, const std::vector<std::string>& others) {
    for (const std::string& o : others)
      if (StateOf(p, o) != 1) return false;
    return true;
  }

  // The retries that a "left" line of `p`'s log reports for `who`, or -2 when there is none.
  static int LeftRetries(const Peer& p, const std::string& who) {
    // %31s fits the 32-byte buffer; the first matching line wins.
    for (const std::string& line : Lines(p.log)) {
      int node, retries;
      char name[32];
      if (std::sscanf(line.c_str(), "left %d %31s %d", &node, name, &retries) == 3 && who == name) return retries;
    }
    return -2;
  }

  std::map<std::string, Peer> peers_;
  std::vector<std::string> extraEnv_;  // for the next peers started
};

constexpr uint32_t kMessages = 300;

TEST_F(NetPeers, ThreePeersFindEachOtherAndDeliverEveryMessageOnceInOrder) {
  std::vector<std::string> args = {"--expect", "2", "--messages", std::to_string(kMessages)};
  Peer& a = Start("Anna", args);
  Peer& b = Start("Bert", args);
  Peer& c = Start("Cleo", args);
  std::vector<Peer*> group = {&a, &b, &c};
  ASSERT_TRUE(WaitFor([&] { return Complete(group, kMessages); }));
  ExpectExact(group, kMessages);
  EXPECT_TRUE(Knows(a, {"Bert", "Cleo"}));
  EXPECT_TRUE(Knows(b, {"Anna", "Cleo"}));
  EXPECT_TRUE(Knows(c, {"Anna", "Bert"}));
  for (Peer* p : group) EXPECT_EQ(Stop(*p), 0);
}

TEST_F(NetPeers, EveryMessageArrivesOnceInOrderWhenOnePeerLosesDuplicatesAndShuffles) {
  std::vector<std::string> args = {"--expect", "2", "--messages", std::to_string(kMessages)};
  Peer& a = Start("Anna", args);
  // The faults are set only in Bert's environment; Anna and Cleo run a clean network layer.
  Peer& b = Start("Bert", args, "loss=30,dup=10,shuffle=1,seed=7");
  Peer& c = Start("Cleo", args);
  std::vector<Peer*> group = {&a, &b, &c};
  ASSERT_TRUE(WaitFor([&] { return Complete(group, kMessages); }));
  ExpectExact(group, kMessages);
  for (Peer* p : group) EXPECT_EQ(Stop(*p), 0);
}

TEST_F(NetPeers, AKilledPeerIsLostALeavingOneIsGoneAtOnceAndANewcomerTakesAFreeNumber) {
  const std::string go = dir_ + "/go";
  // Anna and Bert are started with the go file's path and 50 messages each; Cleo gets no messages.
  std::vector<std::string> args = {"--expect", "1", "--messages", "50", "--start", go};
  Peer& a = Start("Anna", args);
  Peer& b = Start("Bert", args);
  Peer& c = Start("Cleo", {});
  // All three must list each other first, so that Cleo holds a node number in both tables before
  // being killed.
  ASSERT_TRUE(WaitFor([&] { return Knows(a, {"Bert", "Cleo"}) && Knows(b, {"Anna", "Cleo"}) && Knows(c, {"Anna", "Bert"}); }));

  Kill(c);
  ASSERT_TRUE(WaitFor([&] { return StateOf(a, "Cleo") == 0 && StateOf(b, "Cleo") == 0; }));
  EXPECT_GT(LeftRetries(a, "Cleo"), 200);  // declared lost after the resend limit
  EXPECT_GT(LeftRetries(b, "Cleo"), 200);

  std::ofstream(go) << "go\n";  // traffic between the two that remain flows again
  std::vector<Peer*> pair = {&a, &b};
  ASSERT_TRUE(WaitFor([&] { return Complete(pair, 50); }));
  ExpectExact(pair, 50);

  // Bert's number is taken before he leaves, so the newcomer's number can be compared with it.
  int bertsNumber = NodeOf(a, "Bert");
  ASSERT_GT(bertsNumber, 0);
  EXPECT_EQ(Stop(b), 0);
  ASSERT_TRUE(WaitFor([&] { return StateOf(a, "Bert") == 0; }));
  int retries = LeftRetries(a, "Bert");
  EXPECT_GE(retries, 0);
  EXPECT_LT(retries, 200);  // it said goodbye: not waited out

  // Dora should be given the number that Bert's leaving freed.
  Peer& d = Start("Dora", {});
  ASSERT_TRUE(WaitFor([&] { return StateOf(a, "Dora") == 1; }));
  EXPECT_EQ(NodeOf(a, "Dora"), bertsNumber);
  EXPECT_EQ(Stop(d), 0);
  EXPECT_EQ(Stop(a), 0);
}

// Xeno is started first with --attack. Anna, Bert and Cleo must still deliver exactly, and
// together they must have counted drops under each of reasons 0 to 3.
TEST_F(NetPeers, AnAttackerDoesNotStopTheOthers) {
  Peer& x = Start("Xeno", {"--attack"});
  std::vector<std::string> args = {"--expect", "3", "--messages", "150"};
  Peer& a = Start("Anna", args);
  Peer& b = Start("Bert", args);
  Peer& c = Start("Cleo", args);
  std::vector<Peer*> group = {&a, &b, &c};
  ASSERT_TRUE(WaitFor([&] { return Complete(group, 150); }));
  ExpectExact(group, 150);
  for (Peer* p : group) EXPECT_EQ(Stop(*p), 0);
  // The counts are read after all three have stopped, from the drop lines of their tables.
  for (int reason = 0; reason < 4; ++reason) {
    int total = 0;
    for (Peer* p : group) total += Drops(*p, reason);
    EXPECT_GT(total, 0) << "reason " << reason;
  }
  EXPECT_EQ(Stop(x), 0);
}
}  // namespace

namespace {
class SerialPeers : public NetPeers {
 protected:
  // This counts log lines equal to the whole string, not lines that start with it.
  static int CountLines(const Peer& p, const std::string& line) {
    int n = 0;
    for (const std::string& l : Lines(p.log)) n += l == line;
    return n;
  }
};

// Two processes that both choose COM1 are cabled together through the rendezvous directory.
TEST_F(SerialPeers, TwoPeersOnCom1DeliverEveryMessageAndARestartedOneLinksAgain) {
  std::vector<std::string> args = {"--serial", "0", "--expect", "1", "--messages", std::to_string(kMessages)};
  Peer& a = Start("Anna", args);
  Peer& b = Start("Bert", args);
  std::vector<Peer*> pair = {&a, &b};
  ASSERT_TRUE(WaitFor([&] { return Complete(pair, kMessages); }));
  ExpectExact(pair, kMessages);
  EXPECT_EQ(CountLines(a, "status LN51"), 1);
  EXPECT_EQ(CountLines(b, "status LN51"), 1);
  // A serial link joins just the two, so each lists the other as node 1.
  EXPECT_EQ(NodeOf(a, "Bert"), 1);
  EXPECT_EQ(NodeOf(b, "Anna"), 1);

  Kill(b);
  ASSERT_TRUE(WaitFor([&] { return StateOf(a, "Bert") == 0; }));
  // After the kill, Anna waits out the serial resend limit and then logs the link as lost exactly
  // once.
  EXPECT_GT(LeftRetries(a, "Bert"), 20);  // waited out by the serial resend limit
  ASSERT_TRUE(WaitFor([&] { return CountLines(a, "serial lost") == 1; }));

  // The restart reuses the name "Bert", so peers_ and the reference b now track this new process.
  Peer& b2 = Start("Bert", {"--serial", "0"});
  ASSERT_TRUE(WaitFor([&] { return StateOf(a, "Bert") == 1 && CountLines(b2, "status LN51") == 1; }));
  // Anna logs this status line a second time when the link comes back, and Bert again gets node 1.
  EXPECT_EQ(CountLines(a, "status LN51"), 2);
  EXPECT_EQ(NodeOf(a, "Bert"), 1);
  EXPECT_EQ(Stop(b2), 0);
  EXPECT_EQ(Stop(a), 0);
}

// One process answers, the other dials its number through the modem emulator; they exchange
// messages; after the caller hangs up, the answering side's liveness check finds the link lost
// and the missing carrier tears it down.
TEST_F(SerialPeers, AModemCallConnectsCarriesMessagesAndEndsWithTheCarrierAfterAHangUp) {
  const std::string hangup = dir_ + "/hangup";
  // The number is set only in Anna's environment and is cleared before Bert starts.
  extraEnv_ = {"U5MODEMNUMBER=42"};
  Peer& a = Start("Anna", {"--modem", "0", "--expect", "1", "--messages", "100"});
  extraEnv_.clear();
  ASSERT_TRUE(WaitFor([&] { return CountLines(a, "status LN5e") == 1; }));  // waiting for a call
  // Bert dials only after Anna has logged that she is waiting, so the call is not placed before
  // she answers.
  Peer& b = Start("Bert", {"--modem", "0", "--dial", "4-2", "--expect", "1", "--messages", "100", "--hangup", hangup});
  std::vector<Peer*> pair = {&a, &b};
  ASSERT_TRUE(WaitFor([&] { return Complete(pair, 100); }));
  ExpectExact(pair, 100);
  EXPECT_EQ(CountLines(a, "status LN5f"), 1);
  EXPECT_EQ(CountLines(b, "status LN5a"), 1);
  for (Peer* p : pair) {
    EXPECT_EQ(CountLines(*p, "status LN5d"), 1) << p->name;
    EXPECT_EQ(CountLines(*p, "status LN51"), 1) << p->name;
  }
  EXPECT_EQ(NodeOf(a, "Bert"), 1);
  // Creating the hangup file makes Bert hang up. Anna must then log the link as lost and also log
  // the status line checked below.
  std::ofstream(hangup) << "now\n";
  ASSERT_TRUE(WaitFor([&] { return CountLines(b, "hung up") == 1; }));
  ASSERT_TRUE(WaitFor([&] { return CountLines(a, "status LN68") == 1; }));
  EXPECT_EQ(CountLines(a, "serial lost"), 1);  // found lost first, then torn down
  EXPECT_EQ(Stop(b), 0);
  EXPECT_EQ(Stop(a), 0);
}
}  // namespace
