/*
 * Exercises the thing store that every model object passes through: per-owner id counters,
 * registration into one ordered thing list, a hashed lookup cache in front of that list, category
 * walks and per-owner unit listings, fixed-size storage slots and selection notices. Ids are the
 * owner shifted left by 24 plus that owner's counter, and registering an id already taken raises
 * it to the next free one. Registration, unregistration and storage are separate steps, so tests
 * that build objects free their slots with DestroyThingObject before ResetThingStore drops the
 * list. The fixture's host_ records each call the store makes to the interface.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/byte_order.h"
#include "model_fixture.h"

namespace {
class ThingStoreTest : public ModelTest {};

TEST_F(ThingStoreTest, FirstIdsAfterAReset) {
  struct Case {
    int32_t owner;
    ThingId first;
    ThingId second;
  };
  // Owners 6, kNativeOwner and 11 all draw from seat 6's range; owner 2's first id is (2 << 24) +
  // 1 = 33554433, since each counter starts at 1.
  const Case cases[] = {{0, 1, 2},
                        {2, (2 << 24) + 1, (2 << 24) + 2},
                        {6, (6 << 24) + 1, (6 << 24) + 2},
                        {kNativeOwner, (6 << 24) + 1, (6 << 24) + 2},
                        {11, (6 << 24) + 1, (6 << 24) + 2}};
  for (const Case& c : cases) {
    ResetThingStore();
    EXPECT_EQ(NewThingId(c.owner), c.first) << c.owner;
    EXPECT_EQ(NewThingId(c.owner), c.second) << c.owner;
  }
  ResetThingStore();
  EXPECT_EQ(NewThingId(-1), kNoThing);
  // The counter holds the next value to hand out, so 1 here shows the refused request took
  // nothing.
  EXPECT_EQ(GetIdCounter(0), 1);  // a refused owner changes no counter
  NewThingId(kNativeOwner);
  // The natives took (6 << 24) + 1 from the shared counter, so seat 6 gets + 2.
  EXPECT_EQ(NewThingId(6), (6 << 24) + 2);  // the natives share seat 6's counter
}

TEST_F(ThingStoreTest, IdCountersAreTheirLittleEndianBlock) {
  NewThingId(1);
  NewThingId(1);
  SetIdCounter(6, 0x01020304);
  uint8_t* block = nullptr;
  int32_t size = 0;
  EXPECT_EQ(GetIdCounters(&block, &size), 0);
  ASSERT_EQ(size, 28);
  // Seven little-endian words, one per owner 0..6: owner 1 reads 3 after two ids, and 0x01020304
  // for owner 6 is stored as 4, 3, 2, 1.
  const uint8_t expected[28] = {1, 0, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                1, 0, 0, 0, 1, 0, 0, 0, 4, 3, 2, 1};
  for (int i = 0; i < 28; ++i) EXPECT_EQ(block[i], expected[i]) << i;
  // Bytes 8..11 are owner 2's word; writing 77 there makes the next id (2 << 24) + 77, so the
  // store reads this block directly.
  PutLe32(block + 8, 77);  // a loaded block is read in place
  EXPECT_EQ(NewThingId(2), (2 << 24) + 77);
}

TEST_F(ThingStoreTest, RegisteringATakenIdGivesTheNextFreeOne) {
  // Both insertion orders of 5 and 6 are tried, so the raise must find 7 whatever order the
  // entries sit in.
  for (ThingId order : {5, 6}) {
    ResetThingStore();
    Unit a, b, c;
    RegisterThing(&a, order, kKindUnit);
    RegisterThing(&b, order == 5 ? 6 : 5, kKindUnit);
    EXPECT_EQ(RegisterThing(&c, 5, kKindLot), 7) << "entries " << order;
    EXPECT_EQ(c.kind, kKindLot);
    // Only the list entry carries 7; the object's own id field stays kNoThing.
    EXPECT_EQ(c.id, kNoThing);
    EXPECT_EQ(LookupThing(7), &c);
    ResetThingStore();
  }
}

TEST_F(ThingStoreTest, RefusesMinusOneAndRaisesThatWouldWrap) {
  struct Case {
    const char* what;
    std::vector<ThingId> taken;
    ThingId wanted;
    ThingId result;
  };
  // A raise steps up by one until it finds a free id: from INT32_MAX - 1 it reaches INT32_MAX, but
  // from -3 with -3 and -2 taken the next step is -1, which is refused, as is any raise past
  // INT32_MAX.
  const Case cases[] = {
      {"-1 itself", {}, kNoThing, kNoThing},
      {"-1 with entries", {1, 2}, kNoThing, kNoThing},
      {"the largest id, free", {}, INT32_MAX, INT32_MAX},
      {"the largest id, taken", {INT32_MAX}, INT32_MAX, kNoThing},
      {"a raise onto the largest id", {INT32_MAX - 1}, INT32_MAX - 1, INT32_MAX},
      {"a raise onto -1", {-3, -2}, -3, kNoThing},
      {"a raise that stops short of -1", {-3}, -3, -2},
  };
  for (const Case& c : cases) {
    ResetThingStore();
    // One unit per taken id plus the candidate at the back.
    std::vector<Unit> units(c.taken.size() + 1);
    for (size_t i = 0; i < c.taken.size(); ++i)
      ASSERT_EQ(RegisterThing(&units[i], c.taken[i], kKindUnit), c.taken[i]) << c.what;
    EXPECT_EQ(RegisterThing(&units.back(), c.wanted, kKindLot), c.result) << c.what;
    // A refusal leaves no entry behind.
    EXPECT_EQ(GetThingCount(), int32_t(c.taken.size() + (c.result == kNoThing ? 0 : 1)))
        << c.what;
    EXPECT_EQ(LookupThing(kNoThing), nullptr) << c.what;
    ResetThingStore();
  }
}

TEST_F(ThingStoreTest, IdsOfAnOwnersRange) {
  struct Case {
    ThingId id;
    int32_t owner;
    bool inRange;
  };
  // An owner's range runs from owner << 24 to owner << 24 + 0xffffff; (2 << 24) - 1 is the top of
  // owner 1's range, and owner -1 matches nothing.
  const Case cases[] = {{(2 << 24) + 1, 2, true},      {(2 << 24) + 0xffffff, 2, true},
                        {(3 << 24), 2, false},         {(2 << 24) - 1, 2, false},
                        {kNoThing, 2, false},          {(6 << 24) + 5, kNativeOwner, true},
                        {(6 << 24) + 5, 11, true},     {(10 << 24) + 5, kNativeOwner, false},
                        {(0 << 24) + 5, 0, true},      {5, -1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(IsIdOfOwnerRange(c.id, c.owner), c.inRange) << c.id << " " << c.owner;
}

TEST_F(ThingStoreTest, AFullListRefusesToRegister) {
  std::vector<Unit> units(kThingListCapacity + 1);
  for (int32_t i = 0; i < kThingListCapacity; ++i)
    ASSERT_EQ(RegisterThing(&units[i], i + 1, kKindUnit), i + 1);
  // Id 1 is taken and would be raised, but a full list refuses before any raise and the count
  // stays at capacity.
  EXPECT_EQ(RegisterThing(&units.back(), 1, kKindUnit), kNoThing);
  EXPECT_EQ(GetThingCount(), kThingListCapacity);
  // Empties the list before the vector holding the registered units goes out of scope.
  ResetThingStore();
}

TEST_F(ThingStoreTest, UnregisterMovesLaterEntriesDownAndForgetsTheId) {
  Unit* a = AddUnit(1);
  Unit* b = AddUnit(2);
  Unit* c = AddUnit(3);
  // This lookup fills the cache entry that the unregistration below must clear.
  EXPECT_EQ(LookupThing(2), b);  // now cached
  EXPECT_EQ(UnregisterThing(2), b);
  EXPECT_EQ(LookupThing(2), nullptr);
  EXPECT_EQ(LookupThingCache(2), nullptr);
  ASSERT_EQ(GetThingCount(), 2);
  EXPECT_EQ(ThingListAt(0).thing, a);
  EXPECT_EQ(ThingListAt(1).thing, c);
  EXPECT_EQ(ThingListAt(1).id, 3);
  // A second removal of the same id finds nothing and returns nullptr.
  EXPECT_EQ(UnregisterThing(2), nullptr);
  EXPECT_EQ(LookupThing(kNoThing), nullptr);
  // Unregistering only drops the list entry; the object's storage slot is freed separately.
  DestroyThingObject(b, kDestroyFreeSlot);
}

TEST_F(ThingStoreTest, CollidingIdsShareACacheEntryAndBothResolve) {
  const ThingId first = (2 << 24) + 5;
  const ThingId second = (kNativeOwner << 24) + 5 + 1024 * 3;  // owner bits 010, counter bits 5
  ASSERT_EQ(HashThingId(first), HashThingId(second));
  // Both ids hash to 5 | (2 << 10) = 2053, so a single cache entry serves both and each miss falls
  // back to the list and takes the entry over.
  EXPECT_EQ(HashThingId(first), 5 | (2 << 10));
  Unit* a = AddUnit(first);
  Unit* b = AddUnit(second);
  EXPECT_EQ(LookupThingCache(first), nullptr);  // displaced by the second registration
  EXPECT_EQ(LookupThing(first), a);
  EXPECT_EQ(LookupThingCache(second), nullptr);  // the miss took the entry over
  EXPECT_EQ(LookupThing(second), b);
  EXPECT_EQ(LookupThing(first), a);
  // Emptying the entry leaves the second id to be found through the list.
  UnregisterThing(first);  // the entry holds first: emptied
  EXPECT_EQ(LookupThing(second), b);
  DestroyThingObject(a, kDestroyFreeSlot);
}

TEST_F(ThingStoreTest, CategoryWalks) {
  Add<Colony>(kKindColony, 1, 0, 0, 0);
  AddUnit(2);                                   // on the map
  Add<Building>(kKindBuilding, 3, 0, 0, 0, 1);
  AddUnit(4, 0, 0, 1);                          // in the colony
  Add<Ship>(kKindUnit, 5, 0, 0, 0);             // on the map
  AddUnit(6, 0, 0, 5);                          // aboard the ship
  Add<CommodityLot>(kKindLot, 7, 0, 0, 0, 1);
  struct Case {
    int32_t category;
    std::vector<ThingId> ids;
  };
  // Units count wherever they are held, in a colony or aboard the ship; units on the map are only
  // those with no container; category 0 gives every entry in list order.
  const Case cases[] = {{kCategoryUnits, {2, 4, 5, 6}},
                        {kCategoryColonies, {1}},
                        {kCategoryBuildings, {3}},
                        {kCategoryUnitsOnMap, {2, 5}},
                        {0, {1, 2, 3, 4, 5, 6, 7}}};
  for (const Case& c : cases) {
    std::vector<ThingId> walked;
    int32_t cursor = 0;
    ThingId id = 0;
    for (NextThingOfCategory(c.category, &cursor, &id); id != kNoThing;
         NextThingOfCategory(c.category, &cursor, &id))
      walked.push_back(id);
    EXPECT_EQ(walked, c.ids) << "category " << c.category;
    // The cursor ends one past the last entry, 8 for seven things, once the walk returns kNoThing.
    EXPECT_EQ(cursor, GetThingCount() + 1);
  }
}

// The units' walk follows every change of the list and of an owner: each step changes one, then
// the walk must give the units' {position, id} in list order, all of them and seat 1's alone.
TEST_F(ThingStoreTest, ListedUnitsFollowEveryChangeOfTheListAndOfAnOwner) {
  Add<Colony>(kKindColony, 1, 0, 0, 0);
  AddUnit(2);
  Add<Building>(kKindBuilding, 3, 0, 0, 0, 1);
  Add<Ship>(kKindUnit, 4, 0, 0, 0);
  Thing* loose = nullptr;
  using Units = std::vector<std::pair<int32_t, ThingId>>;
  struct Step {
    const char* name;
    std::function<void()> change;
    Units all, ofSeat1;
  };
  // Each step gives the expected {list position, id} pairs after its change, all units first and
  // then seat 1's alone.
  const Step steps[] = {
      {"built", [] {}, {{1, 2}, {3, 4}}, {}},
      {"registered", [&] { AddUnit(5); }, {{1, 2}, {3, 4}, {4, 5}}, {}},
      {"owner changed", [&] { FindThing(5)->owner = 1; }, {{1, 2}, {3, 4}, {4, 5}}, {{4, 5}}},
      {"owner copied", [&] { FindThing(2)->owner = FindThing(5)->owner; },
       {{1, 2}, {3, 4}, {4, 5}}, {{1, 2}, {4, 5}}},
      {"unregistered", [&] { loose = UnregisterThing(2); }, {{2, 4}, {3, 5}}, {{3, 5}}},
      {"loaded", [&] { AppendLoadedThing(loose, 2, kKindUnit); }, {{2, 4}, {3, 5}, {4, 2}},
       {{3, 5}, {4, 2}}},
      {"another kind", [&] { Add<Colony>(kKindColony, 6, 0, 0, 0); }, {{2, 4}, {3, 5}, {4, 2}},
       {{3, 5}, {4, 2}}},
      {"owner changed back", [&] { FindThing(5)->owner = 0; }, {{2, 4}, {3, 5}, {4, 2}},
       {{4, 2}}},
      {"reset", [&] {
         // Slots are freed while the entries still exist, because the reset drops the list that
         // reaches them.
         for (int32_t i = 0; i < GetThingCount(); ++i)
           DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
         ResetThingStore();
       }, {}, {}},
  };
  const auto walk = [](int32_t owner, const char* name) {
    // Starts at -1 so an unwritten count would show.
    int32_t count = -1;
    const ListedUnit* listed = ListedUnits(owner, &count);
    Units units;
    for (int32_t k = 0; k < count; ++k) {
      units.emplace_back(listed[k].position, listed[k].id);
      // Each listed position must still name the same object in the live list.
      EXPECT_EQ(listed[k].thing, ThingListAt(listed[k].position).thing) << name;
    }
    return units;
  };
  for (const Step& step : steps) {
    // Asked once before the change, so a table that missed the change would be reused.
    walk(1, step.name);
    step.change();
    EXPECT_EQ(walk(1, step.name), step.ofSeat1) << step.name;
    EXPECT_EQ(walk(kAnyOwner, step.name), step.all) << step.name;
    EXPECT_EQ(walk(1, step.name), step.ofSeat1) << step.name;
  }
}

TEST_F(ThingStoreTest, DestroyingDuringAWalkRevisitsTheIndex) {
  // Owners are id % 2, so ids 1, 3 and 5 belong to seat 1 and are removed.
  for (ThingId id = 1; id <= 5; ++id) AddUnit(id, 0, 0, kNoThing, id % 2);
  std::vector<ThingId> kept;
  for (int32_t i = 0; i < GetThingCount();) {
    Thing* t = ThingListAt(i).thing;
    if (t->owner == 1) {
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
      continue;  // the next entry moved into index i
    }
    kept.push_back(ThingListAt(i).id);
    ++i;
  }
  EXPECT_EQ(kept, (std::vector<ThingId>{2, 4}));
}

TEST_F(ThingStoreTest, StorageSlots) {
  // Requests larger than one slot are refused outright.
  EXPECT_EQ(AllocThingStorage(kThingSlotSize + 1), nullptr);
  std::vector<void*> slots;
  for (int32_t i = 0; i < kThingSlots; ++i) {
    void* p = AllocThingStorage(kThingSlotSize);
    ASSERT_NE(p, nullptr);
    slots.push_back(p);
  }
  // All kThingSlots slots are taken, so even one byte fails.
  EXPECT_EQ(AllocThingStorage(1), nullptr);
  // A marked byte shows below that a reused slot comes back zeroed.
  static_cast<uint8_t*>(slots[17])[3] = 0xAB;
  host_.calls.clear();
  FreeThingStorage(static_cast<Thing*>(slots[17]));
  // Freeing asks the interface for a refresh with argument 1.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"refresh 1"}));
  Unit outside;
  FreeThingStorage(&outside);  // changes no flag, still asks for the rebuild
  EXPECT_EQ(host_.calls.size(), 2u);
  void* again = AllocThingStorage(8);
  EXPECT_EQ(again, slots[17]);
  EXPECT_EQ(static_cast<uint8_t*>(again)[3], 0);
  // Slot 17 was the only free one, so a second request fails.
  EXPECT_EQ(AllocThingStorage(8), nullptr);
}

// Freed slots are taken again lowest first, whatever the order they were freed in.
TEST_F(ThingStoreTest, StorageTakesTheLowestFreeSlot) {
  std::vector<void*> slots;
  for (int32_t i = 0; i < 40; ++i) slots.push_back(AllocThingStorage(8));
  for (int32_t i : {30, 5, 12}) FreeThingStorage(static_cast<Thing*>(slots[size_t(i)]));
  // Of the freed slots 30, 5 and 12, the lowest is taken first.
  EXPECT_EQ(AllocThingStorage(8), slots[5]);
  FreeThingStorage(static_cast<Thing*>(slots[2]));
  EXPECT_EQ(AllocThingStorage(8), slots[2]);
  EXPECT_EQ(AllocThingStorage(8), slots[12]);
  EXPECT_EQ(AllocThingStorage(8), slots[30]);
  // Once every freed slot is reused, the next allocation takes the first never-used slot, 40.
  EXPECT_EQ(ThingSlotIndex(static_cast<Thing*>(AllocThingStorage(8))), 40);
}

// A reset frees every slot: the next allocation takes slot 0 again, and the one after slot 1,
// however high the slots taken before it reached.
TEST_F(ThingStoreTest, AfterAResetTheFirstAllocationTakesSlotZero) {
  for (int32_t i = 0; i < 40; ++i) AllocThingStorage(8);
  ResetThingStore();
  EXPECT_EQ(ThingSlotIndex(static_cast<Thing*>(AllocThingStorage(8))), 0);
  EXPECT_EQ(ThingSlotIndex(static_cast<Thing*>(AllocThingStorage(8))), 1);
}

// A reset forgets what every holder held: a ship registered afterwards under the old ship's id,
// in its old slot, holds nothing, and its new passenger is its only content.
TEST_F(ThingStoreTest, AfterAResetNothingIsHeld) {
  Ship* old = builders::AddShip(10, 1, 0, 0);
  AddUnit(11, 0, 0, 10);
  AddUnit(12, 0, 0, 11);
  // The count is 2 with unit 12 inside unit 11, which is aboard the ship, so nested contents are
  // counted.
  ASSERT_EQ(old->CountContents(), 2);
  for (int32_t i = 0; i < GetThingCount(); ++i)
    DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
  ResetThingStore();
  EXPECT_TRUE(HeldThings(10).empty());
  EXPECT_TRUE(HeldThings(11).empty());
  Ship* ship = builders::AddShip(10, 1, 0, 0);
  // After the reset the lowest free slot is the old ship's, so the same address returns.
  ASSERT_EQ(ship, old);
  EXPECT_EQ(ship->CountContents(), 0);
  AddUnit(13, 0, 0, 10);
  EXPECT_EQ(ship->CountContents(), 1);
}

TEST_F(ThingStoreTest, NamesPositionsAndSight) {
  // World position (300, 700) lies in cell (2, 5), the cell marked seen below.
  Colony* colony = Add<Colony>(kKindColony, 1, 0, 300, 700);
  Unit* inside = AddUnit(2, 300, 700, 1);
  EXPECT_STREQ(GetThingName(2), inside->GetName());
  EXPECT_EQ(GetThingName(99), nullptr);
  int32_t x = 0, y = 0;
  // 0 reports success; an unknown id gives -1 and no position.
  EXPECT_EQ(GetThingPosition(1, &x, &y), 0);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 700);
  EXPECT_EQ(GetThingPosition(99, &x, &y), -1);
  SetCellSeen(4, 300 / 128, 700 / 128);
  EXPECT_EQ(IsThingSeenBy(colony, 4), 16);
  EXPECT_EQ(IsThingSeenBy(colony, 3), 0);
  // A unit held inside the colony is not seen even though its cell is.
  EXPECT_EQ(IsThingSeenBy(inside, 4), 0);
  // Positions here are shifted left by 16, so this puts the colony at -200, off the map.
  colony->x = -200 << 16;  // off the map is not seen
  EXPECT_EQ(IsThingSeenBy(colony, 4), 0);
  EXPECT_EQ(NullThing(), nullptr);
}

TEST_F(ThingStoreTest, SelectionTellsTheInterfaceOnlyOnChange) {
  Unit* unit = AddUnit(7);
  Building* building = Add<Building>(kKindBuilding, 8, 0, 0, 0);
  SetSelected(unit, 0);  // not selected: nothing happens
  EXPECT_TRUE(host_.calls.empty());
  SetSelected(unit, 1);
  // The first selection sends a message for id 7 and a refresh; selecting it again sends nothing.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"message 7 3", "refresh 0"}));
  host_.calls.clear();
  SetSelected(unit, 1);
  EXPECT_TRUE(host_.calls.empty());
  SetSelected(building, 1);
  EXPECT_EQ(FirstSelected(), unit);
  EXPECT_EQ(FirstSelectedUnit(), unit);
  host_.calls.clear();
  DeselectUnits();
  // Only units are deselected, so the building remains the first selection.
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"close info", "message 7 3", "refresh 0"}));
  EXPECT_EQ(FirstSelected(), building);
  EXPECT_EQ(FirstSelectedUnit(), nullptr);
  DeselectAll(0);
  EXPECT_EQ(FirstSelected(), nullptr);
}
}  // namespace
