// E-mail games played end to end by two game drivers (tests/support/gamedriver), each in a game
// directory of its own, with no network: the only thing that passes between them is each ".pbm"
// file a player writes, which the test moves into the other directory (as a mail program
// would deliver it), removing the one delivered before it, which has been read by then.
//
// A creates the game with "Play by E-mail", takes seat Ada and sends the game; B reads it, takes
// seat Bea (the last), which makes the world on B, and plays turn 1 first. A makes the same
// world from B's first file. From then on the player who completes a turn plays the next one
// straight away and hands it in first, so the order of the hand-ins changes from turn to turn.
// Each player leaves once with "Save & Leave" in the middle of a turn and comes back, A once
// sends a file in which its next turn is only saved, not handed in, and A once loads Bea's file
// on a seat screen reached through Load Game, where no seat is chosen. Both log their saved game at
// every turn; the two logs must agree turn by turn. A last game stops at B's first file, whose
// game record the test changes on its way: A's world does not match it.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "flow/pbem.h"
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

  // A creates the game, takes seat Ada and sends it.
  std::string CreatorOpening(int computers) {
    return Opening() + "click 0 800\nwait screen 5 " + W(kSetupWait) + "\nspin 0 3000 2\nspin 0 3001 " +
           std::to_string(computers) + "\nclick 0 3011\npress " + S("SWmb") + "\nwait screen 10 " + W(kSetupWait) +
           "\nretype 0 1003 Ada\nchoose 0 4000 " + S("NS01") + "\npress " + S("SWa1") + "\nwait screen 11 " +
           W(kSetupWait) + "\n" + Send("A00") + "wait screen 11 " + W(kSetupWait) + "\n";
  }
  // A's script. The game ends on both machines once `last` is reached: 4 or 7.
  std::string CreatorScript(int computers, int last) {
    std::string s = CreatorOpening(computers);
    // Turn 1, Bea's handed in: the world is made here. A leaves in the middle and comes back.
    s += Receive("a", "B01") + Reach(1) + SaveAndLeave() + ComeBack(1, "Ada") + EndTurn();
    // Turn 2: A's orders are only saved when it sends from the seat screen, where it waits for
    // Bea's turn.
    s += Reach(2) + SaveAndLeave() + ToSeatScreen() + Send("A02") + "wait screen 11 " + W(kSetupWait) + "\n";
    s += Receive("a", "B03") + "wait screen 11 " + W(kSetupWait) + "\npress Ada\nwait turn 2 " + W(kTurnWait) + "\n" +
         EndTurn();
    // Turn 3 handed in first. A leaves for the menu, comes back through Load Game with no seat
    // chosen and loads Bea's file there: the turn is processed at once, then A takes its seat.
    s += Reach(3) + EndTurn() + SeatScreen() + Send("A04") + SeatScreen() + "press " + S("SWS5") + "\nwait screen 2 " +
         W(kSetupWait) + "\n" + ToSeatScreen();
    s += Receive("a", "B05") + "wait screen 8 " + W(kSetupWait) + "\n" + SeatScreen() + "press Ada\n" + Reach(4);
    if (last == 4) return s + "quit\n";
    s += EndTurn() + Reach(5) + EndTurn() + SeatScreen() + Send("A06") + SeatScreen();
    s += Receive("a", "B07") + Reach(6) + EndTurn() + Reach(7);
    // The last turn's file: A's turn 7 is only saved.
    return s + SaveAndLeave() + ToSeatScreen() + Send("A08") + "wait screen 11 " + W(kSetupWait) + "\nquit\n";
  }

  // B reads A's file and takes seat Bea, which makes the world; B plays turn 1 first and sends it.
  std::string JoinerOpening() {
    std::string s = Opening() + "wait file " + dir_ + "/b/A00.pbm " + W(kTurnWait) + "\n" + ToJoinList();
    s += "press " + S("PS03") + "\nwait screen 25 " + W(kSetupWait) + "\npress " + S("PS05") + "\nwait screen 27 " +
         W(kSetupWait) + "\npress " + S("STPr") + "\nwait screen 2 " + W(kSetupWait) + "\n";
    s += ToJoinList() + "pick 0 8000 \npress " + S("OKOK") + "\nwait screen 10 " + W(kSetupWait) +
         "\nretype 0 1003 Bea\nchoose 0 4000 " + S("NS02") + "\npress " + S("SWa1") + "\n";
    return s + Reach(1) + EndTurn() + SeatScreen() + Send("B01") + SeatScreen();
  }

  std::string JoinerScript(int last) {
    std::string s = JoinerOpening();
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
        if (from == "b" && tamper_) tamper_(src + "/" + name);
        if (from == "b") sent_ = PbmTurnFile(src + "/" + name);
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
    RunBoth();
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
  void RunBoth() {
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
  }

  // A reads B's first file, whose world is not the one A makes: A ends at the menu with the
  // reason within the wait of a processed turn, with no game file, and the received turn file is
  // the one B sent, byte for byte.
  void PlayToTheMismatch() {
    Start("a", CreatorOpening(0) + Receive("a", "B01") + "wait screen 2 " + W(kTurnWait) + "\nlook\nquit\n");
    Start("b", JoinerOpening() + "quit\n");
    RunBoth();
    bool told = false;
    for (const std::string& text : Values(dir_ + "/a.log", "text"))
      told = told || text.find(S("GLF1")) != std::string::npos;
    EXPECT_TRUE(told) << Contents(dir_ + "/a.log");
    std::vector<std::string> turnFiles;
    if (DIR* d = ::opendir((dir_ + "/a").c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_FALSE(name.size() > 4 && name.substr(name.size() - 4) == ".GU5") << e->d_name;
        if (name.size() > 4 && name.substr(name.size() - 4) == ".TU5") turnFiles.push_back(e->d_name);
      }
      ::closedir(d);
    }
    ASSERT_EQ(turnFiles.size(), 1u);
    EXPECT_FALSE(sent_.empty());
    EXPECT_TRUE(Bytes(dir_ + "/a/" + turnFiles[0]) == sent_) << "the received turn file was changed";
  }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The turn file a ".pbm" file carries, as stored.
  static std::string PbmTurnFile(const std::string& path) { return PbmTurnFileOf(Bytes(path)); }
  static std::string PbmTurnFileOf(const std::string& text) {
    std::string out;
    size_t at = text.find("\r\n", text.find("MVDPBEM"));
    while (at != std::string::npos && at < text.size()) {
      const size_t start = at + 2;
      at = text.find("\r\n", start);
      const std::string line = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
      if (line.rfind("end", 0) == 0) break;
      if (line.empty()) continue;
      int left = (line[0] - 32) & 63;
      for (size_t i = 1; i + 3 < line.size() && left > 0; i += 4) {
        uint32_t v = 0;
        for (size_t k = 0; k < 4; ++k) v = v << 6 | (uint32_t(line[i + k] - 32) & 63);
        for (int k = 0; k < 3 && left > 0; ++k, --left) out.push_back(char(v >> (16 - 8 * k) & 0xFF));
      }
    }
    return out;
  }
  // The ".pbm" text again, as the sender's program would have written it had its turn file held,
  // unscrambled, what `change` makes of the one it carries; the file's own CRC matches.
  static std::string Rewritten(const std::string& text, const std::function<void(std::string&)>& change) {
    unsigned long game = 0;
    int turn = 0;
    const size_t header = text.find("MVDPBEM");
    EXPECT_NE(header, std::string::npos);
    if (header == std::string::npos ||
        std::sscanf(text.c_str() + header, "MVDPBEM CRC:%*x GAME:%lx TURN:%d", &game, &turn) != 2)
      return text;
    std::string stored = PbmTurnFileOf(text);
    uint8_t key = kScrambleKeyStart;
    for (char& c : stored) {
      const uint8_t s = uint8_t(c);
      c = char(s ^ key);
      key = uint8_t(s + kScrambleAddend);
    }
    change(stored);
    key = kScrambleKeyStart;
    for (char& c : stored) {
      c = char(uint8_t(c) ^ key);
      key = uint8_t(uint8_t(c) + kScrambleAddend);
    }
    char line[128];
    std::string file(line, size_t(std::snprintf(line, sizeof line, "MVDPBEM  CRC:%08lX  GAME:%08lX  TURN:%d  |  \r\n\r\n",
                                                static_cast<unsigned long>(Crc32Update(0, stored.data(), int32_t(stored.size()))),
                                                game, turn)));
    auto code = [](uint32_t v) { return v == 0 ? '`' : char(v + 32); };
    for (size_t at = 0; at < stored.size(); at += kPbemLineBytes) {
      const size_t n = std::min(stored.size() - at, size_t(kPbemLineBytes));
      file += char(32 + n);
      for (size_t i = 0; i < n; i += 3) {
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (i + k < n ? uint8_t(stored[at + i + k]) : 0u);
        for (int k = 3; k >= 0; --k) file += code(v >> (6 * k) & 63);
      }
      file += "\r\n";
    }
    return file + "\r\n" + kPbemEndLine + "\r\n";
  }
  // Writes the ".pbm" file again as the sender's program would have had its turn file's game
  // record carried another game CRC (its lowest byte changed).
  static void ChangeRecordCrc(const std::string& path) {
    static constexpr size_t kRecordCrc = 16 + 43;  // behind the "GAM " and "TGAM" headers, in the record
    const std::string file = Rewritten(Bytes(path), [](std::string& plain) {
      ASSERT_GT(plain.size(), kRecordCrc);
      plain[kRecordCrc] ^= 0x01;
    });
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
  }
  // The ".pbm" text with a second copy of its turn file behind the first one's "DONE".
  static std::string WithASecondTurnFile(const std::string& text) {
    return Rewritten(text, [](std::string& plain) { plain += plain; });
  }

  int delivered_ = 0;
  std::function<void(const std::string&)> tamper_;  // applied to each of B's files before delivery
  std::string sent_;                                // the turn file of B's last delivered file
};

// Files that cannot be taken up, each loaded with "E-mail", "Receive turn by e-mail", "Load" as
// a player does: the player reads why, and neither machine's files change. B loads, from the
// join list, a file of a game in play that is not on its machine and A's first file with a second
// turn file behind the first one's end, and, once at turn 1 with its turn handed in, A's first
// file again (a turn it has played); A, at turn 1 made from B's file, loads on its seat screen a
// copy of that file cut short, one with a second turn file behind the first one's end, then the
// file again (a turn it already holds).
class EmailFileRefusals : public EmailGame {
 protected:
  // Waits for the file that the player's driver makes; false when it does not come or the
  // driver ended without it.
  bool Await(const std::string& player, const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + kRunLimit;
    Driver& d = drivers_[player];
    while (std::chrono::steady_clock::now() < until) {
      if (::access(path.c_str(), F_OK) == 0) return true;
      int status = 0;
      if (d.pid > 0 && ::waitpid(d.pid, &status, WNOHANG) == d.pid) {
        d.pid = -1;
        d.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (d.pid < 0) return ::access(path.c_str(), F_OK) == 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Puts the text whole into the path, as a mail program finishes a file.
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path + ".part", std::ios::binary) << text;
    std::rename((path + ".part").c_str(), path.c_str());
  }
  // A machine's files but the e-mail files and the debug log, by name.
  std::map<std::string, std::string> Files(const std::string& player) {
    std::map<std::string, std::string> out;
    const std::string dir = dir_ + "/" + player;
    if (DIR* d = ::opendir(dir.c_str())) {
      while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st {};
        if (::stat((dir + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (name.size() > 4 && (name.substr(name.size() - 4) == ".pbm" || name.substr(name.size() - 4) == ".dbg"))
          continue;
        out[name] = Read(dir + "/" + name);
      }
      ::closedir(d);
    }
    return out;
  }
  // The names of the files that differ between two views of a directory.
  static std::string Changed(const std::map<std::string, std::string>& before,
                             const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [name, bytes] : before)
      if (!after.count(name) || after.at(name) != bytes) out += name + " ";
    for (const auto& [name, bytes] : after)
      if (!before.count(name)) out += name + " ";
    return out;
  }
  // From a screen with the "E-mail" button: the file offered loaded, the screen it returns to
  // reached, what it shows logged and the message closed; then the test is told.
  std::string Refuse(const std::string& player, const std::string& name, int screen) {
    return "wait file " + dir_ + "/" + player + "/" + name + " " + W(kTurnWait) + "\npress " + S("PS03") +
           "\nwait screen 25 " + W(kSetupWait) + "\npress " + S("PS05") + "\nwait screen 27 " + W(kSetupWait) +
           "\npress " + S("STPr") + "\nwait screen " + std::to_string(screen) + " " + W(kSetupWait) +
           "\nlook\npress OK\nframes 2\ntouch " + dir_ + "/" + player + "-" + name + ".done\n";
  }
  // Places the file in the player's directory alone among e-mail files and waits until the
  // player has loaded it: both machines' files stay as they were, and the player read the text.
  void Refused(const std::string& player, const std::string& name, const std::string& text, const char* id,
               int turn = 0) {
    SCOPED_TRACE(player + " " + name);
    for (const std::string& old : PbmFiles(dir_ + "/" + player)) std::remove((dir_ + "/" + player + "/" + old).c_str());
    const auto a = Files("a"), b = Files("b");
    Put(dir_ + "/" + player + "/" + name, text);
    ASSERT_TRUE(Await(player, dir_ + "/" + player + "-" + name + ".done"))
        << Contents(dir_ + "/" + player + ".log") << Contents(dir_ + "/" + player + ".out");
    EXPECT_EQ(Changed(a, Files("a")), "") << "a's files";
    EXPECT_EQ(Changed(b, Files("b")), "") << "b's files";
    char message[512];
    std::snprintf(message, sizeof message, S(id).c_str(), name.c_str(), turn);
    bool shown = false;
    for (const std::string& line : Lines(dir_ + "/" + player + ".log"))
      shown = shown || (line.rfind("text ", 0) == 0 && line.size() > std::strlen(message) &&
                        line.substr(line.size() - std::strlen(message)) == message);
    EXPECT_TRUE(shown) << message << "\n" << Contents(dir_ + "/" + player + ".log");
  }
};

TEST_F(EmailFileRefusals, EachSaysWhyAndLeavesBothMachinesFilesAsTheyWere) {
  std::string a = Opening() + "touch " + dir_ + "/a.ready\nwait file " + dir_ + "/a.go " + W(kTurnWait) +
                  "\nclick 0 800\nwait screen 5 " + W(kSetupWait) + "\nspin 0 3000 2\nspin 0 3001 0\nclick 0 3011\npress " +
                  S("SWmb") + "\nwait screen 10 " + W(kSetupWait) + "\nretype 0 1003 Ada\nchoose 0 4000 " + S("NS01") +
                  "\npress " + S("SWa1") + "\nwait screen 11 " + W(kSetupWait) + "\n" + Send("A00") + "wait screen 11 " +
                  W(kSetupWait) + "\n";
  a += Receive("a", "B01") + Reach(1) + SaveAndLeave() + ToSeatScreen() + "touch " + dir_ + "/a.turn1\n";
  // Both stay until every file has been loaded, so that neither changes its files meanwhile.
  const std::string end = "wait file " + dir_ + "/end " + W(kTurnWait) + "\nquit\n";
  a += Refuse("a", "HALF.pbm", 11) + Refuse("a", "B01TWICE.pbm", 11) + Refuse("a", "B01.pbm", 11) + end;
  std::string b = Opening() + "touch " + dir_ + "/b.ready\n" + ToJoinList() + Refuse("b", "OTHER.pbm", 2) +
                  ToJoinList() + Refuse("b", "A00TWICE.pbm", 2);
  b += "wait file " + dir_ + "/b/A00.pbm " + W(kTurnWait) + "\n" + ToJoinList() + "press " + S("PS03") +
       "\nwait screen 25 " + W(kSetupWait) + "\npress " + S("PS05") + "\nwait screen 27 " + W(kSetupWait) +
       "\npress " + S("STPr") + "\nwait screen 2 " + W(kSetupWait) + "\n" + ToJoinList() + "pick 0 8000 \npress " +
       S("OKOK") + "\nwait screen 10 " + W(kSetupWait) + "\nretype 0 1003 Bea\nchoose 0 4000 " + S("NS02") + "\npress " +
       S("SWa1") + "\n" + Reach(1) + EndTurn() + SeatScreen() + Send("B01") + SeatScreen() + "touch " + dir_ +
       "/b.turn1\n" + Refuse("b", "A00AGAIN.pbm", 11) + end;
  Start("a", a);
  Start("b", b);
  ASSERT_TRUE(Await("a", dir_ + "/a.ready") && Await("b", dir_ + "/b.ready"));
  Refused("b", "OTHER.pbm", "MVDPBEM  CRC:00000000  GAME:0BADBEEF  TURN:3  |  \r\n\r\nend of MVD PBEM file\r\n", "ePb3");
  Put(dir_ + "/a.go", "go");
  // The game's first turn, each file moved to the other machine as mail delivers it.
  ASSERT_TRUE(Await("a", dir_ + "/a/A00.pbm")) << Contents(dir_ + "/a.log");
  const std::string a00 = Read(dir_ + "/a/A00.pbm");
  Refused("b", "A00TWICE.pbm", WithASecondTurnFile(a00), "ePb1");
  std::remove((dir_ + "/b/A00TWICE.pbm").c_str());
  ASSERT_EQ(std::rename((dir_ + "/a/A00.pbm").c_str(), (dir_ + "/b/A00.pbm").c_str()), 0);
  ASSERT_TRUE(Await("b", dir_ + "/b/B01.pbm")) << Contents(dir_ + "/b.log");
  const std::string b01 = Read(dir_ + "/b/B01.pbm");
  ASSERT_EQ(std::rename((dir_ + "/b/B01.pbm").c_str(), (dir_ + "/a/B01.pbm").c_str()), 0);
  ASSERT_TRUE(Await("a", dir_ + "/a.turn1") && Await("b", dir_ + "/b.turn1"))
      << Contents(dir_ + "/a.log") << Contents(dir_ + "/b.log");
  Refused("b", "A00AGAIN.pbm", a00, "ePb2", 0);
  Refused("a", "HALF.pbm", b01.substr(0, b01.size() / 2), "ePb1");
  Refused("a", "B01TWICE.pbm", WithASecondTurnFile(b01), "ePb1");
  Refused("a", "B01.pbm", b01, "ePb5", 1);
  Put(dir_ + "/end", "end");
  WaitAll();
  for (const char* name : {"a", "b"}) EXPECT_EQ(drivers_[name].status, 0) << name << "\n" << Contents(dir_ + "/" + name + ".log");
}

TEST_F(EmailGame, TwoPeoplePlaySevenTurnsToTheSameSavedGames) {
  Play(0, 7);
  EXPECT_EQ(delivered_, 9);
}

TEST_F(EmailGame, TwoPeopleAndAComputerSeatReachTurnFourWithTheSameSavedGames) {
  Play(1, 4);
  EXPECT_EQ(delivered_, 6);
}

// A quits once it has sent the game, as an e-mail player does; B makes the world from the join
// form and sends its first turn; A's program, started afresh, reads B's file, makes the same
// world and opens turn 1 on the map.
TEST_F(EmailGame, TheCreatorsProgramStartedAfreshOpensTheGameFromTheJoinersFile) {
  Start("a", CreatorOpening(0) + "quit\n");
  Start("b", JoinerOpening() + "quit\n");
  RunBoth();
  Deliver();
  ASSERT_EQ(delivered_, 2);
  Start("a", Opening() + ToJoinList() + Receive("a", "B01") + "wait screen 2 " + W(kSetupWait) + "\n" +
                 ComeBack(1, "Ada") + "game\nquit\n");
  RunBoth();
  const std::vector<std::string> made = Values(dir_ + "/a.log", "game"), joined = Values(dir_ + "/b.log", "game");
  ASSERT_EQ(made.size(), 1u) << Contents(dir_ + "/a.log");
  ASSERT_EQ(joined.size(), 1u) << Contents(dir_ + "/b.log");
  EXPECT_EQ(made[0], joined[0]);
}

// B's program wrote its turn file's game record with another game CRC (one byte of it): the world
// A makes does not match the record.
TEST_F(EmailGame, AReceivedGameCrcChangedInOneByteEndsAtTheMenuWithTheReason) {
  tamper_ = ChangeRecordCrc;
  PlayToTheMismatch();
}

}  // namespace
