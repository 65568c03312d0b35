// How a shading ramp is made from a palette, shared by the texture generator and the default
// ramps: ramp r takes each colour's RGB scaled by r / 16 (above 16 toward white) to the
// nearest colour. Ramp 16 is the identity and 239 (unseen land) stays 239 in every ramp. No
// other colour turns into 239 or into a cycling water colour (240..245), and in the ramps
// near 16 the water colours stay among themselves, so the water keeps moving.
#pragma once
#include <cstdint>

namespace shading {
constexpr int kIdentityRamp = 16;
constexpr int kUnseenColour = 239;
constexpr int kCycleFirst = 240, kCycleLast = 245;
constexpr int kCycleNear = 5;  // ramps 11..21 keep water colours cycling

inline int Scale(int v, int ramp) {
  if (ramp <= kIdentityRamp) return v * ramp / kIdentityRamp;
  return v + (255 - v) * (ramp - kIdentityRamp) / kIdentityRamp;
}

inline bool Cycling(int c) { return c >= kCycleFirst && c <= kCycleLast; }

// Fills out[256] with ramp r of the palette (768 bytes of 8-bit RGB).
inline void BuildRamp(const uint8_t* pal, int ramp, uint8_t* out) {
  for (int c = 0; c < 256; ++c) {
    if (ramp == kIdentityRamp || c == kUnseenColour) {
      out[c] = uint8_t(c);
      continue;
    }
    int r = Scale(pal[3 * c], ramp), g = Scale(pal[3 * c + 1], ramp), b = Scale(pal[3 * c + 2], ramp);
    bool water = Cycling(c) && ramp >= kIdentityRamp - kCycleNear && ramp <= kIdentityRamp + kCycleNear;
    int best = -1, bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
      if (i == kUnseenColour || Cycling(i) != water) continue;
      int dr = pal[3 * i] - r, dg = pal[3 * i + 1] - g, db = pal[3 * i + 2] - b;
      int d = dr * dr + dg * dg + db * db;
      if (d < bestDistance) {
        bestDistance = d;
        best = i;
      }
    }
    out[c] = uint8_t(best < 0 ? c : best);
  }
}
}  // namespace shading
