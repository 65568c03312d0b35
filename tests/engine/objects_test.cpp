/*
 * Tests display objects: records in a fixed table, each with a process callback that
 * RunObjectProcesses calls, a message queue, a chain of drawing primitives and pool-allocated user
 * data. Record takes an object's queued messages and logs them as "index:type,type," so the order
 * of calls and messages can be compared. The fixture starts the pool before the objects and shuts
 * them down in reverse. FreeCounts snapshots the pool's free count per order, which shows that
 * destroying objects hands back every block.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/pool.h"

namespace {
// What the processes saw: "name:type,type" per call.
std::vector<std::string> gCalls;

std::string Name(const DisplayObject* o) { return std::to_string(o->index); }

// Records the call and frees the messages it takes.
void Record(DisplayObject* o) {
  std::string call = Name(o) + ":";
  // TakeObjectMessages detaches the whole queue, so this loop owns the messages and must free each
  // one.
  for (ObjMessage* m = TakeObjectMessages(o); m;) {
    // The next link is read before PoolFree releases m.
    ObjMessage* next = NextObjectMessage(m);
    call += std::to_string(m->type) + ",";
    PoolFree(m);
    m = next;
  }
  gCalls.push_back(call);
}

DisplayObject* gSpawned = nullptr;
// Creates only one object, on its first call, so later passes do not keep adding objects.
void Spawner(DisplayObject* o) {
  Record(o);
  if (!gSpawned) gSpawned = CreateObject(Record);
}

DisplayObject* gVictim = nullptr;
// Destroys the victim from inside its own process, which lets a test destroy an object in the
// middle of a pass.
void Killer(DisplayObject* o) {
  Record(o);
  if (gVictim) DestroyObject(gVictim);
}

class Objects : public ::testing::Test {
 protected:
  void SetUp() override {
    PoolInit();
    ASSERT_EQ(ObjectsInit(), 0);
    gCalls.clear();
    // Clears pointers left over from an earlier test.
    gSpawned = gVictim = nullptr;
  }
  void TearDown() override {
    ObjectsShutdown();
    PoolShutdown();
  }
  static std::vector<int> FreeCounts() {
    std::vector<int> v;
    for (int k = kPoolMinOrder; k <= kPoolMaxOrder; ++k) v.push_back(PoolFreeCount(k));
    return v;
  }
  // Walks the active chain through nextActive, giving the indices in run order.
  static std::string ActiveOrder() {
    std::string s;
    for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) s += Name(o) + " ";
    return s;
  }
};

TEST_F(Objects, AnObjectCreatedDuringAPassRunsInTheNextWithMessageOneWaiting) {
  CreateObject(Spawner);
  RunObjectProcesses();
  // A new object runs with message type 1 waiting.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"0:1,"}));
  ASSERT_NE(gSpawned, nullptr);
  EXPECT_EQ(gSpawned->index, 1);
  RunObjectProcesses();
  // The object created during the first pass gets index 1 and first runs in the second pass, after
  // object 0, whose queue is now empty.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"0:1,", "0:", "1:1,"}));
}

TEST_F(Objects, ARequestedPassRunsTheNewObjectInTheSameCall) {
  CreateObject(Spawner);
  RequestProcessPass();
  RunObjectProcesses();  // the request is consumed by the first pass
  // With a pass requested, this call still records only object 0; the spawned object first runs in
  // the following call.
  EXPECT_EQ(gCalls.size(), 1u);
  gCalls.clear();
  RunObjectProcesses();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"0:", "1:1,"}));
}

TEST_F(Objects, AnObjectDestroyedMidPassIsStillCalledThenFreedWithItsBlocks) {
  const std::vector<int> before = FreeCounts();
  CreateObject(Killer);
  DisplayObject* target = CreateObject(Record);
  // This first pass consumes the creation messages of both objects.
  RunObjectProcesses();
  gCalls.clear();
  gVictim = target;
  gVictim->userData = PoolAlloc(40);
  AddObjectPrim(gVictim, NewSprFrame(0x10002, 1, 2, 64));
  AddObjectPrim(gVictim, NewTextDefault("hello", 0, 0, 239));
  ASSERT_NE(PostObjectMessage(gVictim, 77, 8), nullptr);
  DisplayObject* victim = gVictim;
  RunObjectProcesses();
  // Object 0 destroys object 1, yet object 1 is still called in that pass and sees message 77; by
  // the end of the pass its record is out of use and its user data is cleared.
  EXPECT_EQ(gCalls, (std::vector<std::string>{"0:", "1:77,"}));  // called after its destruction
  EXPECT_EQ(victim->inUse, 0);
  EXPECT_EQ(victim->userData, nullptr);
  gVictim = nullptr;
  RunObjectProcesses();
  // The next pass drops the destroyed object from the active chain.
  EXPECT_EQ(ActiveOrder(), "0 ");
  ObjectsShutdown();
  // Shutting down frees what object 0 still holds, and starting again restores the state the
  // snapshot was taken in, so the counts must match.
  ObjectsInit();
  EXPECT_EQ(FreeCounts(), before);
}

TEST_F(Objects, MessagesToADestroyedObjectAreRefusedExceptDestroyRequests) {
  DisplayObject* o = CreateObject(Record);
  EXPECT_EQ(PostObjectMessage(nullptr, 5, 0), nullptr);
  EXPECT_EQ(DestroyObject(o), 0);
  EXPECT_EQ(PostObjectMessage(o, 5, 4), nullptr);
  // A destroyed object refuses ordinary messages, but a destroy request is still accepted and
  // keeps its size of 4.
  ObjMessage* m = SendObjectMessage(o, kMsgDestroy, 4, 0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(int32_t{m->size}, 4);
  RunObjectProcesses();
  // After the pass, a second DestroyObject returns 1 instead of 0.
  EXPECT_EQ(DestroyObject(o), 1);
}

// The first pass runs the object only because its creation message waits; the second pass skips
// it; posting 42 makes it run again.
TEST_F(Objects, AStaticObjectRunsOnlyWhenAMessageWaits) {
  DisplayObject* o = CreateObject(Record);
  o->drawMode = kDrawStatic;
  RunObjectProcesses();  // message 1 waits
  RunObjectProcesses();
  PostObjectMessage(o, 42, 0);
  RunObjectProcesses();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"0:1,", "0:42,"}));
}

TEST_F(Objects, AFullTableRefusesAndIsNotSorted) {
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = CreateObject(nullptr);
    ASSERT_NE(o, nullptr);
    // Depths fall with the index, so a sort by ascending depth would put the last object first.
    o->depth = int16_t(-i);
  }
  EXPECT_EQ(CreateObject(nullptr), nullptr);
  RunObjectProcesses();
  SortObjects();
  // Index 0 still leads, so the full table was left unsorted.
  EXPECT_EQ(FirstActiveObject()->index, 0);
  DestroyObject(ObjectAt(17));
  RunObjectProcesses();
  RunObjectProcesses();
  EXPECT_EQ(CreateObject(nullptr), ObjectAt(17));  // the lowest free record
}

TEST_F(Objects, SortingByDepthThenYMinusXThenIndex) {
  struct Place {
    int16_t depth, x, y;
  };
  const Place places[] = {{5, 0, 0}, {1, 10, 30}, {1, 0, 0}, {1, 20, 40}, {0, 300, 0}, {1, 5, 5}};
  for (const Place& s : places) {
    DisplayObject* o = CreateObject(nullptr);
    o->depth = s.depth;
    o->x = s.x;
    o->y = s.y;
  }
  RunObjectProcesses();
  // Before SortObjects the active chain is in creation order.
  EXPECT_EQ(ActiveOrder(), "0 1 2 3 4 5 ");
  SortObjects();
  // Depth 0 first; among depth 1, y - x is 20, 0, 20, 0: ties keep index order.
  EXPECT_EQ(ActiveOrder(), "4 2 5 1 3 0 ");
  RunObjectProcesses();
  EXPECT_EQ(ActiveOrder(), "4 2 5 1 3 0 ");  // no change, no rebuild
}

TEST_F(Objects, ClearingPrimitivesFreesThemAndASecondClearChangesNothing) {
  const std::vector<int> before = FreeCounts();
  DisplayObject* o = CreateObject(nullptr);
  Rect r = {0, 0, 10, 10};
  Point quad[4] = {{0, 0}, {9, 0}, {0, 9}, {9, 9}};
  // AppendPrims joins the box and the line into one chain, so this single call adds two primitives
  // and the count reaches 4.
  AddObjectPrim(o, AppendPrims(NewBox(1, &r, 0x41), NewLine({0, 0}, {5, 5}, 1, 0)));
  AddObjectPrim(o, NewPolygon(quad, 30));
  AddObjectPrim(o, NewSprAnim(1, 0, 0, 0, 4));
  int n = 0;
  for (DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) ++n;
  EXPECT_EQ(n, 4);
  ClearObjectPrims(o);
  EXPECT_EQ(ObjectPrims(o), nullptr);
  ClearObjectPrims(o);  // nothing left: a no-op
  // The object has no process, so its waiting creation message is taken and freed here.
  PoolFree(TakeObjectMessages(o));
  DestroyObject(o);
  RunObjectProcesses();
  EXPECT_EQ(FreeCounts(), before);
}
}  // namespace
