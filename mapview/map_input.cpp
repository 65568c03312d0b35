/*
 * Turns the map screen's keyboard and mouse events into game actions. MapScreenKey sends letters
 * and scan codes to dialogs, unit selection and scrolling, with a shorter set when the game is
 * over or the editor is on. MapScreenMouse handles each pointer event in order. An armed target
 * click takes a left press first, placing a building, colony or editor unit or setting an order
 * target; otherwise the press selects. Holding the button tracks a drag and the thing hovered
 * over, and the release issues move or attack orders or acts on a double click. The edge scroll
 * runs last. Drag and hover state live in file globals that ResetMapInput clears for each visit.
 */
#include "mapview/map_input.h"

#include <cctype>
#include <cstdlib>

#include "dialogs/advisor.h"
#include "dialogs/build_menu.h"
#include "dialogs/building_panel.h"
#include "dialogs/chat.h"
#include "dialogs/colony_page.h"
#include "dialogs/diplomacy_dialog.h"
#include "dialogs/map_events.h"
#include "dialogs/map_marker.h"
#include "dialogs/message_window.h"
#include "dialogs/newspaper.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/status_panel.h"
#include "dialogs/trade_agreements.h"
#include "dialogs/turn_menu.h"
#include "dialogs/unit_list.h"
#include "dialogs/unit_orders.h"
#include "engine/cursor.h"
#include "engine/redraw.h"
#include "engine/window.h"
#include "flow/scores.h"
#include "flow/turn_process.h"
#include "mapview/control_bar.h"
#include "mapview/host.h"
#include "mapview/map_extras.h"
#include "mapview/map_screen.h"
#include "mapview/map_screen_hooks.h"
#include "mapview/map_sprites.h"
#include "mapview/map_view.h"
#include "mapview/minimap.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/seat_checks.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "platform/keyboard.h"
#include "rules/map_sites.h"
#include "rules/move_commands.h"
#include "rules/place_names.h"
#include "rules/unit_movement.h"

// The colour pair SetHoverColours picks on each pointer event: one pair off the map, one for
// unseen cells, and two for seen cells chosen by the cell's hostile flag.
uint8_t MapHoverColours[2] = {0, 215};
// A reference, not a copy: arming or disarming the target click reads and writes MapPickMode
// itself.
int32_t& TargetClickArmed = MapPickMode;
// For a target click, type 0 founds a colony in the editor or sets an order target outside it, and
// 1 to 11 are buildings; with UnitPlacementMode it is the unit class, where 0 or nonzero picks the
// terrain test.
int32_t PlacementType = 0;
// While set, the next armed target click places an editor unit rather than a building; that click
// clears it.
int32_t UnitPlacementMode = 0;

namespace {
// A single-unit drag starts only once the pointer is more than 3 pixels from the press on either
// axis; a group drag needs no distance.
constexpr int32_t kDragThreshold = 3;
constexpr int32_t kMsgPointer = 4;
constexpr SpriteId kEdgeCursorTop = 65540, kEdgeCursorLeft = 65541, kEdgeCursorBottom = 65542,
                   kEdgeCursorRight = 65543;

Point gLastPoint{0, 0};
// Kept with its id so that DragUnit can tell when the thing is gone; uses go through DragUnit.
Thing* gDragUnit = nullptr;
ThingId gDragUnitId = kNoThing;
Point gDragStart{0, 0};
// Nonzero while a Ctrl drag runs: the count of own selected things at the press, so a Ctrl press
// with none selected starts no group drag.
int32_t gGroupDrag = 0;
// The thing highlighted under the pointer during a drag, and its id; a drag order reads gHoverId
// as its target.
Thing* gHoverThing = nullptr;
ThingId gHoverId = kNoThing;
// Along the top edge, scrolling happens only left of this x (320 until set), unless the pointer is
// also at a side.
int32_t gTopEdgeLimit = 320;
// The cursor shown before the pointer reached an edge, restored when it leaves.
SpriteId gSavedCursor = 0;
bool gCursorSaved = false;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }
bool ShiftHeld() { return (KbdShiftFlags() & (kShiftRight | kShiftLeft)) != 0; }
bool CtrlHeld() { return (KbdShiftFlags() & kShiftCtrl) != 0; }
bool Editor() { return Host().IsScenarioEditMode() != 0; }

// The drag unit, only while it still exists.
Thing* DragUnit() {
  // Null when the id no longer finds the same thing, so a destroyed unit, or a different thing
  // under that id, is never dragged.
  if (!gDragUnit) return nullptr;
  Thing* t = FindThing(gDragUnitId);
  return t == gDragUnit ? t : nullptr;
}
Thing* HoverThing() {
  if (!gHoverThing) return nullptr;
  Thing* t = FindThing(gHoverId);
  return t == gHoverThing ? t : nullptr;
}
// Removes the highlight only from a thing that still exists, then forgets the hover either way.
void ClearHover() {
  if (Thing* h = HoverThing()) SetThingHighlight(h, 0);
  gHoverThing = nullptr;
  gHoverId = kNoThing;
}

// Integer division truncates toward zero, so small negative world values land in cell 0 rather
// than -1.
void GroundCell(Point p, int32_t* cx, int32_t* cy) {
  int32_t x = p.x, y = p.y;
  MapScreenToWorld(&x, &y);
  *cx = x / kWorldUnitsPerCell;
  *cy = y / kWorldUnitsPerCell;
}

// True for characters ignored in limited mode (game over or editor): only zoom, the status panel,
// the minimap, the end-turn question, the newspaper, options and S still act.
bool FilteredChar(int32_t c) {
  switch (c) {
    case '+': case '=': case '-': case '_': case '1': case 'A': case 'E': case 'G': case 'O': case 'S':
      return false;
    default:
      return true;
  }
}

// c arrives upper-cased, so a letter works in either case; unknown keys do nothing.
void CharKey(int32_t c) {
  switch (c) {
    case '+': case '=': MapScrollCommand(kScrollZoomIn, 0); break;
    case '-': case '_': MapScrollCommand(kScrollZoomOut, 0); break;
    case '1': OpenStatusPanel(); break;
    case '2': OpenUnitWindow(nullptr); break;
    case 'A': OpenMiniMapWindow(); break;
    case 'B': OpenBuildMenu(); break;
    case 'C': OpenChatDialog(); break;
    case 'D': UnloadAll(); break;
    case 'E': TurnMenuAction(nullptr, kTurnEndAsk); break;
    case 'G': ShowNewspaperAfterTurn1(); break;
    case 'L': ShowUnitList(-1, 0); break;
    case 'M': ReopenMessageWindow(); break;
    case 'N': SelectNextUnit(3); break;
    case 'O': MapviewHooks().OpenOptionsDialog(); break;
    case 'S': EndPlayerTurn(1); break;
    case 'U': UpgradeSelectedBuilding(); break;
    case 'X': OrderFortifyOrFound(nullptr, kOrderAutomatic); break;
    case 'Z': ToggleMapMarker(); break;
    default: break;
  }
}

// Codes 0x3B to 0x44 pick unit selection modes, dialogs and fortify orders; the movement codes
// scroll one coarse step, and four of them scroll on both axes at once.
void ScanKey(int32_t scan) {
  switch (scan) {
    case 0x3B: SelectNextUnit(0); break;
    case 0x3C: SelectNextUnit(1); break;
    case 0x3D: SelectNextUnit(2); break;
    case 0x3E: SelectNextUnit(4); break;
    case 0x3F: DipOpenDialog(); break;
    case 0x40: OpenTradeDialog(); break;
    case 0x41: OnScoreButton(); break;
    case 0x42: ReopenMessageWindow(); break;
    case 0x43: FortifyUnitsOfClass(0); break;
    case 0x44: FortifyUnitsOfClass(1); break;
    case 0x48: MapScrollCommand(kScrollUp, 1); break;
    case 0x50: MapScrollCommand(kScrollDown, 1); break;
    case 0x4B: MapScrollCommand(kScrollLeft, 1); break;
    case 0x4D: MapScrollCommand(kScrollRight, 1); break;
    case 0x47: MapScrollCommand(kScrollUp, 1); MapScrollCommand(kScrollLeft, 1); break;
    case 0x49: MapScrollCommand(kScrollUp, 1); MapScrollCommand(kScrollRight, 1); break;
    case 0x4F: MapScrollCommand(kScrollDown, 1); MapScrollCommand(kScrollLeft, 1); break;
    case 0x51: MapScrollCommand(kScrollDown, 1); MapScrollCommand(kScrollRight, 1); break;
    default: break;
  }
}

// Cells 1 to 255 on both axes count as map; for example, cell (0, 7) or (256, 3) takes the off-map
// pair.
void SetHoverColours(Point p) {
  int32_t cx, cy;
  GroundCell(p, &cx, &cy);
  if (cx < 1 || cy < 1 || cx > 255 || cy > 255) {
    MapHoverColours[0] = 0;
    MapHoverColours[1] = 218;
  } else if (IsCellSeen(PlayingSeat(), cx, cy) > 0) {
    const bool hostile = (GetCellRef(cx, cy)[kCellFlags] & kCellHostile) != 0;
    MapHoverColours[0] = hostile ? 0 : 255;
    MapHoverColours[1] = hostile ? 52 : 224;
  } else {
    MapHoverColours[0] = 0;
    MapHoverColours[1] = 215;
  }
}

Thing* ThingOfObject(DisplayObject* o) {
  // Only unit and building sprites stand for things; a site object's id is a site index, so it
  // must not be looked up in the thing table.
  if (!o || (o->kind != kUnitSpriteKind && o->kind != kBuildingSpriteKind)) return nullptr;
  return FindThing(ObjectThingId(o));
}

// A left press without Ctrl that no target click took.
void PressSelect(Point p) {
  // Own objects win among overlapping ones (see MapPick).
  DisplayObject* picked = MapPick(p, 1);
  if (!picked) return;
  if (Thing* t = ThingOfObject(picked)) {
    // Picking a thing drops any selected sites; if one was selected, its radius display is
    // switched off.
    if (ClearPlaceNameFlags()) NextPlaceToName(0);
    // A moving unit stops where it is; a scouting unit goes on scouting (X, "Stop Scouting" or a
    // new move order halt it).
    if (t->kind == kKindUnit && static_cast<Unit*>(t)->movesLeft > 0 &&
        static_cast<Unit*>(t)->GetOrder() != kOrderAutomatic)
      StopUnit(static_cast<Unit*>(t));
    // A plain press on an unselected thing makes it the only selection, Shift adds it, Shift on a
    // selected thing removes it, and a plain press on a selected thing keeps the whole selection
    // as it is.
    if (!IsSelected(t)) {
      if (!ShiftHeld()) DeselectAll(0);
      SetSelected(t, 1);
    } else if (ShiftHeld()) {
      SetSelected(t, 0);
    }
    // Selecting an own colony or one of its buildings makes it the colony the keys act on (F6).
    if (IsSelected(t) && t->owner == PlayingSeat()) {
      if (t->kind == kKindColony) SelectedColonyId = t->GetId();
      if (t->kind == kKindBuilding) SelectedColonyId = t->container;
    }
    // A drag starts only from a thing still selected after the toggle and owned by the current
    // player, so a Shift press that deselected it starts none.
    if (IsSelected(t) && t->IsCurrentPlayers()) {
      gDragUnit = t;
      gDragUnitId = ObjectThingId(picked);
      gDragStart = p;
    }
  } else if (picked->kind == kSiteObjectKind) {
    const int32_t site = ObjectThingId(picked);
    DeselectAll(0);
    if (!GetSiteFlag(site)) {
      SetSiteFlag(site, 1);
      PostObjectMessage(picked, kMsgRefreshObject, 0);
      NextPlaceToName(1);
    } else if (ShiftHeld()) {
      SetSiteFlag(site, 0);
      PostObjectMessage(picked, kMsgRefreshObject, 0);
      NextPlaceToName(0);
    }
  }
}

void DoubleClick(Point p) {
  // Nearest object, whatever its owner.
  DisplayObject* picked = MapPick(p, 0);
  if (picked && picked->kind == kSiteObjectKind) {
    ShowSiteInfo(ObjectThingId(picked));
    return;
  }
  // The drag unit that the double click's press just set comes first; otherwise the picked thing
  // is used.
  Thing* t = DragUnit();
  if (!t) t = ThingOfObject(picked);
  if (!t) return;
  // An own colony falls through both branches and opens nothing; things of other seats open the
  // information window.
  if (t->owner == PlayingSeat()) {
    if (t->kind == kKindBuilding) {
      SelectedColonyId = t->container;
      SelectedBuildingId = t->GetId();
      ShowSelectedBuildingPanel();
    } else if (t->kind == kKindUnit) {
      SetUnitWindowUnitId(t->GetId());
      OpenUnitWindow(t);
    }
  } else {
    ShowObjectInfo(t);
  }
}
}  // namespace

int32_t SetSiteFlag(int32_t site, int32_t on) { return SetSiteSelected(site, on); }
int32_t GetSiteFlag(int32_t site) { return IsSiteSelected(site); }
// Returns 1 when at least one site was selected before all selections are cleared; the scan stops
// at the first selected site.
int32_t ClearPlaceNameFlags() {
  bool any = false;
  for (int32_t i = 0; i < GetSiteTable().count && !any; ++i) any = IsSiteSelected(i) != 0;
  ClearSiteSelection();
  return any ? 1 : 0;
}
void NextPlaceToName(int32_t show) { ShowSelectedSiteRadius(show); }

void SetTopEdgeLimit(int32_t x) { gTopEdgeLimit = x; }
int32_t TopEdgeLimit() { return gTopEdgeLimit; }

void DisarmTargetClick() {
  TargetClickArmed = 0;
  UnitPlacementMode = 0;
}

// Puts the input back to its start state for a new visit: no drag, no hover, no drag line (-1,
// -1), the default top-edge limit, no saved cursor and no armed click.
void ResetMapInput() {
  gDragUnit = nullptr;
  gDragUnitId = kNoThing;
  gGroupDrag = 0;
  gHoverThing = nullptr;
  gHoverId = kNoThing;
  MapDragPoint = Point{-1, -1};
  gTopEdgeLimit = 320;
  gSavedCursor = 0;
  gCursorSaved = false;
  DisarmTargetClick();
}

// Returns its argument, so a caller can highlight and store in one step; null comes back
// unchanged.
Thing* SetThingHighlight(Thing* thing, int32_t on) {
  if (!thing) return thing;
  if (on)
    thing->flags |= kThingHighlighted;
  else
    thing->flags &= uint8_t(~kThingHighlighted);
  return thing;
}

// Counts over the whole thing list, skipping empty entries.
int32_t CountSelectedOwn() {
  int32_t n = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && IsSelected(t) && t->IsCurrentPlayers()) ++n;
  }
  return n;
}

void MapScreenKey(int32_t ascii, int32_t scan, int32_t) {
  // Any key restarts the turn clock; the third argument is unused.
  StartTurnClock();
  const bool limited = IsGameOver() || Editor();
  if (ascii != 0) {
    // Only the low byte counts, and letters are upper-cased: 'a' becomes 'A'.
    const int32_t c = std::toupper(ascii & 0xff);
    if (limited && FilteredChar(c)) return;
    CharKey(c);
    return;
  }
  // In limited mode, codes 0x3B to 0x44 are dropped except 0x41, while the scrolling codes still
  // work.
  if (limited && scan >= 0x3B && scan <= 0x44 && scan != 0x41) return;
  ScanKey(scan);
}

void MapScrollCommand(int32_t command, int32_t coarse) {
  // coarse picks the scroll step; zoom ignores it and moves 10 levels with Shift, else 1.
  const int step = coarse ? kCoarseScrollStep : kFineScrollStep;
  if (command == kScrollZoomIn || command == kScrollZoomOut) {
    SkipNextRedraw();
    const int zoomStep = ShiftHeld() ? 10 : 1;
    MapSetZoom(MapZoomLevel() + (command == kScrollZoomIn ? zoomStep : -zoomStep));
    return;
  }
  switch (command) {
    // Signs follow MapScrollBy: up and left pass a positive step, down and right a negative one.
    case kScrollUp: MapScrollBy(0, step); break;
    case kScrollDown: MapScrollBy(0, -step); break;
    case kScrollLeft: MapScrollBy(step, 0); break;
    case kScrollRight: MapScrollBy(-step, 0); break;
    default: break;
  }
}

void MapEdgeScroll(int32_t, int32_t pointValue, int32_t) {
  // Runs after each mouse event; while a modal window is open nothing happens and the cursor is
  // left as it is.
  if (WinModalWindow()) return;
  const Point p = PointFromValue(pointValue);
  // Edges in screen pixels: x at most 1 or at least 638, y at most 1 or at least 478.
  const bool left = p.x <= 1, right = p.x >= 638, bottom = p.y >= 478;
  bool top = p.y <= 1;
  // With a limit of 320, (400, 0) neither scrolls nor changes the cursor, while (639, 0) scrolls
  // up and right.
  if (top && !left && !right && !bottom && p.x >= gTopEdgeLimit) top = false;
  SpriteId cursor = 0;
  // Later tests overwrite earlier ones, so at a corner the top or bottom arrow is shown while both
  // axes scroll: (0, 0) shows the top arrow and scrolls up and left.
  if (left) cursor = kEdgeCursorLeft;
  if (right) cursor = kEdgeCursorRight;
  if (top) cursor = kEdgeCursorTop;
  if (bottom) cursor = kEdgeCursorBottom;
  if (!cursor) {
    if (gCursorSaved) SetCursorSprite(gSavedCursor);
    gCursorSaved = false;
    gSavedCursor = 0;
    return;
  }
  // Saved only on the first edge event, so the arrows themselves are never saved and the earlier
  // cursor comes back on leaving.
  if (!gCursorSaved) {
    gSavedCursor = GetCursorSprite();
    gCursorSaved = true;
  }
  SetCursorSprite(cursor);
  // Edge scrolling uses the fine step.
  if (top) MapScrollCommand(kScrollUp, 0);
  if (bottom) MapScrollCommand(kScrollDown, 0);
  if (left) MapScrollCommand(kScrollLeft, 0);
  if (right) MapScrollCommand(kScrollRight, 0);
}

DisplayObject* MapPick(Point p, int32_t ownFirst) {
  // A probe of 3 by 5 pixels around the point; any sprite whose bounds touch it is a candidate.
  const Rect probe{int16_t(p.x - 1), int16_t(p.y - 2), int16_t(p.x + 1), int16_t(p.y + 2)};
  int32_t best = 10000;
  DisplayObject* result = nullptr;
  DisplayObject* fallback = nullptr;
  bool groundKnown = false;
  int32_t cellX = 0, cellY = 0;
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    if (o->destroyed || RectIsEmpty(o->bounds)) continue;
    if (o->kind != kUnitSpriteKind && o->kind != kBuildingSpriteKind && o->kind != kSiteObjectKind) continue;
    const Rect& b = o->bounds;
    if (b.x2 < probe.x1 || b.x1 > probe.x2 || b.y2 < probe.y1 || b.y1 > probe.y2) continue;
    // A building sprite counts only when the building on the ground cell under the point is the
    // one it shows, so parts of a sprite drawn over other cells catch no clicks; the cell is
    // worked out once, at the first building.
    if (o->kind == kBuildingSpriteKind) {
      if (!groundKnown) {
        GroundCell(p, &cellX, &cellY);
        groundKnown = true;
      }
      Building* under = FindBuildingAtCell(cellX, cellY);
      if (!under || FindThingObject(under->GetId()) != o) continue;
    }
    // Manhattan distance to the bounds centre, halved for units and raised by 4 for buildings and
    // sites: a unit 10 pixels off scores 5 and beats a building 2 pixels off, which scores 6.
    int32_t distance = std::abs(p.x - (b.x1 + b.x2) / 2) + std::abs(p.y - (b.y1 + b.y2) / 2);
    distance = o->kind == kUnitSpriteKind ? distance / 2 : distance + 4;
    if (distance >= best) continue;
    best = distance;
    // Without ownFirst the nearest candidate wins; ties go to the one met first.
    if (!ownFirst) {
      result = o;
      continue;
    }
    // With ownFirst, result holds the last own object that was nearer than all before it, and
    // fallback holds the first candidate met; the fallback is used only when no own object
    // qualified.
    if (!fallback) fallback = o;
    Thing* t = ThingOfObject(o);
    if (t && t->owner == PlayingSeat()) result = o;
  }
  return ownFirst && !result ? fallback : result;
}

int32_t MapTargetClick(Point p) {
  // Returns 0 only when no click is armed; an armed click is always used up, whether or not
  // anything is placed.
  if (!TargetClickArmed) return 0;
  TargetClickArmed = 0;
  const MapMarker marker = GetMapMarker();
  SetMapMarker(-1, marker.x, marker.y);
  int32_t wx = p.x, wy = p.y;
  MapScreenToWorld(&wx, &wy);
  const int32_t seat = PlayingSeat();
  if (UnitPlacementMode) {
    UnitPlacementMode = 0;
    int32_t cx = wx / kWorldUnitsPerCell, cy = wy / kWorldUnitsPerCell;
    const int32_t terrain = GetCellTerrain(cx, cy);
    // Terrain test by unit class: class 0 needs the low three bits equal to 1, others need bit
    // value 4, so terrain 9 fits class 0 and 6 fits the others. The sign check refuses negative
    // values such as -7, whose low bits would pass.
    const bool fits = PlacementType == 0 ? (terrain & 7) == 1 : (terrain & 4) != 0;
    if (fits && terrain >= 0) {
      char text[256] = {};
      IssueBuildUnit(kPhaseTurnUpdate, text, seat, kNoThing, PlacementType, EditorPaletteSize(), wx, wy, kNoThing, 1, nullptr);
      RequestMapObjectScan();
    }
    return 1;
  }
  // Outside the editor, type 0 only sets the order target, so the founding path below runs only in
  // the editor.
  if (!Editor() && PlacementType == 0) {
    SetOrderTarget(wx, wy);
    return 1;
  }
  const int32_t cx = wx / kWorldUnitsPerCell, cy = wy / kWorldUnitsPerCell;
  const ThingId colony = PlacementType == 0 ? kNoThing : SelectedColonyId;
  char text[512] = {};
  // A first pass in the apply phase checks the placement; a refusal still consumes the click.
  if (IssuePlaceBuilding(kPhaseApply, text, seat, colony, PlacementType, cx, cy, 0) != kIssueAllowed) return 1;
  if (PlacementType == 0) {
    // The founding dialog founds the colony and its town hall at the order target cell.
    SetOrderTargetCell(cx, cy);
    char name[32] = {};
    if (IssueFoundColony(kPhaseApply, text, seat, kNoThing, name, cx, cy) == kIssueAllowed) {
      SetUnitWindowUnitId(kNoThing);
      FoundColonyDialog();
    }
  } else if (PlacementType <= 11) {
    IssuePlaceBuilding(kPhaseTurnUpdate, text, seat, colony, PlacementType, cx, cy, 0);
    if (!Editor()) RefreshColonyStockPanel();
    RequestMapObjectScan();
    MapSyncMinimapFrame();
    if (PlacementType == 2 || PlacementType == 5 || PlacementType == 8 || PlacementType == 10)
      ShowEventAdvice(135 + PlacementType, 0);
  }
  return 1;
}

int32_t MapDragOrder(Point p) {
  int32_t wx = p.x, wy = p.y;
  MapScreenToWorld(&wx, &wy);
  // World 32768 is cell 256, off the map.
  if (wx < 0 || wy < 0 || wx >= 32768 || wy >= 32768) return 0;
  const int32_t seat = PlayingSeat();
  const int32_t cx = wx / kWorldUnitsPerCell, cy = wy / kWorldUnitsPerCell;
  // Cells on row or column 0, and unseen cells, take the plain move below, with no target or
  // attack.
  const bool seen = cx >= 1 && cy >= 1 && cx < 256 && cy < 256 && IsCellSeen(seat, cx, cy) > 0;
  // Orders go to each selected own unit that has a live sprite; the advice call runs once per
  // unit.
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    if (o->destroyed || o->kind != kUnitSpriteKind) continue;
    const ThingId id = ObjectThingId(o);
    Thing* t = FindThing(id);
    if (!t || t->kind != kKindUnit || !IsSelected(t) || !t->IsCurrentPlayers()) continue;
    Unit* u = static_cast<Unit*>(t);
    ShowEventAdvice(16, 0);
    // The move replaces a scouting order.
    if (u->GetOrder() == kOrderAutomatic) StopUnit(u);
    if (seen) {
      // The target is the thing highlighted during the drag, if any.
      Thing* target = gHoverId == kNoThing ? nullptr : FindThing(gHoverId);
      bool attack = false;
      // Another seat's thing is attacked; an own building is attacked only when its colony has
      // flag 0x10 set.
      if (target && target->owner != seat) attack = true;
      if (target && target->owner == seat && target->kind == kKindBuilding) {
        Thing* colony = FindThing(target->container);
        if (colony && colony->kind == kKindColony && (static_cast<Colony*>(colony)->colonyFlags & 0x10)) attack = true;
      }
      if (attack)
        OpenAttackWindow(u, gHoverId, wx, wy);
      else
        MoveToDefault(u, target ? gHoverId : kNoThing, cx, cy);
    } else {
      // On unseen ground the unit is stopped and sent straight to the world point.
      StopUnit(u);
      char text[256] = {};
      ApplyMoveUnit(kPhaseTurnUpdate, text, seat, id, wx, wy);
    }
  }
  return 1;
}

void MapScreenMouse(int32_t kind, int32_t pointValue, int32_t buttons) {
  const Point p = PointFromValue(pointValue);
  // Every event records the point and moves the placement cursor before any other handling.
  gLastPoint = p;
  PlacementCursorPointer(pointValue);
  if (buttons & 1) StartTurnClock();
  // After game over only edge scrolling runs.
  if (IsGameOver()) {
    MapEdgeScroll(kind, pointValue, buttons);
    return;
  }
  const int32_t action = kind & kMouseKindMask;
  if (action == kMousePressLeft) {
    // A new press drops the previous drag unit; Ctrl starts a group drag of the own selected
    // things instead of selecting.
    gDragUnit = nullptr;
    gDragUnitId = kNoThing;
    if (CtrlHeld()) {
      gGroupDrag = CountSelectedOwn();
    } else if (MapTargetClick(p)) {
      return;
    } else {
      PressSelect(p);
    }
  }
  SetHoverColours(gLastPoint);
  if (buttons & 1) {
    // Letting go of Ctrl during the drag ends the group drag.
    if (!CtrlHeld()) gGroupDrag = 0;
    Thing* drag = DragUnit();
    if (gGroupDrag || drag) {
      DisplayObject* picked = MapPick(p, 0);
      Thing* t = picked ? FindThing(ObjectThingId(picked)) : nullptr;
      // Sites are never highlighted as hover targets.
      if (picked && picked->kind == kSiteObjectKind) t = nullptr;
      // The drag unit is never its own hover target; hovering over it or over empty ground removes
      // the highlight.
      if (t && t != drag) {
        if (t != HoverThing()) {
          ClearHover();
          gHoverThing = SetThingHighlight(t, 1);
          gHoverId = ObjectThingId(picked);
        }
      } else {
        ClearHover();
      }
      // Within the threshold the drag point stays (-1, -1), so the release counts as a click, not
      // a drag order.
      const bool far = drag && (std::abs(p.x - gDragStart.x) > kDragThreshold ||
                                std::abs(p.y - gDragStart.y) > kDragThreshold);
      MapDragPoint = (gGroupDrag || far) ? p : Point{-1, -1};
    }
  }
  if (action == kMouseReleaseLeft) {
    // A drag line means a drag order; otherwise only a double-click release acts.
    if (MapDragPoint.x != -1 || MapDragPoint.y != -1) {
      MapDragOrder(p);
    } else if (kind & kMouseDouble) {
      DoubleClick(p);
    }
    // Every left release ends the drag and the hover, whatever it did.
    MapDragPoint = Point{-1, -1};
    gGroupDrag = 0;
    gDragUnit = nullptr;
    gDragUnitId = kNoThing;
    ClearHover();
  }
  if (action == kMouseReleaseRight) {
    DisplayObject* picked = MapPick(p, 0);
    if (picked && picked->kind == kSiteObjectKind) {
      const int32_t site = ObjectThingId(picked);
      // Site advice on request: topic 452 plus the site's type, so type 6 gives 458, passed with a
      // show argument of 1.
      if (site >= 0 && site < GetSiteTable().count) ShowEventAdvice(452 + GetSiteTable().sites[site].type, 1);
    } else if (Thing* t = ThingOfObject(picked)) {
      // Asked for, so shown even when seen or while advice is off; a thing without a topic
      // leaves nothing forced behind.
      gForcedAdvice = 1;
      if (ObjectAdviceTopic(t) == -1) gForcedAdvice = 0;
    }
  }
  // Edge scrolling runs last on every event that gets this far.
  MapEdgeScroll(kind, pointValue, buttons);
}
