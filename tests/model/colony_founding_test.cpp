/*
 * Tests for founding colonies and villages and for placing buildings, run through the check
 * functions, the issue functions and the record handlers. CheckFound and CheckPlace return a text
 * and set a result (0 lets the action go ahead, 1 refuses it, 2 means the colony id names
 * nothing), and no command is queued while checking. The founding and placing handlers must refuse
 * bad records without changing the world, which is shown by comparing Snapshot before and after.
 * Many tests call TearDown and SetUp at the start of each case, so every case runs in a fresh
 * world and map.
 */
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/strings.h"
#include "model/command_table.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "tests/model/founding_fixture.h"

namespace {

using ColonyFoundingTest = FoundingTest;

// Ids carry the seat in the top byte, as in IdOf: these are seat 0's numbers 50 and 52.
const ThingId kSettlerId = (0 << 24) + 50;
const ThingId kCargoId = (0 << 24) + 52;


TEST_F(ColonyFoundingTest, FoundingCheckRefusesWithOneTextPerReason) {
  struct Case {
    const char* name;
    // Each setup returns the id of the unit that founds, or kNoThing for the editor's founding
    // without a unit.
    std::function<ThingId()> setup;  // returns the unit that founds, or -1
    std::string text;
    int32_t result;
  };
  const Case cases[] = {
      {"a unit that is not a settler",
       [this] { return AddUnitOf(kSettlerId, kClassInfantry, 0, Cell(kSite), Cell(kSite))->GetId(); },
       TextOf("Afc2"), 1},
      {"a unit of another seat", [this] { return AddSettler(kSettlerId, kSite, kSite, 1)->GetId(); },
       TextOf("Afc2"), 1},
      {"a settler founding already",
       [this] {
         Unit* u = AddSettler(kSettlerId);
         // The settler is already marked as founding, so it cannot found a second colony.
         u->unitFlags = kUnitFounding;
         return u->GetId();
       },
       TextOf("CB02"), 1},
      {"a site in a European colony's radius",
       [this] {
         // A seat-1 colony three cells to the east, so the refusal names the east and sends the
         // settlers west.
         AddStandingColony(IdOf(1, 10), 1, kSite + 3, kSite, 1, {});
         return AddSettler(kSettlerId)->GetId();
       },
       "No colony here: within the reach of a colony to the east; move the settlers west.", 1},
      {"a site on steep ground",
       [this] {
         // Steep ground (shape 3) on the footprint's south-east cell.
         SetCellShape(3, kSite + 1, kSite + 1);
         return AddSettler(kSettlerId)->GetId();
       },
       "No colony here: its grounds would reach steep ground to the south-east; move the settlers "
       "north-west.",
       1},
      {"a site in a village's radius",
       [this] {
         // The same colony placement as the European case, but owned by the natives. It gives
         // result 0 with CB03 instead of the refusal with a side.
         AddStandingColony(IdOf(6, 10), kNativeOwner, kSite + 3, kSite, 1, {});
         return AddSettler(kSettlerId)->GetId();
       },
       TextOf("CB03"), 0},
      {"the editor founding without a unit", [] { return kNoThing; }, TextOf("CB03"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the world so that each case's colony, shapes or flags do not carry into the next.
    TearDown();
    SetUp();
    const ThingId unit = c.setup();
    int32_t result = -1;
    EXPECT_EQ(CheckFound(0, unit, kSite, kSite, &result), c.text);
    EXPECT_EQ(result, c.result);
    // A check, even a refused one, only reads and never queues a command.
    EXPECT_TRUE(Queued().empty());
  }
}

// A refused site tells the player which part of the colony's grounds refuses and which way to
// move the settlers. The settlers stand at the middle of the town hall's footprint, cells 100 and
// 101 each way; the reason names the kind of the first refusing cell (column by column) and the
// side where the cells of that kind lie.
TEST_F(ColonyFoundingTest, AFoundingRefusalSaysWhichGroundRefusesAndWhereItLies) {
  constexpr int32_t kWater = 1, kSteep = 2;
  // These are the footprint's two columns and two rows: cells kSite and kSite + 1 each way.
  const int32_t w = kSite, e = kSite + 1, n = kSite, s = kSite + 1;
  struct Case {
    const char* name;
    std::function<void()> setup;
    int32_t cellX;
    const char* text;
  };
  // In the "water before steep ground" case, column w is read first and its south cell is water.
  // The water is therefore named, to the south-west, although steep ground also lies at the
  // north-east.
  const Case cases[] = {
      {"water along the east", [&] { SetCellTerrain(kWater, e, n), SetCellTerrain(kWater, e, s); },
       kSite, "its grounds would reach the water to the east; move the settlers west."},
      {"water in one corner", [&] { SetCellTerrain(kWater, e, n); }, kSite,
       "its grounds would reach the water to the north-east; move the settlers "
       "south-west."},
      {"steep ground along the south", [&] { SetCellShape(kSteep, w, s), SetCellShape(kSteep, e, s); },
       kSite, "its grounds would reach steep ground to the south; move the settlers north."},
      {"steep ground in three corners",
       [&] { SetCellShape(kSteep, e, n), SetCellShape(kSteep, w, s), SetCellShape(kSteep, e, s); },
       kSite,
       "its grounds would reach steep ground to the south-east; move the settlers "
       "north-west."},
      {"steep ground everywhere",
       [&] {
         for (int32_t x : {w, e})
           for (int32_t y : {n, s}) SetCellShape(kSteep, x, y);
       },
       kSite,
       "its grounds would reach steep ground all round the settlers; find wider level ground."},
      {"water on opposite corners", [&] { SetCellTerrain(kWater, w, n), SetCellTerrain(kWater, e, s); },
       kSite,
       "its grounds would reach the water all round the settlers; find wider dry land."},
      {"water before steep ground", [&] { SetCellShape(kSteep, e, n), SetCellTerrain(kWater, w, s); },
       kSite,
       "its grounds would reach the water to the south-west; move the settlers "
       "north-east."},
      {"a building", [&] { SetCellBuilt(w, n); }, kSite,
       "its grounds would reach a building to the north-west; move the settlers "
       "south-east."},
      {"land not yet seen", [] {}, kSite + kSeenRadius,
       "its grounds would reach unexplored land to the east; move the settlers west."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.setup();
    // Only the "land not yet seen" case moves the site, kSeenRadius cells east, so the eastern
    // cells of its grounds lie beyond what has been seen.
    const ThingId unit = AddSettler(kSettlerId, c.cellX, kSite)->GetId();
    int32_t result = -1;
    EXPECT_EQ(CheckFound(0, unit, c.cellX, kSite, &result),
              std::string("No colony here: ") + c.text);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(Queued().empty());
  }
}

// The French and German reasons read as sentences of their language, with the side and the way.
TEST_F(ColonyFoundingTest, AFoundingRefusalNamesTheSideInEveryLanguage) {
  // Water on the footprint's north-east cell, (kSite + 1, kSite).
  SetCellTerrain(1, kSite + 1, kSite);
  const ThingId unit = AddSettler(kSettlerId)->GetId();
  const std::pair<int32_t, const char*> cases[] = {
      {kLanguageFrench,
       "Pas de colonie ici : son terrain touche l'eau au nord-est ; d\xe9" "placez les colons vers le "
       "sud-ouest."},
      {kLanguageGerman,
       "Keine Kolonie hier: Das Gel\xe4" "nde st\xf6\xdf" "t im Nordosten ans Wasser; Siedler nach "
       "S\xfc" "dwesten ziehen."},
  };
  for (const auto& [language, iso] : cases) {
    SCOPED_TRACE(language);
    // The string table is reloaded so that TextLanguage takes effect for this language.
    StringsShutdown();
    TextLanguage = language;
    StringsInit();
    std::string text = iso;  // as the fonts show it
    // The expected text is written as ISO-8859-1 bytes, and CheckFound returns it in font codes,
    // so each byte is mapped through IsoToFontChar before the comparison.
    for (char& ch : text) ch = char(IsoToFontChar(uint8_t(ch)));
    int32_t result = -1;
    EXPECT_EQ(CheckFound(0, unit, kSite, kSite, &result), text);
  }
}

TEST_F(ColonyFoundingTest, CargoBecomesTheStoreAndTheSettlerIsUsedUpInTheTurnUpdate) {
  Unit* settler = AddSettler(kSettlerId);
  AddCargo(IdOf(0, 53), settler, {9, 9, 9, 9, 9});
  // Of the two lots the settler carries, the later one becomes the store with its amounts
  // unchanged. The earlier lot of 9s is not used for it.
  AddCargo(kCargoId, settler, {1, 2, 3, 4, 5});
  const ThingId colonyId = Found(0, kSettlerId, "Haven");

  Colony* colony = ColonyAt(colonyId);
  ASSERT_NE(colony, nullptr);
  EXPECT_EQ(colony->storeId, kCargoId);  // the last lot it carried
  CommodityLot* store = StoreOf(colony);
  EXPECT_EQ(Amounts(store), (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(store->container, colonyId);
  EXPECT_EQ(store->flags & kThingFoundingStore, 0);
  EXPECT_EQ(std::string(colony->name), "Haven");
  // The colony starts with the population entry of the settler's cost, and its x is the cell in
  // 16.16 fixed point.
  EXPECT_EQ(colony->population, kSettlerCost[kPopulationCostIndex]);
  EXPECT_EQ(colony->x, Cell(kSite) << 16);
  EXPECT_EQ(settler->container, colonyId);
  EXPECT_TRUE(settler->unitFlags & kUnitFounding);
  EXPECT_EQ(settler->movesLeft, 0);
  // The settler moves into the colony with no moves left and is flagged as founding, and one unit
  // check is requested. The queued record names the colony, the store and the value 77 checked
  // here.
  EXPECT_EQ(founding_.nextUnitChecks, 1);
  const uint8_t* record = FindQueuedRecord(kCmdFoundColony, kFoundColonyOffset, colonyId);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(GetLeS32(record + kFoundMovesOffset), 77);
  EXPECT_EQ(GetLeS32(record + kFoundStoreOffset), kCargoId);

  // The settler is destroyed only when the turn update runs, and the store it carried stays as the
  // colony's store.
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(FindThing(kSettlerId), nullptr);
  EXPECT_EQ(FindThing(kCargoId), store);  // the store outlives the settler
}

TEST_F(ColonyFoundingTest, WithoutCargoTheStoreIsSeededWithTheSettlersCostsButNoGoods) {
  AddSettler(kSettlerId);
  const ThingId colonyId = Found(0, kSettlerId, "Haven");
  Colony* colony = ColonyAt(colonyId);
  ASSERT_NE(colony, nullptr);
  CommodityLot* store = StoreOf(colony);
  EXPECT_EQ(Amounts(store), (std::vector<int32_t>{100, 5, 0, 30, 40}));
  // Without cargo, the store is a new lot flagged as a founding store and holding the settler's
  // cost amounts.
  EXPECT_TRUE(store->flags & kThingFoundingStore);
  // The store's id is drawn before the colony's.
  EXPECT_EQ(colony->storeId + 1, colonyId);
}

TEST_F(ColonyFoundingTest, ALongNameIsCutTo29CharactersInTheCallersBufferToo) {
  AddSettler(kSettlerId);
  char name[64] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ123456789";  // 35 characters
  // The name buffer is passed in, and the call shortens it in place: 35 characters become the
  // first 29.
  const ThingId colonyId = IssueFoundColony(kPhaseTurnUpdate, nullptr, 0, kSettlerId, name, kSite, kSite);
  EXPECT_EQ(std::string(name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ123");
  EXPECT_EQ(std::string(ColonyAt(colonyId)->name), "ABCDEFGHIJKLMNOPQRSTUVWXYZ123");
}

TEST_F(ColonyFoundingTest, AnEditorColonyWithoutAUnitStartsEmpty) {
  // kNoThing as the unit: the colony has no people and an empty store, and no unit check is
  // requested.
  const ThingId colonyId = Found(0, kNoThing, "Outpost");
  Colony* colony = ColonyAt(colonyId);
  ASSERT_NE(colony, nullptr);
  EXPECT_EQ(colony->population, 0);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(founding_.nextUnitChecks, 0);
}

TEST_F(ColonyFoundingTest, AVillageJoinsTheTribeItStandsOnAndClampsItsAttitudes) {
  constexpr int32_t kTribe = 5;
  constexpr int32_t kDifficulty = 3;
  LiveSettings().difficulty = kDifficulty;
  AddSeat(1, 2, kPlayerHuman);  // nation 2 is welcomed by 30 more
  Tribes().centreX[kTribe] = kSite;
  Tribes().centreY[kTribe] = kSite;
  // Every other tribe's centre is moved to (200, 200), so tribe 5, centred on the site, is the one
  // the village joins.
  for (int32_t i = 0; i < kTribeCount; ++i)
    if (i != kTribe) Tribes().centreX[i] = Tribes().centreY[i] = 200;
  SeedRandom(&gMainRandom, 12345);

  // Replays the village's draws to choose starting attitudes that land on chosen results.
  RandomState draws = gMainRandom;
  // Seat 0 wants -25 and ends at 0, and seat 2 wants 230 and ends at 200. Attitudes are therefore
  // held between 0 and 200.
  const int32_t wanted[kSeatCount] = {-25, 120, 230, 100, 100, 100, 100};
  const int32_t expected[kSeatCount] = {0, 120, 200, 100, 100, 100, 100};
  for (int32_t seat = 0; seat < kSeatCount; ++seat) {
    int32_t sum = 0;
    // Replays the village's three draws for each seat, each in -30 to 29. The starting attitude is
    // then set so that, after the sum, the difficulty's (3 - 2) x 15 and seat 1's bonus of 30, the
    // village lands on the wanted value.
    for (int32_t k = 0; k < 3; ++k) sum += int32_t(NextRandom(&draws) % 60) - 30;
    const int32_t bonus = seat == 1 ? 30 : 0;
    Tribes().attitude[seat][kTribe] = wanted[seat] - sum + (kDifficulty - 2) * 15 - bonus;
  }
  // The warrior count is drawn after all the attitude draws: with difficulty 3 it is a draw below
  // 16 plus 10. The village then holds 10 people per warrior.
  const int32_t fullWarriors = int32_t(RandomRange(&draws, 2 * kDifficulty + 10)) + 2 * kDifficulty + 4;

  const ThingId id = Found(kNativeOwner, kNoThing, Text("NNNM").c_str());
  auto* village = dynamic_cast<Village*>(FindThing(id));
  ASSERT_NE(village, nullptr);
  EXPECT_EQ(id >> 24, 6);  // natives draw from seat 6's counter
  EXPECT_EQ(std::string(village->name), Text("NTNF"));
  for (int32_t seat = 0; seat < kSeatCount; ++seat) EXPECT_EQ(village->attitude[seat], expected[seat]) << seat;
  EXPECT_EQ(village->fullWarriors, fullWarriors);
  EXPECT_EQ(village->warriorsA + village->warriorsB, fullWarriors);
  EXPECT_EQ(village->population, 10 * fullWarriors);
  EXPECT_EQ(village->owner, kNativeOwner);
}

TEST_F(ColonyFoundingTest, TheFoundingHandlerRefusesRecordsItCannotTrust) {
  Unit* foreign = AddSettler(kSettlerId, kSite, kSite, 1);
  AddUnitOf(kCargoId, kClassInfantry, 0, 0, 0);  // a unit where the store id points
  uint8_t record[kFoundColonySize] = {};
  SetCommandHeader(record, kCmdFoundColony, 0);
  PutLe32(record + kFoundColonyOffset, uint32_t(IdOf(0, 60)));
  PutLe32(record + kFoundStoreOffset, uint32_t(IdOf(0, 61)));
  PutLe32(record + kFoundUnitOffset, uint32_t(foreign->GetId()));
  // The settler belongs to seat 1, while the record's header says seat 0.
  EXPECT_EQ(OnFoundColony(kPhaseApply, record), -1);  // another seat's settler
  PutLe32(record + kFoundUnitOffset, uint32_t(kNoThing));
  PutLe32(record + kFoundStoreOffset, uint32_t(kCargoId));
  EXPECT_EQ(OnFoundColony(kPhaseApply, record), -1);  // the store id names a unit
  // Player 8 is neither one of the seats nor the natives.
  record[kCommandPlayerOffset] = 8;
  PutLe32(record + kFoundStoreOffset, uint32_t(IdOf(0, 61)));
  EXPECT_EQ(OnFoundColony(kPhaseApply, record), -1);  // neither a seat nor the natives
  // Only the two units made at the start remain, so none of the three refusals left a colony or
  // lot behind.
  EXPECT_EQ(GetThingCount(), 2);
}

// A founding record as a replay would bring it.
std::vector<uint8_t> FoundRecord(int32_t player, ThingId colonyId, ThingId storeId, ThingId unitId,
                                 int32_t cell) {
  std::vector<uint8_t> record(kFoundColonySize, 0);
  SetCommandHeader(record.data(), kCmdFoundColony, player);
  PutLe32(record.data() + kFoundColonyOffset, uint32_t(colonyId));
  PutLe32(record.data() + kFoundStoreOffset, uint32_t(storeId));
  PutLe32(record.data() + kFoundUnitOffset, uint32_t(unitId));
  // Positions go into the record as 16-bit world units, cell x kWorldUnitsPerCell.
  PutLe16(record.data() + kFoundXOffset, uint16_t(cell * kWorldUnitsPerCell));
  PutLe16(record.data() + kFoundYOffset, uint16_t(cell * kWorldUnitsPerCell));
  return record;
}

TEST_F(ColonyFoundingTest, TheFoundingHandlerRefusesRecordsThatWouldMakeOrTakeGoods) {
  const ThingId kOtherColony = IdOf(0, 10);
  const ThingId kOtherStore = kOtherColony + 1;
  const ThingId kLooseLot = IdOf(0, 40);
  struct Case {
    const char* name;
    std::function<void(Unit*)> setup;
    ThingId colony, store;
  };
  const Case cases[] = {
      {"a soldier founding", [](Unit* u) { u->unitClass = uint8_t(kClassInfantry); }, IdOf(0, 60), IdOf(0, 61)},
      {"a settler founding a second time", [](Unit* u) { u->unitFlags = kUnitFounding; }, IdOf(0, 60),
       IdOf(0, 61)},
      {"another colony's store", [](Unit*) {}, IdOf(0, 60), kOtherStore},
      {"a lot the settler does not carry", [](Unit*) {}, IdOf(0, 60), kLooseLot},
      {"no colony id", [](Unit*) {}, kNoThing, IdOf(0, 61)},
      {"no store id", [](Unit*) {}, IdOf(0, 60), kNoThing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A seat-0 colony with 500 gold, whose store, kOtherColony + 1, the "another colony's store"
    // case names.
    AddStandingColony(kOtherColony, 0, kSite + 30, kSite, 1, {500, 0, 0, 0, 0});
    // A lot lying loose at the site, held by no unit, for the case that names a lot the settler
    // does not carry.
    Add<CommodityLot>(kKindLot, kLooseLot, 0, Cell(kSite), Cell(kSite), kNoThing);
    Unit* settler = AddSettler(kSettlerId);
    c.setup(settler);
    const uint8_t flags = settler->unitFlags;
    const std::string before = Snapshot();
    std::vector<uint8_t> record = FoundRecord(0, c.colony, c.store, kSettlerId, kSite);
    EXPECT_EQ(OnFoundColony(kPhaseApply, record.data()), -1);
    // Snapshot compares the whole world, and the settler's flags are checked on their own, so a
    // refused record leaves no partial founding.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(settler->unitFlags, flags);
  }
}

TEST_F(ColonyFoundingTest, AFullPoolLeavesNothingBehind) {
  std::vector<void*> slots;
  while (void* slot = AllocThingStorage(1)) slots.push_back(slot);
  // Freeing one slot leaves room for the colony but not its store, so the founding fails partway
  // through.
  FreeThingStorage(static_cast<Thing*>(slots.back()));  // room for the colony, not its store
  slots.pop_back();
  const std::string before = Snapshot();
  std::vector<uint8_t> record = FoundRecord(0, IdOf(0, 60), IdOf(0, 61), kNoThing, kSite);
  EXPECT_EQ(OnFoundColony(kPhaseApply, record.data()), -1);
  EXPECT_EQ(Snapshot(), before);
  // The slot taken for the colony was given back to the pool when the founding failed.
  void* again = AllocThingStorage(1);  // the colony's slot went back to the pool
  EXPECT_NE(again, nullptr);
  if (again) slots.push_back(again);

  // A colony that stands gets no building and pays nothing while the pool is full.
  for (void* slot : slots) FreeThingStorage(static_cast<Thing*>(slot));
  slots.clear();
  const ThingId colonyId = IdOf(0, 10);
  Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  while (void* slot = AllocThingStorage(1)) slots.push_back(slot);
  // The pool is full again, so no building can be made: the store keeps its 1000s, no cell is
  // marked and no jobs are added.
  const ThingId farm = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kFarm, kSite + 2, kSite, 0);
  EXPECT_EQ(FindThing(farm), nullptr);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{1000, 1000, 1000, 1000, 1000}));
  EXPECT_FALSE(IsCellBuilt(kSite + 2, kSite));
  EXPECT_EQ(colony->jobsPlaced, 0);
  for (void* slot : slots) FreeThingStorage(static_cast<Thing*>(slot));
}

TEST_F(ColonyFoundingTest, PlacementCheckRefusesWithOneTextPerReason) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    int32_t type, x, y;
    const char* text;
  };
  const Case cases[] = {
      {"outside the radius", [] {}, kFarm, kSite + 6, kSite, "CB0e"},
      {"steep ground", [] { SetCellShape(2, kSite + 3, kSite + 1); }, kFarm, kSite + 2, kSite, "Apb4"},
      {"unexplored", [] { SetCellByte(kCellSeen, 0, kSite + 3, kSite + 1); }, kFarm, kSite + 2, kSite,
       "Apb5"},
      {"water", [] { SetCellTerrain(2, kSite + 3, kSite + 1); }, kFarm, kSite + 2, kSite, "Apb3"},
      {"built", [] { SetCellBuilt(kSite + 3, kSite + 1); }, kFarm, kSite + 2, kSite, "Apb6"},
      {"a trading post on land", [] {}, kTradingPost, kSite + 2, kSite, "CB09"},
      {"a trading post with land only at its corners",
       [] {
         for (int32_t dx = -1; dx <= 1; ++dx)
           for (int32_t dy = -1; dy <= 1; ++dy)
             SetCellTerrain(dx != 0 && dy != 0 ? 4 : 1, kSite + 2 + dx, kSite + dy);
       },
       kTradingPost, kSite + 2, kSite, "CB0f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const ThingId colonyId = IdOf(0, 10);
    AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
    c.setup();
    int32_t result = -1;
    EXPECT_EQ(CheckPlace(0, colonyId, c.type, c.x, c.y, &result), TextOf(c.text));
    EXPECT_EQ(result, 1);
  }
}

TEST_F(ColonyFoundingTest, ATradingPostStandsOnWaterWithLandBesideIt) {
  const ThingId colonyId = IdOf(0, 10);
  AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy) SetCellTerrain(dx == 0 && dy == 1 ? 4 : 1, kSite + 2 + dx, kSite + dy);
  int32_t result = -1;
  CheckPlace(0, colonyId, kTradingPost, kSite + 2, kSite, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kTradingPost, kSite + 2, kSite, 0),
            IdOf(0, 1));
}

TEST_F(ColonyFoundingTest, PlacementCheckExplainsCostsOrShortfalls) {
  const ThingId colonyId = IdOf(0, 10);
  Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  int32_t result = -1;
  const std::string allowed = CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result);
  EXPECT_EQ(result, 0);
  // The farm costs 60 gold and 30 wood. Only the start of the text is compared, since the idle
  // count depends on the colony.
  EXPECT_EQ(allowed.rfind("Cost: 60 Gold, 30 Wood. Jobs: 6, idle: ", 0), 0u) << allowed;

  StoreOf(colony)->amount[kGold] = 50;
  StoreOf(colony)->amount[kWood] = 0;
  const std::string refused = CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result);
  EXPECT_EQ(result, 1);
  // What is short stands in place of the cost.
  EXPECT_EQ(refused.rfind("Short of 10 Gold, 30 Wood. Jobs: 6, idle: ", 0), 0u) << refused;
}

TEST_F(ColonyFoundingTest, TheAnyTypeCheckAsksOnlyWhetherSomethingIsAffordable) {
  const ThingId colonyId = IdOf(0, 10);
  Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {});
  std::strcpy(colony->name, "Haven");
  int32_t result = -1;
  // kAnyBuildingType with kNoSite asks about no particular type or site. With an empty store, the
  // text names the colony.
  EXPECT_EQ(CheckPlace(0, colonyId, kAnyBuildingType, kNoSite, 0, &result), "Haven cannot afford any building.");
  EXPECT_EQ(result, 1);
  StoreOf(colony)->amount[kGold] = 80;  // the training ground costs only gold
  CheckPlace(0, colonyId, kAnyBuildingType, kNoSite, 0, &result);
  EXPECT_EQ(result, 0);
}

TEST_F(ColonyFoundingTest, AColonyIdThatNamesNothingIsMissingInTheCheckAndRefusedAtPosting) {
  int32_t result = -1;
  EXPECT_EQ(CheckPlace(0, IdOf(0, 99), kFarm, kSite, kSite, &result), Text("CB10"));
  // A colony id that names nothing gives result 2, and posting for it returns kNoThing without
  // queuing anything.
  EXPECT_EQ(result, 2);
  EXPECT_EQ(IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 99), kFarm, kSite, kSite, 0), kNoThing);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ColonyFoundingTest, PlacingPaysTheFirstLevelMarksTheFootprintAndAddsHousingAndJobs) {
  const ThingId colonyId = IdOf(0, 10);
  Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  const ThingId id = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kFarm, kSite + 2, kSite, 0);
  Building* farm = BuildingAt(id);
  ASSERT_NE(farm, nullptr);
  EXPECT_EQ(farm->level, 0);
  EXPECT_EQ(farm->container, colonyId);
  // The new farm stands at level 0. It takes 60 gold and 30 wood from the 1000s, adds its 6 jobs,
  // asks for one building object and marks its 2 x 2 footprint.
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{940, 1000, 1000, 970, 1000}));
  EXPECT_EQ(colony->jobsPlaced, 6);
  EXPECT_EQ(founding_.buildingObjectRequests, 1);
  for (int32_t dx = 0; dx < 2; ++dx)
    for (int32_t dy = 0; dy < 2; ++dy) EXPECT_TRUE(IsCellBuilt(kSite + 2 + dx, kSite + dy));
  EXPECT_FALSE(IsCellBuilt(kSite + 4, kSite));

  const ThingId training = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kTraining, kSite - 2, kSite, 0);
  auto* tb = dynamic_cast<TrainingBuilding*>(FindThing(training));
  ASSERT_NE(tb, nullptr);
  uint8_t bytes[kTrainingBytes];
  EncodeTrainingSettings(*tb, bytes);
  // A new training building's encoded settings are all zero bytes.
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + kTrainingBytes), std::vector<uint8_t>(kTrainingBytes, 0));
}

TEST_F(ColonyFoundingTest, TheEditorPlacesWithoutCostsAtItsChosenLevel) {
  const ThingId colonyId = IdOf(0, 10);
  Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {});
  founding_.editMode = 1;
  founding_.editorLevel = 3;
  // In edit mode, the building takes the editor's level, 3, and the empty store is not charged.
  const ThingId id = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colonyId, kFarm, kSite + 2, kSite, 0);
  EXPECT_EQ(BuildingAt(id)->level, 3);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{0, 0, 0, 0, 0}));
  EXPECT_EQ(CanAffordBuilding(nullptr, kGoldMine, 4, colonyId), 1);
}

TEST_F(ColonyFoundingTest, ThePlacingHandlerRefusesAMissingRowAndAForeignColony) {
  const ThingId colonyId = IdOf(1, 10);
  AddStandingColony(colonyId, 1, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  uint8_t record[kPlaceBuildingSize] = {};
  // The colony belongs to seat 1, so seat 0's record is refused.
  SetCommandHeader(record, kCmdPlaceBuilding, 0);  // seat 0 places in seat 1's colony
  PutLe32(record + kPlaceColonyOffset, uint32_t(colonyId));
  PutLe16(record + kPlaceTypeOffset, uint16_t(kFarm));
  PutLe32(record + kPlaceIdOffset, uint32_t(IdOf(0, 70)));
  EXPECT_EQ(OnPlaceBuilding(kPhaseApply, record), -1);
  record[kCommandPlayerOffset] = 1;
  // Once the seat matches, a type with no row is still refused, and neither refusal makes the
  // building or charges the store.
  PutLe16(record + kPlaceTypeOffset, 9);  // no row for type 9
  EXPECT_EQ(OnPlaceBuilding(kPhaseApply, record), -1);
  EXPECT_EQ(FindThing(IdOf(0, 70)), nullptr);
  EXPECT_EQ(Amounts(StoreOf(ColonyAt(colonyId))), (std::vector<int32_t>{1000, 1000, 1000, 1000, 1000}));
}

TEST_F(ColonyFoundingTest, PostingTestsNarrowFootprintsOnlyForTerrainAndReach) {
  const ThingId colonyId = IdOf(0, 10);
  Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {});
  SetCellShape(2, kSite + 2, kSite);
  // The farm passes although its own first cell is steep.
  EXPECT_EQ(CheckBuildingInRadius(nullptr, colony, kFarm, kSite + 2, kSite), 0);  // 2 wide
  SetCellShape(2, kSite + 1, kSite + 1);
  char text[kIssueTextSize] = "";
  // A three-wide gold mine at kSite - 1 covers the steep cell (kSite + 1, kSite + 1) and is
  // refused with Apb4.
  EXPECT_EQ(CheckBuildingInRadius(text, colony, kGoldMine, kSite - 1, kSite - 1), 1);  // 3 wide
  EXPECT_EQ(std::string(text), Text("Apb4"));
  EXPECT_EQ(CheckBuildingInRadius(text, colony, kTradingPost, kSite + 2, kSite + 2), 1);
  EXPECT_EQ(std::string(text), Text("CB0d"));
  // kSite + 4 lies beyond the level-1 colony's reach, and no text buffer is passed.
  EXPECT_EQ(CheckBuildingInRadius(nullptr, colony, kFarm, kSite + 4, kSite), 1);  // out of reach
}

TEST_F(ColonyFoundingTest, HeldKeysReplaceThePlacementText) {
  const ThingId colonyId = IdOf(0, 10);
  AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  SetCellShape(5, kSite + 2, kSite);
  int32_t result = -1;
  KbdSetShiftFlags(kShiftCtrl);
  // While Ctrl is held, the text lists the cell, the check, the site's yield for a farm and the
  // cell's shape, while the result stays the real check's refusal.
  const std::string cell = "102,100 chk=1 mod = " +
                           std::to_string(ComputeTerrainYield(kSite + 2, kSite, kFarm, 0)) + " shape=5";
  EXPECT_EQ(CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result), cell);
  EXPECT_EQ(result, 1);  // the answer stays the check's
  // With no colony, the Ctrl text is just "--".
  EXPECT_EQ(CheckPlace(0, kNoThing, kCityCenter, kSite + 2, kSite, &result), "--");
  KbdSetShiftFlags(kShiftLeft);
  EXPECT_EQ(CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result), Text("Apb4"));
  SetCellShape(0, kSite + 2, kSite);
  const std::string report = CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result);
  // With left shift, a refused site gives the usual refusal text. A level site gives a report
  // starting with the town hall level that reaches it.
  EXPECT_EQ(report.rfind("A town hall of level 0 reaches this site.", 0), 0u) << report;
}

TEST_F(ColonyFoundingTest, FindBuildSiteNamesTheLevelThatReachesTheSite) {
  Colony* colony = AddStandingColony(IdOf(0, 10), 0, kSite, kSite, 1, {});
  char text[kIssueTextSize] = "untouched";
  EXPECT_EQ(FindBuildSite(text, nullptr, kFarm, kSite, kSite), 0);
  EXPECT_EQ(FindBuildSite(text, colony, 9, kSite, kSite), 0);
  // A null colony and a type with no row both return 0 and leave the text untouched.
  EXPECT_EQ(std::string(text), "untouched");
  // kSite + 4 is out of the level-1 hall's reach but within a level-2 hall's, so that level is
  // named.
  EXPECT_EQ(FindBuildSite(text, colony, kFarm, kSite + 4, kSite), 1);
  EXPECT_EQ(std::string(text).rfind("A town hall of level 2 reaches", 0), 0u) << text;
  EXPECT_EQ(FindBuildSite(text, colony, kFarm, kSite + 30, kSite), 1);
  EXPECT_EQ(std::string(text), Text("CB07"));
  // The cell beside the farm's site is marked unseen, which gives the CB08 text.
  SetCellByte(kCellSeen, 0, kSite + 3, kSite);
  EXPECT_EQ(FindBuildSite(text, colony, kFarm, kSite + 2, kSite), 1);
  EXPECT_EQ(std::string(text), Text("CB08"));
}

TEST_F(ColonyFoundingTest, ANullColonyInTheRadiusCheckIsFatal) {
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        CheckBuildingInRadius(nullptr, nullptr, kFarm, kSite, kSite);
      },
      ::testing::ExitedWithCode(16), "ERROR 16:NULL Colony in CBL");
}

TEST_F(ColonyFoundingTest, TheDetailedExplanationAddsTheOtherProducersYields) {
  const ThingId colonyId = IdOf(0, 10);
  AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
  int32_t result = -1;
  const std::string text = CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result, 1);
  EXPECT_EQ(result, 0);
  const std::string wood = std::to_string(ComputeTerrainYield(kSite + 2, kSite, 5, 0));
  const std::string metal = std::to_string(ComputeTerrainYield(kSite + 2, kSite, 4, 0));
  const std::string tail = " (Wood: " + wood + ") (Metal: " + metal + ")";
  ASSERT_GE(text.size(), tail.size());
  // With detail 1, the yields of the wood and metal producers (types 5 and 4) at the same site are
  // added at the end of the text.
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
  EXPECT_EQ(text.rfind("Cost: 60 Gold, 30 Wood. Jobs: 6, idle: ", 0), 0u) << text;
}

// The explanation follows how well the site suits the building: the cells around a farm are
// all of one kind, so its yield is 16 x the weight of that kind.
TEST_F(ColonyFoundingTest, TheExplanationFollowsTheSitesYield) {
  constexpr int32_t kCropsRow = 2;
  constexpr int32_t kVariantOneColumn = 4;
  // The site's cells are set to this terrain value, whose weight for the crops row is read from
  // column 4 of the modifier table.
  constexpr uint8_t kLowlandVariantOne = 4 | (1 << 3);
  struct Case {
    const char* name;
    int8_t weight;
    int32_t detail, jobs;
    const char* start;  // the text before the free workers, or all of it before the tail
    bool workers;       // the free workers follow the start
    const char* after;
  };
  const char* const kJobs6 = "Cost: 60 Gold, 30 Wood. Jobs: 6, idle: ";
  const Case cases[] = {
      {"a poor site without detail", -1, 0, 6, kJobs6, true, "."},
      {"a good site without detail", 2, 0, 6, kJobs6, true, "."},
      {"a poor site", -1, 1, 6, kJobs6, true, ". Poor site, yield: -16. ("},
      {"a poor site for a building without jobs", -1, 1, 0,
       "Cost: 60 Gold, 30 Wood. Jobs: 0, idle: ", true, ". ("},
      {"a hopeless site", -7, 1, 6, "Cost: 60 Gold, 30 Wood. This site would yield nothing (-112). (",
       false, ""},
      {"a good site", 2, 1, 6, kJobs6, true, ". Yield: 32. ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetResourcesSetting(2);  // yields unscaled
    for (int8_t& w : gModifierTable[kCropsRow]) w = 0;
    gModifierTable[kCropsRow][kVariantOneColumn] = c.weight;
    SetRow(kFarm, 1, 2, 2, {60, 0, 0, 30, 0}, 0, c.jobs);
    // A 4 x 4 block of cells, from kSite + 1 to kSite + 4 and from kSite - 1 to kSite + 2, so the
    // yield is 16 x weight. For example, -1 gives -16, 2 gives 32 and -7 gives -112.
    for (int32_t x = kSite + 1; x <= kSite + 4; ++x)
      for (int32_t y = kSite - 1; y <= kSite + 2; ++y) SetCellTerrain(kLowlandVariantOne, x, y);
    const ThingId colonyId = IdOf(0, 10);
    Colony* colony = AddStandingColony(colonyId, 0, kSite, kSite, 1, {1000, 1000, 1000, 1000, 1000});
    int32_t result = -1;
    const std::string text = CheckPlace(0, colonyId, kFarm, kSite + 2, kSite, &result, c.detail);
    EXPECT_EQ(result, 0);
    // The idle-worker count is only part of the text when the case shows workers. The "hopeless
    // site" text has no count.
    const std::string free = c.workers ? std::to_string(FreeWorkers(colony)) : "";
    const std::string expected = c.start + free + c.after;
    // Detailed texts continue after the expected start, so only their start is compared. Plain
    // texts must match in full.
    if (c.detail)
      EXPECT_EQ(text.rfind(expected, 0), 0u) << text;
    else
      EXPECT_EQ(text, expected);
  }
}
}  // namespace
