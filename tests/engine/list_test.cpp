/*
 * Tests the singly linked list helpers: bare ListNode chains linked through next, a NodeList that
 * keeps head and tail, a merge sort driven by a caller's comparison, and a cursor for inserting
 * and removing while walking. Values flattens a chain or list into a vector so that whole results
 * can be compared. The comparison returns nonzero when its first argument may come before its
 * second.
 */
#include "engine/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// Walks next links until null; an empty chain gives an empty vector.
std::vector<intptr_t> Values(const ListNode* n) {
  std::vector<intptr_t> v;
  for (; n; n = n->next) v.push_back(n->value);
  return v;
}
std::vector<intptr_t> Values(const NodeList& l) { return Values(l.head); }

// Sorts by the tens digit only, "at most": equal keys keep their order when the sort is stable.
int TensAtMost(intptr_t a, intptr_t b) { return a / 10 <= b / 10; }
}  // namespace

TEST(List, ChainBasics) {
  ListNode n[4];
  for (int i = 0; i < 4; ++i) ListNodeInit(&n[i], i);
  // ListAppend returns the head of the resulting chain, which is the appended node itself when the
  // chain was null.
  EXPECT_EQ(ListAppend(nullptr, &n[0]), &n[0]);
  EXPECT_EQ(ListAppend(&n[0], &n[1]), &n[0]);
  ListAppend(&n[0], &n[2]);
  EXPECT_EQ(Values(&n[0]), (std::vector<intptr_t>{0, 1, 2}));
  EXPECT_EQ(ListNth(&n[0], 0), &n[0]);
  EXPECT_EQ(ListNth(&n[0], 2), &n[2]);
  // Indices count from zero, and one past the last node gives null.
  EXPECT_EQ(ListNth(&n[0], 3), nullptr);
  EXPECT_EQ(ListCount(&n[0]), 3);
  EXPECT_EQ(ListCount(nullptr), 0);
  EXPECT_EQ(ListNext(&n[1]), &n[2]);

  // A node that is not in the chain leaves the chain and its head as they were.
  EXPECT_EQ(ListUnlink(&n[0], &n[3]), &n[0]);  // not in the chain: unchanged
  EXPECT_EQ(Values(&n[0]), (std::vector<intptr_t>{0, 1, 2}));
  EXPECT_EQ(ListUnlink(&n[0], &n[1]), &n[0]);
  EXPECT_EQ(Values(&n[0]), (std::vector<intptr_t>{0, 2}));
  // Unlinking the head returns the new head, n[2].
  EXPECT_EQ(ListUnlink(&n[0], &n[0]), &n[2]);
  // ListNodeClear hands back its node with next reset.
  EXPECT_EQ(ListNodeClear(&n[0])->next, nullptr);
}

TEST(List, SortIsStableWithAnAtMostComparison) {
  // Grouped by tens digit in input order: 12, 11, 13, 10; then 20, 21; then 31, 30, 32, 33. That
  // grouping is the expected result, so equal keys keep their input order.
  const intptr_t input[] = {31, 12, 30, 11, 13, 32, 10, 20, 33, 21};
  NodeList list;
  for (intptr_t v : input) ListPushBack(&list, v);
  ListSortList(&list, TensAtMost);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{12, 11, 13, 10, 20, 21, 31, 30, 32, 33}));
  // The sort also leaves tail on the last node with a null next, so a ListPushBack after it
  // appends correctly and the length becomes 11.
  EXPECT_EQ(list.tail->value, 33);
  EXPECT_EQ(list.tail->next, nullptr);
  ListPushBack(&list, 99);
  EXPECT_EQ(ListLength(&list), 11);

  NodeList empty;
  ListSortList(&empty, TensAtMost);
  EXPECT_EQ(empty.head, nullptr);
}

TEST(List, MergeGivesTiesToTheFirstChain) {
  ListNode a[2], b[2];
  ListNodeInit(&a[0], 10), ListNodeInit(&a[1], 20), ListNodeInit(&b[0], 11), ListNodeInit(&b[1], 21);
  ListAppend(&a[0], &a[1]);
  ListAppend(&b[0], &b[1]);
  // 10 and 11 share the tens digit 1 and 10 comes first, so ties go to the first chain; then 11
  // precedes 20 because 2 is not at most 1.
  EXPECT_EQ(Values(ListMerge(&a[0], &b[0], TensAtMost)), (std::vector<intptr_t>{10, 11, 20, 21}));
}

TEST(List, CursorInsertAtHeadMiddleTailAndEnd) {
  NodeList list;
  ListCursor c;
  ListCursorStart(&c, &list);
  // On an empty list the inserted node becomes both head and tail.
  ListInsertAtCursor(&c, 2);  // empty list
  EXPECT_EQ(list.head, list.tail);
  ListInsertAtCursor(&c, 1);  // at the head
  // After an insert the cursor rests on the new node.
  EXPECT_EQ(ListCursorValue(&c), 1);
  ListCursorAdvance(&c);
  ListCursorAdvance(&c);  // past the end
  EXPECT_EQ(c.cursor, nullptr);
  ListInsertAtCursor(&c, 4);  // past the end: appended, tail follows
  EXPECT_EQ(list.tail->value, 4);
  // The cursor rests on the 4 it just appended, so the 3 goes in before it and the tail stays on
  // 4.
  ListInsertAtCursor(&c, 3);  // before the tail
  EXPECT_EQ(list.tail->value, 4);
  ListPushBack(&list, 5);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{1, 2, 3, 4, 5}));
}

TEST(List, CursorRemoveUnlinksWithoutFreeing) {
  NodeList list;
  for (intptr_t v : {1, 2, 3, 4}) ListPushBack(&list, v);
  ListCursor c;
  ListCursorStart(&c, &list);

  // Removing returns the node, moves the cursor to its successor and sets removed.
  ListNode* head = ListRemoveAtCursor(&c);  // the head
  EXPECT_EQ(head->value, 1);
  EXPECT_EQ(c.removed, 1);
  EXPECT_EQ(ListCursorValue(&c), 2);
  // Because an advance right after a removal only clears the mark, a loop that advances on every
  // step does not skip the node after a removed one.
  ListCursorAdvance(&c);  // right after a removal: only clears the mark
  EXPECT_EQ(c.removed, 0);
  EXPECT_EQ(ListCursorValue(&c), 2);
  ListCursorAdvance(&c);
  ListNode* middle = ListRemoveAtCursor(&c);  // the middle
  EXPECT_EQ(middle->value, 3);
  ListCursorAdvance(&c);
  ListNode* tail = ListRemoveAtCursor(&c);  // the tail
  EXPECT_EQ(tail->value, 4);
  // Removing the tail leaves the cursor null and moves the list's tail back to the remaining node.
  EXPECT_EQ(c.cursor, nullptr);
  EXPECT_EQ(list.tail, list.head);
  EXPECT_EQ(Values(list), (std::vector<intptr_t>{2}));
  // The tail removal set the mark; it is cleared here so the next check shows that removal past
  // the end leaves it alone.
  c.removed = 0;
  EXPECT_EQ(ListRemoveAtCursor(&c), nullptr);  // past the end: nothing
  EXPECT_EQ(c.removed, 0);
  // The removed nodes are the caller's to delete.
  delete head;
  delete middle;
  delete tail;
}

// ListFreeAll frees every node and resets both ends, so the length reads 0.
TEST(List, FreeAllEmptiesTheList) {
  NodeList list;
  for (intptr_t v : {1, 2, 3}) ListPushBack(&list, v);
  ListFreeAll(&list);
  EXPECT_EQ(list.head, nullptr);
  EXPECT_EQ(list.tail, nullptr);
  EXPECT_EQ(ListLength(&list), 0);
}
