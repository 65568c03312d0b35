/*
 * Builds the 256-entry RGB palette as 768 bytes in a fixed order. Index 0 to 15 hold a grey ramp,
 * then come twelve 16-shade families from kFamilyFirst, an interface ramp up to kWaterFirst, the
 * water colours, a warm ramp up to 254, and white at 255. kFixed is written last, so its colours
 * replace whatever the ramps put at those indices.
 */
#include "tools/writers/master_palette.h"

#include <cstddef>

namespace {
struct Rgb {
  uint8_t r, g, b;
};
constexpr Rgb kFamilies[kFamilyCount] = {
    {200, 40, 32},  {200, 150, 100}, {224, 120, 32}, {232, 200, 48},  {40, 140, 120}, {48, 180, 200},
    {56, 150, 56},  {96, 150, 224},  {110, 176, 64}, {176, 168, 72},  {120, 64, 184}, {40, 96, 184}};
constexpr Rgb kInterfaceDark = {40, 28, 16};
constexpr Rgb kInterfaceLight = {248, 236, 204};
constexpr Rgb kWater[kWaterCount] = {{24, 56, 128},  {32, 72, 152}, {44, 92, 176},
                                     {60, 116, 200}, {44, 92, 176}, {32, 72, 152}};
struct Fixed {
  uint8_t index;
  Rgb colour;
};
constexpr Fixed kFixed[] = {
    {kColourText, {24, 16, 8}},         {kColourFace, {176, 160, 128}},
    {kColourControl, {204, 188, 148}},  {kColourHighlight, {252, 232, 140}},
    {kColourMark, {184, 36, 28}},       {kColourShade, {136, 104, 64}},
    {kColourLightText, {232, 224, 200}}, {kColourRock, {100, 92, 84}},
};
constexpr int kGreys = 16;

// Integer interpolation that truncates, so num == den gives b exactly. For example, from 25 to 200
// with num 0 of 11 it gives 25.
uint8_t Lerp(int a, int b, int num, int den) { return uint8_t(a + (b - a) * num / den); }

void Set(std::array<uint8_t, 768>& p, int i, Rgb c) {
  p[size_t(3 * i)] = c.r;
  p[size_t(3 * i + 1)] = c.g;
  p[size_t(3 * i + 2)] = c.b;
}
}  // namespace

std::array<uint8_t, 768> MasterPalette() {
  std::array<uint8_t, 768> p{};
  for (int i = 0; i < kGreys; ++i) {
    // Spreads 0..255 over 16 steps with 15 intervals, so index 0 is black and index 15 is 255.
    uint8_t v = uint8_t(i * 255 / (kGreys - 1));
    Set(p, i, {v, v, v});
  }
  // Each family runs from a dark shade through its base colour (shade 11) to a pastel.
  for (int f = 0; f < kFamilyCount; ++f) {
    const Rgb& base = kFamilies[f];
    for (int s = 0; s < kFamilyShades; ++s) {
      Rgb c;
      if (s <= 11) {
        c = {Lerp(base.r / 8, base.r, s, 11), Lerp(base.g / 8, base.g, s, 11),
             Lerp(base.b / 8, base.b, s, 11)};
      } else {
        // Shades 12 to 15 move in quarters toward the midpoint between the base and white. A base
        // of 200 reaches (200 + 255) / 2 = 227 at shade 15.
        c = {Lerp(base.r, (base.r + 255) / 2, s - 11, 4), Lerp(base.g, (base.g + 255) / 2, s - 11, 4),
             Lerp(base.b, (base.b + 255) / 2, s - 11, 4)};
      }
      Set(p, kFamilyFirst + f * kFamilyShades + s, c);
    }
  }
  // This is 32 entries (208 to 239), so the ramp runs from dark at 208 to light at 239 in 31
  // steps.
  int interfaceCount = kWaterFirst - kInterfaceFirst;
  for (int i = 0; i < interfaceCount; ++i)
    Set(p, kInterfaceFirst + i,
        {Lerp(kInterfaceDark.r, kInterfaceLight.r, i, interfaceCount - 1),
         Lerp(kInterfaceDark.g, kInterfaceLight.g, i, interfaceCount - 1),
         Lerp(kInterfaceDark.b, kInterfaceLight.b, i, interfaceCount - 1)});
  for (int i = 0; i < kWaterCount; ++i) Set(p, kWaterFirst + i, kWater[i]);
  for (int i = kWaterFirst + kWaterCount; i < 255; ++i) {
    // Fills 246 to 254 with a denominator of 9, so v rises from 96 to 96 + 144 * 8 / 9 = 224 and
    // never reaches 240. Scaling green by 15/16 and blue by 7/8 gives a warm tint.
    uint8_t v = Lerp(96, 240, i - (kWaterFirst + kWaterCount), 255 - (kWaterFirst + kWaterCount));
    Set(p, i, {v, uint8_t(v * 15 / 16), uint8_t(v * 7 / 8)});
  }
  Set(p, 255, {255, 255, 255});
  // Must come after the ramps. For example, kColourRock replaces the first interface entry at 208,
  // and kColourLightText replaces a family shade at 96.
  for (const Fixed& f : kFixed) Set(p, f.index, f.colour);
  return p;
}
