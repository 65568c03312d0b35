// Emitters are display objects that play one animation once: they die when it wraps, the zoom
// changes or the screen closes. Building emitters are tracked by building id, at most ten at a
// time; site emitters are not. The emitter step counts down from 50..113 frames and then picks
// one candidate in view with the second random generator. The placement cursor, the route
// lines and the tip box are display objects that live with the map screen.
#include "mapview/map_extras.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dialogs/build_menu.h"
#include "dialogs/panel_selection.h"
#include "dialogs/unit_orders.h"
#include "engine/draw_prims.h"
#include "engine/frame_step.h"
#include "engine/options.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "engine/redraw.h"
#include "engine/window.h"
#include "mapview/map_input.h"
#include "mapview/map_screen.h"
#include "mapview/map_sprites.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/map_sites.h"

// Building ids that have a live emitter, -1 marking a free slot; once no slot is free CanEmitAt
// refuses every building.
int32_t TrackedEmitterIds[kTrackedEmitters] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

namespace {
// Nation value that selects the native emitter table.
constexpr int32_t kNativeNation = 5;
// Emitter type for a native city centre, whose building type is 0.
constexpr int32_t kNativeCityCentre = 12;
constexpr int32_t kBuildingTypes = 13;
constexpr int32_t kEuropeanLevels = 4;
constexpr int32_t kNativeLevels = 2;
// Native building type whose second-level run is left out when the Blood option is off.
constexpr int32_t kBloodType = 10;
// Site types that have a row in kSiteEmitters.
constexpr int32_t kFirstEmitterSite = 6, kLastEmitterSite = 30;
// Site type that adds a random member of its run only on 30 percent of the draws; otherwise it
// plays the first.
constexpr int32_t kSparseSiteType = 27;
constexpr int32_t kCountdownBase = 50;
constexpr uint8_t kEmitterTicksPerFrame = 4;
// World units per map cell; a cell's corner is its index times this.
constexpr int32_t kCellWorldSize = 128;
// Emitters are made only at zoom level 7 or above.
constexpr int kEmitterZoomMin = 7;
constexpr uint8_t kRouteColour = 218;
constexpr int kTipBoxColour = 215, kTipBoxStyle = 65, kTipTextColour = 224, kTipTextStyle = 3;
constexpr int32_t kPlacementTextSize = 512;

// A run of count consecutive sequence numbers starting at first; {0, 0} means no animation.
struct SeqRun {
  int16_t first;
  int16_t count;
};

// Animation runs over European buildings by type and level 1..4.
// clang-format off
constexpr SeqRun kEuropeanEmitters[kBuildingTypes][kEuropeanLevels] = {
    {{392, 2}, {394, 2}, {396, 2}, {398, 2}},  // city centre: chimney smoke
    {{400, 1}, {401, 2}, {403, 2}, {405, 2}},  // dock: gulls and ripples
    {{407, 1}, {408, 2}, {410, 2}, {412, 2}},  // farm: birds over the fields
    {{414, 1}, {415, 2}, {417, 2}, {419, 2}},  // mine: dust
    {{421, 1}, {422, 2}, {424, 2}, {426, 2}},  // quarry: dust
    {{428, 1}, {429, 2}, {431, 2}, {433, 2}},  // sawmill: the wheel
    {{435, 1}, {436, 2}, {438, 2}, {440, 2}},  // market: flags
    {{442, 1}, {443, 2}, {445, 2}, {447, 2}},  // fort: the flag
    {{449, 1}, {450, 2}, {452, 2}, {454, 2}},  // warehouse: carts
    {{456, 1}, {457, 2}, {459, 2}, {461, 2}},  // tavern: smoke
    {{463, 1}, {464, 2}, {466, 2}, {468, 2}},  // church: the bell
    {{472, 1}, {0, 0}, {0, 0}, {0, 0}},        // academy
    {{494, 2}, {494, 2}, {494, 2}, {494, 2}},
};
// Animation runs over native buildings by type and level 1..2.
constexpr SeqRun kNativeEmitters[kBuildingTypes][kNativeLevels] = {
    {{473, 1}, {474, 1}}, {{475, 1}, {476, 1}}, {{477, 1}, {478, 1}}, {{479, 1}, {480, 1}},
    {{481, 1}, {482, 1}}, {{483, 1}, {484, 1}}, {{485, 1}, {486, 1}}, {{487, 1}, {488, 1}},
    {{489, 1}, {490, 1}}, {{491, 1}, {491, 1}}, {{492, 1}, {492, 1}}, {{493, 1}, {493, 1}},
    {{494, 1}, {494, 1}},
};
// Site types 6..30: the animation run and the chance in percent that a chosen site plays it.
constexpr SiteEmitterRow kSiteEmitters[kLastEmitterSite - kFirstEmitterSite + 1] = {
    {611, 1, 100}, {612, 1, 100}, {613, 1, 100}, {614, 1, 100}, {615, 1, 100},  // 6..10
    {616, 1, 100}, {617, 1, 100}, {618, 1, 100}, {619, 1, 100}, {620, 1, 100},  // 11..15
    {621, 1, 50},  {0, 0, 0},     {627, 5, 40},  {622, 6, 40},  {0, 0, 0},      // 16..20
    {0, 0, 0},     {628, 1, 20},  {629, 1, 15},  {0, 0, 0},     {0, 0, 0},      // 21..25
    {0, 0, 0},     {623, 3, 30},  {630, 1, 10},  {0, 0, 0},     {0, 0, 0},      // 26..30
};
// clang-format on

int32_t gCountdown = 0;
// Candidates counted at the last pick, kept for inspection.
int32_t gLastCandidates = 0;
DisplayObject* gCursor = nullptr;
Point gCursorPoint{0, 0};
// Set when a pointer message arrives and consumed by the cursor's next frame.
bool gCursorPointNew = false;
// Frame count of the cursor; (gBlink & 3) >= 2 hides a refused place, so it shows for two frames
// and hides for two.
uint32_t gBlink = 0;
std::string gCursorTip;  // the placement check's text on the tip line, "" when none
DisplayObject* gTip = nullptr;
// Whether the box last built has no text; compared with the new text's emptiness before
// rebuilding.
bool gTipNull = true;
bool gTipBuilt = false;  // the box shows gTipText (or no text)
std::string gTipText;
// Set whenever ShowMapTip gets a non-null text, cleared by MapTipFrameEnd.
bool gTipRenewed = false;
// Text last passed to ShowMapTip, kept even when no box could be shown.
std::string gLastTip;

// Emitters keep the building id (0 for a site) in their user data.
#pragma pack(push, 1)
struct EmitterData {
  // 0 for a site emitter, which is never tracked.
  int32_t buildingId;
};
#pragma pack(pop)

// Every random choice in this file comes from here, so emitters and cursors move only the second
// generator.
uint32_t Draw() { return NextRandom(&gSecondRandom); }

bool Editor() { return Host().IsScenarioEditMode() != 0; }
int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }

// Frees every pending message and returns one bit per type 0..15 seen; types outside that range
// are freed without a bit. The last pointer payload, if any, is written to *pointer.
uint32_t DrainMessages(DisplayObject* o, Point* pointer) {
  uint32_t seen = 0;
  for (ObjMessage* m = TakeObjectMessages(o); m;) {
    // Read before the message is freed, since it cannot be read afterwards.
    ObjMessage* next = NextObjectMessage(m);
    if (m->type >= 0 && m->type < 16) seen |= 1u << m->type;
    // A payload shorter than an int32 is ignored.
    if (m->type == kMsgPointer && pointer && m->size >= int32_t(sizeof(int32_t))) {
      int32_t value = 0;
      std::memcpy(&value, ObjMessagePayload(m), sizeof value);
      *pointer = PointFromValue(value);
    }
    PoolFree(m);
    m = next;
  }
  return seen;
}

// A null userData reads as 0, the same as a site emitter.
int32_t EmitterBuilding(const DisplayObject* o) {
  return o->userData ? static_cast<const EmitterData*>(o->userData)->buildingId : 0;
}

void EmitterProcess(DisplayObject* o) {
  const uint32_t seen = DrainMessages(o, nullptr);
  if (seen & (1u << kMsgCreated)) o->drawMode = kDrawEveryFrame;
  // Destroy, refresh or the end of the animation each end the emitter; a building emitter first
  // frees its tracking slot so that building can emit again.
  if (seen & ((1u << kMsgDestroy) | (1u << kMsgRefreshObject) | (1u << kMsgAnimationWrapped))) {
    if (const int32_t id = EmitterBuilding(o)) TrackEmitter(id, false);
    ClearObjectPrims(o);
    DestroyObject(o);
  }
}

DisplayObject* NewEmitter(int32_t buildingId, int32_t sequence, int16_t x, int16_t y) {
  DisplayObject* o = CreateObject(EmitterProcess);
  if (!o) return nullptr;
  auto* data = static_cast<EmitterData*>(PoolAlloc(int32_t(sizeof(EmitterData))));
  if (data) data->buildingId = buildingId;
  o->userData = data;
  o->kind = kEmitterKind;
  o->depth = kEmitterDepth;
  o->x = x;
  o->y = y;
  DrawPrim* prim = NewSprAnim(SequenceId(sequence), 0, 0, SpriteDetailLevel.level1, kEmitterTicksPerFrame);
  if (prim) {
    SetAnimOwner(prim, o);
    AddObjectPrim(o, prim);
  }
  return o;
}

// Native-owned buildings count as the native nation; others take their owner's nation.
int32_t BuildingNation(Thing* t) { return t->owner == kNativeOwner ? kNativeNation : PlayerNation(t->owner); }

int32_t EmitterType(Thing* t) {
  const int32_t type = t->GetType();
  // A native building of type 0 maps to the native city centre row; every other type keeps its
  // own.
  return type == 0 && BuildingNation(t) == kNativeNation ? kNativeCityCentre : type;
}

// The far corner of the cell on the screen.
bool CellCornerOnScreen(int32_t cellX, int32_t cellY) {
  // Tests the far corner of the cell, e.g. cell 3,4 tests world 512,640, after projecting it to
  // the screen.
  int32_t x = (cellX + 1) * kCellWorldSize, y = (cellY + 1) * kCellWorldSize;
  MapWorldToScreen(&x, &y);
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void BuildingCell(Thing* t, int32_t* cx, int32_t* cy) {
  *cx = WorldInt(t->x);
  *cy = WorldInt(t->y);
  WorldToCell(cx, cy);
}

// Clears the tip line once no building place is being chosen, unless another text has
// replaced the placement check's meanwhile.
void DropCursorTip() {
  if (gCursorTip.empty()) return;
  // The line is cleared only if it still shows the text this cursor put there.
  if (gCursorTip == LastMapTip()) ShowMapTip("");
  gCursorTip.clear();
}

void PlacementCursorProcess(DisplayObject* o) {
  // Starts from the last point, so frames without a pointer message keep it.
  Point pointer = gCursorPoint;
  const uint32_t seen = DrainMessages(o, &pointer);
  if (seen & (1u << kMsgCreated)) {
    o->kind = kPlacementCursorKind;
    gCursor = o;
    gCursorTip.clear();
    gBlink = 0;  // each cursor blinks from its own start
  }
  if (seen & (1u << kMsgDestroy)) {
    ClearObjectPrims(o);
    if (gCursor == o) gCursor = nullptr;
    gCursorTip.clear();
    DestroyObject(o);
    return;
  }
  // Drops the tip as soon as no building place is armed, before any pointer handling.
  if (!TargetClickArmed || UnitPlacementMode) DropCursorTip();
  if (seen & (1u << kMsgPointer)) {
    gCursorPoint = pointer;
    gCursorPointNew = true;
  }
  ++gBlink;
  // While a place is being chosen the cursor follows every frame, so that a refused place
  // blinks even under a still pointer.
  if (!TargetClickArmed && !gCursorPointNew) {
    if (ObjectPrims(o)) ClearObjectPrims(o);
    return;
  }
  gCursorPointNew = false;
  int32_t wx = gCursorPoint.x, wy = gCursorPoint.y;
  MapScreenToWorld(&wx, &wy);
  if (TargetClickArmed && PlacementType == 0 && !UnitPlacementMode && !Editor()) {
    // While a colony founding waits, the cursor marks its founding point, not the pointer.
    int32_t cx = 0, cy = 0;
    GetOrderTargetCell(&cx, &cy);
    wx = cx * kCellWorldSize;
    wy = cy * kCellWorldSize;
  } else if (!UnitPlacementMode) {
    // Snaps to the cell's corner, e.g. world 300 becomes 256; unit placement keeps the exact
    // point.
    wx = wx / kCellWorldSize * kCellWorldSize;
    wy = wy / kCellWorldSize * kCellWorldSize;
  }
  o->x = int16_t(wx);
  o->y = int16_t(wy);
  ClearObjectPrims(o);
  // Without an armed target click the cursor only moves and draws nothing.
  if (!TargetClickArmed) return;
  const int32_t seat = PlayingSeat();
  // The editor uses the palette's size as the level; play uses 0.
  const int32_t level = Editor() ? EditorPaletteSize() : 0;
  const bool hidden = (gBlink & 3) >= 2;
  if (UnitPlacementMode) {
    const bool allowed = CanPlaceUnitAt(wx, wy, PlacementType);
    // A refused place is drawn only on the shown half of the blink, an allowed one on every frame.
    if (allowed || !hidden)
      if (DrawPrim* prim = PlacementCursorSprite(PlacementType, level, seat)) AddObjectPrim(o, prim);
    return;
  }
  // Zeroed so a check that writes no reason leaves an empty tip.
  char text[kPlacementTextSize] = {};
  const bool allowed = CheckPlacementAt(wx, wy, seat, text);
  const SpriteId sprite = BuildingSpriteId(PlacementType, level, PlayerNation(seat));
  if (sprite && (allowed || !hidden)) AddObjectPrim(o, NewSprFrame(sprite, 0, 0, kShadeNone));
  // Shown on every frame and remembered, so DropCursorTip can tell whether the line still holds
  // this text.
  ShowMapTip(text);
  gCursorTip = text;
}

void RouteLinesProcess(DisplayObject* o) {
  const uint32_t seen = DrainMessages(o, nullptr);
  if (seen & (1u << kMsgCreated)) o->drawMode = kDrawEveryFrame;
  if (seen & (1u << kMsgDestroy)) {
    ClearObjectPrims(o);
    DestroyObject(o);
    return;
  }
  // The lines are rebuilt from nothing on every frame.
  ClearObjectPrims(o);
  // -1,-1 marks that no drag is in progress, and then no line is drawn.
  if (MapDragPoint.x == -1 && MapDragPoint.y == -1) return;
  const Point target = MapDragPoint;
  const int32_t seat = PlayingSeat();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    Thing* t = e.thing;
    // Only the playing seat's selected units that have a sprite object get lines.
    if (!t || t->kind != kKindUnit || t->owner != seat || !(t->flags & kThingSelected)) continue;
    const DisplayObject* sprite = FindThingObject(e.id);
    if (!sprite) continue;
    int16_t sx = sprite->x, sy = sprite->y;
    MapWorldToScreen(&sx, &sy);
    const Point unit{sx, sy};
    AddObjectPrim(o, NewLine(target, unit, kRouteColour, MapHoverColours[0]));
    // The second line is shifted one pixel up and one pixel sideways: right (+1) when the target
    // lies left of the unit, left otherwise.
    const int side = target.x < unit.x ? 1 : -1;
    AddObjectPrim(o, NewLine(OffsetPoint(target, side, -1), OffsetPoint(unit, side, -1), MapHoverColours[1],
                             MapHoverColours[0]));
  }
}

void MapTipProcess(DisplayObject* o) {
  const uint32_t seen = DrainMessages(o, nullptr);
  if (seen & (1u << kMsgDestroy)) {
    ClearObjectPrims(o);
    // The global is cleared only if it still points here, so a newer tip box is kept.
    if (gTip == o) gTip = nullptr;
    DestroyObject(o);
  }
}

bool Alive(const DisplayObject* o, ObjectProcess process) {
  // Guards the globals against objects that have died or whose slot now runs another process.
  return o && o->inUse && !o->destroyed && o->process == process;
}

DisplayObject* NewFixedObject(ObjectProcess process, uint8_t kind, int16_t depth) {
  DisplayObject* o = CreateObject(process);
  if (!o) return nullptr;
  o->kind = kind;
  o->depth = depth;
  // Placed at 0,0 with the screen-fixed flag set.
  o->screenFixed = 1;
  o->x = o->y = 0;
  return o;
}
}  // namespace

// ---------------------------------------------------------------- emitters

void ResetTrackedEmitters() { std::fill(TrackedEmitterIds, TrackedEmitterIds + kTrackedEmitters, -1); }

// Only forgets the cursor and tip objects; it destroys neither.
void ResetMapExtras() {
  ResetTrackedEmitters();
  gCursor = nullptr;
  gCursorTip.clear();
  gTip = nullptr;
  gTipNull = true;
  gTipBuilt = false;
  gTipText.clear();
}

bool IsEmitterTracked(int32_t id) {
  return std::find(TrackedEmitterIds, TrackedEmitterIds + kTrackedEmitters, id) != TrackedEmitterIds + kTrackedEmitters;
}

void TrackEmitter(int32_t id, bool add) {
  if (add) {
    // Takes the first free slot; with none free the id stays untracked.
    int32_t* slot = std::find(TrackedEmitterIds, TrackedEmitterIds + kTrackedEmitters, -1);
    if (slot != TrackedEmitterIds + kTrackedEmitters) *slot = id;
    return;
  }
  // Clears every slot that holds the id.
  std::replace(TrackedEmitterIds, TrackedEmitterIds + kTrackedEmitters, id, -1);
}

// Full when no slot holds -1.
bool EmittersFull() { return !IsEmitterTracked(-1); }

// Returns at once for an untracked id; otherwise scans every object for this building's live
// emitters.
void DestroyEmittersOf(int32_t buildingId) {
  if (!IsEmitterTracked(buildingId)) return;
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    if (o && o->inUse && !o->destroyed && o->process == EmitterProcess && EmitterBuilding(o) == buildingId) {
      ClearObjectPrims(o);
      DestroyObject(o);
    }
  }
  TrackEmitter(buildingId, false);
}

int32_t EmitterSequence(int32_t type, int32_t level, int32_t nation) {
  // 0 when the animation sprites are not loaded or the option is off, and callers read 0 as no
  // emitter.
  if (!MapAnimSpritesLoaded() || !GetOption(kOptAnimations)) return 0;
  // Clamped before the type check, so level 0 reads as 1 and level 7 as 4.
  level = std::clamp(level, 1, kEuropeanLevels);
  if (type < 0 || type >= kBuildingTypes) return 0;
  SeqRun run;
  if (nation == kNativeNation) {
    // Natives have two levels: level 1 uses the first entry, levels 2 and above the second.
    const int32_t index = std::min(level - 1, 1);
    if (type == kBloodType && index == 1 && !GetOption(kOptBlood)) return 0;
    run = kNativeEmitters[type][index];
  } else {
    run = kEuropeanEmitters[type][level - 1];
  }
  if (run.first == 0 || run.count == 0) return 0;
  const uint32_t r = Draw();
  // Bit 8 of the draw decides: when set a random member of the run is taken, otherwise the first;
  // e.g. run {394, 2} with r = 0x103 gives 394 + 259 % 2 = 395.
  return (r & 0x100) ? run.first + int32_t((r & 4095) % uint32_t(run.count)) : run.first;
}

SiteEmitterRow SiteEmitter(int32_t siteType) {
  // Types outside 6..30 get an empty row.
  if (siteType < kFirstEmitterSite || siteType > kLastEmitterSite) return SiteEmitterRow{0, 0, 0};
  return kSiteEmitters[siteType - kFirstEmitterSite];
}

bool CanEmitAt(Thing* t) {
  // Refuses a full emitter table, the editor, and anything that is not a building.
  if (!t || t->kind != kKindBuilding || EmittersFull() || Editor()) return false;
  int32_t cx = 0, cy = 0;
  BuildingCell(t, &cx, &cy);
  if (IsCellSeen(PlayingSeat(), cx, cy) <= 0) return false;
  // EmitterSequence draws a number whenever its run is not empty, so every candidate test advances
  // the second generator; the test's result does not depend on the draw.
  if (EmitterSequence(EmitterType(t), t->GetLevel(), BuildingNation(t)) == 0) return false;
  return CellCornerOnScreen(cx, cy) && !IsEmitterTracked(t->GetId());
}

bool SiteEmitterVisible(int32_t site) {
  const SiteTable& table = GetSiteTable();
  if (Editor() || site < 0 || site >= table.count) return false;
  const SiteRecord& s = table.sites[site];
  // A site needs a seen first cell and a sprite for its type.
  if (IsCellSeen(PlayingSeat(), s.x[0], s.y[0]) <= 0 || SiteSpriteId(s.type) == 0) return false;
  return CellCornerOnScreen(s.x[0], s.y[0]);
}

DisplayObject* CreateBuildingEmitter(int32_t buildingId) {
  if (MapZoomLevel() < kEmitterZoomMin) return nullptr;
  Thing* t = FindThing(buildingId);
  if (!t || t->kind != kKindBuilding) return nullptr;
  const int32_t sequence = EmitterSequence(EmitterType(t), t->GetLevel(), BuildingNation(t));
  if (sequence == 0) return nullptr;
  int32_t cx = 0, cy = 0;
  BuildingCell(t, &cx, &cy);
  // Placed at the building cell's corner, whereas site emitters sit at their cell's centre.
  DisplayObject* o = NewEmitter(buildingId, sequence, int16_t(cx * kCellWorldSize), int16_t(cy * kCellWorldSize));
  // Tracked only once the object exists.
  if (o) TrackEmitter(buildingId, true);
  return o;
}

DisplayObject* CreateSiteEmitter(int32_t site) {
  const SiteTable& table = GetSiteTable();
  if (MapZoomLevel() < kEmitterZoomMin || !GetOption(kOptAnimations) || site < 0 || site >= table.count) return nullptr;
  const SiteRecord& s = table.sites[site];
  const SiteEmitterRow row = SiteEmitter(s.type);
  if (row.first == 0) return nullptr;
  int32_t sequence = row.first;
  // A run of one plays its first; for type 27 a random member is added only when a draw below 30
  // out of 100 comes up, for other types on every creation.
  if (row.count > 1 && !(s.type == kSparseSiteType && Draw() % 100 >= 30))
    sequence += int32_t(Draw() % uint32_t(row.count));
  return NewEmitter(0, sequence, int16_t(s.x[0] * kCellWorldSize + kCellWorldSize / 2),
                    int16_t(s.y[0] * kCellWorldSize + kCellWorldSize / 2));
}

int32_t& EmitterCountdown() { return gCountdown; }
int32_t LastEmitterCandidates() { return gLastCandidates; }

void MapEmitterStep() {
  // Decrements first; at 0 or below the countdown restarts at 50..113, e.g. a draw of 0x2A gives
  // 50 + 42 = 92.
  if (--gCountdown <= 0) gCountdown = kCountdownBase + int32_t(Draw() & 63);
  // The work runs only on the frame the count reaches 1, once per cycle.
  if (gCountdown != 1) return;
  // Drawn before the candidates are counted; the counting draws too, so moving this line changes
  // which candidate is picked.
  const uint32_t r = Draw() & 4095;
  int32_t count = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i)
    if (CanEmitAt(ThingListAt(i).thing)) ++count;
  const SiteTable& table = GetSiteTable();
  // Sites are bounded by both the table's count and kMaxSites.
  for (int32_t i = 0; i < table.count && i < kMaxSites; ++i)
    if (table.sites[i].type >= kFirstEmitterSite && SiteEmitterVisible(i)) ++count;
  gLastCandidates = count;
  if (count == 0) return;
  // The pick indexes the buildings first, then the sites, in the order they were counted; e.g. 3
  // buildings and 2 sites with r = 4 choose the second site.
  int32_t pick = int32_t(r % uint32_t(count));
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!CanEmitAt(e.thing)) continue;
    if (pick-- == 0) {
      CreateBuildingEmitter(e.id);
      return;
    }
  }
  for (int32_t i = 0; i < table.count && i < kMaxSites; ++i) {
    if (table.sites[i].type < kFirstEmitterSite || !SiteEmitterVisible(i)) continue;
    if (pick-- == 0) {
      // A chosen site plays only when a further draw below its percent chance comes up; e.g.
      // chance 40 plays on draws 0..39.
      if (int32_t(Draw() % 100) < SiteEmitter(table.sites[i].type).chance) CreateSiteEmitter(i);
      return;
    }
  }
}

// ---------------------------------------------------------------- placement cursor

DisplayObject* CreatePlacementCursor() {
  DisplayObject* o = CreateObject(PlacementCursorProcess);
  if (!o) return nullptr;
  o->kind = kPlacementCursorKind;
  o->depth = kUnitSpriteDepth;
  gCursor = o;
  // Cleared so the new cursor draws nothing until a pointer message arrives or a click is armed.
  gCursorPointNew = false;
  return o;
}

DisplayObject* PlacementCursorObject() { return gCursor; }

void PlacementCursorPointer(int32_t pointValue) {
  // Posts only while the cursor is alive and runs the cursor process.
  if (!Alive(gCursor, PlacementCursorProcess)) return;
  if (ObjMessage* m = PostObjectMessage(gCursor, kMsgPointer, int32_t(sizeof(int32_t))))
    std::memcpy(ObjMessagePayload(m), &pointValue, sizeof pointValue);
}

bool CanPlaceUnitAt(int32_t worldX, int32_t worldY, int32_t unitClass) {
  // A negative terrain for the cell under the world point refuses placement.
  const int32_t terrain = GetCellTerrain(worldX / kCellWorldSize, worldY / kCellWorldSize);
  if (terrain < 0) return false;
  // Class 0 needs terrain class 1; every other class needs the terrain's 4 bit set.
  return unitClass == 0 ? (terrain & kTerrainClassMask) == 1 : (terrain & 4) != 0;
}

bool CheckPlacementAt(int32_t worldX, int32_t worldY, int32_t seat, char* text) {
  const int32_t cx = worldX / kCellWorldSize, cy = worldY / kCellWorldSize;
  // PlacementType 0 passes no colony; any other type places into the selected colony.
  const ThingId colony = PlacementType != 0 ? ThingId(SelectedColonyId) : kNoThing;
  // Only kIssueAllowed counts as allowed; text receives the reason the order writes.
  return IssuePlaceBuilding(kPhaseApply, text, seat, colony, PlacementType, cx, cy, 0) == kIssueAllowed;
}

DrawPrim* PlacementCursorSprite(int32_t unitClass, int32_t level, int32_t seat) {
  static const int32_t kStanding[7] = {0, 499, 519, 509, 509, 509, 529};
  const bool native = PlayerNation(seat) == kNativeNation;
  if (unitClass >= 1 && unitClass <= 6) {
    // Native seats add 40 to the standing sequence of the class.
    const int32_t sequence = kStanding[unitClass] + (native ? 40 : 0);
    // The detail level is capped at 1.
    DrawPrim* prim = NewSprAnim(SequenceId(sequence), 0, 0, std::min(1, SpriteDetailLevel.level1), 0);
    return prim;
  }
  if (unitClass != 0) return nullptr;
  // Natives clamp the level to 1..2; others pass it as given.
  const int32_t frameLevel = native ? std::clamp(level, 1, 2) : level;
  return NewSprFrame(NamedUnitSpriteId(0, frameLevel, native), 0, 0, kShadeNone);
}

// ---------------------------------------------------------------- route lines

DisplayObject* CreateRouteLines() { return NewFixedObject(RouteLinesProcess, 0, kUnitSpriteDepth); }

// ---------------------------------------------------------------- tip

DisplayObject* ShowMapTip(const char* text) {
  // Stored before the mode check, so LastMapTip holds the text even away from the map screen.
  gLastTip = text ? text : "";
  // A null text does not count as renewing the tip.
  if (text) gTipRenewed = true;
  if (GetGameMode() != kMapScreenMode) return nullptr;
  // A dead or missing box is created again and marked unbuilt, so it is filled below.
  if (!Alive(gTip, MapTipProcess)) {
    gTip = NewFixedObject(MapTipProcess, kMapTipKind, kMapTipDepth);
    gTipBuilt = false;
  }
  if (!gTip) return nullptr;
  // The empty text clears the line as null does; null equals only null.
  const bool empty = !text || !*text;
  // Returns the box untouched when it already shows this text.
  if (gTipBuilt && empty == gTipNull && (empty || gTipText == text)) return gTip;
  gTipBuilt = true;
  gTipNull = empty;
  gTipText = empty ? std::string() : std::string(text);
  ClearObjectPrims(gTip);
  const Rect box{0, 0, kMapTipWidth, kMapTipHeight};
  AddObjectPrim(gTip, NewBox(kTipBoxColour, &box, kTipBoxStyle));
  // The box is drawn whatever the text; the text only when it is not empty.
  if (!empty) AddObjectPrim(gTip, NewText(gTipText.c_str(), 0, 0, kMapTipTextWidth, kTipTextColour, kTipTextStyle));
  return gTip;
}

// After this, MapTipRenewed stays false until ShowMapTip gets a non-null text.
void MapTipFrameEnd() { gTipRenewed = false; }
bool MapTipRenewed() { return gTipRenewed; }

// Points into the stored string, so it holds only until the next ShowMapTip.
const char* LastMapTip() { return gLastTip.c_str(); }
