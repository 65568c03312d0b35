// The tile file is read once into one buffer and checked there, so drawing decodes nothing
// and never reads outside the buffer. The block set loads the map sprite groups of every
// detail level the sprite arena can hold.
#include "mapview/map_tiles.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "engine/startup.h"
#include "engine/stream.h"
#include "engine/surface.h"
#include "engine/texture_file.h"
#include "engine/textures.h"
#include "model/map_cells.h"

// Keeps the terrain tile buffer and the loaded map sprite block set as module state. MapTilesInit
// makes the buffer and loads and checks the file. GetTileShape then reads records straight from
// the buffer and relies on that check. Zoom changes go through MapSelectBlockSet, which swaps the
// loaded sprite groups and rewrites SpriteDetailLevel. MapTilesShutdown frees the buffer and
// forgets the loaded state, so the next MapTilesInit starts afresh. The initial SpriteDetailLevel
// is the value MapSelectBlockSet gives for zoom 4 and below (level 3).
SpriteDetail SpriteDetailLevel = {3, 3 * 46, 2 * 46, 2, 1};

namespace {
constexpr int32_t kTileMemTag = 29;
constexpr int kGroupsPerLevel = 46;
constexpr int kMaxDetailLevel = 3;

uint8_t* gTileBuffer = nullptr;
int32_t gTileBufferSize = 0;
int32_t gTileBytesRead = 0;
bool gTilesLoaded = false;
bool gHighDetail = false;
// The set whose sprite groups are loaded now (0 for none); gAnimLoaded says whether those loads
// included the animation groups.
int gBlockSet = 0;
bool gAnimLoaded = false;
Rect gTextureRect = {0, 0, 0, 0};


[[noreturn]] void BadTiles() { FatalError(kTileDataError, "MAPTILES.DAT: bad tile data"); }

// Every record a served zoom can reach must lie wholly inside the bytes read.
void ValidateTiles(int32_t size) {
  // The offset table itself must fit in the bytes read.
  if (size < kTileTableBytes) BadTiles();
  // Without the high-detail set only the 140 entries of zooms 1..7 are checked, matching
  // GetTileShape's refusal of zoom 8 then.
  int zooms = gHighDetail ? kTileZooms : kTileZooms - 1;
  for (int e = 0; e < zooms * kSlopeShapes; ++e) {
    int32_t off = GetLeS32(gTileBuffer + 4 * e);
    // The offset must leave room for the whole 10-byte record head.
    if (off < kTileTableBytes || off > size - kTileRecordHead) BadTiles();
    const uint8_t* rec = gTileBuffer + off;
    int32_t width = GetLeS16(rec), height = GetLeS16(rec + 2);
    uint32_t lights = GetLe16(rec + 8);
    // Both light bytes must index the light table.
    if (width < 0 || height < 0 || (lights >> 8) >= uint32_t(kLightCount) ||
        (lights & 0xFF) >= uint32_t(kLightCount))
      BadTiles();
    int32_t at = off + kTileRecordHead;
    // Per row, the two header bytes must exist before they are read, and skip plus count must fit
    // the width. For example, count 4 and skip 3 in width 10 pass (7 ≤ 10) and advance 2 + 8 = 10
    // bytes, which must still end within size.
    for (int32_t r = 0; r < height; ++r) {
      if (at > size - 2) BadTiles();
      uint32_t head = GetLe16(gTileBuffer + at);
      int32_t count = int32_t(head & 0xFF), skip = int32_t(head >> 8);
      if (skip + count > width) BadTiles();
      at += 2 + 2 * count;
      if (at > size) BadTiles();
    }
  }
}

void SetGroup(int group, int load) { SetSpriteGroup(group, load, kLoadAll); }
}  // namespace

int MapTilesInit(int highDetail) {
  gHighDetail = highDetail != 0;
  // The sprites have just started with no group loaded: the first zoom loads its block set.
  gBlockSet = 0;
  gAnimLoaded = false;
  // The buffer is made only when none exists, and its size follows this call's highDetail. The
  // function returns 0 even if the allocation fails; MapLoadTiles then does nothing and
  // GetTileShape reports false.
  if (!gTileBuffer) {
    gTileBufferSize = gHighDetail ? kTileBufferHigh : kTileBufferLow;
    gTileBuffer = static_cast<uint8_t*>(MemAlloc(gTileBufferSize, kTileMemTag));
    if (!gTileBuffer) return 0;
  }
  MapTextureTables();
  MapLoadTiles();
  return 0;
}

int MapTilesShutdown() {
  FreeMapTextureTables();
  if (gTileBuffer) MemFree(gTileBuffer);
  gTileBuffer = nullptr;
  gTileBufferSize = 0;
  gTileBytesRead = 0;
  gTilesLoaded = false;
  gHighDetail = false;  // the next start-up says again whether the high-detail set is used
  // The block set's sprite groups go with the sprites; the next game loads its own.
  gBlockSet = 0;
  gAnimLoaded = false;
  return 0;
}

int MapLoadTiles() {
  // A second call does nothing, and so does a call without a buffer.
  if (gTilesLoaded || !gTileBuffer) return 0;
  Stream* s = StreamOpen(kTileFileName, "rb", StreamBufferSize, RequiredFile);
  uint8_t head[4] = {0, 0, 0, 0};
  StreamRead(s, head, 4, nullptr);
  uint32_t length = uint32_t(GetLeS32(head));
  // A header length above the high-detail size is fatal before any shape data is read.
  if (length > uint32_t(kTileBufferHigh)) {
    StreamClose(s);
    BadTiles();
  }
  // Low detail asks for kTileBufferLow bytes whatever the header says, and every request is
  // clamped to the buffer. A short file leaves got below length, and validation uses got.
  if (!gHighDetail) length = uint32_t(kTileBufferLow);
  if (int64_t(length) > gTileBufferSize) length = uint32_t(gTileBufferSize);
  int32_t got = StreamRead(s, gTileBuffer, int32_t(length), nullptr);
  StreamClose(s);
  gTileBytesRead = got;
  ValidateTiles(got);
  gTilesLoaded = true;
  return 0;
}

bool MapHighDetail() { return gHighDetail; }
int32_t MapTileBytesRead() { return gTileBytesRead; }

bool GetTileShape(int zoom, int shape, TileShape* out) {
  // Zoom 8 is refused without the high-detail set, since its records were neither read nor
  // checked.
  if (!gTilesLoaded || zoom < 1 || zoom > kTileZooms || (zoom == kTileZooms && !gHighDetail)) return false;
  if (shape < 0 || shape >= kSlopeShapes) shape = 0;
  // There is no bounds check here; the offsets were all checked by ValidateTiles at load.
  const uint8_t* rec = gTileBuffer + GetLeS32(gTileBuffer + 4 * ((zoom - 1) * kSlopeShapes + shape));
  out->width = GetLeS16(rec);
  out->height = GetLeS16(rec + 2);
  out->anchorX = GetLeS16(rec + 4);
  out->anchorY = GetLeS16(rec + 6);
  out->light = int32_t(GetLe16(rec + 8) >> 8);
  out->secondLight = int32_t(GetLe16(rec + 8) & 0xFF);
  out->rows = rec + kTileRecordHead;
  return true;
}

int MapDrawTexture(int surface, int n, int x, int y) {
  const uint8_t* t = MapTexture(n);
  for (int r = 0; r < kTextureSide; ++r)
    for (int c = 0; c < kTextureSide; ++c) PutPixel(surface, x + c, y + r, t[r * kTextureSide + c]);
  // The rectangle's end coordinates are one past the last pixel drawn.
  gTextureRect = Rect{int16_t(x), int16_t(y), int16_t(x + kTextureSide), int16_t(y + kTextureSide)};
  return 0;
}

const Rect* MapLastTextureRect() { return &gTextureRect; }

int MapSelectBlockSet(int zoom) {
  // Every zoom 1..8 takes set 1 and any other value takes set 0, which loads nothing. A change
  // releases the old set's groups before loading the new one's.
  int set = zoom >= 1 && zoom <= kTileZooms ? 1 : 0;
  if (set != gBlockSet) {
    MapReleaseBlockSet();
    MapLoadBlockSet(set, 1);
    gBlockSet = set;
  }
  // For example, zoom 7 gives level 1 and {1, 46, 46, 1, 1}, zoom 4 or lower gives {3, 138, 92, 2,
  // 1}, and zoom 8 gives all zeros.
  int32_t level = 8 - zoom < kMaxDetailLevel ? 8 - zoom : kMaxDetailLevel;
  if (level < 0) level = 0;
  int32_t level2 = level < 2 ? level : 2, level1 = level < 1 ? level : 1;
  SpriteDetailLevel = {level, level * kGroupsPerLevel, level2 * kGroupsPerLevel, level2, level1};
  return 0;
}

int MapLoadBlockSet(int set, int load) {
  // The first and last detail level of each set. Set 0 loads nothing, and set 3 touches only level
  // 0.
  static constexpr int kFirst[4] = {1, 0, 1, 0}, kLast[4] = {0, 3, 3, 0};
  if (set < 0 || set > 3) FatalError(1, "Bad Block value");
  // Animation groups are included when they were loaded before, or when a load finds the
  // animations option on. So a release (load 0) also drops the animation groups an earlier load
  // took.
  bool anim = gAnimLoaded || (load && GetOption(kOptAnimations) != 0);
  // Since kFirst is at most 1, start is 1 for every set. Level 0 is reached only with the large
  // sprite arena.
  int start = kFirst[set] > 1 ? kFirst[set] : 1;
  if (LargeSpriteArena()) start = kFirst[set];
  int last = kLast[set];
  auto upTo = [last](int cap) { return last < cap ? last : cap; };
  // Every level up to 3 takes groups 39 and 45 (with 40 and 46 for animations), levels up to 2 add
  // 41 and 44, and levels up to 1 add 42 and 43. For example, level 2 with animations loads 131,
  // 132, 133, 136, 137 and 138.
  for (int l = start; l <= upTo(3); ++l) {
    int g = kGroupsPerLevel * l;
    SetGroup(g + 45, load);
    if (anim) SetGroup(g + 46, load);
    SetGroup(g + 39, load);
    if (anim) SetGroup(g + 40, load);
  }
  for (int l = start; l <= upTo(2); ++l) SetGroup(kGroupsPerLevel * l + 41, load);
  for (int l = start; l <= upTo(2); ++l) SetGroup(kGroupsPerLevel * l + 44, load);
  for (int l = start; l <= upTo(1); ++l) {
    SetGroup(kGroupsPerLevel * l + 42, load);
    SetGroup(kGroupsPerLevel * l + 43, load);
  }
  // After a release this is always false.
  gAnimLoaded = load && anim;
  return 0;
}

int MapReleaseBlockSet() {
  // With no set loaded there is nothing to release.
  if (gBlockSet != 0) {
    MapLoadBlockSet(gBlockSet, 0);
    gBlockSet = 0;
  }
  return 0;
}

int MapAnimSpritesLoaded() { return gAnimLoaded ? 1 : 0; }

int32_t TerrainHeightAt(int32_t x, int32_t y) {
  int32_t cx = x, cy = y;
  WorldToCell(&cx, &cy);
  // Without cell data, or off the map, the height is 0.
  if (!gMapCells || !IsOnMap(cx, cy)) return 0;
  int32_t h = GetCellHeight(cx, cy);
  int32_t s = GetCellShape(cx, cy);
  // The slope offset is taken from the low seven bits of each world coordinate.
  return h * kCellWorld + SlopeOffset(s, x & 127, y & 127);
}
