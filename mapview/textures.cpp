// Textures and ramps: those cut from "STexture.LBM" once it is loaded, else defaults. A
// default ramp scales each colour of the working palette (ramp 16 keeps it, lower ramps darken
// towards black, higher ones lighten towards white) and maps it to the nearest palette entry;
// the ramps are rebuilt when the working palette has changed since. Every default texture is
// the same woven pattern of two interface colours.
#include "mapview/textures.h"

#include <cstring>

#include "engine/screen.h"
#include "mapview/texture_file.h"

namespace {
constexpr int kNeutralRamp = 16;
constexpr uint8_t kTextureLight = 211;
constexpr uint8_t kTextureDark = 215;
constexpr int kWeaveCell = 8;

uint8_t gRamps[kRampCount][256];
bool gRampBuilt[kRampCount];
uint8_t gRampPalette[kPaletteBytes];
bool gHaveRampPalette = false;
uint8_t gTexture[kTextureBytes];
bool gTextureBuilt = false;

int Scale(int v, int ramp) {
  if (ramp <= kNeutralRamp) return v * ramp / kNeutralRamp;
  return v + (255 - v) * (ramp - kNeutralRamp) / kNeutralRamp;
}

uint8_t Nearest(const uint8_t* pal, int r, int g, int b) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int dr = pal[3 * i] - r, dg = pal[3 * i + 1] - g, db = pal[3 * i + 2] - b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return uint8_t(best);
}

void BuildRamp(int ramp) {
  const uint8_t* pal = gRampPalette;
  for (int c = 0; c < 256; ++c) {
    gRamps[ramp][c] = ramp == kNeutralRamp ? uint8_t(c)
                                           : Nearest(pal, Scale(pal[3 * c], ramp),
                                                     Scale(pal[3 * c + 1], ramp),
                                                     Scale(pal[3 * c + 2], ramp));
  }
  gRampBuilt[ramp] = true;
}
}  // namespace

const uint8_t* MapLightRamp(int32_t light) {
  int32_t ramp = light * kRampCount / kLightScale;
  if (ramp > kRampCount - 1) ramp = kRampCount - 1;
  if (ramp < 0) ramp = 0;
  if (const uint8_t* loaded = TextureFileRamp(ramp)) return loaded;
  const uint8_t* working = WorkingPalette();
  if (!gHaveRampPalette || std::memcmp(working, gRampPalette, kPaletteBytes) != 0) {
    std::memcpy(gRampPalette, working, kPaletteBytes);
    std::memset(gRampBuilt, 0, sizeof gRampBuilt);
    gHaveRampPalette = true;
  }
  if (!gRampBuilt[ramp]) BuildRamp(ramp);
  return gRamps[ramp];
}

const uint8_t* MapTexture(int32_t n) {
  if (const uint8_t* loaded = TextureFileTexture(n & 15)) return loaded;
  if (!gTextureBuilt) {
    for (int y = 0; y < kTextureSide; ++y)
      for (int x = 0; x < kTextureSide; ++x)
        gTexture[y * kTextureSide + x] =
            ((x / kWeaveCell + y / kWeaveCell) & 1) ? kTextureDark : kTextureLight;
    gTextureBuilt = true;
  }
  return gTexture;
}
