// The turn menu, its questions and the hand-over of a seat to the computer.
#include "dialogs/turn_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/frame.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/handle_file.h"
#include "engine/options.h"
#include "flow/file_transfer.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/turn_process.h"
#include "model/model_state.h"
#include "model/unit.h"
#include "tests/support/dialog_fixture.h"
#include "tests/support/hand_in_files.h"
#include "tests/support/harness.h"
#include "tests/support/held_transfer.h"

namespace {

class TurnMenuTest : public DialogFixture {
 protected:
  // Each test starts with the game not over, the end-turn prompt on and seat 0 named Anna.
  void SetUp() override {
    DialogFixture::SetUp();
    SetGamePhase(0);
    SetOption(kOptEndTurnPrompt, 1);
    OpenGame("Anna");
  }
  void TearDown() override {
    // The hand-in files go first, then the held transfer is released and the phase reset.
    files_.reset();
    ReleaseFileTransfer();
    SetGamePhase(0);
    DialogFixture::TearDown();
  }
  // Seat 0 plays, with a unit whose orders a kept turn writes into the turn file, in a game
  // whose files a hand-in goes through.
  void OpenGame(const char* name) {
    // Drops the earlier files before the seat is set up again, then builds new ones that must be
    // ready.
    files_.reset();
    SetCurrentPlayer(0);
    AddNamedSeat(0, name);
    AddUnitFor(0, 0);
    files_.emplace();
    ASSERT_TRUE(files_->Ready());
  }
  // What became of the seat's turn: "handed in", "kept" (the turn file holds its orders and the
  // turn stays open) or "" (left alone).
  std::string Turn() const {
    // A hand-in counts before a rewritten turn file.
    if (HandInFiles::HandedIn(0)) return "handed in";
    return files_->TurnFileRewritten() ? "kept" : "";
  }
  std::optional<HandInFiles> files_;
};

TEST_F(TurnMenuTest, TheEndTurnQuestionIsAskedOnlyOfAPersonWithThePromptOn) {
  EchoStrings echo;
  const struct {
    const char* name;
    int32_t prompt;
    bool asked;
  } cases[] = {{"Anna", 1, true}, {"Anna", 0, false}, {"Sys. Anna", 1, false}, {"Sys. Anna", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " prompt " + std::to_string(c.prompt));
    // Windows and game mode are reset for each case, so a question left open by one cannot answer
    // the next.
    WinResetAll();
    SetGameMode(0, 0);
    OpenGame(c.name);
    SetOption(kOptEndTurnPrompt, c.prompt);
    TurnMenuAction(nullptr, kTurnEndAsk);
    Window* ask = UiWindow(kEndTurnWindowId);
    ASSERT_EQ(ask != nullptr, c.asked);
    if (!c.asked) {
      // Without a question the turn is handed in at once and the game goes to mode 2, the menu.
      EXPECT_EQ(Turn(), "handed in");
      EXPECT_EQ(GetGameMode(), 2);
      continue;
    }
    EXPECT_EQ(WinModalWindow(), ask);
    EXPECT_NE(UiFindByText(ask, "MC35"), nullptr) << UiDump(ask);
    // Cancel leaves the turn and the mode as they were.
    UiClickOn(UiFindByText(ask, "CANC"));
    UiStep();
    EXPECT_EQ(UiWindow(kEndTurnWindowId), nullptr);
    EXPECT_EQ(Turn(), "");
    EXPECT_NE(GetGameMode(), 2);

    TurnMenuAction(nullptr, kTurnEndAsk);
    // DD21 confirms the end of the turn.
    UiClickOn(UiFindByText(UiWindow(kEndTurnWindowId), "DD21"));
    EXPECT_EQ(Turn(), "handed in");
    EXPECT_EQ(GetGameMode(), 2);
  }
}

TEST_F(TurnMenuTest, SuspendAndLeaveGoBackToTheMenu) {
  EchoStrings echo;
  // Suspending keeps the turn: its orders go into the turn file.
  TurnMenuAction(nullptr, kTurnSuspend);
  EXPECT_EQ(Turn(), "kept");
  EXPECT_EQ(GetGameMode(), 2);

  SetGameMode(0, 0);
  OpenGame("Anna");
  TurnMenuAction(nullptr, kTurnLeaveAsk);
  Window* ask = UiWindow(kLeaveWindowId);
  ASSERT_NE(ask, nullptr);
  EXPECT_NE(UiFindByText(ask, "PS17"), nullptr);
  // Leaving after DD21 neither hands in nor writes the turn file.
  UiClickOn(UiFindByText(ask, "DD21"));
  EXPECT_EQ(Turn(), "");
  EXPECT_EQ(GetGameMode(), 2);
}

TEST_F(TurnMenuTest, AfterTheGameIsOverEveryActionReturnsToTheMenu) {
  SetGamePhase(kGamePhaseOver);
  // Once the game is over, actions 0 to 8 each return 1, go to mode 2 and open no question.
  for (int32_t action = 0; action <= 8; ++action) {
    SetGameMode(0, 0);
    EXPECT_EQ(TurnMenuAction(nullptr, action), 1) << action;
    EXPECT_EQ(GetGameMode(), 2) << action;
    for (int32_t id : {kEndTurnWindowId, kLeaveWindowId, kSaveWindowId})
      EXPECT_EQ(UiWindow(id), nullptr) << action;
  }
  EXPECT_EQ(Turn(), "");
}

TEST_F(TurnMenuTest, NothingHappensWhileAFileTransferRuns) {
  // While a transfer is held, every kind returns 0 and leaves the mode unchanged.
  HoldFileTransfer();
  for (int32_t kind : {-1, 0, 1, 7}) {
    SetGameMode(0, 0);
    EXPECT_EQ(EndPlayerTurn(kind), 0) << kind;
    EXPECT_EQ(GetGameMode(), 0) << kind;
  }
  EXPECT_EQ(Turn(), "");
  ReleaseFileTransfer();
  // Once released, the kind itself comes back; kind 5 neither hands in nor keeps the turn.
  EXPECT_EQ(EndPlayerTurn(5), 5);
  EXPECT_EQ(Turn(), "");
}

TEST_F(TurnMenuTest, SavingCopiesTheGameUnderTheEnteredNameAndANewId) {
  ScratchDir scratch;
  SetGameName("Old Harbour");
  SetSaveSerial(0x1234);
  // The game's turn file: its description record between the head and the end chunk.
  char file[kGameFileNameSize];
  MakeGameFileName(file, ChunkTagName(kExtTurn), 0x1234);
  // A scrambled turn file with the game chunk, the description record and the done chunk.
  const int32_t h = FileOpen(file, kFileWrite | kFileScrambled);
  ASSERT_GE(h, 0);
  GameInfo info{};
  info.gameId = 0x1234;
  std::snprintf(info.name, sizeof info.name, "Old Harbour");
  uint8_t raw[kGameInfoSize];
  PackGameInfo(info, raw);
  ASSERT_EQ(WriteChunkById(h, kTagGam, 0, nullptr), 0);
  ASSERT_EQ(WriteChunkById(h, kTagGameInfo, kGameInfoSize, raw), 0);
  ASSERT_EQ(WriteChunkById(h, kTagDone, 0, nullptr), 0);
  ASSERT_EQ(FileClose(h), 0);
  // Each typed name, the empty one included, becomes the copy's name.
  for (const char* typed : {"", "Copy"}) {
    SCOPED_TRACE(typed);
    ClearGameList();
    TurnMenuAction(nullptr, kTurnSaveAsk);
    Window* ask = UiWindow(kSaveWindowId);
    ASSERT_NE(ask, nullptr);
    EditField* field = nullptr;
    for (WindowObject* o = ask->firstChild; o; o = o->nextSibling)
      if (auto* e = dynamic_cast<EditField*>(o)) field = e;
    ASSERT_NE(field, nullptr) << UiDump(ask);
    // The field starts on the current game name.
    EXPECT_EQ(field->buffer, "Old Harbour");
    field->buffer = typed;
    UiClickOn(UiFindByText(ask, GetString(MakeStringId("SPD6"))));
    UiStep();
    EXPECT_EQ(UiWindow(kSaveWindowId), nullptr);
    // The copy is listed under the typed name and a new id, and its turn file exists.
    ASSERT_EQ(ListedGameCount(), 1);
    const GameInfo* copy = ListedGameAt(0);
    EXPECT_STREQ(copy->name, typed);
    // The copy gets a new nonzero id, while the running game keeps its serial and name.
    EXPECT_NE(copy->gameId, 0x1234u);
    EXPECT_NE(copy->gameId, 0u);
    MakeGameFileName(file, ChunkTagName(kExtTurn), copy->gameId);
    EXPECT_TRUE(FileExists(file));
    EXPECT_EQ(GetSaveSerial(), 0x1234u);
    EXPECT_STREQ(GetGameName(), "Old Harbour");
  }
  ClearGameList();
}

// The save question holds its name field inside itself: nothing of it is drawn beside the
// window, where it would stay on the map once the window is gone.
TEST_F(TurnMenuTest, TheSaveQuestionDrawsNothingOutsideItsWindow) {
  TurnMenuAction(nullptr, kTurnSaveAsk);
  Window* ask = UiWindow(kSaveWindowId);
  ASSERT_NE(ask, nullptr);
  const int width = RectWidth(ask->rect), height = RectHeight(ask->rect);
  // Child rects are relative to the window, so each must lie between 0 and its width and end above
  // its height.
  for (WindowObject* o = ask->firstChild; o; o = o->nextSibling) {
    EXPECT_GE(o->rect.x1, 0) << UiDump(ask);
    EXPECT_LE(o->rect.x2, width) << UiDump(ask);
    EXPECT_LE(o->rect.y2, height) << UiDump(ask);
  }
  // An 80-pixel strip right of the window; a full redraw must leave its checksum unchanged.
  const Rect beside{ask->rect.x2, ask->rect.y1, int16_t(ask->rect.x2 + 80), ask->rect.y2};
  const uint32_t before = UiRegionCrc(kBackSurface, beside);
  WinInvalidateAll();
  WinUpdateAll();
  WinDrawAll(kBackSurface);
  EXPECT_EQ(UiRegionCrc(kBackSurface, beside), before);
}

TEST_F(TurnMenuTest, HandingOverAndTakingBackRestoresTheNameAndTurnsTheButton) {
  // The marked unit of seat 0 loses kUnitStaysAuto on hand-over, while seat 1's unit keeps it.
  Unit* marked = AddUnitFor(0, kUnitStaysAuto | kUnitHasOrders);
  Unit* other = AddUnitFor(1, kUnitStaysAuto);
  Window* panel = WinNewWindow(0, 0, 200, 100, 215, 0, NoCloseFn());
  WinSetId(panel, kStatusPanelId);
  WinSetId(WinAddLabel(panel, "Anna", 3, 239, 0, 0, 100), kStatusNameLabelId);
  // A user of 1 hands the seat over and 0 takes it back; each press flips user and label and
  // returns 1.
  Button* button = WinAddTextButton(panel, "", 0, 40, 100, ToggleComputerControl, 1);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(button->action(button, button->user), 1);
    // Handing over puts "Sys. " before the name, both for the seat and on the panel label.
    EXPECT_STREQ(GetPlayerName(0), "Sys. Anna");
    EXPECT_EQ(UiText(WinFindControl(panel, kStatusNameLabelId)), "Sys. Anna");
    EXPECT_EQ(button->label, GetString(MakeStringId("MSCG")));
    EXPECT_EQ(button->user, 0);
    EXPECT_EQ(marked->unitFlags, kUnitHasOrders);
    EXPECT_EQ(other->unitFlags, kUnitStaysAuto);
    EXPECT_EQ(button->action(button, button->user), 1);
    EXPECT_STREQ(GetPlayerName(0), "Anna");
    EXPECT_EQ(button->label, GetString(MakeStringId("MSCH")));
    EXPECT_EQ(button->user, 1);
  }
  std::vector<std::string> names;
  // Each toggle queues one command whose body begins with the new name as a NUL-terminated string.
  for (const QueuedCommand& c : QueuedCommands())
    names.emplace_back(reinterpret_cast<const char*>(c.body.data()));
  EXPECT_EQ(names, (std::vector<std::string>{"Sys. Anna", "Anna", "Sys. Anna", "Anna"}));
  // Without the status panel only the button turns.
  WinResetAll();
  // Without the panel the call returns 0 but still renames the seat.
  EXPECT_EQ(ToggleComputerControl(nullptr, 1), 0);
  EXPECT_STREQ(GetPlayerName(0), "Sys. Anna");
}

TEST_F(TurnMenuTest, ALongNameIsCutToTheCommandsField) {
  const std::string name(30, 'n');
  AddNamedSeat(0, name.c_str());
  ToggleComputerControl(nullptr, 1);
  // The name is cut to 24 characters and "Sys. " put before it.
  const std::string handed = "Sys. " + name.substr(0, 24);
  EXPECT_EQ(GetPlayerName(0), handed);
  ToggleComputerControl(nullptr, 0);
  EXPECT_EQ(GetPlayerName(0), name.substr(0, 24));  // the cut characters are lost
}

}  // namespace
