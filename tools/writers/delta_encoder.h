// The delta encoder of the sound files and the movie audio: each 16-bit sample becomes the
// code of the delta table whose entry, added to the running value with 16-bit wrap-around,
// comes nearest the sample. The running value starts at 0 (no raw first sample); a stereo
// stream keeps one running value per side and interleaves the codes left first.
#pragma once
#include <cstdint>
#include <vector>

// Encodes mono samples.
std::vector<uint8_t> DeltaEncodeMono(const std::vector<int16_t>& samples);
// Encodes interleaved stereo samples (left, right, left, ...); an odd last sample is dropped.
std::vector<uint8_t> DeltaEncodeStereo(const std::vector<int16_t>& samples);
// The code that takes `running` nearest `target`.
uint8_t DeltaNearestCode(int16_t running, int16_t target);

// The decoder, for the tools and the tests: codes back to samples, with `channels` running
// values (1 or 2) starting at 0. The final running values go to `last` when given.
std::vector<int16_t> DeltaDecode(const std::vector<uint8_t>& codes, int channels,
                                 std::vector<int16_t>* last = nullptr);
