#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/command_table.h"
#include "model/model_state.h"
#include "model_fixture.h"

namespace {
using Record = std::vector<uint8_t>;

// A record of a kind with the table's size (kind 33: a data length), tagged in its body.
Record MakeRecord(uint8_t kind, int32_t player, uint16_t tag = 0, int32_t aiLength = 0) {
  const int32_t size = kind == kCmdAiState ? aiLength + 8 : GetCommandKindEntry(kind)->size;
  Record r(size_t(size), 0);
  SetCommandHeader(r.data(), kind, player);
  if (kind == kCmdAiState) {
    PutLe32(r.data() + 4, uint32_t(aiLength));
  } else if (size >= 6) {
    PutLe16(r.data() + 4, tag);
  }
  return r;
}

uint16_t TagOf(const uint8_t* record) { return GetLe16(record + 4); }

// Every record of the queue, in order, as (player, tag).
std::vector<std::pair<int32_t, int32_t>> QueueContents() {
  std::vector<std::pair<int32_t, int32_t>> out;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  for (uint8_t* r = *used ? buffer : nullptr; r; r = NextCommand(r))
    out.emplace_back(CommandPlayerOf(r), TagOf(r));
  return out;
}

uint8_t* FindTag(uint16_t tag) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  for (uint8_t* r = *used ? buffer : nullptr; r; r = NextCommand(r))
    if (CommandKindOf(r) == kCmdSpare9 && TagOf(r) == tag) return r;
  return nullptr;
}

// Handlers for kind 9 that record what they see and edit the queue on cue.
std::vector<std::pair<int32_t, int32_t>> gSeen;  // (phase, tag)
int32_t Recorder(int32_t phase, uint8_t* record) {
  gSeen.emplace_back(phase, TagOf(record));
  return 0;
}
int32_t Editor(int32_t phase, uint8_t* record) {
  const uint16_t tag = TagOf(record);
  gSeen.emplace_back(phase, tag);
  if (phase != kPhaseTurnUpdate) return 0;
  if (tag == 2) RemoveCommand(record);      // itself
  if (tag == 3) RemoveCommand(FindTag(1));  // one that ran before
  if (tag == 4) RemoveCommand(FindTag(6));  // one still to run
  if (tag == 5) {
    Record front = MakeRecord(kCmdSpare9, 0, 9);
    QueueCommandFirst(front.data());
  }
  if (tag == 7) RemoveCommandsOfKind(kCmdSpare9);
  return 0;
}

// Removes the record right behind its own, and the last record from the one before it.
int32_t NextRemover(int32_t phase, uint8_t* record) {
  const uint16_t tag = TagOf(record);
  gSeen.emplace_back(phase, tag);
  if (phase == kPhaseTurnUpdate && tag == 1) RemoveCommand(FindTag(2));
  if (phase == kPhaseTurnUpdate && tag == 4) RemoveCommand(FindTag(5));
  return 0;
}

class CommandQueueTest : public ModelTest {
 protected:
  void TearDown() override {
    SetCommandHandler(kCmdSpare9, saved_);
    gSeen.clear();
    ModelTest::TearDown();
  }
  // Queues kind-33 records until exactly `bytes` are used.
  void FillTo(int32_t bytes) {
    int32_t remaining = bytes - GetCommandQueueUsed();
    while (remaining > 0) {
      const int32_t size = remaining > 7508 ? std::min(7508, remaining - 8) : remaining;
      ASSERT_GE(size, 8);
      Record r = MakeRecord(kCmdAiState, 0, 0, size - 8);
      ASSERT_EQ(QueueCommand(r.data()), kQueued);
      remaining -= size;
    }
  }
  CommandHandler saved_ = GetCommandKindEntry(kCmdSpare9)->handler;
};

TEST_F(CommandQueueTest, TheBufferNeverFillsCompletely) {
  struct Case {
    int32_t used;
    int32_t expected;
  };
  for (const Case c : {Case{300000 - 33, kQueueFull}, Case{300000 - 34, kQueued}}) {
    ClearCommandQueue();
    FillTo(c.used);
    Record r = MakeRecord(kCmdUnitState, 0);
    EXPECT_EQ(QueueCommand(r.data()), c.expected) << c.used;
    EXPECT_EQ(QueueCommandFirst(r.data()), c.expected == kQueued ? kQueueFull : kQueueFull);
    EXPECT_EQ(GetCommandQueueUsed(), c.expected == kQueued ? 299999 : c.used);
  }
}

TEST_F(CommandQueueTest, OnlyThePlayingSeatQueuesAtTheEnd) {
  host_.currentPlayer = 2;
  Record other = MakeRecord(kCmdSpare9, 3, 1);
  EXPECT_EQ(QueueCommand(other.data()), kQueueOtherSeat);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  Record own = MakeRecord(kCmdSpare9, 2, 2);
  EXPECT_EQ(QueueCommand(own.data()), kQueued);
  EXPECT_EQ(QueueCommandFirst(other.data()), kQueued);  // no seat test at the front
  host_.currentPlayer = -1;
  Record native = MakeRecord(kCmdSpare9, kNativeOwner, 3);
  EXPECT_EQ(QueueCommand(native.data()), kQueued);
  EXPECT_EQ(QueueContents(), (std::vector<std::pair<int32_t, int32_t>>{{3, 1}, {2, 2}, {10, 3}}));
}

// The seat test reads the stored playing seat, not the seat the game consults: during turn
// processing the consulted seat is 0 while no seat plays, and every seat's records go in.
class SeatsHost : public RecordingHost {
 public:
  int32_t stored = -1;
  int32_t GetPlayingSeat() override { return stored; }
};

TEST_F(CommandQueueTest, TheSeatTestReadsTheStoredPlayingSeat) {
  SeatsHost seats;
  SetModelHost(&seats);
  struct Case {
    int32_t consulted, stored, player, result;
  };
  const Case cases[] = {
      {0, -1, 4, kQueued},         // processing: a route cleared for seat 4
      {0, -1, 6, kQueued},         // a new game's arrivals for seat 6
      {2, 2, 2, kQueued},          // a seat that plays queues its own
      {2, 2, 4, kQueueOtherSeat},  // and nothing of another seat
      {0, 0, 1, kQueueOtherSeat},
  };
  for (const Case& c : cases) {
    seats.currentPlayer = c.consulted;
    seats.stored = c.stored;
    Record r = MakeRecord(kCmdSpare9, c.player, 1);
    EXPECT_EQ(QueueCommand(r.data()), c.result) << c.stored << " " << c.player;
  }
  SetModelHost(&host_);
}

TEST_F(CommandQueueTest, QueueingStampsAndRunsPhaseOneOnTheCopy) {
  SetCommandHandler(kCmdSpare9, Recorder);
  SetTurnCounter(77);
  Record r = MakeRecord(kCmdSpare9, 0, 5);
  EXPECT_EQ(QueueCommand(r.data()), kQueued);
  EXPECT_EQ(CommandStampOf(r.data()), 77);
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  EXPECT_EQ(*used, 16);
  EXPECT_EQ(CommandStampOf(buffer), 77);
  EXPECT_EQ(gSeen, (std::vector<std::pair<int32_t, int32_t>>{{1, 5}}));
  Record bad = MakeRecord(kCmdSpare9, 0, 6);
  bad[0] = 50;
  EXPECT_EQ(QueueCommand(bad.data()), kQueueBadRecord);
  EXPECT_EQ(*used, 16);
}

TEST_F(CommandQueueTest, SortIsStableBySeatThenOtherPlayersInQueueOrder) {
  const int32_t players[] = {3, 10, 0, 3, 8, -1};
  for (uint16_t i = 0; i < 6; ++i) {
    Record r = MakeRecord(kCmdSpare9, players[i], uint16_t(i + 1));
    ASSERT_EQ(QueueCommand(r.data()), kQueued);
  }
  SortCommands();
  EXPECT_EQ(QueueContents(), (std::vector<std::pair<int32_t, int32_t>>{
                                 {0, 3}, {3, 1}, {3, 4}, {10, 2}, {8, 5}, {-1, 6}}));
  EXPECT_EQ(GetCommandQueueUsed(), 6 * 16);
}

TEST_F(CommandQueueTest, SortOfMoreThanHalfTheBuffer) {
  const int32_t count = 5000;
  for (int32_t i = 0; i < count; ++i) {
    Record r = MakeRecord(kCmdUnitState, (i * 7) % 9, uint16_t(i));
    ASSERT_EQ(QueueCommand(r.data()), kQueued);
  }
  ASSERT_EQ(GetCommandQueueUsed(), count * 33);
  SortCommands();
  const auto contents = QueueContents();
  ASSERT_EQ(contents.size(), size_t(count));
  for (size_t i = 1; i < contents.size(); ++i) {
    const int32_t groupA = std::min(contents[i - 1].first, 7);
    const int32_t groupB = std::min(contents[i].first, 7);
    ASSERT_LE(groupA, groupB) << i;
    if (groupA == groupB) {
      ASSERT_LT(contents[i - 1].second, contents[i].second) << i;
    }
  }
}

TEST_F(CommandQueueTest, FrontQueueingAndKindThirtyThreeSizes) {
  Record a = MakeRecord(kCmdSpare9, 0, 1);
  QueueCommand(a.data());
  Record ai = MakeRecord(kCmdAiState, 0, 0, 100);
  EXPECT_EQ(GetCommandSize(ai.data()), 108);
  EXPECT_EQ(QueueCommandFirst(ai.data()), kQueued);
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  EXPECT_EQ(*used, 108 + 16);
  EXPECT_EQ(CommandKindOf(buffer), kCmdAiState);
  EXPECT_EQ(NextCommand(buffer), buffer + 108);
  EXPECT_TRUE(IsFrontQueuedKind(kCmdSetIdCounter) && IsFrontQueuedKind(kCmdSetMapView) &&
              IsFrontQueuedKind(kCmdAiState) && IsFrontQueuedKind(kCmdSetTurnTime));
  EXPECT_FALSE(IsFrontQueuedKind(kCmdExplore));
}

TEST(CommandSize, ByKind) {
  struct Case {
    uint8_t kind;
    int32_t aiLength;
    int32_t size;
  };
  const Case cases[] = {{0, 0, 4},       {1, 0, 54},      {16, 0, 817},  {33, 0, 8},
                        {33, 100, 108},  {33, 7500, 7508}, {33, 7501, 0}, {33, -1, 0},
                        {49, 0, 124},    {50, 0, 0},       {255, 0, 0}};
  for (const Case& c : cases) {
    uint8_t r[12] = {c.kind, 0, 0, 0};
    PutLe32(r + 4, uint32_t(c.aiLength));
    EXPECT_EQ(GetCommandSize(r), c.size) << int(c.kind) << " " << c.aiLength;
  }
}

TEST_F(CommandQueueTest, RemoveAndWalk) {
  for (uint16_t tag = 1; tag <= 3; ++tag) {
    Record r = MakeRecord(kCmdSpare9, 0, tag);
    QueueCommand(r.data());
  }
  Record outside = MakeRecord(kCmdSpare9, 0, 1);
  EXPECT_EQ(RemoveCommand(outside.data()), 1);
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  EXPECT_EQ(RemoveCommand(buffer + *used), 1);
  EXPECT_EQ(RemoveCommand(buffer + 16), 0);
  EXPECT_EQ(QueueContents(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 3}}));
  EXPECT_EQ(NextCommand(buffer + 16), nullptr);  // the last record
  // A record of no size ends every walk.
  buffer[16] = 60;
  EXPECT_EQ(NextCommand(buffer), buffer + 16);
  EXPECT_EQ(NextCommand(buffer + 16), nullptr);
  EXPECT_EQ(RemoveCommand(buffer + 16), 1);
  ClearCommandQueue();
  EXPECT_EQ(*used, 0);
  EXPECT_EQ(buffer[0], 0);
  EXPECT_EQ(RunCommandHandler(1, outside.data() + 0), 0);
  outside[0] = 50;
  EXPECT_EQ(RunCommandHandler(1, outside.data()), -1);
}

// The turn files write the buffer directly; a kind-33 record cut short at the very end of a
// full buffer must end every walk without its length word being read.
TEST_F(CommandQueueTest, AStateHeaderCutShortAtTheEndEndsEveryWalk) {
  const CommandHandler nop = SetCommandHandler(kCmdNop, Recorder);
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  const int32_t cut = kCommandQueueBytes - 4;  // 74,999 four-byte records, then 4 bytes of 33
  for (int32_t at = 0; at < cut; at += 4) SetCommandHeader(buffer + at, kCmdNop, 0);
  SetCommandHeader(buffer + cut, kCmdAiState, 0);
  *used = kCommandQueueBytes;
  EXPECT_EQ(NextCommand(buffer + cut - 4), buffer + cut);
  EXPECT_EQ(NextCommand(buffer + cut), nullptr);
  EXPECT_EQ(RemoveCommand(buffer + cut), 1);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(gSeen.size(), size_t(cut / 4));  // every whole record ran, the cut one did not
  SetCommandHandler(kCmdNop, nop);
}

TEST_F(CommandQueueTest, RemoveCommandsOfKindKeepsTheOthersInOrder) {
  RemoveCommandsOfKind(kCmdSpare9);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  for (uint16_t tag = 1; tag <= 6; ++tag) {
    Record r = MakeRecord(tag % 2 ? kCmdSpare9 : kCmdUnitState, 0, tag);
    QueueCommand(r.data());
  }
  RemoveCommandsOfKind(kCmdSpare9);
  EXPECT_EQ(QueueContents(), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 4}, {0, 6}}));
  RemoveCommandsOfKind(kCmdUnitState);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
}

TEST_F(CommandQueueTest, HandlersMayEditTheQueueWhileItRuns) {
  SetCommandHandler(kCmdSpare9, Editor);
  for (uint16_t tag = 1; tag <= 8; ++tag) {
    Record r = MakeRecord(kCmdSpare9, 0, tag);
    QueueCommand(r.data());
  }
  gSeen.clear();
  RunCommands(kPhaseTurnUpdate);
  // 6 was removed before it ran, 9 was put in front of the walk (its phase 1 ran at once),
  // and 7 removed all that were left, so 8 never ran.
  EXPECT_EQ(gSeen, (std::vector<std::pair<int32_t, int32_t>>{
                       {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {1, 9}, {2, 7}}));
  EXPECT_EQ(GetCommandQueueUsed(), 0);
}
TEST_F(CommandQueueTest, AHandlerMayRemoveTheVeryNextRecord) {
  SetCommandHandler(kCmdSpare9, NextRemover);
  for (uint16_t tag = 1; tag <= 5; ++tag) {
    Record r = MakeRecord(kCmdSpare9, 0, tag);
    QueueCommand(r.data());
  }
  gSeen.clear();
  RunCommands(kPhaseTurnUpdate);
  // 2 and 5 were removed just before their turn; every other record ran once.
  EXPECT_EQ(gSeen, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {2, 3}, {2, 4}}));
  EXPECT_EQ(QueueContents(), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 3}, {0, 4}}));
}
}  // namespace
