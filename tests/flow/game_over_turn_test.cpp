// A turn handed in after the game has ended, as the program lets a player do it: the game alone
// against two computer seats ends at its turn limit, its player leaves the seat through the
// options window on the finished game's map (which hands the turn in), and opens the game again.
// The computer seats' turns of that processing must end, so the turn ends and the program goes
// on.
#include <gtest/gtest.h>

#include "app/options_dialog.h"
#include "engine/buttons.h"
#include "engine/window.h"
#include "model/model_state.h"
#include "platform/clock.h"
#include "tests/flow/program_games.h"

namespace {

constexpr uint32_t kGameId = 0x0E3A2400;

class GameOverTurn : public ProgramGames {};

TEST_F(GameOverTurn, ATurnHandedInAfterTheEndIsProcessedToItsEnd) {
  GameInfo g = Record(kGameId, kGameTypeLocal, 1, 2);
  g.settings.turnLimit = 1;
  Play(g, 2);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(OpenWithSeatZero(kGameId));
  ASSERT_TRUE(OnMap());
  ASSERT_TRUE(IsGameOver());
  ASSERT_EQ(CurrentGame()->seats[0].turnStatus, kTurnWaiting);
  Key('o', 0x18);
  ASSERT_NE(FindOptionsDialog(), nullptr);
  Click(FindButton(IdText("PS24").c_str()));
  Click(FindButton(IdText("PS23").c_str()));
  ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  ASSERT_EQ(FindListedGame(kGameId)->seats[0].turnStatus, kTurnHandedIn);
  // Opened again: the turn is processed, the computer seats' turns end on a finished game. (The
  // clock moves on every read, so that a computer seat's play that cannot end gives the frame
  // back, as the real clock does.)
  ClockSetTickOnRead(true);
  SetCurrentGame(FindListedGame(kGameId));
  ChooseSeat(nullptr, 0);
  EXPECT_TRUE(FramesUntil([] { return GetProcessState() == 0 && (OnMap() || OnSetupScreen(2)); }))
      << "phase " << ProcessPhase() << ", computer seat " << ComputerSeatInPlay();
  EXPECT_EQ(FindListedGame(kGameId)->turn, 3);
  ClockSetTickOnRead(false);
}

}  // namespace
