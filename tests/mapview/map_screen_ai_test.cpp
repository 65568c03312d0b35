// A seat handed to the computer ("Sys." before its name) plays its turn on the map screen: the
// entry starts the computer player, the unit pass steps it once a frame, and the finished turn
// is handed in, unless Alt is held; a seat taken back stops the computer at once.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ai/ai_driver.h"
#include "ai/root_goals.h"
#include "flow/turn_process.h"
#include "model/command_queue.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/hand_in_files.h"

namespace {

class MapScreenAiTest : public MapScreenTest {
 protected:
  static int32_t QueuedStates() {
    int32_t n = 0;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    for (uint8_t* r = *used ? buffer : nullptr; r; r = NextCommand(r))
      if (CommandKindOf(r) == kAiStateKind) ++n;
    return n;
  }
  // Frames until the computer player idles, at most 20.
  static int32_t FramesUntilIdle() {
    int32_t frames = 0;
    while (AiTurnState() != kAiIdle && frames < 20) {
      Frame();
      ++frames;
    }
    return frames;
  }
};

TEST_F(MapScreenAiTest, AHandedOverSeatEndsItsTurnUnlessAltIsHeld) {
  struct Case {
    uint8_t shiftFlags;
    bool handedIn;
  } const cases[] = {{kShiftAlt, false}, {0, true}};  // a hand-in rebuilds the model: last
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shiftFlags);
    SetSeatName(0, "Sys. Anna", kPlayerHuman);
    KbdSetShiftFlags(c.shiftFlags);
    ClearCommandQueue();
    SetCurrentPlayer(0);
    const HandInFiles files;
    ASSERT_TRUE(files.Ready());
    Enter();
    EXPECT_EQ(AiTurnState(), kAiPlanning);
    EXPECT_EQ(FramesUntilIdle(), 3);  // one pass, the colony step, the finish
    EXPECT_EQ(HandInFiles::HandedIn(0), c.handedIn);
    EXPECT_EQ(files.TurnFileRewritten(), c.handedIn);
    EXPECT_EQ(GetGameMode() == kMapScreenMode, !c.handedIn);
    if (!c.handedIn) { EXPECT_EQ(QueuedStates(), 1); }
    EXPECT_EQ(RootGoals().head, nullptr);
    if (GetGameMode() == kMapScreenMode) SetGameMode(0, 0);
  }
}

TEST_F(MapScreenAiTest, ASeatTakenBackStopsTheComputerAtOnce) {
  SetSeatName(0, "Sys. Anna", kPlayerHuman);
  SetCurrentPlayer(0);
  const HandInFiles files;
  ASSERT_TRUE(files.Ready());
  Enter();
  ASSERT_EQ(AiTurnState(), kAiPlanning);
  SetSeatName(0, "Anna", kPlayerHuman);
  for (int32_t i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(AiPassNumber(), 0);
  EXPECT_EQ(QueuedStates(), 0);
  EXPECT_FALSE(files.TurnFileRewritten());
  // The next seat's load leaves nothing of this one.
  LoadAiStateForPlayer(1);
  EXPECT_EQ(RootGoals().head, nullptr);
}

// A computer seat without the prefix is left to turn processing: the entry starts nothing.
TEST_F(MapScreenAiTest, AComputerSeatWithoutThePrefixIsNotStartedByTheEntry) {
  SetSeatName(0, "Robot", kPlayerComputer);
  Enter();
  EXPECT_EQ(AiTurnState(), kAiIdle);
}

}  // namespace
