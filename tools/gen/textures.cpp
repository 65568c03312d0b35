// "STexture.LBM" in the library "MVDMAP.wad": the picture the map view cuts its textures,
// shading ramps and edge masks from, over the master palette.
//   rows 0..63, columns 64 j..64 j + 63: textures j (j = 0..7); rows 64..127: textures 8 + j
//   rows 256..287, columns 0..255: ramp r = row - 256, entry c = column
//   rows 336 + 40 s + i, columns 8 + 40 b + k (s 0..2, b 0..5, i and k 0..31): mask set s,
//   blend case b, nonzero where the mask bit is set
// The textures are noise over colour families (texture 15, the window background, a quiet
// weave of the interface face colours); ramp r scales each colour towards black (r < 16) or
// white (r > 16) and takes the nearest palette entry, ramp 16 being the identity.
#include <array>
#include <cstdlib>
#include <vector>

#include "tools/gen/context.h"
#include "tools/writers/iff_writer.h"
#include "tools/writers/master_palette.h"

namespace {
const char kMapLibrary[] = "MVDMAP.wad";
constexpr int kSide = 64;
constexpr int kPerRow = 8;
constexpr int kTextures = 16;
constexpr int kRamps = 32;
constexpr int kIdentityRamp = 16;
constexpr int kRampTop = 256;
constexpr int kMaskTop = 336;
constexpr int kMaskLeft = 8;
constexpr int kMaskStep = 40;
constexpr int kMaskSide = 32;
constexpr int kMaskSets = 3;
constexpr int kMaskCases = 6;
constexpr int kWindowTexture = 15;
constexpr uint8_t kMaskOn = 255;

// A deterministic hash of a position and a salt, 0..255.
int Noise(int x, int y, int salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return int((h ^ (h >> 16)) & 0xFF);
}

// Family and the shades a terrain texture draws from.
struct TextureLook {
  int family;
  int low, high;
};
constexpr TextureLook kLooks[kTextures - 1] = {
    {8, 5, 9},  {7, 6, 10}, {6, 6, 10}, {4, 5, 9},  {3, 6, 10}, {4, 7, 11}, {11, 5, 9}, {2, 8, 12},
    {11, 8, 12}, {5, 5, 9},  {3, 4, 8},  {1, 6, 10}, {9, 6, 10}, {10, 6, 10}, {0, 4, 8},
};

uint8_t TexturePixel(int t, int x, int y) {
  if (t == kWindowTexture) {
    bool weave = ((x / 4 + y / 4) & 1) != 0;
    return Noise(x, y, t) < 24 ? kColourControl : weave ? kColourFace : uint8_t(kColourFace + 1);
  }
  const TextureLook& look = kLooks[t];
  // Two octaves of noise: cells of 8 pixels and single pixels.
  int v = (Noise(x / 8, y / 8, t) * 3 + Noise(x, y, t + 100)) / 4;
  int shade = look.low + v * (look.high - look.low + 1) / 256;
  return uint8_t(kFamilyFirst + look.family * kFamilyShades + shade);
}

int Scale(int v, int ramp) {
  if (ramp <= kIdentityRamp) return v * ramp / kIdentityRamp;
  return v + (255 - v) * (ramp - kIdentityRamp) / kIdentityRamp;
}

uint8_t Nearest(const std::array<uint8_t, 768>& pal, int r, int g, int b) {
  int best = 0, bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int dr = pal[size_t(3 * i)] - r, dg = pal[size_t(3 * i + 1)] - g, db = pal[size_t(3 * i + 2)] - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return uint8_t(best);
}

// Blend case b of set s: a soft edge across the cell in one of six directions, rougher in the
// later sets.
bool MaskBit(int s, int b, int x, int y) {
  int along;
  switch (b) {
    case 0: along = x; break;
    case 1: along = y; break;
    case 2: along = kMaskSide - 1 - x; break;
    case 3: along = kMaskSide - 1 - y; break;
    case 4: along = (x + y) / 2; break;
    default: along = (kMaskSide - 1 - x + y) / 2; break;
  }
  int jitter = (Noise(x, y, 200 + 10 * s + b) - 128) * (s + 1) / 32;
  return along * 8 + jitter >= kMaskSide * 4;
}
}  // namespace

bool GenerateTextures(GenContext& ctx) {
  const std::array<uint8_t, 768> palette = MasterPalette();
  std::vector<uint8_t> px(size_t(kIffWidth) * kIffHeight, 0);
  auto at = [&px](int x, int y) -> uint8_t& { return px[size_t(y) * kIffWidth + size_t(x)]; };
  for (int t = 0; t < kTextures; ++t)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) at((t % kPerRow) * kSide + x, (t / kPerRow) * kSide + y) = TexturePixel(t, x, y);
  for (int r = 0; r < kRamps; ++r)
    for (int c = 0; c < 256; ++c)
      at(c, kRampTop + r) = r == kIdentityRamp
                                ? uint8_t(c)
                                : Nearest(palette, Scale(palette[size_t(3 * c)], r),
                                          Scale(palette[size_t(3 * c + 1)], r), Scale(palette[size_t(3 * c + 2)], r));
  for (int s = 0; s < kMaskSets; ++s)
    for (int b = 0; b < kMaskCases; ++b)
      for (int i = 0; i < kMaskSide; ++i)
        for (int k = 0; k < kMaskSide; ++k)
          if (MaskBit(s, b, k, i)) at(kMaskLeft + kMaskStep * b + k, kMaskTop + kMaskStep * s + i) = kMaskOn;
  return ctx.Library(kMapLibrary).Add("STexture.LBM", BuildPicture(px.data(), palette.data(), false));
}
