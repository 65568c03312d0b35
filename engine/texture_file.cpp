// The picture is decoded into the back buffer by the picture loader, and the areas are copied
// out of it row by row into three tables held for the rest of the run.
#include "engine/texture_file.h"

#include <cstddef>
#include <vector>

#include "engine/picture.h"
#include "engine/surface.h"
#include "engine/textures.h"

namespace {
// Texture t lies at row band t / 8 and columns (t % 8) x 64: texture 10 takes rows 64..127 and
// columns 128..191.
constexpr int kTexturesPerRow = 8;
constexpr int kRampTop = 256;
constexpr int kMaskTop = 336;
constexpr int kMaskLeft = 8;
constexpr int kMaskStep = 40;
constexpr int kMaskCases = 6;
constexpr int kRampBytes = 256;

std::vector<uint8_t> gTextures, gRamps, gMasks;
bool gLoaded = false;
}  // namespace

int MapTextureTables() {
  // Once loaded, the tables stay until FreeMapTextureTables is called, and a further call reloads
  // nothing.
  if (gLoaded) return 0;
  int r = LoadImage(kBackSurface, kTexturePictureName, 0);
  // On failure nothing is assigned and gLoaded stays false, so the accessors keep returning null.
  if (r != kImageLoaded) return r;
  gTextures.assign(size_t(kTextureBytes) * kTextureCount, 0);
  gRamps.assign(size_t(kRampBytes) * kRampCount, 0);
  // The masks start at zero because each case ORs its bits into them.
  gMasks.assign(size_t(kEdgeMaskSide) * kEdgeMaskSide * kEdgeMaskSets, 0);
  for (int t = 0; t < kTextureCount; ++t)
    for (int row = 0; row < kTextureSide; ++row)
      GetRow(kBackSurface, &gTextures[size_t(t) * kTextureBytes + size_t(row) * kTextureSide],
             (t / kTexturesPerRow) * kTextureSide + row, (t % kTexturesPerRow) * kTextureSide, kTextureSide);
  for (int ramp = 0; ramp < kRampCount; ++ramp)
    GetRow(kBackSurface, &gRamps[size_t(ramp) * kRampBytes], kRampTop + ramp, 0, kRampBytes);
  uint8_t row[kEdgeMaskSide];
  for (int s = 0; s < kEdgeMaskSets; ++s)
    for (int b = 0; b < kMaskCases; ++b) {
      uint8_t bits = uint8_t(1 << b);
      // For example, b = 5 gives bits = 0x20 | 0x80 = 0xA0.
      if (b >= 4) bits = uint8_t(bits | bits << 2);  // bits 6 and 7 repeat 4 and 5
      for (int i = 0; i < kEdgeMaskSide; ++i) {
        // Each case's 32 x 32 cell starts 40 pixels after the previous one, in both directions:
        // set 1, case 2 starts at row 376, column 88.
        GetRow(kBackSurface, row, kMaskTop + kMaskStep * s + i, kMaskLeft + kMaskStep * b, kEdgeMaskSide);
        uint8_t* out = &gMasks[(size_t(s) * kEdgeMaskSide + size_t(i)) * kEdgeMaskSide];
        for (int k = 0; k < kEdgeMaskSide; ++k)
          if (row[k]) out[k] |= bits;
      }
    }
  gLoaded = true;
  return 0;
}

bool MapTextureTablesLoaded() { return gLoaded; }

void FreeMapTextureTables() {
  // Assigning empty vectors releases the storage; the accessors then return null until the next
  // load.
  gTextures = {};
  gRamps = {};
  gMasks = {};
  gLoaded = false;
}

const uint8_t* TextureFileRamp(int r) {
  return gLoaded && r >= 0 && r < kRampCount ? &gRamps[size_t(r) * kRampBytes] : nullptr;
}
const uint8_t* TextureFileTexture(int n) {
  return gLoaded && n >= 0 && n < kTextureCount ? &gTextures[size_t(n) * kTextureBytes] : nullptr;
}
const uint8_t* MapEdgeMasks(int s) {
  return gLoaded && s >= 0 && s < kEdgeMaskSets ? &gMasks[size_t(s) * kEdgeMaskSide * kEdgeMaskSide] : nullptr;
}
