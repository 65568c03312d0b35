// Small drawing helpers for the generator's sprites: a blank image, a clipped pixel, the
// dark outline around a figure, and the projection of the map's ground plane (a world cell is
// a diamond twice as wide as high; detail level L draws it 256 >> L pixels wide).
#pragma once
#include <cstdint>

#include "tools/writers/sprite_writer.h"

constexpr uint8_t kSpriteOutline = 1;  // near black (0 is transparent)

SpriteImage BlankSprite(int width, int height, int hotspotX, int hotspotY);
void PutPixel(SpriteImage& s, int x, int y, uint8_t colour);
uint8_t PixelAt(const SpriteImage& s, int x, int y);
// Colours every transparent pixel next to a drawn one that is not itself outline.
void OutlineSprite(SpriteImage& s);
// Screen pixels per world unit at a detail level (1 at level 0, halved per level).
double GroundScale(int detail);
