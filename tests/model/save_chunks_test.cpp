// The model's chunk bodies: the game objects with their class bodies, battles, trade tables and
// the refusals of damaged object lists.
#include "model/save_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "engine/byte_order.h"
#include "engine/handle_file.h"
#include "model/save_stream.h"
#include "rules/battle_records.h"
#include "rules/routes.h"
#include "rules/table_chunks.h"
#include "tests/model/model_fixture.h"
#include "tests/support/chunk_files.h"
#include "tests/support/harness.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Fixture for the model's chunk bodies. The helpers it inherits add things to the model, and Saved
// and Loaded run a chunk writer or reader that takes a file handle and returns a byte count.
class SaveChunksTest : public ModelTest {
 protected:
  ScratchDir scratch_;

  Bytes Saved(const std::function<int32_t(int32_t)>& writer) { return SavedChunk(writer); }
  int32_t Loaded(const Bytes& bytes, const std::function<int32_t(int32_t)>& reader) {
    return LoadedChunk(bytes, reader);
  }

  // One thing of every class: a colony with its store and buildings, a village with its
  // store, a unit carrying a lot and a ship.
  void MakeOneOfEach() {
    // The values are deliberately odd, such as a negative spare count and nonzero slots deep in
    // the arrays. A field that is dropped, shifted or read with the wrong sign therefore shows up
    // after a round trip.
    Colony* c = Add<Colony>(kKindColony, 0x01000001, 0, 1000, 2000);
    std::strcpy(c->name, "Hope");
    c->storeId = 0x01000002;
    c->population = 37;
    c->spareCount = -4;
    c->housingPlaced = 2;
    c->jobsPlaced = 3;
    c->defence[2] = 9;
    c->colonyFlags = kColonyExport;
    CommodityLot* store = Add<CommodityLot>(kKindLot, 0x01000002, 0, 1000, 2000, 0x01000001);
    // 100 * i - 7 gives -7 for the first commodity, 93 for the next and so on. Each slot gets its
    // own value, and the first is negative.
    for (int32_t i = 0; i < kCommodityCount; ++i) store->amount[i] = 100 * i - 7;
    Building* b = Add<Building>(kKindBuilding, 0x01000003, 0, 1000, 2000, 0x01000001);
    b->type = kCropsType;
    b->level = 2;
    b->productionDetail = 1;
    b->buildingFlags = kBuildingUpgradeWaiting;
    // A training building is added with the same kKindBuilding as the plain building. Its class,
    // not its kind, must pick its body and save code.
    TrainingBuilding* tb = Add<TrainingBuilding>(kKindBuilding, 0x01000004, 0, 1100, 2000, 0x01000001);
    tb->type = kTrainingType;
    tb->modes[3] = 1;
    tb->groupA[2] = -12;
    tb->groupB[0] = 70000;
    tb->lastAmount = 5;
    // The village uses kKindColony like the colony and the ship uses kKindUnit. A kind byte alone
    // cannot tell these classes apart.
    Village* v = Add<Village>(kKindColony, 0x06000001, kNativeOwner, 3000, 3000);
    std::strcpy(v->name, "Umbrai");
    v->storeId = 0x06000002;
    v->fullWarriors = 9;
    v->warriorsA = 4;
    v->attitude[6] = 200;
    v->secondRow[1] = 3;
    v->villageFlags = kVillageFederated;
    Add<CommodityLot>(kKindLot, 0x06000002, kNativeOwner, 3000, 3000, 0x06000001);
    Unit* u = AddUnit(0x01000005, 1500, 1600);
    std::strcpy(u->name, "Scout");
    u->unitClass = kClassExplorer;
    u->level = 2;
    u->targetX = -5;
    u->targetY = 1700;
    u->movesLeft = 44;
    u->waypoint = 3;
    u->experience = 8;
    u->damage = 1;
    u->unitFlags = kUnitStaysAuto;
    u->orders = 0x46;
    CommodityLot* cargo = Add<CommodityLot>(kKindLot, 0x01000006, 0, 1500, 1600, 0x01000005);
    cargo->amount[kWood] = 12;
    Ship* s = Add<Ship>(kKindUnit, 0x01000007, 0, 5000, 5000);
    s->unitClass = kClassShip;
    std::strcpy(s->name, "Gull");
    s->attributes[0] = 2;
    s->attributes[3] = 7;
    s->upgradePoints = 6;
    s->shipLevel = -1;
  }
};

// Write(kCountOnly) returns a thing's body size without writing. Each class has one fixed size
// here, for example 69 for a colony and 87 for a village.
TEST_F(SaveChunksTest, EveryClassHasItsBodySize) {
  MakeOneOfEach();
  struct Case {
    ThingId id;
    int32_t size;
  };
  const Case cases[] = {{0x01000001, 69}, {0x01000002, 35}, {0x01000003, 18}, {0x01000004, 53},
                        {0x06000001, 87}, {0x01000005, 59}, {0x01000007, 65}};
  // The id is streamed after a failure so the failing class can be named.
  for (const Case& c : cases) EXPECT_EQ(FindThing(c.id)->Write(kCountOnly), c.size) << c.id;
}

// Seven classes map to the codes 1 to 7. The damaged-list test uses 0 and 8 as codes outside this
// range.
TEST_F(SaveChunksTest, SaveCodesFollowTheClass) {
  MakeOneOfEach();
  EXPECT_EQ(SaveCodeOf(FindThing(0x01000001)), 1);
  EXPECT_EQ(SaveCodeOf(FindThing(0x01000003)), 2);
  EXPECT_EQ(SaveCodeOf(FindThing(0x01000005)), 3);
  EXPECT_EQ(SaveCodeOf(FindThing(0x01000002)), 4);
  EXPECT_EQ(SaveCodeOf(FindThing(0x01000007)), 5);
  EXPECT_EQ(SaveCodeOf(FindThing(0x01000004)), 6);
  EXPECT_EQ(SaveCodeOf(FindThing(0x06000001)), 7);
}

// An object whose fields only look like another class's keeps its own body.
TEST_F(SaveChunksTest, LookalikesKeepTheirOwnClass) {
  // A plain unit is given the ship's class value, a colony is given the native owner, and a plain
  // building is given the training type.
  Unit* u = AddUnit(0x01000001);
  u->unitClass = kClassShip;
  Colony* c = Add<Colony>(kKindColony, 0x0a000001, kNativeOwner, 0, 0);
  c->storeId = 0x0a000002;
  Add<CommodityLot>(kKindLot, 0x0a000002, kNativeOwner, 0, 0, 0x0a000001);
  Building* b = Add<Building>(kKindBuilding, 0x01000003, 0, 0, 0);
  b->type = kTrainingType;
  // The save code follows the C++ class of the object, never these field values.
  EXPECT_EQ(SaveCodeOf(u), Unit::kSaveCode);
  EXPECT_EQ(SaveCodeOf(c), Colony::kSaveCode);
  EXPECT_EQ(SaveCodeOf(b), Building::kSaveCode);
  const Bytes bytes = Saved(WriteThingsChunk);
  EXPECT_EQ(Loaded(bytes, ReadThingsChunk), int32_t(bytes.size()));
  // After reloading, the unit is still not a Ship. The reader builds each object from its save
  // code, not from unitClass.
  EXPECT_EQ(dynamic_cast<Ship*>(FindThing(0x01000001)), nullptr);
  EXPECT_EQ(FindUnit(0x01000001)->unitClass, kClassShip);
  // A second save of the reloaded things must match the first byte for byte.
  EXPECT_EQ(Saved(WriteThingsChunk), bytes);
}

TEST_F(SaveChunksTest, AColonyNameIsZeroFilledBehindItsText) {
  Colony* c = Add<Colony>(kKindColony, 0x01000001, 0, 0, 0);
  // The whole buffer is filled with 'x' first, so the bytes behind "Hope" in memory are not zero.
  std::memset(c->name, 'x', sizeof c->name);
  std::strcpy(c->name, "Hope");
  const Bytes bytes = Saved([&](int32_t h) { return c->Write(h); });
  ASSERT_EQ(bytes.size(), 69u);
  // The name starts at body offset 14, and offsets 18 to 43 come out zero. The name field is
  // therefore 30 bytes long, and the store id follows at offset 44.
  EXPECT_EQ(std::memcmp(bytes.data() + 14, "Hope", 4), 0);
  EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 44), Bytes(26, 0));
}

TEST_F(SaveChunksTest, TheHeadIsOwnerContainerPositionAndKind) {
  // This lot has owner 2, no container, and position (1, 2).
  CommodityLot* lot = Add<CommodityLot>(kKindLot, 0x02000001, 2, 1, 2, kNoThing);
  const Bytes bytes = Saved([&](int32_t h) { return lot->Write(h); });
  // Byte 0 holds the owner and bytes 1 to 4 hold the container, with kNoThing written big-endian
  // as 0xffffffff. The position fills the bytes in between, and byte 13 holds the kind.
  const Bytes head = {2, 0xff, 0xff, 0xff, 0xff, 0, 1, 0, 0, 0, 2, 0, 0, 4};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), head);
  EXPECT_EQ(bytes[14], 2);  // the owner again
}

TEST_F(SaveChunksTest, ThingsComeBackAsTheirClassesInListOrder) {
  MakeOneOfEach();
  const Bytes first = Saved(WriteThingsChunk);
  // The thing count is a big-endian 16-bit value. Nine things are counted: the colony, its store,
  // two buildings, the village, its store, the unit, its cargo and the ship.
  EXPECT_EQ(first[0], 0);
  EXPECT_EQ(first[1], 9);
  const int32_t count = int32_t(first.size());
  // Reading the chunk replaces the things built above, and it reports having consumed every byte.
  EXPECT_EQ(Loaded(first, ReadThingsChunk), count);
  ASSERT_EQ(GetThingCount(), 9);
  auto* ship = dynamic_cast<Ship*>(FindThing(0x01000007));
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(ship->kind, kKindUnit);
  EXPECT_STREQ(ship->name, "Gull");
  EXPECT_EQ(ship->shipLevel, -1);
  EXPECT_EQ(ship->attributes[3], 7);
  auto* village = dynamic_cast<Village*>(FindThing(0x06000001));
  ASSERT_NE(village, nullptr);
  EXPECT_EQ(village->kind, kKindColony);
  EXPECT_EQ(village->attitude[6], 200);
  auto* training = dynamic_cast<TrainingBuilding*>(FindThing(0x01000004));
  ASSERT_NE(training, nullptr);
  EXPECT_EQ(training->kind, kKindBuilding);
  EXPECT_EQ(training->groupB[0], 70000);
  EXPECT_EQ(training->groupA[2], -12);
  auto* unit = dynamic_cast<Unit*>(FindThing(0x01000005));
  EXPECT_EQ(unit->targetX, -5);
  EXPECT_EQ(unit->targetY, 1700);
  EXPECT_EQ(unit->orders, 0x46);
  auto* colony = dynamic_cast<Colony*>(FindThing(0x01000001));
  EXPECT_EQ(colony->spareCount, -4);
  // cityCenterCache is not restored from the file and comes back as kNoThing.
  EXPECT_EQ(colony->cityCenterCache, kNoThing);
  // The village was the fifth thing added, so finding it at list index 4 shows that list order
  // survives the load.
  EXPECT_EQ(ThingListAt(4).id, 0x06000001);
  EXPECT_EQ(Saved(WriteThingsChunk), first);
}

// Loading replaces the things and what each holds: a ship unloaded after saving carries again
// the unit that carries another, thing 0 (the lowest id, and a new thing's holder until its
// own is read) holds again its one unit and nothing else, and the unit's lot and the colony's
// store and buildings are held as saved.
TEST_F(SaveChunksTest, ALoadedGameHoldsWhatWasSaved) {
  MakeOneOfEach();
  // Unit 08 rides in ship 07 and unit 09 rides in 08. A ship with id 0 is created and holds unit
  // 0a.
  AddUnit(0x01000008, 5000, 5000, 0x01000007);
  AddUnit(0x01000009, 5000, 5000, 0x01000008);
  Add<Ship>(kKindUnit, 0, 0, 6000, 6000);
  AddUnit(0x0100000a, 6000, 6000, 0);
  const Bytes saved = Saved(WriteThingsChunk);
  // These two units are detached only after saving. The load must therefore rebuild these links
  // from the file rather than keep the in-memory ones.
  FindThing(0x01000008)->SetContainer(kNoThing);
  FindThing(0x0100000a)->SetContainer(kNoThing);
  struct Case {
    ThingId holder;
    int32_t contents;  // at every depth, lots left out
    int32_t held;      // directly, lots included
  };
  // For example, the colony holds its store and two buildings directly (3) but has only 2
  // contents, because lots are left out. The ship counts both 08 and 09 but holds only 08.
  const Case cases[] = {
      {0x01000007, 2, 1}, {0x01000008, 1, 1}, {0x01000005, 0, 1}, {0x01000001, 2, 3},
      {0x06000001, 0, 1}, {0, 1, 1},
  };
  ASSERT_EQ(Loaded(saved, ReadThingsChunk), int32_t(saved.size()));
  for (const Case& c : cases) {
    EXPECT_EQ(FindThing(c.holder)->CountContents(), c.contents) << c.holder;
    EXPECT_EQ(int32_t(HeldThings(c.holder).size()), c.held) << c.holder;
  }
}

// A damaged object list is refused whole and leaves no things behind.
TEST_F(SaveChunksTest, DamagedObjectListsAreRefused) {
  MakeOneOfEach();
  const Bytes good = Saved(WriteThingsChunk);
  // Offsets: count at 0; the first thing's code at 2, its id at 3, its body from 7.
  const size_t colonyStore = 7 + 44;        // the colony's store id
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
  };
  const Case cases[] = {
      {"negative count", [](Bytes& b) { b[0] = 0xff; }},
      {"count over 5000", [](Bytes& b) { b[0] = 0x13, b[1] = 0x89; }},  // 5001
      {"unknown save code", [](Bytes& b) { b[2] = 8; }},
      {"save code 0", [](Bytes& b) { b[2] = 0; }},
      {"duplicate id", [](Bytes& b) {
         // The second thing (the store) takes the colony's id.
         const size_t second = 2 + 1 + 4 + 69;
         // Bytes 3 to 6 hold the colony's id. Copying them over the second thing's id gives two
         // things the same id.
         std::memcpy(b.data() + second + 1, b.data() + 3, 4);
       }},
      {"store not a lot",
       [&](Bytes& b) { std::memcpy(b.data() + colonyStore, b.data() + 3, 4); }},
      {"unterminated name", [](Bytes& b) { std::memset(b.data() + 7 + 14, 'a', 30); }},
      {"kind of another class", [](Bytes& b) { b[7 + 13] = kKindUnit; }},
      {"missing container", [](Bytes& b) {
         // The second thing's body begins 5 bytes after its code byte, and its container fills
         // body bytes 1 to 4. Offset +4 is therefore the container's low byte, and flipping its
         // bits yields an id that matches no thing.
         const size_t second = 2 + 1 + 4 + 69;
         b[second + 5 + 4] ^= 0x55;  // the store's container id, low byte
       }},
      {"container cycle", [](Bytes& b) {
         // The colony is put inside its own store, which lies inside the colony.
         std::memcpy(b.data() + 7 + 1, b.data() + colonyStore, 4);
       }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so exactly one fault is present at a time.
    Bytes bad = good;
    c.damage(bad);
    EXPECT_EQ(Loaded(bad, ReadThingsChunk), kRefuseChunk) << c.name;
    // No things remain after a refusal, including the nine that existed before the first load.
    EXPECT_EQ(GetThingCount(), 0) << c.name;
  }
  // After all the refusals, the untouched bytes still load back to the nine things.
  EXPECT_GT(Loaded(good, ReadThingsChunk), 0);
  EXPECT_EQ(GetThingCount(), 9);
}

// Units belong to the seats 0..6; a file with a unit of any other owner is refused.
TEST_F(SaveChunksTest, AUnitOwnedByNoSeatIsRefused) {
  // Owners 0 and 6 are the edge seats and load. Owner 7 is the first value outside the seats.
  const struct {
    int32_t owner;
    bool loads;
  } cases[] = {{0, true}, {6, true}, {7, false}, {10, false}, {11, false}, {255, false}};
  for (const auto& c : cases) {
    // Each case starts from an empty model. The first unit has a fixed owner of 1, and only the
    // second unit's owner varies.
    DeleteAllThings();
    AddUnit(0x01000001, 0, 0, kNoThing, 1);
    AddUnit(0x06000001, 0, 0, kNoThing, c.owner);
    const Bytes bytes = Saved(WriteThingsChunk);
    if (c.loads) {
      EXPECT_EQ(Loaded(bytes, ReadThingsChunk), int32_t(bytes.size())) << c.owner;
      EXPECT_EQ(GetThingCount(), 2) << c.owner;
    } else {
      EXPECT_EQ(Loaded(bytes, ReadThingsChunk), kRefuseChunk) << c.owner;
      EXPECT_EQ(GetThingCount(), 0) << c.owner;
    }
  }
}

// The route table refuses more than 100 points and is left empty then. A captured unit keeps
// its id, counted for the seat that built it, and its route loads.
TEST_F(SaveChunksTest, RoutesWithTooManyPointsAreRefusedAndACapturedUnitsRouteLoads) {
  AddUnit(0x01000001, 0, 0, kNoThing, 1);
  AddUnit(0x02000001, 0, 0, kNoThing, 3);  // counted for seat 2, owned by seat 3
  const struct {
    const char* name;
    ThingId key;
    uint8_t count;
    bool loads;
  } cases[] = {
      {"own unit", 0x01000001, 100, true},
      {"no such unit", 0x04000007, 3, true},
      {"101 points", 0x01000001, 101, false},
      {"255 points", 0x01000001, 255, false},
      {"a captured unit", 0x02000001, 3, true},
  };
  for (const auto& c : cases) {
    // The route table is cleared before each case, so slot 7 is the only record in use when it is
    // saved.
    ClearRouteTable();
    RouteRecord& r = GetRouteTable()[7];
    r.kind = kRouteOfUnit;
    r.key = c.key;
    r.count = c.count;
    const Bytes bytes = Saved(WritePathChunk);
    // The table is cleared again before loading, so slot 7 afterwards shows only what the reader
    // put there.
    ClearRouteTable();
    if (c.loads) {
      EXPECT_EQ(Loaded(bytes, ReadPathChunk), int32_t(bytes.size())) << c.name;
      // The key survives even when no unit has that id.
      EXPECT_EQ(GetRouteTable()[7].key, c.key) << c.name;
    } else {
      EXPECT_EQ(Loaded(bytes, ReadPathChunk), kRefuseChunk) << c.name;
      // A refused route chunk leaves slot 7 free rather than half loaded.
      EXPECT_EQ(GetRouteTable()[7].kind, kRouteFree) << c.name;
    }
  }
}

TEST_F(SaveChunksTest, BattlesInUseLoadIntoTheFirstSlotsAsFree) {
  ClearBattleRecords();
  // Slots 0 and 5 are marked pending and tagged at byte 100 with their slot plus one, giving 1 and
  // 6.
  for (int32_t slot : {0, 5}) {
    SetBattleState(slot, kBattlePending);
    GetBattleRecord(slot)[100] = uint8_t(slot + 1);
  }
  const Bytes bytes = Saved(WriteBattlesChunk);
  // The chunk is a 4-byte count followed by 813 bytes for each battle in use. Free slots are not
  // written at all.
  ASSERT_EQ(bytes.size(), 4u + 2 * 813u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 2}));
  ClearBattleRecords();
  EXPECT_EQ(Loaded(bytes, ReadBattlesChunk), int32_t(bytes.size()));
  // Saved battles fill the first slots in their original order, so slot 5's record lands in slot
  // 1. They come back in the free state, and slot 5 stays clear.
  EXPECT_EQ(GetBattleRecord(0)[100], 1);
  EXPECT_EQ(GetBattleRecord(1)[100], 6);
  EXPECT_EQ(GetBattleState(0), kBattleFree);
  EXPECT_EQ(GetBattleState(1), kBattleFree);
  EXPECT_EQ(GetBattleRecord(5)[100], 0);

  Bytes tooMany = bytes;
  // A count of 21 is refused.
  tooMany[3] = 21;
  EXPECT_EQ(Loaded(tooMany, ReadBattlesChunk), kRefuseChunk);
}

TEST_F(SaveChunksTest, TradeHasAFixedSize) {
  // In counting mode the sizes never depend on the content. Trade is 100 offers of 93 bytes plus
  // 1000 shipments of 33 bytes, and paths are 100 routes of 212 bytes.
  EXPECT_EQ(WriteTradeChunk(kCountOnly), 100 * 93 + 1000 * 33);
  EXPECT_EQ(WritePathChunk(kCountOnly), 100 * 212);
  EXPECT_EQ(WriteSitesChunk(kCountOnly), 4 + 400 * 140);
  EXPECT_EQ(WritePlayerTimeChunk(kCountOnly), 32);
  EXPECT_EQ(WriteTutorialChunk(kCountOnly), 700);
}

TEST_F(SaveChunksTest, OrderPendingBattlesPutsColonyBattlesLast) {
  Add<Colony>(kKindColony, 0x01000001, 0, 0, 0);
  AddUnit(0x01000002);
  ClearBattleRecords();
  struct Slot {
    int32_t slot;
    uint32_t state;
    ThingId defender;
  };
  // Tagged by byte 100 with their slot + 1.
  const Slot slots[] = {{1, kBattlePending, 0x01000001}, {3, kBattlePending, 0x01000002},
                        {4, 2, 0x01000002},              {6, kBattlePending, 0x01000001},
                        {9, kBattlePending, kNoThing}};
  for (const Slot& s : slots) {
    SetBattleState(s.slot, s.state);
    // The defender id goes into the in-memory record little-endian.
    PutLe32(GetBattleRecord(s.slot) + kBattleDefenderOffset, uint32_t(s.defender));
    GetBattleRecord(s.slot)[100] = uint8_t(s.slot + 1);
  }
  OrderPendingBattles();
  // Pending battles whose defender is not a colony come first, in slot order: slot 3 tagged 4,
  // then slot 9 tagged 10. Colony battles follow: slot 1 tagged 2, then slot 6 tagged 7. Slot 4,
  // in state 2, is not kept.
  const int32_t expected[] = {4, 10, 2, 7};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(GetBattleRecord(i)[100], expected[i]) << i;
    EXPECT_EQ(GetBattleState(i), kBattlePending) << i;
  }
  // All slots from 4 onward end up free and cleared, including the ones the moved battles left
  // behind.
  for (int32_t i = 4; i < kBattleSlots; ++i) {
    EXPECT_EQ(GetBattleState(i), kBattleFree) << i;
    EXPECT_EQ(GetBattleRecord(i)[100], 0) << i;
  }
}
}  // namespace
