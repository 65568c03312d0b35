// Sprite drawing. The id's slot gives the record; the box (the sprite placed at its hotspot) is
// cut to the surface and the clip, and the pixels inside it are written: into memory surfaces
// straight into the buffer row by row (whole literal runs with one copy when nothing is cut
// and there is no remap), onto the screen through PutPixel. Record data is checked once when
// it enters the arena, so drawing walks it without further bounds tests.
#include "engine/sprite.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "engine/startup.h"
#include "engine/textures.h"

namespace {
constexpr Rect kNoRect = {0, 0, 0, 0};
constexpr int32_t kRowOffsetBytes = 4;

// The record for an id, or null with *result set: 0 for an id the group does not have, 1 above
// the id bound. An assigned index whose slot is empty is fatal error 1.
const uint8_t* LookupSprite(SpriteId id, int* result) {
  *result = 0;
  if (id == 0) return nullptr;
  if (id > kSpriteIdBound) {
    *result = 1;
    return nullptr;
  }
  int group = SpriteGroupOf(id), index = SpriteIndexOf(id);
  if (group > kSpriteGroupCount) FatalError(1, "");
  if (index == 0 || index > SpriteGroupCount(group)) return nullptr;
  const uint8_t* record = SpriteSlotRecord(id);
  if (!record) FatalError(1, "");
  return record;
}

struct Placement {
  const uint8_t* data;
  SpriteHeader h;
  int32_t sx, sy;  // the sprite's top-left screen point
  Rect box;        // the part drawn, in screen coordinates
  const uint8_t* ramp;
};

void RawToMemory(const Surface& sf, const Placement& p) {
  int32_t n = p.box.x2 - p.box.x1;
  for (int32_t y = p.box.y1; y < p.box.y2; ++y) {
    const uint8_t* src = p.data + size_t(y - p.sy) * p.h.width + size_t(p.box.x1 - p.sx);
    uint8_t* dst = sf.pixels + (y - sf.rect.y1) * sf.pitch + (p.box.x1 - sf.rect.x1);
    if (p.ramp) {
      for (int32_t i = 0; i < n; ++i)
        if (src[i]) dst[i] = p.ramp[src[i]];
    } else {
      for (int32_t i = 0; i < n; ++i)
        if (src[i]) dst[i] = src[i];
    }
  }
}

void RunLengthToMemory(const Surface& sf, const Placement& p) {
  const int32_t left = p.box.x1 - p.sx, right = p.box.x2 - p.sx;
  const bool wholeRow = left == 0 && right == p.h.width;
  for (int32_t y = p.box.y1; y < p.box.y2; ++y) {
    const uint8_t* run = p.data + GetLe32(p.data + size_t(y - p.sy) * kRowOffsetBytes);
    uint8_t* line = sf.pixels + (y - sf.rect.y1) * sf.pitch;
    const int32_t shift = p.sx - sf.rect.x1;  // buffer column of sprite column 0
    int32_t col = 0;
    while (col < right) {
      uint8_t control = *run++;
      int32_t n = control & kRunCountMask;
      if (!(control & kRunLiteral)) {
        col += n;
        continue;
      }
      int32_t from = col, to = col + n;
      if (!wholeRow) {
        if (from < left) from = left;
        if (to > right) to = right;
      }
      if (from < to) {
        const uint8_t* src = run + (from - col);
        uint8_t* dst = line + (shift + from);
        if (p.ramp) {
          for (int32_t i = 0; i < to - from; ++i) dst[i] = p.ramp[src[i]];
        } else {
          std::memcpy(dst, src, size_t(to - from));
        }
      }
      run += n;
      col += n;
    }
  }
}

// The screen: pixel by pixel through PutPixel, within the box.
void ToScreen(const Placement& p) {
  for (int32_t y = p.box.y1; y < p.box.y2; ++y) {
    if (p.h.kind == kSpriteRaw) {
      const uint8_t* src = p.data + size_t(y - p.sy) * p.h.width;
      for (int32_t x = p.box.x1; x < p.box.x2; ++x) {
        uint8_t c = src[x - p.sx];
        if (c) PutPixel(kScreenSurface, x, y, p.ramp ? p.ramp[c] : c);
      }
      continue;
    }
    const uint8_t* run = p.data + GetLe32(p.data + size_t(y - p.sy) * kRowOffsetBytes);
    int32_t col = 0;
    while (col < p.h.width) {
      uint8_t control = *run++;
      int32_t n = control & kRunCountMask;
      if (control & kRunLiteral) {
        for (int32_t i = 0; i < n; ++i) {
          int32_t x = p.sx + col + i;
          if (x >= p.box.x1 && x < p.box.x2) PutPixel(kScreenSurface, x, y, p.ramp ? p.ramp[run[i]] : run[i]);
        }
        run += n;
      }
      col += n;
    }
  }
}
}  // namespace

SpriteHeader ReadSpriteHeader(const uint8_t* r) {
  return SpriteHeader{GetLe16(r),
                      GetLe16(r + 2),
                      int16_t(GetLe16(r + 4)),
                      int16_t(GetLe16(r + 6)),
                      GetLe16(r + 8),
                      GetLe16(r + 10),
                      GetLe32(r + 12),
                      GetLe16(r + 16),
                      GetLe32(r + 18)};
}

void WriteSpriteHeader(uint8_t* r, const SpriteHeader& h) {
  PutLe16(r, h.width);
  PutLe16(r + 2, h.height);
  PutLe16(r + 4, uint16_t(h.hotspotX));
  PutLe16(r + 6, uint16_t(h.hotspotY));
  PutLe16(r + 8, h.spare);
  PutLe16(r + 10, h.kind);
  PutLe32(r + 12, h.id);
  PutLe16(r + 16, h.useCount);
  PutLe32(r + 18, h.dataLength);
}

uint16_t SpriteUseCountAt(const uint8_t* record) { return GetLe16(record + 16); }
void SetSpriteUseCountAt(uint8_t* record, uint16_t count) { PutLe16(record + 16, count); }

bool SpriteDataValid(const SpriteHeader& h, const uint8_t* data) {
  const uint64_t length = h.dataLength;
  if (h.kind == kSpriteRaw) return uint64_t(h.width) * h.height <= length;
  if (h.kind != kSpriteRunLength) return false;
  const uint64_t table = uint64_t(h.height) * kRowOffsetBytes;
  if (table > length) return false;
  for (uint32_t row = 0; row < h.height; ++row) {
    uint64_t at = GetLe32(data + size_t(row) * kRowOffsetBytes);
    if (at < table || at > length) return false;
    uint64_t col = 0;
    while (col < h.width) {
      if (at >= length) return false;
      uint8_t control = data[at++];
      uint64_t n = control & kRunCountMask;
      if (n == 0) return false;
      if (control & kRunLiteral) {
        if (at + n > length) return false;
        at += n;
      }
      col += n;
    }
    if (col != h.width) return false;
  }
  return true;
}

int GetSpriteInfo(SpriteId id, int16_t* width, int16_t* height, int16_t* hotspotX,
                  int16_t* hotspotY) {
  int16_t* outputs[] = {width, height, hotspotX, hotspotY};
  for (int16_t* p : outputs)
    if (p) *p = 0;
  int result;
  const uint8_t* record = LookupSprite(id, &result);
  if (!record) return result;
  SpriteHeader h = ReadSpriteHeader(record);
  if (width) *width = int16_t(h.width);
  if (height) *height = int16_t(h.height);
  if (hotspotX) *hotspotX = h.hotspotX;
  if (hotspotY) *hotspotY = h.hotspotY;
  return 0;
}

int DrawSprite(int surface, SpriteId id, int x, int y, const Rect* clip) {
  return DrawSpriteEx(surface, id, x, y, clip, kNoRemap);
}

int DrawSpriteRemap(int surface, SpriteId id, int x, int y, int remap, const Rect* clip) {
  return DrawSpriteEx(surface, id, x, y, clip, remap);
}

int DrawSpriteEx(int surface, SpriteId id, int x, int y, const Rect* clip, int remap) {
  DrawnRect = kNoRect;
  if (surface < 0 || surface >= kSurfaceCount) return 0;
  const Surface& sf = gSurfaces[surface];
  // The surface's own area, so nothing lands outside its buffer whatever its rect says.
  Rect c = RectIntersect(sf.rect, Rect{sf.rect.x1, sf.rect.y1, int16_t(sf.rect.x1 + sf.width),
                                       int16_t(sf.rect.y1 + sf.height)});
  if (clip) c = RectIntersect(c, *clip);
  int result;
  const uint8_t* record = LookupSprite(id, &result);
  if (!record) return result;
  Placement p;
  p.h = ReadSpriteHeader(record);
  p.data = record + kSpriteHeaderSize;
  p.sx = int32_t(x) - p.h.hotspotX;
  p.sy = int32_t(y) - p.h.hotspotY;
  // The box in 32 bits, then cut to the clip, which keeps it inside 16-bit screen values.
  int32_t bx1 = p.sx > c.x1 ? p.sx : c.x1, by1 = p.sy > c.y1 ? p.sy : c.y1;
  int32_t bx2 = p.sx + p.h.width < c.x2 ? p.sx + p.h.width : c.x2;
  int32_t by2 = p.sy + p.h.height < c.y2 ? p.sy + p.h.height : c.y2;
  if (bx1 >= bx2 || by1 >= by2) return 0;
  p.box = Rect{int16_t(bx1), int16_t(by1), int16_t(bx2), int16_t(by2)};
  DrawnRect = p.box;
  p.ramp = remap == kNoRemap ? nullptr : MapLightRamp(remap);
  if (surface == kScreenSurface) {
    ToScreen(p);
  } else if (p.h.kind == kSpriteRaw) {
    RawToMemory(sf, p);
  } else if (p.h.kind == kSpriteRunLength) {
    RunLengthToMemory(sf, p);
  }
  return 0;
}
