// The game's master palette, which every generated picture carries: black and a grey ramp,
// twelve colour families of sixteen shades, the interface tones, the six water colours that
// the map cycles, and white. The interface colours sit at the indices the game draws with.
// The families are placed so that the overview map's colours by terrain (203 sea, 199 inland
// water, 201 river, 149, 153, 119 and 165 the lowlands, 36 the highland, 208 high ground) lie
// close to the average colour of the terrain's texture.
#pragma once
#include <array>
#include <cstdint>

constexpr uint8_t kColourText = 239;       // text, outlines, the map's clear colour
constexpr uint8_t kColourFace = 215;       // window and disabled control faces
constexpr uint8_t kColourControl = 211;    // enabled controls, focus frames
constexpr uint8_t kColourHighlight = 224;  // pressed and hovered texts
constexpr uint8_t kColourMark = 52;        // marks, headings, drag frames
constexpr uint8_t kColourShade = 218;      // dark interface tone
constexpr uint8_t kColourLightText = 96;   // light body text
constexpr uint8_t kWaterFirst = 240;       // 240 to 245 cycle
constexpr int kWaterCount = 6;
constexpr int kFamilyFirst = 16;
constexpr int kFamilyCount = 12;
constexpr int kFamilyShades = 16;
constexpr int kInterfaceFirst = 208;
constexpr uint8_t kColourRock = 208;  // high ground on the overview map

// The colour families by slot.
enum PaletteFamily : int {
  kFamilyRed = 0,
  kFamilyEarth = 1,  // highland (36 is its shade 4)
  kFamilyOrange = 2,
  kFamilyYellow = 3,
  kFamilyTeal = 4,
  kFamilyCyan = 5,
  kFamilyGreen = 6,  // woods (119 is its shade 7)
  kFamilySky = 7,
  kFamilyGrass = 8,  // grassland and light woodland (149 shade 5, 153 shade 9)
  kFamilyOlive = 9,  // meadow (165 shade 5)
  kFamilyPurple = 10,
  kFamilyWater = 11,  // inland water, river and sea (199, 201, 203: shades 7, 9, 11)
};
// Shade 0 (darkest) .. 15 (palest) of a family; shade 11 is its base colour.
constexpr uint8_t FamilyShade(int family, int shade) {
  return uint8_t(kFamilyFirst + family * kFamilyShades + shade);
}

// 256 entries of 8-bit red, green and blue.
std::array<uint8_t, 768> MasterPalette();
