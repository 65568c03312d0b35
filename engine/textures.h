// Textures and shading ramps of the map view: the 16 textures of 64 x 64 palette indices and
// the 32 ramps that map each colour to a lighter or darker one. Until the map view cuts them
// from its texture picture, built-in defaults serve (see the .cpp).
#pragma once
#include <cstdint>

constexpr int kTextureSide = 64;
constexpr int kTextureBytes = kTextureSide * kTextureSide;
constexpr int kTextureCount = 16;
constexpr int kRampCount = 32;
constexpr int32_t kLightScale = 128;  // lights run from 0 to 127

// The 256-byte ramp number min(light x 32 / 128, 31): higher lights are lighter.
const uint8_t* MapLightRamp(int32_t light);
// The 4,096-byte texture number n mod 16, rows of 64 bytes.
const uint8_t* MapTexture(int32_t n);
