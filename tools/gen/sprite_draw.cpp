/*
 * Creates and edits one-byte-per-pixel, row-major sprites where 0 is transparent; pixel writes and
 * reads clip to the image, so the outline pass can probe past the edges.
 */
#include "tools/gen/sprite_draw.h"

#include <cstddef>

SpriteImage BlankSprite(int width, int height, int hotspotX, int hotspotY) {
  SpriteImage s;
  s.width = uint16_t(width);
  s.height = uint16_t(height);
  s.hotspotX = int16_t(hotspotX);
  s.hotspotY = int16_t(hotspotY);
  s.pixels.assign(size_t(width) * size_t(height), 0);
  return s;
}

void PutPixel(SpriteImage& s, int x, int y, uint8_t colour) {
  if (x >= 0 && y >= 0 && x < s.width && y < s.height) s.pixels[size_t(y) * s.width + size_t(x)] = colour;
}

uint8_t PixelAt(const SpriteImage& s, int x, int y) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  return s.pixels[size_t(y) * s.width + size_t(x)];
}

void OutlineSprite(SpriteImage& s) {
  // Neighbours are read from the unchanged s, so new outline pixels never spread further.
  SpriteImage out = s;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      if (PixelAt(s, x, y)) continue;
      for (int d = 0; d < 4; ++d) {
        // d picks the neighbour: 0 right, 1 left, 2 below, 3 above.
        const int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
        if (PixelAt(s, nx, ny) > kSpriteOutline) {
          PutPixel(out, x, y, kSpriteOutline);
          break;
        }
      }
    }
  s = out;
}

// Detail 2 gives 1/4.
double GroundScale(int detail) { return 1.0 / double(1 << detail); }
