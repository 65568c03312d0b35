// The game's master palette, which every generated picture carries: black and a grey ramp,
// twelve colour families of sixteen shades, the interface tones, the six water colours that
// the map cycles, and white. The interface colours sit at the indices the game draws with.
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

// 256 entries of 8-bit red, green and blue.
std::array<uint8_t, 768> MasterPalette();
