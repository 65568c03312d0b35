// The setup program's loose files: the test sample "testdigi.raw" (signed 16-bit little-endian
// mono at 22050 Hz, half a second: a short two-note chime that fades out) and the two sound
// driver files whose presence the program checks ("HMIDET.386" for detection, "HMIDRV.386"
// for playing); on this machine the driver kit is built in, so they only mark the directory.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/gen/context.h"

namespace {
constexpr int kRate = 22050;
constexpr int kSamples = kRate / 2;
constexpr double kPi = 3.14159265358979323846;

std::vector<uint8_t> Chime() {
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

std::vector<uint8_t> DriverMark(const char* what) {
  std::string text = std::string("Sound driver file of the setup program (") + what + ").\r\n";
  return std::vector<uint8_t>(text.begin(), text.end());
}
}  // namespace

bool GenerateSetupFiles(GenContext& ctx) {
  ctx.Loose("testdigi.raw", Chime());
  ctx.Loose("HMIDET.386", DriverMark("detection"));
  ctx.Loose("HMIDRV.386", DriverMark("digital sound"));
  return true;
}
