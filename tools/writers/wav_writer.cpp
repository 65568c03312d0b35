/*
 * Builds a whole 16-bit PCM WAVE file in memory: the RIFF header, a 16-byte format chunk, then the
 * samples, each written low byte first.
 */
#include "tools/writers/wav_writer.h"

namespace {
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }
}  // namespace

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples, uint16_t channels,
                              uint32_t rate) {
  uint32_t dataBytes = uint32_t(samples.size() * 2);
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  // 36 is the bytes after this field and before the samples: "WAVE", 24 of format chunk and 8 of
  // data header.
  Put32(b, 36 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  // For example, 22050 Hz stereo gives 88200.
  Put32(b, rate * channels * 2);
  Put16(b, uint16_t(channels * 2));
  Put16(b, 16);
  PutTag(b, "data");
  Put32(b, dataBytes);
  for (int16_t s : samples) Put16(b, uint16_t(s));
  return b;
}
