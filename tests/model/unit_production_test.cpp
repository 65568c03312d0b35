// Unit and ship production: the checks and their texts, caps, paying, cancelling and changing
// a pending order, and creation in the turn update.
#include "model/unit_production.h"

#include <functional>
#include <vector>

#include "engine/compose.h"
#include "engine/byte_order.h"
#include "engine/strings.h"
#include "model/command_table.h"
#include "model/unit_commands.h"
#include "tests/model/unit_fixture.h"

namespace {
// Rows of the European unit table filled in SetUp; the level-2 infantry row exists so a level
// above the building's can be ordered.
constexpr int32_t kInfantryRow = 0, kCavalryRow = 1, kExplorerRow = 2, kLeaderRow = 3,
                  kShipRow = 4, kArtilleryRow = 5, kInfantry2Row = 6;
// Building types the rows name as the place each unit is built.
constexpr int32_t kBarracks = 7, kHall = 9;

class ProductionTest : public UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    //                              class            lvl bld  gold metal goods wood crops pop
    SetUnitRow(kInfantryRow, {kClassInfantry, 1, kBarracks, {10, 2, 0, 3, 0, 1}, 100, 0, 4, 0});
    SetUnitRow(kCavalryRow, {kClassCavalry, 1, kBarracks, {20, 0, 0, 5, 4, 2}, 200, 0, 4, 0});
    SetUnitRow(kExplorerRow, {kClassExplorer, 1, kHall, {5, 0, 0, 0, 0, 1}, 100, 0, 1, 0});
    SetUnitRow(kLeaderRow, {kClassLeader, 1, kTradingPostType, {50, 0, 0, 0, 0, 1}, 90, 20, 1, 6});
    SetUnitRow(kShipRow, {kClassShip, 1, kTradingPostType, {0, 0, 0, 40, 0, 0}, 1000, 10, 1, 4});
    SetUnitRow(kArtilleryRow, {kClassArtillery, 1, kBarracks, {0, 5, 0, 0, 0, 1}, 100, 0, 4, 0});
    SetUnitRow(kInfantry2Row, {kClassInfantry, 2, kBarracks, {10, 2, 0, 3, 0, 1}, 100, 0, 4, 0});
    // Colony 100 at cell (10, 20) with 10 colonists and 100 of each of the five stored
    // commodities; the barracks is id 110 at level 1.
    colony_ = AddColony(100, 0, 10 * 128, 20 * 128, 10, {100, 100, 100, 100, 100});
    barracks_ = AddBuilding(110, colony_, kBarracks, 1, 10 * 128, 20 * 128);
  }
  CommodityLot* Store() { return StoreOf(colony_); }
  // Store amounts then population, in the cost columns' order: {gold, metal, goods, wood, crops,
  // colonists}.
  std::vector<int32_t> Stock() {
    std::vector<int32_t> v(Store()->amount, Store()->amount + kCommodityCount);
    v.push_back(colony_->population);
    return v;
  }
  // Phase 2 order at the barracks; the new unit's id is written to id when it is given.
  int32_t Order(int32_t unitClass, int32_t level = 1, ThingId* id = nullptr) {
    return IssueBuildUnit(2, nullptr, 0, barracks_->GetId(), unitClass, level, -1, 0, kNoThing,
                          0, id);
  }
  // Phase 1 check: 0 when the order may go ahead (text holds the cost), 1 when refused with a
  // reason in text, 2 when refused with text left empty.
  int32_t Check(ThingId building, int32_t unitClass, int32_t level, char* text) {
    return IssueBuildUnit(1, text, 0, building, unitClass, level, -1, 0, kNoThing, 0, nullptr);
  }

  Colony* colony_ = nullptr;
  Building* barracks_ = nullptr;
};

TEST_F(ProductionTest, MilitaryCap) {
  // Base cap 5 plus 4 for the level-1 barracks.
  EXPECT_EQ(GetMilitaryUnitCap(0), 5 + 4);
  barracks_->level = 2;
  AddBuilding(111, colony_, kBarracks, 4, 12 * 128, 20 * 128);
  AddBuilding(112, colony_, kBarracks, 7, 14 * 128, 20 * 128);  // no such level: nothing
  // Levels 2 and 4 add 17 together and the level-7 building nothing; seat 1 owns no barracks and
  // keeps the base 5.
  EXPECT_EQ(GetMilitaryUnitCap(0), 22);
  EXPECT_EQ(GetMilitaryUnitCap(1), 5);
  AddPlayerFeature(0, 7, 1);
  // The feature adds 6 more for seat 0: 22 + 6 = 28.
  EXPECT_EQ(GetMilitaryUnitCap(0), 28);

  AddUnitOf(200, kClassInfantry, 1, 640, 640);
  AddUnitOf(201, kClassExplorer, 1, 640, 640);
  // Infantry counts as military, the explorer does not.
  EXPECT_EQ(CountMilitaryUnits(0), 1);
  ASSERT_EQ(Order(kClassCavalry), kBuildQueued);
  EXPECT_EQ(CountMilitaryUnits(0), 2) << "a pending production counts";
}

// Class 1 is capped by the seat's type-9 levels + 5, class 0 by its trading-post levels + 3,
// over all of its colonies; orders pending at those buildings count as units.
TEST_F(ProductionTest, Class1AndClass0CapsCountPendingOrders) {
  // Seat 0 has halls at levels 2 and 3 and posts at levels 1 and 2 over two colonies; the level-4
  // hall is seat 1's and counts only toward its cap.
  AddBuilding(120, colony_, kHall, 2, 12 * 128, 20 * 128);
  AddBuilding(121, colony_, kTradingPostType, 1, 14 * 128, 20 * 128);
  Colony* second = AddColony(130, 0, 30 * 128, 20 * 128, 10, {100, 100, 100, 100, 100});
  AddBuilding(140, second, kHall, 3, 30 * 128, 20 * 128);
  AddBuilding(141, second, kTradingPostType, 2, 32 * 128, 20 * 128);
  Colony* foreign = AddColony(150, 1, 40 * 128, 40 * 128);
  AddBuilding(160, foreign, kHall, 4, 40 * 128, 40 * 128);
  AddUnitOf(200, kClassExplorer, 1, 640, 640);
  AddUnitOf(201, kClassLeader, 1, 640, 640);
  AddUnitOf(202, kClassExplorer, 1, 640, 640, kNoThing, 1);
  EXPECT_EQ(GetClass1UnitCap(0), 2 + 3 + 5);
  EXPECT_EQ(GetClass0UnitCap(0), 1 + 2 + 3);
  EXPECT_EQ(GetClass1UnitCap(1), 4 + 5);
  // The explorer counts under class 1 and the leader under class 0; seat 1's explorer counts for
  // neither.
  EXPECT_EQ(CountClass1Units(0), 1);
  EXPECT_EQ(CountClass0Units(0), 1);

  // Orders at hall 120 and post 121 raise both counts to 2 and leave the military count at 0.
  ASSERT_EQ(IssueBuildUnit(2, nullptr, 0, 120, kClassExplorer, 1, -1, 0, kNoThing, 0, nullptr),
            kBuildQueued);
  ASSERT_EQ(IssueBuildUnit(2, nullptr, 0, 121, kClassLeader, 1, -1, 0, kNoThing, 0, nullptr),
            kBuildQueued);
  EXPECT_EQ(CountClass1Units(0), 2);
  EXPECT_EQ(CountClass0Units(0), 2);
  EXPECT_EQ(CountMilitaryUnits(0), 0);

  // One below the cap may order, at the cap it may not.
  for (ThingId id = 210; id < 217; ++id) AddUnitOf(id, kClassExplorer, 1, 640, 640);
  // Seven more explorers bring class 1 to 9 of 10: the earlier explorer and pending order plus 7.
  char text[kIssueTextSize];
  EXPECT_EQ(Check(140, kClassExplorer, 1, text), 0) << "9 of 10";
  // The next explorer reaches the cap of 10, and the check refuses with ATH3.
  AddUnitOf(217, kClassExplorer, 1, 640, 640);
  EXPECT_EQ(Check(140, kClassExplorer, 1, text), 1) << "10 of 10";
  EXPECT_EQ(std::string(text), Text("ATH3"));
}

// Each case makes one change, runs the phase-1 check at a building and compares the result and,
// where named, the reason text.
TEST_F(ProductionTest, CheckRefusals) {
  Building* hall = AddBuilding(120, colony_, kHall, 1, 12 * 128, 20 * 128);
  Building* post = AddBuilding(121, colony_, kTradingPostType, 1, 14 * 128, 20 * 128);
  Colony* other = AddColony(300, 1, 40 * 128, 40 * 128, 10, {100, 100, 100, 100, 100});
  Building* foreign = AddBuilding(310, other, kBarracks, 1, 40 * 128, 40 * 128);
  struct Case {
    const char* what;
    std::function<void()> arrange;
    ThingId building;
    int32_t unitClass, level;
    int32_t result;
    const char* text;  // null: no text
  } cases[] = {
      {"no building", [] {}, kNoThing, kClassInfantry, 1, 2, nullptr},
      {"another seat's building", [] {}, 310, kClassInfantry, 1, 2, nullptr},
      {"under construction", [&] { barracks_->level = 0; }, 110, kClassInfantry, 1, 1, "LN10"},
      {"no such unit type", [] {}, 110, kClassInfantry, 5, 2, nullptr},
      {"the wrong building", [] {}, 120, kClassInfantry, 1, 2, nullptr},
      {"upgrade waiting", [&] { barracks_->buildingFlags = 0x02; }, 110, kClassInfantry, 1, 1,
       "LN11"},
      {"level too high", [] {}, 110, kClassInfantry, 2, 1, "Auc4"},
      {"native artillery", [] { AddSeat(0, kNativeNation, kPlayerHuman); }, 110,
       kClassArtillery, 1, 1, "ATH1"},
      {"military cap", [&] {
         // Nine cavalry reach the base 5 plus 4 of the level-1 barracks.
         for (ThingId id = 400; id < 409; ++id) AddUnitOf(id, kClassCavalry, 1, 640, 640);
       },
       110, kClassInfantry, 1, 1, "ATH2"},
      {"class 1 cap", [&] {
         // Six explorers reach the cap of 1 + 5 from the level-1 hall.
         for (ThingId id = 400; id < 406; ++id) AddUnitOf(id, kClassExplorer, 1, 640, 640);
       },
       120, kClassExplorer, 1, 1, "ATH3"},
      {"class 0 on land", [] {}, 121, kClassLeader, 1, 1, "ATH4"},
      {"class 0 cap", [&] {
         // Cell (14, 20) is the trading post's cell; as ocean it passes the land check, so the cap
         // of 1 + 3 leaders is what refuses.
         SetCellTerrain(kTerrainOcean, 14, 20);
         for (ThingId id = 400; id < 404; ++id) AddUnitOf(id, kClassLeader, 1, 640, 640);
       },
       121, kClassLeader, 1, 1, "ATH5"},
      {"class 0 on the ocean", [&] { SetCellTerrain(kTerrainOcean, 14, 20); }, 121,
       kClassLeader, 1, 0, nullptr},
  };
  (void)hall;
  (void)post;
  (void)foreign;
  for (const Case& c : cases) {
    // Each case starts from the same world.
    barracks_->level = 1;
    barracks_->buildingFlags = 0;
    // Re-registers seat 0 with nation 0, undoing the native case.
    AddSeat(0, 0, kPlayerHuman);
    SetCellTerrain(kClearedTerrain, 14, 20);
    // Ids 400 to 409 are the units the cases add; destroying them resets the counts for the next
    // case.
    for (ThingId id = 400; id < 410; ++id)
      if (Thing* t = UnregisterThing(id)) DestroyThingObject(t, kDestroyFreeSlot);
    c.arrange();
    char text[kIssueTextSize] = "";
    EXPECT_EQ(Check(c.building, c.unitClass, c.level, text), c.result) << c.what;
    // The four characters pack big-endian into a string id, as Text() does for a literal; Text()
    // takes an array, not this pointer.
    const std::string expected =
        c.text ? ModelString(StringId(c.text[0]) << 24 | StringId(c.text[1]) << 16 |
                             StringId(c.text[2]) << 8 | StringId(c.text[3]))
               : "";
    // A result of 2 must leave text empty; a result of 0 is not checked for text.
    if (c.text || c.result == 2) {
      EXPECT_EQ(std::string(text), expected) << c.what;
    }
  }
}

// Infantry costs 10 gold, 2 metal, 3 wood and 1 colonist; zero columns are left out of the text.
TEST_F(ProductionTest, CostAndShortfallTexts) {
  char text[kIssueTextSize];
  EXPECT_EQ(Check(110, kClassInfantry, 1, text), 0);
  EXPECT_EQ(std::string(text), "Cost: 10 Gold, 2 Metal, 3 Wood, 1 colonist.");

  // Short of 3 wood and 2 metal: metal comes first.
  Store()->amount[kMetal] = 0;
  Store()->amount[kWood] = 0;
  EXPECT_EQ(Check(110, kClassInfantry, 1, text), 1);
  EXPECT_EQ(std::string(text), "Still needed: 2 Metal, 3 Wood.");

  // Short of people only, with a full store.
  Store()->amount[kMetal] = Store()->amount[kWood] = 100;
  // Cavalry needs 2 colonists and the colony has 1, so exactly 1 is missing.
  colony_->population = 1;
  EXPECT_EQ(Check(110, kClassCavalry, 1, text), 1);
  EXPECT_EQ(std::string(text), "Still needed: 1 colonist.");
}

// The colonists a unit costs or lacks read in the singular at one and in the plural at two,
// in each language's own table.
TEST_F(ProductionTest, ColonistCountsAgreeInEachLanguage) {
  struct Case {
    int32_t language;
    const char* costOne;   // infantry: one colonist, after the goods
    const char* costTwo;   // cavalry: two colonists
    const char* shortOne;  // cavalry in a colony of one: one colonist missing, alone and said once
  };
  const Case cases[] = {
      {kLanguageEnglish, ", 1 colonist.", ", 2 colonists.", "Still needed: 1 colonist."},
      {kLanguageFrench, ", 1 colon.", ", 2 colons.", "Il manque encore : 1 colon."},
      {kLanguageGerman, ", 1 Kolonist.", ", 2 Kolonisten.", "Noch n\xf6tig: 1 Kolonist."},
  };
  // Reloads the string table in each language before checking the three texts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    StringsShutdown();
    TextLanguage = c.language;
    ASSERT_EQ(StringsInit(), 0);
    colony_->population = 10;
    char text[kIssueTextSize];
    EXPECT_EQ(Check(110, kClassInfantry, 1, text), 0);
    EXPECT_NE(std::string(text).find(c.costOne), std::string::npos) << text;
    EXPECT_EQ(Check(110, kClassCavalry, 1, text), 0);
    EXPECT_NE(std::string(text).find(c.costTwo), std::string::npos) << text;
    // A colony of one is short of cavalry's two colonists.
    colony_->population = 1;
    EXPECT_EQ(Check(110, kClassCavalry, 1, text), 1);
    std::string expected = c.shortOne;  // as the table holds it for the font
    // Converts the expected text byte by byte into the font encoding the table holds, so non-ASCII
    // letters compare equal.
    for (char& ch : expected) ch = char(IsoToFontChar(uint8_t(ch)));
    EXPECT_EQ(std::string(text), expected);
  }
  // Back to English, the table the rest of the fixture expects.
  StringsShutdown();
  TextLanguage = kLanguageEnglish;
  StringsInit();
}

TEST_F(ProductionTest, OrderingPaysAndTheTurnUpdateCreates) {
  ThingId id = kNoThing;
  // Ordering pays at once: 10 gold, 2 metal, 3 wood and one colonist leave, giving {90, 98, 100,
  // 97, 100, 9}.
  ASSERT_EQ(Order(kClassInfantry, 1, &id), kBuildQueued);
  EXPECT_EQ(id, (0 << 24) + 1) << "seat 0's first id, told apart from the status";
  // Pending production is stored as class + 1, so 0 means nothing pending.
  EXPECT_EQ(PendingProduction(barracks_), kClassInfantry + 1);
  EXPECT_EQ(barracks_->productionDetail, 1);
  EXPECT_EQ(Stock(), (std::vector<int32_t>{90, 98, 100, 97, 100, 9}));

  // The turn update creates the unit without charging again and clears the pending slot.
  RunCommands(kPhaseTurnUpdate);
  Unit* u = FindUnit(id);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(PendingProduction(barracks_), 0);
  EXPECT_EQ(u->unitClass, kClassInfantry);
  EXPECT_EQ(u->container, colony_->GetId()) << "troops start in the colony";
  // x is the colony cell's centre, 10 * 128 + 64 = 1344, held in the top 16 bits.
  EXPECT_EQ(u->x, (10 * 128 + 64) << 16);
  EXPECT_EQ(u->movesLeft, 100);
  EXPECT_EQ(Stock(), (std::vector<int32_t>{90, 98, 100, 97, 100, 9}));
}

// Ordering the pending class again refunds every cost and drops the queued record.
TEST_F(ProductionTest, TheSameClassTwiceCancelsWithAFullRefund) {
  const std::vector<int32_t> before = Stock();
  ASSERT_EQ(Order(kClassInfantry), kBuildQueued);
  EXPECT_EQ(Order(kClassInfantry), kBuildChanged);
  EXPECT_EQ(Stock(), before);
  EXPECT_EQ(PendingProduction(barracks_), 0);
  EXPECT_TRUE(Queued().empty());
}

TEST_F(ProductionTest, AnotherClassChangesTheQueuedRecordInPlace) {
  ThingId id = kNoThing;
  ASSERT_EQ(Order(kClassInfantry, 1, &id), kBuildQueued);
  // Another class rewrites the single queued record: the class at offset 4 changes, the unit id at
  // 12 stays.
  EXPECT_EQ(Order(kClassCavalry), kBuildChanged);
  ASSERT_EQ(Queued().size(), 1u);
  uint8_t* r = Queued()[0];
  EXPECT_EQ(GetLe16(r + 4), kClassCavalry);
  EXPECT_EQ(GetLeS32(r + 12), id);
  EXPECT_EQ(PendingProduction(barracks_), kClassCavalry + 1);
  // Infantry is refunded and cavalry charged: 20 gold, 5 wood, 4 crops and 2 colonists from 100s
  // and 10.
  EXPECT_EQ(Stock(), (std::vector<int32_t>{80, 100, 100, 95, 96, 8}));

  // The replay on every machine pays exactly the same.
  const std::vector<int32_t> paid = Stock();
  CommodityLot* store = Store();
  for (int32_t c = 0; c < kCommodityCount; ++c) store->amount[c] = 100;
  colony_->population = 10;
  RunCommands(kPhaseApply);
  EXPECT_EQ(Stock(), paid);
}

TEST_F(ProductionTest, AShipPendingLeavesAUnitOrderWithNothingToChange) {
  Building* post = AddBuilding(120, colony_, kTradingPostType, 1, 14 * 128, 20 * 128);
  const uint8_t attributes[4] = {4, 2, 1, 0};
  // Orders a ship at the post; its pending value is 7, not a unit class + 1.
  ASSERT_EQ(IssueBuildShip(2, nullptr, 0, 120, 1, -1, 0, kNoThing, attributes, 0, 0, "Tern", 0,
                           nullptr),
            kBuildQueued);
  EXPECT_EQ(PendingProduction(post), 7);
  // A unit order at a building with a ship pending reports nothing to change.
  EXPECT_EQ(IssueBuildUnit(2, nullptr, 0, 120, kClassLeader, 1, -1, 0, kNoThing, 0, nullptr),
            kBuildNoPendingOrder);
  // Ordering a ship again cancels the pending ship.
  EXPECT_EQ(IssueBuildShip(2, nullptr, 0, 120, 1, -1, 0, kNoThing, attributes, 0, 0, "Tern", 0,
                           nullptr),
            kBuildChanged);
  EXPECT_EQ(PendingProduction(post), 0);
  // Cancelling the ship returns its 40 wood.
  EXPECT_EQ(Store()->amount[kWood], 100);
}

TEST_F(ProductionTest, AtTheBuildingAndNow) {
  barracks_->x = 1280 << 16;
  barracks_->y = 2560 << 16;
  ThingId unitId = kNoThing, shipId = kNoThing;
  // The argument after kNoThing set to 1 creates the unit at once instead of queuing it.
  ASSERT_EQ(IssueBuildUnit(2, nullptr, 0, 110, kClassInfantry, 1, -1, 0, kNoThing, 1, &unitId),
            kBuildQueued);
  Unit* u = FindUnit(unitId);
  ASSERT_NE(u, nullptr) << "created at once";
  // The unit stands at the barracks' point plus 64 on each axis: 1280 + 64 and 2560 + 64.
  EXPECT_EQ(WorldInt(u->x), 1344);
  EXPECT_EQ(WorldInt(u->y), 2624);
  EXPECT_TRUE(Queued().empty()) << "a later replay must not create it again";

  Building* post = AddBuilding(120, colony_, kTradingPostType, 1, 1280, 2560);
  const uint8_t attributes[4] = {4, 2, 1, 0};
  ASSERT_EQ(IssueBuildShip(2, nullptr, 0, post->GetId(), 1, -1, 0, kNoThing, attributes, -2, 3,
                           "Tern", 1, &shipId),
            kBuildQueued);
  // The ship is placed 128 beyond the post's point on each axis: 1408 and 2688.
  auto* ship = dynamic_cast<Ship*>(FindUnit(shipId));
  ASSERT_NE(ship, nullptr);
  EXPECT_EQ(WorldInt(ship->x), 1408);
  EXPECT_EQ(WorldInt(ship->y), 2688);
  EXPECT_EQ(std::string(ship->name), "Tern");
  // The attributes do not follow the array's order: {4, 2, 1, 0} gives 1 at index 0 and 2 at index
  // 1.
  EXPECT_EQ(ship->attributes[0], 1);
  EXPECT_EQ(ship->attributes[1], 2);
  EXPECT_EQ(ship->upgradePoints, 3);
  EXPECT_EQ(ship->shipLevel, -2);

  // No building gives kBuildNoPoint here; the unknown id 999 gives kBuildNoBuilding.
  EXPECT_EQ(IssueBuildUnit(2, nullptr, 0, kNoThing, kClassInfantry, 1, -1, 0, kNoThing, 0,
                           nullptr),
            kBuildNoPoint);
  EXPECT_EQ(IssueBuildUnit(2, nullptr, 0, 999, kClassInfantry, 1, 0, 0, kNoThing, 0, nullptr),
            kBuildNoBuilding);
}

TEST_F(ProductionTest, HandlersRefuseAnotherSeatsBuilding) {
  uint8_t record[kBuildUnitSize] = {};
  // A seat-1 record aimed at seat 0's barracks: class at 4, level at 6, new id at 12, building at
  // 16, container at 20.
  SetCommandHeader(record, kCmdBuildUnit, 1);
  PutLe16(record + 4, kClassInfantry);
  PutLe16(record + 6, 1);
  PutLe32(record + 12, uint32_t((1 << 24) + 1));
  PutLe32(record + 16, 110);
  PutLe32(record + 20, uint32_t(kNoThing));
  const std::vector<int32_t> before = Stock();
  // Both phases answer 2, and nothing is paid, marked pending or created.
  EXPECT_EQ(OnBuildUnit(1, record), 2);
  EXPECT_EQ(OnBuildUnit(2, record), 2);
  EXPECT_EQ(Stock(), before);
  EXPECT_EQ(PendingProduction(barracks_), 0);
  EXPECT_EQ(FindThing((1 << 24) + 1), nullptr);
}

TEST_F(ProductionTest, AFullPoolRefundsTheCosts) {
  ASSERT_EQ(Order(kClassInfantry), kBuildQueued);
  std::vector<void*> slots;
  while (void* slot = AllocThingStorage(int32_t(sizeof(Ship)))) slots.push_back(slot);
  RunCommands(kPhaseTurnUpdate);
  // All costs come back, the colonist included, restoring the starting stock.
  EXPECT_EQ(Stock(), (std::vector<int32_t>{100, 100, 100, 100, 100, 10}));
  // Returns the slots so later tests have a pool again.
  for (void* slot : slots) FreeThingStorage(static_cast<Thing*>(slot));
}
}  // namespace
