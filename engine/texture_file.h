// The textures, shading ramps and edge masks cut from the picture "STexture.LBM" (640 pixels
// wide, read row by row from surface 2):
//   rows 0..63, columns 64 j..64 j + 63: texture j (j = 0..7); rows 64..127: texture 8 + j
//   rows 256..287, columns 0..255: ramp r = row - 256
//   rows 336 + 40 s + i, columns 8 + 40 b + k (s 0..2, b 0..5, i and k 0..31): mask set s,
//   row i, column k has bit b set where the pixel is not 0; bits 6 and 7 repeat bits 4 and 5
#pragma once
#include <cstdint>

constexpr char kTexturePictureName[] = "STexture.LBM";
constexpr int kEdgeMaskSets = 3;
constexpr int kEdgeMaskSide = 32;

// Loads the picture (with its palette) and cuts the tables, once. 0, or the picture loader's
// failure code.
int MapTextureTables();
bool MapTextureTablesLoaded();
void FreeMapTextureTables();
// Ramp r (0..31), texture n (0..15) and mask set s (0..2, 32 x 32 bytes) as cut; null before.
const uint8_t* TextureFileRamp(int r);
const uint8_t* TextureFileTexture(int n);
const uint8_t* MapEdgeMasks(int s);
