// Golden frames: a surface is checked by its CRC-32. When the environment variable
// U5_SAVE_FRAMES names a directory, the surface is also saved there as "<name>.png" through
// the working palette, so a person can look at a frame whose CRC changed.
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/crc32.h"
#include "engine/screen.h"
#include "engine/surface.h"
#include "platform/png.h"

inline uint32_t SurfaceCrc(int surface, const char* name) {
  const Surface& s = gSurfaces[surface];
  if (const char* dir = std::getenv("U5_SAVE_FRAMES")) {
    std::vector<uint8_t> rgb;
    const uint8_t* pal = WorkingPalette();
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        uint8_t c = s.pixels[y * s.pitch + x];
        rgb.insert(rgb.end(), {pal[3 * c], pal[3 * c + 1], pal[3 * c + 2]});
      }
    PngWriteRgb((std::string(dir) + "/" + name + ".png").c_str(), s.width, s.height, rgb.data());
  }
  return Crc32Update(0, s.pixels, int32_t(s.height) * s.pitch);
}
