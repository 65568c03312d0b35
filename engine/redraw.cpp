// RedrawObjects runs: skip counter; window close requests; scroll, full redraw and terrain
// refresh into surface 1; old and new bounds of the objects drawn every frame into the dirty
// list; the windows' dirty areas; ValidateDraw (restore 1 -> 2 in every dirty rectangle, draw
// the objects in list order, step their animations, draw the windows); ValidateUpdate (2 -> 0
// per dirty rectangle); and an empty list for the next frame. An animation steps every redraw
// whether or not its object is on screen, so it keeps time and its owner hears of each wrap.
#include "engine/redraw.h"

#include "engine/draw_prims.h"
#include "engine/font.h"
#include "engine/frame_step.h"
#include "engine/host.h"
#include "engine/window.h"

namespace {
// The empty rectangle; gDirtyBounds uses it to mean "not yet computed", and the bounds builders
// start from it.
constexpr Rect kEmptyRect = {0, 0, 0, 0};

Rect gDirty[kDirtyMax];
int gDirtyCount = 0;
// AddDirtyRect and ClearDirtyList reset this cache, and DirtyIntersection rebuilds it on first
// use, so it never describes a stale list.
Rect gDirtyBounds = kEmptyRect;  // empty: not computed
// DirtyIntersection returns a pointer to this, so each call overwrites the previous result.
Rect gIntersection;
bool gFullRedraw = false;
bool gTerrainRefresh = false;
bool gMapBackground = false;
int gSkipCount = 0;
// Scroll pending for the next redraw; ScrollView keeps each value strictly within one screen width
// or height.
int16_t gScrollX = 0, gScrollY = 0;

// Widened to 64 bits before multiplying, so the merge test in AddDirtyRect compares areas without
// wrapping.
int64_t Area(const Rect& r) { return int64_t(r.x2 - r.x1) * (r.y2 - r.y1); }

bool Contains(const Rect& e, const Rect& r) {
  return e.x1 <= r.x1 && e.y1 <= r.y1 && e.x2 >= r.x2 && e.y2 >= r.y2;
}

Point Origin(const DisplayObject* o) {
  int16_t x = o->x, y = o->y;
  if (!o->screenFixed) EngineHooks().MapWorldToScreen(&x, &y);
  return Point{x, y};
}

void MoveRect(Rect* r, Point by) {
  r->x1 = int16_t(r->x1 + by.x);
  r->x2 = int16_t(r->x2 + by.x);
  r->y1 = int16_t(r->y1 + by.y);
  r->y2 = int16_t(r->y2 + by.y);
}

// Folds the upper half of the byte down: 200 gives 56 and 128 stays 128, while values below 128
// pass through.
int Shade(uint8_t shade) { return shade >= 128 ? 256 - shade : shade; }

void DrawShadedSprite(int surface, SpriteId id, int x, int y, uint8_t shade) {
  int s = Shade(shade);
  if (s == kShadeNone)
    DrawSprite(surface, id, x, y, nullptr);
  else
    DrawSpriteRemap(surface, id, x, y, s, nullptr);
}

// DrawObject clears DrawnRect before each call and unions it into the object's bounds afterwards,
// so each case leaves the area it covered there; the text, line and shaded cases leave whatever
// their draw call sets.
void DrawPrimitive(DisplayObject* o, const DrawPrim* p, Point at, int surface) {
  switch (p->kind) {
    case kPrimSprite:
      DrawShadedSprite(surface, p->sprite.sprite, at.x + p->sprite.x, at.y + p->sprite.y, p->sprite.shade);
      break;
    case kPrimAnimation: {
      const PrimAnimation a = p->anim;
      int count, ox, oy;
      const SequenceEntry* entries;
      Rect all = kEmptyRect;
      if (GetSequenceFrame(a.sequence, a.frame, &count, &entries, &ox, &oy) == 0) {
        for (int i = 0; i < count; ++i) {
          Point place = AnimEntryPlace(entries[i], ox, oy, a.zoom);
          DrawShadedSprite(surface, AnimEntrySprite(entries[i], a.zoom), at.x + a.x + place.x,
                           at.y + a.y + place.y, a.shade);
          // Each entry's sprite is added to the running union; after the loop, DrawnRect covers
          // every entry of the frame.
          RectUnion(&all, &DrawnRect);
        }
      }
      DrawnRect = all;
      o->drawMode |= kDrawPending;
      break;
    }
    case kPrimText: {
      const PrimText t = p->text;
      TextBlock block{int16_t(at.x + t.x), int16_t(at.y + t.y), t.width, t.colour, t.style, PrimTextOf(p)};
      DrawText(surface, &block, nullptr);
      break;
    }
    case kPrimBox: {
      const PrimBox b = p->box;
      Rect r = {b.x1, b.y1, b.x2, b.y2};
      MoveRect(&r, at);
      // A box that is empty after moving draws nothing and leaves DrawnRect cleared.
      if (RectIsEmpty(r)) break;
      if ((b.style & kBoxStyleMask) == kBoxDraw) {
        if (b.style & kBoxBevel)
          DrawBevelBox(surface, &r, b.colour, (b.style & kBoxSunkenOrFilled) ? 1 : 0, nullptr);
        else if (b.style & kBoxSunkenOrFilled)
          FillRect(surface, &r, b.colour, nullptr);
        else
          FrameRect(surface, &r, b.colour, nullptr);
      }
      // Recorded even when the style does not draw, so an undrawn box still counts toward the
      // object's bounds.
      DrawnRect = r;
      break;
    }
    case kPrimLine: {
      const PrimBox l = p->box;
      DrawLine(surface, Point{int16_t(at.x + l.x1), int16_t(at.y + l.y1)},
               Point{int16_t(at.x + l.x2), int16_t(at.y + l.y2)}, l.colour, l.style, nullptr);
      break;
    }
    case kPrimShaded: {
      const PrimShaded s = p->shaded;
      Point points[4];
      // No origin offset here: the points are used as given, matching ComputeObjectBounds.
      for (int i = 0; i < 4; ++i) points[i] = Point{s.xy[2 * i], s.xy[2 * i + 1]};
      ShadeQuad(surface, points, 4, s.light, nullptr);
      break;
    }
    default:
      break;
  }
}

// Works on a copy and writes it back at the end. With ticksPerFrame 3 the frame advances on every
// third call. The owner is told of the first wrap only, because the owner is then set to -1.
void AnimationStep(DisplayObject* o) {
  for (DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) {
    if (p->kind != kPrimAnimation) continue;
    PrimAnimation a = p->anim;
    if (++a.tick >= a.ticksPerFrame) {
      a.tick = 0;
      if (++a.frame >= SequenceFrameCount(a.sequence)) {
        a.frame = 0;
        if (a.owner >= 0) {
          SendObjectMessage(ObjectAt(a.owner), kMsgAnimationWrapped, 0, 0, 0);
          a.owner = -1;
        }
      }
    }
    p->anim = a;
  }
}

void ScrollAndRefresh() {
  const bool full = gFullRedraw;
  if (full || gScrollX || gScrollY) {
    if (full) {
      if (gMapBackground) EngineHooks().MapRedrawRect(kBackgroundSurface, nullptr);
    } else {
      const int dx = gScrollX, dy = gScrollY;
      // A worked case, dx = -10 and dy = 20: across is x 630..640 at full height; down is y 0..20
      // with x2 cut to 630, so the corner strip is re-rendered once.
      ScrollSurface(kBackgroundSurface, dx, dy);
      Rect across = kScreenBounds, down = kScreenBounds;
      bool hasAcross = dx != 0, hasDown = dy != 0;
      if (dx < 0) {
        across.x1 = int16_t(kScreenWidth + dx);
        down.x2 = across.x1;
      } else if (dx > 0) {
        across.x2 = int16_t(dx);
        down.x1 = across.x2;
      }
      if (dy < 0) down.y1 = int16_t(kScreenHeight + dy);
      if (dy > 0) down.y2 = int16_t(dy);
      if (gMapBackground) {
        if (hasAcross) EngineHooks().MapRedrawRect(kBackgroundSurface, &across);
        if (hasDown) EngineHooks().MapRedrawRect(kBackgroundSurface, &down);
      }
    }
    // Any scroll or full redraw marks the whole screen dirty and flags every object as pending.
    AddDirtyRect(&kScreenBounds);
    for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) o->drawMode |= kDrawPending;
    gScrollX = gScrollY = 0;
  }
  if (gTerrainRefresh && gMapBackground) {
    for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
      if (RectIsEmpty(o->terrainRefresh)) continue;
      // On a full redraw the terrain is already repainted, so the refresh rects are only cleared
      // and add no dirty area.
      if (!full) AddDirtyRect(EngineHooks().MapDrawRegion(kBackgroundSurface, nullptr, &o->terrainRefresh));
      o->terrainRefresh = kEmptyRect;
    }
    gTerrainRefresh = false;
  }
  gFullRedraw = false;
}
}  // namespace

// If a rectangle lies inside an entry, it is dropped. An overlapping entry is merged only when the
// union is no larger than the two areas together: {0,0,10,10} with {5,0,15,10} gives 150 ≤ 200 and
// merges, while {0,0,10,10} with {9,9,20,20} gives 400 > 221 and stays separate. After a merge the
// entry is swapped out and the scan restarts at 0, since the grown rectangle may now cover earlier
// entries.
void AddDirtyRect(const Rect* rect) {
  if (!rect || rect->x1 >= rect->x2 || rect->y1 >= rect->y2) return;
  Rect r = *rect;
  gDirtyBounds = kEmptyRect;
  for (int i = 0; i < gDirtyCount;) {
    const Rect& e = gDirty[i];
    if (Contains(e, r)) return;
    if (RectsOverlap(r, e)) {
      Rect joined = e;
      RectUnion(&joined, &r);
      if (Area(joined) <= Area(e) + Area(r)) {
        r = joined;
        gDirty[i] = gDirty[--gDirtyCount];
        i = 0;
        continue;
      }
    }
    ++i;
  }
  // A full list collapses to one whole-screen rectangle; the new rectangle lies inside it.
  if (gDirtyCount == kDirtyMax) {
    gDirty[0] = kScreenBounds;
    gDirtyCount = 1;
  } else {
    gDirty[gDirtyCount++] = r;
  }
}

void RequestFullRedraw() {
  gFullRedraw = true;
  gScrollX = gScrollY = 0;
}

// Offsets accumulate only in the map mode. For example, -600 followed by -50 reaches -650, which
// is past -640 and turns into a full redraw.
void ScrollView(int dx, int dy) {
  if (GetGameMode() != kMapScreenMode) {
    RequestFullRedraw();
    return;
  }
  int sx = gScrollX + dx, sy = gScrollY + dy;
  if (sx <= -kScreenWidth || sx >= kScreenWidth || sy <= -kScreenHeight || sy >= kScreenHeight) {
    RequestFullRedraw();
    return;
  }
  gScrollX = int16_t(sx);
  gScrollY = int16_t(sy);
}

void RequestFixedRefresh() { gTerrainRefresh = true; }
void SkipNextRedraw() { gSkipCount = 1; }
void SetMapBackground(int on) { gMapBackground = on != 0; }

// The cached union of the list rejects rectangles that lie clear of every entry. The result is the
// bounding box of the overlapping pieces, which can include area that is not dirty.
const Rect* DirtyIntersection(const Rect* r) {
  if (!r) return nullptr;
  if (RectIsEmpty(gDirtyBounds))
    for (int i = 0; i < gDirtyCount; ++i) RectUnion(&gDirtyBounds, &gDirty[i]);
  if (!RectsOverlap(*r, gDirtyBounds)) return nullptr;
  Rect all = kEmptyRect;
  for (int i = 0; i < gDirtyCount; ++i) {
    if (!RectsOverlap(*r, gDirty[i])) continue;
    Rect part = RectIntersect(*r, gDirty[i]);
    RectUnion(&all, &part);
  }
  if (RectIsEmpty(all)) return nullptr;
  gIntersection = all;
  return &gIntersection;
}

Rect ComputeObjectBounds(DisplayObject* o) {
  if (o->destroyed) return kEmptyRect;
  const Point at = Origin(o);
  Rect all = kEmptyRect;
  for (DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) {
    Rect r = *GetPrimBounds(p);
    if (p->kind != kPrimShaded) MoveRect(&r, at);  // a shaded area lies where its points say
    RectUnion(&all, &r);
  }
  return RectIntersect(all, kScreenBounds);
}

// Bounds are rebuilt from what was actually drawn, so an object with no primitives keeps its
// previous bounds.
void DrawObject(DisplayObject* o, int surface) {
  if (o->destroyed || !ObjectPrims(o)) return;
  const Point at = Origin(o);
  o->bounds = kEmptyRect;
  for (DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) {
    DrawnRect = kEmptyRect;
    DrawPrimitive(o, p, at, surface);
    RectUnion(&o->bounds, &DrawnRect);
  }
}

void ValidateDraw() {
  for (int i = 0; i < gDirtyCount; ++i) Blit(kBackSurface, kBackgroundSurface, &gDirty[i]);
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    // Static objects are redrawn only where they meet a dirty rectangle; others whenever their
    // bounds are non-empty. Objects with empty bounds are skipped, yet their animations still
    // step.
    if (!RectIsEmpty(o->bounds) && (o->drawMode != kDrawStatic || DirtyIntersection(&o->bounds)))
      DrawObject(o, kBackSurface);
    AnimationStep(o);
    o->drawMode &= uint8_t(~kDrawPending);
    Checkpoint("ValidateDraw");
  }
  WinDrawAll(kBackSurface);
}

void ValidateUpdate() {
  for (int i = 0; i < gDirtyCount; ++i) {
    Blit(kScreenSurface, kBackSurface, &gDirty[i]);
    Checkpoint("ValidateUpdate");
  }
}

int RedrawObjects() {
  if (gSkipCount) {
    --gSkipCount;
    return 0;
  }
  WinProcessCloseRequests();
  ScrollAndRefresh();
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    // These are the bounds from the last draw, marking the area the object leaves so the
    // background there gets restored.
    if (o->drawMode != kDrawStatic) AddDirtyRect(&o->bounds);
  }
  for (DisplayObject* o = FirstActiveObject(); o; o = o->nextActive) {
    if (o->drawMode == kDrawStatic) continue;
    // Recomputed before drawing so that the new position is dirty too; DrawObject later replaces
    // these with the drawn area.
    o->bounds = ComputeObjectBounds(o);
    AddDirtyRect(&o->bounds);
  }
  WinUpdateAll();
  ValidateDraw();
  ValidateUpdate();
  // Emptied only after the copy to the screen, since ValidateUpdate walks this list.
  ClearDirtyList();
  return 0;
}

int DirtyRectCount() { return gDirtyCount; }
const Rect* DirtyRects() { return gDirty; }
void ClearDirtyList() {
  gDirtyCount = 0;
  gDirtyBounds = kEmptyRect;
}

// Unlike ClearDirtyList, this also drops pending scroll, redraw, refresh and skip state.
void ResetRedraw() {
  ClearDirtyList();
  gFullRedraw = gTerrainRefresh = gMapBackground = false;
  gSkipCount = 0;
  gScrollX = gScrollY = 0;
}
