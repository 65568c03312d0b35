// Draw primitives: what a display object draws, as a chain of small pool blocks. Each block is
// {u8 kind | u32 next (pool offset) | body by kind}, 23 bytes at most (a text adds its bytes and
// terminator); a freed block's kind is set to 0x9F first.
//   0xA0 sprite:    u32 SpriteId | s16 x, y | u8 shade (64 none)
//   0xA1 animation: s32 SequenceId | s16 frame | u8 ticks per frame | u8 tick | u8 zoom |
//                   s32 owner object index (-1 none) | u8 shade | s16 x, y
//   0xA2 text:      s16 x, y | s32 width | u8 colour | u8 style | text and terminator
//   0xA3 box:       s16 x1, y1, x2, y2 | u8 colour | u8 style
//   0xA4 line:      s16 x1, y1, x2, y2 | u8 colour | u8 style
//   0xA5 shaded:    4 x (s16 x, y) in screen coordinates | u8 light
// Offsets of 0xA0 to 0xA4 are relative to the object's origin.
#pragma once
#include <cstdint>

#include "engine/objects.h"
#include "engine/sequences.h"
#include "engine/sprite.h"
#include "engine/surface.h"

constexpr uint8_t kPrimFreed = 0x9F;
constexpr uint8_t kPrimSprite = 0xA0;
constexpr uint8_t kPrimAnimation = 0xA1;
constexpr uint8_t kPrimText = 0xA2;
constexpr uint8_t kPrimBox = 0xA3;
constexpr uint8_t kPrimLine = 0xA4;
constexpr uint8_t kPrimShaded = 0xA5;
constexpr uint8_t kPrimLastKind = 0xA6;  // ClearObjectPrims frees kinds 0xA0..0xA6
constexpr uint8_t kShadeNone = 64;
constexpr int32_t kDefaultTextWidth = 640;
constexpr uint8_t kDefaultTextStyle = 3;
constexpr SpriteId kZoomGroupStep = 0x2E0000;  // 46 groups per zoom level

#pragma pack(push, 1)
struct PrimSprite {
  SpriteId sprite;
  int16_t x, y;
  uint8_t shade;
};
struct PrimAnimation {
  SequenceId sequence;
  int16_t frame;
  uint8_t ticksPerFrame;
  uint8_t tick;
  uint8_t zoom;
  int32_t owner;
  uint8_t shade;
  int16_t x, y;
};
struct PrimText {
  int16_t x, y;
  int32_t width;
  uint8_t colour;
  uint8_t style;
};
struct PrimBox {
  int16_t x1, y1, x2, y2;
  uint8_t colour;
  uint8_t style;
};
struct PrimShaded {
  int16_t xy[8];
  uint8_t light;
};
struct DrawPrim {
  uint8_t kind;
  uint32_t next;
  union {
    PrimSprite sprite;
    PrimAnimation anim;
    PrimText text;
    PrimBox box;  // also the line's two points
    PrimShaded shaded;
  };
};
#pragma pack(pop)
constexpr int32_t kDrawPrimBytes = 23;
constexpr int32_t kPrimTextAt = 5 + int32_t(sizeof(PrimText));
static_assert(sizeof(DrawPrim) == kDrawPrimBytes);

DrawPrim* NewSprFrame(SpriteId sprite, int x, int y, int shade);
DrawPrim* NewSprAnim(SequenceId sequence, int x, int y, int zoom, int ticksPerFrame);
DrawPrim* NewText(const char* text, int x, int y, int32_t width, int colour, int style);
DrawPrim* NewTextDefault(const char* text, int x, int y, int colour);
DrawPrim* NewBox(int colour, const Rect* rect, int style);
DrawPrim* NewLine(Point first, Point second, int colour, int style);
DrawPrim* NewPolygon(const Point points[4], int light);
const char* PrimTextOf(const DrawPrim* prim);

void AddObjectPrim(DisplayObject* object, DrawPrim* prims);
DrawPrim* AppendPrims(DrawPrim* list, DrawPrim* prims);
void ClearObjectPrims(DisplayObject* object);
void ResetObjectPrims(DisplayObject* object);
void SetObjectShade(DisplayObject* object, int shade);
void SetAnimOwner(DrawPrim* prim, DisplayObject* owner);
DrawPrim* ObjectPrims(const DisplayObject* object);
DrawPrim* NextPrim(const DrawPrim* prim);
// The primitive's rectangle relative to the object's origin (valid until the next call).
const Rect* GetPrimBounds(const DrawPrim* prim);
// Where an animation entry's sprite goes: its id for the zoom and its place relative to the
// primitive's offset.
SpriteId AnimEntrySprite(const SequenceEntry& entry, int zoom);
Point AnimEntryPlace(const SequenceEntry& entry, int originX, int originY, int zoom);
