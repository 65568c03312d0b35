// The tags that mark the sound layer's channels by what they play: the high byte names the
// kind (ambience, named loop, animal call, building sound), the low byte the sound of that kind.
#pragma once
#include <cstdint>

// Tag kinds (the high byte) and the named loops.
constexpr int32_t kAmbienceTagClass = 0x12;
constexpr int32_t kNamedLoopTagClass = 0x13;
constexpr int32_t kAnimalTagClass = 0x14;
constexpr int32_t kBuildingSoundTagClass = 0x16;
constexpr int32_t kRiverLoop = 0x1301;
constexpr int32_t kCityLoop = 0x1302;
constexpr int32_t kVictoryLoop = 0x1303;
constexpr int32_t kMarchingLoop = 0x1304;
