// The program's singly linked list, in two layers:
//  - bare chains of ListNode handled through their first node; records that start with a
//    ListNode are list nodes themselves;
//  - NodeList {head, tail}, whose nodes the list allocates itself, walked and edited with a
//    ListCursor.
// A node's value is an integer or a pointer, as its owner decides. Sorting is a stable
// top-down merge sort: with an "at most" comparison equal values keep their order.
#pragma once
#include <cstdint>

struct ListNode {
  ListNode* next;
  intptr_t value;
};

// Returns nonzero when value a must come before value b.
using ListBefore = int (*)(intptr_t a, intptr_t b);

ListNode* ListNodeInit(ListNode* node, intptr_t value);
ListNode* ListNodeClear(ListNode* node);
ListNode* ListNext(const ListNode* node);
// The node n links further on; null when the chain ends first.
ListNode* ListNth(ListNode* node, int32_t n);
// Links the chain `nodes` after the last node of head's chain; returns the head (nodes when
// head is null).
ListNode* ListAppend(ListNode* head, ListNode* nodes);
// Removes node from head's chain; returns the new head. The removed node's link is untouched;
// a node that is not in the chain leaves it as it was.
ListNode* ListUnlink(ListNode* head, ListNode* node);
int32_t ListCount(const ListNode* node);
// Sorts a chain of n >= 1 nodes (n its length); returns the new head.
ListNode* ListSort(ListNode* head, int32_t n, ListBefore before);
// Merges two sorted non-empty chains; on ties (before true for equal values) a's node first.
ListNode* ListMerge(ListNode* a, ListNode* b, ListBefore before);

struct NodeList {
  ListNode* head = nullptr;
  ListNode* tail = nullptr;
  ~NodeList();  // ListDestroy
};

ListNode* ListPushBack(NodeList* list, intptr_t value);
// Deletes every node.
void ListFreeAll(NodeList* list);
void ListDestroy(NodeList* list);
int32_t ListLength(const NodeList* list);
// Sorts the list and sets the tail to its last node.
void ListSortList(NodeList* list, ListBefore before);

struct ListCursor {
  NodeList* list = nullptr;
  ListNode* cursor = nullptr;  // the current node; null past the end
  int32_t removed = 0;         // set by ListRemoveAtCursor
};

// Starts a cursor at the list's first node.
void ListCursorStart(ListCursor* c, NodeList* list);
// The current value; 0 past the end.
intptr_t ListCursorValue(const ListCursor* c);
// Moves to the next node. Right after a removal the cursor already stands on the node that
// followed the removed one, so the advance only clears the removed mark.
void ListCursorAdvance(ListCursor* c);
// Inserts a new node before the current one (at the end past the last node); the cursor then
// points at the new node. Returns it.
ListNode* ListInsertAtCursor(ListCursor* c, intptr_t value);
// Unlinks the current node (head and tail fixed up), sets the removed mark and moves the
// cursor to the following node. The node is not deleted: the caller owns it now. Returns it
// (null when the cursor was past the end).
ListNode* ListRemoveAtCursor(ListCursor* c);
