// The goals that found colonies: where a settler's journey starts, the arrival at the site by
// land or by ship, the expedition's wait for a good site, the daughter colony's troop after it
// is mustered, and the two goals only the goal factory builds.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ai/colony_sites.h"
#include "ai/founding_goals.h"
#include "ai/travel.h"
#include "model/model_state.h"
#include "tests/ai/colony_planner_fixture.h"
#include "tests/ai/planning_fixture.h"

namespace {

using Legs_ = std::vector<std::pair<int32_t, int32_t>>;

// A root whose ChooseSite answer the test sets.
class SiteProbe : public ProbeGoal {
 public:
  // A probe root. Each ChooseSite call records the cell it was asked about and returns answer. The
  // NoCell default means an unset probe offers no site.
  SiteProbe() : ProbeGoal(50) {}
  PackedCell ChooseSite(PackedCell cell) override {
    asked.push_back(cell);
    return answer;
  }
  PackedCell answer = NoCell;
  std::vector<PackedCell> asked;
};

// The world is lowland and sea. The request list is emptied at setup and teardown, so requests
// left by one test never reach the next.
class FoundingGoalsTest : public ColonyPlannerTest {
 protected:
  static constexpr ThingId kSettler = 500;  // its goods lot is 501
  static constexpr ThingId kShip = 510;
  static constexpr ThingId kHome = 600;     // store 601, city centre 602

  void SetUp() override {
    ColonyPlannerTest::SetUp();
    ListFreeAll(&GetRequestList().list);
    SeatTurns::UseSeaAndLowland();
  }
  void TearDown() override {
    ListFreeAll(&GetRequestList().list);
    ColonyPlannerTest::TearDown();
  }

  // The sea with a home land (columns 10..60, rows 10..40) and an island (80..100, 10..30),
  // everything seen.
  static void DrawWorld() {
    // Flooding first makes every cell outside the two filled rectangles sea.
    PlanningTest::Flood();
    PlanningTest::FillLand(10, 10, 60, 40);
    PlanningTest::FillLand(80, 10, 100, 30);
    PlanningTest::SeeAll();
  }
  // Clears goals, node trees, requests and things between table cases. Callers redraw the map and
  // place things afterwards.
  static void Reset() {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    ListFreeAll(&GetRequestList().list);
    PlanningTest::ClearThings();
  }

  // A settler carrying the goods a founding takes, on the map or inside a container.
  static Unit* Settler(int32_t x, int32_t y, ThingId container = kNoThing) {
    // The goods lot has id kSettler + 1 and is held by the settler at the same world position.
    // Cell coordinates are scaled by kWorldUnitsPerCell, and the lot carries 200 gold and 50 wood.
    Unit* u = builders::AddUnitOf(kSettler, kClassSettler, 1, At(x), At(y), container);
    u->movesLeft = 100;
    auto* lot = builders::AddThing<CommodityLot>(kKindLot, kSettler + 1, 0, x * kWorldUnitsPerCell,
                                  y * kWorldUnitsPerCell, kSettler);
    lot->flags = 0;
    lot->amount[kGold] = 200;
    lot->amount[kWood] = 50;
    return u;
  }
  static Ship* ShipThing(ThingId id, int32_t x, int32_t y, ThingId container = kNoThing) {
    Ship* s = builders::AddShip(id, 1, At(x), At(y));
    s->attributes[1] = 4;
    s->movesLeft = 100;
    s->SetContainer(container);
    return s;
  }
  static Colony* ColonyAt(ThingId id, int32_t x, int32_t y, int32_t owner = 0) {
    // Marks the 2x2 cells from (x, y) as built, which is the footprint the colony occupies.
    Colony* c = builders::MakeColony(id, owner, x, y, 1);
    c->population = 10;
    for (int32_t dx = 0; dx < 2; ++dx)
      for (int32_t dy = 0; dy < 2; ++dy) SetCellBuilt(x + dx, y + dy);
    return c;
  }
  static AiNode* Node(ThingId id) { return FindNodeById(OwnRootNode(), id); }
  // The seat's colony standing at the cell, or null.
  static Thing* OwnColonyAt(PackedCell cell) {
    // Scans every thing and converts its world position back to a cell by dividing by
    // kWorldUnitsPerCell. Only seat 0's colonies count.
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t && t->kind == kKindColony && t->owner == 0 &&
          PackCell(WorldInt(t->x) / kWorldUnitsPerCell, WorldInt(t->y) / kWorldUnitsPerCell) == cell)
        return t;
    }
    return nullptr;
  }
  // Plays whole turns until the root hears its first report or the limit is reached, and returns
  // the number of turns played.
  static int32_t PlayUntilHeard(ProbeGoal* root, int32_t turns) {
    int32_t turn = 0;
    for (; turn < turns && root->heard.empty(); ++turn) SeatTurns::PlayTurn();
    return turn;
  }
};

TEST_F(FoundingGoalsTest, WhereTheSettlersJourneyStarts) {
  enum Holder { kOnMap, kInColony, kInShip, kInShipInColony, kNone };
  struct Case {
    const char* what;
    Holder settler;
    bool shipOnMap;     // an empty ship at sea
    bool giveTheShip;   // the goal gets the ship that holds the settler
    int32_t role;       // the goal's one child
    ThingId traveller;  // its unit
    ThingId target;     // its target (kNoThing: none)
    bool siteAtHome = false;  // the site lies on the home land, not on the island
  } cases[] = {
      {"a settler on the map walks", kOnMap, false, false, 3, kSettler, kNoThing},
      {"a settler on the map boards the nearest ship", kOnMap, true, false, 2, kSettler, kShip},
      {"a settler on the map walks to a site on its land, past the ship", kOnMap, true, false, 3,
       kSettler, kNoThing, true},
      {"a settler in a colony is taken out", kInColony, false, false, 3, kSettler, kNoThing},
      {"a settler in a ship makes the ship sail", kInShip, false, false, 3, kShip, kNoThing},
      {"the ship in a colony is taken out", kInShipInColony, false, false, 3, kShip, kNoThing},
      {"a ship given in place of the settler", kInShip, false, true, 3, kShip, kNoThing},
      {"without a settler one is asked for", kNone, false, false, 1, kNoThing, kNoThing},
  };
  for (const Case& c : cases) {
    // The site lies on the island at (90, 20), reachable only by sea, unless the case puts it on
    // the home land at (45, 30).
    const PackedCell site = c.siteAtHome ? PackCell(45, 30) : PackCell(90, 20);
    Reset();
    DrawWorld();
    ColonyAt(kHome, 30, 20);
    switch (c.settler) {
      case kOnMap: Settler(35, 20); break;
      case kInColony: Settler(30, 20, kHome); break;
      case kInShip:
        ShipThing(kShip, 8, 20);
        Settler(8, 20, kShip);
        break;
      case kInShipInColony:
        // This case starts again, so the colony placed at (30, 20) is dropped and the home colony
        // sits at column 10, the home land's western edge.
        Reset();
        DrawWorld();
        ColonyAt(kHome, 10, 20);  // on the coast
        ShipThing(kShip, 10, 20, kHome);
        Settler(10, 20, kShip);
        break;
      case kNone: break;
    }
    if (c.shipOnMap) ShipThing(kShip, 8, 20);
    // Node trees are rebuilt after every thing is placed, so Node() can find the settler, the ship
    // and the colony.
    RebuildAiNodeTrees(0, 0);
    AiNode* given = c.giveTheShip ? Node(kShip) : Node(kSettler);
    ProbeGoal* root = PlanningTest::AddProbeRoot();
    auto* found = PlanningTest::Attach(root, new FoundColonyGoal(1, given, site));
    ASSERT_EQ(PlanningTest::Legs(found).size(), 1u) << c.what;
    AiGoal* child = found->FirstChild();
    EXPECT_EQ(child->role, c.role) << c.what;
    // Without a settler, the one child is the goal of type 4, and no unit or target is checked.
    if (c.settler == kNone) {
      EXPECT_EQ(child->GetType(), 4) << c.what;
      continue;
    }
    auto* travel = dynamic_cast<UnitGoal*>(child);
    ASSERT_NE(travel, nullptr) << c.what;
    EXPECT_EQ(travel->unit, Node(c.traveller)) << c.what;
    EXPECT_EQ(travel->target, c.target == kNoThing ? nullptr : Node(c.target)) << c.what;
    // The traveller stands on the map: taken out of whatever held it.
    EXPECT_EQ(FindThing(c.traveller)->container, kNoThing) << c.what;
    EXPECT_EQ(Node(c.traveller)->parent, OwnRootNode()) << c.what;
    // When the ship travels, the settler stays aboard. Only the ship is taken out of the colony.
    if (c.traveller == kShip) {
      EXPECT_EQ(FindThing(kSettler)->container, kShip) << c.what;
    }
  }
}

// The ship waits at sea at (70, 20) between the two lands, with an infantry unit and then the
// settler aboard.
TEST_F(FoundingGoalsTest, TheShipSetsItsFirstSettlerAshoreAtTheSite) {
  DrawWorld();
  ShipThing(kShip, 70, 20);
  builders::AddUnitOf(520, kClassInfantry, 1, At(70), At(20), kShip);
  Settler(70, 20, kShip);
  RebuildAiNodeTrees(0, 0);
  const PackedCell site = PackCell(90, 20);
  ProbeGoal* root = PlanningTest::AddProbeRoot();
  auto* found = PlanningTest::Attach(root, new FoundColonyGoal(1, Node(kShip), site));
  AiGoal* travel = FindChildGoal(found, 3);
  ASSERT_NE(travel, nullptr);
  // The ship arrives off the site.
  PlanningTest::Place(kShip, 79, 20);
  SetGoalStatus(travel, kGoalAchieved);
  Thing* colony = OwnColonyAt(site);
  ASSERT_NE(colony, nullptr);
  EXPECT_EQ(found->colony, Node(colony->GetId()));
  EXPECT_EQ(found->settler, Node(kSettler));
  EXPECT_EQ(NodeCell(Node(kSettler)), site);
  EXPECT_NE(FindThing(kSettler)->container, kShip);
  EXPECT_EQ(FindThing(520)->container, kShip);  // only the settler went ashore
  // The ship then joins the new colony; the colony stands even when that fails.
  EXPECT_EQ(PlanningTest::Legs(found), (Legs_{{5, kGoalActive}}));
  auto* join = PlanningTest::Leg(found, 5);
  EXPECT_EQ(join->unit, Node(kShip));
  EXPECT_EQ(join->action, kActJoin);
  EXPECT_EQ(join->target, found->colony);
  EXPECT_TRUE(root->heard.empty());
  // The join leg is ended, not achieved, yet the root still hears Achieved, because the colony
  // already stands.
  SetGoalStatus(join, kGoalEnded);
  EXPECT_EQ(root->heard, (Legs_{{1, kGoalAchieved}}));
}

TEST_F(FoundingGoalsTest, AShipSailsToTheCoastBesideTheSiteOverTurns) {
  DrawWorld();
  ShipThing(kShip, 70, 20);
  Settler(70, 20, kShip);
  RebuildAiNodeTrees(0, 0);
  // Site (84, 20) lies inside the island, so the sailing target is the coastal water
  // FindCoastalWater gives for it, (79, 20).
  const PackedCell site = PackCell(84, 20);
  ProbeGoal* root = PlanningTest::AddProbeRoot();
  auto* found = PlanningTest::Attach(root, new FoundColonyGoal(1, Node(kShip), site));
  auto* sail = dynamic_cast<UnitOrder*>(FindChildGoal(found, 3));
  ASSERT_NE(sail, nullptr);
  EXPECT_EQ(sail->cell, FindCoastalWater(site));
  EXPECT_EQ(sail->cell, PackCell(79, 20));
  PackedCell shipAtFounding = NoCell;
  // The ship's cell is captured when the root hears the report, to prove the founding happened
  // from the coast.
  root->onChild = [&](AiGoal*, int32_t) { shipAtFounding = NodeCell(Node(kShip)); };
  PlayUntilHeard(root, 10);
  // The ship cannot join a colony inland: the founding is reported Achieved all the same.
  EXPECT_EQ(root->heard, (Legs_{{1, kGoalAchieved}}));
  EXPECT_NE(OwnColonyAt(site), nullptr);
  EXPECT_EQ(shipAtFounding, PackCell(79, 20));
}

TEST_F(FoundingGoalsTest, ASettlerWalksToTheSiteAndFoundsUnlessAColonyStandsThere) {
  struct Case {
    const char* what;
    bool foreignColonyNear;  // a colony of seat 1 two cells from the site
    int32_t status;          // what the founding reports
  } cases[] = {
      {"the colony is founded", false, kGoalAchieved},
      {"no colony can stand at the arrival cell", true, kGoalEnded},
  };
  // In the foreign case, seat 1's colony at (42, 25) stands two cells from the site. The settler
  // still arrives there, but the founding ends without a colony.
  const PackedCell site = PackCell(40, 25);
  for (const Case& c : cases) {
    Reset();
    DrawWorld();
    ColonyAt(kHome, 30, 20);
    Settler(30, 20, kHome);
    if (c.foreignColonyNear) ColonyAt(700, 42, 25, 1);
    RebuildAiNodeTrees(0, 0);
    ProbeGoal* root = PlanningTest::AddProbeRoot();
    auto* found = PlanningTest::Attach(root, new FoundColonyGoal(1, Node(kSettler), site));
    // Attaching the founding already takes the settler out of its home colony.
    EXPECT_EQ(FindThing(kSettler)->container, kNoThing) << c.what;
    ASSERT_NE(FindChildGoal(found, 3), nullptr) << c.what;
    AiNode* founder = nullptr;
    // Records which settler the founding held when it reported, so both cases can check that the
    // walker was the founder.
    root->onChild = [&](AiGoal* child, int32_t) {
      founder = static_cast<FoundColonyGoal*>(child)->settler;
    };
    PlayUntilHeard(root, 10);
    EXPECT_EQ(root->heard, (Legs_{{1, c.status}})) << c.what;
    EXPECT_EQ(OwnColonyAt(site) != nullptr, c.status == kGoalAchieved) << c.what;
    EXPECT_EQ(founder, Node(kSettler)) << c.what;
    EXPECT_EQ(NodeCell(Node(kSettler)), site) << c.what;
  }
}

// The expedition's site: a patch of good land around (100, 100), the only seen site, with
// `poor` cells of its radius made poor land; the seat is native, so no reach map is asked.
class ExpeditionTest : public FoundingGoalsTest {
 protected:
  static constexpr int32_t kSiteCell = 100;
  // One sloped cell more or less moves the rating across 35.
  static constexpr int32_t kPoorFor35 = 122, kPoorFor36 = 121;
  void SetUp() override {
    FoundingGoalsTest::SetUp();
    SetComputerSeat(0, kNativeNation);
  }
  // Unsees the map and makes every cell terrain 4. A 29x29 square around the site gets the
  // good-land terrain and flat shape. Only the 2x2 cells at the site are seen.
  static void DrawSite(int32_t poor) {
    UnseeAll();
    for (int32_t x = 0; x < kMapSide; ++x)
      for (int32_t y = 0; y < kMapSide; ++y) SetCellTerrain(4, x, y);
    for (int32_t x = kSiteCell - 14; x <= kSiteCell + 14; ++x)
      for (int32_t y = kSiteCell - 14; y <= kSiteCell + 14; ++y) {
        SetCellTerrain(4 | 1 << 3, x, y);
        SetCellShape(0, x, y);
      }
    // Sloped cells are not good land; they fill the rows above and below the site.
    for (int32_t i = 0; i < poor; ++i) {
      // Poor cells fill rows 16 columns wide, starting 7 columns left of the site. Rows 0..6 map
      // to y = site-7..site-1, and later rows jump to site+2, skipping the two seen rows. E.g. 122
      // cells fill 7 rows (112 cells) plus 10 cells of row site+2.
      const int32_t row = i / 16;
      SetCellShape(1, kSiteCell - 7 + i % 16, row < 7 ? kSiteCell - 7 + row : kSiteCell - 5 + row);
    }
    for (int32_t i = 0; i < 2; ++i)
      for (int32_t j = 0; j < 2; ++j) SetCellSeen(0, kSiteCell + i, kSiteCell + j);
  }
  // The rating of the best site as FindBestColonySite reports it. The found cell itself is
  // discarded.
  static int32_t BestRating() {
    PackedCell out = NoCell;
    return FindBestColonySite(0, &out, PackCell(60, 60), 0, 1);
  }
};

// A best rating of 35 leaves the expedition waiting, with counter 2 and no role-5 founding. A
// rating of 36 founds at once, with counter 0 and the settler walking there.
TEST_F(ExpeditionTest, ASiteOf35WaitsOneOf36Founds) {
  struct Case {
    int32_t poor;
    int32_t rating;
    bool founds;
  } cases[] = {{kPoorFor35, 35, false}, {kPoorFor36, 36, true}};
  for (const Case& c : cases) {
    Reset();
    DrawSite(c.poor);
    Settler(60, 60);
    RebuildAiNodeTrees(0, 0);
    ASSERT_EQ(BestRating(), c.rating);
    ProbeGoal* root = PlanningTest::AddProbeRoot();
    auto* expedition = PlanningTest::Attach(root, new ExpeditionGoal(0, PackCell(60, 60), 1));
    // The settler is handed over; without a ship the expedition chooses a site at once.
    PathFinderInit();
    RunPlanningPass(1);
    EXPECT_EQ(expedition->settler, Node(kSettler)) << c.rating;
    auto* found = dynamic_cast<FoundColonyGoal*>(FindChildGoal(expedition, 5));
    EXPECT_EQ(found != nullptr, c.founds) << c.rating;
    EXPECT_EQ(expedition->counter, c.founds ? 0 : 2) << c.rating;
    if (found) {
      EXPECT_EQ(found->siteCell, PackCell(kSiteCell, kSiteCell));
      auto* walk = dynamic_cast<TravelGoal*>(FindChildGoal(found, 3));
      ASSERT_NE(walk, nullptr);
      EXPECT_EQ(walk->unit, Node(kSettler));
    }
  }
}

// The site is improved to 36 while the expedition waits. Pass 2 does not look again; only the next
// pass 1 creates the founding.
TEST_F(ExpeditionTest, AWaitingExpeditionLooksAgainInPass1OfALaterTurn) {
  DrawSite(kPoorFor35);
  Settler(60, 60);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = PlanningTest::AddProbeRoot();
  auto* expedition = PlanningTest::Attach(root, new ExpeditionGoal(0, PackCell(60, 60), 1));
  PathFinderInit();
  RunPlanningPass(1);
  ASSERT_EQ(expedition->counter, 2);
  DrawSite(kPoorFor36);
  RunPlanningPass(2);
  EXPECT_EQ(FindChildGoal(expedition, 5), nullptr);
  PathFinderInit();
  RunPlanningPass(1);
  EXPECT_NE(FindChildGoal(expedition, 5), nullptr);
  EXPECT_EQ(expedition->counter, 0);
}

TEST_F(ExpeditionTest, TheSettlerBoardsAFreeShipAndTheEmptyShipsFollowToTheSite) {
  DrawSite(0);
  // Each ship floats in a one-cell bay cut into the land, one beside the settler and one six rows
  // further south.
  SetCellTerrain(1, 58, 60);  // a bay beside the settler
  Settler(60, 60);
  ShipThing(kShip, 58, 60);
  SetCellTerrain(1, 58, 66);
  ShipThing(kShip + 1, 58, 66);
  RebuildAiNodeTrees(0, 0);
  ProbeGoal* root = PlanningTest::AddProbeRoot();
  auto* expedition = PlanningTest::Attach(root, new ExpeditionGoal(0, PackCell(60, 60), 1));
  PathFinderInit();
  RunPlanningPass(1);
  auto* boarding = dynamic_cast<TravelGoal*>(FindChildGoal(expedition, 4));
  ASSERT_NE(boarding, nullptr);
  // The settler boards the ship in the bay beside it (kShip), with the join action, and no wait
  // counter is set.
  EXPECT_EQ(boarding->target, Node(kShip));
  EXPECT_EQ(boarding->action, kActJoin);
  EXPECT_EQ(expedition->counter, 0);
  // The settler is aboard: the expedition now holds the ship and chooses a site in pass 1.
  FindThing(kSettler)->SetContainer(kShip);
  ReparentAiNodes();
  ASSERT_EQ(Node(kSettler)->parent, Node(kShip));
  SetGoalStatus(boarding, kGoalAchieved);
  EXPECT_EQ(expedition->settler, Node(kShip));
  EXPECT_EQ(expedition->counter, 2);
  PathFinderInit();
  expedition->Think(1);
  auto* found = dynamic_cast<FoundColonyGoal*>(FindChildGoal(expedition, 5));
  ASSERT_NE(found, nullptr);
  // The founding's traveller is now the ship carrying the settler. The other, empty ship gets a
  // role -1 leg to the site cell.
  EXPECT_EQ(dynamic_cast<UnitGoal*>(FindChildGoal(found, 3))->unit, Node(kShip));
  auto* follow = dynamic_cast<UnitGoal*>(FindChildGoal(expedition, -1));
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->unit, Node(kShip + 1));
  EXPECT_EQ(follow->cell, PackCell(kSiteCell, kSiteCell));
  // The founding reports back: the expedition is done with the new colony.
  found->colony = Node(kShip);  // any node stands for the colony here
  SetGoalStatus(found, kGoalAchieved);
  EXPECT_EQ(expedition->result, Node(kShip));
  EXPECT_EQ(root->heard, (Legs_{{0, kGoalAchieved}}));
}

TEST_F(ExpeditionTest, AFailedBoardingLetsTheSettlerWalkAndOtherFailuresEndIt) {
  struct Case {
    int32_t role;
    int32_t counter;
    int32_t status;
  } cases[] = {{4, 2, kGoalWorking}, {5, 0, kGoalEnded}, {-1, 0, kGoalEnded}, {1, 0, kGoalEnded}};
  // Each case ends a single child of the given role. Only an ended boarding (role 4) keeps the
  // expedition working and sets the wait counter to 2, so the settler walks instead. Roles 5, -1
  // and 1 end the expedition.
  for (const Case& c : cases) {
    Reset();
    DrawSite(0);
    RebuildAiNodeTrees(0, 0);
    ExpeditionGoal expedition(0, PackCell(60, 60), 1);
    auto* child = PlanningTest::Attach(&expedition, new AiGoal(c.role));
    SetGoalStatus(child, kGoalEnded);
    EXPECT_EQ(expedition.counter, c.counter) << c.role;
    EXPECT_EQ(expedition.status, c.status) << c.role;
  }
}

TEST_F(ExpeditionTest, AfterTheLandingAnExplorerAndASettlerAreAskedFor) {
  DrawSite(0);
  RebuildAiNodeTrees(0, 0);
  // With 0 as its last argument, the expedition starts with a role-1 landing child instead of
  // taking a settler.
  ExpeditionGoal expedition(0, PackCell(60, 60), 0);
  auto* landing = dynamic_cast<LandingGoal*>(FindChildGoal(&expedition, 1));
  ASSERT_NE(landing, nullptr);
  SetGoalStatus(landing, kGoalAchieved);
  // Once the landing is achieved, two requests follow: an explorer order (role 2) and a settler
  // commitment from anywhere (role 3). The start turn is stored as a 16-bit turn counter.
  auto* explorer = dynamic_cast<OrderRequest*>(FindChildGoal(&expedition, 2));
  ASSERT_NE(explorer, nullptr);
  EXPECT_EQ(explorer->GetType(), 3);
  EXPECT_EQ(explorer->unitClass, kClassExplorer);
  EXPECT_EQ(explorer->action, kActExploreSettle);
  auto* settler = dynamic_cast<CommitRequest*>(FindChildGoal(&expedition, 3));
  ASSERT_NE(settler, nullptr);
  EXPECT_EQ(settler->unitClass, kClassSettler);
  EXPECT_EQ(settler->scope, kScopeAnywhere);
  EXPECT_EQ(expedition.startTurn, uint16_t(GetTurnCounter()));
}

class DaughterColonyTest : public FoundingGoalsTest {
 protected:
  // The mother colony with a ship inside that carries a settler.
  void DrawHome() {
    Reset();
    DrawWorld();
    ColonyAt(kHome, 10, 20);  // on the coast
    ShipThing(kShip, 10, 20, kHome);
    Settler(10, 20, kShip);
    RebuildAiNodeTrees(0, 0);
  }
};

TEST_F(DaughterColonyTest, TheTroopDependsOnTheNation) {
  struct Case {
    int32_t nation;
    std::vector<int16_t> sizes;  // classes 3, 5, 4 and 2
  } cases[] = {{0, {3, 2, 1, 1}}, {kNativeNation, {3, 3, 0, 1}}};
  // The muster's four troop sizes depend only on the seat's nation. The site of both the daughter
  // goal and the muster is the mother colony's node.
  for (const Case& c : cases) {
    DrawHome();
    SetComputerSeat(0, c.nation);
    DaughterColonyGoal daughter(0, Node(kHome));
    EXPECT_EQ(daughter.site, Node(kHome));
    auto* muster = dynamic_cast<MusterGoal*>(FindChildGoal(&daughter, 3));
    ASSERT_NE(muster, nullptr) << c.nation;
    EXPECT_EQ(std::vector<int16_t>(muster->troopSizes, muster->troopSizes + 4), c.sizes)
        << c.nation;
    EXPECT_EQ(muster->site, Node(kHome)) << c.nation;
  }
}

TEST_F(DaughterColonyTest, TheMusteredShipSailsToTheChosenSiteOrReturnsHome) {
  struct Case {
    const char* what;
    PackedCell answer;
    bool returns;
  } cases[] = {
      {"a site on the island", PackCell(90, 20), false},
      {"no site", NoCell, true},
      {"a column below 1 counts as none", PackCell(0, 20), true},
  };
  for (const Case& c : cases) {
    DrawHome();
    // A SiteProbe root answers the daughter goal's site question with the case's cell.
    auto* root = new SiteProbe;
    root->answer = c.answer;
    ListPushBack(&RootGoals(), reinterpret_cast<intptr_t>(root));
    auto* daughter = PlanningTest::Attach(root, new DaughterColonyGoal(0, Node(kHome)));
    auto* muster = static_cast<MusterGoal*>(FindChildGoal(daughter, 3));
    muster->unit = Node(kShip);
    // Achieving the muster with the ship asks the root once, with the mother colony's cell. The
    // ship leaves the colony with the settler still aboard.
    SetGoalStatus(muster, kGoalAchieved);
    EXPECT_EQ(root->asked, std::vector<PackedCell>{PackCell(10, 20)}) << c.what;
    EXPECT_EQ(FindThing(kShip)->container, kNoThing) << c.what;
    EXPECT_EQ(FindThing(kSettler)->container, kShip) << c.what;
    // No usable site, or one in column 0, sends the ship home by a role-5 join. Its success is
    // reported first as Ended, then as Achieved.
    if (c.returns) {
      auto* back = PlanningTest::Leg(daughter, 5);
      ASSERT_NE(back, nullptr) << c.what;
      EXPECT_EQ(back->unit, Node(kShip)) << c.what;
      EXPECT_EQ(back->action, kActJoin) << c.what;
      EXPECT_EQ(back->target, Node(kHome)) << c.what;
      // Home again: the goal ends, and is then reported Achieved.
      SetGoalStatus(back, kGoalAchieved);
      EXPECT_EQ(root->heard, (Legs_{{0, kGoalEnded}, {0, kGoalAchieved}})) << c.what;
    } else {
      auto* found = dynamic_cast<FoundColonyGoal*>(FindChildGoal(daughter, 4));
      ASSERT_NE(found, nullptr) << c.what;
      EXPECT_EQ(found->siteCell, c.answer) << c.what;
      auto* sail = dynamic_cast<UnitGoal*>(FindChildGoal(found, 3));
      ASSERT_NE(sail, nullptr) << c.what;
      EXPECT_EQ(sail->unit, Node(kShip)) << c.what;
      // A role-4 founding that ends reports Ended alone.
      SetGoalStatus(found, kGoalEnded);
      EXPECT_EQ(root->heard, (Legs_{{0, kGoalEnded}})) << c.what;
    }
  }
}

TEST_F(DaughterColonyTest, AnInlandColonySendsItsSettlerOnFootToASiteOnItsLand) {
  struct Case {
    const char* what;
    bool homeLandSeen;  // else only the colony's cells and the island are seen
    bool asksThePlanner;
  } cases[] = {
      {"the best site on the home land", true, false},
      {"no site on the home land: the planner's site", false, true},
  };
  const PackedCell island = PackCell(90, 20);
  constexpr uint8_t kGoodLowland = 4 | 1 << 3;  // lowland that a site rates as good land
  for (const Case& c : cases) {
    Reset();
    DrawWorld();
    // All of the home land is made good lowland, so the best site can lie on it.
    for (int32_t x = 10; x <= 60; ++x)
      for (int32_t y = 10; y <= 40; ++y) SetCellTerrain(kGoodLowland, x, y);
    // In the second case, only the colony's cells (29..32, 19..22) and every column from 70
    // eastward stay seen. That leaves no known site on the home land.
    if (!c.homeLandSeen) {
      UnseeAll();
      for (int32_t x = 0; x < kMapSide; ++x)
        for (int32_t y = 0; y < kMapSide; ++y)
          if (x >= 70 || (x >= 29 && x <= 32 && y >= 19 && y <= 22)) SetCellSeen(0, x, y);
    }
    ColonyAt(kHome, 30, 20);  // inland: no ship can leave it
    Settler(30, 20, kHome);
    RebuildAiNodeTrees(0, 0);
    auto* root = new SiteProbe;
    root->answer = island;
    ListPushBack(&RootGoals(), reinterpret_cast<intptr_t>(root));
    auto* daughter = PlanningTest::Attach(root, new DaughterColonyGoal(0, Node(kHome)));
    // No muster and no ship: the mother colony is asked for a settler.
    auto* request = dynamic_cast<CommitRequest*>(FindChildGoal(daughter, 3));
    ASSERT_NE(request, nullptr) << c.what;
    EXPECT_EQ(request->unitClass, kClassSettler) << c.what;
    EXPECT_EQ(request->scope, kScopeSite) << c.what;
    EXPECT_EQ(request->site, Node(kHome)) << c.what;
    ASSERT_EQ(request->OfferUnit(Node(kSettler)), 1) << c.what;
    EXPECT_EQ(FindThing(kSettler)->container, kNoThing) << c.what;
    auto* found = dynamic_cast<FoundColonyGoal*>(FindChildGoal(daughter, 4));
    ASSERT_NE(found, nullptr) << c.what;
    auto* travel = dynamic_cast<UnitGoal*>(FindChildGoal(found, 3));
    ASSERT_NE(travel, nullptr) << c.what;
    EXPECT_EQ(travel->unit, Node(kSettler)) << c.what;
    // When no home-land site is known, the root is asked once with the colony's cell, and its
    // island answer becomes the site.
    if (c.asksThePlanner) {
      EXPECT_EQ(root->asked, std::vector<PackedCell>{PackCell(30, 20)}) << c.what;
      EXPECT_EQ(found->siteCell, island) << c.what;
      continue;
    }
    EXPECT_TRUE(root->asked.empty()) << c.what;
    const PackedCell site = found->siteCell;
    // A site chosen on the home land must be reachable over land and rate at least 34.
    EXPECT_EQ(IsUnreachableOverLand(PackCell(30, 20), site), 0) << c.what;
    EXPECT_GE(RateSiteAt(0, site), 34) << c.what;
    // The settler walks there and founds; the daughter colony is done.
    PlayUntilHeard(root, 15);
    EXPECT_EQ(root->heard, (Legs_{{0, kGoalAchieved}})) << c.what;
    EXPECT_NE(OwnColonyAt(site), nullptr) << c.what;
  }
}

TEST_F(FoundingGoalsTest, TheGoalsOnlyTheFactoryBuilds) {
  struct Case {
    const char* what;
    int32_t type;
    int32_t childRole;
    int32_t childStatus;
    int32_t status;
    int32_t counter;   // the watch's
    bool asksExplorer;  // the follow-up attached an explorer request
  } cases[] = {
      {"watch: role 0 achieved starts waiting", 12, 0, kGoalAchieved, kGoalWorking, 2, false},
      {"watch: role 1 achieved", 12, 1, kGoalAchieved, kGoalAchieved, 0, false},
      {"watch: an ended child", 12, 0, kGoalEnded, kGoalEnded, 0, false},
      {"follow-up: role 1 achieved", 13, 1, kGoalAchieved, kGoalWorking, 0, true},
      {"follow-up: role 0 achieved", 13, 0, kGoalAchieved, kGoalWorking, 0, false},
      {"follow-up: an ended child", 13, 1, kGoalEnded, kGoalEnded, 0, false},
  };
  for (const Case& c : cases) {
    ForeignColonyWatchGoal watch;
    ExploreFollowUpGoal followUp;
    // Types 12 and 13 are the watch and the follow-up. Both are built on the stack, and
    // watch.counter is checked in every case; it stays 0 in the follow-up cases.
    AiGoal* goal = c.type == 12 ? static_cast<AiGoal*>(&watch) : &followUp;
    EXPECT_EQ(goal->GetType(), c.type);
    auto* child = PlanningTest::Attach(goal, new AiGoal(c.childRole));
    SetGoalStatus(child, c.childStatus);
    EXPECT_EQ(goal->status, c.status) << c.what;
    EXPECT_EQ(watch.counter, c.counter) << c.what;
    // Only the follow-up, after its role-1 child is achieved, attaches a role-2 explorer request
    // to discover.
    auto* request = dynamic_cast<OrderRequest*>(FindChildGoal(goal, 2));
    EXPECT_EQ(request != nullptr, c.asksExplorer) << c.what;
    if (request) {
      EXPECT_EQ(request->unitClass, kClassExplorer);
      EXPECT_EQ(request->action, kActExploreDiscover);
    }
  }
}

TEST_F(FoundingGoalsTest, TheWatchStopsWaitingOnceAForeignColonyIsSeen) {
  DrawWorld();
  RebuildAiNodeTrees(0, 0);
  ForeignColonyWatchGoal watch;
  // A waiting watch keeps counter 2, and Think returns 0, while no foreign colony is seen.
  watch.counter = 2;
  EXPECT_EQ(watch.Think(1), 0);
  EXPECT_EQ(watch.counter, 2);
  // Seat 1's colony at (44, 25) lies on the seen home land. After the rebuild, Think returns 1 and
  // clears the counter, and a later Think returns 0 again.
  ColonyAt(700, 44, 25, 1);
  RebuildAiNodeTrees(0, 0);
  EXPECT_EQ(watch.Think(3), 1);
  EXPECT_EQ(watch.counter, 0);
  EXPECT_EQ(watch.Think(4), 0);
}

}  // namespace
