/*
 * Checks how command blocks are validated. A block is a byte buffer of records laid end to end,
 * each starting with a kind byte and a player byte, and the command table gives each kind's record
 * size. Append zero-fills a record, writes its header and, when the record is full size, fills in
 * the field values a seat sends. AppendAiState builds the variable-length state record, whose
 * declared length can differ from the bytes it carries. Validate runs ValidateCommandBlock for one
 * seat, and the tests check every result code it returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/command_block.h"
#include "model/command_table.h"

namespace {
using Block = std::vector<uint8_t>;

// Gives a whole record the field values its player sends: new ids of the player's range, a
// unit state on the map, a lot's owner, an id counter of 1.
void MakeSendable(uint8_t* r, uint8_t kind, int32_t player) {
  // Puts the player in the top byte of an id and adds 7: player 2 gives 0x02000007. The store id
  // uses own + 1, because an id equal to the colony's is refused.
  const uint32_t own = (uint32_t(player & 0xff) << 24) + 7;
  switch (kind) {
    case kCmdFoundColony:
      PutLe32(r + 34, own);
      PutLe32(r + 38, own + 1);
      break;
    case kCmdPlaceBuilding: PutLe32(r + 10, own); break;
    case kCmdBuildUnit: PutLe32(r + 12, own); break;
    case kCmdUnitState:
      PutLe32(r + 4, own);
      // Writes -1 as the container, so the unit is on the map; naming the unit itself as its own
      // container is refused further down.
      PutLe32(r + 16, uint32_t(-1));
      break;
    // The counter must lie between 1 and 2^24 - 1; both 0 and 2^24 are refused.
    case kCmdSetIdCounter: PutLe32(r + 4, 1); break;
    case kCmdUpdateLot: r[16] = uint8_t(player); break;
    case kCmdCreateLot: PutLe32(r + 4, own); break;
    case kCmdBuildShip: PutLe32(r + 40, own); break;
    default: break;
  }
}

void Append(Block* block, uint8_t kind, int32_t player, int32_t size) {
  const size_t at = block->size();
  // Zero-fills the new bytes, so every field that is not written below reads as 0.
  block->resize(at + size_t(size), 0);
  (*block)[at] = kind;
  (*block)[at + 1] = uint8_t(player);
  const CommandKindEntry* entry = GetCommandKindEntry(kind);
  // Fills fields only when the record is at least its table size, so the short records of the
  // truncation cases never have offsets written past their end. Kinds without a table row, such as
  // 50, are left untouched.
  if (entry && size >= entry->size) MakeSendable(block->data() + at, kind, player);
}

void AppendAiState(Block* block, int32_t player, int32_t length, int32_t carried) {
  const size_t at = block->size();
  // The header takes 8 bytes and is followed by `carried` bytes, while the length field at offset
  // 4 is written separately. Cases that need a declared length and a real length that disagree
  // rely on this.
  Append(block, kCmdAiState, player, 8 + carried);
  PutLe32(block->data() + at + 4, uint32_t(length));
}

int32_t Validate(const Block& block, int32_t seat, int32_t length = -1) {
  // A negative length means the whole block. Passing a smaller length makes a record look cut
  // short without changing any bytes.
  return ValidateCommandBlock(block.data(), length < 0 ? int32_t(block.size()) : length, seat,
                              nullptr, 0);
}

// A row's index must equal its kind. Kinds 50 and -1 lie outside the table and return no row.
TEST(CommandTable, RowsAreInKindOrder) {
  for (int32_t kind = 0; kind < kCommandKindCount; ++kind) {
    const CommandKindEntry* row = GetCommandKindEntry(kind);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->kind, kind);
    EXPECT_GT(row->size, 3);
    EXPECT_NE(row->handler, nullptr);
  }
  EXPECT_EQ(GetCommandKindEntry(50), nullptr);
  EXPECT_EQ(GetCommandKindEntry(-1), nullptr);
}

TEST(CommandBlock, SizesMatchTheRecordLayouts) {
  // Sizes of record layouts given with the commands' handlers.
  const int32_t layouts[][2] = {{1, 54},  {2, 18},  {3, 24},  {7, 33},  {8, 6},   {11, 27},
                                {12, 26}, {35, 104}, {38, 61}, {39, 15}, {40, 43}, {41, 34}};
  // Each layout must pass at exactly its size and must report truncation when given one byte less.
  for (const auto& l : layouts) {
    Block exact;
    Append(&exact, uint8_t(l[0]), 4, l[1]);
    EXPECT_EQ(Validate(exact, 4), kBlockValid) << l[0];
    EXPECT_EQ(Validate(exact, 4, l[1] - 1), kBlockTruncated) << l[0];
  }
}

TEST(CommandBlock, AcceptsWellFormedBlocks) {
  Block block;
  // An empty block is valid. The state records below declare 10, 0 and 7500 bytes; 7500 is the
  // largest length accepted, since 7501 is refused.
  EXPECT_EQ(Validate(block, 0), kBlockValid);
  Append(&block, kCmdExplore, 2, 6);
  AppendAiState(&block, 2, 10, 10);
  AppendAiState(&block, 2, 0, 0);
  Append(&block, kCmdAdviceFlags, 2, 104);
  Append(&block, kCmdNop, 2, 4);
  AppendAiState(&block, 2, 7500, 7500);
  EXPECT_EQ(Validate(block, 2), kBlockValid);
}

TEST(CommandBlock, RefusesTruncatedOversizedAndForeignRecords) {
  struct Case {
    const char* what;
    Block block;
    int32_t seat;
    int32_t result;
  };
  std::vector<Case> cases;
  // Each case starts with a good explore record, so the fault always begins at byte 6, after a
  // record that passes.
  auto add = [&](const char* what, int32_t seat, int32_t result, auto build) {
    Block b;
    Append(&b, kCmdExplore, seat, 6);  // a good record first
    build(&b);
    cases.push_back({what, b, seat, result});
  };
  add("record cut short", 1, kBlockTruncated, [](Block* b) {
    Append(b, kCmdUnitState, 1, 33);
    // Drops the last byte of the 33-byte unit state record.
    b->pop_back();
  });
  // Adds only a kind byte and a player byte, too few to hold any record.
  add("header cut short", 1, kBlockTruncated, [](Block* b) { b->insert(b->end(), {8, 1}); });
  add("kind 50", 1, kBlockUnknownKind, [](Block* b) { Append(b, 50, 1, 8); });
  add("kind 255", 1, kBlockUnknownKind, [](Block* b) { Append(b, 255, 1, 8); });
  add("state length below 0", 1, kBlockBadAiLength, [](Block* b) { AppendAiState(b, 1, -1, 0); });
  add("state length above 7500", 1, kBlockBadAiLength,
      [](Block* b) { AppendAiState(b, 1, 7501, 7501); });
  // Declares 100 bytes but carries 99, so the state runs past the end of the block.
  add("state longer than the block", 1, kBlockTruncated,
      [](Block* b) { AppendAiState(b, 1, 100, 99); });
  add("state header cut short", 1, kBlockTruncated, [](Block* b) {
    AppendAiState(b, 1, 0, 0);
    // Cuts 2 bytes from the 8-byte state header.
    b->resize(b->size() - 2);
  });
  // These three records carry player bytes 3, 255 (that is, -1) and 10, and none of them equals
  // seat 1.
  add("another seat's record", 1, kBlockForeignPlayer, [](Block* b) { Append(b, 9, 3, 16); });
  add("a player byte of -1", 1, kBlockForeignPlayer, [](Block* b) { Append(b, 9, -1, 16); });
  add("the natives' owner", 1, kBlockForeignPlayer, [](Block* b) { Append(b, 9, 10, 16); });
  for (const Case& c : cases) EXPECT_EQ(Validate(c.block, c.seat), c.result) << c.what;

  Block good;
  Append(&good, kCmdExplore, 7, 6);
  // Seats 7 and -1, and also a negative block length, are all reported as a bad seat.
  EXPECT_EQ(Validate(good, 7), kBlockBadSeat);
  EXPECT_EQ(Validate(good, -1), kBlockBadSeat);
  EXPECT_EQ(ValidateCommandBlock(good.data(), -6, 0, nullptr, 0), kBlockBadSeat);
}

TEST(CommandBlock, RefusesKindsThatNoSeatQueues) {
  struct Case {
    uint8_t kind;
    int32_t result;
  };
  const Case cases[] = {{kCmdDeleteThing, kBlockNeverIssued},  {kCmdMoveUnit, kBlockNeverIssued},
                        {kCmdStepUnit, kBlockNeverIssued},     {kCmdSpare9, kBlockNeverIssued},
                        {kCmdBattleResult, kBlockNeverIssued}, {kCmdRenameShip, kBlockNeverIssued},
                        {kCmdSpare37, kBlockNeverIssued},      {kCmdUnitState, kBlockValid},
                        {kCmdRenameUnit, kBlockValid},         {kCmdChat, kBlockValid}};
  for (const Case& c : cases) {
    Block block;
    Append(&block, kCmdExplore, 3, 6);
    // Each record is built at full table size, so its fields carry sendable values and only the
    // kind decides the result.
    Append(&block, c.kind, 3, GetCommandKindEntry(c.kind)->size);
    EXPECT_EQ(Validate(block, 3), c.result) << int(c.kind);
  }
}

TEST(CommandBlock, DescribesTheFault) {
  Block block;
  Append(&block, kCmdExplore, 2, 6);
  // The record at byte 6 has kind 77, which has no table row.
  Append(&block, 77, 2, 8);
  char why[120] = {};
  EXPECT_EQ(ValidateCommandBlock(block.data(), int32_t(block.size()), 2, why, sizeof why),
            kBlockUnknownKind);
  // The message names the byte offset of the failing record and its kind.
  EXPECT_EQ(std::string(why), "command at byte 6: unknown kind 77");
}
}  // namespace

namespace {
// The kinds a seat may send, pinned: every kind of the table except those no seat queues.
TEST(CommandBlock, PinsTheKindsASeatMaySend) {
  std::vector<int32_t> allowed;
  // Tries each kind alone at full size. The AI state record gets only its 8-byte header, declaring
  // length 0.
  for (int32_t kind = 0; kind < kCommandKindCount; ++kind) {
    Block block;
    Append(&block, uint8_t(kind), 3, kind == kCmdAiState ? 8 : GetCommandKindEntry(kind)->size);
    if (Validate(block, 3) == kBlockValid) allowed.push_back(kind);
  }
  std::vector<int32_t> expected;
  // Lists the seven refused kinds by number, so any change to the set of allowed kinds fails this
  // test.
  for (int32_t kind = 0; kind < kCommandKindCount; ++kind)
    if (kind != 4 && kind != 5 && kind != 6 && kind != 9 && kind != 16 && kind != 21 &&
        kind != 37)
      expected.push_back(kind);
  EXPECT_EQ(allowed, expected);
}

// Field values no seat sends, one row each, with the value next to it that is sent.
TEST(CommandBlock, RefusesFieldValuesNoSeatSends) {
  constexpr int32_t kSeat = 2;
  // Seat 2's own id is 0x02000007, matching the value MakeSendable writes.
  const uint32_t own = (uint32_t(kSeat) << 24) + 7;
  struct Case {
    const char* what;
    uint8_t kind;
    int32_t offset;
    int32_t width;  // 1, 2 or 4 bytes
    uint32_t value;
    int32_t result;
  };
  // Rows pair a refused value with an accepted one for the same field wherever possible.
  const Case cases[] = {
      {"colony id of the seat's range", kCmdFoundColony, 34, 4, own, kBlockValid},
      {"colony id -1", kCmdFoundColony, 34, 4, 0xffffffffu, kBlockBadField},
      {"colony id of seat 3's range", kCmdFoundColony, 34, 4, (3u << 24) + 7, kBlockBadField},
      {"colony id of seat 1's range", kCmdFoundColony, 34, 4, (1u << 24) + 7, kBlockBadField},
      {"store id -1", kCmdFoundColony, 38, 4, 0xffffffffu, kBlockBadField},
      {"store id equal to the colony's", kCmdFoundColony, 38, 4, own, kBlockBadField},
      {"colony x off the map", kCmdFoundColony, 50, 2, 0x8000, kBlockBadField},
      {"building id -1", kCmdPlaceBuilding, 10, 4, 0xffffffffu, kBlockBadField},
      {"building id of seat 3's range", kCmdPlaceBuilding, 10, 4, (3u << 24) + 1, kBlockBadField},
      {"unit id of seat 6's range", kCmdBuildUnit, 12, 4, (6u << 24) + 1, kBlockBadField},
      {"unit y off the map", kCmdBuildUnit, 10, 2, 0xffff, kBlockBadField},
      {"unit y at the map's last unit", kCmdBuildUnit, 10, 2, 0x7fff, kBlockValid},
      {"ship id -1", kCmdBuildShip, 40, 4, 0xffffffffu, kBlockBadField},
      {"lot id of seat 3's range", kCmdCreateLot, 4, 4, (3u << 24) + 1, kBlockBadField},
      {"a unit state naming the unit as container", kCmdUnitState, 16, 4, own, kBlockBadField},
      {"waypoint 99", kCmdUnitState, 24, 1, 99, kBlockValid},
      {"waypoint 100", kCmdUnitState, 24, 1, 100, kBlockBadField},
      {"id counter 2^24 - 1", kCmdSetIdCounter, 4, 4, 0xffffff, kBlockValid},
      {"id counter 2^24", kCmdSetIdCounter, 4, 4, 0x1000000, kBlockBadField},
      {"id counter 0", kCmdSetIdCounter, 4, 4, 0, kBlockBadField},
      {"lot owner of another seat", kCmdUpdateLot, 16, 1, 3, kBlockBadField},
      {"lot owner the natives", kCmdUpdateLot, 16, 1, 10, kBlockBadField},
      {"turn time 0", kCmdSetTurnTime, 4, 4, 0, kBlockValid},
      {"turn time -1", kCmdSetTurnTime, 4, 4, 0xffffffffu, kBlockBadField},
      {"map zoom never set", kCmdSetMapView, 4, 4, 0xffffffffu, kBlockValid},
      {"map zoom -2", kCmdSetMapView, 4, 4, 0xfffffffeu, kBlockBadField},
      {"map zoom 8", kCmdSetMapView, 4, 4, 8, kBlockValid},
      {"map zoom 9", kCmdSetMapView, 4, 4, 9, kBlockBadField},
      {"map view point off the map", kCmdSetMapView, 8, 2, 0x8000, kBlockValid},
      {"training mode 2", kCmdTrainingSettings, 8, 1, 2, kBlockValid},
      {"training mode 3", kCmdTrainingSettings, 13, 1, 3, kBlockBadField},
      {"ship training mode 3", kCmdTrainingSettings, 14, 1, 3, kBlockBadField},
      {"training amount 999,999", kCmdTrainingSettings, 15, 4, 999999, kBlockValid},
      {"training amount 1,000,000", kCmdTrainingSettings, 15, 4, 1000000, kBlockBadField},
      {"last training amount 1,000,000", kCmdTrainingSettings, 39, 4, 1000000, kBlockBadField},
      {"training amount -1", kCmdTrainingSettings, 27, 4, 0xffffffffu, kBlockBadField},
  };
  for (const Case& c : cases) {
    Block block;
    // Puts a good record first, so the record under test starts at byte 6.
    Append(&block, kCmdExplore, kSeat, 6);
    const size_t at = block.size();
    Append(&block, c.kind, kSeat, GetCommandKindEntry(c.kind)->size);
    uint8_t* r = block.data() + at;
    // Writes 1, 2 or 4 bytes over the sendable record, 2 and 4 bytes in little-endian order,
    // leaving every other field as sent.
    if (c.width == 1) r[c.offset] = uint8_t(c.value);
    if (c.width == 2) PutLe16(r + c.offset, uint16_t(c.value));
    if (c.width == 4) PutLe32(r + c.offset, c.value);
    EXPECT_EQ(Validate(block, kSeat), c.result) << c.what;
  }
}
}  // namespace
