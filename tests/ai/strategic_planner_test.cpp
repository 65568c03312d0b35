// The strategic planner on small drawn worlds: what its constructor plans, how it reacts to its
// children, where it puts a new colony, and which plans each pass of a turn adds.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ai/colony_sites.h"
#include "ai/goal_classes.h"
#include "ai/strategic_planner.h"
#include "ai/travel.h"
#include "model/model_state.h"
#include "rules/diplomacy.h"
#include "tests/ai/colony_planner_fixture.h"
#include "tests/ai/planning_fixture.h"

namespace {

class StrategicPlannerTest : public ColonyPlannerTest {
 protected:
  void SetUp() override {
    ColonyPlannerTest::SetUp();
    SetTurnNumber(3);
    DipRelation(0, 1)->level = 2;     // seat 1 is at odds with the computer player
    DipMotherRelation(0)->level = 1;  // and may not attack unless a test says so
  }

  // An empty planner at the front of the forest, as one read back from a saved state.
  static StrategicPlanner* NewPlanner() {
    auto* planner = new StrategicPlanner;
    planner->priority = kPlannerPriority;
    AppendRootGoal(planner);
    return planner;
  }
  // The roles of the goal's children that are not Removed, in order.
  static std::vector<int32_t> Roles(const AiGoal* goal) {
    std::vector<int32_t> out;
    for (AiGoal* c = goal->FirstChild(); c; c = c->Next())
      if (c->status != kGoalRemoved) out.push_back(c->role);
    return out;
  }
  static int32_t CountRole(const AiGoal* goal, int32_t role) {
    int32_t n = 0;
    for (int32_t r : Roles(goal)) n += r == role;
    return n;
  }
  static std::vector<std::pair<PackedCell, int16_t>> UsedSlots(const StrategicPlanner* p) {
    std::vector<std::pair<PackedCell, int16_t>> out;
    for (const SiteSlot& s : p->slots)
      if (s.state != 0) out.emplace_back(s.cell, s.state);
    return out;
  }
  static AiNode* Node(ThingId id) { return FindNodeById(OwnRootNode(), id); }

  // A colony of the owner at a cell, with a city centre of the level.
  static Colony* ColonyAt(ThingId id, int32_t owner, int32_t x, int32_t y, int32_t level) {
    return builders::MakeColony(id, owner, x, y, level);
  }
  Unit* UnitAt(ThingId id, int32_t unitClass, int32_t x, int32_t y, int32_t level = 1,
               int32_t owner = 0) {
    return builders::AddUnitOf(id, unitClass, level, At(x), At(y), kNoThing, owner);
  }
};

TEST_F(StrategicPlannerTest, TheConstructorPlansTheFirstLandingOrReadsTheMap) {
  struct Case {
    const char* what;
    int32_t turn;
    bool colony;         // an own colony on the continent
    bool carrier;        // a carrier at sea
    bool loaded;         // with a settler aboard
    bool settlerAshore;  // a settler on the continent
    std::vector<int32_t> roles;
    std::vector<int16_t> slotStates;
    PackedCell slotFrom;  // the cell whose nearest shore the first slot holds
  } cases[] = {
      {"first turn, settlers aboard", 1, false, true, true, false, {2, 0, 2, 0}, {}, NoCell},
      {"first turn, a settler ashore", 1, false, false, false, true, {2, 0}, {}, NoCell},
      {"first turn, a colony and settlers aboard", 1, true, true, true, false, {2, 0}, {}, NoCell},
      {"first turn, an empty carrier", 1, false, true, false, false, {2, 0}, {}, NoCell},
      // One slot per land mass: the settler stands on the colony's land.
      {"later, a colony and a settler", 2, true, false, false, true, {}, {4}, PackCell(30, 30)},
      {"later, a settler without a colony", 2, false, false, false, true, {2, 0}, {3},
       PackCell(20, 20)},
      {"later, a carrier at sea", 2, false, true, false, false, {}, {}, NoCell},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    Flood();
    FillLand(10, 10, 60, 60);
    SeeAll();
    SetTurnNumber(c.turn);
    if (c.colony) ColonyAt(100, 0, 30, 30, 1);
    if (c.carrier) UnitAt(110, kClassLeader, 5, 20);
    if (c.loaded) UnitIn(111, kClassSettler, 110);
    if (c.settlerAshore) UnitAt(112, kClassSettler, 20, 20);
    RebuildAiNodeTrees(0, 0);
    StrategicPlanner planner(0, kPlannerPriority);
    EXPECT_EQ(planner.priority, kPlannerPriority) << c.what;
    EXPECT_EQ(Roles(&planner), c.roles) << c.what;
    std::vector<int16_t> states;
    for (const auto& slot : UsedSlots(&planner)) states.push_back(slot.second);
    EXPECT_EQ(states, c.slotStates) << c.what;
    if (!states.empty()) {
      const PackedCell shore = FindSeenLandNear(FindCoastalWater(c.slotFrom));
      ASSERT_NE(shore, NoCell) << c.what;
      EXPECT_EQ(planner.slots[0].cell, shore) << c.what;
    }
  }
}

TEST_F(StrategicPlannerTest, TheFirstLandingBringsTheCarrierHomeAndStartsTheExpedition) {
  Flood();
  FillLand(10, 10, 60, 60);
  SeeAll();
  UnitAt(110, kClassLeader, 5, 20);
  UnitIn(111, kClassSettler, 110);
  UnitIn(112, kClassExplorer, 110);
  RebuildAiNodeTrees(0, 0);
  StrategicPlanner* planner = NewPlanner();

  // The carrier is handed over before the home is known: its order waits.
  auto* handed = new UnitOrder(2, Node(110), kActCommitted, static_cast<AiNode*>(nullptr));
  AttachChild(planner, handed);
  SetGoalStatus(handed, kGoalAchieved);
  EXPECT_EQ(handed->status, kGoalHeld);
  EXPECT_EQ(Roles(planner), (std::vector<int32_t>{2}));

  // The landing fixes the home, records it and asks for an explorer; the held carrier sails home.
  auto* landing = new LandingGoal;
  landing->landingCell[0] = 10;
  landing->landingCell[1] = 20;
  AttachChild(planner, landing);
  SetGoalStatus(landing, kGoalAchieved);
  EXPECT_EQ(planner->homeCell, PackCell(10, 20));
  EXPECT_EQ(UsedSlots(planner),
            (std::vector<std::pair<PackedCell, int16_t>>{{PackCell(10, 20), 4}}));
  auto* explorer = static_cast<OrderRequest*>(FindChildGoal(planner, 1));
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->unitClass, kClassExplorer);
  EXPECT_EQ(explorer->action, kActExploreSettle);
  auto* home = dynamic_cast<TravelGoal*>(FindChildGoal(planner, 3));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->unit, Node(110));
  EXPECT_EQ(home->cell, PackCell(10, 20));

  // Home: everyone aboard goes ashore beside the home cell and the expedition begins there.
  SetGoalStatus(home, kGoalAchieved);
  for (ThingId id : {111, 112}) {
    EXPECT_EQ(FindThing(id)->container, kNoThing) << id;
    EXPECT_EQ(NodeCell(Node(id)), FindSeenLandNear(PackCell(10, 20))) << id;
  }
  auto* expedition = dynamic_cast<ExpeditionGoal*>(FindChildGoal(planner, 4));
  ASSERT_NE(expedition, nullptr);
  EXPECT_EQ(expedition->colonyCell, PackCell(10, 20));
  EXPECT_EQ(planner->status, kGoalWorking);
}

TEST_F(StrategicPlannerTest, ReactionsToFinishedChildren) {
  struct Case {
    const char* what;
    int32_t role;
    int32_t status;
    int32_t childAfter;
    int32_t newType;  // the type of a child the planner adds, 0 when none
  } cases[] = {
      {"the carrier request ended", 2, kGoalEnded, kGoalActive, 0},
      {"the explorer request achieved", 1, kGoalAchieved, kGoalActive, 0},
      {"a garrison complete", 13, kGoalAchieved, kGoalHeld, 0},
      {"the carrier did not get home", 3, kGoalEnded, kGoalEnded, 4},
      {"the founding failed", 4, kGoalEnded, kGoalEnded, 9},
      {"a raid ended", 8, kGoalEnded, kGoalEnded, 0},
      {"a daughter colony achieved", 6, kGoalAchieved, kGoalAchieved, 0},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    StrategicPlanner* planner = NewPlanner();
    auto* child = new AiGoal(c.role);
    AttachChild(planner, child);
    SetGoalStatus(child, c.status);
    EXPECT_EQ(child->status, c.childAfter) << c.what;
    EXPECT_EQ(planner->status, kGoalWorking) << c.what;
    AiGoal* added = child->Next();
    EXPECT_EQ(added ? added->GetType() : 0, c.newType) << c.what;
    if (added) {
      EXPECT_EQ(added->role, c.role == 3 ? 2 : c.role) << c.what;
    }
  }
}

TEST_F(StrategicPlannerTest, OnlyTheCarrierRequestAsksForSettlersAboard) {
  Flood();
  SeeAll();
  UnitAt(110, kClassLeader, 5, 20);
  UnitAt(120, kClassLeader, 5, 30);
  UnitIn(111, kClassSettler, 110);
  RebuildAiNodeTrees(0, 0);
  StrategicPlanner* planner = NewPlanner();
  CommitRequest carrier(2, kClassLeader, kScopeAnywhere, nullptr, 0);
  CommitRequest other(1, kClassLeader, kScopeAnywhere, nullptr, 0);
  EXPECT_EQ(planner->AcceptsUnit(&carrier, Node(110)), 1);
  EXPECT_EQ(planner->AcceptsUnit(&carrier, Node(120)), 0);
  EXPECT_EQ(planner->AcceptsUnit(&other, Node(120)), 1);
}

TEST_F(StrategicPlannerTest, SiteSlotsAndKnownLand) {
  Flood();
  FillLand(10, 10, 40, 40);
  FillLand(60, 10, 70, 20);
  StrategicPlanner* planner = NewPlanner();
  EXPECT_EQ(FindKnownSite(planner, PackCell(20, 20)), -1);
  EXPECT_EQ(RecordSite(planner, PackCell(65, 15), 2), 0);
  EXPECT_EQ(RecordSite(planner, PackCell(30, 30), 3), 1);
  EXPECT_EQ(FindKnownSite(planner, PackCell(12, 38)), 1);  // the same land mass
  EXPECT_EQ(FindKnownSite(planner, PackCell(61, 11)), 0);
  EXPECT_EQ(FindKnownSite(planner, PackCell(100, 100)), -1);  // open sea
  for (int32_t i = 2; i < kSiteSlots; ++i) EXPECT_EQ(RecordSite(planner, PackCell(i, 0), 2), i);
  EXPECT_EQ(RecordSite(planner, PackCell(1, 1), 2), -1);
  EXPECT_EQ(planner->slots[0].cell, PackCell(65, 15));
}

TEST_F(StrategicPlannerTest, AScoutVoyageRecordsOnlyLandNotYetKnown) {
  Flood();
  FillLand(10, 10, 40, 40);     // known continent
  FillLand(60, 10, 70, 20);     // small island
  FillLand(100, 100, 130, 130);  // large land not yet known
  SeeAll();
  using Slots = std::vector<std::pair<PackedCell, int16_t>>;
  struct Case {
    const char* what;
    PackedCell land;
    int32_t voyageAfter;
    Slots slots;
    bool scoutAshore;
  } cases[] = {
      {"known land: sail on", PackCell(25, 25), kGoalActive, {{PackCell(20, 20), 3}}, false},
      {"a small island: recorded, sail on", PackCell(65, 15), kGoalActive,
       {{PackCell(20, 20), 3}, {PackCell(65, 15), 2}}, false},
      {"large land: recorded, the scout goes ashore", PackCell(110, 110), kGoalAchieved,
       {{PackCell(20, 20), 3}, {PackCell(110, 110), 3}}, true},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    UnitAt(110, kClassLeader, 50, 50);
    UnitIn(111, kClassExplorer, 110);
    RebuildAiNodeTrees(0, 0);
    StrategicPlanner* planner = NewPlanner();
    RecordSite(planner, PackCell(20, 20), 3);
    auto* voyage = new ScoutVoyageGoal;
    voyage->role = 7;
    voyage->unit = Node(111);
    voyage->cell = c.land;
    AttachChild(planner, voyage);
    SetGoalStatus(voyage, kGoalAchieved);
    EXPECT_EQ(voyage->status, c.voyageAfter) << c.what;
    EXPECT_EQ(UsedSlots(planner), c.slots) << c.what;
    EXPECT_EQ(FindThing(111)->container == kNoThing, c.scoutAshore) << c.what;
    if (c.scoutAshore) {
      EXPECT_EQ(NodeCell(Node(111)), c.land) << c.what;
    }
  }
}

TEST_F(StrategicPlannerTest, ChooseSitePrefersAStrongKnownSiteAndRefusesWeakOnes) {
  SetComputerSeat(0, kNativeNation);  // rates without a reach map
  UnseeAll();
  // Land of variant 0 rates nothing; site B at (40, 40) rates 46, site A at (100, 100) 90.
  for (int32_t x = 0; x < kMapSide; ++x)
    for (int32_t y = 0; y < kMapSide; ++y) SetCellTerrain(4, x, y);
  auto patch = [](int32_t cx, int32_t cy, int32_t half, int32_t variant) {
    for (int32_t x = cx - half; x <= cx + half; ++x)
      for (int32_t y = cy - half; y <= cy + half; ++y) SetCellTerrain(4 | variant << 3, x, y);
  };
  auto seeSite = [](int32_t x, int32_t y) {
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < 2; ++j) See(0, x + i, y + j);
  };
  patch(40, 40, 14, 1);
  patch(100, 100, 14, 2);
  seeSite(40, 40);
  seeSite(100, 100);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(RateSiteAt(0, PackCell(40, 40)), 46);
  ASSERT_EQ(RateSiteAt(0, PackCell(100, 100)), 90);

  StrategicPlanner* planner = NewPlanner();
  // From (40, 40) the first search keeps the near site: the far one is not proportionally better.
  EXPECT_EQ(planner->ChooseSite(PackCell(40, 40)), PackCell(40, 40));
  // A known site of state 2 is not a candidate; one of state 3 finds the better site.
  RecordSite(planner, PackCell(100, 100), 2);
  EXPECT_EQ(planner->ChooseSite(PackCell(40, 40)), PackCell(40, 40));
  RecordSite(planner, PackCell(100, 100), 3);
  EXPECT_EQ(planner->ChooseSite(PackCell(40, 40)), PackCell(100, 100));

  // Only weak land seen (a thin strip of variant 1): nothing is good enough, slots or not.
  UnseeAll();
  for (int32_t x = 0; x < kMapSide; ++x)
    for (int32_t y = 0; y < kMapSide; ++y) SetCellTerrain(4, x, y);
  patch(40, 40, 2, 1);
  seeSite(40, 40);
  const int32_t weak = RateSiteAt(0, PackCell(40, 40));
  ASSERT_GT(weak, 0);
  ASSERT_LE(weak, 33);
  EXPECT_EQ(planner->ChooseSite(PackCell(40, 40)), NoCell);
}

// Colonies in a row, each 14 cells from the next.
void PlaceColonies(ThingId firstId, int32_t owner, int32_t count, int32_t row, int32_t level) {
  for (int32_t i = 0; i < count; ++i) {
    const int32_t x = 10 + 14 * (i % 16), y = row + 20 * (i / 16);
    if (owner == kNativeOwner)
      builders::MakeColony<Village>(firstId + 10 * i, owner, x, y, level);
    else
      builders::MakeColony(firstId + 10 * i, owner, x, y, level);
  }
}

TEST_F(StrategicPlannerTest, DaughterColoniesStopAtTheLimits) {
  SeeAll();
  struct Case {
    const char* what;
    int32_t players;
    bool native;
    int32_t own, foreign, villages;
    int32_t level, score;
    int32_t daughters;
  } cases[] = {
      {"seven players, four colonies", 7, false, 4, 0, 0, 4, 41, 1},
      {"seven players, five colonies", 7, false, 5, 0, 0, 4, 41, 0},
      {"two players, nine colonies", 2, false, 9, 0, 0, 4, 41, 1},
      {"two players, ten colonies", 2, false, 10, 0, 0, 4, 41, 0},
      {"24 colonies on the map", 2, false, 4, 20, 0, 4, 41, 0},
      {"villages are not counted", 2, false, 4, 19, 5, 4, 41, 1},
      {"a score of 40", 2, false, 1, 0, 0, 4, 40, 0},
      {"level 3", 2, false, 1, 0, 0, 3, 41, 0},
      {"a native seat at level 2", 2, true, 1, 0, 0, 2, 41, 1},
      {"a native seat at level 1", 2, true, 1, 0, 0, 1, 41, 0},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    ResetPlayers();
    for (int32_t seat = 0; seat < c.players; ++seat) AddSeat(seat, seat, kPlayerComputer);
    SetComputerSeat(0, c.native ? kNativeNation : 0);
    DipRelation(0, 1)->level = 2;
    PlaceColonies(1000, 0, c.own, 20, c.level);
    PlaceColonies(2000, 1, c.foreign, 60, 1);
    PlaceColonies(3000, kNativeOwner, c.villages, 120, 1);
    RebuildAiNodeTrees(0, 0);
    int32_t foreignColonies = 0;
    for (AiNode* n = ForeignRootNode()->firstChild; n; n = n->nextSibling) ++foreignColonies;
    ASSERT_EQ(foreignColonies, c.foreign + c.villages) << c.what;
    for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) n->score = c.score;
    StrategicPlanner* planner = NewPlanner();
    planner->Think(1);
    EXPECT_EQ(CountRole(planner, 6), c.daughters) << c.what;
  }
}

TEST_F(StrategicPlannerTest, ADaughterColonyLeavesByShipOnlyWhereAShipCanLeave) {
  // A ship is set out of a colony only onto water right beside the colony's corner; the troop
  // of a daughter colony sails in a ship built in the mother colony. An inland colony sends
  // its settler on foot instead.
  SeeAll();
  Flood();
  FillLand(10, 10, 60, 60);
  ShipsSailOnlyOnTheSea ships;
  struct Case {
    const char* what;
    int32_t x;
    int32_t firstStep;  // the goal type of the daughter colony's first child
  } cases[] = {
      {"inland: a settler of the colony", 30, 4},
      {"on the coast: a muster in a ship", 60, 19},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    ColonyAt(1000, 0, c.x, 30, 4);
    RebuildAiNodeTrees(0, 0);
    Node(1000)->score = 50;
    StrategicPlanner* planner = NewPlanner();
    planner->Think(1);
    ASSERT_EQ(CountRole(planner, 6), 1) << c.what;
    AiGoal* first = FindChildGoal(planner, 6)->FirstChild();
    ASSERT_NE(first, nullptr) << c.what;
    EXPECT_EQ(first->role, 3) << c.what;
    EXPECT_EQ(first->GetType(), c.firstStep) << c.what;
  }
}

TEST_F(StrategicPlannerTest, OneDaughterColonyAtATime) {
  SeeAll();
  PlaceColonies(1000, 0, 3, 20, 4);
  RebuildAiNodeTrees(0, 0);
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) n->score = 50;
  StrategicPlanner* planner = NewPlanner();
  planner->Think(1);
  EXPECT_EQ(CountRole(planner, 6), 1);
  AiGoal* first = FindChildGoal(planner, 6);
  planner->Think(1);
  EXPECT_EQ(CountRole(planner, 6), 1);
  // Once it is finished and gone, the next turn's first pass may start another.
  SetGoalStatus(first, kGoalAchieved);
  PruneGoal(planner);
  EXPECT_EQ(CountRole(planner, 6), 0);
  planner->Think(1);
  EXPECT_EQ(CountRole(planner, 6), 1);
}

TEST_F(StrategicPlannerTest, InTheFifthTurnAShipWithASettlerFoundsAtOnce) {
  SeeAll();
  struct Case {
    const char* what;
    int32_t turn, pass;
    bool founds;
  } cases[] = {
      {"turn 5, pass 1", 5, 1, true},
      {"turn 4, pass 1", 4, 1, false},
      {"turn 5, pass 2", 5, 2, false},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    SetTurnNumber(c.turn);
    ColonyAt(100, 0, 100, 100, 4);  // would want a daughter colony and a garrison
    builders::AddShip(110, 1, At(90), At(100));
    UnitIn(111, kClassSettler, 110);
    RebuildAiNodeTrees(0, 0);
    Node(100)->score = 50;
    StrategicPlanner* planner = NewPlanner();
    planner->homeCell = PackCell(100, 100);
    auto* request = new CommitRequest(2, kClassLeader, kScopeAnywhere, nullptr, 0);
    AttachChild(planner, request);
    const int32_t changed = planner->Think(c.pass);
    if (c.founds) {
      EXPECT_EQ(changed, 1) << c.what;
      EXPECT_EQ(request->status, kGoalRemoved) << c.what;
      EXPECT_EQ(Roles(planner), (std::vector<int32_t>{4})) << c.what;
      EXPECT_EQ(FindChildGoal(planner, 4)->GetType(), 9) << c.what;
    } else {
      EXPECT_EQ(CountRole(planner, 4), 0) << c.what;
      EXPECT_EQ(request->status, kGoalActive) << c.what;
      EXPECT_EQ(CountRole(planner, 13), 1) << c.what;
      EXPECT_EQ(CountRole(planner, 6), c.pass == 1 ? 1 : 0) << c.what;
    }
  }
}

TEST_F(StrategicPlannerTest, GarrisonsAndNavalAttacksOnlyInTheFirstFourPasses) {
  SeeAll();
  struct Case {
    const char* what;
    int32_t pass;
    bool noAttacks;  // the seat holds feature 3
    int32_t garrisons, naval;
  } cases[] = {
      {"pass 1", 1, false, 1, 1},
      {"pass 4", 4, false, 1, 1},
      {"pass 5", 5, false, 0, 0},
      {"feature 3", 2, true, 1, 0},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    ClearPlayerEconomies();
    if (c.noAttacks) AddPlayerFeature(0, 3, 0);
    ColonyAt(100, 0, 100, 100, 3);        // level 3: one below the minimum, so garrisoned
    UnitAt(110, kClassLeader, 60, 60, 2);  // an own carrier of level 2
    UnitAt(120, kClassLeader, 60, 81, 1, 1);  // a hostile carrier 21 cells away
    RebuildAiNodeTrees(0, 0);
    StrategicPlanner* planner = NewPlanner();
    planner->Think(c.pass);
    EXPECT_EQ(CountRole(planner, 13), c.garrisons) << c.what;
    EXPECT_EQ(CountRole(planner, 11), c.naval) << c.what;
    // Neither is planned twice.
    planner->Think(c.pass);
    EXPECT_EQ(CountRole(planner, 13), c.garrisons) << c.what;
    EXPECT_EQ(CountRole(planner, 11), c.naval) << c.what;
  }
}

TEST_F(StrategicPlannerTest, NavalAttackTargets) {
  SeeAll();
  struct Case {
    const char* what;
    int32_t ownLevel;
    int32_t enemyClass, enemyOwner, distance;
    int32_t relation;
    int32_t naval;
  } cases[] = {
      {"a hostile carrier at 21 cells", 2, kClassLeader, 1, 21, 2, 1},
      {"at 22 cells", 2, kClassLeader, 1, 22, 2, 0},
      {"an own carrier of level 1", 1, kClassLeader, 1, 10, 2, 0},
      {"a hostile soldier", 2, kClassInfantry, 1, 10, 2, 0},
      {"a seat at relation level 4", 2, kClassLeader, 1, 10, 4, 0},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    DipRelation(0, 1)->level = int8_t(c.relation);
    UnitAt(110, kClassLeader, 60, 60, c.ownLevel);
    UnitAt(120, c.enemyClass, 60, 60 + c.distance, 1, c.enemyOwner);
    RebuildAiNodeTrees(0, 0);
    StrategicPlanner* planner = NewPlanner();
    planner->Think(2);
    EXPECT_EQ(CountRole(planner, 11), c.naval) << c.what;
    if (c.naval) {
      auto* attack = static_cast<AttackGoal*>(FindChildGoal(planner, 11));
      EXPECT_EQ(FindAttackBy(Node(110)), attack) << c.what;
    }
  }
}

TEST_F(StrategicPlannerTest, SearchesOfTheForest) {
  SeeAll();
  ColonyAt(100, 0, 100, 100, 2);
  ColonyAt(200, 0, 140, 100, 2);
  builders::AddShip(110, 1, At(100), At(100));
  FindThing(110)->SetContainer(100);
  UnitAt(120, kClassLeader, 60, 60, 2);
  ColonyAt(300, 1, 160, 160, 1);
  RebuildAiNodeTrees(0, 0);
  AiNode* colony = Node(100);
  AiNode* other = Node(200);
  AiNode* enemy = FindNodeById(ForeignRootNode(), 300);
  StrategicPlanner* planner = NewPlanner();

  EXPECT_EQ(HasMusterAt(planner, colony), 0);
  auto* muster = new MusterGoal;
  muster->role = 13;
  muster->site = colony;
  AttachChild(planner, muster);
  EXPECT_EQ(HasMusterAt(planner, colony), 1);
  EXPECT_EQ(HasRaidOrMusterFrom(planner, colony), 1);
  // Complete: the site is cleared and the ship in the colony says where the troop waits.
  muster->site = nullptr;
  muster->unit = Node(110);
  EXPECT_EQ(HasMusterAt(planner, colony), 1);
  EXPECT_EQ(HasMusterAt(planner, other), 0);
  EXPECT_EQ(HasRaidOrMusterFrom(planner, colony), 0);

  // Raids are found by home and role among the planner's children, and by target anywhere.
  auto* probe = new AiGoal(0);
  AppendRootGoal(probe);
  auto* raid = new RaidGoal;
  raid->role = 10;
  raid->home = other;
  raid->target = enemy;
  AttachChild(planner, raid);
  auto* invasion = new InvasionGoal;
  invasion->role = 8;
  invasion->home = colony;
  invasion->target = Node(120);
  AttachChild(planner, invasion);
  EXPECT_EQ(HasRaidOrMusterFrom(planner, other), 1);
  EXPECT_EQ(HasRaidOrMusterFrom(planner, colony), 1);
  EXPECT_EQ(FindChildWithHome(planner, 10, other), raid);
  EXPECT_EQ(FindChildWithHome(planner, 8, other), nullptr);
  EXPECT_EQ(FindChildWithHome(planner, -1, colony), invasion);
  EXPECT_EQ(FindRaidOn(enemy), raid);
  EXPECT_EQ(FindRaidOn(Node(120)), nullptr);  // an invasion is not a raid
  raid->status = kGoalRemoved;
  EXPECT_EQ(FindChildWithHome(planner, 10, other), nullptr);

  // An attack deep in another root is found by its unit.
  auto* deep = new AiGoal(1);
  AttachChild(probe, deep);
  auto* attack = new AttackGoal;
  attack->unit = Node(120);
  AttachChild(deep, attack);
  EXPECT_EQ(FindAttackBy(Node(120)), attack);
  EXPECT_EQ(FindAttackBy(colony), nullptr);
}

TEST_F(StrategicPlannerTest, CounterAttacksAndRaidsOnlyWhenTheSeatMayAttack) {
  SeeAll();
  struct Case {
    const char* what;
    int32_t pass;
    int32_t motherLevel;  // above 2: the mother country lets the seat fight
    bool noAttacks;       // the seat holds feature 3
    int32_t counters, raids;
  } cases[] = {
      {"pass 1", 1, 3, false, 1, 1},
      {"pass 4", 4, 3, false, 1, 1},
      {"pass 5", 5, 3, false, 0, 0},
      {"held back by the mother country", 2, 2, false, 0, 0},
      {"feature 3", 2, 3, true, 0, 0},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    ClearPlayerEconomies();
    if (c.noAttacks) AddPlayerFeature(0, 3, 0);
    DipMotherRelation(0)->level = int8_t(c.motherLevel);
    // Colony A (strength 7 + 5 soldiers) with a free ship; a hostile soldier 10 cells away.
    ColonyAt(100, 0, 100, 100, 2);
    ShipAt(110, 100, 100)->SetContainer(100);
    for (ThingId id = 111; id <= 115; ++id) UnitIn(id, kClassInfantry, 100);
    UnitAt(300, kClassInfantry, 110, 100, 1, 1);
    // Colony B with its garrison complete in a roomy ship; a foreign colony 30 cells away.
    ColonyAt(200, 0, 160, 100, 3);
    Ship* roomy = ShipAt(210, 160, 100);
    roomy->SetContainer(200);
    roomy->attributes[1] = 24;
    ColonyAt(400, 1, 160, 130, 1);
    RebuildAiNodeTrees(0, 0);
    StrategicPlanner* planner = NewPlanner();
    auto* garrison = new MusterGoal;
    garrison->role = 13;
    garrison->status = kGoalHeld;
    garrison->unit = Node(210);
    AttachChild(planner, garrison);
    planner->Think(c.pass);
    EXPECT_EQ(CountRole(planner, 10), c.counters) << c.what;
    EXPECT_EQ(CountRole(planner, 8), c.raids) << c.what;
    if (c.counters) {
      auto* counter = static_cast<RaidGoal*>(FindChildGoal(planner, 10));
      EXPECT_EQ(counter->home, Node(100)) << c.what;
      EXPECT_EQ(counter->target, FindNodeById(ForeignRootNode(), 300)) << c.what;
    }
    if (c.raids) {
      auto* raid = static_cast<RaidGoal*>(FindChildGoal(planner, 8));
      EXPECT_EQ(raid->home, Node(200)) << c.what;
      EXPECT_EQ(raid->target, FindNodeById(ForeignRootNode(), 400)) << c.what;
    }
  }
}

// A seat's first turns as the game starts them: its carrier waits off the coast of a continent
// with settlers and a scout aboard, and the turns are played with units that really move.
class GameStartTest : public StrategicPlannerTest {
 protected:
  void SetUp() override {
    StrategicPlannerTest::SetUp();
    ListFreeAll(&GetRequestList().list);
    SeatTurns::UseSeaAndLowland();
  }
  void TearDown() override {
    ListFreeAll(&GetRequestList().list);
    StrategicPlannerTest::TearDown();
  }
  static Thing* OwnColony() {
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t && t->kind == kKindColony && t->owner == 0) return t;
    }
    return nullptr;
  }
};

// The landing sets everyone ashore, the expedition takes the settler and the founding follows.
TEST_F(GameStartTest, TheFirstColonyStandsWithinTenTurns) {
  // The sea, and a continent of 31 x 31 cells of good land, everything seen.
  Flood();
  for (int32_t x = 40; x <= 70; ++x)
    for (int32_t y = 40; y <= 70; ++y) SetCellTerrain(kClearedTerrain | 1 << 3, x, y);
  SeeAll();
  GetStartPositions()[0] = {int16_t(At(37)), int16_t(At(55))};
  UnitAt(110, kClassLeader, 37, 55);
  UnitIn(111, kClassSettler, 110);
  auto* goods = builders::AddThing<CommodityLot>(kKindLot, 112, 0, 37 * kWorldUnitsPerCell,
                                                 55 * kWorldUnitsPerCell, 111);
  goods->flags = 0;
  goods->amount[kGold] = 200;
  goods->amount[kWood] = 50;
  UnitIn(113, kClassExplorer, 110);
  RebuildAiNodeTrees(0, 0);

  int32_t turn = 1;
  for (; turn <= 10 && !OwnColony(); ++turn) {
    SetTurnNumber(turn);
    if (turn == 1) {
      ASSERT_EQ(CreateRootGoals(), 1);
    }
    SeatTurns::PlayTurn();
  }
  const Thing* colony = OwnColony();
  ASSERT_NE(colony, nullptr);
  // On the continent, where the carrier landed its settlers.
  const int32_t x = WorldInt(colony->x) / kWorldUnitsPerCell;
  const int32_t y = WorldInt(colony->y) / kWorldUnitsPerCell;
  EXPECT_TRUE(x >= 40 && x <= 70 && y >= 40 && y <= 70) << x << "," << y;
}

}  // namespace
