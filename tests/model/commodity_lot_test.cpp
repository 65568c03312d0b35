// Commodity lots: the load rule, the stock accessors, and commands 12 and 11 with the refusal
// of amounts that the records' 16-bit fields cannot carry.
#include <cstring>

#include "colony_fixture.h"
#include "engine/byte_order.h"
#include "model/command_table.h"

namespace {
using LotTest = ColonyTest;

// Returns the start of the queue buffer only when some bytes are used, so an empty queue reads as
// nullptr. The tests here issue one record at most before calling it, so the pointer is that
// record.
uint8_t* FirstRecord() {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  return *used ? buffer : nullptr;
}

// The cases show how gold counts toward the load: 25 gives 3 and 1 gives 1, so positive gold is
// divided by ten and rounded up. -5 gives 0 and -19 gives -1, so negative gold rounds toward zero.
// The other four commodities count one for one, so {10, 2, 3, 4, 5} gives 1 + 14 = 15.
TEST(CommodityLotValue, LoadCountsGoldAsOneTenthRoundedUpTowardZero) {
  struct Case {
    int32_t amount[kCommodityCount];
    int32_t load;
  };
  const Case cases[] = {
      {{25, 0, 0, 0, 0}, 3}, {{0, 0, 0, 0, 0}, 0},   {{-5, 0, 0, 0, 0}, 0},
      {{1, 0, 0, 0, 0}, 1},  {{-19, 0, 0, 0, 0}, -1}, {{10, 2, 3, 4, 5}, 15},
  };
  // A lone lot's total load equals its own load, and its capacity is the same fixed value whatever
  // it holds.
  for (const Case& c : cases) {
    CommodityLot lot;
    std::memcpy(lot.amount, c.amount, sizeof lot.amount);
    EXPECT_EQ(lot.GetLoad(), c.load) << c.amount[0];
    EXPECT_EQ(lot.GetTotalLoad(), c.load);
    EXPECT_EQ(lot.GetCapacity(), 10000000);
  }
}

// Indices 0 to 4 are gold, metal, goods, wood and crops in that order. GetStock answers 0 for an
// index outside that range, such as 5 or -1, rather than reading past the array.
TEST(CommodityLotValue, StockAccessorsFollowTheCommodityOrder) {
  CommodityLot lot;
  for (int32_t c = 0; c < kCommodityCount; ++c) lot.amount[c] = 10 + c;
  EXPECT_EQ(lot.GetGold(), 10);
  EXPECT_EQ(lot.GetMetal(), 11);
  EXPECT_EQ(lot.GetGoods(), 12);
  EXPECT_EQ(lot.GetWood(), 13);
  EXPECT_EQ(lot.GetCrops(), 14);
  for (int32_t c = 0; c < kCommodityCount; ++c) EXPECT_EQ(lot.GetStock(c), 10 + c);
  EXPECT_EQ(lot.GetStock(5), 0);
  EXPECT_EQ(lot.GetStock(-1), 0);
}

// The command table entries tie the create and update kinds to their handlers and record sizes.
// The queue uses these sizes when it steps from one record to the next.
TEST(CommodityLotValue, CommandRowsHoldTheLotHandlers) {
  EXPECT_EQ(GetCommandKindEntry(kCmdCreateLot)->handler, &OnCreateLot);
  EXPECT_EQ(GetCommandKindEntry(kCmdCreateLot)->size, kCmdCreateLotSize);
  EXPECT_EQ(GetCommandKindEntry(kCmdUpdateLot)->handler, &OnUpdateLot);
  EXPECT_EQ(GetCommandKindEntry(kCmdUpdateLot)->size, kCmdUpdateLotSize);
}

// Issuing in the turn-update phase takes a fresh id from the owner's counter and queues a record,
// but builds no lot yet. The lots exist only after RunCommands. 65535, the largest value a 16-bit
// field carries, arrives unchanged.
TEST_F(LotTest, TwoCreatesReserveTwoIdsAndTheLotsAppearInPhaseTwo) {
  // The wagon must exist so that the description's container resolves when the queued records run.
  Add<Unit>(kKindUnit, IdOf(2, 40), 2, 300, 2);  // the wagon that holds them
  const LotInfo info{2, IdOf(2, 40), 300, 2, {25, 1, 2, 3, 65535}};
  const ThingId first = IssueCreateLot(kPhaseTurnUpdate, nullptr, info);
  const ThingId second = IssueCreateLot(kPhaseTurnUpdate, nullptr, info);
  EXPECT_NE(first, kNoThing);
  EXPECT_NE(second, kNoThing);
  EXPECT_NE(first, second);
  // The seat sits in the top byte of an id, so seat 2's ids shift down to 2.
  EXPECT_EQ(first >> 24, 2);
  EXPECT_EQ(GetCommandQueueUsed(), 2 * kCmdCreateLotSize);
  EXPECT_EQ(FindThing(first), nullptr);  // phase 1 made nothing

  RunCommands(kPhaseTurnUpdate);
  for (ThingId id : {first, second}) {
    LotInfo out{};
    ASSERT_EQ(GetLotInfo(id, &out), 0);
    EXPECT_EQ(out.owner, 2);
    EXPECT_EQ(out.container, IdOf(2, 40));
    EXPECT_EQ(out.x, 300);
    EXPECT_EQ(out.y, 2);
    const int32_t expected[kCommodityCount] = {25, 1, 2, 3, 65535};
    for (int32_t c = 0; c < kCommodityCount; ++c) EXPECT_EQ(out.amount[c], expected[c]);
    // Positions are stored as whole cells in the high 16 bits, so a created lot at cell 300 holds
    // 300 << 16 with a zero fraction.
    EXPECT_EQ(FindThing(id)->x, 300 << 16);  // no fraction
  }
}

// An owner of kNativeOwner draws its id from seat 6's counter, so the id's top byte is 6 and that
// counter rises by one. The record's player byte still carries kNativeOwner itself.
TEST_F(LotTest, NativeOwnersTakeSeatSixCounter) {
  const int32_t before = GetIdCounter(6);
  const ThingId id = IssueCreateLot(kPhaseTurnUpdate, nullptr, {kNativeOwner, kNoThing, 0, 0, {}});
  EXPECT_EQ(id >> 24, 6);
  EXPECT_EQ(GetIdCounter(6), before + 1);
  ASSERT_NE(FirstRecord(), nullptr);
  EXPECT_EQ(FirstRecord()[1], kNativeOwner);
}

// Both 65536 and -1 fall outside an unsigned 16-bit field. The apply phase returns 1 and writes
// the refusal text. The turn-update phase returns kNoThing, and the test shows the counter
// unchanged and nothing queued, so the check comes before an id is reserved.
TEST_F(LotTest, AmountsOutsideSixteenBitsAreRefusedBeforeAnIdIsTaken) {
  for (int32_t bad : {65536, -1}) {
    LotInfo info{1, kNoThing, 0, 0, {0, 0, bad, 0, 0}};
    char text[kLotIssueTextSize] = {};
    EXPECT_EQ(IssueCreateLot(kPhaseApply, text, info), 1);
    EXPECT_STREQ(text, ModelString(MakeStringId("Acm1")));
    const int32_t counter = GetIdCounter(1);
    EXPECT_EQ(IssueCreateLot(kPhaseTurnUpdate, nullptr, info), kNoThing);
    EXPECT_EQ(GetIdCounter(1), counter);
    EXPECT_EQ(GetCommandQueueUsed(), 0);
  }
  // 65535 is the upper edge and is accepted with 0.
  EXPECT_EQ(IssueCreateLot(kPhaseApply, nullptr, {1, kNoThing, 0, 0, {65535, 0, 0, 0, 0}}), 0);
  // An owner of -1 is refused in the same way as a bad amount.
  EXPECT_EQ(IssueCreateLot(kPhaseApply, nullptr, {-1, kNoThing, 0, 0, {}}), 1);
}

// Seat 0 is playing while the lot belongs to seat 1, so the queue refuses the record. The apply
// phase only checks the description and answers 0. The turn-update issue gives no id, and the
// update issue returns 1. Neither leaves a record, so running the queue creates nothing.
TEST_F(LotTest, ARecordTheQueueRefusesGivesNoIdAndNoLot) {
  host_.currentPlayer = 0;  // another seat's record while seat 0 plays
  const LotInfo info{1, kNoThing, 0, 0, {5, 0, 0, 0, 0}};
  EXPECT_EQ(IssueCreateLot(kPhaseApply, nullptr, info), 0);  // the description itself is sound
  EXPECT_EQ(IssueCreateLot(kPhaseTurnUpdate, nullptr, info), kNoThing);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  Add<CommodityLot>(kKindLot, IdOf(1, 5), 1, 0, 0);
  EXPECT_EQ(IssueUpdateLot(kPhaseTurnUpdate, nullptr, IdOf(1, 5)), 1);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  const int32_t things = GetThingCount();
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(GetThingCount(), things);
}

// The record layout is: lot id at 4, container at 8, x and y cells at 12 and 14, owner at 16, and
// one 16-bit amount per commodity from 17. OnUpdateLot acts only in the apply phase. In the
// turn-update phase it returns -1 and leaves the lot alone.
TEST_F(LotTest, UpdateOverwritesInPhaseOneAndKeepsTheFractions) {
  CommodityLot* lot = Add<CommodityLot>(kKindLot, IdOf(3, 5), 3, 10, 20);
  Add<Unit>(kKindUnit, IdOf(3, 9), 3, 700, 800);  // the wagon it is loaded into
  // Fraction bits are set below the whole-cell part so the test can show that the update replaces
  // only the high 16 bits.
  lot->x |= 0x1234;
  lot->y |= 0x0042;
  uint8_t record[kCmdUpdateLotSize] = {};
  SetCommandHeader(record, kCmdUpdateLot, 3);
  PutLe32(record + 4, uint32_t(IdOf(3, 5)));
  PutLe32(record + 8, uint32_t(IdOf(3, 9)));
  PutLe16(record + 12, 700);
  PutLe16(record + 14, 800);
  record[16] = 3;
  // Amounts 60000 to 60004 exceed the signed 16-bit range. The handler must read them as unsigned
  // to get them back whole.
  for (int32_t c = 0; c < kCommodityCount; ++c) PutLe16(record + 17 + 2 * c, uint16_t(60000 + c));

  EXPECT_EQ(OnUpdateLot(kPhaseTurnUpdate, record), -1);
  EXPECT_EQ(lot->amount[0], 0);
  EXPECT_EQ(OnUpdateLot(kPhaseApply, record), 0);
  EXPECT_EQ(lot->owner, 3);
  EXPECT_EQ(lot->container, IdOf(3, 9));
  // The handler writes cell 700 into the high half and keeps the low 0x1234, giving (700 << 16) |
  // 0x1234.
  EXPECT_EQ(lot->x, (700 << 16) | 0x1234);
  EXPECT_EQ(lot->y, (800 << 16) | 0x0042);
  for (int32_t c = 0; c < kCommodityCount; ++c) EXPECT_EQ(lot->amount[c], 60000 + c);

  // An id that finds no lot makes the handler refuse with -1.
  PutLe32(record + 4, uint32_t(IdOf(0, 99)));
  EXPECT_EQ(OnUpdateLot(kPhaseApply, record), -1);
}

// Only the lot's owner may overwrite it, and never to give it away: a forged record changes
// nothing.
TEST_F(LotTest, UpdateFromAnotherSeatOrToAnotherOwnerIsRefused) {
  // Only player 2 sending owner 2 is accepted. If the sender is not the lot's owner (player 3), or
  // the owner byte names another seat (owner 3), the handler returns -1 and leaves owner and gold
  // untouched.
  struct Case {
    uint8_t player, owner;
    int32_t result;
  };
  const Case cases[] = {{2, 2, 0}, {3, 2, -1}, {2, 3, -1}, {3, 3, -1}};
  for (const Case& c : cases) {
    CommodityLot* lot = Add<CommodityLot>(kKindLot, IdOf(2, 5), 2, 10, 20);
    uint8_t record[kCmdUpdateLotSize] = {};
    SetCommandHeader(record, kCmdUpdateLot, c.player);
    PutLe32(record + 4, uint32_t(IdOf(2, 5)));
    PutLe32(record + 8, uint32_t(kNoThing));
    record[16] = c.owner;
    PutLe16(record + 17, 99);
    EXPECT_EQ(OnUpdateLot(kPhaseApply, record), c.result) << int(c.player) << " " << int(c.owner);
    EXPECT_EQ(lot->owner, 2);
    EXPECT_EQ(lot->amount[kGold], c.result == 0 ? 99 : 0);
    // The lot is destroyed after each case so that the next case can add a fresh one under the
    // same id.
    lot->Destroy();
  }
}

// Issuing an update copies the lot's present state into the record. A wood amount of 70000 cannot
// fit 16 bits, so both phases return 1 and nothing is queued.
TEST_F(LotTest, IssueUpdateQueuesThePresentStateOrRefuses) {
  CommodityLot* lot = Add<CommodityLot>(kKindLot, IdOf(1, 5), 1, 10, 20, IdOf(1, 2));
  lot->amount[kWood] = 70000;
  char text[kLotIssueTextSize] = {};
  EXPECT_EQ(IssueUpdateLot(kPhaseApply, text, IdOf(1, 5)), 1);
  EXPECT_STREQ(text, ModelString(MakeStringId("Acm1")));
  EXPECT_EQ(IssueUpdateLot(kPhaseTurnUpdate, nullptr, IdOf(1, 5)), 1);
  EXPECT_EQ(GetCommandQueueUsed(), 0);

  lot->amount[kWood] = 7;
  // The apply phase only validates and queues nothing. The turn-update phase queues the record.
  EXPECT_EQ(IssueUpdateLot(kPhaseApply, nullptr, IdOf(1, 5)), 0);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  EXPECT_EQ(IssueUpdateLot(kPhaseTurnUpdate, nullptr, IdOf(1, 5)), 0);
  const uint8_t* r = FirstRecord();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r[0], kCmdUpdateLot);
  EXPECT_EQ(GetLeS32(r + 4), IdOf(1, 5));
  EXPECT_EQ(GetLeS32(r + 8), IdOf(1, 2));
  // The record carries whole cells, so the lot added at 10, 20 shows 10 and 20 here, not the
  // shifted world values.
  EXPECT_EQ(GetLe16(r + 12), 10);
  EXPECT_EQ(GetLe16(r + 14), 20);
  EXPECT_EQ(r[16], 1);
  EXPECT_EQ(GetLe16(r + 17 + 2 * kWood), 7);

  // An unknown id is refused, and so is an id that names a building rather than a lot. GetLotInfo
  // refuses the building as well.
  EXPECT_EQ(IssueUpdateLot(kPhaseApply, nullptr, IdOf(1, 6)), -1);
  Add<Building>(kKindBuilding, IdOf(1, 6), 1, 0, 0);
  EXPECT_EQ(IssueUpdateLot(kPhaseApply, nullptr, IdOf(1, 6)), -1);
  LotInfo out{};
  EXPECT_EQ(GetLotInfo(IdOf(1, 6), &out), -1);
}

// The loop allocates lot-sized storage until allocation fails, leaving no room for another lot.
// The create handler then returns -1 in both phases and registers nothing.
TEST_F(LotTest, CreateFailsCleanlyWhenThePoolIsFull) {
  while (AllocThingStorage(int32_t(sizeof(CommodityLot)))) {
  }
  uint8_t record[kCmdCreateLotSize] = {};
  SetCommandHeader(record, kCmdCreateLot, 0);
  PutLe32(record + 4, uint32_t(IdOf(0, 7)));
  EXPECT_EQ(OnCreateLot(kPhaseApply, record), -1);
  EXPECT_EQ(OnCreateLot(kPhaseTurnUpdate, record), -1);
  EXPECT_EQ(FindThing(IdOf(0, 7)), nullptr);
}

// Destroy returns 0, drops the lot from lookup and reduces the registered count by exactly one.
TEST_F(LotTest, DestroyUnregistersTheLot) {
  CommodityLot* lot = Add<CommodityLot>(kKindLot, IdOf(0, 5), 0, 0, 0);
  const int32_t count = GetThingCount();
  EXPECT_EQ(lot->Destroy(), 0);
  EXPECT_EQ(FindThing(IdOf(0, 5)), nullptr);
  EXPECT_EQ(GetThingCount(), count - 1);
}
}  // namespace

namespace {
// Records of command 11 come from other machines: each refused one leaves the lot unchanged.
TEST_F(LotTest, UpdateGuardsRefuseEveryUnfitRecordAndLeaveTheLot) {
  // The colony takes IdOf(2, 40), and the cases treat IdOf(2, 41) as its store. The lot owned by
  // player 10 stands for a player with no seat.
  Colony* colony = MakeColony(IdOf(2, 40), 2, 20, 20);
  Add<Unit>(kKindUnit, IdOf(2, 9), 2, 700, 800);
  Add<CommodityLot>(kKindLot, IdOf(6, 70), 10, 10, 20);  // a village's lot
  struct Case {
    const char* what;
    ThingId lot;
    uint8_t player;
    ThingId container;
    int32_t result;
  };
  const Case cases[] = {
      {"a fit record", IdOf(2, 5), 2, IdOf(2, 9), 0},
      {"a player of no seat", IdOf(6, 70), 10, kNoThing, -1},
      {"a container that does not exist", IdOf(2, 5), 2, IdOf(2, 77), -1},
      {"the lot as its own container", IdOf(2, 5), 2, IdOf(2, 5), -1},
      {"a colony's store kept in place", IdOf(2, 41), 2, IdOf(2, 40), -1},
      {"a colony's store moved out", IdOf(2, 41), 2, kNoThing, -1},
  };
  // A fresh own lot is added and destroyed on each pass, because the fit case moves it into the
  // wagon. The record sends the same player in the header and in the owner byte, with 55 gold.
  // Each refused record must leave the target's container as it was and its gold at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommodityLot* own = Add<CommodityLot>(kKindLot, IdOf(2, 5), 2, 10, 20);
    auto* lot = dynamic_cast<CommodityLot*>(FindThing(c.lot));
    ASSERT_NE(lot, nullptr);
    // The container is captured before the call so that a refused case can be checked against it.
    const ThingId container = lot->container;
    uint8_t record[kCmdUpdateLotSize] = {};
    SetCommandHeader(record, kCmdUpdateLot, c.player);
    PutLe32(record + 4, uint32_t(c.lot));
    PutLe32(record + 8, uint32_t(c.container));
    PutLe16(record + 12, 10);
    PutLe16(record + 14, 20);
    record[16] = c.player;
    PutLe16(record + 17, 55);
    EXPECT_EQ(OnUpdateLot(kPhaseApply, record), c.result);
    EXPECT_EQ(lot->container, c.result == 0 ? c.container : container);
    EXPECT_EQ(lot->amount[kGold], c.result == 0 ? 55 : 0);
    own->Destroy();
  }
  // After all the cases, the colony's store is still held by the colony.
  EXPECT_EQ(StoreOf(colony)->container, IdOf(2, 40));
}
}  // namespace
