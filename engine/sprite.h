// Sprites: small pictures addressed by a 32-bit id (group << 16 | index, 0 for none), kept as
// records in the sprite arena, and drawn with their hotspot at a screen point with clipping,
// colour 0 transparent and an optional colour remap through a shading ramp.
//
// Sprite record, as it lies in the arena (little-endian):
//   u16 width | u16 height | s16 hotspot x | s16 hotspot y | u16 spare | u16 kind |
//   u32 id | u16 use count | u32 data length | data
// Kind 1 (raw): width x height bytes, row after row, colour 0 transparent.
// Kind 2 (run-length): height u32 row offsets from the start of the data, then each row as runs
// that cover exactly its width: a byte 0x80 | n is followed by n pixels that are all drawn, a
// byte n (1..127) skips n pixels.
#pragma once
#include <cstdint>

#include "engine/surface.h"

using SpriteId = uint32_t;

constexpr SpriteId MakeSpriteId(uint32_t group, uint32_t index) { return group << 16 | index; }
constexpr int SpriteGroupOf(SpriteId id) { return int(id >> 16); }
constexpr int SpriteIndexOf(SpriteId id) { return int(id & 0xFFFF); }

constexpr int kSpriteGroupCount = 184;                       // groups 1..184
constexpr SpriteId kSpriteIdBound = MakeSpriteId(183, 25);  // the highest id drawn
constexpr int32_t kSpriteHeaderSize = 22;
constexpr uint16_t kSpriteRaw = 1;
constexpr uint16_t kSpriteRunLength = 2;
constexpr uint8_t kRunLiteral = 0x80;  // control byte flag: literal pixels follow
constexpr uint8_t kRunCountMask = 0x7F;
constexpr int kNoRemap = 64;

// The header fields of a record.
struct SpriteHeader {
  uint16_t width;
  uint16_t height;
  int16_t hotspotX;
  int16_t hotspotY;
  uint16_t spare;
  uint16_t kind;
  SpriteId id;
  uint16_t useCount;
  uint32_t dataLength;
};

SpriteHeader ReadSpriteHeader(const uint8_t* record);
void WriteSpriteHeader(uint8_t* record, const SpriteHeader& h);
uint16_t SpriteUseCountAt(const uint8_t* record);
void SetSpriteUseCountAt(uint8_t* record, uint16_t count);

// Checks a record's data against its header: raw data holds width x height bytes; run-length
// row offsets lie inside the data and each row's runs (no control byte 0 or 0x80) sum exactly
// to the width without leaving the data. True when the data can be drawn safely.
bool SpriteDataValid(const SpriteHeader& h, const uint8_t* data);

// Fills the outputs (each may be null; all 0 first). 0 when found, and 0 with zero outputs for
// id 0 or an index of 0 or above the group's count; 1 above the id bound. A group above 184 or
// a sprite not in memory is fatal error 1.
int GetSpriteInfo(SpriteId id, int16_t* width, int16_t* height, int16_t* hotspotX,
                  int16_t* hotspotY);
// Draw with the hotspot at (x, y), clipped to the surface's rect and the clip. DrawnRect becomes
// the box drawn. 0 when done, wholly clipped, id 0 or an index the group does not have; 1 above
// the id bound. A remap other than 64 draws colours through MapLightRamp(remap).
int DrawSprite(int surface, SpriteId id, int x, int y, const Rect* clip);
int DrawSpriteRemap(int surface, SpriteId id, int x, int y, int remap, const Rect* clip);
int DrawSpriteEx(int surface, SpriteId id, int x, int y, const Rect* clip, int remap);
