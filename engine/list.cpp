// Plain pointer work. ListSort cuts the chain in half by count, sorts both halves and merges
// them; the merge takes a's node whenever before(a, b) holds, which is what makes the sort
// stable with an "at most" comparison.
#include "engine/list.h"

ListNode* ListNodeInit(ListNode* node, intptr_t value) {
  node->next = nullptr;
  node->value = value;
  return node;
}

ListNode* ListNodeClear(ListNode* node) {
  node->next = nullptr;
  return node;
}

ListNode* ListNext(const ListNode* node) { return node ? node->next : nullptr; }

// Returns node itself for n of 0, and null when the chain ends before n steps.
ListNode* ListNth(ListNode* node, int32_t n) {
  while (node && n-- > 0) node = node->next;
  return node;
}

// Walks the whole chain to find its last node; an empty head makes nodes the new head.
ListNode* ListAppend(ListNode* head, ListNode* nodes) {
  if (!head) return nodes;
  ListNode* last = head;
  while (last->next) last = last->next;
  last->next = nodes;
  return head;
}

// Returns the possibly new head. A node that is not in the chain leaves it unchanged, and the
// unlinked node keeps its next pointer.
ListNode* ListUnlink(ListNode* head, ListNode* node) {
  if (!head || !node) return head;
  if (head == node) return head->next;
  for (ListNode* p = head; p->next; p = p->next) {
    if (p->next == node) {
      p->next = node->next;
      break;
    }
  }
  return head;
}

int32_t ListCount(const ListNode* node) {
  int32_t n = 0;
  for (; node; node = node->next) ++n;
  return n;
}

// Both a and b must be non-empty, since the first comparison reads both heads.
ListNode* ListMerge(ListNode* a, ListNode* b, ListBefore before) {
  ListNode* head;
  if (before(a->value, b->value)) {
    head = a;
    a = a->next;
  } else {
    head = b;
    b = b->next;
  }
  ListNode* last = head;
  while (a && b) {
    if (before(a->value, b->value)) {
      last->next = a;
      a = a->next;
    } else {
      last->next = b;
      b = b->next;
    }
    last = last->next;
  }
  last->next = a ? a : b;
  return head;
}

// The caller supplies the count. With n of 5, half is 2, the cut falls after the second node, and
// the two halves of 2 and 3 nodes are sorted and then merged.
ListNode* ListSort(ListNode* head, int32_t n, ListBefore before) {
  if (n <= 1 || !head) return head;
  int32_t half = n / 2;
  ListNode* cut = ListNth(head, half - 1);
  if (!cut || !cut->next) return head;  // n was longer than the chain
  ListNode* second = cut->next;
  cut->next = nullptr;
  ListNode* a = ListSort(head, half, before);
  ListNode* b = ListSort(second, n - half, before);
  return ListMerge(a, b, before);
}

// Deletes every node still on the list.
NodeList::~NodeList() { ListFreeAll(this); }

ListNode* ListPushBack(NodeList* list, intptr_t value) {
  ListNode* node = ListNodeInit(new ListNode, value);
  if (list->tail)
    list->tail->next = node;
  else
    list->head = node;
  list->tail = node;
  return node;
}

void ListFreeAll(NodeList* list) {
  ListNode* node = list->head;
  while (node) {
    ListNode* next = node->next;
    delete node;
    node = next;
  }
  list->head = list->tail = nullptr;
}

void ListDestroy(NodeList* list) { ListFreeAll(list); }

int32_t ListLength(const NodeList* list) { return ListCount(list->head); }

// Sorting reorders the nodes, so the tail is found again by walking to the new last node.
void ListSortList(NodeList* list, ListBefore before) {
  if (!list->head) return;
  list->head = ListSort(list->head, ListCount(list->head), before);
  ListNode* last = list->head;
  while (last->next) last = last->next;
  list->tail = last;
}

void ListCursorStart(ListCursor* c, NodeList* list) {
  c->list = list;
  c->cursor = list ? list->head : nullptr;
  c->removed = 0;
}

intptr_t ListCursorValue(const ListCursor* c) { return c->cursor ? c->cursor->value : 0; }

// After a removal the cursor already holds the following node, so this advance only clears the
// flag and no node is skipped.
void ListCursorAdvance(ListCursor* c) {
  if (c->removed) {
    c->removed = 0;
    return;
  }
  if (c->cursor) c->cursor = c->cursor->next;
}

// Inserts before the cursor and leaves the cursor on the new node. Finding the previous node walks
// from the head, so each insert in the middle costs a full scan.
ListNode* ListInsertAtCursor(ListCursor* c, intptr_t value) {
  NodeList* list = c->list;
  if (!c->cursor) {
    // Past the end (or an empty list): the new node goes last.
    c->cursor = ListPushBack(list, value);
    return c->cursor;
  }
  ListNode* node = ListNodeInit(new ListNode, value);
  if (c->cursor == list->head) {
    node->next = list->head;
    list->head = node;
  } else {
    ListNode* prev = list->head;
    while (prev->next != c->cursor) prev = prev->next;
    node->next = c->cursor;
    prev->next = node;
  }
  c->cursor = node;
  return node;
}

// Unlinks the cursor's node and returns it with next cleared; it is not deleted here. A node found
// neither at the head nor further down the list yields null and nothing changes.
ListNode* ListRemoveAtCursor(ListCursor* c) {
  ListNode* node = c->cursor;
  if (!node) return nullptr;
  NodeList* list = c->list;
  ListNode* prev = nullptr;
  if (list->head != node) {
    prev = list->head;
    while (prev && prev->next != node) prev = prev->next;
    if (!prev) return nullptr;  // not in this list
  }
  if (prev)
    prev->next = node->next;
  else
    list->head = node->next;
  // Removing the last node moves the tail back to the previous node, or to null when the list
  // becomes empty.
  if (list->tail == node) list->tail = prev;
  c->cursor = node->next;
  c->removed = 1;
  node->next = nullptr;
  return node;
}
