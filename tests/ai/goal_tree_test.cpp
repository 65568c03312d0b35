// The goal tree: the status machine and who hears of a change, priority inheritance, the
// prunes, the walks, the goal classes' empty state, and the unit orders' hold on their nodes.
#include "ai/goal_tree.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/goal_classes.h"
#include "ai/root_goals.h"
#include "tests/ai/world_model_fixture.h"

namespace {

// A goal that logs what it hears and does what a case asks; without a reaction it reacts as
// every goal does by default.
class Probe : public AiGoal {
 public:
  using React = std::function<void(Probe*, AiGoal*, int32_t)>;
  Probe(std::string name, std::vector<std::string>* log, React react = {})
      : name(std::move(name)), log(log), react(std::move(react)) {}
  // Logs "<parent> hears <child> <status>" with the status as a number, then runs the case's
  // reaction or the base reaction. The child is cast to Probe for its name, so any child whose
  // status reaches this point must be a Probe.
  void OnChildStatus(AiGoal* child, int32_t s) override {
    log->push_back(name + " hears " + static_cast<Probe*>(child)->name + " " + std::to_string(s));
    if (react)
      react(this, child, s);
    else
      AiGoal::OnChildStatus(child, s);
  }
  // Logs before the base Think runs, so a parent's line comes before its children's lines. onThink
  // runs in between and can change the tree or this goal's status before the walk goes on.
  int32_t Think(int32_t pass) override {
    log->push_back(name + " thinks");
    if (onThink) onThink(this);
    return AiGoal::Think(pass);
  }
  std::string name;
  std::vector<std::string>* log;
  React react;
  std::function<void(Probe*)> onThink;
};

// TearDown destroys the forest, so each test starts with RootGoals empty. The log_ member collects
// lines from every Probe the fixture makes.
class GoalTreeTest : public ::testing::Test {
 protected:
  void TearDown() override { DestroyRootGoals(); }
  // Without a parent the Probe is linked nowhere; only Root puts a goal on RootGoals.
  Probe* Make(const std::string& name, AiGoal* parent = nullptr, Probe::React react = {}) {
    auto* p = new Probe(name, &log_, std::move(react));
    if (parent) AttachChild(parent, p);
    return p;
  }
  // A root owned by RootGoals.
  Probe* Root(const std::string& name, Probe::React react = {}) {
    // The list stores the goal pointer as an intptr_t value, which is why the walks below cast
    // n->value back to a goal.
    Probe* p = Make(name, nullptr, std::move(react));
    ListPushBack(&RootGoals(), reinterpret_cast<intptr_t>(p));
    return p;
  }
  // Follows FirstChild/Next over every linked child, Removed ones included;
  // FindChildGoalSkipsRemoved relies on this to see that a removed child stays in the list.
  static std::vector<std::string> Names(AiGoal* goal) {
    std::vector<std::string> out;
    for (AiGoal* c = goal->FirstChild(); c; c = c->Next())
      out.push_back(static_cast<Probe*>(c)->name);
    return out;
  }
  std::vector<std::string> log_;
};

TEST_F(GoalTreeTest, OnlyEndedAndAchievedAreTold) {
  // One fresh root and child for each status from Working to Waiting. The root's empty reaction
  // keeps it from changing, so the log shows only what reached it.
  for (int32_t s = kGoalWorking; s <= kGoalWaiting; ++s) {
    log_.clear();
    Probe* parent = Root("p", [](Probe*, AiGoal*, int32_t) {});
    Probe* child = Make("c", parent);
    SetGoalStatus(child, s);
    SetGoalStatus(child, s);  // the same status again tells nobody
    EXPECT_EQ(child->status, s);
    const bool told = s == kGoalEnded || s == kGoalAchieved;
    // Only Ended and Achieved are reported to the parent; every other status gives an empty log.
    EXPECT_EQ(log_, told ? std::vector<std::string>{"p hears c " + std::to_string(s)}
                         : std::vector<std::string>{})
        << s;
    // Clears the forest between statuses; TearDown handles the last one.
    DestroyRootGoals();
  }
}

// Achieved leaves the parent Working, while Ended ends the parent too and passes up one more
// level. The log's numbers show Achieved as 4 and Ended as 3. The top's empty reaction stops the
// chain there.
TEST_F(GoalTreeTest, EndedChildEndsItsParentByDefault) {
  Probe* top = Root("top", [](Probe*, AiGoal*, int32_t) {});
  Probe* mid = Make("mid", top);
  Probe* leaf = Make("leaf", mid);
  SetGoalStatus(leaf, kGoalAchieved);
  EXPECT_EQ(mid->status, kGoalWorking);
  Probe* leaf2 = Make("leaf2", mid);
  SetGoalStatus(leaf2, kGoalEnded);
  EXPECT_EQ(mid->status, kGoalEnded);
  EXPECT_EQ(log_, (std::vector<std::string>{"mid hears leaf 4", "mid hears leaf2 3",
                                            "top hears mid 3"}));
}

// -1 means inherit from the parent; a root with -1 has nothing above it and gets 0. Any other
// value below zero gives 0 rather than inheriting, as the -7 cases show for a root and for a child
// of the planner.
TEST_F(GoalTreeTest, Priorities) {
  struct Case {
    const char* what;
    // -2 is only this table's marker for no parent; no goal is given it.
    int32_t parentPriority;  // -2: no parent
    int32_t own;
    int32_t expected;
  } cases[] = {
      {"a root with -1", -2, -1, 0},
      {"a root with its own", -2, 40, 40},
      {"a root below zero", -2, -7, 0},
      {"a child of the planner", kPlannerPriority, -1, 85},
      {"a child with its own below zero", kPlannerPriority, -7, 0},
      {"a child of the standing requests", kStandingPriority, -1, 15},
      {"a child of a root with -1", -1, -1, 0},
  };
  for (const Case& c : cases) {
    // With a parent, the root is "p" and "g" is its child; otherwise "g" is the root itself.
    Probe* parent = c.parentPriority == -2 ? nullptr : Root("p");
    if (parent) parent->priority = c.parentPriority;
    Probe* goal = parent ? Make("g", parent) : Root("g");
    goal->priority = c.own;
    EXPECT_EQ(goal->GetPriority(), c.expected) << c.what;
    DestroyRootGoals();
  }
  // A goal of priority 95 below the planner: its children inherit 95, not 85.
  ASSERT_EQ(CreateRootGoals(), 1);
  // The planner is the first root, as CreateRootGoalsKeepsAFilledForest shows with priority 85.
  auto* planner = reinterpret_cast<AiGoal*>(RootGoals().head->value);
  Probe* landing = Make("landing", planner);
  landing->priority = 95;
  // Inheritance climbs more than one level: deep has -1, step has -1, landing has 95, so deep
  // resolves to 95.
  Probe* deep = Make("deep", Make("step", landing));
  EXPECT_EQ(deep->GetPriority(), 95);
  EXPECT_EQ(Make("other", planner)->GetPriority(), 85);
}

TEST_F(GoalTreeTest, ReactivatedChildSurvivesThePrune) {
  // The parent's reaction sets the ended child back to Active, so the prune finds it working and
  // keeps it.
  Probe* parent = Root("p", [](Probe*, AiGoal* child, int32_t) {
    SetGoalStatus(child, kGoalActive);
  });
  Probe* child = Make("c", parent);
  // The status is set directly rather than through SetGoalStatus, so the parent hears nothing; the
  // prune still takes the achieved child away.
  Make("done", parent)->status = kGoalAchieved;
  SetGoalStatus(child, kGoalEnded);
  EXPECT_EQ(child->status, kGoalActive);
  EXPECT_EQ(PruneRootGoals(), 0);
  EXPECT_EQ(Names(parent), std::vector<std::string>{"c"});
}

// A deep AbortAsked leaf is turned to Ended by the prune and unlinked. Its parent "mid" ends by
// default, which the top hears, and it is only unlinked on the next prune. The first prune returns
// 1 and the second returns 0.
TEST_F(GoalTreeTest, AbortAskedDeepInTheTree) {
  Probe* top = Root("top", [](Probe*, AiGoal*, int32_t) {});
  Probe* mid = Make("mid", top);
  Make("keep", top);
  Probe* leaf = Make("leaf", mid);
  Make("sibling", mid);
  leaf->status = kGoalAbortAsked;
  EXPECT_EQ(PruneRootGoals(), 1);
  // The leaf ended and went; its parent heard it, ended too and waits for the next prune.
  EXPECT_EQ(log_, (std::vector<std::string>{"mid hears leaf 3", "top hears mid 3"}));
  EXPECT_EQ(mid->status, kGoalEnded);
  EXPECT_EQ(Names(mid), std::vector<std::string>{"sibling"});
  EXPECT_EQ(Names(top), (std::vector<std::string>{"mid", "keep"}));
  EXPECT_EQ(PruneRootGoals(), 0);
  EXPECT_EQ(Names(top), std::vector<std::string>{"keep"});
}

// An AbortAsked root is neither ended nor unlinked by the prune, and it keeps its child. Ended,
// Achieved and Removed roots are dropped from RootGoals, and the working root stays.
TEST_F(GoalTreeTest, RootsOfThePrune) {
  Probe* aborting = Root("aborting");
  Make("child", aborting);
  aborting->status = kGoalAbortAsked;
  Root("ended")->status = kGoalEnded;
  Root("achieved")->status = kGoalAchieved;
  Root("removed")->status = kGoalRemoved;
  Root("working");
  EXPECT_EQ(PruneRootGoals(), 0);
  std::vector<std::string> left;
  for (ListNode* n = RootGoals().head; n; n = n->next)
    left.push_back(reinterpret_cast<Probe*>(n->value)->name);
  EXPECT_EQ(left, (std::vector<std::string>{"aborting", "working"}));
  EXPECT_EQ(aborting->status, kGoalAbortAsked);
  EXPECT_EQ(Names(aborting), std::vector<std::string>{"child"});
}

// MarkRemoved hides a child from FindChildGoal, which returns the next child of that role or null,
// and it tells nobody. DetachChild takes the child out of the list, clears its parent and returns
// it.
TEST_F(GoalTreeTest, FindChildGoalSkipsRemoved) {
  Probe* parent = Root("p");
  Probe* a = Make("a", parent);
  a->role = 1;
  Make("b", parent)->role = 2;
  Probe* c = Make("c", parent);
  c->role = 1;
  MarkRemoved(parent, a);
  EXPECT_EQ(FindChildGoal(parent, 1), c);
  MarkRemoved(parent, c);
  EXPECT_EQ(FindChildGoal(parent, 1), nullptr);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(DetachChild(parent, c), c);
  EXPECT_EQ(c->parent, nullptr);
  EXPECT_EQ(Names(parent), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ListCount(parent->children), 2);
  // A detached child belongs to no tree, so the test deletes it itself.
  delete c;
}

// One Think walk skips the Removed child and reaches "late", which was attached while the walk was
// running. The Working check lets first attach only one late child.
TEST_F(GoalTreeTest, WalksVisitChildrenAttachedOnTheWay) {
  Probe* parent = Root("p");
  Probe* first = Make("first", parent);
  Make("removed", parent)->status = kGoalRemoved;
  first->onThink = [this, parent](Probe* self) {
    if (self->status == kGoalWorking) Make("late", parent);
    self->status = kGoalActive;
  };
  parent->Think(1);
  EXPECT_EQ(log_, (std::vector<std::string>{"p thinks", "first thinks", "late thinks"}));
}

// The roots are the planner (type 15, priority 85) and then the standing requests (type 14,
// priority 15). A second call returns 1 and keeps the same head and two roots.
TEST_F(GoalTreeTest, CreateRootGoalsKeepsAFilledForest) {
  ASSERT_EQ(CreateRootGoals(), 1);
  std::vector<std::pair<int32_t, int32_t>> roots;
  for (ListNode* n = RootGoals().head; n; n = n->next) {
    auto* g = reinterpret_cast<AiGoal*>(n->value);
    roots.push_back({g->GetType(), g->GetPriority()});
  }
  EXPECT_EQ(roots, (std::vector<std::pair<int32_t, int32_t>>{{15, 85}, {14, 15}}));
  ListNode* head = RootGoals().head;
  EXPECT_EQ(CreateRootGoals(), 1);
  EXPECT_EQ(RootGoals().head, head);
  EXPECT_EQ(ListLength(&RootGoals()), 2);
}

// Each default-built goal starts with role 0, Working status, priority -1 and no children. The
// type numbers follow the order of construction and skip 1, 18 and 22.
TEST_F(GoalTreeTest, EmptyGoalsOfEveryType) {
  std::vector<std::unique_ptr<AiGoal>> goals;
  goals.emplace_back(new ClassRequest);
  goals.emplace_back(new OrderRequest);
  goals.emplace_back(new CommitRequest);
  goals.emplace_back(new UnitOrder);
  goals.emplace_back(new TravelGoal);
  goals.emplace_back(new CoastSearchGoal);
  goals.emplace_back(new LandingGoal);
  goals.emplace_back(new FoundColonyGoal);
  goals.emplace_back(new ExpeditionGoal);
  goals.emplace_back(new DaughterColonyGoal);
  goals.emplace_back(new ForeignColonyWatchGoal);
  goals.emplace_back(new ExploreFollowUpGoal);
  goals.emplace_back(new StandingRequests);
  goals.emplace_back(new StrategicPlanner);
  goals.emplace_back(new RaidGoal);
  goals.emplace_back(new AttackGoal);
  goals.emplace_back(new MusterGoal);
  goals.emplace_back(new EscortGoal);
  goals.emplace_back(new ScoutVoyageGoal);
  goals.emplace_back(new InvasionGoal);
  goals.emplace_back(new SeaTransferGoal);
  std::vector<int32_t> types;
  for (const auto& g : goals) {
    types.push_back(g->GetType());
    EXPECT_EQ(g->role, 0);
    EXPECT_EQ(g->status, kGoalWorking);
    EXPECT_EQ(g->priority, -1);
    EXPECT_EQ(g->children, nullptr);
  }
  EXPECT_EQ(types, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                         19, 20, 21, 23, 24}));
  // Index 13 is the StrategicPlanner and index 2 is the CommitRequest, by the emplace order above.
  auto* planner = static_cast<StrategicPlanner*>(goals[13].get());
  for (const SiteSlot& s : planner->slots) {
    EXPECT_EQ(s.cell, NoCell);
    EXPECT_EQ(s.state, 0);
  }
  auto* commit = static_cast<CommitRequest*>(goals[2].get());
  EXPECT_EQ(commit->IsFixed(), 1);
  EXPECT_EQ(commit->FixedCount(), 1);
  EXPECT_EQ(commit->action, kActCommitted);
  EXPECT_EQ(static_cast<ClassRequest*>(goals[0].get())->IsFixed(), 0);
}

// On a default DaughterColonyGoal, SiteLost turns the goal Active and its parent hears nothing.
TEST_F(GoalTreeTest, SiteLost) {
  SiteGoal* plain = new DaughterColonyGoal;
  Probe* parent = Root("p", [](Probe*, AiGoal*, int32_t) {});
  AttachChild(parent, plain);
  plain->SiteLost();
  EXPECT_EQ(plain->status, kGoalActive);
  EXPECT_TRUE(log_.empty());
}

// ---- unit orders and the world model ----

class UnitOrderTest : public WorldModelTest {};

// An order built on a unit node becomes Active, takes the target cell and becomes the node's
// currentGoal. A later order takes the node over. Deleting the older order leaves the node with
// the newer one, and deleting the current order frees the node.
TEST_F(UnitOrderTest, OrdersHoldTheirUnitNode) {
  Soldier(100, 20, 20);
  ShipAt(110, 21, 20);
  RebuildAiNodeTrees(0, 0);
  AiUnitNode* n = OwnUnitNode(100);
  auto* first = new UnitOrder(1, n, kActMoveTo, PackCell(30, 30));
  EXPECT_EQ(first->status, kGoalActive);
  EXPECT_EQ(first->cell, PackCell(30, 30));
  EXPECT_EQ(n->currentGoal, first);
  EXPECT_FALSE(IsUnitNodeFree(n));
  AiNode* ship = FindNodeById(OwnRootNode(), 110);
  auto* second = new UnitOrder(2, n, kActJoin, ship);
  // A join order takes its cell from the target node.
  EXPECT_EQ(second->cell, NodeCell(ship));
  EXPECT_EQ(n->currentGoal, second);
  delete first;
  EXPECT_EQ(n->currentGoal, second);
  delete second;
  EXPECT_EQ(n->currentGoal, nullptr);
  EXPECT_TRUE(IsUnitNodeFree(n));

  // A muster holds its ship through the order and its passengers itself.
  auto* muster = new MusterGoal;
  muster->unit = ship;
  static_cast<AiUnitNode*>(ship)->currentGoal = muster;
  muster->passengers[0] = n;
  n->currentGoal = muster;
  EXPECT_EQ(muster->PassengerCount(), 1);
  delete muster;
  EXPECT_EQ(n->currentGoal, nullptr);
  EXPECT_EQ(static_cast<AiUnitNode*>(ship)->currentGoal, nullptr);
}

// Destroying the roots deletes orders at any depth, directly under the planner or under a muster,
// and frees their nodes. The test does this before ReleaseAiNodeTrees empties both node trees.
TEST_F(UnitOrderTest, GoalsGoBeforeNodes) {
  Soldier(100, 20, 20);
  Soldier(101, 20, 21);
  ShipAt(110, 21, 20);
  RebuildAiNodeTrees(0, 0);
  ASSERT_EQ(CreateRootGoals(), 1);
  auto* planner = reinterpret_cast<AiGoal*>(RootGoals().head->value);
  auto* muster = new MusterGoal;
  AttachChild(planner, muster);
  AttachChild(muster, new UnitOrder(1, OwnUnitNode(100), kActMoveTo, PackCell(3, 3)));
  AttachChild(planner, new UnitOrder(1, OwnUnitNode(101), kActMoveTo, PackCell(3, 3)));
  AttachChild(muster, new CommitRequest(2, kClassInfantry, kScopeAnywhere, nullptr, 0));
  DestroyRootGoals();
  EXPECT_EQ(RootGoals().head, nullptr);
  EXPECT_TRUE(IsUnitNodeFree(OwnUnitNode(100)));
  EXPECT_TRUE(IsUnitNodeFree(OwnUnitNode(101)));
  ReleaseAiNodeTrees();
  EXPECT_EQ(OwnRootNode()->firstChild, nullptr);
  EXPECT_EQ(ForeignRootNode()->firstChild, nullptr);
}

}  // namespace
