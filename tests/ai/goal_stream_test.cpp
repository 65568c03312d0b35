// The goal section of the saved state: every class's record, the forest's shape, the cut of a
// forest that does not fit, the rules for references that no longer name a node, and streams
// that no machine of ours wrote.
#include "ai/goal_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/model_state.h"
#include "ai/goal_classes.h"
#include "ai/root_goals.h"
#include "engine/byte_order.h"
#include "tests/ai/world_model_fixture.h"

namespace {

// Buffer size for every save in these tests; the overflow test derives where the forest is cut
// from this number.
constexpr uint32_t kLimit = 7500;
// Bytes in a record head: the type byte at offset 0, then role at 1, status at 5 and priority at
// 9, each four bytes little-endian, so 1 + 4 + 4 + 4 = 13.
constexpr int32_t kHeadSize = 13;
// The two riders are placed inside the ship, and the soldier is not, which the muster cases rely
// on; the setup asserts that kForeign is found under the foreign root.
constexpr ThingId kSoldier = 10, kShip = 20, kRider1 = 21, kRider2 = 22, kForeign = 30;
constexpr ThingId kGone = 999;  // names no node

// Lets unique_ptr dispose of goals with plain delete. Deleting a loaded goal also releases the
// units it claimed, as the currentGoal checks after loaded_.clear() show.
struct DeleteGoal {
  void operator()(AiGoal* g) const { delete g; }
};
using GoalPtr = std::unique_ptr<AiGoal, DeleteGoal>;

class GoalStreamTest : public WorldModelTest {
 protected:
  // Rebuilds the node trees after placing the units, so that Own and Foreign can find them. gone_
  // carries an id that is in neither tree, so any goal pointing at it saves an id that loading
  // cannot resolve.
  void SetUp() override {
    WorldModelTest::SetUp();
    Soldier(kSoldier, 5, 5);
    ShipAt(kShip, 8, 8);
    UnitIn(kRider1, kClassInfantry, kShip);
    UnitIn(kRider2, kClassInfantry, kShip);
    Soldier(kForeign, 20, 20, 1);
    See(0, 20, 20);
    RebuildAiNodeTrees(0, 0);
    ASSERT_NE(FindNodeById(ForeignRootNode(), kForeign), nullptr);
    gone_.thingId = kGone;
  }
  // loaded_ is cleared before the base teardown, so the loaded goals are deleted and drop their
  // unit claims while the world model they point into still exists.
  void TearDown() override {
    loaded_.clear();
    WorldModelTest::TearDown();
  }

  static AiNode* Own(ThingId id) { return FindNodeById(OwnRootNode(), id); }
  static AiNode* Foreign(ThingId id) { return FindNodeById(ForeignRootNode(), id); }

  // The tree's bytes in a buffer of the usual limit.
  static std::vector<uint8_t> Encode(AiGoal* goal) {
    // The buffer is zeroed and has the full limit; s.cursor after the save marks how far the
    // writer got.
    std::vector<uint8_t> buffer(kLimit, 0);
    AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
    SaveGoalTree(goal, &s);
    // Trims to the bytes written: the record plus its two-byte child count. A childless
    // ClassRequest gives 31 + 2 = 33 bytes.
    buffer.resize(s.cursor);
    return buffer;
  }
  // The tree read back from bytes; owned by the test.
  AiGoal* Decode(std::vector<uint8_t> bytes) {
    AiStream s = OpenAiStream(bytes.data(), uint32_t(bytes.size()), 2);
    AiGoal* g = LoadGoalTree(&s);
    if (g) loaded_.emplace_back(g);
    return g;
  }

  AiNode gone_;
  std::vector<GoalPtr> loaded_;
};

// The defaults (role 7, active, priority 40) all lie inside the ranges the loader accepts, so a
// round trip should keep them unchanged.
template <class T>
T* Filled(int32_t role = 7, int32_t status = kGoalActive, int32_t priority = 40) {
  T* g = new T;
  g->role = role;
  g->status = status;
  g->priority = priority;
  return g;
}

void FillUnitPart(UnitGoal* g, AiNode* unit, int32_t action, AiNode* target, PackedCell cell) {
  g->unit = unit;
  g->action = action;
  g->target = target;
  g->cell = cell;
}

// Every class: the record's size, and the bytes written again after reading are the same.
TEST_F(GoalStreamTest, EveryClassRecordRoundTrips) {
  AiNode* soldier = Own(kSoldier);
  AiNode* ship = Own(kShip);
  AiNode* foreign = Foreign(kForeign);
  const PackedCell cell = PackCell(12, 34);
  // type is the byte the save writes first. recordSize is the record without the trailing two-byte
  // child count, which therefore sits at offset recordSize.
  struct Case {
    int32_t type;
    int32_t recordSize;
    std::function<AiGoal*()> make;
  };
  // The list has no types 0, 1, 18 or 22; HostileRecords checks that CreateGoalOfType returns null
  // for these.
  const std::vector<Case> cases = {
      {2, 31, [&] {
         auto* g = Filled<ClassRequest>();
         g->unitClass = 4, g->minimumLevel = 2, g->scope = kScopeSite, g->site = ship;
         return g;
       }},
      {3, 43, [&] {
         auto* g = Filled<OrderRequest>();
         // A non-zero reserved field must survive too, since the re-encoded bytes are compared in
         // full.
         g->unitClass = 3, g->action = kActDestroy, g->target = foreign, g->reserved[1] = 9;
         return g;
       }},
      {4, 43, [&] {
         auto* g = Filled<CommitRequest>();
         g->unitClass = 6, g->scope = kScopeSite, g->site = soldier;
         return g;
       }},
      {5, 29, [&] {
         auto* g = Filled<UnitOrder>();
         FillUnitPart(g, soldier, kActMoveTo, nullptr, cell);
         return g;
       }},
      {6, 29, [&] {
         auto* g = Filled<TravelGoal>();
         FillUnitPart(g, soldier, kActJoin, ship, cell);
         return g;
       }},
      {7, 33, [&] {
         auto* g = Filled<CoastSearchGoal>();
         FillUnitPart(g, ship, kActMoveTo, nullptr, cell);
         g->searchSide = kSideForward;
         return g;
       }},
      {8, 13, [&] { return Filled<LandingGoal>(); }},
      {9, 17, [&] {
         auto* g = Filled<FoundColonyGoal>();
         g->siteCell = cell;
         return g;
       }},
      {10, 27, [&] {
         auto* g = Filled<ExpeditionGoal>();
         // A large turn number and a negative-free counter both have to come back unchanged for
         // the re-encode to match.
         g->counter = 3, g->startTurn = 65000, g->colonyCell = cell, g->settler = soldier;
         return g;
       }},
      {11, 17, [&] {
         auto* g = Filled<DaughterColonyGoal>();
         g->site = ship;
         return g;
       }},
      {12, 17, [&] {
         auto* g = Filled<ForeignColonyWatchGoal>();
         // A negative counter must survive the trip.
         g->counter = -4;
         return g;
       }},
      {13, 13, [&] { return Filled<ExploreFollowUpGoal>(); }},
      {14, 13, [&] { return Filled<StandingRequests>(-1, kGoalWorking, 15); }},
      {15, 137, [&] {
         auto* g = Filled<StrategicPlanner>();
         g->homeCell = cell;
         // Both the first slot and slot 19 are filled, so the whole slot area has to be written
         // and read back in place.
         g->slots[0] = {PackCell(1, 2), 1};
         g->slots[19] = {PackCell(90, 91), -3};
         return g;
       }},
      {16, 25, [&] {
         auto* g = Filled<RaidGoal>();
         g->home = soldier, g->target = foreign, g->captureFlag = 1;
         return g;
       }},
      {17, 33, [&] {
         auto* g = Filled<AttackGoal>();
         FillUnitPart(g, soldier, kActDestroy, foreign, cell);
         g->attackTurn = -7, g->attackKindFlag = 1;
         return g;
       }},
      {19, 51, [&] {
         auto* g = Filled<MusterGoal>();
         FillUnitPart(g, ship, kActCommitted, nullptr, cell);
         g->site = soldier;
         g->troopSizes[0] = 2, g->troopSizes[3] = 5;
         g->passengers[0] = Own(kRider1), g->passengers[1] = Own(kRider2);
         return g;
       }},
      {20, 21, [&] {
         auto* g = Filled<EscortGoal>();
         g->home = ship;
         return g;
       }},
      {21, 31, [&] {
         auto* g = Filled<ScoutVoyageGoal>();
         FillUnitPart(g, ship, kActExploreAround, nullptr, cell);
         g->phase = 2;
         return g;
       }},
      {23, 29, [&] {
         auto* g = Filled<InvasionGoal>();
         // The strength value needs more than 16 bits. This record is four bytes longer than the
         // raid record, whose other fields it fills the same way.
         g->home = soldier, g->target = foreign, g->captureFlag = 1, g->totalStrength = 123456;
         return g;
       }},
      {24, 37, [&] {
         auto* g = Filled<SeaTransferGoal>();
         FillUnitPart(g, soldier, kActNone, nullptr, cell);
         g->pickupCell = PackCell(3, 4), g->landingCell = PackCell(5, 6);
         return g;
       }},
  };
  // For each class the test checks the record size, the type byte, role at 1, priority at 9 and a
  // zero child count. It then decodes and re-encodes; equal bytes mean that every field,
  // references included, came back.
  for (const Case& c : cases) {
    GoalPtr original(c.make());
    const std::vector<uint8_t> bytes = Encode(original.get());
    ASSERT_EQ(bytes.size(), size_t(c.recordSize + 2)) << "type " << c.type;
    EXPECT_EQ(bytes[0], c.type);
    EXPECT_EQ(GetLeS32(bytes.data() + 1), original->role);
    EXPECT_EQ(GetLeS32(bytes.data() + 9), original->priority);
    EXPECT_EQ(GetLe16(bytes.data() + c.recordSize), 0) << "child count, type " << c.type;
    AiGoal* back = Decode(bytes);
    ASSERT_NE(back, nullptr) << "type " << c.type;
    EXPECT_EQ(back->GetType(), c.type);
    EXPECT_EQ(back->status, original->status) << "type " << c.type;
    EXPECT_EQ(Encode(back), bytes) << "type " << c.type;
    loaded_.clear();  // releases the units the orders claimed
  }
}

// The fields sit where the record's layout puts them.
TEST_F(GoalStreamTest, RecordLayouts) {
  // OrderRequest layout after the 13-byte head: kind at 13, class at 17, level at 21, a two-byte
  // scope at 25, site id at 27, action at 31, target id at 39. That ends at 39 + 4 = 43, the size
  // in the round trip.
  auto* order = Filled<OrderRequest>(1, kGoalActive, 30);
  order->kind = 3, order->unitClass = 5, order->minimumLevel = 2, order->scope = kScopeSite;
  order->site = Own(kShip), order->action = kActDestroy, order->target = Foreign(kForeign);
  GoalPtr keep(order);
  std::vector<uint8_t> b = Encode(order);
  EXPECT_EQ(GetLeS32(b.data() + 13), 3);
  EXPECT_EQ(GetLeS32(b.data() + 17), 5);
  EXPECT_EQ(GetLeS32(b.data() + 21), 2);
  EXPECT_EQ(GetLeS16(b.data() + 25), kScopeSite);
  EXPECT_EQ(GetLeS32(b.data() + 27), kShip);
  EXPECT_EQ(GetLeS32(b.data() + 31), kActDestroy);
  EXPECT_EQ(GetLeS32(b.data() + 35), 0);
  EXPECT_EQ(GetLeS32(b.data() + 39), kForeign);

  // Muster layout: unit at 13, action at 17, target at 21, cell at 25, site at 29, then four
  // two-byte troop sizes from 33, so index 1 is at 35. The passenger count sits at 41 and the ids
  // start at 43. With two passengers that is 43 + 2·4 = 51.
  auto* muster = Filled<MusterGoal>();
  FillUnitPart(muster, Own(kShip), kActCommitted, nullptr, PackCell(8, 8));
  muster->troopSizes[1] = 6;
  muster->passengers[0] = Own(kRider2);
  // Resetting deletes the order before the muster takes its place.
  keep.reset(muster);
  b = Encode(muster);
  EXPECT_EQ(GetLeS32(b.data() + 13), kShip);
  EXPECT_EQ(GetLeS32(b.data() + 17), kActCommitted);
  // A null reference is written as id -1.
  EXPECT_EQ(GetLeS32(b.data() + 21), -1);  // no target
  EXPECT_EQ(GetLeS32(b.data() + 25), int32_t(PackCell(8, 8)));
  EXPECT_EQ(GetLeS32(b.data() + 29), -1);  // no site
  EXPECT_EQ(GetLeS16(b.data() + 35), 6);
  EXPECT_EQ(GetLeS16(b.data() + 41), 1);
  EXPECT_EQ(GetLeS32(b.data() + 43), kRider2);
}

TEST_F(GoalStreamTest, WorkInProgressReadsBackActive) {
  // Order-issued and waiting come back active. Held, ended and abort-asked are kept as saved.
  for (int32_t status : {kGoalOrderIssued, kGoalWaiting, kGoalHeld, kGoalEnded, kGoalAbortAsked}) {
    GoalPtr g(Filled<ExploreFollowUpGoal>(0, status));
    const int32_t expected =
        status == kGoalOrderIssued || status == kGoalWaiting ? kGoalActive : status;
    EXPECT_EQ(Decode(Encode(g.get()))->status, expected) << status;
  }
}

TEST_F(GoalStreamTest, TwoRootsSaveThePlannerAndLoadAFreshStandingRoot) {
  // A turn after the first: the planner reads the map instead of planning the first landing.
  SetTurnNumber(2);
  // Two roots are made here: the planner at the head, then the standing-requests root.
  ASSERT_EQ(CreateRootGoals(), 1);
  auto* planner = reinterpret_cast<StrategicPlanner*>(RootGoals().head->value);
  planner->homeCell = PackCell(5, 5);
  AttachChild(planner, Filled<ForeignColonyWatchGoal>(3));
  AttachChild(reinterpret_cast<AiGoal*>(RootGoals().head->next->value),
              Filled<ExploreFollowUpGoal>(9));
  std::vector<uint8_t> buffer(kLimit, 0);
  AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
  // SaveGoals returns 0 here.
  EXPECT_EQ(SaveGoals(&s), 0);
  // The leading count is the number of roots minus one: 1 for two roots, 0 for one, and 0xffff for
  // none, since -1 is stored in 16 bits.
  EXPECT_EQ(GetLe16(buffer.data()), 1);
  EXPECT_EQ(buffer[2], 15);
  // 2 for the count, 137 for the planner, 2 for its child count, 17 for the watch goal and 2 for
  // its child count, 160 in all. The standing root's child is not in the bytes.
  EXPECT_EQ(s.count, 2u + 137 + 2 + 17 + 2);  // the planner's tree only
  DestroyRootGoals();

  // Only the bytes the save produced are offered to the loader.
  AiStream in = OpenAiStream(buffer.data(), s.count, 2);
  LoadGoals(&in);
  ASSERT_EQ(ListCount(RootGoals().head), 2);
  auto* first = reinterpret_cast<AiGoal*>(RootGoals().head->value);
  auto* second = reinterpret_cast<AiGoal*>(RootGoals().head->next->value);
  // The loader rebuilds both roots: the planner from the bytes, with its child and home cell, and
  // a new standing root after it, each with its fixed priority.
  EXPECT_EQ(first->GetType(), 15);
  EXPECT_EQ(static_cast<StrategicPlanner*>(first)->homeCell, PackCell(5, 5));
  EXPECT_EQ(first->priority, kPlannerPriority);
  ASSERT_NE(first->FirstChild(), nullptr);
  EXPECT_EQ(first->FirstChild()->role, 3);
  EXPECT_EQ(second->GetType(), 14);
  EXPECT_EQ(second->priority, kStandingPriority);
}

TEST_F(GoalStreamTest, ASingleRootWritesCountZeroAndLoadsNothing) {
  // With only one root the planner record is still written, as the type byte at offset 2 shows,
  // but the count of 0 tells the loader to read nothing more.
  AppendRootGoal(Filled<StrategicPlanner>());
  std::vector<uint8_t> buffer(kLimit, 0);
  AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
  SaveGoals(&s);
  EXPECT_EQ(GetLe16(buffer.data()), 0);
  EXPECT_EQ(buffer[2], 15);
  EXPECT_EQ(s.count, 2u + 137 + 2);
  DestroyRootGoals();
  AiStream in = OpenAiStream(buffer.data(), s.count, 2);
  LoadGoals(&in);
  EXPECT_EQ(RootGoals().head, nullptr);
  // The loader consumed just the two count bytes and built no roots.
  EXPECT_EQ(in.count, 2u);

  // No roots at all: the count reads 65535, and the empty rest loads nothing.
  std::vector<uint8_t> none(kLimit, 0);
  AiStream empty = OpenAiStream(none.data(), kLimit, 2);
  SaveGoals(&empty);
  EXPECT_EQ(GetLe16(none.data()), 0xffff);
  AiStream back = OpenAiStream(none.data(), empty.count, 2);
  LoadGoals(&back);
  EXPECT_EQ(RootGoals().head, nullptr);
}

// A forest larger than the buffer is cut before the first goal that does not fit, the rest is
// zero, and the last child read is asked to abort.
TEST_F(GoalStreamTest, AnOverflowingForestIsCutAtAGoalBoundary) {
  // 300 ClassRequest children of 33 bytes each (31 + 2) come to 9900 bytes, which cannot fit in
  // 7500.
  constexpr int32_t kChildren = 300, kChildTree = 31 + 2;
  auto* planner = Filled<StrategicPlanner>();
  for (int32_t i = 0; i < kChildren; ++i) {
    auto* request = Filled<ClassRequest>(i);
    request->unitClass = i % kUnitClassCount;
    AttachChild(planner, request);
  }
  AppendRootGoal(planner);
  AppendRootGoal(NewStandingRequestsRoot());
  // Filling with 0xcc means a zero tail can only have been written by the save.
  std::vector<uint8_t> buffer(kLimit, 0xcc);
  AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
  SaveGoals(&s);
  // count keeps growing to the full size of the forest even though the bytes stop at the buffer.
  EXPECT_GT(s.count, kLimit);
  const uint32_t firstChild = 2 + 137 + 2;
  // With these numbers, (7500 − 1 − 2 − 141) / 33 = 222 children fit, so the cut falls at 141 +
  // 222·33 = 7467. A 223rd child would end exactly at 7500, yet it is expected to be dropped
  // because three bytes are held back.
  const int32_t fitting = int32_t((kLimit - 1 - 2 - firstChild) / kChildTree);
  const uint32_t cut = firstChild + uint32_t(fitting) * kChildTree;
  // The planner's child count still reads 300, so the loader must stop when the children run out
  // rather than trust the count.
  EXPECT_EQ(GetLe16(buffer.data() + firstChild - 2), kChildren);
  // Type byte 2 of the last ClassRequest kept, 33 bytes before the cut.
  EXPECT_EQ(buffer[cut - kChildTree], 2);  // the last child kept
  for (uint32_t i = cut; i < kLimit; ++i) ASSERT_EQ(buffer[i], 0) << i;
  DestroyRootGoals();

  // The full buffer, zero tail included, is read. Expected: 222 children, all active except the
  // last, which is asked to abort, while the planner itself stays active.
  AiStream in = OpenAiStream(buffer.data(), kLimit, 2);
  LoadGoals(&in);
  ASSERT_NE(RootGoals().head, nullptr);
  auto* back = reinterpret_cast<AiGoal*>(RootGoals().head->value);
  EXPECT_EQ(ListCount(back->children), fitting);
  AiGoal* last = nullptr;
  for (AiGoal* c = back->FirstChild(); c; c = c->Next()) {
    if (c->Next()) {
      EXPECT_EQ(c->status, kGoalActive) << c->role;
    }
    last = c;
  }
  ASSERT_NE(last, nullptr);
  // Roles were the loop index, so the last child kept has role 221.
  EXPECT_EQ(last->role, fitting - 1);
  EXPECT_EQ(last->status, kGoalAbortAsked);
  EXPECT_EQ(back->status, kGoalActive);
}

// References that name no node any more.
TEST_F(GoalStreamTest, LostReferences) {
  // Each case saves a goal whose reference names gone_ (or a foreign node), loads it, and checks
  // the resulting status and the field that was set.
  AiNode* soldier = Own(kSoldier);
  AiNode* foreign = Foreign(kForeign);
  struct Case {
    const char* what;
    std::function<AiGoal*()> make;
    int32_t status;
    std::function<bool(AiGoal*)> check;
  };
  const std::vector<Case> cases = {
      {"order's unit",
       [&] {
         auto* g = Filled<UnitOrder>();
         FillUnitPart(g, &gone_, kActMoveTo, nullptr, 0);
         // A lost unit leaves the unit field null and asks the order to abort.
         return g;
       },
       kGoalAbortAsked, [](AiGoal* g) { return static_cast<UnitGoal*>(g)->unit == nullptr; }},
      {"travel's target",
       [&] {
         auto* g = Filled<TravelGoal>();
         FillUnitPart(g, soldier, kActJoin, &gone_, 0);
         return g;
       },
       kGoalAbortAsked,
       [&](AiGoal* g) {
         auto* u = static_cast<UnitGoal*>(g);
         return u->target == nullptr && u->unit == soldier;
       }},
      {"a foreign target is found",
       [&] {
         // A reference to the foreign tree is found on load, so the goal stays active.
         auto* g = Filled<TravelGoal>();
         FillUnitPart(g, soldier, kActDestroy, foreign, 0);
         return g;
       },
       kGoalActive, [&](AiGoal* g) { return static_cast<UnitGoal*>(g)->target == foreign; }},
      {"raid's home",
       [&] {
         auto* g = Filled<RaidGoal>();
         g->home = &gone_, g->target = foreign;
         return g;
       },
       kGoalAbortAsked, [&](AiGoal* g) { return static_cast<TargetGoal*>(g)->target == foreign; }},
      {"escort's foreign target",
       [&] {
         auto* g = Filled<EscortGoal>();
         g->home = soldier, g->target = &gone_;
         return g;
       },
       kGoalActive,
       [&](AiGoal* g) {
         // A lost escort target becomes null without asking to abort, and the home stays.
         return static_cast<TargetGoal*>(g)->target == nullptr &&
                static_cast<TargetGoal*>(g)->home == soldier;
       }},
      {"order request's target",
       [&] {
         auto* g = Filled<OrderRequest>();
         g->target = &gone_;
         return g;
       },
       kGoalAbortAsked, [](AiGoal* g) { return static_cast<OrderRequest*>(g)->target == nullptr; }},
      {"muster's site",
       [&] {
         auto* g = Filled<MusterGoal>();
         FillUnitPart(g, Own(kShip), kActCommitted, nullptr, 0);
         g->site = &gone_;
         return g;
       },
       kGoalAbortAsked, [](AiGoal* g) { return static_cast<MusterGoal*>(g)->site == nullptr; }},
      {"request's site",
       [&] {
         auto* g = Filled<ClassRequest>();
         g->scope = kScopeSite, g->site = &gone_;
         return g;
       },
       kGoalActive,
       [](AiGoal* g) {
         auto* r = static_cast<UnitRequest*>(g);
         return r->site == nullptr && r->scope == kScopeAnywhere;
       }},
      {"daughter colony's mother",
       [&] {
         auto* g = Filled<DaughterColonyGoal>(1, kGoalHeld);
         g->site = &gone_;
         return g;
       },
       kGoalActive, [](AiGoal* g) { return static_cast<SiteGoal*>(g)->site == nullptr; }},
      {"expedition's settler",
       [&] {
         auto* g = Filled<ExpeditionGoal>(1, kGoalHeld);
         g->settler = &gone_;
         return g;
       },
       kGoalHeld, [](AiGoal* g) { return static_cast<ExpeditionGoal*>(g)->settler == nullptr; }},
  };
  for (const Case& c : cases) {
    GoalPtr original(c.make());
    AiGoal* back = Decode(Encode(original.get()));
    ASSERT_NE(back, nullptr) << c.what;
    EXPECT_EQ(back->status, c.status) << c.what;
    EXPECT_TRUE(c.check(back)) << c.what;
    loaded_.clear();
  }
}

// A destroyed unit's order ends at the first prune, and its parent hears of it.
TEST_F(GoalStreamTest, AnOrderOfADestroyedUnitEndsAtThePrune) {
  auto* parent = Filled<ExploreFollowUpGoal>();
  auto* order = Filled<UnitOrder>();
  FillUnitPart(order, &gone_, kActMoveTo, nullptr, 0);
  AttachChild(parent, order);
  AppendRootGoal(parent);
  std::vector<uint8_t> buffer(kLimit, 0);
  AiStream s = OpenAiStream(buffer.data(), kLimit, 2);
  // The second root is added so that the root count is 1 and the first tree is saved; with a
  // single root nothing would load.
  AppendRootGoal(NewStandingRequestsRoot());
  SaveGoals(&s);
  DestroyRootGoals();
  AiStream in = OpenAiStream(buffer.data(), s.count, 2);
  LoadGoals(&in);
  auto* back = reinterpret_cast<AiGoal*>(RootGoals().head->value);
  // The loaded order has lost its unit, so it is asked to abort.
  EXPECT_EQ(back->FirstChild()->status, kGoalAbortAsked);
  // PruneRootGoals returns 1 here.
  EXPECT_EQ(PruneRootGoals(), 1);
  // The order is gone, and its end ended its parent by default.
  EXPECT_EQ(back->children, nullptr);
  EXPECT_EQ(back->status, kGoalEnded);
}

TEST_F(GoalStreamTest, TwoOrdersForOneUnitKeepTheFirst) {
  GoalPtr parent(Filled<ExploreFollowUpGoal>());
  for (int32_t role : {1, 2}) {
    auto* order = Filled<UnitOrder>(role);
    FillUnitPart(order, Own(kSoldier), kActMoveTo, nullptr, 0);
    AttachChild(parent.get(), order);
  }
  // The first order read claims the soldier. The second finds the unit already claimed and is
  // asked to abort.
  AiGoal* back = Decode(Encode(parent.get()));
  AiGoal* first = back->FirstChild();
  AiGoal* second = first->Next();
  EXPECT_EQ(OwnUnitNode(kSoldier)->currentGoal, first);
  EXPECT_EQ(first->status, kGoalActive);
  EXPECT_EQ(second->status, kGoalAbortAsked);
  loaded_.clear();
  // Deleting the loaded tree gives the soldier back.
  EXPECT_EQ(OwnUnitNode(kSoldier)->currentGoal, nullptr);
}

// Passengers stay only when they sit directly in the ship and no goal holds them.
TEST_F(GoalStreamTest, MusterPassengers) {
  struct Case {
    std::vector<ThingId> passengers;
    bool riderTwoHeld;  // an order read before the muster holds rider 2
    std::vector<ThingId> kept;
    int32_t status;
  } const cases[] = {
      {{kRider1, kRider2}, false, {kRider1, kRider2}, kGoalActive},
      {{kRider1, kSoldier}, false, {kRider1}, kGoalAbortAsked},  // not in the ship
      {{kRider2, kRider1}, true, {kRider1}, kGoalAbortAsked},
      {{kGone, kRider2}, false, {kRider2}, kGoalAbortAsked},
  };
  for (const Case& c : cases) {
    GoalPtr parent(Filled<ExploreFollowUpGoal>());
    // The order must come before the muster, so it is read first and holds rider 2 when the muster
    // is loaded.
    if (c.riderTwoHeld) {
      auto* order = Filled<UnitOrder>();
      FillUnitPart(order, Own(kRider2), kActCommitted, nullptr, 0);
      AttachChild(parent.get(), order);
    }
    auto* muster = Filled<MusterGoal>();
    FillUnitPart(muster, Own(kShip), kActCommitted, nullptr, 0);
    for (size_t i = 0; i < c.passengers.size(); ++i)
      muster->passengers[i] = c.passengers[i] == kGone ? &gone_ : Own(c.passengers[i]);
    AttachChild(parent.get(), muster);
    AiGoal* back = Decode(Encode(parent.get()));
    // When an order precedes it, the muster is the second child.
    auto* m = static_cast<MusterGoal*>(c.riderTwoHeld ? back->FirstChild()->Next() : back->FirstChild());
    std::vector<ThingId> kept;
    for (int32_t i = 0; i < m->PassengerCount(); ++i) {
      kept.push_back(m->passengers[i]->thingId);
      // Every kept passenger, and the ship, is claimed by the loaded muster.
      EXPECT_EQ(static_cast<AiUnitNode*>(m->passengers[i])->currentGoal, m);
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(m->status, c.status);
    EXPECT_EQ(OwnUnitNode(kShip)->currentGoal, m);
    loaded_.clear();
    // After the delete, rider 1 is unclaimed again.
    EXPECT_EQ(OwnUnitNode(kRider1)->currentGoal, nullptr);
  }
}

// Bytes of one record: the head, then what the case appends.
std::vector<uint8_t> Record(uint8_t type, int32_t priority = 20) {
  // The role stays zero; status active at 5 and priority at 9, little-endian.
  std::vector<uint8_t> b(kHeadSize, 0);
  b[0] = type;
  PutLe32(b.data() + 5, kGoalActive);
  PutLe32(b.data() + 9, uint32_t(priority));
  return b;
}
// Low byte first, truncated to 16 bits: -32768 becomes 00 80, and 0xffff becomes ff ff.
void Append16(std::vector<uint8_t>* b, int32_t v) {
  b->push_back(uint8_t(v));
  b->push_back(uint8_t(v >> 8));
}
// Four bytes, low first; -1 becomes ff ff ff ff.
void Append32(std::vector<uint8_t>* b, int32_t v) {
  for (int32_t i = 0; i < 4; ++i) b->push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

TEST_F(GoalStreamTest, HostileRecords) {
  // A child count of 65535 with nothing behind it.
  std::vector<uint8_t> b = Record(13);
  Append16(&b, 0xffff);
  AiGoal* g = Decode(b);
  ASSERT_NE(g, nullptr);
  // The loader finds no child behind the count, so it attaches none and asks the goal to abort.
  EXPECT_EQ(g->children, nullptr);
  EXPECT_EQ(g->status, kGoalAbortAsked);

  // An unknown type, alone and as a child.
  EXPECT_EQ(Decode(Record(200)), nullptr);
  for (uint8_t type : {0, 1, 18, 22, 25, 255}) EXPECT_EQ(CreateGoalOfType(type), nullptr) << int(type);
  b = Record(13);
  Append16(&b, 1);
  const std::vector<uint8_t> unknown = Record(200);
  b.insert(b.end(), unknown.begin(), unknown.end());
  g = Decode(b);
  // As a child, an unknown record is dropped and its parent is asked to abort.
  EXPECT_EQ(g->status, kGoalAbortAsked);

  // Priorities outside -1..100.
  for (int32_t priority : {1 << 30, -2, 101, 100, -1}) {
    b = Record(13, priority);
    Append16(&b, 0);
    // Out-of-range values become -1: 1<<30, -2 and 101 all read as -1, while 100 and -1 are kept.
    const int32_t expected = priority >= -1 && priority <= 100 ? priority : -1;
    EXPECT_EQ(Decode(b)->priority, expected) << priority;
  }

  // Requests for a unit class outside 0..6.
  for (int32_t unitClass : {99, -1, 7, 6}) {
    // The same leading fields as the order request layout: 3 at 13, class at 17, level 0 at 21,
    // scope at 25, site -1 at 27, then a child count of 0. That gives 31 bytes plus 2, the
    // ClassRequest size.
    b = Record(2);
    Append32(&b, 3);
    Append32(&b, unitClass);
    Append32(&b, 0);
    Append16(&b, kScopeAnywhere);
    Append32(&b, -1);
    Append16(&b, 0);
    // Only class 6 lies in range; 99, -1 and 7 are asked to abort.
    EXPECT_EQ(Decode(b)->status, unitClass == 6 ? kGoalActive : kGoalAbortAsked) << unitClass;
  }
}

// Musters with bad passenger counts and troop sizes.
TEST_F(GoalStreamTest, HostileMusters) {
  struct Case {
    int32_t count;
    int32_t references;  // rider references in the record
    std::vector<int32_t> sizes;
    int32_t kept;
    std::vector<int32_t> sizesRead;
    int32_t status;
  } const cases[] = {
      {30000, 30000, {1, 2, 3, 4}, 1, {1, 2, 3, 4}, kGoalAbortAsked},
      {25, 25, {0, 0, 0, 0}, 1, {0, 0, 0, 0}, kGoalAbortAsked},
      {-5, 0, {-3, 4, -32768, 2}, 0, {0, 4, 0, 2}, kGoalAbortAsked},
      {1, 1, {30, 10, 8, 0}, 1, {15, 5, 4, 0}, kGoalActive},
      {0, 0, {24, 0, 0, 0}, 0, {24, 0, 0, 0}, kGoalActive},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = Record(19);
    // Unit kShip, action committed, target -1, cell 0, site -1, then the sizes and the count,
    // matching the muster layout above.
    Append32(&b, kShip);
    Append32(&b, kActCommitted);
    Append32(&b, -1);
    Append32(&b, 0);
    Append32(&b, -1);
    for (int32_t size : c.sizes) Append16(&b, size);
    Append16(&b, c.count);
    // The first reference names a rider of the ship, the rest the same rider again (held by
    // then) — or, read past the end, zeros.
    for (int32_t i = 0; i < c.references && b.size() < kLimit; ++i) Append32(&b, kRider1);
    b.resize(std::min<size_t>(b.size(), kLimit));
    // A closing child count of 0, after any trimming.
    Append16(&b, 0);
    auto* m = static_cast<MusterGoal*>(Decode(b));
    ASSERT_NE(m, nullptr) << c.count;
    EXPECT_EQ(m->PassengerCount(), c.kept) << c.count;
    EXPECT_EQ(std::vector<int32_t>(m->troopSizes, m->troopSizes + 4), c.sizesRead) << c.count;
    EXPECT_EQ(m->status, c.status) << c.count;
    loaded_.clear();
  }
}

// A chain deeper than the reader goes: it stops, asks the deepest goal read to abort, and
// nothing overflows the call stack.
TEST_F(GoalStreamTest, DeepChainsStopAtTheDepthLimit) {
  std::vector<uint8_t> b;
  // 560 records, each with child count 1, so each is the sole child of the one before. The last
  // count has nothing behind it.
  for (int32_t i = 0; i < 560; ++i) {
    const std::vector<uint8_t> r = Record(13);
    b.insert(b.end(), r.begin(), r.end());
    Append16(&b, 1);
  }
  AiGoal* g = Decode(b);
  // The root counts as depth 1, so depth equals the number of levels actually built.
  int32_t depth = 1;
  AiGoal* deepest = g;
  while (deepest->FirstChild()) {
    deepest = deepest->FirstChild();
    ++depth;
  }
  EXPECT_EQ(depth, kMaxGoalDepth);
  // Reading stops at kMaxGoalDepth, and the goal at that depth is asked to abort instead of
  // reading its child.
  EXPECT_EQ(deepest->status, kGoalAbortAsked);
}

// Random bytes, and valid forests with random bytes flipped, never read outside the stream.
TEST_F(GoalStreamTest, RandomStreamsLoadSafely) {
  // A valid forest of 20 musters, each holding an order request with a foreign target, gives the
  // flipped-byte runs records of several kinds to corrupt.
  auto* planner = Filled<StrategicPlanner>();
  for (int32_t i = 0; i < 20; ++i) {
    auto* muster = Filled<MusterGoal>(i);
    FillUnitPart(muster, Own(kShip), kActCommitted, nullptr, 0);
    AttachChild(planner, muster);
    auto* order = Filled<OrderRequest>(i);
    order->target = Foreign(kForeign);
    AttachChild(muster, order);
  }
  AppendRootGoal(planner);
  AppendRootGoal(NewStandingRequestsRoot());
  std::vector<uint8_t> valid(kLimit, 0);
  AiStream out = OpenAiStream(valid.data(), kLimit, 2);
  SaveGoals(&out);
  DestroyRootGoals();
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes = valid;
    // Odd seeds replace every byte; even seeds change 40 bytes at positions within what the save
    // wrote.
    if (seed % 2) {
      for (uint8_t& v : bytes) v = uint8_t(random());
    } else {
      for (int32_t i = 0; i < 40; ++i) bytes[random() % out.count] = uint8_t(random());
    }
    // Lengths run from 0 to 7500 inclusive, so empty and truncated streams occur.
    const uint32_t length = uint32_t(random() % (kLimit + 1));
    AiStream in = OpenAiStream(bytes.data(), length, 2);
    LoadGoals(&in);
    for (ListNode* n = RootGoals().head; n; n = n->next)
      EXPECT_NE(reinterpret_cast<AiGoal*>(n->value), nullptr);
    DestroyRootGoals();
    // Destroying the roots must release every unit any loaded goal claimed.
    for (ThingId id : {kSoldier, kShip, kRider1, kRider2})
      EXPECT_EQ(OwnUnitNode(id)->currentGoal, nullptr) << seed;
  }
}

}  // namespace
