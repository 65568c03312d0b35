// The computer turn's state machine, the stuck detector, the state's way out as command 33 and
// back in through the seat's block, and who counts as computer-run.
#include "ai/ai_driver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "ai/ai_state.h"
#include "ai/ai_stream.h"
#include "ai/diplomacy_ai.h"
#include "ai/goal_classes.h"
#include "ai/goal_stream.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "engine/byte_order.h"
#include "flow/turn_process.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/players.h"
#include "platform/keyboard.h"
#include "tests/ai/world_model_fixture.h"
#include "tests/support/hand_in_files.h"
#include "tests/support/host_relays.h"

namespace {

constexpr ThingId kWalker = 10;

class AiDriverTest : public WorldModelTest {
 protected:
  void SetUp() override {
    WorldModelTest::SetUp();
    ClearAiState();
    AddSeat(0, 2, kPlayerComputer);
    AddSeat(1, 3, kPlayerHuman);
    std::strcpy(FindPlayer(0)->name, "Seat 1");
    std::strcpy(FindPlayer(1)->name, "Seat 2");
    ClearDiplomacyFlag();
    trace_.clear();
    passResults_.clear();
    settled_.clear();
  }
  void TearDown() override {
    EndAiTurnCleanup(0);
    WorldModelTest::TearDown();
  }

  // A step of seat 0's turn with steps that log themselves: each pass answers the next of
  // passResults_ (1 after the list), and each wait test the next of settled_ (true after the
  // list).
  static std::vector<std::string> trace_;
  static std::vector<int32_t> passResults_;
  static std::vector<bool> settled_;
  static void LoggedStep() {
    static const AiDriverSteps steps = {
        [](int32_t pass) {
          trace_.push_back("pass " + std::to_string(pass));
          const size_t i = size_t(pass - 1);
          return i < passResults_.size() ? passResults_[i] : 1;
        },
        [] { trace_.push_back("colony"); },
        [] {
          if (settled_.empty()) return true;
          const bool s = settled_.front();
          settled_.erase(settled_.begin());
          if (!s) trace_.push_back("wait");
          return s;
        }};
    StepAiTurnWith(0, steps);
  }

  // The commands of a kind in the queue, in order.
  static std::vector<uint8_t*> QueuedOfKind(uint8_t kind, int32_t* position = nullptr) {
    std::vector<uint8_t*> out;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    int32_t index = 0;
    for (uint8_t* r = *used ? buffer : nullptr; r; r = NextCommand(r), ++index)
      if (CommandKindOf(r) == kind) {
        if (position && out.empty()) *position = index;
        out.push_back(r);
      }
    return out;
  }
};
std::vector<std::string> AiDriverTest::trace_;
std::vector<int32_t> AiDriverTest::passResults_;
std::vector<bool> AiDriverTest::settled_;

// A pass runs only once the units have settled; the colony step follows a pass that answers 0
// or pass 31; then the state is sent and the driver idles.
TEST_F(AiDriverTest, StateMachine) {
  struct Case {
    const char* name;
    std::vector<bool> settled;
    std::vector<int32_t> passes;
    int32_t steps;
    std::vector<std::string> trace;
  } const cases[] = {
      {"one pass", {}, {0}, 3, {"pass 1", "colony"}},
      {"waits first", {false, false, true}, {1, 0}, 6, {"wait", "wait", "pass 1", "pass 2", "colony"}},
      {"waits between passes",
       {true, false, true, false, false, true},
       {1, 1, 0},
       8,
       {"pass 1", "wait", "pass 2", "wait", "wait", "pass 3", "colony"}},
  };
  for (const Case& c : cases) {
    trace_.clear();
    settled_ = c.settled;
    passResults_ = c.passes;
    LoadAiStateForPlayer(0);
    StartAiTurn(0);
    EXPECT_EQ(AiTurnState(), kAiPlanning);
    int32_t steps = 0;
    while (AiTurnState() != kAiIdle && steps < 100) {
      LoggedStep();
      ++steps;
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(trace_, c.trace) << c.name;
    EXPECT_EQ(QueuedOfKind(kCmdAiState).size(), 1u) << c.name;
    EXPECT_EQ(RootGoals().head, nullptr) << c.name;  // released at the end
    LoggedStep();  // idle: nothing more
    EXPECT_EQ(trace_, c.trace) << c.name;
  }
}

TEST_F(AiDriverTest, ThePlanningStopsAfterPass31) {
  LoadAiStateForPlayer(0);
  StartAiTurn(0);
  for (int32_t i = 0; i < 31; ++i) LoggedStep();
  EXPECT_EQ(AiPassNumber(), 31);
  EXPECT_EQ(AiTurnState(), kAiPlanning);
  LoggedStep();  // the 32nd settled step runs no pass
  EXPECT_EQ(AiTurnState(), kAiColonyStep);
  EXPECT_EQ(trace_.size(), 31u);
  EXPECT_EQ(trace_.back(), "pass 31");
  LoggedStep();
  EXPECT_EQ(trace_.back(), "colony");
  EXPECT_EQ(AiTurnState(), kAiFinishing);
}

// A seat taken back by a person stops at once; a new start clears the pass count.
TEST_F(AiDriverTest, ASeatNoLongerComputerRunStopsAtOnce) {
  LoadAiStateForPlayer(0);
  StartAiTurn(0);
  LoggedStep();
  LoggedStep();
  FindPlayer(0)->type = kPlayerHuman;
  for (int32_t i = 0; i < 5; ++i) LoggedStep();
  EXPECT_EQ(AiPassNumber(), 2);
  EXPECT_TRUE(QueuedOfKind(kCmdAiState).empty());
  StartAiTurn(0);
  EXPECT_EQ(AiPassNumber(), 0);
}

// A moving unit that stands on the same cell at six checks after the first (a check every
// tenth call) no longer holds the planning up; after pass 10 it also loses its moves.
TEST_F(AiDriverTest, StuckDetector) {
  struct Case {
    int32_t passesBefore;
    int32_t checks;  // checks on the same cell
    bool moves;      // the unit moves a cell between checks
    bool settled;
    bool movesZeroed;
  } const cases[] = {
      {0, 1, false, false, false},  {0, 6, false, false, false}, {0, 7, false, true, false},
      {10, 7, false, true, false},  {11, 6, false, false, false}, {11, 7, false, true, true},
      {11, 7, true, false, false},
  };
  Unit* unit = Soldier(kWalker, 5, 5);
  static const AiDriverSteps steps = {[](int32_t) { return 1; }, [] {}, AiUnitsSettled};
  for (const Case& c : cases) {
    const AiTurnCounter watch;
    unit->x = At(5) << 16;
    unit->movesLeft = 500;
    unit->unitFlags &= ~kUnitTravelling;
    LoadAiStateForPlayer(0);
    auto* order = new UnitOrder(1, OwnUnitNode(kWalker), kActMoveTo, PackCell(9, 5));
    AppendRootGoal(order);
    StartAiTurn(0);
    for (int32_t i = 0; i < c.passesBefore; ++i) StepAiTurnWith(0, steps);  // the unit still stands
    ASSERT_EQ(AiPassNumber(), c.passesBefore);
    unit->unitFlags |= kUnitTravelling;
    bool settled = false;
    for (int32_t check = 1; check <= c.checks; ++check) {
      if (c.moves) unit->x += kWorldUnitsPerCell << 16;
      settled = AiUnitsSettled();
      if (check == c.checks) continue;
      for (int32_t call = 0; call < kAiMoveCheckEvery - 1; ++call) {
        EXPECT_FALSE(AiUnitsSettled());
      }
    }
    EXPECT_EQ(settled, c.settled) << c.passesBefore << " " << c.checks;
    EXPECT_EQ(unit->movesLeft == 0, c.movesZeroed) << c.passesBefore << " " << c.checks;
    EXPECT_EQ(watch.stuck, c.settled ? 1 : 0) << "the host hears of a unit let go stuck";
    EndAiTurnCleanup(0);
  }
}

TEST_F(AiDriverTest, TwoSendsLeaveOneStateCommandInFront) {
  std::vector<uint8_t> other(size_t(GetCommandKindEntry(kCmdSpare9)->size), 0);
  SetCommandHeader(other.data(), kCmdSpare9, 0);
  // A turn after the first: the planner reads the map instead of planning the first landing.
  SetTurnNumber(2);
  LoadAiStateForPlayer(0);
  CreateRootGoals();
  auto* planner = reinterpret_cast<StrategicPlanner*>(RootGoals().head->value);
  planner->homeCell = PackCell(3, 3);
  SendAiStateMessage(0);
  ASSERT_EQ(QueueCommand(other.data()), kQueued);
  planner->homeCell = PackCell(4, 4);
  SendAiStateMessage(0);
  int32_t position = -1;
  const std::vector<uint8_t*> states = QueuedOfKind(kCmdAiState, &position);
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(position, 0);
  const uint8_t* record = states.front();
  EXPECT_EQ(CommandPlayerOf(record), 0);
  const int32_t length = GetLeS32(record + kAiStateLengthOffset);
  EXPECT_EQ(length, 72 + 2 + 137 + 2);
  const AiStateBlock* block = GetAiStateBlock(0);
  ASSERT_EQ(block->length, length);
  EXPECT_EQ(std::memcmp(block->data, record + kAiStateHeaderSize, size_t(length)), 0);
  EXPECT_EQ(GetLe16(block->data), kAiStreamVersion);
  EXPECT_EQ(GetLeS32(block->data + 72 + 2 + 13), PackCell(4, 4));

  // Not a computer seat: nothing is sent.
  RemoveCommandsOfKind(kCmdAiState);
  SendAiStateMessage(1);
  EXPECT_TRUE(QueuedOfKind(kCmdAiState).empty());
}

// The state sent at the end of a turn is what the next turn of the seat starts from.
TEST_F(AiDriverTest, TheStateSurvivesToTheNextTurn) {
  // A turn after the first: the planner reads the map instead of planning the first landing.
  SetTurnNumber(2);
  Soldier(kWalker, 5, 5);
  LoadAiStateForPlayer(0);
  StartAiTurn(0);
  auto* planner = reinterpret_cast<StrategicPlanner*>(RootGoals().head->value);
  planner->homeCell = PackCell(7, 8);
  AttachChild(planner, new UnitOrder(2, OwnUnitNode(kWalker), kActMoveTo, PackCell(9, 9)));
  GetStrategicRecord().trust[1] = 77;
  // The host hears of the turn's end once the state is queued and while the goals stand.
  struct EndWatch : AiHostRelay {
    void NoteAiTurnEnd(int32_t seat) override {
      ends.push_back(seat);
      statesQueued = QueuedOfKind(kCmdAiState).size();
      goalsStood = RootGoals().head != nullptr;
      AiHostRelay::NoteAiTurnEnd(seat);
    }
    std::vector<int32_t> ends;
    size_t statesQueued = 0;
    bool goalsStood = false;
  } watch;
  while (AiTurnState() != kAiIdle) StepAiTurn(0);
  EXPECT_EQ(RootGoals().head, nullptr);
  EXPECT_EQ(watch.ends, std::vector<int32_t>{0});
  EXPECT_EQ(watch.statesQueued, 1u);
  EXPECT_TRUE(watch.goalsStood);

  GetStrategicRecord().trust[1] = 5;
  LoadAiStateForPlayer(0);
  EXPECT_EQ(GetStrategicRecord().player, 0);
  EXPECT_EQ(GetStrategicRecord().trust[1], 77);
  ASSERT_EQ(ListCount(RootGoals().head), 2);
  auto* back = reinterpret_cast<StrategicPlanner*>(RootGoals().head->value);
  EXPECT_EQ(back->homeCell, PackCell(7, 8));
  ASSERT_NE(back->FirstChild(), nullptr);
  EXPECT_EQ(OwnUnitNode(kWalker)->currentGoal, back->FirstChild());
  StartAiTurn(0);  // keeps the loaded roots
  EXPECT_EQ(RootGoals().head->value, reinterpret_cast<intptr_t>(back));
}

// The finish hands in a "Sys." seat's turn only on the map screen: never during turn processing,
// with Alt held, or for a computer seat without the prefix. (The map screen's tests show the
// hand-in itself.)
TEST_F(AiDriverTest, TheFinishLeavesTheTurnWhereItMustNotEndIt) {
  struct ProcessingHost : RecordingHost {
    int32_t processing = 0;
    int32_t GetProcessState() override { return processing; }
  };
  struct Case {
    const char* name;
    uint8_t type;
    int32_t processing;
    uint8_t shiftFlags;
  } const cases[] = {
      {"Sys. Anna", kPlayerHuman, 1, 0},
      {"Sys. Anna", kPlayerComputer, 1, 0},
      {"Sys. Anna", kPlayerHuman, 0, kShiftAlt},
      {"Anna", kPlayerComputer, 0, 0},
  };
  ProcessingHost host;
  host.currentPlayer = 0;
  SetModelHost(&host);
  for (const Case& c : cases) {
    std::strcpy(FindPlayer(0)->name, c.name);
    FindPlayer(0)->type = c.type;
    host.processing = c.processing;
    KbdSetShiftFlags(c.shiftFlags);
    SetCurrentPlayer(0);
    const HandInFiles files;
    ASSERT_TRUE(files.Ready());
    LoadAiStateForPlayer(0);
    StartAiTurn(0);
    for (int32_t i = 0; i < 3; ++i) StepAiTurn(0);
    EXPECT_EQ(AiTurnState(), kAiIdle) << c.name;
    EXPECT_EQ(QueuedOfKind(kCmdAiState).size(), 1u) << c.name;
    EXPECT_FALSE(files.TurnFileRewritten()) << c.name << " " << c.processing;
  }
  KbdSetShiftFlags(0);
  SetModelHost(&host_);
}

TEST_F(AiDriverTest, WhoIsComputerRun) {
  struct Case {
    const char* name;
    uint8_t type;
    int32_t computer;
  } const cases[] = {
      {"Sys.x", kPlayerHuman, 1}, {"sys.x", kPlayerHuman, 0}, {"Sys", kPlayerHuman, 0},
      {"Sys. Anna", kPlayerHuman, 1}, {"SYS.x", kPlayerHuman, 0}, {"Anna", kPlayerComputer, 1},
      {"Anna", kPlayerHuman, 0},
  };
  for (const Case& c : cases) {
    std::strcpy(FindPlayer(1)->name, c.name);
    FindPlayer(1)->type = c.type;
    EXPECT_EQ(Host().IsComputerPlayer(1), c.computer) << c.name;
  }
}

// A block never filled decodes as version 0: the record keeps its reset values and no goal is
// read; the turn start then builds both roots.
TEST_F(AiDriverTest, AnEmptyBlockDecodesToTheResetRecord) {
  StrategicRecord& record = GetStrategicRecord();
  record.personality[2] = 99;
  record.trust[3] = 1;
  LoadAiStateForPlayer(0);
  StrategicRecord reset;
  ResetStrategicRecord(&reset);
  EXPECT_EQ(std::vector<int32_t>(record.personality, record.personality + 5),
            std::vector<int32_t>(reset.personality, reset.personality + 5));
  EXPECT_EQ(record.trust[3], reset.trust[3]);
  EXPECT_EQ(record.player, 0);
  EXPECT_EQ(RootGoals().head, nullptr);
  StartAiTurn(0);
  EXPECT_EQ(ListCount(RootGoals().head), 2);
}

// A version-1 stream carries only the reserved words; the personality stays at its reset.
TEST_F(AiDriverTest, AVersionOneStreamKeepsTheResetPersonality) {
  AiStateBlock* block = GetAiStateBlock(0);
  PutLe16(block->data, 1);
  PutLe32(block->data + 2, 0x01020304);
  PutLe16(block->data + 6, 7);
  PutLe32(block->data + 10, 44);  // read as the goal section's root count and beyond
  block->length = 30;
  LoadAiStateForPlayer(0);
  EXPECT_EQ(GetStrategicRecord().reserved, 0x01020304u);
  EXPECT_EQ(GetStrategicRecord().reservedHalves[0], 7);
  EXPECT_EQ(GetStrategicRecord().personality[0], 0);
  EXPECT_EQ(GetStrategicRecord().personality[3], 100);
}

// Reads stop at the block's length (at most 7,500): a stale tail is never parsed.
TEST_F(AiDriverTest, DecodingStopsAtTheBlocksLength) {
  LoadAiStateForPlayer(0);
  CreateRootGoals();
  SendAiStateMessage(0);
  AiStateBlock* block = GetAiStateBlock(0);
  const int32_t full = block->length;
  struct Case {
    int32_t length;
    int32_t roots;
    int32_t count;
  } const cases[] = {{full, 2, full}, {72, 0, 74}, {-1, 0, 74}, {9000, 2, full}, {0, 0, 74}};
  for (const Case& c : cases) {
    block->length = c.length;
    DestroyRootGoals();
    // Version 0 past the length: the strategic record reads its reserved words only.
    const int32_t count = DecodeAiState(block);
    EXPECT_EQ(ListCount(RootGoals().head), c.roots) << c.length;
    if (c.length == full) {
      EXPECT_EQ(count, c.count);
    }
  }
}

// The diplomacy flag updates the attitudes only of the seat it was set for.
TEST_F(AiDriverTest, TheDiplomacyFlagBelongsToItsSeat) {
  struct Case {
    std::vector<int32_t> turnStarts;  // seats whose turn start ran, in order, before seat 0 loads
    bool updated;
  } const cases[] = {{{1}, false}, {{0}, true}, {{0, 1}, false}, {{}, false}};
  for (const Case& c : cases) {
    ClearDiplomacyFlag();
    for (int32_t seat : c.turnStarts) {
      RunDiplomacyAiForCurrentPlayer(seat);
      if (seat != c.turnStarts.back()) LoadAiStateForPlayer(seat);
    }
    LoadAiStateForPlayer(0);
    // The update loads the nation's personality over the reset one.
    EXPECT_EQ(GetStrategicRecord().personality[0] != 0, c.updated) << c.turnStarts.size();
    EXPECT_EQ(DiplomacyFlagSeat(), -1);
  }
}

}  // namespace
