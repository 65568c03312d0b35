// The delta code of the sound files and the movie audio: each byte is an index into this
// table, and the decoder adds the entry to its running 16-bit value (wrapping around). Codes
// 0..127 step up, 128 steps by 1 and 129..255 mirror 127..1 with the sign turned.
#pragma once
#include <array>
#include <cstdint>

namespace delta_table_detail {
constexpr int16_t kSteps44To127[] = {
    47,     51,     56,     61,     66,     72,     79,     86,     94,     102,   112,
    122,    133,    145,    158,    173,    189,    206,    225,    245,    267,   292,
    318,    348,    379,    414,    452,    493,    538,    587,    640,    699,   763,
    832,    908,    991,    1081,   1180,   1288,   1405,   1534,   1673,   1826,  1993,
    2175,   2373,   2590,   2826,   3084,   3365,   3672,   4008,   4373,   4772,  5208,
    5683,   6202,   6767,   7385,   8059,   8794,   9597,   10472,  11428,  12471, 13609,
    14851,  16206,  17685,  19298,  21060,  22981,  25078,  27367,  29864,  32589, -29973,
    -26728, -23186, -19322, -15105, -10503, -5481,  -1};

static_assert(sizeof(kSteps44To127) / sizeof(kSteps44To127[0]) == 84);

constexpr std::array<int16_t, 256> Build() {
  std::array<int16_t, 256> t{};
  for (int i = 0; i < 44; ++i) t[size_t(i)] = int16_t(i);
  for (int i = 44; i < 128; ++i) t[size_t(i)] = kSteps44To127[i - 44];
  t[128] = 1;
  for (int i = 129; i < 256; ++i) t[size_t(i)] = int16_t(-t[size_t(256 - i)]);
  return t;
}
}  // namespace delta_table_detail

inline constexpr std::array<int16_t, 256> SndDeltaTable = delta_table_detail::Build();

// One decoding step: the running value plus the code's entry, wrapping at 16 bits.
constexpr int16_t SndDeltaStep(int16_t running, uint8_t code) {
  return int16_t(uint16_t(uint16_t(running) + uint16_t(SndDeltaTable[code])));
}
