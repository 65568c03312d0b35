/*
 * Feeds the bytes to a KeyDecoder one at a time and checks its scan output against a stack of held
 * keys.
 */
#include "tests/support/key_fuzz.h"

#include <string_view>
#include <vector>

#include "platform/terminal.h"

namespace {
constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint64_t kStepNs = 10'000'000;

// Presses and releases nest: each release is of the key pressed last and not yet released.
bool WholeKeys(const std::vector<uint8_t>& scan) {
  std::vector<uint8_t> held;
  for (uint8_t b : scan) {
    if (b == kExtendedPrefix) continue;
    if ((b & kBreakBit) == 0) {
      held.push_back(b);
      continue;
    }
    // A break must match the top of the stack: 0x9E, with 0x80 cleared, releases a held 0x1E.
    if (held.empty() || held.back() != uint8_t(b & ~kBreakBit)) return false;
    held.pop_back();
  }
  return held.empty();
}
}  // namespace

int KeyDecoderFuzz(const uint8_t* data, size_t size) {
  KeyDecoder decoder;
  std::vector<uint8_t> scan;
  uint64_t now = 0;
  for (size_t i = 0; i < size; ++i) {
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + i), 1), now, &scan);
    if (data[i] >= 0x80) now += (data[i] & 3) * kStepNs;
    decoder.Tick(now, &scan);
  }
  // Moving past the Escape limit settles a lone Escape before Pending is asked.
  decoder.Tick(now + KeyDecoder::kEscLimitNs, &scan);
  return !decoder.Pending() && WholeKeys(scan) ? 1 : 0;
}
