// The world of an e-mail game made again by its creator, through the whole program: the joiner's
// machine makes the world of turn 0 when its seat completes the game and hands turn 1 in; the
// creator's machine then holds only the received turn file, lists the game from it, and opening
// the game makes the world of turn 0 there. Here both machines are one program in one
// directory, one after the other: the joiner's game file is removed before the creator opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "engine/window.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/scenario_load.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "tests/support/program_fixture.h"
#include "tests/support/small_game.h"

namespace {

constexpr uint32_t kGameId = 0x0E3A1100;
constexpr int32_t kRecordAt = 16;  // the game record behind the "GAM " and "TGAM" chunk headers
constexpr int32_t kCrcAt = 43;     // the game CRC in a packed game record

class EmailRebuild : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Start(kShiftLeft);
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }

  static std::string GameFile() { return SmallGameFile(kGameId, ".GU5"); }
  static std::string TurnFile() { return SmallGameFile(kGameId, ".TU5"); }

  // The joiner's machine: Ada's and Bea's seats of the open-seas template on a small world, the
  // game completed by Bea's seat, its world made and Bea's turn 1 handed in with her orders.
  void JoinAndHandIn() {
    GameInfo g = TwoHandedInSeatsGame(kGameId, "Letters", kGameTypeEmailGame);
    ASSERT_FALSE(HasFailure());
    MergeListedGame(&g);
    SetCurrentGame(FindListedGame(kGameId));
    ChooseSeat(nullptr, 1);
    ASSERT_TRUE(ReachMap()) << "screen " << GetSetupScreen();
    ASSERT_EQ(SubmitTurn(1), 0);
    ReturnToSetupMenu("");
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
    ASSERT_TRUE(FileExists(GameFile().c_str()));
    made_ = Crc32File(GameFile().c_str());
  }

  // The received turn file as the game reads it (unscrambled), and written back scrambled.
  static std::vector<uint8_t> PlainTurnFile() {
    std::vector<uint8_t> out;
    const int fd = FileOpen(TurnFile().c_str(), kFileRead | kFileScrambled);
    uint8_t piece[4096];
    for (int32_t n; fd >= 0 && (n = FileRead(fd, piece, sizeof piece)) > 0;) out.insert(out.end(), piece, piece + n);
    if (fd >= 0) FileClose(fd);
    return out;
  }
  static void WritePlainTurnFile(const std::vector<uint8_t>& plain) {
    const int fd = FileOpen(TurnFile().c_str(), kFileWrite | kFileScrambled);
    ASSERT_GE(fd, 0);
    FileWrite(fd, plain.data(), int32_t(plain.size()));
    ASSERT_EQ(FileClose(fd), 0);
  }
  // Changes the received file's game record.
  static void EditReceivedRecord(const std::function<void(GameInfo&)>& edit) {
    std::vector<uint8_t> plain = PlainTurnFile();
    ASSERT_GE(plain.size(), size_t(kRecordAt + kGameInfoSize));
    GameInfo g;
    UnpackGameInfo(plain.data() + kRecordAt, &g);
    edit(g);
    PackGameInfo(g, plain.data() + kRecordAt);
    WritePlainTurnFile(plain);
  }

  // The creator's machine: the world was not made here; the game is listed from the received
  // turn file alone.
  void Receive() {
    std::remove(GameFile().c_str());
    ClearGameList();
    LoadGameList();
    ASSERT_NE(FindListedGame(kGameId), nullptr);
    received_ = ReadWholeFile(TurnFile());
    PackGameInfo(*FindListedGame(kGameId), record_);
  }
  // Ada's seat chosen on the creator's machine; frames until the map or the menu is reached and
  // nothing is processed any more. Notes whether a computer seat played meanwhile, and whether
  // a seat was not handed in while the turn was processed.
  bool OpenAsCreator() {
    computerPlayed_ = seatWaited_ = false;
    SetCurrentGame(FindListedGame(kGameId));
    ChooseSeat(nullptr, 0);
    return FramesUntil([this] {
      computerPlayed_ = computerPlayed_ || ComputerSeatInPlay() >= 0;
      const GameInfo* g = CurrentGame();
      for (int32_t i = 0; GetProcessState() != 0 && g && i < g->seatCount; ++i)
        seatWaited_ = seatWaited_ || g->seats[i].turnStatus != kTurnHandedIn;
      return GetProcessState() == 0 && (OnMap() || OnSetupScreen(2));
    });
  }
  // The listed record, packed, as the received file's.
  bool RecordAsReceived() const {
    const GameInfo* g = FindListedGame(kGameId);
    if (!g) return false;
    uint8_t now[kGameInfoSize];
    PackGameInfo(*g, now);
    return std::equal(now, now + kGameInfoSize, record_);
  }
  // The text of the modal box over the menu, empty when none is open.
  static std::string BoxText() {
    Window* box = WinModalWindow();
    for (WindowObject* c = box ? WinFirstChild(box) : nullptr; c; c = WinNextSibling(c))
      if (auto* l = dynamic_cast<Label*>(c)) return l->labelText;
    return "";
  }

  uint32_t made_ = 0;  // the CRC of the joiner's saved game
  std::string received_;
  uint8_t record_[kGameInfoSize] = {};
  bool computerPlayed_ = false;
  bool seatWaited_ = false;
};

// The received file holds Bea's turn-1 orders besides the record; whatever the record says of
// the computer seat, turn 0 is processed with every seat handed in, the same world is made, the
// received file comes back byte for byte (her orders kept), and no computer seat plays.
TEST_F(EmailRebuild, TheCreatorMakesTheSameWorldAndKeepsTheReceivedFile) {
  JoinAndHandIn();
  ASSERT_FALSE(HasFatalFailure());
  for (const uint8_t computer : {kTurnWaiting, kTurnHandedIn}) {
    SCOPED_TRACE(computer == kTurnWaiting ? "computer seat waiting" : "computer seat handed in");
    EditReceivedRecord([computer](GameInfo& g) { g.seats[2].turnStatus = computer; });
    Receive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(ReadTurnFile(kGameId, 0), 0);
    ASSERT_EQ(HasSeatCommandsForTurn(1, 1), 1) << "Bea's orders travel in the received file";
    ASSERT_TRUE(OpenAsCreator());
    EXPECT_TRUE(OnMap()) << BoxText();
    EXPECT_EQ(Host().GetCurrentPlayer(), 0);
    ASSERT_TRUE(FileExists(GameFile().c_str()));
    EXPECT_EQ(Crc32File(GameFile().c_str()), made_);
    EXPECT_TRUE(ReadWholeFile(TurnFile()) == received_) << "the received turn file was changed";
    EXPECT_TRUE(RecordAsReceived());
    EXPECT_FALSE(computerPlayed_);
    EXPECT_FALSE(seatWaited_) << "turn 0 is processed with every seat handed in";
    ReturnToSetupMenu("");
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }
}

// A world made here that is not the received one (other scenario data on this machine, or a
// record whose game CRC was changed on its way) ends once, at the menu with the reason; no game
// file is left and the received file and record stay as they came, for a later try.
TEST_F(EmailRebuild, AWorldThatDiffersEndsAtTheMenuWithTheReasonAndKeepsTheReceivedFiles) {
  const struct Case {
    const char* what;
    std::function<void()> differ;
  } cases[] = {
      {"the template's description differs here by one character",
       [] {
         std::string text = ReadWholeFile(GameDir() + "/" + kMultiplayerTemplate);
         const size_t at = text.find("ScenarioDescription: \"");
         ASSERT_NE(at, std::string::npos);
         text.insert(at + std::strlen("ScenarioDescription: \""), "A");
         WriteWholeFile(kMultiplayerTemplate, text);  // read before the game's directory
       }},
      {"one byte of the received game CRC changed",
       [] {
         std::vector<uint8_t> plain = PlainTurnFile();
         plain[kRecordAt + kCrcAt] ^= 0x01;
         WritePlainTurnFile(plain);
       }},
  };
  JoinAndHandIn();
  ASSERT_FALSE(HasFatalFailure());
  const std::string joined = ReadWholeFile(TurnFile());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteWholeFile(TurnFile(), joined);
    std::remove(kMultiplayerTemplate);
    c.differ();
    ASSERT_FALSE(HasFatalFailure());
    Receive();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(OpenAsCreator());
    EXPECT_TRUE(OnSetupScreen(2));
    EXPECT_EQ(BoxText(), IdText("GLF1"));
    EXPECT_FALSE(FileExists(GameFile().c_str()));
    EXPECT_TRUE(ReadWholeFile(TurnFile()) == received_) << "the received turn file was changed";
    EXPECT_TRUE(RecordAsReceived());
    // Made once: the menu stays, nothing is processed again.
    for (int i = 0; i < 200; ++i) {
      Frames(1);
      ASSERT_EQ(GetProcessState(), 0) << "frame " << i;
    }
    EXPECT_TRUE(OnSetupScreen(2));
    EXPECT_FALSE(FileExists(GameFile().c_str()));
    WinModalWindow()->Close();
    WinProcessCloseRequests();
  }
}

// The world made again before a seat is chosen (the received file opened from the list after a
// failed load sent the player back to the menu): the player's name in the network list stays.
TEST_F(EmailRebuild, AWorldMadeBeforeASeatIsChosenKeepsThePlayersName) {
  JoinAndHandIn();
  ASSERT_FALSE(HasFatalFailure());
  // The load fails: the template read here differs by one character, so the world differs.
  std::string text = ReadWholeFile(GameDir() + "/" + kMultiplayerTemplate);
  const size_t at = text.find("ScenarioDescription: \"");
  ASSERT_NE(at, std::string::npos);
  text.insert(at + std::strlen("ScenarioDescription: \""), "A");
  WriteWholeFile(kMultiplayerTemplate, text);
  Receive();
  ASSERT_FALSE(HasFatalFailure());
  const std::string name = GetNodeStatus(0).name;
  ASSERT_FALSE(name.empty());
  for (int attempt = 0; attempt < 2; ++attempt) {
    ChosenSeat() = -1;
    SetCurrentGame(FindListedGame(kGameId));
    OpenListedGame(kGameId);
    ASSERT_TRUE(FramesUntil([] { return GetProcessState() == 0 && OnSetupScreen(2); }));
    EXPECT_EQ(BoxText(), IdText("GLF1"));
    EXPECT_EQ(GetNodeStatus(0).name, name) << "attempt " << attempt;
    WinModalWindow()->Close();
    WinProcessCloseRequests();
  }
}

}  // namespace
