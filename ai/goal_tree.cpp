// Goal chains are bare list chains of the goals' links; the walks of CollectRequests and Think
// read a child's successor after the child's call, so children attached during the walk are
// visited in the same walk, while the prunes read it before, as they may destroy the child.
#include "ai/goal_tree.h"

#include "ai/ai_stream.h"
#include "ai/goal_stream.h"
#include "ai/root_goals.h"

GoalTreeNode::GoalTreeNode() {
  // The link stores a pointer to its own goal, so GoalOfLink can map any chain entry back to its
  // goal. Clearing next makes a fresh goal a one-element chain.
  link.next = nullptr;
  link.value = reinterpret_cast<intptr_t>(this);
}

GoalTreeNode::~GoalTreeNode() {
  for (ListNode* c = children; c;) {
    // The successor is read before the delete because the link lives inside the child being
    // destroyed. Deleting a child recursively frees its whole subtree.
    ListNode* next = c->next;
    delete GoalOfLink(c);
    c = next;
  }
  children = nullptr;
}

AiGoal* GoalOfLink(const ListNode* link) {
  return link ? static_cast<AiGoal*>(reinterpret_cast<GoalTreeNode*>(link->value)) : nullptr;
}

AiGoal* AiGoal::Parent() const { return static_cast<AiGoal*>(parent); }
AiGoal* AiGoal::FirstChild() const { return GoalOfLink(children); }
AiGoal* AiGoal::Next() const { return GoalOfLink(link.next); }

void AiGoal::Save(AiStream* stream) {
  StreamPutByte(stream, GetType());
  StreamPutInt(stream, role);
  StreamPutInt(stream, status);
  StreamPutInt(stream, priority);
  SaveGoalFields(this, stream);
}

void AiGoal::Load(AiStream* stream) {
  role = StreamGetInt(stream);
  status = StreamGetInt(stream);
  priority = StreamGetInt(stream);
  // An out-of-range priority becomes -1, meaning it inherits. Example: 9999 above kMaxGoalPriority
  // is stored as -1, and GetPriority then returns the parent's value.
  if (priority < -1 || priority > kMaxGoalPriority) priority = -1;
  // A goal that was saved while an order was issued, or while it was waiting, loads as active.
  if (status == kGoalOrderIssued || status == kGoalWaiting) status = kGoalActive;
  LoadGoalFields(this, stream);
}

int32_t AiGoal::GetPriority() {
  // Example: a child at -1 under a parent at 3 gets 3. A root at -1, or any goal at -5, gets 0.
  if (priority == -1 && parent) return Parent()->GetPriority();
  return priority < 0 ? 0 : priority;
}

void AiGoal::OnChildStatus(AiGoal*, int32_t newStatus) {
  // By default, only an ended child ends its parent. An achieved child leaves the parent's status
  // unchanged.
  if (newStatus == kGoalEnded) SetGoalStatus(this, kGoalEnded);
}

int32_t AiGoal::CollectRequests() {
  int32_t result = 0;
  for (AiGoal* c = FirstChild(); c; c = c->Next())
    if (c->status != kGoalRemoved) result |= c->CollectRequests();
  return result;
}

int32_t AiGoal::Think(int32_t pass) {
  int32_t result = 0;
  for (AiGoal* c = FirstChild(); c; c = c->Next())
    if (c->status != kGoalRemoved) result |= c->Think(pass);
  return result;
}

int32_t AiGoal::AcceptsUnit(UnitRequest*, AiNode*) { return 1; }

PackedCell AiGoal::ChooseSite(PackedCell cell) {
  return parent ? Parent()->ChooseSite(cell) : NoCell;
}

void AttachChild(AiGoal* goal, AiGoal* child) {
  // Clearing next first stops the child from carrying a stale chain into the parent's list.
  child->link.next = nullptr;
  goal->children = ListAppend(goal->children, &child->link);
  child->parent = goal;
}

AiGoal* DetachChild(AiGoal* goal, AiGoal* child) {
  goal->children = ListUnlink(goal->children, &child->link);
  child->link.next = nullptr;
  child->parent = nullptr;
  return child;
}

AiGoal* FindChildGoal(AiGoal* goal, int32_t role) {
  for (AiGoal* c = goal->FirstChild(); c; c = c->Next())
    if (c->role == role && c->status != kGoalRemoved) return c;
  return nullptr;
}

// MarkRemoved bypasses SetGoalStatus, so the parent is not notified. Walks skip the goal, and the
// next prune deletes it, since IsFinished counts kGoalRemoved.
void MarkRemoved(AiGoal*, AiGoal* child) { child->status = kGoalRemoved; }

void SetGoalStatus(AiGoal* goal, int32_t newStatus) {
  // Setting a status the goal already has does nothing, so the parent is not notified twice. Ended
  // and Achieved notify the parent, and the parent's OnChildStatus may end it in turn, cascading
  // upward.
  if (goal->status == newStatus) return;
  goal->status = newStatus;
  if ((newStatus == kGoalEnded || newStatus == kGoalAchieved) && goal->parent)
    goal->Parent()->OnChildStatus(goal, newStatus);
}

bool IsFinished(int32_t status) {
  return status == kGoalEnded || status == kGoalAchieved || status == kGoalRemoved;
}

int32_t PruneGoal(AiGoal* goal) {
  int32_t result = 0;
  for (AiGoal* c = goal->FirstChild(); c;) {
    AiGoal* next = c->Next();
    if (c->status == kGoalAbortAsked) {
      // Ending an aborting child may end its parent through OnChildStatus. That parent's status
      // was already checked, so it is removed on a later prune.
      SetGoalStatus(c, kGoalEnded);
      result = 1;
    }
    if (IsFinished(c->status))
      delete DetachChild(goal, c);
    else
      result += PruneGoal(c);
    c = next;
  }
  return result;
}

int32_t PruneRootGoals() {
  int32_t total = 0;
  ListCursor cursor;
  for (ListCursorStart(&cursor, &RootGoals()); cursor.cursor; ListCursorAdvance(&cursor)) {
    auto* root = reinterpret_cast<AiGoal*>(ListCursorValue(&cursor));
    if (IsFinished(root->status)) {
      // Both the list entry and the root are deleted, and deleting the root frees its subtree.
      delete ListRemoveAtCursor(&cursor);
      delete root;
    } else {
      total += PruneGoal(root);
    }
  }
  return total;
}
