// Constructors fill a pool block per primitive; chains link by pool offsets, and an object's
// chain starts at its prims field. Bounds are computed relative to the object's origin from
// the sprite, sequence and font layers.
#include "engine/draw_prims.h"

#include <cstring>

#include "engine/font.h"
#include "engine/pool.h"

namespace {
constexpr Rect kEmptyRect = {0, 0, 0, 0};
constexpr int32_t kNoOwner = -1;
Rect gPrimBounds;

// Turns a pool offset into a block pointer. Every chain walk in this file treats a null result as
// the end of the chain.
DrawPrim* At(uint32_t offset) { return static_cast<DrawPrim*>(PoolPointer(offset)); }

// Allocates the fixed block plus `extra` trailing bytes, which a text uses for its characters.
// Only the first kDrawPrimBytes are zeroed. `next` is set to kNoPoolBlock, so the new block is
// already a one-element chain that can be linked at once.
DrawPrim* NewPrim(uint8_t kind, int32_t extra) {
  auto* p = static_cast<DrawPrim*>(PoolAlloc(kDrawPrimBytes + extra));
  std::memset(static_cast<void*>(p), 0, size_t(kDrawPrimBytes));
  p->kind = kind;
  p->next = kNoPoolBlock;
  return p;
}

// `p` must not be null. Each call walks the whole chain, so appending costs time in proportion to
// the chain's length.
DrawPrim* Last(DrawPrim* p) {
  while (DrawPrim* n = At(p->next)) p = n;
  return p;
}

// The box of a sprite whose hotspot sits at (x, y), with exclusive right and bottom edges. For
// example, width 10, height 8 and hotspot (4, 8) placed at (100, 50) give {96, 42, 106, 50}.
Rect SpriteBox(SpriteId id, int x, int y) {
  int16_t w, h, hx, hy;
  GetSpriteInfo(id, &w, &h, &hx, &hy);
  return Rect{int16_t(x - hx), int16_t(y - hy), int16_t(x - hx + w), int16_t(y - hy + h)};
}
}  // namespace

DrawPrim* NewSprFrame(SpriteId sprite, int x, int y, int shade) {
  DrawPrim* p = NewPrim(kPrimSprite, 0);
  p->sprite = PrimSprite{sprite, int16_t(x), int16_t(y), uint8_t(shade)};
  return p;
}

// Starts at frame 0 and tick 0, with no owner object and shade kShadeNone.
DrawPrim* NewSprAnim(SequenceId sequence, int x, int y, int zoom, int ticksPerFrame) {
  DrawPrim* p = NewPrim(kPrimAnimation, 0);
  p->anim = PrimAnimation{sequence, 0, uint8_t(ticksPerFrame), 0, uint8_t(zoom), kNoOwner,
                          kShadeNone, int16_t(x), int16_t(y)};
  return p;
}

// A null text is stored as empty. The characters and their terminator go after the fixed fields at
// kPrimTextAt, which is where PrimTextOf reads them back.
DrawPrim* NewText(const char* text, int x, int y, int32_t width, int colour, int style) {
  if (!text) text = "";
  int32_t n = int32_t(std::strlen(text));
  DrawPrim* p = NewPrim(kPrimText, n + 1);
  p->text = PrimText{int16_t(x), int16_t(y), width, uint8_t(colour), uint8_t(style)};
  std::memcpy(reinterpret_cast<char*>(p) + kPrimTextAt, text, size_t(n) + 1);
  return p;
}

DrawPrim* NewTextDefault(const char* text, int x, int y, int colour) {
  return NewText(text, x, y, kDefaultTextWidth, colour, kDefaultTextStyle);
}

// A null rectangle gives an all-zero box.
DrawPrim* NewBox(int colour, const Rect* r, int style) {
  DrawPrim* p = NewPrim(kPrimBox, 0);
  Rect b = r ? *r : kEmptyRect;
  p->box = PrimBox{b.x1, b.y1, b.x2, b.y2, uint8_t(colour), uint8_t(style)};
  return p;
}

// The two end points are stored unordered in the box fields; GetPrimBounds orders them.
DrawPrim* NewLine(Point a, Point b, int colour, int style) {
  DrawPrim* p = NewPrim(kPrimLine, 0);
  p->box = PrimBox{a.x, a.y, b.x, b.y, uint8_t(colour), uint8_t(style)};
  return p;
}

DrawPrim* NewPolygon(const Point points[4], int light) {
  DrawPrim* p = NewPrim(kPrimShaded, 0);
  for (int i = 0; i < 4; ++i) {
    p->shaded.xy[2 * i] = points[i].x;
    p->shaded.xy[2 * i + 1] = points[i].y;
  }
  p->shaded.light = uint8_t(light);
  return p;
}

const char* PrimTextOf(const DrawPrim* p) { return reinterpret_cast<const char*>(p) + kPrimTextAt; }

DrawPrim* ObjectPrims(const DisplayObject* o) { return At(o->prims); }
DrawPrim* NextPrim(const DrawPrim* p) { return At(p->next); }

// `prims` may itself be a chain. It goes after the object's last primitive, or becomes the head
// when the object has none. A null object or a null `prims` changes nothing.
void AddObjectPrim(DisplayObject* o, DrawPrim* prims) {
  if (!o || !prims) return;
  if (DrawPrim* first = At(o->prims))
    Last(first)->next = PoolOffset(prims);
  else
    o->prims = PoolOffset(prims);
}

// Returns the head of the joined chain. A null list makes `prims` the head.
DrawPrim* AppendPrims(DrawPrim* list, DrawPrim* prims) {
  if (!list) return prims;
  if (prims) Last(list)->next = PoolOffset(prims);
  return list;
}

void ClearObjectPrims(DisplayObject* o) {
  if (!o) return;
  // The next link is read before the block is freed, because the block cannot be read afterwards.
  // Blocks of other kinds are passed over, and the head is reset whatever the chain held.
  for (DrawPrim* p = At(o->prims); p;) {
    DrawPrim* next = At(p->next);
    if (p->kind >= kPrimSprite && p->kind <= kPrimLastKind) {
      p->kind = kPrimFreed;
      PoolFree(p);
    }
    p = next;
  }
  o->prims = kNoPoolBlock;
}

// Detaches the chain without freeing any block.
void ResetObjectPrims(DisplayObject* o) {
  if (o) o->prims = kNoPoolBlock;
}

void SetObjectShade(DisplayObject* o, int shade) {
  for (DrawPrim* p = ObjectPrims(o); p; p = NextPrim(p)) {
    if (p->kind == kPrimSprite) p->sprite.shade = uint8_t(shade);
    if (p->kind == kPrimAnimation) p->anim.shade = uint8_t(shade);
  }
}

// Stores the owner's index, not a pointer, or kNoOwner when the owner is null.
void SetAnimOwner(DrawPrim* p, DisplayObject* owner) {
  if (p && p->kind == kPrimAnimation) p->anim.owner = owner ? owner->index : kNoOwner;
}

// Each zoom level moves the id by kZoomGroupStep. For example, zoom 2 adds 2 × 0x2E0000 =
// 0x5C0000.
SpriteId AnimEntrySprite(const SequenceEntry& e, int zoom) {
  return e.sprite + kZoomGroupStep * SpriteId(zoom);
}

Point AnimEntryPlace(const SequenceEntry& e, int originX, int originY, int zoom) {
  return Point{int16_t(ShiftRightSigned(int32_t(e.x) - originX, zoom)),
               int16_t(ShiftRightSigned(int32_t(e.y) - originY, zoom))};
}

// The result lives in a single static rectangle, so the next call overwrites it. An unknown kind,
// or a sequence frame that cannot be fetched, gives the empty rectangle.
const Rect* GetPrimBounds(const DrawPrim* p) {
  gPrimBounds = kEmptyRect;
  switch (p->kind) {
    case kPrimSprite:
      gPrimBounds = SpriteBox(p->sprite.sprite, p->sprite.x, p->sprite.y);
      break;
    case kPrimAnimation: {
      const PrimAnimation a = p->anim;
      int count, ox, oy;
      const SequenceEntry* entries;
      if (GetSequenceFrame(a.sequence, a.frame, &count, &entries, &ox, &oy) != 0) break;
      Rect all = kEmptyRect;
      // The union of every entry's sprite box. Each box is placed at the primitive's offset plus
      // the entry's zoomed offset from the frame origin.
      for (int i = 0; i < count; ++i) {
        Point at = AnimEntryPlace(entries[i], ox, oy, a.zoom);
        Rect r = SpriteBox(AnimEntrySprite(entries[i], a.zoom), at.x + a.x, at.y + a.y);
        RectUnion(&all, &r);
      }
      gPrimBounds = all;
      break;
    }
    case kPrimText: {
      const PrimText t = p->text;
      // Measured through the font layer at the stored offset. MeasureText's rectangle is also
      // shared, so it is copied here at once.
      TextBlock block{t.x, t.y, t.width, t.colour, t.style, PrimTextOf(p)};
      gPrimBounds = *MeasureText(&block);
      break;
    }
    case kPrimBox:
      gPrimBounds = Rect{p->box.x1, p->box.y1, p->box.x2, p->box.y2};
      break;
    case kPrimLine: {
      const PrimBox l = p->box;
      // A line covers both of its end pixels, so the far edges get +1. For example, from (5, 9) to
      // (2, 3) gives {2, 3, 6, 10}.
      gPrimBounds = Rect{int16_t(Min(l.x1, l.x2)), int16_t(Min(l.y1, l.y2)),
                         int16_t(Max(l.x1, l.x2) + 1), int16_t(Max(l.y1, l.y2) + 1)};
      break;
    }
    case kPrimShaded: {
      const PrimShaded s = p->shaded;
      // Starts from the first corner and widens over the other three. The +1 on the far edges
      // makes them exclusive, as for a line.
      int16_t x1 = s.xy[0], y1 = s.xy[1], x2 = s.xy[0], y2 = s.xy[1];
      for (int i = 1; i < 4; ++i) {
        x1 = int16_t(Min(x1, s.xy[2 * i]));
        x2 = int16_t(Max(x2, s.xy[2 * i]));
        y1 = int16_t(Min(y1, s.xy[2 * i + 1]));
        y2 = int16_t(Max(y2, s.xy[2 * i + 1]));
      }
      gPrimBounds = Rect{x1, y1, int16_t(x2 + 1), int16_t(y2 + 1)};
      break;
    }
    default:
      break;
  }
  return &gPrimBounds;
}
