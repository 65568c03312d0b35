// The computer player's goals: a forest of goal objects, each owning its subgoals. A goal's
// status says whether it works, has finished or should go; a change to Ended or Achieved is
// told to the parent at once, which may react by creating goals or changing statuses (its own
// too, which may tell the grandparent in turn). Goals are never deleted by themselves or their
// siblings: the prunes delete what has finished.
//
// Children form a chain of the engine's bare list nodes (engine/list.h): every goal carries a
// link whose value is the goal itself, so ListAppend, ListUnlink, ListCount and ListNext work on
// a goal's children. Only goals are ever put into a chain.
#pragma once
#include <cstdint>

#include "engine/list.h"
#include "model/map_regions.h"

class AiGoal;
class AiNode;
class UnitRequest;
struct AiStream;

// The highest priority a goal can hold.
constexpr int32_t kMaxGoalPriority = 100;

enum GoalStatus : int32_t {
  kGoalWorking = 0,
  kGoalActive = 1,
  kGoalOrderIssued = 2,
  kGoalEnded = 3,
  kGoalAchieved = 4,
  kGoalRemoved = 5,
  kGoalAbortAsked = 6,
  kGoalHeld = 7,
  kGoalWaiting = 8,
};

// The chain links of a goal. Destroying a node destroys its children (each child's successor
// is read before the child goes).
class GoalTreeNode {
 public:
  GoalTreeNode(const GoalTreeNode&) = delete;
  GoalTreeNode& operator=(const GoalTreeNode&) = delete;
  virtual ~GoalTreeNode();

  ListNode link;  // link.next: the following sibling's link; link.value: this goal
  GoalTreeNode* parent = nullptr;
  ListNode* children = nullptr;  // the first child's link

 protected:
  GoalTreeNode();
};

class AiGoal : public GoalTreeNode {
 public:
  AiGoal() = default;
  explicit AiGoal(int32_t role) : role(role) {}

  // The stored type id; 0 for the abstract classes.
  virtual uint8_t GetType() const { return 0; }
  // The goal's record: the head (type id, role, status, priority), then its class's fields
  // (ai/goal_stream.h).
  virtual void Save(AiStream* stream);
  // Reads role, status and priority and the class's fields; OrderIssued and Waiting read back
  // as Active, and a priority outside -1..100 as -1.
  virtual void Load(AiStream* stream);
  // The own priority, or the parent's while it is -1; never negative.
  virtual int32_t GetPriority();
  // A child reached Ended or Achieved. By default an ended child ends this goal.
  virtual void OnChildStatus(AiGoal* child, int32_t status);
  virtual int32_t BeginPass() { return 0; }
  // The children's requests (Removed ones skipped), results or-ed.
  virtual int32_t CollectRequests();
  // The children's Think (Removed ones skipped), results or-ed; nonzero when something changed.
  virtual int32_t Think(int32_t pass);
  virtual int32_t AcceptsUnit(UnitRequest* request, AiNode* unit);
  // Where a new colony near the cell should go: the parent's answer, NoCell at the top.
  virtual PackedCell ChooseSite(PackedCell cell);

  AiGoal* Parent() const;
  AiGoal* FirstChild() const;
  AiGoal* Next() const;

  // The number the parent tells its children apart by; -1 once handed over.
  int32_t role = 0;
  int32_t status = kGoalWorking;
  // -1: the parent's.
  int32_t priority = -1;
};

// The goal a chain link belongs to (null for null).
AiGoal* GoalOfLink(const ListNode* link);

// Appends the child at the end of the goal's children.
void AttachChild(AiGoal* goal, AiGoal* child);
// Unlinks the child from the goal's children; returns it, parentless.
AiGoal* DetachChild(AiGoal* goal, AiGoal* child);
// The first child with the role that is not Removed.
AiGoal* FindChildGoal(AiGoal* goal, int32_t role);
// Sets the child Removed without telling anyone.
void MarkRemoved(AiGoal* goal, AiGoal* child);
// Ended, Achieved or Removed.
bool IsFinished(int32_t status);
// Changes the status; Ended and Achieved are told to the parent at once.
void SetGoalStatus(AiGoal* goal, int32_t status);
// Deletes the finished goals below the goal, depth first, turning AbortAsked ones into Ended
// first; nonzero when such a conversion happened somewhere below.
int32_t PruneGoal(AiGoal* goal);
// Deletes the finished roots and prunes the others; the sum of their PruneGoal results.
int32_t PruneRootGoals();
