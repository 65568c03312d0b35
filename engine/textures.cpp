// Textures and ramps: those cut from "STexture.LBM" once it is loaded, else defaults. The
// default ramps follow the shading rule over the working palette and are rebuilt when the
// working palette has changed since. Every default texture is
// the same woven pattern of two interface colours.
#include "engine/textures.h"

#include <cstring>

#include "engine/screen.h"
#include "engine/shading_rule.h"
#include "engine/texture_file.h"

namespace {
constexpr uint8_t kTextureLight = 211;
constexpr uint8_t kTextureDark = 215;
constexpr int kWeaveCell = 8;

uint8_t gRamps[kRampCount][256];
bool gRampBuilt[kRampCount];
uint8_t gRampPalette[kPaletteBytes];
bool gHaveRampPalette = false;
uint8_t gTexture[kTextureBytes];
bool gTextureBuilt = false;

void BuildRamp(int ramp) {
  shading::BuildRamp(gRampPalette, ramp, gRamps[ramp]);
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
