// The unit list: a tree of the playing seat's colonies, units, ships and cargo (or of one
// colony's buildings) in a side window. Rows follow the map selection both ways; dragging a
// row onto another moves the thing into it, dragging it out of the tree (or the unload
// buttons) puts it onto the map, always through the model's container move with its check
// first. The list is rebuilt at most once a frame after a change of containers.
#pragma once
#include <cstdint>
#include <string>

#include "engine/tree_list.h"

class Button;
class Thing;
class Window;

constexpr int32_t kUnitListPaneId = 10;
constexpr int32_t kUnitTreeId = 11;
constexpr int32_t kFilterColonies = 101;
constexpr int32_t kFilterMilitary = 102;
constexpr int32_t kFilterSettlers = 103;
constexpr int32_t kFilterWorkers = 104;
constexpr int32_t kMaxListedBuildings = 100;  // buildings beyond these are not listed
constexpr int32_t kUnitListMarkLines = 5;

class UnitTree : public TreeList {
 public:
  using TreeList::TreeList;
  ~UnitTree() override;
  void DropOutside(Point point, Point start) override;
};

class UnitNode : public TreeNode {
 public:
  UnitNode(TreeList* list, const char* text, int32_t id, Thing* thing);
  void SetFocus(int on) override;
  void DropOutside(Point point, Point start) override;
  int AdoptNode(TreeNode* node) override;
  void SetSelected(int on) override;
  void DrawNode(TextBlock* block, int depth, int surface, const Rect* clip) override;
  Thing* GetThing() const { return static_cast<Thing*>(userData); }
};

// Builds the unit list of a thing (-1 the whole seat); mode 0 units and colonies, any other
// mode the buildings of the colony. Returns 0.
int32_t ShowUnitList(int32_t thingId, int32_t mode);
// Button callbacks: the unit list of a thing (-1 the seat), and a colony's building list.
int32_t ShowObjectUnitList(Button* control = nullptr, int32_t thingId = -1);
int32_t ShowBuildingList(Button* control, int32_t thingId);
// Refills the tree from the registry.
void FillUnitTree(Window* window, int32_t thingId, int32_t mode);
// The node of the thing, adding its missing containers first; null outside the shown thing.
UnitNode* AddUnitNode(UnitTree* tree, Thing* thing);
// The model's call: rebuild nonzero marks the list for rebuilding, 0 makes the thing's row
// follow its selection.
void RefreshUnitListEntry(Thing* thing, int32_t rebuild);
// The per-frame notification of the window (acts on code 3).
int UnitListNotify(Window* window, int code);
int32_t UnloadSelectedUnits(Button* button = nullptr, int32_t user = 0);
int32_t CenterOnSelectedUnit(Button* button = nullptr, int32_t user = 0);

// The open unit list and its tree, or null; the carrier button (null when absent).
Window* GetUnitListWindow();
UnitTree* GetUnitTree();
Button* GetCarrierButton();
// The row text as drawn (without the connecting lines).
std::string UnitNodeRowText(UnitNode* node);
// Forgets the remembered filter boxes (all clear, as the program starts with them).
void ResetUnitListFilters();
