// The setup program's test sample "testdigi.raw" (signed 16-bit little-endian mono at 22050 Hz,
// half a second: a short two-note chime that fades out), which the archive step packs.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/gen/context.h"

namespace {
constexpr int kRate = 22050;
constexpr int kSamples = kRate / 2;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::vector<uint8_t> SetupTestSample() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kSamples * 2);
  for (int i = 0; i < kSamples; ++i) {
    double t = double(i) / kRate;
    // The second note (a fifth above) starts 120 ms after the first.
    double first = std::sin(2 * kPi * 880.0 * t) * std::exp(-6.0 * t);
    double second = t < 0.12 ? 0.0 : std::sin(2 * kPi * 1320.0 * (t - 0.12)) * std::exp(-8.0 * (t - 0.12));
    double attack = std::min(1.0, t / 0.005);
    int v = int(std::lround(attack * (first + second) * 0.45 * 32767.0));
    if (v > 32767) v = 32767;
    if (v < -32768) v = -32768;
    bytes.push_back(uint8_t(v & 0xFF));
    bytes.push_back(uint8_t((v >> 8) & 0xFF));
  }
  return bytes;
}
