// The tree list: a forest of rows, one per node, drawn depth first with children indented 8
// pixels a level. The row under the pointer is the list's selected row; clicks mark rows
// (several with Shift held), a double click opens or closes a row's children, and marked rows
// dragged onto another row move under it. Nodes are not children of the list in the toolkit's
// object tree: their toolkit parent is the list, but they are linked in a tree of their own,
// which the list owns.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/controls.h"

class TreeList;

class TreeNode : public WindowObject {
 public:
  TreeNode();
  TreeNode(TreeList* list, const char* text, int32_t id, int width, int height, void* userData);
  ~TreeNode() override;
  // The row at point.y among this node, its siblings and their shown descendants; y is
  // reduced in place by the rows passed.
  virtual TreeNode* FindNodeAt(Point* point);
  // Moves node under this one as its last child; 0 when refused.
  virtual int AdoptNode(TreeNode* node);
  virtual void SetSelected(int on);
  virtual void DrawNode(TextBlock* block, int depth, int surface, const Rect* clip);

  int16_t expanded = 1;
  std::string label;
  TreeNode* parentNode = nullptr;
  TreeNode* nextNode = nullptr;
  TreeNode* firstNode = nullptr;  // owned
  int32_t nodeId = 0;
  void* userData = nullptr;
};

class TreeList : public Label {
 public:
  TreeList();
  TreeList(WindowObject* parent, int style, int colour, int x, int y, int width, int height);
  ~TreeList() override;
  void Draw(int surface, Point origin, const Rect* clip) override;
  MouseResult HandleMouse(int32_t kind, Point point, Point previous) override;
  int HandleKey(int32_t, int32_t) override { return 0; }
  int Drop(Point point, WindowObject* dragged, Point start) override;
  void DropOutside(Point point, Point start) override;
  // The row at a point in the list's parent's coordinates, or null.
  TreeNode* RowAt(Point point);

  TreeNode* firstNode = nullptr;  // owned
  TreeNode* selectedNode = nullptr;
  TreeNode* dragNode = nullptr;
};

void WinTreeNodeReset(TreeNode* node);
void WinTreeNodeSetText(TreeNode* node, const char* text);
void WinTreeNodeSetExpanded(TreeNode* node, int on);
inline int WinTreeNodeIsExpanded(const TreeNode* node) { return node->expanded; }
inline TreeNode* WinTreeNextSibling(const TreeNode* node) { return node->nextNode; }
TreeNode* WinTreeFindById(TreeNode* node, int32_t id);
TreeNode* WinTreeFindByData(TreeNode* node, const void* userData);
// Deletes every node; the selected and drag nodes are forgotten and a drag of the list ends.
void WinTreeListClear(TreeList* list);
void WinTreeListLayout(TreeList* list);
// The first node of an empty list (returned), else the last child of parentNode (the parent
// is returned); with a null parentNode nothing happens and the list is returned.
WindowObject* WinTreeAppendChild(TreeList* list, TreeNode* parentNode, TreeNode* node);
// The form the unit lists call with a literal null parent: the node becomes the last
// top-level row.
WindowObject* WinTreeAppendChild(TreeList* list, std::nullptr_t, TreeNode* node);
void WinTreeAddSibling(TreeList* list, TreeNode* node, TreeNode* newNode);
// Links newNode right after node (as its next sibling); the first node of an empty list.
void WinTreeInsertAfter(TreeList* list, TreeNode* node, TreeNode* newNode);
TreeNode* WinTreeListNodeAt(TreeList* list, int32_t index);
int32_t WinTreeListIndexOf(TreeList* list, TreeNode* node, int onlyShown);
TreeNode* WinTreeListNthMarked(TreeList* list, int32_t n);
inline TreeNode* WinTreeListNthVisible(TreeList* list, int32_t n) { return WinTreeListNthMarked(list, n); }
void WinTreeListSelect(TreeList* list, TreeNode* node);
void WinFitWindowToChild(WindowObject* container, WindowObject* child);

constexpr int kTreeIndent = 8;
constexpr int kTreeDefaultHeight = 400;
