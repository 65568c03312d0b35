// Musters, raids, invasions and attacks on small drawn maps: the troop a raid musters, the ship a
// muster accepts, the targets a retarget may choose, the turn an attack is judged in, the
// all-or-nothing departure of an invasion and the weighted draw of a raid target.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ai/raid_goals.h"
#include "ai/travel.h"
#include "engine/random.h"
#include "model/command_table.h"
#include "model/model_state.h"
#include "model/players.h"
#include "rules/diplomacy.h"
#include "tests/ai/planning_fixture.h"

namespace {

using Sizes = std::vector<int16_t>;

// Fixture for the raid tests, built on PlanningTest. Each test starts with the strategic record
// reset and owned by seat 0, all diplomacy relations reset, the main generator seeded with 1 and
// every cell seen. The helpers build colonies, ships, villages and lone raids, and run planning
// passes.
class RaidGoalsTest : public PlanningTest {
 protected:
  // kHome is always built for seat 0 and kEnemy for seat 1, either as a colony or, through
  // VillageAt, as a native village. Targets are looked up through Foreign and homes through Node,
  // because each lives in a different tree.
  static constexpr ThingId kHome = 500, kEnemy = 600;
  void SetUp() override {
    // The base SetUp runs first so that the fixture state exists before the strategic record and
    // the relations are reset on top of it.
    PlanningTest::SetUp();
    ResetStrategicRecord(&GetStrategicRecord());
    // The record belongs to seat 0. RaidTargetDrawTest later writes seat 1's hostility and trust
    // into it to change how the draw weighs that seat.
    GetStrategicRecord().player = 0;
    DipResetRelations();
    // Seed 1 makes every random draw in a test repeat from run to run. RaidTargetDrawTest reseeds
    // before each draw it checks.
    SeedRandom(&gMainRandom, 1);
    // Every cell starts seen. The scout voyage test calls ClearSeen and then sees only part of the
    // map, so the carrier has somewhere left to explore.
    SeeAll();
  }
  // Seat 0 plays natives (nation 5) or a European nation.
  static void SetNative(bool native) { AddSeat(0, native ? kNativeNation : 0, kPlayerComputer); }

  // The ship is first placed on the colony's own cell: the colony's world coordinates are divided
  // by kWorldUnitsPerCell. Only then is it put inside the colony, so it has a map position once it
  // leaves.
  Ship* ShipIn(ThingId id, ThingId colony, int32_t capacity) {
    Thing* c = FindThing(colony);
    Ship* s = ShipAt(id, WorldInt(c->x) / kWorldUnitsPerCell, WorldInt(c->y) / kWorldUnitsPerCell);
    s->SetContainer(colony);
    // The capacity is stored in attributes[1] as a byte, so values above 255 would wrap.
    // ShipsAndLoads reads a 9 stored this way back through GetMaxContents.
    s->attributes[1] = uint8_t(capacity);
    return s;
  }
  // The village belongs to kNativeOwner. Its fullWarriors count enters the raid score as a divisor
  // of warriors + 1: 49 warriors divide by 50.
  static Village* VillageAt(ThingId id, int32_t x, int32_t y, int32_t warriors) {
    auto* v = builders::MakeColony<Village>(id, kNativeOwner, x, y);
    v->fullWarriors = uint8_t(warriors);
    return v;
  }
  // Only the seen byte of each cell on the kMapSide square is cleared. Terrain stays as it was.
  static void ClearSeen() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) GetCellRef(x, y)[kCellSeen] = 0;
  }
  // The four troop sizes in muster order. The invasion comment pairs {2, 1, 2, 0} with 2 infantry,
  // 1 cavalry and 2 artillery.
  static Sizes SizesOf(const MusterGoal* m) { return Sizes(m->troopSizes, m->troopSizes + 4); }
  // The unit classes of the muster's troop requests, in order.
  static std::vector<int32_t> TroopRequests(const AiGoal* muster) {
    std::vector<int32_t> out;
    for (AiGoal* c = muster->FirstChild(); c; c = c->Next())
      if (c->role == 2 && c->status == kGoalActive)
        out.push_back(static_cast<UnitRequest*>(c)->unitClass);
    return out;
  }
  // Other seats' colonies, villages and units are found under the foreign root, so every target
  // node comes from here.
  static AiNode* Foreign(ThingId id) { return FindNodeById(ForeignRootNode(), id); }
  // The trees built, the unit made strong enough to take on any target, and a raid of the unit
  // alone under a new probe root.
  RaidGoal* LoneRaid(ThingId unit, ProbeGoal** rootOut = nullptr) {
    RebuildAiNodeTrees(0, 0);
    Node(unit)->bonus = 999;
    ProbeGoal* root = AddProbeRoot();
    if (rootOut) *rootOut = root;
    return Attach(root, new RaidGoal(1, Node(unit)));
  }
  // Planning passes with a path finder emptied before each.
  static void Passes(int32_t first, int32_t last) {
    for (int32_t pass = first; pass <= last; ++pass) {
      PathFinderInit();
      RunPlanningPass(pass);
    }
  }
};

// The table gives the troop sizes per seat and strength. Strength 5 gives {2, 1, 2, 0} for a
// European seat and {2, 3, 0, 0} for natives. The number of troop requests is the sum of the
// sizes: 2 + 1 + 2 = 5. At strength 30 the ship's 24 places cap the troop: 12 + 8 + 4 = 24, or 12
// + 12 = 24 for natives.
TEST_F(RaidGoalsTest, ARaidMustersItsTroopBySeat) {
  struct Case {
    bool native;
    int32_t strength;
    Sizes sizes;
    // An empty list means only the request count is checked, as in the two scaled cases.
    std::vector<int32_t> requests;  // after the ship is handed over; empty: not listed
    size_t requestCount;
  } cases[] = {
      {false, 5, {2, 1, 2, 0}, {3, 3, 5, 4, 4}, 5},
      {true, 5, {2, 3, 0, 0}, {3, 3, 5, 5, 5}, 5},
      {false, 1, {0, 0, 1, 0}, {4}, 1},
      // A counter-attack on a stack of strength 30: the troop is scaled to the 24 places.
      {false, 30, {12, 8, 4, 0}, {}, 24},
      {true, 30, {12, 12, 0, 0}, {}, 24},
  };
  for (const Case& c : cases) {
    // Goals hold node pointers (unit, home, target). So the root goals go first, then the trees,
    // then the things the trees were built from.
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    SetNative(c.native);
    builders::MakeColony(kHome, 0, 20, 20);
    // A ship of capacity 24 sits in the home colony; the first pass hands it to the muster.
    ShipIn(510, kHome, 24);
    builders::MakeColony(kEnemy, 1, 40, 20);
    RebuildAiNodeTrees(0, 0);
    ProbeGoal* root = AddProbeRoot();
    // The muster is made by the raid's constructor as its role 1 child, sized from the strength,
    // before any pass runs.
    auto* raid = Attach(root, new RaidGoal(1, c.strength, Foreign(kEnemy), Node(kHome), 1, 0));
    auto* muster = static_cast<MusterGoal*>(FindChildGoal(raid, 1));
    ASSERT_NE(muster, nullptr);
    EXPECT_EQ(SizesOf(muster), c.sizes) << c.strength << (c.native ? " native" : "");
    // Troop requests are listed only after the ship has been handed over, so the requests are
    // checked after one pass.
    Passes(1, 1);
    EXPECT_EQ(muster->unit, Node(510));
    if (!c.requests.empty()) {
      EXPECT_EQ(TroopRequests(muster), c.requests) << c.strength;
    }
    EXPECT_EQ(TroopRequests(muster).size(), c.requestCount) << c.strength;
  }
}

// The captureFlag comes from the target and the seat: 1 for a colony, 0 for a village, unless the
// seat plays natives and holds kFeatureNativeFederation.
TEST_F(RaidGoalsTest, TheCaptureOfAVillageIsLeftToFederatedNatives) {
  struct Case {
    const char* what;
    bool native, federated, village;
    int32_t flag;
  } cases[] = {
      {"a colony", false, false, false, 1},
      {"a village", false, false, true, 0},
      {"a village, natives without the federation", true, false, true, 0},
      {"a village, federated natives", true, true, true, 1},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    // Player economies are cleared in every case, so a feature added in one case cannot reach a
    // later one.
    ClearPlayerEconomies();
    SetNative(c.native);
    if (c.federated) AddPlayerFeature(0, kFeatureNativeFederation, 1);
    builders::MakeColony(kHome, 0, 20, 20);
    if (c.village)
      VillageAt(kEnemy, 40, 20, 5);
    else
      builders::MakeColony(kEnemy, 1, 40, 20);
    RebuildAiNodeTrees(0, 0);
    // A raid on the stack, with no root: its constructor alone sets the flag. With strength 0 it
    // adds no muster.
    RaidGoal raid(1, 0, Foreign(kEnemy), Node(kHome), 1, 0);
    EXPECT_EQ(raid.captureFlag, c.flag) << c.what;
    EXPECT_EQ(raid.FirstChild(), nullptr) << "strength 0 musters nothing";
  }
}

// The troop {2, 1, 2, 0} needs 5 places. Ship 510 (4 places) and ship 512 (3 places) are too
// small, and ship 511 (5 places) fits exactly.
TEST_F(RaidGoalsTest, AMusterRefusesAShipTooSmallForTheWholeTroop) {
  builders::MakeColony(kHome, 0, 20, 20);
  ShipIn(510, kHome, 4);
  ShipIn(511, kHome, 5);
  ShipIn(512, kHome, 3);
  UnitIn(520, kClassInfantry, kHome);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  const int16_t sizes[4] = {2, 1, 2, 0};
  auto* muster = Attach(root, new MusterGoal(1, sizes, Node(kHome), 0));
  // The first argument is nullptr here; the ship's capacity alone decides.
  EXPECT_EQ(muster->AcceptsUnit(nullptr, Node(510)), 0);
  EXPECT_EQ(muster->AcceptsUnit(nullptr, Node(511)), 1);
  EXPECT_EQ(muster->AcceptsUnit(nullptr, Node(520)), 1) << "troops are always welcome";
  // One pass serves the muster's ship request from the ships in the colony. Only 511 is accepted,
  // so the refused ships stay free and 511's goal becomes the muster.
  Passes(1, 1);
  EXPECT_EQ(muster->unit, Node(511));
  EXPECT_TRUE(IsUnitNodeFree(Node(510)));
  EXPECT_TRUE(IsUnitNodeFree(Node(512)));
  EXPECT_EQ(OwnUnitNode(511)->currentGoal, muster);
}

// Six places for a troop of strength 5 ({2, 1, 2, 0}). One extra cavalry is present, so the test
// can show the muster loads only the places it asked for.
TEST_F(RaidGoalsTest, AFullMusterSailsOutAgainstItsTarget) {
  builders::MakeColony(kHome, 0, 20, 20);
  ShipIn(510, kHome, 6);
  for (ThingId id : {520, 521}) UnitIn(id, kClassInfantry, kHome);
  UnitIn(522, kClassCavalry, kHome);
  UnitIn(523, kClassCavalry, kHome);  // one more than wanted
  for (ThingId id : {524, 525}) UnitIn(id, kClassArtillery, kHome);
  builders::MakeColony(kEnemy, 1, 30, 20);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  // Three passes take the muster from the ship request through loading to departure. After that
  // the raid holds an attack in role 2, led by the ship.
  auto* raid = Attach(root, new RaidGoal(1, 5, Foreign(kEnemy), Node(kHome), 0, 0));
  Passes(1, 3);
  EXPECT_EQ(FindChildGoal(raid, 1), nullptr) << "the muster is done with";
  int32_t aboard = 0;
  // Each child of the ship's node is a unit aboard. Its thing must also name 510 as its container,
  // so both the tree and the things show the same load.
  for (AiNode* n = Node(510)->firstChild; n; n = n->nextSibling) {
    ++aboard;
    EXPECT_EQ(FindThing(n->thingId)->container, 510) << n->thingId;
  }
  EXPECT_EQ(aboard, 5);
  for (ThingId id : {520, 521, 524, 525}) EXPECT_EQ(Node(id)->parent, Node(510)) << id;
  // Two cavalry were present and one place was open, so exactly one boarded: their containers
  // differ, 510 for one and kHome for the other.
  EXPECT_NE(FindThing(522)->container, FindThing(523)->container) << "one cavalry stays";
  EXPECT_EQ(FindThing(510)->container, kNoThing) << "the ship left the colony";
  auto* attack = static_cast<AttackGoal*>(FindChildGoal(raid, 2));
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(attack->unit, Node(510));
  EXPECT_EQ(attack->target, Foreign(kEnemy));
  // The raid drops its home once the troop has sailed.
  EXPECT_EQ(raid->home, nullptr);
}

// First TroopShipLoad is checked against a table. Then BestShipIn and ShipNeed are checked on a
// level 2 colony with ships of 5, 9 and 9 places.
TEST_F(RaidGoalsTest, ShipsAndLoads) {
  // Troop-ship loads: the capacity that the ship-upgrade rule reaches from the points of the
  // seat's ship skill and the colony level.
  struct Load {
    bool native;
    int32_t skill, level, load;
  } loads[] = {
      {false, 0, 0, 5}, {false, 0, 1, 6}, {false, 9, 2, 13}, {false, 0, 4, 13},
      {true, 0, 0, 8},  {true, 0, 1, 11}, {true, 9, 3, 23},  {true, 9, 4, 26},
  };
  for (const Load& l : loads) {
    SetNative(l.native);
    // The seat's ship skill feeds the load. It is reset to 0 below, so the colony checks use the
    // skill-0 loads.
    GetPlayerEconomy(0)->skillLevel[kClassShip] = uint8_t(l.skill);
    EXPECT_EQ(TroopShipLoad(l.level), l.load) << l.native << " " << l.skill << " " << l.level;
  }
  SetNative(false);
  GetPlayerEconomy(0)->skillLevel[kClassShip] = 0;
  // The last argument gives the colony level 2.
  builders::MakeColony(kHome, 0, 20, 20, 2);
  ShipIn(510, kHome, 5);
  ShipIn(511, kHome, 9);
  ShipIn(512, kHome, 9);
  RebuildAiNodeTrees(0, 0);
  // The busy ship 512 counts only when busy ships are asked for.
  OwnUnitNode(512)->currentGoal = AddProbeRoot();
  // With busy ships allowed, both 511 and 512 have 9 places, and the call returns 511. Without
  // them only 511 and 510 remain, and the larger has 9.
  EXPECT_EQ(BestShipIn(Node(kHome), 1), Node(511));
  EXPECT_EQ(BestShipIn(Node(kHome), 0)->thing->GetMaxContents(), 9);
  // Ship 510 (capacity 5) is always free, 511 (capacity 9) only in some cases; the colony is
  // of level 2, where loads of 6 and 8 can be built.
  struct Need {
    // The rows read as follows. Result 1: a ship in the colony can carry the strength. Result 0:
    // none can, and the level returned is one where a large enough load could be built. Strength 6
    // without 511: 510 holds only 5, and level 1 builds 6. Strength 8: level 1's 6 is too few, and
    // level 2 builds 8. Strength 10 with 511 free: 9 places are too few, and no level up to the
    // colony's builds 10, so the level is 0.
    bool bigShipFree;
    int32_t strength, result, level;
  } needs[] = {
      {true, 9, 1, 0},
      {true, 6, 1, 0},
      {true, 10, 0, 0},
      {false, 6, 0, 1},
      {false, 8, 0, 2},
      {false, 5, 1, 0},
  };
  AiGoal* busy = OwnUnitNode(512)->currentGoal;
  for (const Need& n : needs) {
    // 511 is either freed or given the same busy goal as 512.
    OwnUnitNode(511)->currentGoal = n.bigShipFree ? nullptr : busy;
    // The level starts at -1, so each row proves ShipNeed writes it, even when it answers 1.
    int32_t level = -1;
    EXPECT_EQ(ShipNeed(Node(kHome), n.strength, &level), n.result) << n.strength;
    EXPECT_EQ(level, n.level) << n.strength;
  }
}

// The unit stands at x 20. A colony at x 90 is 70 cells away and is attacked; one at x 91 is
// refused. A village is attacked only on the unit's own cell. When nothing is attacked, the raid
// sets off home in role 3.
TEST_F(RaidGoalsTest, ARetargetLooksNoFurtherThan70CellsAndAtNativesOnlyUnderfoot) {
  struct Case {
    const char* what;
    bool village;
    int32_t x, y;
    bool attacks;
  } cases[] = {
      {"a colony 70 cells away", false, 90, 20, true},
      {"a colony 71 cells away", false, 91, 20, false},
      {"a village 70 cells away", true, 90, 20, false},
      {"a village 3 cells away", true, 23, 20, false},
      {"a village on the unit's cell", true, 20, 20, true},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    // Home is 200 cells south of the unit, well outside the 70-cell look, so the enemy thing is
    // the only candidate in reach.
    builders::MakeColony(kHome, 0, 20, 220);
    Soldier(100, 20, 20);
    if (c.village)
      VillageAt(kEnemy, c.x, c.y, 5);
    else
      builders::MakeColony(kEnemy, 1, c.x, c.y);
    RaidGoal* raid = LoneRaid(100);
    EXPECT_EQ(raid->home, Node(kHome)) << c.what;
    if (c.attacks) {
      // Legs lists each child's role and status. A single role 2 child that is working is the
      // attack.
      EXPECT_EQ(Legs(raid), (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalWorking}}))
          << c.what;
      EXPECT_EQ(raid->target, Foreign(kEnemy)) << c.what;
    } else {
      EXPECT_EQ(Legs(raid), (std::vector<std::pair<int32_t, int32_t>>{{3, kGoalWorking}}))
          << c.what;
      EXPECT_EQ(raid->target, nullptr) << c.what;
    }
  }
}

// A ship alone raids a colony on the coast: its attack sails there (a ship neither walks nor
// boards a carrier), and the first pass keeps that one attack. Before, the attack found no way,
// ended at once and was retargeted to the same colony over and over within the pass.
TEST_F(RaidGoalsTest, AShipAloneSailsToACoastalTarget) {
  // The map is sea with land from column 22. The ship waits on the water at column 21, and the
  // enemy colony stands on land at column 25.
  SeatTurns::UseSeaAndLowland();
  Flood();
  FillLand(22, 0, 80, 80);
  builders::MakeColony(kHome, 0, 70, 70);
  ShipAt(510, 21, 20);  // on the water beside the coast
  builders::MakeColony(kEnemy, 1, 25, 20);
  ProbeGoal* root = nullptr;
  RaidGoal* raid = LoneRaid(510, &root);
  ASSERT_EQ(raid->target, Foreign(kEnemy));
  auto* attack = static_cast<AttackGoal*>(FindChildGoal(raid, 2));
  ASSERT_NE(attack, nullptr);
  // The attack's role 2 order belongs to the ship itself. No walk and no boarding order is made
  // for a ship.
  UnitOrder* sail = Leg(attack, 2);
  ASSERT_NE(sail, nullptr) << "the ship sails to its target";
  EXPECT_EQ(sail->unit, Node(510));
  PathFinderInit();
  // After a pass 1 the raid must still hold the very same attack object, not a new attack on the
  // same colony.
  root->Think(1);
  EXPECT_EQ(Legs(raid), (std::vector<std::pair<int32_t, int32_t>>{{2, kGoalWorking}}));
  EXPECT_EQ(FindChildGoal(raid, 2), attack);
}

// No colony of seat 0 exists, so the raid has no home to fall back on.
TEST_F(RaidGoalsTest, ARetargetWithoutTargetOrHomeEndsTheRaid) {
  Soldier(100, 20, 20);
  builders::MakeColony(kEnemy, 1, 30, 20);
  RebuildAiNodeTrees(0, 0);
  Node(100)->bonus = 999;
  // A seat holding feature 3 never attacks.
  AddPlayerFeature(0, 3, 1);
  // The constructor ends the raid at once and adds no child.
  RaidGoal raid(1, Node(100));
  EXPECT_EQ(raid.status, kGoalEnded);
  EXPECT_EQ(raid.FirstChild(), nullptr);
}

// The attack is issued in a pass 2 and records the turn counter, 7. Nothing is judged in the same
// turn. Once the counter is 8, only pass 1 judges: achieved if the attacker still exists, ended if
// it was lost.
TEST_F(RaidGoalsTest, AnAttackIsJudgedInPassOneOnceTheTurnCounterHasPassed) {
  struct Case {
    const char* what;
    bool attackerLost;
    int32_t status;
  } cases[] = {
      {"the attacker survived", false, kGoalAchieved},
      {"the attacker was lost", true, kGoalEnded},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    SetTurnCounter(7);
    // With 100 moves left, and the colony 2 cells away, the attack can be issued at once.
    Soldier(100, 20, 20)->movesLeft = 100;
    builders::MakeColony(kEnemy, 1, 22, 20);
    RebuildAiNodeTrees(0, 0);
    ProbeGoal* root = AddProbeRoot();
    auto* attack = Attach(root, new AttackGoal(1, Node(100), Foreign(kEnemy), 0, 0));
    ASSERT_NE(FindChildGoal(attack, 2), nullptr) << c.what;
    PathFinderInit();
    root->Think(2);
    EXPECT_EQ(attack->attackTurn, 7) << c.what;
    EXPECT_EQ(FindChildGoal(attack, 2), nullptr) << "the land order is done with";
    // Exactly one attack command is queued in that pass.
    EXPECT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdAttack}) << c.what;
    // Later passes of the same turn, and pass 1 while the counter still stands at 7, wait.
    for (int32_t pass : {3, 1}) {
      // Goals are pruned before each think, as happens between passes.
      PruneRootGoals();
      root->Think(pass);
    }
    EXPECT_TRUE(root->heard.empty()) << c.what;
    EXPECT_EQ(QueuedKinds(), std::vector<int32_t>{kCmdAttack}) << "attacked once";
    SetTurnCounter(8);
    if (c.attackerLost) {
      Thing* attacker = FindThing(100);
      // The lost attacker is unregistered, then its object is destroyed, so the judging pass finds
      // no thing with that id.
      UnregisterThing(100);
      DestroyThingObject(attacker, kDestroyFreeSlot);
    }
    PruneRootGoals();
    root->Think(2);
    EXPECT_TRUE(root->heard.empty()) << "judged in pass 1 only";
    root->Think(1);
    EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, c.status}})) << c.what;
  }
}

// A muster whose troop request gets no unit behaves according to where its ship is. A ship at sea
// is ordered home with a join order in role 4, and the muster stays active until that order is
// achieved. A ship still in the colony ends the muster at once, with no order.
TEST_F(RaidGoalsTest, AMusterThatFailsSendsItsShipHome) {
  struct Case {
    const char* what;
    bool shipOnMap;
    bool site;
    int32_t status;  // the muster's
    bool homeOrder;
  } cases[] = {
      {"ship at sea, muster at a colony", true, true, kGoalActive, true},
      {"ship at sea, any place will do", true, false, kGoalActive, true},
      {"ship still in the colony", false, true, kGoalEnded, false},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    builders::MakeColony(kHome, 0, 20, 20);
    // A second colony at (60, 20), 2 cells from where the ship is put at sea. With no site it is
    // the nearest one, while kHome lies about 38 cells away.
    builders::MakeColony(kHome + 300, 0, 60, 20);
    Ship* ship = ShipIn(510, kHome, 5);
    if (c.shipOnMap) {
      // The ship is taken out of the colony first, then placed on a map cell.
      ship->SetContainer(kNoThing);
      Place(510, 58, 22);
    }
    RebuildAiNodeTrees(0, 0);
    ProbeGoal* root = AddProbeRoot();
    const int16_t sizes[4] = {1, 0, 0, 0};
    // Passing nullptr as the site lets the muster use any place.
    auto* muster = Attach(root, new MusterGoal(1, sizes, c.site ? Node(kHome) : nullptr,
                                               Node(510)));
    EXPECT_EQ(OwnUnitNode(510)->currentGoal, muster) << c.what;
    // The muster was given its ship, so its first troop request is the role 2 child.
    auto* troop = static_cast<CommitRequest*>(FindChildGoal(muster, 2));
    ASSERT_NE(troop, nullptr) << c.what;
    troop->OfferUnit(nullptr);  // no unit came
    EXPECT_EQ(muster->status, c.status) << c.what;
    UnitOrder* home = Leg(muster, 4);
    EXPECT_EQ(home != nullptr, c.homeOrder) << c.what;
    if (!home) continue;
    EXPECT_EQ(home->action, kActJoin);
    // To the muster's colony, or else the nearest one.
    EXPECT_EQ(home->target, Node(c.site ? kHome : kHome + 300)) << c.what;
    SetGoalStatus(home, kGoalAchieved);
    EXPECT_EQ(muster->status, kGoalEnded) << c.what;
  }
}

// The raid attacks a colony 4 cells away. Once seat 1 is at relation level 5, which the draw table
// shows is never valid, only a pass 1 checks the target again and replaces the attack with the
// journey home.
TEST_F(RaidGoalsTest, ARaidRetargetsWhenItsTargetMayNoLongerBeAttacked) {
  builders::MakeColony(kHome, 0, 20, 60);
  Soldier(100, 20, 20);
  builders::MakeColony(kEnemy, 1, 24, 20);
  ProbeGoal* root = nullptr;
  RaidGoal* raid = LoneRaid(100, &root);
  ASSERT_EQ(raid->target, Foreign(kEnemy));
  PathFinderInit();
  root->Think(2);
  ASSERT_NE(FindChildGoal(raid, 2), nullptr);
  // Peace with seat 1: in the next pass 1 the attack is called off and the raid goes home.
  DipRelation(0, 1)->level = 5;
  PathFinderInit();
  root->Think(3);
  EXPECT_NE(FindChildGoal(raid, 2), nullptr) << "only pass 1 looks again";
  root->Think(1);
  EXPECT_EQ(Legs(raid), (std::vector<std::pair<int32_t, int32_t>>{{3, kGoalWorking}}));
  // Home: the raid is done.
  SetGoalStatus(FindChildGoal(raid, 3), kGoalAchieved);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{1, kGoalAchieved}}));
}

// The attacker stands at x 20. An infantry target may be up to 30 cells away: 50 keeps the attack
// and 51 ends it. A kClassLeader target may be up to 40 cells away: 60 keeps it and 61 ends it. A
// target that is unregistered, or inside a colony, also ends the attack in pass 1.
TEST_F(RaidGoalsTest, AnAttackOnAUnitGivesUpWhenTheTargetIsFarOrGone) {
  struct Case {
    const char* what;
    int32_t targetClass;
    int32_t x;  // where the target is in pass 1; -1: destroyed; -2: inside a colony
    int32_t status;
  } cases[] = {
      {"infantry 30 cells away", kClassInfantry, 50, kGoalWorking},
      {"infantry 31 cells away", kClassInfantry, 51, kGoalEnded},
      {"a carrier 40 cells away", kClassLeader, 60, kGoalWorking},
      {"a carrier 41 cells away", kClassLeader, 61, kGoalEnded},
      {"the target is gone", kClassInfantry, -1, kGoalEnded},
      {"the target went into a colony", kClassInfantry, -2, kGoalEnded},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    Soldier(100, 20, 20);
    builders::MakeColony(kEnemy, 1, 60, 60);
    // The target starts at (30, 20) for seat 1 and is moved, removed or sheltered just before the
    // pass.
    builders::AddUnitOf(700, c.targetClass, kPlain, At(30), At(20), kNoThing, 1);
    RebuildAiNodeTrees(0, 0);
    ProbeGoal* root = AddProbeRoot();
    auto* attack = Attach(root, new AttackGoal(1, Node(100), Foreign(700), 0, 0));
    // A target that is gone is no longer registered (its object lives until the turn's end).
    Thing* target = FindThing(700);
    if (c.x >= 0)
      Place(700, c.x, 20);
    else if (c.x == -1)
      UnregisterThing(700);
    else
      target->SetContainer(kEnemy);
    PathFinderInit();
    root->Think(1);
    EXPECT_EQ(attack->status, c.status) << c.what;
    // The test destroys the unregistered target itself, after the pass, so the goal never sees a
    // freed object during it.
    if (c.x == -1) DestroyThingObject(target, kDestroyFreeSlot);
  }
}

// Infantry may not attack the kClassLeader unit 2 cells away. Nothing is queued and attackTurn
// stays 0 in both rows. The order is left Issued when moves remain, and is set to Waiting when
// none do.
TEST_F(RaidGoalsTest, ARefusedAttackWaitsForTheNextTurnOnlyWithoutMovesLeft) {
  // Infantry may not attack a carrier: the attack is refused.
  for (int32_t moves : {100, 0}) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    Soldier(100, 20, 20)->movesLeft = moves;
    builders::AddUnitOf(700, kClassLeader, kPlain, At(22), At(20), kNoThing, 1);
    RebuildAiNodeTrees(0, 0);
    ProbeGoal* root = AddProbeRoot();
    auto* attack = Attach(root, new AttackGoal(1, Node(100), Foreign(700), 0, 0));
    UnitOrder* order = Leg(attack, 2);
    ASSERT_NE(order, nullptr);
    // The order is forced to Issued so that the think in pass 2 judges an attack that is already
    // under way.
    order->status = kGoalOrderIssued;
    PathFinderInit();
    attack->Think(2);
    EXPECT_TRUE(QueuedKinds().empty()) << moves;
    EXPECT_EQ(attack->attackTurn, 0);
    EXPECT_EQ(order->status, moves ? kGoalOrderIssued : kGoalWaiting) << moves;
  }
}

// An escort made by hand, with its home, target and a muster that already owns ship 510. Once the
// troop is loaded the escort travels to the target in role 2 instead of attacking. A failed
// journey brings a role 3 return-home order, and achieving that order ends the escort.
TEST_F(RaidGoalsTest, AnEscortTravelsToItsTargetInsteadOfAttacking) {
  builders::MakeColony(kHome, 0, 20, 20);
  Ship* ship = ShipIn(510, kHome, 5);
  UnitIn(520, kClassInfantry, kHome);
  builders::MakeColony(kEnemy, 1, 30, 20);
  RebuildAiNodeTrees(0, 0);
  (void)ship;
  ProbeGoal* root = AddProbeRoot();
  auto* escort = Attach(root, new EscortGoal);
  escort->home = Node(kHome);
  escort->target = Foreign(kEnemy);
  const int16_t sizes[4] = {1, 0, 0, 0};
  Attach(escort, new MusterGoal(1, sizes, Node(kHome), Node(510)));
  Passes(1, 2);
  // The dynamic_cast confirms the role 2 child is a TravelGoal. The type check then tells a
  // journey apart from an attack, since both can sit in role 2.
  auto* travel = dynamic_cast<TravelGoal*>(FindChildGoal(escort, 2));
  ASSERT_NE(travel, nullptr);
  EXPECT_EQ(travel->GetType(), 6) << "a journey, not an attack";
  EXPECT_EQ(travel->unit, Node(510));
  EXPECT_EQ(escort->home, nullptr);
  EXPECT_EQ(FindThing(510)->container, kNoThing);
  // A journey that fails sends the ship back to the nearest colony; back there, it is over.
  SetGoalStatus(travel, kGoalEnded);
  UnitOrder* back = Leg(escort, 3);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->action, kActReturnHome);
  EXPECT_EQ(back->target, Node(kHome));
  SetGoalStatus(back, kGoalAchieved);
  // The escort was attached with role 0, so the root hears role 0 ended.
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{0, kGoalEnded}}));
}

// An invasion of 11 from a colony of level 0, where a troop ship carries 5 (2 infantry, 1
// cavalry, 2 artillery): three musters. Ships 510 and 511 are free, 512 is busy; after four
// passes two troops are complete and the third waits for a ship.
class InvasionTest : public RaidGoalsTest {
 protected:
  // The colony has level 0, where a troop ship holds 5. Strength 11 needs three loads, and three
  // musters of {2, 1, 2, 0} need 6 infantry, 3 cavalry and 6 artillery: exactly the 15 units made
  // here.
  void SetUp() override {
    RaidGoalsTest::SetUp();
    builders::MakeColony(kHome, 0, 20, 20, 0);
    for (ThingId ship : {510, 511, 512}) ShipIn(ship, kHome, 5);
    ThingId id = 520;
    for (int32_t i = 0; i < 6; ++i) UnitIn(id++, kClassInfantry, kHome);
    for (int32_t i = 0; i < 3; ++i) UnitIn(id++, kClassCavalry, kHome);
    for (int32_t i = 0; i < 6; ++i) UnitIn(id++, kClassArtillery, kHome);
    builders::MakeColony(kEnemy, 1, 40, 20);
    RebuildAiNodeTrees(0, 0);
    root = AddProbeRoot();
    // Ship 512 is marked busy before the invasion exists, so only 510 and 511 can be handed to
    // musters and one muster must wait.
    OwnUnitNode(512)->currentGoal = root;
    invasion = Attach(root, new InvasionGoal(1, 11, Foreign(kEnemy), Node(kHome), 0));
    for (AiGoal* c = invasion->FirstChild(); c; c = c->Next())
      musters.push_back(static_cast<MusterGoal*>(c));
    ASSERT_EQ(musters.size(), 3u);
    EXPECT_NE(musters[0]->unit, nullptr) << "the first muster takes a free ship at once";
    EXPECT_EQ(musters[1]->unit, nullptr);
    // Four passes let the two musters with ships load fully and be held.
    Passes(1, 4);
  }
  // The ships whose attacks are under way, in id order.
  std::vector<ThingId> Sailing() const {
    std::vector<ThingId> out;
    for (AiGoal* c = invasion->FirstChild(); c; c = c->Next())
      if (c->role == 2 && c->status != kGoalRemoved && c->status != kGoalEnded &&
          c->status != kGoalAchieved)
        out.push_back(static_cast<AttackGoal*>(c)->unit->thingId);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The first muster still without a ship, or nullptr when every muster has one.
  MusterGoal* Shipless() const {
    for (MusterGoal* m : musters)
      if (!m->unit) return m;
    return nullptr;
  }
  ProbeGoal* root = nullptr;
  InvasionGoal* invasion = nullptr;
  std::vector<MusterGoal*> musters;  // valid until the musters are removed
};

// With two musters held and one without a ship, no ship leaves. Once 512 is freed, four more
// passes load the third troop and all three ships sail together. Each ship carries 5 and is moved
// under the own root, and every muster is removed.
TEST_F(InvasionTest, NoShipSailsBeforeEveryMusterIsHeld) {
  EXPECT_EQ(invasion->totalStrength, 11);
  for (MusterGoal* m : musters) EXPECT_EQ(SizesOf(m), (Sizes{2, 1, 2, 0}));
  int32_t held = 0;
  for (MusterGoal* m : musters) held += m->status == kGoalHeld;
  EXPECT_EQ(held, 2);
  EXPECT_NE(Shipless(), nullptr);
  EXPECT_TRUE(Sailing().empty());
  for (ThingId ship : {510, 511, 512}) EXPECT_EQ(FindThing(ship)->container, kHome) << ship;

  OwnUnitNode(512)->currentGoal = nullptr;
  Passes(5, 8);
  EXPECT_EQ(Sailing(), (std::vector<ThingId>{510, 511, 512}));
  for (ThingId ship : {510, 511, 512}) {
    EXPECT_EQ(FindThing(ship)->container, kNoThing) << ship;
    EXPECT_EQ(Node(ship)->parent, OwnRootNode()) << ship;
    int32_t aboard = 0;
    for (AiNode* n = Node(ship)->firstChild; n; n = n->nextSibling) ++aboard;
    EXPECT_EQ(aboard, 5) << ship;
  }
  EXPECT_EQ(FindChildGoal(invasion, 1), nullptr) << "every muster was removed";
}

TEST_F(InvasionTest, OneShipsBattleLeavesTheOtherAttacksAlone) {
  // 512 is freed so all three ships sail, as in the test above.
  OwnUnitNode(512)->currentGoal = nullptr;
  Passes(5, 8);
  ASSERT_EQ(Sailing().size(), 3u);
  auto* first = static_cast<AttackGoal*>(FindChildGoal(invasion, 2));
  const ThingId done = first->unit->thingId;
  // Its battle is over: that ship alone looks for a new target or, as here, goes home.
  SetGoalStatus(first, kGoalAchieved);
  std::vector<ThingId> others = {510, 511, 512};
  others.erase(std::find(others.begin(), others.end(), done));
  EXPECT_EQ(Sailing(), others);
  auto* home = dynamic_cast<TravelGoal*>(FindChildGoal(invasion, 3));
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(home->unit->thingId, done);
}

// When the muster without a ship gives up, the two held ships leave at once, within the status
// change, and the invasion keeps working. Ship 512 was never handed over, so it stays in the
// colony.
TEST_F(InvasionTest, AMusterThatGivesUpHoldsNoOneBack) {
  ASSERT_NE(Shipless(), nullptr);
  SetGoalStatus(Shipless(), kGoalEnded);
  EXPECT_EQ(Sailing().size(), 2u);
  EXPECT_EQ(invasion->status, kGoalWorking);
  EXPECT_EQ(FindThing(512)->container, kHome);
}

// One muster per ship load, rounded up. At level 0 a load is 5: 10 gives 2 musters and 11 gives 3.
// At level 1 a load is 6, with sizes {3, 2, 1, 0}: 12 gives 2 and 13 gives 3. A total of 0 gives
// none.
TEST_F(RaidGoalsTest, AnInvasionMakesOneMusterPerShipLoad) {
  struct Case {
    int32_t level, total;
    size_t musters;
    Sizes sizes;
  } cases[] = {
      {0, 10, 2, {2, 1, 2, 0}},
      {0, 11, 3, {2, 1, 2, 0}},
      {1, 12, 2, {3, 2, 1, 0}},
      {1, 13, 3, {3, 2, 1, 0}},
      {0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    builders::MakeColony(kHome, 0, 20, 20, c.level);
    builders::MakeColony(kEnemy, 1, 40, 20);
    RebuildAiNodeTrees(0, 0);
    // An invasion on the stack: its constructor alone builds the musters.
    InvasionGoal invasion(1, c.total, Foreign(kEnemy), Node(kHome), 0);
    size_t n = 0;
    for (AiGoal* g = invasion.FirstChild(); g; g = g->Next(), ++n) {
      EXPECT_EQ(g->role, 1);
      EXPECT_EQ(SizesOf(static_cast<MusterGoal*>(g)), c.sizes) << c.total;
      auto* ask = static_cast<CommitRequest*>(FindChildGoal(g, 1));
      ASSERT_NE(ask, nullptr) << "no ship in the colony: each muster asks for one";
      // With no ship in the colony, each muster's ship request asks for the colony's own level.
      EXPECT_EQ(ask->minimumLevel, c.level);
    }
    EXPECT_EQ(n, c.musters) << c.total;
  }
}

// The voyage runs in phases. The carrier sails to coastal water by the colony; a scout is
// requested from the colony, walks to the shore and boards; then the carrier explores until it is
// near land again. Units are moved by Place between passes instead of over real turns.
TEST_F(RaidGoalsTest, AScoutVoyageTakesTheScoutAlongTheCoastToNewLand) {
  Flood();
  FillLand(10, 10, 60, 40);
  FillLand(150, 150, 160, 160);
  // The sea below row 200 is still unknown: the carrier has somewhere to explore.
  ClearSeen();
  // Rows 0 to 199 are seen, so the sea from row 200 down stays unknown. The island at 150 to 160
  // is seen.
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) See(0, x, y);
  builders::MakeColony(kHome, 0, 30, 38);
  UnitIn(101, kClassExplorer, kHome);
  CarrierAt(110, 90, 60);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  // The 3 passed here comes back as the voyage's role when the root hears it achieved.
  ScoutVoyageGoal* voyage = StartScoutVoyage(Node(kHome), 3);
  ASSERT_NE(voyage, nullptr);
  Attach(root, voyage);
  // The coastal water found next to the colony's cell is the carrier's meeting cell.
  const PackedCell water = voyage->cell;
  EXPECT_EQ(water, FindCoastalWater(PackCell(30, 38)));
  EXPECT_EQ(voyage->target, Node(kHome));
  EXPECT_EQ(Leg(voyage, 2)->unit, Node(110));
  // As in Passes, but on this root only and with one pass at a time.
  auto step = [&](int32_t pass) {
    PathFinderInit();
    root->Think(pass);
  };
  // The carrier is still far away, so the voyage stays in phase 0.
  step(1);
  EXPECT_EQ(voyage->phase, 0);
  // The carrier reaches the meeting cell: a scout is asked for from the colony.
  Place(110, PackedX(water), PackedY(water));
  step(2);
  // At the meeting cell the carrier's order is held, and the voyage's target switches from the
  // colony to the carrier.
  EXPECT_EQ(Leg(voyage, 2)->status, kGoalHeld);
  EXPECT_EQ(voyage->target, Node(110));
  auto* ask = static_cast<CommitRequest*>(FindChildGoal(voyage, 1));
  ASSERT_NE(ask, nullptr);
  EXPECT_EQ(ask->unitClass, kClassExplorer);
  EXPECT_EQ(ask->site, Node(kHome));
  // Handing the scout over makes it the voyage's unit and takes it out of the colony.
  ask->OfferUnit(Node(101));
  // The scout walks out of the colony to the shore beside the carrier, and boards it.
  EXPECT_EQ(voyage->unit, Node(101));
  EXPECT_EQ(FindThing(101)->container, kNoThing);
  UnitOrder* walk = Leg(voyage, 3);
  ASSERT_NE(walk, nullptr);
  // The walk leads to seen land near the meeting water, next to where the carrier waits.
  EXPECT_EQ(walk->cell, FindSeenLandNear(water));
  Place(101, PackedX(walk->cell), PackedY(walk->cell));
  step(3);
  // Two passes after the scout arrives, the boarding order (role 4) exists.
  step(4);
  UnitOrder* board = Leg(voyage, 4);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->action, kActJoin);
  EXPECT_EQ(board->target, Node(110));
  // Boarding is simulated by setting the container by hand.
  FindThing(101)->SetContainer(110);
  step(5);
  EXPECT_EQ(Leg(voyage, 5)->action, kActExploreDiscover);
  EXPECT_EQ(Leg(voyage, 5)->unit, Node(110));
  EXPECT_EQ(Leg(voyage, 2), nullptr) << "the carrier's first order was removed";
  // Away from land the voyage notes it; near land again it has found what it sailed for.
  Place(110, 100, 100);
  step(6);
  EXPECT_EQ(voyage->phase, 2);
  EXPECT_TRUE(root->heard.empty());
  Place(110, 149, 155);
  step(7);
  EXPECT_EQ(root->heard, (std::vector<std::pair<int32_t, int32_t>>{{3, kGoalAchieved}}));
  // The voyage's cell becomes the seen land near where the carrier stopped.
  EXPECT_EQ(voyage->cell, FindSeenLandNear(PackCell(149, 155)));
}

TEST_F(RaidGoalsTest, AScoutingCarrierOutOfMovesLeavesTheRestOfTheTurnsPassesAlone) {
  // Its explore order ends once the carrier has no movement left; the voyage takes it up in the
  // next turn (a goal read back Waiting is Active), not again in every pass of this one.
  Flood();
  FillLand(10, 10, 60, 40);
  SeeAll();
  // The fourth argument leaves the carrier with no movement points.
  CarrierAt(110, 62, 30, 0);
  UnitIn(101, kClassExplorer, 110);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = AddProbeRoot();
  // The voyage is set up by hand in the state after boarding: scout aboard the carrier and an
  // explore order in role 5.
  auto* voyage = Attach(root, new ScoutVoyageGoal);
  voyage->role = 3;
  voyage->target = Node(110);
  voyage->unit = Node(101);
  voyage->cell = PackCell(60, 30);
  UnitOrder* explore = Attach(voyage, new UnitOrder(5, Node(110), kActExploreDiscover,
                                                    static_cast<AiNode*>(nullptr)));
  // Each pass's return value is recorded; 0 means the pass changed nothing.
  std::vector<int32_t> changed;
  for (int32_t pass = 1; pass <= 8; ++pass) {
    PathFinderInit();
    changed.push_back(root->Think(pass));
  }
  EXPECT_EQ(changed, (std::vector<int32_t>{1, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(explore->status, kGoalWaiting);
}

// Before Flood the map is land everywhere, so there is no coastal water. After Flood and FillLand
// there is coast, but the things are cleared and no carrier exists.
TEST_F(RaidGoalsTest, NoScoutVoyageWithoutCoastOrCarrier) {
  builders::MakeColony(kHome, 0, 30, 38);
  CarrierAt(110, 90, 60);
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(StartScoutVoyage(Node(kHome), 3), nullptr) << "land everywhere: no coastal water";
  Flood();
  FillLand(10, 10, 60, 40);
  SeeAll();
  // The trees are released before ClearThings, so no node outlives the thing it was built from.
  ReleaseAiNodeTrees();
  ClearThings();
  builders::MakeColony(kHome, 0, 30, 38);
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(StartScoutVoyage(Node(kHome), 3), nullptr) << "no carrier";
}

// The weighted draw, against the rule worked out here: scores of the candidates in the foreign
// tree's order, r below the total (at most 64,000) from the main generator, the first
// candidate at which r minus the running sum turns negative.
class RaidTargetDrawTest : public RaidGoalsTest {
 protected:
  // Computes the expected target independently: Walk orders the candidates as the foreign tree
  // lists them, Total caps their sum, and Bucket applies the running subtraction to the same r the
  // generator gives.
  static constexpr ThingId kUnit = 100;
  // The raider stands at (100, 100) with strength 1000.
  void Raider() {
    // The bonus is set after the rebuild that makes the node.
    Soldier(kUnit, 100, 100);
    RebuildAiNodeTrees(0, 0);
    Node(kUnit)->bonus = 999;
  }
  // The villages in the order the draw walks them, with their scores.
  struct Entry {
    ThingId id;
    int32_t score;
  };
  // Only nodes named in scores are kept, in tree order, because the draw walks the candidates in
  // that order.
  static std::vector<Entry> Walk(const std::vector<std::pair<ThingId, int32_t>>& scores) {
    std::vector<Entry> out;
    for (AiNode* n = ForeignRootNode()->firstChild; n; n = n->nextSibling)
      for (const auto& [id, score] : scores)
        if (n->thingId == id) out.push_back({id, score});
    return out;
  }
  // Scores 1000, 500, 2000 with r = 1200: 1200 − 1000 = 200 is not negative, then 200 − 500 < 0,
  // so the second candidate is chosen. kNoThing is returned only when r reaches the summed scores.
  static ThingId Bucket(const std::vector<Entry>& walk, int32_t r) {
    for (const Entry& e : walk) {
      r -= e.score;
      if (r < 0) return e.id;
    }
    return kNoThing;
  }
  // Three scores of 32000 sum to 96000, which is held at 64000.
  static int32_t Total(const std::vector<Entry>& walk) {
    int32_t total = 0;
    for (const Entry& e : walk) total += e.score;
    return std::min(total, 64000);
  }
  // Seeds far apart: small seeds start the generator with small numbers.
  static uint32_t Spread(uint32_t seed) { return seed * 2654435761u; }
  // Comparing both state words shows PickRaidTarget advanced the generator exactly as far as the
  // model's draws did.
  static bool SameState(const RandomState& a, const RandomState& b) {
    return a.w0 == b.w0 && a.w1 == b.w1;
  }
};

TEST_F(RaidTargetDrawTest, ThreeCandidatesAreDrawnByTheirScores) {
  // Strength 1000 x 250 / (distance 4 + 1) / (warriors + 1): 1000, 500 and 2000.
  VillageAt(610, 104, 100, 49);
  VillageAt(620, 100, 104, 99);
  VillageAt(630, 96, 100, 24);
  Raider();
  const std::vector<Entry> walk = Walk({{610, 1000}, {620, 500}, {630, 2000}});
  ASSERT_EQ(walk.size(), 3u);
  std::set<ThingId> picked;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    // The model draws r from a copy of the generator, so the real generator is still untouched
    // when PickRaidTarget draws from it.
    RandomState expected = gMainRandom;
    const int32_t r = int32_t(RandomRange(&expected, uint32_t(Total(walk))));
    AiNode* target = PickRaidTarget(Node(kUnit), 10, 10);
    ASSERT_NE(target, nullptr) << seed;
    EXPECT_EQ(target->thingId, Bucket(walk, r)) << "seed " << seed << " r " << r;
    EXPECT_TRUE(SameState(gMainRandom, expected)) << "one draw, seed " << seed;
    picked.insert(target->thingId);
  }
  // Forty spread seeds land in all three buckets.
  EXPECT_EQ(picked.size(), 3u);
}

TEST_F(RaidTargetDrawTest, AnUnreachableCandidateIsStruckOutAndTheDrawRepeated) {
  Flood();
  FillLand(80, 80, 120, 120);
  // The island at columns 140 to 146 is cut off by water from the raider's land at 80 to 120, so
  // its village cannot be reached.
  FillLand(140, 98, 146, 104);
  SeeAll();
  VillageAt(610, 104, 100, 49);   // 1000
  VillageAt(620, 100, 104, 99);   // 500
  // 42 cells away with 0 warriors: 250000 / 43 = 5813 in integer division.
  VillageAt(630, 142, 100, 0);    // on the island: 1000 x 250 / 43 = 5813
  Raider();
  std::vector<Entry> walk = Walk({{610, 1000}, {620, 500}, {630, 5813}});
  ASSERT_EQ(walk.size(), 3u);
  int32_t struck = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    RandomState expected = gMainRandom;
    std::vector<Entry> left = walk;
    ThingId pick = Bucket(left, int32_t(RandomRange(&expected, uint32_t(Total(left)))));
    // A draw that lands on the island zeroes its score and draws again, now below 1500, using the
    // same generator copy.
    if (pick == 630) {
      ++struck;
      for (Entry& e : left)
        if (e.id == 630) e.score = 0;
      pick = Bucket(left, int32_t(RandomRange(&expected, uint32_t(Total(left)))));
    }
    AiNode* target = PickRaidTarget(Node(kUnit), 100, 100);
    ASSERT_NE(target, nullptr) << seed;
    EXPECT_EQ(target->thingId, pick) << seed;
    EXPECT_TRUE(SameState(gMainRandom, expected)) << "draws of seed " << seed;
  }
  // Some seed must hit the island, so the redraw path is covered.
  EXPECT_GT(struck, 0);
  // The island alone: struck out after one draw, and nothing is left.
  ReleaseAiNodeTrees();
  ClearThings();
  VillageAt(630, 142, 100, 0);
  Raider();
  SeedRandom(&gMainRandom, 3);
  RandomState expected = gMainRandom;
  // One draw picks the island and zeroes its score, leaving a total of 0. No second draw is made,
  // and the answer is nullptr.
  NextRandom(&expected);
  EXPECT_EQ(PickRaidTarget(Node(kUnit), 100, 100), nullptr);
  EXPECT_TRUE(SameState(gMainRandom, expected));
}

TEST_F(RaidTargetDrawTest, ATotalAbove64000IsHeldAt64000) {
  // Three scores capped at 32000 each: the draw below 64,000 never reaches the third.
  VillageAt(610, 104, 100, 0);
  VillageAt(620, 100, 104, 0);
  VillageAt(630, 96, 100, 0);
  Raider();
  const std::vector<Entry> walk = Walk({{610, 32000}, {620, 32000}, {630, 32000}});
  ASSERT_EQ(Total(walk), 64000);
  std::set<ThingId> picked;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    RandomState expected = gMainRandom;
    const int32_t r = int32_t(RandomRange(&expected, 64000));
    AiNode* target = PickRaidTarget(Node(kUnit), 10, 10);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->thingId, Bucket(walk, r)) << seed;
    EXPECT_TRUE(SameState(gMainRandom, expected)) << seed;
    picked.insert(target->thingId);
  }
  // Because r stays below 64000 = 32000 + 32000, the third village is never picked.
  EXPECT_EQ(picked, (std::set<ThingId>{walk[0].id, walk[1].id}));
}

TEST_F(RaidTargetDrawTest, CandidatesTheSeatMayNotAttackAreLeftOut) {
  // Each row sets seat 0's relation toward seat 1, seat 0's state toward its mother country, seat
  // 1's hostility and trust, and bit 0 of the settings flags. It then checks whether the colony is
  // drawn and whether TargetStillValid accepts it. Trust 75 gives the colony weight 0, so it is
  // not drawn but stays valid; trust 74 gives weight 1 and it is drawn.
  struct Case {
    const char* what;
    int32_t relation;  // seat 0 toward seat 1
    int32_t motherState;
    int32_t hostility, trust;
    bool rulesFlag, drawn, valid;
  } cases[] = {
      {"no contact", kNoContact, kMotherColony, 0, 50, false, true, true},
      {"level 3", 3, kMotherColony, 0, 50, false, true, true},
      {"level 4 while a colony", 4, kMotherColony, 0, 50, false, false, false},
      {"level 4 when independent", 4, kMotherIndependent, 0, 50, false, true, true},
      {"level 4 under the scenario's rule", 4, kMotherColony, 0, 50, true, true, true},
      {"level 5 even when independent", 5, kMotherIndependent, 0, 50, false, false, false},
      {"level 5 even under the rule", 5, kMotherColony, 0, 50, true, false, false},
      {"trusted seat: weight 0", 3, kMotherColony, 0, 75, false, false, true},
      {"a little less trusted: weight 1", 3, kMotherColony, 0, 74, false, true, true},
  };
  for (const Case& c : cases) {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ClearThings();
    DipResetRelations();
    DipRelation(0, 1)->level = int8_t(c.relation);
    DipMotherRelation(0)->state = int16_t(c.motherState);
    GetStrategicRecord().hostility[1] = int16_t(c.hostility);
    GetStrategicRecord().trust[1] = int16_t(c.trust);
    // The bit is set or cleared in every row, so one row's value never carries into the next.
    if (c.rulesFlag)
      LiveSettings().flags |= 1;
    else
      LiveSettings().flags &= ~1;
    // The only candidate is a seat 1 colony 4 cells from the raider.
    builders::MakeColony(kEnemy, 1, 104, 100);
    Raider();
    AiNode* target = PickRaidTarget(Node(kUnit), 10, 10);
    EXPECT_EQ(target != nullptr, c.drawn) << c.what;
    EXPECT_EQ(TargetStillValid(Foreign(kEnemy)), c.valid ? 1 : 0) << c.what;
  }
}

}  // namespace
