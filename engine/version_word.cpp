// The word is computed from the first 200 bytes of the stamp entry, when there is one, then the
// build strings; machines of one build agree on them whatever day they were compiled.
#include "engine/version_word.h"

#include "engine/crc32.h"
#include "engine/debug.h"
#include "engine/stream.h"

namespace {
constexpr int32_t kStampBytes = 200;
constexpr char kBuildTime[] = "16:40:08";
constexpr char kBuildDate[] = "Oct 21 1996";

uint32_t gVersionStamp = 0;
bool gVersionComputed = false;

uint32_t BuildStringsCrc(uint32_t crc) {
  crc = Crc32Update(crc, kBuildTime, int32_t(sizeof kBuildTime - 1));
  return Crc32Update(crc, kBuildDate, int32_t(sizeof kBuildDate - 1));
}
}  // namespace

void ComputeVersionWord() {
  uint8_t stamp[kStampBytes] = {};
  uint32_t crc = 0;
  if (Stream* s = StreamOpen("WADSTAMP", "rb", 0, 1)) {
    const int32_t n = s->size < kStampBytes ? s->size : kStampBytes;
    StreamRead(s, stamp, n, NoDebugName);
    StreamClose(s);
    crc = Crc32Update(crc, stamp, n);
  }
  gVersionStamp = BuildStringsCrc(crc);
  gVersionComputed = true;
}

uint32_t GetVersionWord() {
  static const uint32_t kWithoutStamp = BuildStringsCrc(0);
  return gVersionComputed ? gVersionStamp : kWithoutStamp;
}
