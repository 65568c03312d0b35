// The nearest code is found by a binary search over the table's entries sorted by value,
// tried for the wanted step and for the step one wrap-around above and below it.
#include "tools/writers/delta_encoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "media/delta_table.h"

namespace {
// (entry, code) pairs sorted by entry, lowest code first among equal entries.
const std::vector<std::pair<int32_t, uint8_t>>& SortedEntries() {
  // Built once, on the first call; pairs sort by entry and then by code.
  static const std::vector<std::pair<int32_t, uint8_t>> sorted = [] {
    std::vector<std::pair<int32_t, uint8_t>> v;
    for (int c = 0; c < 256; ++c) v.push_back({SndDeltaTable[size_t(c)], uint8_t(c)});
    std::sort(v.begin(), v.end());
    return v;
  }();
  return sorted;
}
}  // namespace

uint8_t DeltaNearestCode(int16_t running, int16_t target) {
  const auto& sorted = SortedEntries();
  // Kept in 32 bits, since the step between two 16-bit values can reach plus or minus 65535.
  int32_t step = int32_t(target) - int32_t(running);
  uint8_t best = 0;
  int32_t bestError = INT32_MAX;
  auto consider = [&](size_t i) {
    uint8_t code = sorted[i].second;
    // The error is measured on what SndDeltaStep actually produces, wrap-around included, and
    // equal errors go to the lower code.
    int32_t error = std::abs(int32_t(SndDeltaStep(running, code)) - int32_t(target));
    if (error < bestError || (error == bestError && code < best)) {
      bestError = error;
      best = code;
    }
  };
  // An entry 65536 away from the step lands on the same value after the wrap: running 30000 and
  // target -30000 give a step of -60000, and an entry near 5536 wraps to 35536, which is -30000.
  for (int32_t wanted : {step, step - 65536, step + 65536}) {
    // The first entry not below wanted and the one before it are the two candidates that bracket
    // it.
    auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(wanted, uint8_t(0)));
    size_t i = size_t(it - sorted.begin());
    if (i < sorted.size()) consider(i);
    if (i > 0) consider(i - 1);
  }
  return best;
}

std::vector<uint8_t> DeltaEncodeMono(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> codes;
  codes.reserve(samples.size());
  // Following the decoded value instead of the input keeps each code's rounding error from adding
  // up.
  int16_t running = 0;
  for (int16_t s : samples) {
    uint8_t c = DeltaNearestCode(running, s);
    running = SndDeltaStep(running, c);
    codes.push_back(c);
  }
  return codes;
}

std::vector<uint8_t> DeltaEncodeStereo(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> codes;
  codes.reserve(samples.size());
  int16_t running[2] = {0, 0};
  // Stops before an unpaired last sample.
  for (size_t i = 0; i + 1 < samples.size(); i += 2) {
    for (int side = 0; side < 2; ++side) {
      uint8_t c = DeltaNearestCode(running[side], samples[i + size_t(side)]);
      running[side] = SndDeltaStep(running[side], c);
      codes.push_back(c);
    }
  }
  return codes;
}

std::vector<int16_t> DeltaDecode(const std::vector<uint8_t>& codes, int channels,
                                 std::vector<int16_t>* last) {
  // Any channel count other than 2 is treated as mono.
  channels = channels == 2 ? 2 : 1;
  std::vector<int16_t> out;
  out.reserve(codes.size());
  int16_t running[2] = {0, 0};
  // A trailing partial frame is skipped: 5 stereo codes decode to 4 samples.
  size_t usable = codes.size() - codes.size() % size_t(channels);
  for (size_t i = 0; i < usable; ++i) {
    int16_t& r = running[i % size_t(channels)];
    r = SndDeltaStep(r, codes[i]);
    out.push_back(r);
  }
  if (last) last->assign(running, running + channels);
  return out;
}
