// RIFF WAVE files of 16-bit PCM, little-endian:
//   "RIFF" u32 size-8 "WAVE" | "fmt " u32 16, u16 1 (PCM), u16 channels, u32 rate,
//   u32 bytes a second, u16 bytes a frame, u16 16 | "data" u32 bytes, the samples
#pragma once
#include <cstdint>
#include <vector>

// The whole file for interleaved samples.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, uint16_t channels,
                              uint32_t rate);
