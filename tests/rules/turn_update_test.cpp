// The end-of-turn update and the seat's turn start: turn times, the export colony, village
// regrowth, eliminations, stale routes and footprints, the reset and the random names.
#include "rules/turn_update.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/random.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/random_names.h"
#include "model/unit_commands.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "tests/model/colony_fixture.h"

namespace {
// SetUp gives every building type a 1×1 footprint and clears the economies, turn times, routes,
// battle records, sites, settings, turn counter and phase. It seeds the main random stream with 1,
// so a test can copy gMainRandom and replay the draws it expects.
class TurnUpdateTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    for (int32_t type = 0; type < kBuildingTypeCount; ++type) Footprint(type, 1, 1);
    ClearPlayerEconomies();
    ResetPlayerTimes();
    ClearRouteTable();
    ClearBattleRecords();
    GetSiteTable() = SiteTable{};
    LiveSettings() = GameSettings{};
    SetTurnCounter(0);
    SetGamePhase(0);
    SeedRandom(&gMainRandom, 1);
  }
  // A level-1 town at a cell whose city center houses and employs plenty.
  Colony* Town(ThingId id, int32_t owner, int32_t cellX, int32_t population) {
    // This changes the shared level-1 city center row, so every town a test makes afterwards has
    // the same housing and jobs.
    BuildingType& center = Row(kCityCenterType, 1);
    center.housing = 1000;
    center.jobs = 100;
    Colony* c = MakeColony(id, owner, cellX, 100);
    c->population = population;
    return c;
  }
};

// Each seat's term is (average − its seconds) / divisor. With timer 1 the divisor is 10, so seat 0
// gets (315 − 115) / 10 = 20 and seat 1 gets −100 / 10 = −10. With timer 2 the divisor is 2, which
// gives 100 and −50. A divisor of 0 leaves the term at 0. The new average is the mean 265 scaled
// by 105/100, which is 278.
TEST_F(TurnUpdateTest, TurnTimeAverageAndScores) {
  AddSeat(0, 0);
  AddSeat(1, 0);
  // With no seat reporting the average becomes 315 and stays there.
  ProcessModelTurn();
  EXPECT_EQ(GetAverageTurnTime(), 315);
  ProcessModelTurn();
  EXPECT_EQ(GetAverageTurnTime(), 315);

  struct Case {
    int16_t timer;
    int32_t scoreOf0, scoreOf1;
  };
  // Seat 0 used 115 s, seat 1 415 s of an average of 315.
  const Case cases[] = {{0, 0, 0}, {1, 20, -10}, {2, 100, -50}, {3, 0, 0}};
  for (const Case& c : cases) {
    ClearPlayerEconomies();
    SetAverageTurnTime(315);
    LiveSettings().timerBonus = c.timer;
    SetSeatTurnSeconds(0, 115);
    SetSeatTurnSeconds(1, 415);
    ProcessModelTurn();
    EXPECT_EQ(GetPlayerEconomy(0)->turnTimeTerm, c.scoreOf0) << c.timer;
    EXPECT_EQ(GetPlayerEconomy(1)->turnTimeTerm, c.scoreOf1) << c.timer;
    EXPECT_EQ(GetSeatTurnSeconds(0), 0);
    EXPECT_EQ(GetAverageTurnTime(), 265 * 105 / 100) << c.timer;
  }
  const int32_t divisors[][2] = {{0, 0}, {1, 10}, {2, 2}, {3, 0}, {-1, 0}};
  for (const auto& d : divisors) EXPECT_EQ(GetTurnTimeDivisor(d[0]), d[1]) << d[0];
}

TEST_F(TurnUpdateTest, AnExportColonyKeepsASurplusAndCoversADeficit) {
  AddSeat(0, 0);
  // Type 9 has no product of its own, so its row's output is not scaled by the terrain.
  BuildingType& farm = Row(9, 1);
  struct Case {
    int32_t output;
    int32_t cropsAfter;
  };
  // 100 people eat 100 / kPeoplePerCrop + 1; the store starts with 500 crops.
  Colony* probe = Town(IdOf(0, 90), 0, 50, 100);
  int32_t crops = 500;
  probe->ComputePopulationChange(&crops, nullptr);
  const int32_t eats = 500 - crops;
  probe->Destroy();
  // With the export flag a surplus of 7 never reaches the store, which stays at 500. A deficit of
  // 3 is taken from the store, leaving 497. No output at all takes the full consumption from the
  // store.
  const Case cases[] = {{eats + 7, 500}, {eats - 3, 497}, {0, 500 - eats}};
  for (const Case& c : cases) {
    farm.output[kCrops] = c.output;
    Colony* colony = Town(IdOf(0, 1), 0, 100, 100);
    colony->colonyFlags = kColonyExport;
    AddBuilding(colony, IdOf(0, 5), 9, 1, 101, 100);
    colony->GetStore()->amount[kCrops] = 500;
    RunColonyTurn(colony);
    EXPECT_EQ(colony->GetStore()->amount[kCrops], c.cropsAfter) << c.output;
    // Destroys the building, the colony and the things at ids 3 and 2 that the case created, so
    // each case can reuse the same ids.
    for (ThingId id : {IdOf(0, 5), IdOf(0, 3), IdOf(0, 2), IdOf(0, 1)}) FindThing(id)->Destroy();
  }
  // The same colony without the export flag adds its surplus.
  farm.output[kCrops] = eats + 7;
  Colony* colony = Town(IdOf(0, 1), 0, 100, 100);
  AddBuilding(colony, IdOf(0, 5), 9, 1, 101, 100);
  colony->GetStore()->amount[kCrops] = 500;
  RunColonyTurn(colony);
  EXPECT_EQ(colony->GetStore()->amount[kCrops], 507);
}

TEST_F(TurnUpdateTest, VillagesRegrowTowardTheirFullStrength) {
  Village* v = MakeColony<Village>(IdOf(6, 1), kNativeOwner, 100, 100);
  v->fullWarriors = 5;
  v->warriorsA = 1;
  v->warriorsB = 1;
  v->villageFlags = kVillageRegrowTwo;
  // The copy replays the two regrowth draws: a value below 60 out of 100 adds a warrior to A, and
  // any other value adds one to B. This only holds if the turn draws nothing else before them.
  RandomState expected = gMainRandom;
  int32_t a = 1, b = 1;
  for (int i = 0; i < 2; ++i) (NextRandom(&expected) % 100 < 60 ? a : b) += 1;
  ProcessModelTurn();
  EXPECT_EQ(v->warriorsA, a);
  EXPECT_EQ(v->warriorsB, b);
  v->warriorsA = 5;
  v->warriorsB = 0;
  // At five warriors in total the village already matches fullWarriors, so the second turn leaves
  // the sum at 5.
  ProcessModelTurn();
  EXPECT_EQ(v->warriorsA + v->warriorsB, 5);
}

TEST_F(TurnUpdateTest, Eliminations) {
  struct Case {
    const char* name;
    uint8_t types[3];   // seats 0..2; 0 = not registered
    bool alive[3];
    uint8_t typesAfter[3];
    int32_t phase;
  };
  // Type 2 is a human seat and type 3 a computer seat, as the names say, and a dead seat is one
  // with no colony. With two or more humans, a dead seat becomes type 1 and the phase stays 0.
  // With a single human, the types stay as they are and the phase becomes 1.
  const Case cases[] = {
      {"single human dead, computer alive", {2, 3, 0}, {false, true, false}, {2, 3, 0}, 1},
      {"single human alive, computer dead", {2, 3, 0}, {true, false, false}, {2, 3, 0}, 1},
      {"two humans, one dead", {2, 2, 3}, {false, true, true}, {1, 2, 3}, 0},
      {"two humans, dead computer leaves", {2, 2, 3}, {true, true, false}, {2, 2, 1}, 0},
      {"all alive", {2, 2, 3}, {true, true, true}, {2, 2, 3}, 0},
      {"one human among unregistered", {2, 0, 0}, {true, false, false}, {2, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    ResetPlayers();
    ClearPlayerEconomies();
    SetGamePhase(0);
    for (int32_t seat = 0; seat < 3; ++seat)
      if (c.types[seat]) AddSeat(seat, 0, c.types[seat]);
    for (int32_t seat = 0; seat < 3; ++seat)
      if (c.alive[seat]) MakeColony(IdOf(seat, 1), seat, 10 + 10 * seat, 10);
    // Turn 7 must leave the phase alone; the checks act from turn 8 on.
    SetTurnCounter(7);
    CheckEliminations();
    EXPECT_EQ(GetGamePhase(), 0) << c.name << ": nothing before turn 8";
    SetTurnCounter(8);
    CheckEliminations();
    for (int32_t seat = 0; seat < 3; ++seat) {
      const PlayerRecord* r = FindPlayer(seat);
      EXPECT_EQ(r ? r->type : 0, c.typesAfter[seat]) << c.name << " seat " << seat;
    }
    EXPECT_EQ(GetGamePhase(), c.phase) << c.name;
    while (GetThingCount() > 0) ThingListAt(0).thing->Destroy();
  }
}

TEST_F(TurnUpdateTest, ASoleSurvivorGainsItsFeatureEveryTurn) {
  AddSeat(0, 0);
  MakeColony(IdOf(0, 1), 0, 10, 10);
  SetTurnCounter(8);
  CheckEliminations();
  // Each call adds one feature entry, so two calls fill slots 0 and 1 with kFeatureSoleSurvivor
  // and a value of 5000.
  CheckEliminations();
  EXPECT_EQ(GetPlayerEconomy(0)->featureKey[0], kFeatureSoleSurvivor);
  EXPECT_EQ(GetPlayerEconomy(0)->featureKey[1], kFeatureSoleSurvivor);
  EXPECT_EQ(GetPlayerEconomy(0)->featureValue[1], 5000);
  EXPECT_EQ(GetGamePhase(), 0);
  // Not in the tutorial.
  ClearPlayerEconomies();
  // Scenario 1 is the tutorial, as the comment says; with it, the check adds no feature.
  LiveSettings().scenario = 1;
  CheckEliminations();
  EXPECT_EQ(GetPlayerEconomy(0)->featureKey[0], 0);
}

TEST_F(TurnUpdateTest, ASeatThatLeftLosesEverything) {
  AddSeat(0, 0);
  AddSeat(1, 0, kPlayerOut);
  Colony* mine = MakeColony(IdOf(0, 1), 0, 10, 10);
  MakeColony(IdOf(1, 1), 1, 30, 10);
  // This unit belongs to seat 1 and is placed inside seat 1's colony, so it must go along with
  // that colony.
  AddUnit(IdOf(1, 9), 0, 0, IdOf(1, 1), 1);
  RemoveEliminatedThings();
  ASSERT_EQ(GetThingCount(), 3);
  EXPECT_EQ(ThingListAt(0).thing, mine);
}

TEST_F(TurnUpdateTest, StaleRoutesAndFootprintsAreCleared) {
  Unit* going = AddUnit(IdOf(0, 1));
  going->orders = kOrderFollowRoute;
  going->unitFlags = kUnitHasOrders;
  Unit* idle = AddUnit(IdOf(0, 2));
  idle->unitFlags = kUnitHasOrders;
  // Slot 0 keeps its route because its unit is following a route. Slot 1's unit has orders but no
  // route order, and slot 2's key matches no unit, so both slots are freed.
  const ThingId keys[] = {IdOf(0, 1), IdOf(0, 2), IdOf(0, 3)};
  for (int32_t i = 0; i < 3; ++i) {
    GetRouteTable()[i].kind = kRouteOfUnit;
    GetRouteTable()[i].key = keys[i];
  }
  Colony* c = MakeColony(IdOf(0, 10), 0, 50, 50);
  (void)c;
  // A built cell stays marked only while a building stands on it, so the mark at (60, 60) is
  // cleared.
  SetCellBuilt(50, 50);  // the city center stands here
  SetCellBuilt(60, 60);  // nothing stands here
  ProcessModelTurn();
  EXPECT_EQ(GetRouteTable()[0].kind, kRouteOfUnit);
  for (int32_t i = 1; i < 3; ++i) {
    EXPECT_EQ(GetRouteTable()[i].kind, kRouteFree) << i;
    EXPECT_EQ(GetRouteTable()[i].key, kNoThing) << i;
  }
  EXPECT_NE(IsCellBuilt(50, 50), 0);
  EXPECT_EQ(IsCellBuilt(60, 60), 0);
}

TEST_F(TurnUpdateTest, SiteShipmentsDrawTwiceEvenOnTurnZero) {
  SiteTable& sites = GetSiteTable();
  sites.count = 2;
  for (int32_t i = 0; i < 2; ++i) {
    sites.sites[i].type = 28;
    sites.sites[i].count = 1;
    sites.sites[i].x[2 + 4] = 2;
    sites.sites[i].x[2 + 3] = uint8_t(i == 0 ? 0 : 100);  // the second has no seat owner
    // Owners are recomputed before the shipments: with nothing near, a site goes to its namer.
    sites.sites[i].namer = uint8_t(i == 0 ? 0 : kSiteUndiscovered);
  }
  SetTurnCounter(0);
  // With no seats and no things, the two draws on the copy must equal everything the turn draws,
  // even on turn 0.
  RandomState expected = gMainRandom;
  NextRandom(&expected);
  NextRandom(&expected);
  ProcessModelTurn();  // no seats, no things: the only draws are the site's
  EXPECT_EQ(gMainRandom.w0, expected.w0);
  EXPECT_EQ(gMainRandom.w1, expected.w1);
}

// Starting seat 0's turn sets kUnitHasOrders on a unit that stays automatic and clears it on a
// unit that does not. It leaves seat 1's unit alone, clears the selection and the site flag of the
// cell, and marks the automatic colony as planning.
TEST_F(TurnUpdateTest, TheTurnStartSetsOrdersFromStaysAutomatic) {
  AddSeat(0, 0);
  Unit* a = AddUnit(IdOf(0, 1));
  a->unitFlags = kUnitStaysAuto;
  Unit* b = AddUnit(IdOf(0, 2));
  b->unitFlags = kUnitHasOrders;
  Unit* other = AddUnit(IdOf(1, 1), 0, 0, kNoThing, 1);
  other->unitFlags = kUnitHasOrders;
  Colony* c = MakeColony(IdOf(0, 10), 0, 50, 50);
  c->colonyFlags = kColonyAutomatic;
  a->flags = kThingSelected;
  SetCellByte(kCellFlags, kCellSite, 3, 3);
  StartModelTurn(0);
  EXPECT_NE(a->unitFlags & kUnitHasOrders, 0);
  EXPECT_EQ(b->unitFlags & kUnitHasOrders, 0);
  EXPECT_NE(other->unitFlags & kUnitHasOrders, 0);
  EXPECT_EQ(a->flags, 0);
  EXPECT_EQ(GetCellByte(kCellFlags, 3, 3), 0);
  EXPECT_NE(c->colonyFlags & kColonyPlanning, 0);
}

TEST_F(TurnUpdateTest, TheResetEmptiesTheModel) {
  AddSeat(0, 0);
  MakeColony(IdOf(0, 1), 0, 10, 10);
  SetIdCounter(0, 50);
  GetRouteTable()[0].kind = kRouteOfUnit;
  SetBattleState(2, kBattlePending);
  GetShipment(5)->kind = 1;
  GetShipment(5)->tag = 0;
  GetSiteTable().count = 3;
  GetStartPositions()[2] = StartPoint{5, 5};
  SetTurnCounter(9);
  SetTurnNumber(9);
  SetGamePhase(1);
  // Every value set above must return to its starting state: the id counter goes back to 1, the
  // shipment gets a free tag, and the command queue is emptied.
  ResetGameModel();
  EXPECT_EQ(GetThingCount(), 0);
  EXPECT_EQ(GetIdCounter(0), 1);
  EXPECT_EQ(GetPlayerCount(), 0);
  EXPECT_EQ(FindPlayer(0), nullptr);
  EXPECT_EQ(GetRouteTable()[0].kind, kRouteFree);
  EXPECT_EQ(GetBattleState(2), kBattleFree);
  EXPECT_EQ(GetShipment(5)->kind, 0);
  EXPECT_EQ(GetShipment(5)->tag, kFreeShipment);
  EXPECT_EQ(GetSiteTable().count, 0);
  EXPECT_EQ(GetStartPositions()[2].x, 0);
  EXPECT_EQ(GetTurnCounter(), 0);
  EXPECT_EQ(GetTurnNumber(), 0);
  EXPECT_EQ(GetGamePhase(), 0);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
}

// A game after another in one process: the second game's first turn scores the seats' turn
// times as the first game's did, from no points and the starting average, not from what the
// first game left.
TEST_F(TurnUpdateTest, AGameAfterTheResetScoresItsFirstTurnAsTheGameBeforeDid) {
  // Unlike the earlier test, the average is not set to 315 here, so the terms are 18 and −11 and
  // not 20 and −10. Seats are added again after the reset because the reset removes every player.
  auto firstTurn = [] {
    AddSeat(0, 0);
    AddSeat(1, 0);
    LiveSettings().timerBonus = 1;
    SetSeatTurnSeconds(0, 115);
    SetSeatTurnSeconds(1, 415);
    ProcessModelTurn();
    return std::vector<int32_t>{GetPlayerEconomy(0)->turnTimeTerm, GetPlayerEconomy(1)->turnTimeTerm,
                                GetAverageTurnTime()};
  };
  const std::vector<int32_t> first = firstTurn();
  EXPECT_EQ(first, (std::vector<int32_t>{18, -11, 265 * 105 / 100}));
  ResetGameModel();
  EXPECT_EQ(firstTurn(), first);
}

// A 31-character name without an extension is not stored, so the previous "a.b" remains. The
// 30-character name has its ".GU5" removed. "a.b" keeps its one-letter suffix, and a null name
// keeps the stored one.
TEST(ModelState, GameNameLosesItsExtension) {
  const struct {
    const char* name;
    const char* stored;
  } cases[] = {{"Coast.GU5", "Coast"}, {"Coast", "Coast"}, {".abc", ""}, {"ab", "ab"},
               {"a.b", "a.b"}, {"Thirty-one characters long name", "a.b"},
               {"Thirty-one characters long.GU5", "Thirty-one characters long"}};
  for (const auto& c : cases) {
    SetGameName(c.name);
    EXPECT_STREQ(GetGameName(), c.stored) << c.name;
  }
  SetGameName(nullptr);
  EXPECT_STREQ(GetGameName(), "Thirty-one characters long");
}

TEST(ModelState, TurnFieldsAreSigned16Bit) {
  // Only the low 16 bits are kept: 0x18000 keeps 0x8000, which is −32768 as a signed value, and
  // 65535 reads as −1.
  SetTurnCounter(0x18000);
  EXPECT_EQ(GetTurnCounter(), -32768);
  SetTurnNumber(65535);
  EXPECT_EQ(GetTurnNumber(), -1);
}

TEST(GameSettingsBlock, FieldsSitAtTheirOffsets) {
  GameSettings s{};
  s.humanPlayers = 2;
  s.turnLimit = 300;
  s.resources = 3;
  s.timerBonus = 1;
  s.gameType = 4;
  s.scenario = 5;
  s.startingSeed = 32767;
  s.flags = 1;
  uint8_t block[kGameSettingsSize];
  // Two-byte fields are stored low byte first. Unpacking the block and packing it again must
  // reproduce every byte.
  PackGameSettings(s, block);
  EXPECT_EQ(block[0], 2);
  EXPECT_EQ(block[4] | block[5] << 8, 300);
  EXPECT_EQ(block[28], 3);
  EXPECT_EQ(block[30], 1);
  EXPECT_EQ(block[36], 4);
  EXPECT_EQ(block[44], 5);
  EXPECT_EQ(block[48] | block[49] << 8, 32767);
  EXPECT_EQ(block[52], 1);
  GameSettings back{};
  UnpackGameSettings(block, &back);
  uint8_t again[kGameSettingsSize];
  PackGameSettings(back, again);
  EXPECT_EQ(std::memcmp(block, again, kGameSettingsSize), 0);
}

TEST_F(TurnUpdateTest, RandomNamesComeFromTheirFamily) {
  LoadStrings();
  // Kinds outside the known range, such as −1 and 44, return null.
  EXPECT_EQ(GetRandomName(-1), nullptr);
  EXPECT_EQ(GetRandomName(44), nullptr);
  // Kind 7 is the tribes: every pick is one of 'NTNA' .. 'NTNU'.
  for (int i = 0; i < 20; ++i) {
    const std::string name = GetRandomName(7);
    bool found = false;
    for (char c = 'A'; c <= 'U'; ++c) found = found || name == ModelString(MakeStringId("NTNA") + StringId(c - 'A'));
    EXPECT_TRUE(found) << name;
  }
  // Kind 0 draws the kind first: two draws.
  RandomState expected = gMainRandom;
  NextRandom(&expected);
  NextRandom(&expected);
  EXPECT_NE(GetRandomName(0), nullptr);
  EXPECT_EQ(gMainRandom.w0, expected.w0);
}
}  // namespace
