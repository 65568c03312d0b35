/*
 * Keeps one side window that lists the playing seat's things as a tree and keeps its row marks in
 * step with the map selection. ShowUnitList builds the window and its controls, remembers the
 * shown thing and mode in file state, then calls FillUnitTree, which walks the thing registry and
 * hangs each accepted thing under its container's node through AddUnitNode. Drags and the unload
 * button run CheckMove before the model's move is issued, and a refusal goes to the map tip.
 * Container changes only set gRebuild; UnitListNotify rebuilds on its next skipped-close
 * notification and there also enables or disables the carrier button.
 */
#include "dialogs/unit_list.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "dialogs/advisor.h"
#include "dialogs/host.h"
#include "dialogs/map_events.h"
#include "dialogs/text_ids.h"
#include "dialogs/object_windows.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/scroll_pane.h"
#include "engine/surface.h"
#include "engine/window_variants.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/host.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/move_commands.h"

namespace {

// Passed by address to WinNewTitledWindow. A new ShowUnitList closes this window before it opens
// another.
Window* gWindow = nullptr;
// The thing and mode of the open list, kept so that a deferred rebuild refills the same list.
int32_t gShownId = -1;
int32_t gMode = 0;
// Nonzero asks UnitListNotify to refill the tree. FillUnitTree clears it.
int32_t gRebuild = 0;
// The unload button of a leader's list. UnitListNotify enables it only when the first listed thing
// may leave for the map.
Button* gCarrier = nullptr;
// The filter boxes' values, carried over from one window to the next. An absent box leaves its
// entry unchanged.
uint8_t gFilter[4] = {0, 0, 0, 0};

constexpr int kListColour = 239;
constexpr int kNoMovesColour = 218;
constexpr int kMarkedColour = 52;
constexpr int kLineColour = 224;
constexpr int kRowHeight = 15;
constexpr int kNodeWidth = 80;
constexpr int kMaxDepth = 64;  // containers deeper than this are not followed

bool IsShip(Thing* t) { return t && t->kind == kKindUnit && t->GetType() == kClassShip; }
bool IsLeader(Thing* t) { return t && t->kind == kKindUnit && t->GetType() == 0; }

UnitTree* TreeOf(Window* w) {
  return w ? dynamic_cast<UnitTree*>(WinFindControl(w, kUnitTreeId)) : nullptr;
}
ScrollPane* PaneOf(Window* w) {
  return w ? dynamic_cast<ScrollPane*>(WinFindControl(w, kUnitListPaneId)) : nullptr;
}
int32_t Seat() { return Host().GetCurrentPlayer(); }

// 0 when the model allows the thing into the container (-1 the map); the refusal in text.
int32_t CheckMove(Thing* thing, int32_t containerId, char* text) {
  // The text is cleared first, so a caller never shows an earlier refusal. A null thing is refused
  // without a text.
  text[0] = 0;
  if (!thing) return 1;
  return MoveIntoContainer(1, text, Seat(), containerId, thing->GetId());
}

// Moves the thing onto the map when allowed; a refusal goes to the map tip, so a unit that
// stays aboard says why.
void UnloadThing(Thing* thing) {
  char text[kIssueTextSize];
  if (CheckMove(thing, -1, text)) {
    DialogsHooks().ShowMapTip(text);
    return;
  }
  MoveIntoContainer(2, text, Seat(), -1, thing->GetId());
}

void ScrollToNode(Window* w, TreeNode* node) {
  UnitTree* tree = TreeOf(w);
  ScrollPane* pane = PaneOf(w);
  if (!tree || !pane || !node) return;
  // Scrolls so that the node sits kUnitListMarkLines rows below the pane's top, which leaves the
  // rows above it in view.
  WinScrollPaneToLine(pane, WinTreeListIndexOf(tree, node, 1) - kUnitListMarkLines);
  pane->dirty = 1;
}

int32_t OnUnitFilterBox(Button* box, int32_t shownId) {
  // Every box refills the list as a unit list (mode 0). Its user value is the shown thing.
  FillUnitTree(box ? box->GetWindow() : gWindow, shownId, 0);
  return 1;
}

void FitWindow(Window* w, WindowObject* last) {
  if (!w || !last) return;
  // Sets the window's bottom 25 pixels below the last control's bottom. That control's rect is
  // relative to the window's top.
  w->rect.y2 = int16_t(w->rect.y1 + last->rect.y2 + 25);
  WinInvalidateObject(w);
}

std::string NodeText(Thing* thing) {
  if (!thing) return "";
  const std::string name = thing->GetName() ? thing->GetName() : "";
  if (!thing->IsMilitaryUnit()) return name;
  auto* u = dynamic_cast<Unit*>(thing);
  if (!u) return name;
  char text[96];
  // A military unit shows its name right-aligned in 10 characters, then level minus damage plus
  // one, then one star per damage point. For example, level 3 with damage 1 gives "      Name
  // 3*".
  std::snprintf(text, sizeof text, "%10s %2d", name.c_str(), int(u->level) - int(u->damage) + 1);
  return std::string(text) + std::string(u->damage, '*');
}

}  // namespace

// ---- Nodes ----

UnitNode::UnitNode(TreeList* list, const char* text, int32_t nodeIdIn, Thing* thing)
    : TreeNode(list, text, nodeIdIn, kNodeWidth, kRowHeight, thing) {
  // The row starts marked when the thing is already selected on the map.
  focus = thing && IsSelected(thing) ? 1 : 0;
}

void UnitNode::SetFocus(int on) {
  const uint8_t was = focus;
  focus = on ? 1 : 0;
  // The model's selection is changed only on a real change. RefreshUnitListEntry writes focus
  // directly, so syncing from the map does not call back into the selection.
  if (was != focus && GetThing()) ::SetSelected(GetThing(), focus);
}

void UnitNode::DropOutside(Point, Point) {
  // The root row has no parent and stands for the shown thing itself, so it is never unloaded.
  if (!parentNode || !GetThing()) return;
  UnloadThing(GetThing());
}

int UnitNode::AdoptNode(TreeNode* node) {
  auto* dragged = dynamic_cast<UnitNode*>(node);
  if (!dragged || !dragged->GetThing()) return 0;
  char text[kIssueTextSize];
  // The root row has no thing. Dropping onto it targets the shown thing's id, which is -1 (the
  // map) in the seat's list.
  const int32_t target = GetThing() ? GetThing()->GetId() : nodeId;
  if (CheckMove(dragged->GetThing(), target, text)) {
    DialogsHooks().ShowMapTip(text);
    return 0;
  }
  // The model's move is issued only after both the model's check and the tree's own adoption
  // succeed. A refusal by either leaves everything as it was.
  if (!TreeNode::AdoptNode(node)) return 0;
  MoveIntoContainer(2, text, Seat(), target, dragged->GetThing()->GetId());
  return 1;
}

void UnitNode::SetSelected(int on) {
  if (GetThing()) DialogsHooks().SetThingHighlight(GetThing(), on);
}

std::string UnitNodeRowText(UnitNode* node) {
  Thing* t = node->GetThing();
  std::string number, mark;
  if (auto* b = dynamic_cast<Building*>(t)) {
    char text[32];
    // Buildings of types 2 to 5 also show their terrain yield as a percentage after the level.
    if (b->type >= 2 && b->type <= 5)
      std::snprintf(text, sizeof text, " %d %d%%", int(b->level), int(b->GetTerrainYield()));
    else
      std::snprintf(text, sizeof text, " %d", int(b->level));
    number = text;
    if (b->buildingFlags & kBuildingUpgradeWaiting) {
      mark += ' ';
      // The upgrade mark differs for a building of level 0.
      mark += char(b->level > 0 ? 0xC6 : 0xA5);
      mark += ' ';
    }
    if (b->buildingFlags & kBuildingDemolishQueued) mark += " X ";
  }
  // A collapsed row that has children ends in "..."; the row text is cut at 255 characters.
  const std::string suffix = node->firstNode && !node->expanded ? "..." : "";
  char row[256];
  std::snprintf(row, sizeof row, "%s%s%s%s%s", "", node->label.c_str(), number.c_str(),
                mark.c_str(), suffix.c_str());
  return row;
}

void UnitNode::DrawNode(TextBlock* block, int depth, int surface, const Rect* clip) {
  const std::string shown = UnitNodeRowText(this);
  const int16_t x = block->x;
  const uint8_t colour = block->colour;
  Thing* t = GetThing();
  auto* u = dynamic_cast<Unit*>(t);
  // A unit without moves left is drawn in kNoMovesColour. A marked row overrides this with
  // kMarkedColour.
  if (u && u->movesLeft <= 0) block->colour = kNoMovesColour;
  if (focus) block->colour = kMarkedColour;
  const int tx = x + kTreeIndent * depth;
  const int top = block->y;
  block->x = int16_t(tx);
  block->text = shown.c_str();
  DrawText(surface, block, clip);
  if (depth > 0) {
    const int sx = tx - 7, sy = top + 6;
    // A first child's vertical connector is 10 pixels tall and stops below its parent's text.
    // Later children reach a full 15-pixel row up to their previous sibling.
    const int up = parentNode && parentNode->firstNode == this ? 10 : 15;
    DrawLine(surface, Point{int16_t(sx), int16_t(sy)}, Point{int16_t(tx - 2), int16_t(sy)},
             kLineColour, 0, clip);
    DrawLine(surface, Point{int16_t(sx), int16_t(sy - up)}, Point{int16_t(sx), int16_t(sy)},
             kLineColour, 0, clip);
    int level = 1;
    // For each ancestor that has a later sibling, a through-line is drawn 8 pixels further left
    // per level. For example, at depth 2 the parent's line is at sx - 8.
    for (TreeNode* a = parentNode; a && level < depth; a = a->parentNode, ++level)
      if (a->nextNode)
        DrawLine(surface, Point{int16_t(sx - 8 * level), int16_t(sy - up)},
                 Point{int16_t(sx - 8 * level), int16_t(sy)}, kLineColour, 0, clip);
  }
  // The shared text block is restored and moved down by this row's height for the next row.
  block->x = x;
  block->colour = colour;
  block->text = nullptr;
  block->y = int16_t(block->y + RectHeight(rect));
}

UnitTree::~UnitTree() = default;

void UnitTree::DropOutside(Point, Point) {
  std::vector<UnitNode*> nodes;
  for (int32_t i = 0;; ++i) {
    auto* n = dynamic_cast<UnitNode*>(WinTreeListNthMarked(this, i));
    if (!n) break;
    nodes.push_back(n);
  }
  // The dragged row is unloaded even when it is not marked. A marked dragged row is already in the
  // list, so it is not added twice.
  if (auto* d = dynamic_cast<UnitNode*>(dragNode); d && !d->focus) nodes.push_back(d);
  for (UnitNode* n : nodes)
    if (n->parentNode && n->GetThing()) UnloadThing(n->GetThing());
  // The tree is not edited here. The next notification rebuilds it from the model.
  gRebuild = 1;
}

// ---- The tree ----

namespace {
UnitNode* AddNodeAt(UnitTree* tree, Thing* thing, int depth) {
  if (!thing) return nullptr;
  const ThingId id = thing->GetId();
  // A thing already in the tree returns its node, so the shown thing resolves to the root row,
  // whose id it carries.
  if (auto* found = dynamic_cast<UnitNode*>(WinTreeFindById(tree->firstNode, id))) return found;
  auto* parentNode = dynamic_cast<UnitNode*>(WinTreeFindById(tree->firstNode, thing->container));
  // A missing container is added first, even one the filters would hide. Example: a soldier aboard
  // ship 12 in the seat's list adds ship 12 under the root (id -1), then the soldier under the
  // ship.
  if (!parentNode && thing->container != -1 && depth < kMaxDepth)
    parentNode = AddNodeAt(tree, LookupThing(thing->container), depth + 1);
  // A chain that never reaches a row of the tree, or one that goes deeper than kMaxDepth, gives
  // null, and the thing stays unlisted.
  if (!parentNode) return nullptr;
  auto* node = new (std::nothrow) UnitNode(tree, NodeText(thing).c_str(), id, thing);
  if (!node) return nullptr;
  WinTreeAppendChild(tree, parentNode, node);
  return node;
}
}  // namespace

UnitNode* AddUnitNode(UnitTree* tree, Thing* thing) { return tree ? AddNodeAt(tree, thing, 0) : nullptr; }

void FillUnitTree(Window* w, int32_t thingId, int32_t mode) {
  gRebuild = 0;
  UnitTree* tree = TreeOf(w);
  if (!tree) return;
  int32_t mask = 0;
  // Box i sets bit 8 >> i: colonies 8, military 4, settlers 2, workers 1. A missing box counts as
  // checked, so lists without boxes show every class. Example: only colonies and military checked
  // gives mask 12.
  for (int32_t i = 0; i < 4; ++i) {
    mask <<= 1;
    auto* box = dynamic_cast<CheckBox*>(WinFindControl(w, kFilterColonies + i));
    if (!box) {
      mask |= 1;
      continue;
    }
    if (box->value) mask |= 1;
    gFilter[i] = uint8_t(box->value ? 1 : 0);
  }
  WinTreeListClear(tree);
  Thing* shown = thingId == -1 ? nullptr : LookupThing(thingId);
  const std::string title = thingId == -1 ? GetString(MakeStringId("MC48"))
                                          : (shown && shown->GetName() ? shown->GetName() : "");
  // The root row carries the shown id and no thing, and every other row hangs below it.
  WinTreeAppendChild(tree, static_cast<TreeNode*>(nullptr),
                     new UnitNode(tree, title.c_str(), thingId, nullptr));
  const int32_t seat = Seat();
  std::vector<Building*> buildings;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->owner != seat) continue;
    // A building list (mode nonzero) collects only buildings directly inside the shown thing, at
    // most kMaxListedBuildings of them, to add after the loop. Mode 0 adds units by class and
    // mask.
    if (mode != 0 && t->kind == kKindBuilding) {
      auto* b = dynamic_cast<Building*>(t);
      if (b && t->container == thingId && int32_t(buildings.size()) < kMaxListedBuildings)
        buildings.push_back(b);
    } else if (mode == 0 && t->kind == kKindUnit) {
      const int32_t c = t->GetType();
      const bool add = ((c == 1 || c == 2) && (mask & 1)) || (c == 0 && (mask & 2)) ||
                       ((t->IsMilitaryUnit() || c == kClassShip) && (mask & 4));
      if (add) AddUnitNode(tree, t);
    }
    // Colonies are considered in both modes, but raided colonies are never listed.
    if (t->kind == kKindColony && (mask & 8)) {
      auto* col = dynamic_cast<Colony*>(t);
      if (col && !(col->colonyFlags & kColonyRaided)) AddUnitNode(tree, t);
    }
  }
  auto sign = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
  // Buildings are ordered by type, then by their upgrade-waiting and demolish-queued flag bits.
  // The stable sort keeps registry order among equals.
  std::stable_sort(buildings.begin(), buildings.end(), [&](Building* a, Building* b) {
    int c = sign(int(a->type) - int(b->type));
    if (c == 0)
      c = sign(int(a->buildingFlags & (kBuildingUpgradeWaiting | kBuildingDemolishQueued)) -
               int(b->buildingFlags & (kBuildingUpgradeWaiting | kBuildingDemolishQueued)));
    return c < 0;
  });
  for (Building* b : buildings) AddUnitNode(tree, b);
  WinTreeListLayout(tree);
  // The view scrolls to the first marked row, if any.
  if (TreeNode* marked = WinTreeListNthMarked(tree, 0)) ScrollToNode(w, marked);
  if (ScrollPane* pane = PaneOf(w)) pane->dirty = 1;
  tree->dirty = 1;
}

// ---- The window ----

Window* GetUnitListWindow() { return gWindow; }
UnitTree* GetUnitTree() { return TreeOf(gWindow); }
Button* GetCarrierButton() { return gCarrier; }
void ResetUnitListFilters() { std::fill(gFilter, gFilter + 4, uint8_t(0)); }

int UnitListNotify(Window* w, int code) {
  // The window's controls are being deleted, so the carrier pointer is dropped before anything can
  // use it.
  if (code == kCloseDeleting && w == gWindow) {
    gCarrier = nullptr;
    return 0;
  }
  if (code != kCloseSkipped || w != gWindow) return 0;
  if (gRebuild) FillUnitTree(w, gShownId, gMode);
  if (gCarrier) {
    UnitTree* tree = TreeOf(w);
    // Index 1 is the first row below the root.
    auto* first = tree ? dynamic_cast<UnitNode*>(WinTreeListNodeAt(tree, 1)) : nullptr;
    char text[kIssueTextSize];
    const bool allowed = first && first->GetThing() && CheckMove(first->GetThing(), -1, text) == 0;
    // The button is changed and redrawn only when its state differs, not on every notification.
    if (gCarrier->IsEnabled() != allowed) {
      gCarrier->SetEnabled(allowed ? 1 : 0);
      gCarrier->dirty = 1;
    }
  }
  return 0;
}

int32_t ShowUnitList(int32_t thingId, int32_t mode) {
  gShownId = thingId;
  gMode = mode;
  gRebuild = 0;
  gCarrier = nullptr;
  // Any open list is closed first, so at most one is open.
  if (gWindow) WinCloseTracked(static_cast<TrackedWindow*>(gWindow));
  gWindow = nullptr;
  Thing* t = thingId == -1 ? nullptr : LookupThing(thingId);
  const bool unit = t && t->kind == kKindUnit;
  const bool ship = IsShip(t);
  const bool leader = IsLeader(t);
  const bool colony = t && t->kind == kKindColony;
  StringId title = MakeStringId("MC49");
  int32_t topic = 0;
  // The order matters: a leader is also a unit, so it is tested first. A colony's building list
  // comes before its unit list. Ships take the unit title.
  if (thingId == -1) title = MakeStringId("MC44"), topic = 106;
  else if (leader) title = MakeStringId("MC50"), topic = 6;
  else if (unit) title = MakeStringId("MC51"), topic = 7;
  else if (colony && mode != 0) title = MakeStringId("XX10"), topic = 7;
  else if (colony) title = MakeStringId("MC59"), topic = 7;
  if (topic) ShowAdvice(topic);
  Window* w = WinNewTitledWindow(kScreenWidth - 180, 50, 180, 250, GetString(title), &gWindow,
                                 UnitListNotify);
  if (!w) return 0;
  WinSetAdviceTopic(w, topic);
  // The pane starts one line of font 46 plus 6 pixels below the window's top.
  const int paneTop = FontLineHeight(46) + 6;
  const int32_t help = ship ? 102 : unit ? 101 : 57;
  auto* pane = new (std::nothrow) ScrollPane(w, 5, paneTop, 170, 250, 3);
  if (!pane) return 0;
  WinSetId(pane, kUnitListPaneId);
  WinSetAdviceTopic(pane, help);
  WinScrollPaneSetLineHeight(pane, kRowHeight);
  auto* tree = new (std::nothrow) UnitTree(pane, 3, kListColour, 0, 0, 170, 300);
  if (!tree) return 0;
  WinSetId(tree, kUnitTreeId);
  WinSetAdviceTopic(tree, help);
  WindowObject* last = pane;
  int y = paneTop + 260;
  // Filter boxes appear only in lists of the whole seat or of a unit other than a leader or ship.
  // They form two columns of two, each box starting from its remembered value.
  const bool boxes = !leader && !ship && !colony;
  if (boxes) {
    static const char* const kLabels[4] = {"MC53", "MC54", "MC55", "MC56"};
    for (int32_t i = 0; i < 4; ++i) {
      const int row = y + 20 * (i / 2), left = i % 2 ? 90 : 10;
      WinAddLabelId(w, TextId(kLabels[i]), 147, kListColour, left, row, 60);
      CheckBox* box = WinAddCheckBox(w, kListColour, left + 65, row, 12, 12, OnUnitFilterBox, thingId);
      if (!box) continue;
      WinSetId(box, kFilterColonies + i);
      WinSetAdviceTopic(box, 10);
      box->value = gFilter[i];
      last = box;
    }
    y += 40;
  }
  // A colony's building list gets no buttons. The centre button comes only with the boxes, and
  // only a leader's unload button becomes the carrier button.
  if (!(colony && mode != 0)) {
    if (boxes) {
      Button* centre = WinAddButtonId(w, MakeStringId("MC08"), 10, y, 70, CenterOnSelectedUnit, 0);
      if (centre) WinSetAdviceTopic(centre, 9), last = centre;
    }
    Button* unload = WinAddButtonId(w, MakeStringId(leader ? "MC58" : "MC57"), 90, y, 90,
                                    UnloadSelectedUnits, 0);
    if (unload) {
      WinSetAdviceTopic(unload, leader ? 56 : 55);
      last = unload;
      if (leader) gCarrier = unload;
    }
  }
  FillUnitTree(w, thingId, mode);
  FitWindow(w, last);
  return 0;
}

// Unit list callbacks use mode 0, and building list callbacks use mode 1.
int32_t ShowObjectUnitList(Button*, int32_t thingId) { return ShowUnitList(thingId, 0); }
int32_t ShowBuildingList(Button*, int32_t thingId) { return ShowUnitList(thingId, 1); }

int32_t UnloadSelectedUnits(Button*, int32_t) {
  UnitTree* tree = TreeOf(gWindow);
  if (!tree) return 0;
  while (auto* n = dynamic_cast<UnitNode*>(WinTreeListNthMarked(tree, 0))) {
    // The mark is cleared before unloading, which also deselects the thing on the map. Index 0
    // then yields the next marked row, and the loop ends when none is left.
    n->SetFocus(0);
    if (n->GetThing()) UnloadThing(n->GetThing());
  }
  return 0;
}

int32_t CenterOnSelectedUnit(Button*, int32_t) {
  UnitTree* tree = TreeOf(gWindow);
  auto* n = tree ? dynamic_cast<UnitNode*>(WinTreeListNthMarked(tree, 0)) : nullptr;
  if (n && n->GetThing()) CenterMapOnObject(n->GetThing());
  return 0;
}

void RefreshUnitListEntry(Thing* thing, int32_t rebuild) {
  if (rebuild) {
    // A rebuild request always reaches the model, even while no list is open.
    MarkUnitListChanged();
    Host().RequestNextUnitCheck();
  }
  if (!gWindow) return;
  if (rebuild) {
    // The refill waits for the next notification, so several changes in one frame cost one
    // rebuild.
    gRebuild = 1;
    return;
  }
  UnitTree* tree = TreeOf(gWindow);
  auto* node = tree ? dynamic_cast<UnitNode*>(WinTreeFindByData(tree->firstNode, thing)) : nullptr;
  if (!node) return;
  const uint8_t selected = IsSelected(thing) ? 1 : 0;
  // Only a change in selection is copied, and it scrolls the row into view.
  if (node->focus == selected) return;
  node->focus = selected;
  ScrollToNode(gWindow, node);
  tree->dirty = 1;
  WinInvalidateObject(gWindow);
}
