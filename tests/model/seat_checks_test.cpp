#include <gtest/gtest.h>

#include <vector>

#include "engine/random.h"
#include "model/game_settings.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/type_tables.h"
#include "rules/seat_turns.h"
#include "tests/model/site_naming_helper.h"

namespace {
constexpr uint8_t kOcean = 1, kLowland = 4, kHighland = 6;

// Ocean with a lowland island over cells 60..200 and highland over 80..180.
class StartAreaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MapCellsInit();
    FillMap(kOcean);
    ResetPlayers();
    LiveSettings() = LiveGameSettings{};
  }
  void TearDown() override { MapCellsShutdown(); }
  static void FillMap(uint8_t terrain) {
    for (int y = 0; y < kMapSide; ++y)
      for (int x = 0; x < kMapSide; ++x) SetCellTerrain(terrain, x, y);
  }
  static void MakeIsland() {
    for (int y = 60; y <= 200; ++y)
      for (int x = 60; x <= 200; ++x)
        SetCellTerrain(x >= 80 && x <= 180 && y >= 80 && y <= 180 ? kHighland : kLowland, x, y);
  }
  static void Seat(int id, int nation) {
    PlayerRecord r{};
    r.id = uint8_t(id);
    r.nation = uint8_t(nation);
    r.type = kPlayerComputer;
    RegisterPlayer(&r);
  }
  static std::vector<StartPoint> Starts() {
    return std::vector<StartPoint>(GetStartPositions(), GetStartPositions() + GetPlayerCount());
  }
};

TEST_F(StartAreaTest, CoastalWalk) {
  MakeIsland();
  SetCellTerrain(0x30 | kLowland, 150, 40);  // a high lowland cell behind the north coast
  struct Case {
    int x, y, direction, native;
    int result, outX, outY;
  } cases[] = {
      {250, 150, 6, 0, 1, 201, 150},  // west from the east edge: highland behind the coast
      {150, 250, 0, 0, 1, 150, 201},  // north from the south edge
      {5, 120, 2, 1, 1, 59, 120},     // a native seat from the west edge
      {5, 150, 2, 1, 0, 5, 150},      // x + y too large for a native start
      {250, 30, 6, 0, 0, 250, 30},    // no coast on the way
      {150, 3, 4, 0, 0, 150, 3},      // the walk starts outside 3..250
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    EXPECT_EQ(FindCoastalStart(&x, &y, c.direction, c.native), c.result) << c.x << "," << c.y;
    EXPECT_EQ(x, c.outX) << c.x << "," << c.y;
    EXPECT_EQ(y, c.outY) << c.x << "," << c.y;
  }
  // Land right at the first cell: no water to start on.
  int x = 150, y = 150;
  EXPECT_EQ(FindCoastalStart(&x, &y, 2, 0), 0);
  // Lowland then a high cell before any highland: the start moves, but the result is 0.
  SetCellTerrain(kLowland, 150, 59);
  SetCellTerrain(0x30 | kLowland, 150, 58);
  SetCellTerrain(kLowland, 150, 57);
  for (int yy = 30; yy < 57; ++yy) SetCellTerrain(kOcean, 150, yy);
  x = 150, y = 20;
  LiveSettings().worldSize = 100;  // a = 2 * (256 - 59) = 394: too large for any European
  EXPECT_EQ(FindCoastalStart(&x, &y, 4, 0), 0);
  EXPECT_EQ(y, 20);
}

TEST_F(StartAreaTest, FixedSeedGivesTheSameStartsFarApart) {
  MakeIsland();
  Seat(0, 0);
  Seat(1, 2);
  Seat(2, kNativeNation);
  Seat(3, 1);
  SeedRandom(&gMainRandom, 1234);
  SearchStartArea();
  const std::vector<StartPoint> first = Starts();
  SeedRandom(&gMainRandom, 1234);
  SearchStartArea();
  const std::vector<StartPoint> second = Starts();
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
    const int cx = first[i].x / 128, cy = first[i].y / 128;
    EXPECT_EQ(first[i].x % 128, 64);
    EXPECT_EQ(GetCellTerrain(cx, cy) & 7, kOcean) << i;
    for (size_t j = 0; j < i; ++j) {
      const int limit = j == 2 ? 75 : 50;
      EXPECT_GE(IntDistance(cx - first[j].x / 128, cy - first[j].y / 128), limit) << i << " " << j;
    }
  }
  // The native seat starts on the west or north side.
  EXPECT_LT(first[2].x / 128 + first[2].y / 128, 200);
}

TEST_F(StartAreaTest, SpentBudgetStillGivesEverySeatAStart) {
  // No land at all: every attempt fails. The first seat spends the shared budget of 5000
  // failures plus one, every later seat takes its first candidate; three draws an attempt.
  for (int id = 0; id < 7; ++id) Seat(id, id == 4 ? kNativeNation : 0);
  SeedRandom(&gMainRandom, 99);
  SearchStartArea();
  RandomState expected{};
  SeedRandom(&expected, 99);
  for (int i = 0; i < 3 * (5001 + 6); ++i) NextRandom(&expected);
  EXPECT_EQ(gMainRandom.w0, expected.w0);
  EXPECT_EQ(gMainRandom.w1, expected.w1);
  for (int id = 0; id < 7; ++id) {
    const StartPoint s = GetStartPositions()[id];
    const int cx = s.x / 128, cy = s.y / 128;
    if (id == 4)
      EXPECT_TRUE(cx == 5 || cy == 5) << cx << "," << cy;
    else
      EXPECT_TRUE(cx == 250 || cy == 250) << cx << "," << cy;
  }
}
}  // namespace

#include <cstring>

#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/model_text.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"

namespace {
class RecordingHost : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return seat; }
  void ShowAdvice(int32_t topic) override { shown.push_back(topic); }
  void MapScrollToPoint(int32_t x, int32_t y) override { scrolled = {x, y}; }
  int32_t seat = -1;
  std::vector<int32_t> shown;
  std::pair<int32_t, int32_t> scrolled{-1, -1};
};

// A tutorial with a human seat 0 and a computer seat 1, both starting at (1000, 2000).
class TutorialChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ThingStoreInit();
    MapCellsInit();
    ResetPlayers();
    ClearAdviceFlags();
    ClearPlayerEconomies();
    ResetTypeTables();
    LiveSettings() = LiveGameSettings{};
    LiveSettings().scenario = 1;
    LiveSettings().movement = 1;
    gForcedAdvice = 0;
    for (int seat = 0; seat < 2; ++seat) {
      PlayerRecord r{};
      r.id = uint8_t(seat);
      r.type = seat == 0 ? kPlayerHuman : kPlayerComputer;
      RegisterPlayer(&r);
      GetStartPositions()[seat] = StartPoint{1000, 2000};
      SetSitesNamedBy(seat, 0);
    }
    SetModelHost(&host_);
  }
  void TearDown() override {
    SetModelHost(nullptr);
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  static Colony* AddColony(int owner, int cellX, int cellY) {
    Colony* colony = NewThing<Colony>();
    colony->owner = uint8_t(owner);
    colony->x = cellX * 128 * 65536;
    colony->y = cellY * 128 * 65536;
    RegisterThing(colony, NewThingId(owner == 10 ? 6 : owner), kKindColony);
    return colony;
  }
  static std::vector<Thing*> ThingsOf(int owner) {
    std::vector<Thing*> out;
    for (int i = 0; i < GetThingCount(); ++i)
      if (ThingListAt(i).thing->owner == owner) out.push_back(ThingListAt(i).thing);
    return out;
  }
  RecordingHost host_;
};

TEST_F(TutorialChecksTest, ResupplyGivesAFleetWithSettlersAndTheirLot) {
  SetSitesNamedBy(0, 3);
  ResupplyTutorialPlayer(0);
  const std::vector<Thing*> things = ThingsOf(0);
  ASSERT_EQ(things.size(), 3u);
  Unit* leader = static_cast<Unit*>(things[0]);
  Unit* settlers = static_cast<Unit*>(things[1]);
  CommodityLot* lot = static_cast<CommodityLot*>(things[2]);
  EXPECT_EQ(leader->unitClass, 0);
  EXPECT_EQ(leader->level, 2);
  EXPECT_EQ(leader->container, kNoThing);
  EXPECT_STREQ(leader->name, ModelString(MakeStringId("LNSN")));
  EXPECT_EQ(WorldInt(leader->x), 1000);
  EXPECT_EQ(leader->targetY, 2000);
  EXPECT_EQ(settlers->unitClass, 2);
  EXPECT_EQ(settlers->level, 1);
  EXPECT_EQ(settlers->container, leader->GetId());
  EXPECT_EQ(things[2]->kind, kKindLot);
  EXPECT_EQ(lot->container, settlers->GetId());
  const int32_t amounts[5] = {100, 0, 0, 40, 10};
  for (int c = 0; c < 5; ++c) EXPECT_EQ(lot->amount[c], amounts[c]) << c;
  EXPECT_EQ(host_.scrolled.first, 1000);
  // It now holds settlers, so nothing more comes.
  ResupplyTutorialPlayer(0);
  EXPECT_EQ(ThingsOf(0).size(), 3u);
}

TEST_F(TutorialChecksTest, ResupplyOnlyForALostHumanSeatInTheTutorial) {
  struct Case {
    int seat, sites, scenario;
    bool colony;
  } cases[] = {
      {0, 2, 1, false},  // not enough sites named
      {0, 3, 0, false},  // another scenario
      {1, 3, 1, false},  // a computer seat
      {0, 3, 1, true},   // holds a colony
  };
  for (const Case& c : cases) {
    ResetThingStore();
    SetSitesNamedBy(c.seat, c.sites);
    LiveSettings().scenario = c.scenario;
    if (c.colony) AddColony(c.seat, 50, 50);
    ResupplyTutorialPlayer(c.seat);
    EXPECT_EQ(ThingsOf(c.seat).size(), c.colony ? 1u : 0u) << c.seat << " " << c.sites;
  }
}

TEST_F(TutorialChecksTest, RespawnGivesAFleetOnlyInTheTutorial) {
  SetSitesNamedBy(1, 3);
  LiveSettings().scenario = 2;
  CheckPlayerRespawn(1);
  EXPECT_TRUE(ThingsOf(1).empty());
  LiveSettings().scenario = 1;
  CheckPlayerRespawn(1);
  ASSERT_EQ(ThingsOf(1).size(), 1u);
  EXPECT_EQ(ThingsOf(1)[0]->GetType(), 0);
  EXPECT_EQ(ThingsOf(1)[0]->GetLevel(), 2);
  CheckPlayerRespawn(7);  // not a seat: nothing
  EXPECT_EQ(GetThingCount(), 1);
}

TEST_F(TutorialChecksTest, NewUnitsMoveByTheirOwnSeatWhicheverSeatIsPlaying) {
  // Allowances: European fleet 1000, settlers 400; native fleet 3000.
  struct Row {
    int table, row, unitClass, level, allowance;
  } rows[] = {{kEuropeanTable, 0, 0, 2, 1000}, {kEuropeanTable, 1, 2, 1, 400},
              {kNativeTable, 0, 0, 2, 3000}, {kNativeTable, 1, 2, 1, 800}};
  for (const Row& r : rows) {
    gUnitTypes[r.table][r.row].unitClass = r.unitClass;
    gUnitTypes[r.table][r.row].level = r.level;
    gUnitTypes[r.table][r.row].moveAllowance = r.allowance;
  }
  RebuildTypeIndexes();
  // Seat 0 of nation 3 moves one step faster (x15/10); seat 1 is native.
  PlayerRecord fast{}, native{};
  fast.id = 0, fast.type = kPlayerHuman, fast.nation = 3;
  native.id = 1, native.type = kPlayerComputer, native.nation = kNativeNation;
  RegisterPlayer(&fast);
  RegisterPlayer(&native);
  GetStartPositions()[1] = StartPoint{3000, 500};
  SetSitesNamedBy(0, 3);
  SetSitesNamedBy(1, 3);
  for (int32_t playing : {-1, 1}) {  // turn processing, or the other seat on the map screen
    ResetThingStore();
    host_.seat = playing;
    ResupplyTutorialPlayer(0);
    const std::vector<Thing*> mine = ThingsOf(0);
    ASSERT_EQ(mine.size(), 3u) << playing;
    EXPECT_EQ(static_cast<Unit*>(mine[0])->movesLeft, 1500) << playing;
    EXPECT_EQ(static_cast<Unit*>(mine[1])->movesLeft, 600) << playing;
    for (Thing* t : mine) {
      EXPECT_EQ(WorldInt(t->x), 1000);
      EXPECT_EQ(WorldInt(t->y), 2000);
    }
    EXPECT_EQ(static_cast<Unit*>(mine[1])->targetX, 1000);
    EXPECT_EQ(static_cast<Unit*>(mine[1])->targetY, 2000);
    host_.seat = playing == 1 ? 0 : -1;
    CheckPlayerRespawn(1);
    const std::vector<Thing*> theirs = ThingsOf(1);
    ASSERT_EQ(theirs.size(), 1u) << playing;
    const Unit* fleet = static_cast<Unit*>(theirs[0]);
    EXPECT_EQ(fleet->movesLeft, 3000) << playing;
    EXPECT_EQ(fleet->damage, 0);
    EXPECT_EQ(fleet->container, kNoThing);
    EXPECT_EQ(WorldInt(fleet->x), 3000);
    EXPECT_EQ(fleet->targetX, 3000);
    EXPECT_EQ(fleet->targetY, 500);
    EXPECT_EQ(host_.scrolled, std::make_pair(3000, 500));
    EXPECT_EQ(ThingListAt(GetThingCount() - 1).id >> 24, 1) << "an id of the seat";
  }
}

TEST_F(TutorialChecksTest, RivalColoniesAreRevealedOnceAtTheLastStep) {
  AddColony(1, 100, 100);
  RevealRivalColonies();
  EXPECT_EQ(IsCellSeen(0, 100, 100), 0);  // the human seat has not reached step 152
  SetAdviceSeen(0, 152, 1);
  RevealRivalColonies();
  EXPECT_NE(IsCellSeen(0, 104, 100), 0);
  EXPECT_NE(IsCellSeen(0, 97, 98), 0);
  EXPECT_EQ(IsCellSeen(0, 105, 100), 0);
  EXPECT_EQ(IsCellSeen(0, 97, 97), 0);
  EXPECT_EQ(IsAdviceSeen(191), 1);
  AddColony(1, 200, 200);
  RevealRivalColonies();
  EXPECT_EQ(IsCellSeen(0, 200, 200), 0);
}

TEST_F(TutorialChecksTest, RevealWaitsForTheRivalsFirstColony) {
  SetAdviceSeen(0, 152, 1);
  RevealRivalColonies();
  EXPECT_EQ(IsAdviceSeen(191), 0);
  AddColony(1, 60, 60);
  RevealRivalColonies();
  EXPECT_NE(IsCellSeen(0, 60, 60), 0);
  EXPECT_EQ(IsAdviceSeen(191), 1);
}

TEST_F(TutorialChecksTest, NativeSeatUnderContractJoinsTheFederationOnce) {
  PlayerRecord r{};
  r.id = 2;
  r.nation = kNativeNation;
  r.type = kPlayerComputer;
  RegisterPlayer(&r);
  UpdateNativeFederation(2);
  EXPECT_EQ(FindPlayerFeature(2, kFeatureNativeFederation), -1);  // no contract yet
  GetPlayerEconomy(2)->contractState = 1;
  UpdateNativeFederation(2);
  UpdateNativeFederation(2);
  EXPECT_EQ(FindPlayerFeature(2, kFeatureNativeFederation), 0);
  EXPECT_EQ(FindPlayerFeature(2, 0), 1);  // added once
  GetPlayerEconomy(0)->contractState = 1;
  UpdateNativeFederation(0);  // not a native seat
  EXPECT_EQ(FindPlayerFeature(0, kFeatureNativeFederation), -1);
}

TEST_F(TutorialChecksTest, TutorialRemindersByTurn) {
  host_.seat = 0;
  struct Case {
    int sites, turn;
    std::vector<int32_t> shown;
  } cases[] = {
      {0, 1, {}},         // the landing's report comes with the evaluation
      {0, 2, {162}},      // each turn up to the fifth has its word, with the task
      {0, 3, {162}},
      {0, 4, {162}},
      {0, 5, {162}},
      {0, 6, {}},         // then 149 waits for its reminders
      {3, 4, {150, 153}},  // a step's report not yet read is the turn's word
      {0, 8, {163}},
      {0, 10, {164}},     // the last reminder forces the text
      {3, 12, {150, 153}},
      {3, 16, {163, 153}},
      {3, 17, {150, 153}},
  };
  for (const Case& c : cases) {
    ClearAdviceFlags();
    gForcedAdvice = 0;
    host_.shown.clear();
    SetSitesNamedBy(0, c.sites);
    SetTurnCounter(c.turn);
    EXPECT_EQ(LocalPlayerTurnChecks(), c.shown.empty() ? 0 : 1) << c.turn;
    EXPECT_EQ(host_.shown, c.shown) << c.sites << " " << c.turn;
  }
  // A step's report already read leaves the first turns' word to the reminder.
  ClearAdviceFlags();
  gForcedAdvice = 0;
  host_.shown.clear();
  SetAdviceSeen(0, 150, 1);
  SetAdviceSeen(0, 153, 1);
  SetAdviceSeen(0, 162, 1);  // shown the turn before
  SetSitesNamedBy(0, 3);
  SetTurnCounter(4);
  EXPECT_EQ(LocalPlayerTurnChecks(), 1);
  EXPECT_EQ(host_.shown, std::vector<int32_t>{162});
  // Seen texts are not shown again unless forced.
  ClearAdviceFlags();
  gForcedAdvice = 0;
  host_.shown.clear();
  SetAdviceSeen(0, 150, 1);
  SetAdviceSeen(0, 153, 1);
  SetTurnCounter(12);
  EXPECT_EQ(LocalPlayerTurnChecks(), 0);
  host_.seat = 1;  // a computer seat gets no advice
  EXPECT_EQ(LocalPlayerTurnChecks(), 0);
}
}  // namespace
