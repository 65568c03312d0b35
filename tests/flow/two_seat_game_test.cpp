// A two-seat game played through the program on the headless backend: both people join a new
// network game on this machine, seat 1 ends its first turn, seat 0 sends seat 1 a note from the
// chat window and ends its turn through the end-turn question; after the turn is processed seat
// 0 ends its second turn and seat 1's turn opens with the message window on the note. The seat
// screen's frame is checked by its CRC (two_seat_golden.txt; U5_UPDATE_GOLDEN=1 rewrites it),
// and frames are saved as PNG images when U5_SAVE_FRAMES names a directory. Loading the game and
// saving it again writes the same bytes here and in a second process (the harness program).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/setup_menu.h"
#include "app/setup_screens.h"
#include "dialogs/chat.h"
#include "dialogs/message_window.h"
#include "dialogs/newspaper.h"
#include "dialogs/turn_menu.h"
#include "engine/crc32.h"
#include "engine/spinner.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "flow/game_list.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "model/host.h"
#include "model/model_state.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "tests/flow/net_fixture.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/frame_golden.h"
#include "tests/support/program_fixture.h"
#include "tests/support/small_game.h"

namespace {

constexpr int32_t kMultiplayerButtonId = 800;
constexpr char kNote[] = "Meet me at the river mouth";

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether a control under the object shows a text containing the part.
bool ShowsText(WindowObject* root, const std::string& part) {
  for (WindowObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling)
    if (UiText(c).find(part) != std::string::npos || ShowsText(c, part)) return true;
  return false;
}

class TwoSeatGame : public ProgramFixture {
 protected:
  static Button* SetupButton(int32_t id) {
    return dynamic_cast<Button*>(WinFindControl(CurrentSetupWindow(), id));
  }
  // The join screen: the seat's name typed over the proposed one and a free nation chosen.
  static void Join(const char* name, int32_t nation) {
    ASSERT_TRUE(OnSetupScreen(10));
    Window* w = CurrentSetupWindow();
    auto* field = dynamic_cast<EditField*>(WinFindControl(w, kSeatNameId));
    ASSERT_NE(field, nullptr) << UiDump(w);
    UiClickOn(field);
    UiKey(0, kScanEnd);
    while (!field->buffer.empty()) UiKey(kKeyBackspace);
    UiType(name);
    ASSERT_TRUE(UiChooseKey(WinFindControl(w, kSeatNationId), nation)) << UiDump(w);
    Click(FindButton(IdText("SWa1").c_str()));
  }
  // Ends the playing seat's turn through the end-turn question.
  static void EndTurnByQuestion() {
    // The turn's newspaper opens first from the second turn on: the player closes it.
    if (NewsWindow* news = CurrentNewsWindow()) {
      news->Close();
      WinProcessCloseRequests();
    }
    Key('e', 0x12);
    Window* ask = UiWindow(kEndTurnWindowId);
    ASSERT_NE(ask, nullptr);
    UiClickOn(UiFindByText(ask, IdText("DD21")));
    Frames(1);
  }
  FrameGolden golden_{SourceDir() + "/tests/flow/two_seat_golden.txt"};
};

TEST_F(TwoSeatGame, ANoteFromTheChatWindowOpensTheOtherSeatsNextTurn) {
  Start(kShiftLeft);
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));

  // A new network game for two people and no computer seat.
  Click(SetupButton(kMultiplayerButtonId));
  ASSERT_TRUE(OnSetupScreen(5));
  auto* humans = dynamic_cast<NumberSpinner*>(WinFindControl(CurrentSetupWindow(), kOptionRowId + 0));
  auto* computers = dynamic_cast<NumberSpinner*>(WinFindControl(CurrentSetupWindow(), kOptionRowId + 1));
  ASSERT_NE(humans, nullptr);
  ASSERT_NE(computers, nullptr);
  WinSpinSetValue(computers, computers->min);
  WinSpinSetValue(humans, 2);
  ASSERT_EQ(computers->value, 0);
  Click(FindButton(IdText("SWmb").c_str()));
  Join("Anna", 1);
  ASSERT_TRUE(OnSetupScreen(11));
  Frames(2);
  golden_.Check("seat_screen_one_missing");
  Click(FindButton(IdText("PS11").c_str()));
  Join("Bruno", 2);

  // The world is made behind screen 8; the second seat to join plays first.
  EXPECT_TRUE(FramesUntil([] { return OnSetupScreen(8); }));
  ASSERT_TRUE(ReachMap()) << "screen " << GetSetupScreen();
  GameInfo* game = CurrentGame();
  ASSERT_NE(game, nullptr);
  ASSERT_EQ(game->seatCount, 2);
  const uint32_t id = game->gameId;
  EXPECT_EQ(Host().GetCurrentPlayer(), 1);
  EXPECT_EQ(GetTurnCounter(), 1);
  EndTurnByQuestion();

  // Seat 1 has handed in: the seat screen lets seat 0 play.
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(11); }));
  Frames(2);
  golden_.Check("seat_screen_one_handed_in");
  Button* first = SetupButton(kSeatButtonId + 0);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsEnabled());
  Click(first);
  ASSERT_TRUE(ReachMap());
  EXPECT_EQ(Host().GetCurrentPlayer(), 0);

  // The note goes to seat 1 from the chat window.
  Key('c', 0x2E);
  Window* chat = UiWindow(kChatWindowId);
  ASSERT_NE(chat, nullptr);
  UiTypeInto(WinFindControl(chat, kChatFieldId), kNote);
  ASSERT_TRUE(UiChooseKey(WinFindControl(chat, kChatSeatChoiceId), 1)) << UiDump(chat);
  UiClickOn(UiFindByText(chat, IdText("dsse")));
  Frames(1);
  EXPECT_EQ(UiWindow(kChatWindowId), nullptr);
  EndTurnByQuestion();

  // Both have handed in: the turn is processed and seat 0's next turn is loaded.
  ASSERT_TRUE(FramesUntil([] { return OnMap() && GetTurnCounter() == 2; }));
  EXPECT_EQ(Host().GetCurrentPlayer(), 0);
  // The listed game follows the processed turn and its saved file.
  char gameFile[kGameFileNameSize], turnFile[kGameFileNameSize];
  MakeGameFileName(gameFile, ".GU5", id);
  MakeGameFileName(turnFile, ".TU5", id);
  const GameInfo* listed = CurrentGame();
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->gameId, id);
  EXPECT_EQ(listed->turn, 2);
  EXPECT_EQ(listed->crc, Crc32File(gameFile));
  EndTurnByQuestion();
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(11); }));
  Click(SetupButton(kSeatButtonId + 1));
  ASSERT_TRUE(ReachMap());
  EXPECT_EQ(Host().GetCurrentPlayer(), 1);
  Frames(2);

  // Seat 1's turn opens with the message window on the note.
  MessageWindow* messages = GetMessageWindow();
  ASSERT_NE(messages, nullptr);
  EXPECT_TRUE(ShowsText(messages, kNote)) << UiDump(messages);
  EXPECT_TRUE(ShowsText(messages, "Anna")) << UiDump(messages);
  FrameGolden::FrameCrc("two_seat_note");

  // Loading the game and saving it again gives the same bytes in this process, after the
  // play, as in another (the harness program) that does nothing else.
  std::filesystem::create_directory("resave");
  for (const char* file : {gameFile, turnFile}) std::filesystem::copy_file(file, std::string("resave/") + file);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", unsigned(id));
  const std::string command = std::string(TARVELON_HARNESS_PATH) + " --dir resave --resave " + hex +
                              " >resave.log 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << FileBytes("resave.log").data();
  ASSERT_EQ(ReadTurnFile(id, 0), 0);
  ASSERT_EQ(LoadGame(), 0);
  ASSERT_EQ(SaveGame(), 0);
  const std::vector<char> here = FileBytes(gameFile), there = FileBytes(std::string("resave/") + gameFile);
  ASSERT_FALSE(here.empty());
  EXPECT_EQ(here.size(), there.size());
  const auto differ = std::mismatch(here.begin(), here.end(), there.begin(), there.end());
  EXPECT_TRUE(differ.first == here.end() && differ.second == there.end())
      << "the saves differ from byte " << (differ.first - here.begin());
}

// A network game of two seats whose second player's program is lost before she hands in her
// turn: the seat screen tells the way on, this machine plays her turn and hands it in, and goes
// back to its own seat, which leaves hers free for her program; every order is in, so the turn is
// processed at once (no "Start without 1"), and this machine's next turn is its own seat's.
TEST_F(TwoSeatGame, ALostSeatsTurnPlayedHereIsHandedBackAndTheTurnGoesOn) {
  constexpr uint32_t kId = 0x0105EA70;
  Start(kShiftLeft);
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  GameInfo g = TwoHandedInSeatsGame(kId, "Letters", kGameTypeNetwork);
  ASSERT_FALSE(HasFailure());
  MergeListedGame(&g);
  SetCurrentGame(FindListedGame(kId));
  ChooseSeat(nullptr, 0);
  ASSERT_TRUE(ReachMap()) << "screen " << GetSetupScreen();
  ASSERT_EQ(GetTurnCounter(), 1);
  ASSERT_EQ(Host().GetCurrentPlayer(), 0);
  EndTurnByQuestion();
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(11); }));

  // Bea's program was on the network, playing her seat, and is lost.
  SerialStub stub;
  stub.Attach(TheNetLayer());
  ASSERT_EQ(NetOpen(kNetSerial), kNetSerial);
  NodeStatus bea{};
  bea.state = 2;
  bea.gameId = kId;
  bea.seat = 1;
  bea.turn = 1;
  bea.versionWord = GetVersionWord();
  std::snprintf(bea.name, sizeof bea.name, "%s", "Bea");
  SetNodeStatus(1, bea);
  NetDeliver(1, kNetNodeLeft, nullptr, 0);
  Frames(12);
  ASSERT_TRUE(OnSetupScreen(11));
  auto* line = dynamic_cast<Label*>(WinFindControl(CurrentSetupWindow(), kSeatStatusLineId));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->labelText, GetString(MakeStringId("SWgk")));

  // Her turn, played here and handed in.
  Click(SetupButton(kSeatButtonId + 1));
  ASSERT_TRUE(ReachMap());
  EXPECT_EQ(Host().GetCurrentPlayer(), 1);
  EndTurnByQuestion();
  Frames(1);
  EXPECT_EQ(GetNodeStatus(0).seat, 0) << "this machine is back on Ada's seat";
  EXPECT_EQ(FindNodeIndex(kId, 1), -1) << "no machine holds Bea's seat";
  ASSERT_TRUE(FramesUntil([] { return OnMap() && GetTurnCounter() == 2; })) << "screen " << GetSetupScreen();
  EXPECT_EQ(Host().GetCurrentPlayer(), 0);
  NetClose();
}

}  // namespace
