/*
 * Gives units, buildings, sites and map labels their display objects on the map screen. Each
 * object runs a process that drains its messages, rebuilds its drawing primitives on creation,
 * refresh or change, and posts its own destroy once its thing or record is gone. The object's pool
 * block holds the id and the redraw and facing state. Each frame the decoration step creates
 * building, label and site objects on newly seen cells when a scan or marker refresh was asked
 * for; unit sprites come from the unit pass. The sprite-id helpers turn types, levels and nations
 * into frames, and the heading tables turn a heading 0..255 into a facing.
 */
#include "mapview/map_sprites.h"

#include <algorithm>

#include "engine/draw_prims.h"
#include "engine/object_messages.h"
#include "engine/pool.h"
#include "engine/redraw.h"
#include "mapview/map_extras.h"
#include "mapview/map_screen.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "model/building.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"

namespace {
// The user data of unit, building and site objects: the id first (a thing id, or a site
// index), a redraw flag, and the unit's current facing.
// Pool blocks are only 2-byte aligned, hence packed.
#pragma pack(push, 1)
struct MapObjectData {
  // A thing id for unit and building objects, a site index for site objects; ObjectThingId returns
  // it for all three kinds.
  int32_t id;
  // Building and site processes set it on creation or refresh and clear it once they have drawn.
  uint8_t redraw;
  // The facing last drawn; negative draws the standing frame or the sequence base, and -1 at
  // creation means none drawn yet.
  int8_t facing;
  int16_t spare;
};
// Map labels keep only their index.
struct LabelData {
  int32_t label;
};
#pragma pack(pop)

constexpr int32_t kNativeNation = 5;
constexpr int32_t kNativeColour = 10;  // the natives' colour, as in the battle records
constexpr int32_t kMsgCreatedObj = kMsgCreated;
constexpr uint8_t kViewShown = 0x01;

bool gScanRequest = false;
bool gMarkerRefresh = false;

// For each facing count (1, 2, 4, 8, 16) the facing of every heading 0..255; built once, on the
// first HeadingToFacing.
uint8_t gHeadings[5][256];
bool gHeadingsBuilt = false;

MapObjectData* Data(const DisplayObject* o) { return static_cast<MapObjectData*>(o->userData); }

template <class T>
DisplayObject* NewMapObject(ObjectProcess process, const T& data) {
  DisplayObject* o = CreateObject(process);
  if (!o) return nullptr;
  // The block holds a copy of data at the packed size, 8 bytes for MapObjectData (4 + 1 + 1 + 2).
  void* block = PoolAlloc(int32_t(sizeof(T)));
  *static_cast<T*>(block) = data;
  o->userData = block;
  return o;
}

void ForgetMarker(int32_t id) {
  // Clearing the shown flag lets the unit pass or the decoration step give the thing a new object
  // later.
  if (GetThingCount() == 0) return;
  if (Thing* t = FindThing(id)) t->viewFlags &= uint8_t(~kViewShown);
}

void Destroy(DisplayObject* o) {
  ClearObjectPrims(o);
  DestroyObject(o);
}

void UnitSpriteProcess(DisplayObject* o) {
  MapObjectData* d = Data(o);
  const uint32_t seen = DrainObjectMessageTypes(o);
  bool redraw = false;
  if (seen & (1u << kMsgCreatedObj)) {
    o->kind = kUnitSpriteKind;
    redraw = true;
  }
  if (seen & (1u << kMsgRefreshObject)) redraw = true;
  if (seen & (1u << kMsgDestroy)) {
    ForgetMarker(d->id);
    Destroy(o);
  }
  // A destroy, whether handled just now or earlier, ends the run before the thing is read.
  if (o->destroyed) return;
  Thing* t = FindThing(d->id);
  // A unit that is gone or loaded into a container loses its sprite; the posted destroy is handled
  // on the next run.
  if (!t || t->kind != kKindUnit || t->container != kNoThing) {
    PostObjectMessage(o, kMsgDestroy, 0);
    return;
  }
  Unit* u = static_cast<Unit*>(t);
  int32_t b = HeadingToFacing(u->heading, 8);
  const int16_t wx = int16_t(WorldInt(u->x)), wy = int16_t(WorldInt(u->y));
  if (o->x != wx || o->y != wy) {
    o->x = wx;
    o->y = wy;
  } else if (u->unitClass != 0) {
    b = -1;
  }
  if (redraw || b != d->facing) {
    // The facing turns one eighth per run: from 1 toward 6 the turn is 5, over 3, so it goes 0,
    // then 7, then 6.
    b = TurnFacingStep(d->facing, b);
    d->facing = int8_t(b);
    ClearObjectPrims(o);
    const bool native = u->owner == kNativeOwner || PlayerNation(u->owner) == kNativeNation;
    DrawPrim* prim = nullptr;
    if (u->unitClass == 0) {
      prim = NewSprFrame(NamedUnitSpriteId(0, u->level, native) + SpriteId(b < 0 ? 0 : b), 0, 0, 64);
    } else {
      const int32_t base = UnitSequenceBase(u->unitClass, native);
      prim = NewSprAnim(SequenceId(b < 0 ? base : base + 1 + b), 0, 0, SpriteDetailLevel.level1, 2);
    }
    if (prim) {
      const Rect* box = GetPrimBounds(prim);
      // The owner flag sits 8 across and 4 above the sprite's top; empty bounds put it at -4.
      const int top = RectIsEmpty(*box) ? 0 : box->y1;
      AddObjectPrim(o, prim);
      AddObjectPrim(o, NewSprAnim(SequenceId(OwnerFlagSequence(u->owner)), 8, top - 4,
                                  SpriteDetailLevel.level2, 4));
    }
  }
  // 64 with moves left, 32 without; selected units blink between 80 and 64 as bit 3 of MapPulse
  // flips (every two frames at 4 per frame), highlighted ones draw at 96.
  int shade = u->movesLeft > 0 ? 64 : 32;
  if (u->flags & kThingSelected)
    shade = (MapPulse & 8) ? 80 : 64;
  else if (u->flags & kThingHighlighted)
    shade = 96;
  SetObjectShade(o, shade);
}

// Buildings, sites and labels draw only at zoom 4 and above; below that their primitive lists stay
// empty.
bool DrawsDecorations() { return MapZoomLevel() >= 4; }

void BuildingSpriteProcess(DisplayObject* o) {
  MapObjectData* d = Data(o);
  const uint32_t seen = DrainObjectMessageTypes(o);
  Thing* t = FindThing(d->id);
  if (seen & (1u << kMsgCreatedObj)) {
    o->kind = kBuildingSpriteKind;
    d->redraw = 1;
    if (t) {
      // The object snaps down to its cell's corner, to a multiple of kWorldUnitsPerCell;
      // CreateBuildingSprite leaves the position to this.
      o->x = int16_t(WorldInt(t->x) / kWorldUnitsPerCell * kWorldUnitsPerCell);
      o->y = int16_t(WorldInt(t->y) / kWorldUnitsPerCell * kWorldUnitsPerCell);
    }
  }
  if (seen & (1u << kMsgRefreshObject)) d->redraw = 1;
  if (seen & (1u << kMsgDestroy)) {
    ForgetMarker(d->id);
    Destroy(o);
  }
  if (o->destroyed) return;
  if (!t || t->kind != kKindBuilding) {
    // A building gone from the model takes its emitters with it.
    DestroyEmittersOf(d->id);
    PostObjectMessage(o, kMsgDestroy, 0);
    return;
  }
  const bool selected = (t->flags & kThingSelected) != 0;
  // Selected buildings redraw on every run so their pulse shows; others only after creation or a
  // refresh.
  if (!d->redraw && !selected) return;
  d->redraw = 0;
  ClearObjectPrims(o);
  if (!DrawsDecorations()) return;
  const int32_t nation = t->owner == kNativeOwner ? kNativeNation : PlayerNation(t->owner);
  const SpriteId id = BuildingSpriteId(t->GetType(), t->GetLevel(), nation);
  // 0 means the type is outside 0..12.
  if (id == 0) return;
  AddObjectPrim(o, NewSprFrame(id, 0, 0, selected && (MapPulse & 8) ? 72 : 64));
}

void SiteAnimationProcess(DisplayObject* o) {
  MapObjectData* d = Data(o);
  const uint32_t seen = DrainObjectMessageTypes(o);
  SiteTable& table = GetSiteTable();
  const bool valid = d->id >= 0 && d->id < table.count;
  if (seen & (1u << kMsgCreatedObj)) {
    o->kind = kSiteObjectKind;
    d->redraw = 1;
    if (valid) {
      // The object sits 64 world units into the site's first cell.
      o->x = int16_t(table.sites[d->id].x[0] * kWorldUnitsPerCell + 64);
      o->y = int16_t(table.sites[d->id].y[0] * kWorldUnitsPerCell + 64);
    }
  }
  if (seen & (1u << kMsgRefreshObject)) d->redraw = 1;
  if (seen & (1u << kMsgDestroy)) Destroy(o);
  if (o->destroyed) return;
  if (!valid) {
    PostObjectMessage(o, kMsgDestroy, 0);
    return;
  }
  // A site picked for naming pulses like a selected building.
  const bool naming = table.sites[d->id].x[kSiteSelectionByte] != 0;
  if (!d->redraw && !naming) return;
  d->redraw = 0;
  ClearObjectPrims(o);
  if (!DrawsDecorations()) return;
  const SpriteId id = SiteSpriteId(table.sites[d->id].type);
  if (id != 0) AddObjectPrim(o, NewSprFrame(id, 0, 0, naming && (MapPulse & 8) ? 72 : 64));
}

void MapLabelProcess(DisplayObject* o) {
  const int32_t index = static_cast<LabelData*>(o->userData)->label;
  const uint32_t seen = DrainObjectMessageTypes(o);
  MapLabel& label = GetMapLabels()[index];
  if (seen & (1u << kMsgDestroy)) {
    label.flag = 0;
    Destroy(o);
  }
  if (o->destroyed) return;
  // Unlike the other processes, a label redraws only on creation or refresh, never for a pulse.
  if (!(seen & ((1u << kMsgCreatedObj) | (1u << kMsgRefreshObject)))) return;
  o->kind = kMapLabelKind;
  // The flag marks the record as having a live object; the decoration step skips flagged records
  // and the destroy clears it.
  label.flag = 1;
  ClearObjectPrims(o);
  const int zoom = MapZoomLevel();
  if (zoom < 4) return;
  // Zoom 6 and up uses text sizes 14 and 12 with the value 20 lower; below that 12 and 11 with the
  // value 14 lower.
  const bool large = zoom >= 6;
  AddObjectPrim(o, NewText(label.name, -100, 0, 300, label.colourA, large ? 14 : 12));
  AddObjectPrim(o, NewText(label.valueText, -100, large ? 20 : 14, 300, label.colourB, large ? 12 : 11));
}

// A label object whose record has no flag was made from an earlier build of the labels.
void DropStaleLabelObjects() {
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    if (!o || !o->inUse || o->destroyed || o->kind != kMapLabelKind || !o->userData) continue;
    if (GetMapLabels()[static_cast<LabelData*>(o->userData)->label].flag == 0) Destroy(o);
  }
}

DisplayObject* Placed(DisplayObject* o, int16_t depth) {
  // Null passes through, so the creators can return its result directly.
  if (o) o->depth = depth;
  return o;
}
}  // namespace

DisplayObject* CreateUnitSprite(int32_t unitId) {
  Thing* t = FindThing(unitId);
  if (!t || t->kind != kKindUnit) return nullptr;
  DisplayObject* o = NewMapObject(UnitSpriteProcess, MapObjectData{unitId, 2, -1, 0});
  if (!o) return nullptr;
  o->kind = kUnitSpriteKind;
  o->x = int16_t(WorldInt(t->x));
  o->y = int16_t(WorldInt(t->y));
  // The position is set at once, so the first run does not take the unit for moving.
  return Placed(o, kUnitSpriteDepth);
}

DisplayObject* CreateBuildingSprite(int32_t buildingId) {
  Thing* t = FindThing(buildingId);
  if (!t || t->kind != kKindBuilding) return nullptr;
  DisplayObject* o = NewMapObject(BuildingSpriteProcess, MapObjectData{buildingId, 2, 0, 0});
  if (o) o->kind = kBuildingSpriteKind;
  return Placed(o, kBuildingSpriteDepth);
}

DisplayObject* CreateSiteAnimation(int32_t site) {
  if (site < 0 || site >= GetSiteTable().count) return nullptr;
  DisplayObject* o = NewMapObject(SiteAnimationProcess, MapObjectData{site, 2, 0, 0});
  if (o) o->kind = kSiteObjectKind;
  return Placed(o, kSiteObjectDepth);
}

DisplayObject* CreateMapLabelObject(int32_t label) {
  if (label < 0 || label >= kMapLabelCount) return nullptr;
  DisplayObject* o = NewMapObject(MapLabelProcess, LabelData{label});
  if (!o) return nullptr;
  o->kind = kMapLabelKind;
  o->x = GetMapLabels()[label].x;
  o->y = GetMapLabels()[label].y;
  return Placed(o, kMapLabelDepth);
}

int32_t ObjectThingId(const DisplayObject* o) {
  if (!o || !o->userData) return -1;
  if (o->kind != kUnitSpriteKind && o->kind != kBuildingSpriteKind && o->kind != kSiteObjectKind) return -1;
  return Data(o)->id;
}

int32_t UnitSpriteFacing(const DisplayObject* o) {
  return o && o->kind == kUnitSpriteKind && o->userData ? Data(o)->facing : -2;
}

DisplayObject* FindThingObject(int32_t thingId) {
  // By table index rather than the active list, so that objects made this frame count.
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    // Site objects are skipped because their id is a site index, which could equal a thing id.
    if (!o || !o->inUse || o->destroyed || o->kind == kSiteObjectKind) continue;
    if (ObjectThingId(o) == thingId) return o;
  }
  return nullptr;
}

void SetMapScanRequest() { gScanRequest = true; }
void SetMapMarkerRefreshFlag() { gMarkerRefresh = true; }
bool MapScanRequested() { return gScanRequest; }
bool MapMarkerRefreshRequested() { return gMarkerRefresh; }

void RefreshRevealedBuildingObject(int32_t buildingId, int32_t cellX, int32_t cellY, int32_t width,
                                   int32_t height) {
  // Outside the map screen nothing is made; the entry's scan finds the building then.
  if (!MapDrawing()) return;
  DisplayObject* o = FindThingObject(buildingId);
  Thing* t = FindThing(buildingId);
  if (!o && t && t->kind == kKindBuilding && IsCellSeen(Host().GetCurrentPlayer(), cellX, cellY) > 0) {
    o = CreateBuildingSprite(buildingId);
    if (o) t->viewFlags |= kViewShown;
  }
  if (!o) return;
  // The refresh rectangle is in cells: cell (10, 4) at 2 by 2 gives (10, 4) to (12, 6).
  o->terrainRefresh = Rect{int16_t(cellX), int16_t(cellY), int16_t(cellX + width), int16_t(cellY + height)};
  RequestFixedRefresh();
}

void MapDecorationStep() {
  MapEmitterStep();
  const int32_t seat = Host().GetCurrentPlayer();
  // Buildings and labels are scanned on either request, sites only on a scan request.
  if (gScanRequest || gMarkerRefresh) {
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      Thing* t = e.thing;
      // Buildings already shown are skipped, so repeated scans never add a second object.
      if (!t || t->kind != kKindBuilding || (t->viewFlags & kViewShown)) continue;
      int32_t cx = WorldInt(t->x), cy = WorldInt(t->y);
      WorldToCell(&cx, &cy);
      if (IsCellSeen(seat, cx, cy) <= 0) continue;
      if (CreateBuildingSprite(e.id)) t->viewFlags |= kViewShown;
    }
    // The labels are built anew each turn (their flags clear) before the markers' refresh: the
    // objects of the earlier build go, and the new records get theirs.
    DropStaleLabelObjects();
    MapLabel* labels = GetMapLabels();
    for (int32_t i = 0; i < kMapLabelCount; ++i) {
      MapLabel& l = labels[i];
      if (l.flag || l.name[0] == 0) continue;
      int32_t cx = l.x, cy = l.y;
      WorldToCell(&cx, &cy);
      if (IsCellSeen(seat, cx, cy) <= 0) continue;
      if (CreateMapLabelObject(i)) l.flag = 1;
    }
  }
  if (gScanRequest) {
    SiteTable& table = GetSiteTable();
    for (int32_t i = 0; i < table.count && i < kMaxSites; ++i) {
      SiteRecord& s = table.sites[i];
      // The byte after the site's attributes 0..2 (the owner) must be clear.
      if (s.type < 6 || GetSiteAttr(i, kSiteAttrMarker) || s.x[5] != 0) continue;
      if (IsCellSeen(seat, s.x[0], s.y[0]) <= 0) continue;
      // The marker attribute makes later scans skip the site; types below 6 are skipped since
      // SiteSpriteId has no frame for them.
      if (CreateSiteAnimation(i)) SetSiteAttr(i, kSiteAttrMarker, 1);
    }
  }
  // Both requests are used up by this one step, whether or not anything was created.
  gScanRequest = gMarkerRefresh = false;
}

// Levels 1..3 take European frames 1, 9 and 17, any other level 25; native level 1 takes 33, any
// other 41. The first argument is unused.
SpriteId NamedUnitSpriteId(int32_t, int32_t level, bool native) {
  static const int32_t kEuropean[4] = {1, 9, 17, 25};
  const int32_t group = 41 + SpriteDetailLevel.base2;
  int32_t frame;
  if (native)
    frame = level == 1 ? 33 : 41;
  else
    frame = level >= 1 && level <= 3 ? kEuropean[level - 1] : kEuropean[3];
  return MakeSpriteId(uint32_t(group), uint32_t(frame));
}

SpriteId BuildingSpriteId(int32_t type, int32_t level, int32_t nation) {
  static const uint8_t kEuropean[13] = {1, 13, 17, 33, 33, 21, 9, 25, 37, 29, 5, 41, 63};
  static const uint8_t kNative[13] = {42, 48, 50, 58, 58, 52, 46, 54, 60, 56, 44, 62, 63};
  if (type < 0 || type > 12) return 0;
  // Types 11 and 12 have one level; others clamp to 1..4: type 2 at level 6 gives level 4,
  // European frame 17 + 3 = 20. Natives use their row only for levels 1 and 2.
  const int32_t lvl = (type == 11 || type == 12) ? 1 : std::clamp(level, 1, 4);
  const bool native = nation == kNativeNation && lvl <= 2;
  const int32_t frame = (native ? kNative[type] : kEuropean[type]) + lvl - 1;
  return MakeSpriteId(uint32_t(39 + SpriteDetailLevel.base1), uint32_t(frame));
}

SpriteId SiteSpriteId(int32_t type) {
  static const uint8_t kFrames[25] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 14, 11, 13,
                                      12, 15, 16, 17, 18, 19, 20, 21, 25, 22, 23, 24};
  // Types 6..30 map through the table at index type - 6.
  if (type < 6 || type > 30) return 0;
  return MakeSpriteId(uint32_t(45 + SpriteDetailLevel.base1), kFrames[type - 6]);
}

int32_t UnitSequenceBase(int32_t unitClass, bool native) {
  int32_t base = 498;
  switch (unitClass) {
    case 1: base = 499; break;
    case 2: base = 519; break;
    case 3: case 4: case 5: base = 509; break;
    case 6: base = 529; break;
    default: break;
  }
  // Class 0 and unlisted classes use 498; natives' sequences sit 40 higher, so class 2 native
  // gives 559.
  return native ? base + 40 : base;
}

int32_t OwnerFlagSequence(int32_t owner) {
  // Owners outside the seats take the natives' colour; colours are 3 sequences apart, so colour 2
  // gives 585.
  const int32_t colour = owner >= 0 && owner < kSeatCount ? GetSeatColours()[owner] : kNativeColour;
  return 579 + 3 * colour;
}

void BuildHeadingTables() {
  if (gHeadingsBuilt) return;
  static const uint8_t k2[] = {33, 161};
  static const uint8_t k4[] = {14, 52, 142, 179};
  static const uint8_t k8[] = {24, 43, 63, 127, 153, 172, 194, 252};
  static const uint8_t k16[] = {28, 37, 48, 57, 80, 114, 136, 147, 156, 168, 177, 186, 209, 243, 8, 18};
  const uint8_t* lists[5] = {nullptr, k2, k4, k8, k16};
  const int counts[5] = {1, 2, 4, 8, 16};
  for (int t = 0; t < 5; ++t) {
    if (!lists[t]) {
      std::fill(gHeadings[t], gHeadings[t] + 256, uint8_t(0));
      continue;
    }
    // Direction f covers the headings from its boundary up to the next one, wrapping.
    for (int f = 0; f < counts[t]; ++f)
      for (int h = lists[t][f]; h != lists[t][(f + 1) % counts[t]]; h = (h + 1) & 255) gHeadings[t][h] = uint8_t(f);
  }
  gHeadingsBuilt = true;
}

int32_t HeadingToFacing(int32_t heading, int32_t n) {
  BuildHeadingTables();
  // Any count other than 2, 4, 8 or 16 uses the zero table, so every heading gives facing 0.
  int t = 0;
  switch (n) {
    case 2: t = 1; break;
    case 4: t = 2; break;
    case 8: t = 3; break;
    case 16: t = 4; break;
    default: t = 0; break;
  }
  return gHeadings[t][heading & 255];
}

int32_t TurnFacingStep(int32_t f, int32_t b) {
  // A negative facing counts as 4 when working out the turn.
  const int32_t from = f < 0 ? 4 : f;
  const int32_t to = b < 0 ? 4 : b;
  const int32_t turn = ((to - from) % 8 + 8) % 8;
  if (turn == 0) return b;
  // Turns of 1..3 eighths step up by one, 4..7 step down; a half turn steps down.
  return turn <= 3 ? (from + 1) & 7 : (from + 7) & 7;
}
