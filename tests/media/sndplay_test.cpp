// sndplay on the headless backend: the WAV file it writes holds exactly the decoded sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/datalib.h"
#include "engine/stream.h"
#include "tests/support/harness.h"
#include "tools/writers/delta_encoder.h"

namespace {
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The stereo frames of a WAV file written by sndplay (44-byte header), from the first frame
// that is not silent.
std::vector<int16_t> WavFrames(const std::vector<uint8_t>& wav) {
  std::vector<int16_t> out;
  if (wav.size() < 44) return out;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) out.push_back(int16_t(wav[i] | (wav[i + 1] << 8)));
  size_t start = 0;
  while (start + 1 < out.size() && out[start] == 0 && out[start + 1] == 0) start += 2;
  return std::vector<int16_t>(out.begin() + long(start), out.end());
}

std::vector<uint8_t> SoundCodes(const std::string& file) {
  ::setenv("U5DATA", GameDir().c_str(), 1);
  EXPECT_EQ(DataLibraryInit(), 0);
  Stream* s = StreamOpen(file.c_str(), "rb", StreamBufferSize, 1);
  std::vector<uint8_t> codes;
  if (s) {
    codes.resize(size_t(s->size));
    StreamRead(s, codes.data(), s->size, NoDebugName);
    StreamClose(s);
  }
  DataLibraryShutdown();
  return codes;
}

int RunSndPlay(const std::string& args) {
  std::string cmd = "U5BACKEND=headless U5DATA='" + GameDir() + "' '" + GameDir() + "/sndplay' " + args;
  return std::system(cmd.c_str());
}
}  // namespace

using SndPlay = ScratchDirTest;

TEST_F(SndPlay, WavHoldsTheDecodedSound) {
  struct Case {
    const char* args;
    const char* file;
    int channels;
    int passes;
  };
  const Case cases[] = {{"windgust --wav out.wav", "windgust.SCP", 2, 1},
                        {"windgust --loops 1 --wav out.wav", "windgust.SCP", 2, 2},
                        {"canon1 --wav out.wav", "canon1.MCP", 1, 1}};
  for (const Case& k : cases) {
    ASSERT_EQ(RunSndPlay(k.args), 0) << k.args;
    std::vector<int16_t> frames = WavFrames(ReadFile("out.wav"));
    std::vector<int16_t> decoded = DeltaDecode(SoundCodes(k.file), k.channels);
    ASSERT_FALSE(decoded.empty());
    std::vector<int16_t> want;
    for (int p = 0; p < k.passes; ++p)
      for (int16_t s : decoded) {
        want.push_back(s);
        if (k.channels == 1) want.push_back(s);
      }
    size_t lead = 0;  // the sound's own silent start is skipped as in the played frames
    while (lead + 1 < want.size() && want[lead] == 0 && want[lead + 1] == 0) lead += 2;
    want.erase(want.begin(), want.begin() + long(lead));
    ASSERT_GE(frames.size(), want.size()) << k.args;
    // The sound may end in silence, which the comparison covers as well.
    EXPECT_TRUE(std::equal(want.begin(), want.end(), frames.begin())) << k.args;
    for (size_t i = want.size(); i < frames.size(); ++i) ASSERT_EQ(frames[i], 0) << k.args;
  }
}

TEST_F(SndPlay, ClosingFadeAndRefusals) {
  ASSERT_EQ(RunSndPlay("rivermed --loops -1 --time 500 --fade 300 --wav out.wav"), 0);
  std::vector<int16_t> frames = WavFrames(ReadFile("out.wav"));
  // 0.8 s of sound, and at most the driver's ring of mixed frames (0.19 s) after it.
  size_t last = frames.size();
  while (last > 0 && frames[last - 1] == 0) --last;
  EXPECT_GE(double(last / 2), 0.8 * 22050 - 400);
  EXPECT_LE(double(last / 2), 1.0 * 22050);
  auto peak = [&](size_t from, size_t to) {
    int p = 0;
    for (size_t i = from; i < to; ++i) p = std::max(p, std::abs(int(frames[i])));
    return p;
  };
  EXPECT_LT(peak(last - 4000, last), peak(0, 22050) / 2);  // faded out
  EXPECT_NE(RunSndPlay("no_such_sound --wav out.wav"), 0);
  EXPECT_NE(RunSndPlay("windgust --loops"), 0);
}
