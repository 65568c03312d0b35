// The generated sounds: every sound the game's callers name is in the game directory, in the
// mode it is played in, a few seconds long at most and back at silence after its last code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/datalib.h"
#include "engine/stream.h"
#include "tests/support/harness.h"
#include "tools/writers/delta_encoder.h"

namespace {
const char* const kStereo[] = {
    "windgust", "windws",   "country",  "windmt",   "windj",    "windonly", "battle",
    "bagpipe",  "indian",   "menu",     "end",      "rivermed", "city",     "victory",
    "catwren",  "frog1",    "bear",     "hawk1",    "wolfhwl1", "owl1",     "dock",
    "farm",     "mine",     "sawmill",  "commerce", "fort",     "tavern",   "church",
    "euroacad", "ind_ctr",  "inddock",  "indfarm",  "indmine",  "indmill",  "indcomm",
    "indfort",  "ind_tav2", "ind_chur", "ind_acad", "explos1",  "explos2",  "explos3",
    "explos4",  "snort1",   "horse1",   "horse2"};
const char* const kMono[] = {"marching", "canon1",   "canon2",   "grpfire1", "grpfire2",
                             "grpfire3", "gethit1a", "gethit2a", "gethit3a", "die1a",
                             "die2a",    "birdfly"};
constexpr size_t kMaxFrames = 4 * 22050;

void Check(const std::string& name, int channels) {
  Stream* s = StreamOpen(name.c_str(), "rb", StreamBufferSize, 1);
  ASSERT_NE(s, nullptr) << name;
  std::vector<uint8_t> codes(size_t(s->size));
  EXPECT_EQ(StreamRead(s, codes.data(), s->size, NoDebugName), s->size);
  StreamClose(s);
  EXPECT_EQ(codes.size() % size_t(channels), 0u) << name;
  std::vector<int16_t> last;
  std::vector<int16_t> samples = DeltaDecode(codes, channels, &last);
  size_t frames = samples.size() / size_t(channels);
  EXPECT_GT(frames, 22050u / 4) << name;
  EXPECT_LE(frames, kMaxFrames) << name;
  for (int16_t v : last) EXPECT_EQ(v, 0) << name;
  int peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 8000) << name << " is nearly silent";
  // The first decoded samples stay small: the sound starts from silence without a click.
  for (int i = 0; i < channels; ++i) EXPECT_LT(std::abs(int(samples[size_t(i)])), 2000) << name;
}
}  // namespace

using SoundFiles = ScratchDirTest;

TEST_F(SoundFiles, EveryNamedSoundDecodes) {
  ::setenv("U5DATA", GameDir().c_str(), 1);
  ASSERT_EQ(DataLibraryInit(), 0);
  for (const char* name : kStereo) Check(std::string(name) + ".SCP", 2);
  for (const char* name : kMono) Check(std::string(name) + ".MCP", 1);
  DataLibraryShutdown();
}
