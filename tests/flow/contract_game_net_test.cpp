// A tribute demand and a treaty between two people over the network, each at a machine of its
// own: two game drivers (tests/support/gamedriver) over loopback IPX play a two-person game
// from the same saved game, written by the whole-game harness with a colony of each seat
// beside the other's and the seats in contact. Seat 0 demands a tribute in the trade editor
// and proposes a better treaty in the diplomacy window; after the turn is processed seat 1
// finds the contract message with its answer button and the waiting proposal, accepts both,
// and after the next processing seat 0 holds the accepted contract's message and the new
// treaty. Both machines save the same game every turn. Frames are saved as PNG images for a
// person when U5_SAVE_FRAMES names a directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/flow/driver_fixture.h"
#include "tests/support/harness_run.h"

namespace {

constexpr int kSetupWait = 120;  // seconds for a step of the set-up screens
constexpr int kTurnWait = 240;   // seconds for a turn to be processed and reached
constexpr char kGameId[] = "48000024";  // the harness's game of seed 36
constexpr int kTributeKind = 4, kGoldKey = 0, kTribute = 20;
constexpr int kLevelBefore = 3, kLevelProposed = 4, kAgreed = 3;
// Window and control ids of the colony's trade window, the agreement editor, the diplomacy
// window with its treaty window, the message window and the contract answer dialog.
constexpr int kNewAgreementButton = 88318490, kEditorWindow = 9056816, kEditorAccept = 9056817,
              kEditorKind = 9056820, kEditorPartner = 9056821, kEditorAmount = 9056824, kEditorGood = 9056825;
constexpr int kAgreementList = 88318480, kShipments = 88318481;
constexpr int kDiplomacyWindow = 67100, kTreatyButton = 67200, kAnswerButton = 67210, kTreatyLevel = 67301,
              kTreatyState = 67302, kTreatyOk = 67303;
constexpr int kMessageWindow = 7878692, kContractAnswerButton = 8062743, kContractStatus = 8062744;
constexpr int kAnswerDialog = 8062738, kAnswerAccept = 8062741;
constexpr int kContractSettled = 37002;
constexpr int kF5Scan = 0x3F;

class DiplomacyGameNet : public DriverTest {
 protected:
  DiplomacyGameNet() : DriverTest(std::chrono::seconds(280)) {}

  static std::string N(int n) { return std::to_string(n); }
  // Into the network, the saved game out of the network list, and the seat's turn 1 with its
  // advice closed.
  std::string Opening(int seat) {
    return "shift on\nwait screen 2 60\nshift off\nipx\nwait nodes 1 " + N(kSetupWait) +
           "\nframes 10\nclick 0 802\nwait screen 7 30\npick 0 8000 \npress " + S("OKOK") +
           "\nwait screen 11 30\nclick 0 " + N(4864 + seat) + "\nwait turn 1 " + N(kTurnWait) + "\ngame\nadvice\n";
  }
  std::string Closing(const std::string& name, const std::string& other) {
    return "touch " + dir_ + "/" + name + ".done\nwait file " + dir_ + "/" + other + ".done " + N(kTurnWait) +
           "\nframes 20\nquit\n";
  }
  // Seat 0: a tribute demand to seat 1 from its colony's trade window, then a treaty one level
  // up from the diplomacy window; the turn is handed in. Turn 2 is handed in as it stands; at
  // turn 3 the message window and the diplomacy window are read.
  std::string SeatZero() {
    const std::string t = N(kTurnWait);
    return Opening(0) + "relation 0 1\ncolony\npress " + S("CD08") + "\nwait any " + N(kNewAgreementButton) +
           " 30\nclickany " + N(kNewAgreementButton) + "\nwait any " + N(kEditorKind) + " 30\nchoosekey " +
           N(kEditorKind) + " " + N(kTributeKind) + "\nchoosekey " + N(kEditorPartner) + " 1\nspin " +
           N(kEditorWindow) + " " + N(kEditorAmount) + " " + N(kTribute) + "\nchoosekey " + N(kEditorGood) + " " +
           N(kGoldKey) + "\nwait any " + N(kEditorAccept) + " 10\nshot seat0_tribute_demand\nclickany " +
           N(kEditorAccept) + "\nclose " + N(kEditorWindow) + "\nclose " + N(kAgreementList) + "\nclose " +
           N(kShipments) + "\nkey 0 " + N(kF5Scan) + "\nwait any " + N(kTreatyButton + 1) + " 20\nclickany " +
           N(kTreatyButton + 1) + "\nwait any " + N(kTreatyLevel) + " 20\nchoosekey " + N(kTreatyLevel) + " " +
           N(kLevelProposed) + "\nshot seat0_treaty_proposal\nclickany " + N(kTreatyOk) + "\nclose " +
           N(kDiplomacyWindow) + "\nendturn\nwait turn 2 " + t + "\ngame\nendturn\nwait turn 3 " + t +
           "\ngame\nrelation 0 1\nmessages\nnonews\nwait any " + N(kContractStatus) + " 30\ntexts " + N(kMessageWindow) +
           "\nshot seat0_contract_answered\nclose " + N(kMessageWindow) + "\nkey 0 " + N(kF5Scan) +
           "\nframes 2\ntexts " + N(kDiplomacyWindow) + "\nshot seat0_new_treaty\n" + Closing("A", "B");
  }
  // Seat 1: turn 1 handed in as it stands; at turn 2 the contract is accepted from its message
  // and the waiting proposal agreed in the treaty window; the turn is handed in.
  std::string SeatOne() {
    const std::string t = N(kTurnWait);
    return Opening(1) + "endturn\nwait turn 2 " + t + "\ngame\nnonews\nwait any " + N(kContractAnswerButton) +
           " 30\nshot seat1_contract_message\nclickany " + N(kContractAnswerButton) + "\nwait any " +
           N(kAnswerAccept) + " 20\nclickany " + N(kAnswerAccept) + "\nclose " + N(kAnswerDialog) + "\nclose " +
           N(kMessageWindow) + "\nkey 0 " + N(kF5Scan) + "\nwait any " + N(kAnswerButton) + " 20\nshot " +
           "seat1_waiting_proposal\nclickany " + N(kAnswerButton) + "\nwait any " + N(kTreatyState) +
           " 20\nchoosekey " + N(kTreatyState) + " " + N(kAgreed) + "\nclickany " + N(kTreatyOk) + "\nclose " +
           N(kDiplomacyWindow) + "\nendturn\nwait turn 3 " + t + "\ngame\nrelation 1 0\n" + Closing("B", "A");
  }
  static bool HasLine(const std::string& log, const std::string& line) {
    for (const std::string& l : Lines(log))
      if (l == line) return true;
    return false;
  }
  static bool HasText(const std::string& log, int window, const std::string& part) {
    const std::string key = "text " + std::to_string(window) + " ";
    for (const std::string& l : Lines(log))
      if (l.rfind(key, 0) == 0 && l.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(DiplomacyGameNet, ATributeDemandAndATreatyAreAnsweredAcrossTwoMachines) {
  namespace fs = std::filesystem;
  const HarnessRun made =
      RunHarnessProgram(dir_ + "/fixture", "--seed 36 --scenario multi.bu5 --keep-humans --stop-after 0 --contact-fixture");
  ASSERT_EQ(made.status, 0) << (made.lines.empty() ? "" : made.lines.back());
  for (const char* machine : {"A", "B"}) {
    fs::create_directories(dir_ + "/" + machine);
    for (const char* ext : {".GU5", ".TU5"})
      fs::copy_file(dir_ + "/fixture/" + kGameId + ext, dir_ + "/" + machine + "/" + kGameId + ext);
  }
  std::vector<std::string> env;
  if (const char* frames = std::getenv("U5_SAVE_FRAMES")) env.push_back(std::string("U5_SAVE_FRAMES=") + frames);
  Start("A", SeatZero(), 0, env);
  Start("B", SeatOne(), 0, env);
  WaitAll();
  const std::string a = dir_ + "/A.log", b = dir_ + "/B.log";
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(a) << "\n--- B\n" << Contents(b);
  ASSERT_EQ(drivers_["B"].status, 0) << Contents(b) << "\n--- A\n" << Contents(a);

  // The treaty stands on both sides once the answer was processed.
  EXPECT_TRUE(HasLine(a, "relation 0 1 " + std::to_string(kLevelBefore))) << Contents(a);
  EXPECT_TRUE(HasLine(a, "relation 0 1 " + std::to_string(kLevelProposed))) << Contents(a);
  EXPECT_TRUE(HasLine(b, "relation 1 0 " + std::to_string(kLevelProposed))) << Contents(b);
  // Seat 0 hears of the answered contract, shown as accepted: a tribute paid once is settled
  // in the pass that takes the answer, so its message is the settled contract's. Its
  // diplomacy window shows the new level.
  EXPECT_TRUE(HasLine(a, "message " + std::to_string(kContractSettled))) << Contents(a);
  EXPECT_TRUE(HasText(a, kMessageWindow, S("CTR7"))) << Contents(a);
  EXPECT_TRUE(HasText(a, kDiplomacyWindow, S("DPL5"))) << Contents(a);
  // Every turn, both machines saved the same game.
  const std::vector<std::string> gamesA = Values(a, "game"), gamesB = Values(b, "game");
  ASSERT_EQ(gamesA.size(), 3u) << Contents(a);
  EXPECT_EQ(gamesA, gamesB);
  for (const std::string& log : {a, b}) {
    EXPECT_FALSE(HasLine(log, "conflict")) << log;
    EXPECT_FALSE(HasLine(log, "crcdir")) << log;
  }
}

}  // namespace
