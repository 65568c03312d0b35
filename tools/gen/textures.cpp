// "STexture.LBM" in the library "MVDMAP.wad": the picture the map view cuts its textures,
// shading ramps and edge masks from, over the master palette.
//   rows 0..63, columns 64 j..64 j + 63: textures j (j = 0..7); rows 64..127: textures 8 + j
//   rows 256..287, columns 0..255: ramp r = row - 256, entry c = column
//   rows 336 + 40 s + i, columns 8 + 40 b + k (s 0..2, b 0..5, i and k 0..31): mask set s,
//   blend case b, nonzero where the mask bit is set
// Every texture tiles seamlessly over 64 x 64 (its noise repeats every 64 pixels) and keeps
// to the colour families of its terrain, so that the overview map's colour for the terrain is
// close to the texture's average. Water draws with the cycling colours 240..245, so it moves.
// Texture 15 is the quiet weave of the interface face colours that window backgrounds use.
// The masks are noisy bands along the north edge (row 0 is the blending neighbour's side),
// widened into the corners and along the east edge by the blend case, so blends join up.
#include <array>
#include <cstdlib>
#include <vector>

#include "engine/shading_rule.h"
#include "tools/gen/context.h"
#include "tools/writers/iff_writer.h"
#include "tools/writers/master_palette.h"

namespace {
const char kMapLibrary[] = "MVDMAP.wad";
constexpr int kSide = 64;
constexpr int kPerRow = 8;
constexpr int kTextures = 16;
constexpr int kRamps = 32;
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

// Smooth value noise 0..255 on a lattice of `step` pixels that repeats every `period`.
int Smooth(int x, int y, int step, int period, int salt) {
  int cells = period / step;
  int gx = x / step, gy = y / step, fx = x % step, fy = y % step;
  auto v = [&](int a, int b) { return Noise((gx + a) % cells, (gy + b) % cells, salt); };
  auto ease = [step](int f) { return (3 * f * f * step - 2 * f * f * f) * 256 / (step * step * step); };
  int ex = ease(fx), ey = ease(fy);
  int top = v(0, 0) * 256 + (v(1, 0) - v(0, 0)) * ex;
  int bottom = v(0, 1) * 256 + (v(1, 1) - v(0, 1)) * ex;
  return (top * 256 + (bottom - top) * ey) / 65536;
}

// Noise of three octaves over a 64-pixel tile, 0..255.
int Fractal(int x, int y, int salt) {
  x &= kSide - 1;
  y &= kSide - 1;
  return (Smooth(x, y, 16, kSide, salt) * 4 + Smooth(x, y, 8, kSide, salt + 1) * 2 + Smooth(x, y, 4, kSide, salt + 2)) / 7;
}

// A shade low..high of a family picked by a noise value.
uint8_t Pick(int family, int low, int high, int v) { return FamilyShade(family, low + v * (high - low + 1) / 256); }

// The moving water: bands of the cycling colours across the tile, broken by noise.
uint8_t Water(int x, int y, int salt, int bandX, int bandY, int cycleSpan) {
  int n = Fractal(x, y, salt);
  int phase = (((x * bandX + y * bandY) * 6 + kSide / 2) / kSide + n * 6 / 256) % 6;  // no band edge on the tile edge
  if (phase < 0) phase += 6;
  return uint8_t(kWaterFirst + phase % cycleSpan);
}

uint8_t TexturePixel(int t, int x, int y) {
  int n = Fractal(x, y, 10 * t);
  int fine = Noise(x & 63, y & 63, t + 100);
  switch (t) {
    case 0:  // plain soil under raised ground
      return Pick(kFamilyEarth, 4, 8, (n * 3 + fine) / 4);
    case 1:  // the sea: cycling swell with lighter crests
      if (fine < 40 && n > 150) return Pick(kFamilyWater, 11, 13, fine * 6);
      return Water(x, y, 11, 1, 2, 6);
    case 2:  // lakes: darker, calmer water
      if (n < 90) return Pick(kFamilyWater, 6, 8, fine);
      return Water(x, y, 12, 1, 1, 3);
    case 3:  // sand
      return Pick(kFamilyYellow, 9, 13, (n * 3 + fine) / 4);
    case 5:  // marsh
      return Pick(kFamilyTeal, 5, 9, (n * 3 + fine) / 4);
    case 4:  // grassland
      return fine < 12 ? Pick(kFamilyOlive, 6, 8, n) : Pick(kFamilyGrass, 3, 7, (n * 3 + fine) / 4);
    case 14:  // meadow
      return fine < 30 ? Pick(kFamilyGrass, 5, 7, n) : Pick(kFamilyOlive, 3, 7, (n * 3 + fine) / 4);
    case 6:  // highland: earth with scrub
      return n > 170 && fine < 90 ? Pick(kFamilyGreen, 4, 6, fine) : Pick(kFamilyEarth, 2, 6, (n * 3 + fine) / 4);
    case 7: {  // high ground: rock
      int v = (n * 3 + fine) / 4;
      if (v > 200) return uint8_t(9 + (v - 200) / 20);       // light grey
      if (v < 70) return Pick(kFamilyEarth, 2, 4, v * 3);    // dark earth in the cracks
      return v < 130 ? uint8_t(6) : kColourRock;
    }
    case 12:  // light woodland: crowns of trees with dark gaps
    case 13: {  // dense woods
      int crowns = Smooth(x & 63, y & 63, 4, kSide, 10 * t + 5);
      int family = t == 12 ? kFamilyGrass : kFamilyGreen;
      int centre = t == 12 ? 9 : 7;
      if (crowns < 70) return FamilyShade(family, centre - 4 + fine % 2);
      return Pick(family, centre - 2, centre + 2, (crowns * 3 + fine) / 4);
    }
    default: {  // rivers 8..11, flowing north, east, south and west: streaks along the flow
      bool alongY = t == 8 || t == 10;
      int across = alongY ? x : y;
      if (Noise(across & 63, 0, t) < 20 && fine < 120) return Pick(kFamilyWater, 9, 12, fine);
      return Water(x, y, 20 + t, alongY ? 0 : 1, alongY ? 1 : 0, 6);
    }
  }
}

uint8_t WindowPixel(int x, int y) {
  bool weave = ((x / 4 + y / 4) & 1) != 0;
  return Noise(x, y, kWindowTexture) < 24 ? kColourControl : weave ? kColourFace : uint8_t(kColourFace + 1);
}

// Blend case b of set s at column k, row i: a noisy band along the north edge; case bit 0
// widens it into the north-west corner, bit 1 into the north-east corner, bit 2 along the
// east edge.
bool MaskBit(int s, int b, int k, int i) {
  int salt = 300 + 17 * s;
  auto depth = [salt](int along, int extra) {
    return 9 + Smooth(along, extra, 8, 64, salt) * 7 / 256 + Noise(along, extra, salt + 9) % 2;
  };
  if (i < depth(k, 0)) return true;
  int jag = Smooth(k, i, 4, 64, salt + 3) * 6 / 256;
  if ((b & 1) && k * k + i * i < (19 + jag) * (19 + jag)) return true;
  if ((b & 2) && (31 - k) * (31 - k) + i * i < (19 + jag) * (19 + jag)) return true;
  if ((b & 4) && 31 - k < depth(i, 7)) return true;
  return false;
}
}  // namespace

bool GenerateTextures(GenContext& ctx) {
  const std::array<uint8_t, 768> palette = MasterPalette();
  std::vector<uint8_t> px(size_t(kIffWidth) * kIffHeight, 0);
  auto at = [&px](int x, int y) -> uint8_t& { return px[size_t(y) * kIffWidth + size_t(x)]; };
  for (int t = 0; t < kTextures; ++t)
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x)
        at((t % kPerRow) * kSide + x, (t / kPerRow) * kSide + y) =
            t == kWindowTexture ? WindowPixel(x, y) : TexturePixel(t, x, y);
  for (int r = 0; r < kRamps; ++r) shading::BuildRamp(palette.data(), r, &at(0, kRampTop + r));
  for (int s = 0; s < kMaskSets; ++s)
    for (int b = 0; b < kMaskCases; ++b)
      for (int i = 0; i < kMaskSide; ++i)
        for (int k = 0; k < kMaskSide; ++k)
          if (MaskBit(s, b, k, i)) at(kMaskLeft + kMaskStep * b + k, kMaskTop + kMaskStep * s + i) = kMaskOn;
  return ctx.Library(kMapLibrary).Add("STexture.LBM", BuildPicture(px.data(), palette.data(), false));
}
