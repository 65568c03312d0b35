// Rows are walked depth first. Deleting nodes (clearing the list or deleting it) forgets the
// selected and the drag node and ends a drag whose source is the list, so no drop can reach a
// freed row; the drop works on a snapshot of the marked rows.
#include "engine/tree_list.h"

#include <algorithm>
#include <vector>

#include "platform/keyboard.h"

namespace {
// Palette index for the row that is the list's selected node; DrawRows sets it on the text block
// before each row is drawn.
constexpr int kSelectedColour = 224;
// Palette index for marked rows (focus set). DrawNode puts it over whatever colour DrawRows chose,
// so a marked row shows this colour even when it is also the selected one.
constexpr int kMarkedColour = 52;

// Deletes node and every sibling after it. The next link is saved before each delete because the
// node is gone afterwards. Each node's destructor deletes its own children the same way, so whole
// subtrees go.
void DeleteChain(TreeNode* node) {
  while (node) {
    TreeNode* next = node->nextNode;
    node->nextNode = nullptr;
    node->parentNode = nullptr;
    delete node;
    node = next;
  }
}

// Pre-order, depth-first walk over node, its children, then its following siblings. For roots A
// (children B, C) and D, the order is A, B, C, D. With onlyShown, the children of collapsed nodes
// are skipped. A visit returning true stops the entire walk, and true passes back up through every
// level.
template <typename F>
bool Walk(TreeNode* node, bool onlyShown, F&& visit) {
  for (; node; node = node->nextNode) {
    if (visit(node)) return true;
    if ((!onlyShown || node->expanded) && Walk(node->firstNode, onlyShown, visit)) return true;
  }
  return false;
}

// Follows the chain of next links to its null end, so an empty chain gets node as its head. Only
// node joins, because its own next link is cleared.
void AppendToChain(TreeNode** first, TreeNode* node) {
  while (*first) first = &(*first)->nextNode;
  *first = node;
  node->nextNode = nullptr;
}

// Climbs parentNode links from node. True when candidate is node itself or one of its ancestors.
bool IsAncestorOrSelf(TreeNode* candidate, TreeNode* node) {
  for (TreeNode* n = node; n; n = n->parentNode)
    if (n == candidate) return true;
  return false;
}

// The toolkit parent of a node is the list it was made for (set in the list constructor), which is
// what makes this cast hold.
TreeList* ListOf(TreeNode* node) { return static_cast<TreeList*>(node->parent); }
}  // namespace

// ---- TreeNode ----

TreeNode::TreeNode() { WinTreeNodeReset(this); }

// The base object is built with no parent, so the node never enters a toolkit child list; parent
// is then set to the list directly.
TreeNode::TreeNode(TreeList* list, const char* t, int32_t idIn, int width, int height, void* data)
    : WindowObject(nullptr, 0, 0, width, height) {
  WinTreeNodeReset(this);
  label = t ? t : "";
  parent = list;
  nodeId = idIn;
  userData = data;
}

TreeNode::~TreeNode() {
  // Children are unhooked before deletion. DeleteChain then reaches grandchildren through each
  // child's own destructor.
  TreeNode* children = firstNode;
  firstNode = nullptr;
  DeleteChain(children);
  // The toolkit parent is the list, which does not hold the node as a child.
  parent = nullptr;
}

// Subtracts each row's height from y until y falls inside a row. With rows 10 high and y = 25, the
// first row leaves 15, the second leaves 5, and the third row is returned. A negative y gives this
// node. When y runs past every shown row, the result is null and y stays reduced.
TreeNode* TreeNode::FindNodeAt(Point* point) {
  for (TreeNode* n = this; n; n = n->nextNode) {
    int h = RectHeight(n->rect);
    if (point->y < h) return n;
    point->y = int16_t(point->y - h);
    if (n->expanded && n->firstNode)
      if (TreeNode* found = n->firstNode->FindNodeAt(point)) return found;
  }
  return nullptr;
}

int TreeNode::AdoptNode(TreeNode* node) {
  // Refuses a null node and any node that is this one or one of its ancestors, since adopting
  // those would form a loop. Also refuses top-level rows: they hang from the list's chain, which
  // no parentNode leads to.
  if (!node || IsAncestorOrSelf(node, this) || !node->parentNode) return 0;
  // Unlinks node from its old parent's child chain by walking pointer-to-link. If it is not found
  // there, it is still reparented.
  TreeNode** link = &node->parentNode->firstNode;
  while (*link && *link != node) link = &(*link)->nextNode;
  if (*link) *link = node->nextNode;
  node->parentNode = this;
  AppendToChain(&firstNode, node);
  return 1;
}

void TreeNode::SetSelected(int) {}

// Collapsed rows show their label with "..." appended, and each depth level indents by
// kTreeIndent. The block's x, colour and text are restored afterwards, because the same block
// carries on to the next row. The text pointer is cleared because shown's buffer dies when this
// returns. y advances by this row's height.
void TreeNode::DrawNode(TextBlock* block, int depth, int surface, const Rect* clip) {
  std::string shown = expanded ? label : label + "...";
  int16_t x = block->x;
  uint8_t c = block->colour;
  block->x = int16_t(x + kTreeIndent * depth);
  if (focus) block->colour = kMarkedColour;
  block->text = shown.c_str();
  DrawText(surface, block, clip);
  block->x = x;
  block->colour = c;
  block->text = nullptr;
  block->y = int16_t(block->y + RectHeight(rect));
}

void WinTreeNodeReset(TreeNode* node) {
  // expanded starts at 1, so a new node shows its children.
  node->parentNode = node->nextNode = node->firstNode = nullptr;
  node->userData = nullptr;
  node->label.clear();
  node->nodeId = 0;
  node->expanded = 1;
}

void WinTreeNodeSetText(TreeNode* node, const char* text) { node->label = text ? text : ""; }

// The flag is normalised to 0 or 1. Nothing happens when it is unchanged, and the list is laid out
// again only when the node has a list.
void WinTreeNodeSetExpanded(TreeNode* node, int on) {
  int16_t value = int16_t(on != 0);
  if (value == node->expanded) return;
  node->expanded = value;
  if (node->parent) WinTreeListLayout(ListOf(node));
}

// Searches node, its whole subtree (collapsed parts too) and its following siblings in depth-first
// order; the first match wins, and the result is null when none matches.
TreeNode* WinTreeFindById(TreeNode* node, int32_t id) {
  TreeNode* found = nullptr;
  Walk(node, false, [&](TreeNode* n) { return n->nodeId == id ? (found = n, true) : false; });
  return found;
}

// Same search as WinTreeFindById, comparing the userData pointer instead.
TreeNode* WinTreeFindByData(TreeNode* node, const void* data) {
  TreeNode* found = nullptr;
  Walk(node, false, [&](TreeNode* n) { return n->userData == data ? (found = n, true) : false; });
  return found;
}

// ---- TreeList ----

TreeList::TreeList() = default;

TreeList::TreeList(WindowObject* parentObject, int styleIn, int colourIn, int x, int y, int width,
                   int height)
    : Label(parentObject, "", styleIn, colourIn, x, y, width) {
  // A height of 0 selects kTreeDefaultHeight.
  rect.y2 = int16_t(rect.y1 + (height == 0 ? kTreeDefaultHeight : height));
}

TreeList::~TreeList() { WinTreeListClear(this); }

// The order matters. The old selection is told it is deselected while it still exists. The root
// chain is then detached, the selected and drag pointers are cleared, and a drag is ended only if
// this list is its source. Nodes are deleted last.
void WinTreeListClear(TreeList* list) {
  WinTreeListSelect(list, nullptr);
  TreeNode* nodes = list->firstNode;
  list->firstNode = nullptr;
  list->selectedNode = nullptr;
  list->dragNode = nullptr;
  WinEndDrag(list);
  DeleteChain(nodes);
}

void WinTreeListLayout(TreeList* list) {
  int w = 0, h = 0;
  for (TreeNode* n = list->firstNode; n; n = n->nextNode) {
    // Iterative depth-first pass with an explicit stack. Children are pushed in reverse so they
    // pop in chain order. Height sums every shown row; width is the widest row plus its indent. A
    // 50-wide root with an expanded 50-wide child gives w = max(50, 50 + 8) = 58.
    std::vector<std::pair<TreeNode*, int>> pending{{n, 0}};
    while (!pending.empty()) {
      auto [node, depth] = pending.back();
      pending.pop_back();
      h += RectHeight(node->rect);
      w = std::max(w, RectWidth(node->rect) + kTreeIndent * depth);
      if (node->expanded) {
        std::vector<TreeNode*> kids;
        for (TreeNode* k = node->firstNode; k; k = k->nextNode) kids.push_back(k);
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.push_back({*it, depth + 1});
      }
    }
  }
  // The list keeps its top-left corner and takes the measured size.
  Rect r{list->rect.x1, list->rect.y1, int16_t(list->rect.x1 + w), int16_t(list->rect.y1 + h)};
  list->SetRect(r);
}

namespace {
void DrawRows(TreeList* list, TreeNode* node, TextBlock* block, int depth, int surface,
              const Rect* clip) {
  for (; node; node = node->nextNode) {
    // Each row starts from the list's colour, or kSelectedColour for the selected node. The
    // block's y runs across all rows, because DrawNode advances it.
    block->colour = node == list->selectedNode ? kSelectedColour : list->colour;
    node->DrawNode(block, depth, surface, clip);
    if (node->expanded) DrawRows(list, node->firstNode, block, depth + 1, surface, clip);
  }
}
}  // namespace

void TreeList::Draw(int surface, Point origin, const Rect* clip) {
  TextBlock block{int16_t(origin.x + rect.x1), int16_t(origin.y + rect.y1), width, colour, style,
                  nullptr};
  DrawRows(this, firstNode, &block, 0, surface, clip);
}

TreeNode* TreeList::RowAt(Point point) {
  // The point is made relative to the list's corner before the row search.
  if (!firstNode) return nullptr;
  Point p = SubtractPoint(point, Point{rect.x1, rect.y1});
  return firstNode->FindNodeAt(&p);
}

MouseResult TreeList::HandleMouse(int32_t kind, Point point, Point) {
  MouseResult result;
  // Hovering selects the row under the pointer, and leaving the list clears the selection. The
  // list claims only events inside its rect, but the press and release handling below runs either
  // way.
  if (PointInRect(point, rect)) {
    result = this;
    if (firstNode) {
      TreeNode* row = RowAt(point);
      if (row != selectedNode) {
        WinTreeListSelect(this, row);
        dirty = 1;
      }
    }
  } else if (selectedNode) {
    WinTreeListSelect(this, nullptr);
    dirty = 1;
  }
  int32_t action = kind & kMouseKindMask;
  if (action == kMousePressLeft && selectedNode) {
    // A left press on the selected row prepares a drag of a row-high band aligned to the row grid.
    // With rect.y1 = 100, h = 10 and point.y = 127, top = 100 + 10 * (27 / 10) = 120. max(1, …)
    // keeps a zero-height row from dividing by zero. The start point is turned into screen
    // coordinates.
    int h = std::max(1, RectHeight(selectedNode->rect));
    int top = rect.y1 + h * ((point.y - rect.y1) / h);
    Rect band = WinRectToScreen(this, Rect{rect.x1, int16_t(top), rect.x2, int16_t(top + h)});
    Point o = WinParentOrigin(this);
    WinStartDrag(this, OffsetPoint(point, o.x, o.y), band);
    dragNode = selectedNode;
  }
  // A release that ends an active drag is handled as a drop in WinMouseEvent and never reaches
  // here, so this is a click. A double click opens or closes a row that has children. Without
  // Shift, every other row loses its mark. The clicked row's mark then toggles.
  if (action == kMouseReleaseLeft && selectedNode) {
    TreeNode* node = selectedNode;
    if (node->firstNode && (kind & kMouseDouble)) WinTreeNodeSetExpanded(node, !node->expanded);
    if (!(KbdShiftFlags() & (kShiftLeft | kShiftRight)))
      Walk(firstNode, false, [&](TreeNode* n) {
        if (n != node) n->SetFocus(0);
        return false;
      });
    node->SetFocus(node->focus ? 0 : 1);
    dragNode = nullptr;
    dirty = 1;
  }
  return result;
}

int TreeList::Drop(Point point, WindowObject* dragged, Point) {
  // Any point inside the list returns 1, whatever the source, so the drop stops with this list.
  if (!PointInRect(point, rect)) return 0;
  if (dragged == this) {
    TreeNode* target = RowAt(point);
    // Marked rows are collected first, because AdoptNode relinks nodes and would disturb a walk in
    // progress. Each is unmarked and moved under the target; AdoptNode refuses the target itself
    // and its ancestors. The drag node is moved on its own only if it was not marked.
    std::vector<TreeNode*> marked;
    Walk(firstNode, false, [&](TreeNode* n) {
      if (n->focus) marked.push_back(n);
      return false;
    });
    bool dragMarked = false;
    for (TreeNode* n : marked) {
      dragMarked |= n == dragNode;
      n->SetFocus(0);
      if (target && target->AdoptNode(n)) dirty = 1;
    }
    if (dragNode && !dragMarked && target && target->AdoptNode(dragNode)) dirty = 1;
  }
  return 1;
}

void TreeList::DropOutside(Point point, Point start) {
  // Forwards to the dragged node; the base class version does nothing.
  if (dragNode) dragNode->DropOutside(point, start);
}

WindowObject* WinTreeAppendChild(TreeList* list, TreeNode* parentNode, TreeNode* node) {
  // In an empty list the node becomes the first root, whatever parentNode is.
  if (!list->firstNode) {
    list->firstNode = node;
    node->nextNode = nullptr;
    node->parentNode = nullptr;
    return node;
  }
  if (!parentNode) return list;
  node->parentNode = parentNode;
  AppendToChain(&parentNode->firstNode, node);
  return parentNode;
}

WindowObject* WinTreeAppendChild(TreeList* list, std::nullptr_t, TreeNode* node) {
  // The cast selects the TreeNode* overload rather than recursing into this one.
  if (!list->firstNode) return WinTreeAppendChild(list, static_cast<TreeNode*>(nullptr), node);
  WinTreeAddSibling(list, list->firstNode, node);
  return list;
}

// newNode goes to the end of node's sibling chain, not right after node. That chain is the list's
// top level when node has no parent. With a non-empty list and a null node, nothing happens.
void WinTreeAddSibling(TreeList* list, TreeNode* node, TreeNode* newNode) {
  if (!list->firstNode) {
    list->firstNode = newNode;
    newNode->nextNode = nullptr;
    return;
  }
  if (!node) return;
  newNode->parentNode = node->parentNode;
  AppendToChain(node->parentNode ? &node->parentNode->firstNode : &list->firstNode, newNode);
}

void WinTreeInsertAfter(TreeList* list, TreeNode* node, TreeNode* newNode) {
  // These cases fall to WinTreeAddSibling; with a non-empty list and a null node that adds
  // nothing.
  if (!list->firstNode || !node) {
    WinTreeAddSibling(list, node, newNode);
    return;
  }
  newNode->parentNode = node->parentNode;
  newNode->nextNode = node->nextNode;
  node->nextNode = newNode;
}

TreeNode* WinTreeListNodeAt(TreeList* list, int32_t index) {
  TreeNode* found = nullptr;
  int32_t i = 0;
  // Counts every node in depth-first order, collapsed ones included. With root A having children B
  // and C, index 2 is C; an index out of range gives null.
  Walk(list->firstNode, false, [&](TreeNode* n) { return i++ == index ? (found = n, true) : false; });
  return found;
}

int32_t WinTreeListIndexOf(TreeList* list, TreeNode* node, int onlyShown) {
  // Returns 0 when node is not found, the same as the first row. With onlyShown, rows under
  // collapsed nodes are not counted.
  int32_t i = 0, found = 0;
  Walk(list->firstNode, onlyShown != 0, [&](TreeNode* n) {
    if (n == node) {
      found = i;
      return true;
    }
    ++i;
    return false;
  });
  return found;
}

TreeNode* WinTreeListNthMarked(TreeList* list, int32_t n) {
  TreeNode* found = nullptr;
  int32_t i = 0;
  Walk(list->firstNode, false, [&](TreeNode* x) {
    // The && means i advances only on marked nodes, so n counts marked rows only.
    return x->focus && i++ == n ? (found = x, true) : false;
  });
  return found;
}

void WinTreeListSelect(TreeList* list, TreeNode* node) {
  // The old selection is told first, so at most one node believes it is selected.
  if (list->selectedNode) list->selectedNode->SetSelected(0);
  list->selectedNode = node;
  if (node) node->SetSelected(1);
}

void WinFitWindowToChild(WindowObject* container, WindowObject* child) {
  // The child is placed at x 0 on the container's current bottom edge. The container grows by the
  // child's height and widens to the child's width when narrower. With y2 = 100 and a 40-high
  // child, the child spans 100 to 140 and the container's y2 becomes 140.
  int cw = RectWidth(child->rect), ch = RectHeight(child->rect);
  int16_t bottom = container->rect.y2;
  child->SetRect(Rect{0, bottom, int16_t(cw), int16_t(bottom + ch)});
  Rect grown = container->rect;
  grown.y2 = int16_t(grown.y2 + ch);
  if (cw > RectWidth(container->rect)) grown.x2 = int16_t(grown.x1 + cw);
  container->SetRect(grown);
  WinAddChild(container, child);
}
