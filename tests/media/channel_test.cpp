// Sound channels: streaming and delta decoding through the ring, fades, the gate for new
// sounds, pan, mode and rate, and the kit's refusals, checked on what the silent driver played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/memory.h"
#include "platform/dpmi.h"
#include "tests/media/sound_fixture.h"
#include "tests/support/heap_use.h"
#include "tools/writers/delta_encoder.h"

namespace {
// Deterministic codes; the first is not 0 so the sound does not begin with silence.
std::vector<uint8_t> Codes(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    v[i] = uint8_t((seed >> 16) % 9 + ((seed >> 24) & 1 ? 0 : 252));  // small steps up and down
  }
  v[0] = 40;
  return v;
}

std::vector<int16_t> Repeat(const std::vector<int16_t>& pass, int times) {
  std::vector<int16_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), pass.begin(), pass.end());
  return out;
}
}  // namespace

using Channels = SoundTest;

TEST_F(Channels, MonoCodesDecodeIntoTheRunningValue) {
  StartWithCard();
  WriteBytes("tiny.MCP", {1, 1, 255});
  ASSERT_NE(Play("tiny", kSndModeMono, 0), nullptr);
  Run(500);
  EXPECT_TRUE(PlayedExactly(PlayedLeft(SosTakeCapturedOutput()), {1, 2, 1}));
  EXPECT_EQ(SndCountChannels(), 0);
}

TEST_F(Channels, StereoPairsKeepTwoRunningValuesAndDropAnOddLastCode) {
  StartWithCard();
  WriteBytes("pair.SCP", {10, 20, 1, 255, 7});
  ASSERT_NE(Play("pair", kSndModeStereo, 0), nullptr);
  Run(500);
  std::vector<int16_t> frames = SosTakeCapturedOutput();
  size_t i = 0;
  while (i < frames.size() && frames[i] == 0) i += 2;
  ASSERT_GE(frames.size(), i + 6);
  EXPECT_EQ(std::vector<int16_t>(frames.begin() + long(i), frames.begin() + long(i) + 6),
            (std::vector<int16_t>{10, 20, 11, 19, 0, 0}));
}

TEST_F(Channels, LoopsReplayTheFileWithTheRunningValuesReset) {
  // Files longer than one buffer, so passes join inside and across buffers; stereo files of
  // odd length lose their last code in every pass.
  struct Case {
    size_t codes;
    int32_t loops;
    int passes;
    bool stereo;
  };
  const Case cases[] = {{3, 2, 3, false},     {20000, 2, 3, false}, {16384, 1, 2, false},
                        {40000, 0, 1, false}, {7, 2, 3, true},      {20001, 1, 2, true},
                        {32768, 1, 2, true}};
  StartWithCard();
  for (const Case& k : cases) {
    std::vector<uint8_t> codes = Codes(k.codes, uint32_t(k.codes));
    if (k.stereo) codes[1] = 20;  // the right side starts audible too
    WriteBytes("loop.MCP", codes);
    WriteBytes("loop.SCP", codes);
    ASSERT_NE(Play("loop", k.stereo ? kSndModeStereo : kSndModeMono, k.loops), nullptr);
    Run(4 * 1000 * k.passes * (k.codes / 22050 + 1), 20);
    std::vector<int16_t> frames = SosTakeCapturedOutput();
    std::vector<int16_t> pass = DeltaDecode(codes, k.stereo ? 2 : 1);
    if (!k.stereo) {
      EXPECT_TRUE(PlayedExactly(PlayedLeft(frames), Repeat(pass, k.passes)))
          << k.codes << " codes, loops " << k.loops;
      continue;
    }
    size_t i = 0;
    while (i + 1 < frames.size() && frames[i] == 0 && frames[i + 1] == 0) i += 2;
    EXPECT_TRUE(PlayedExactly(std::vector<int16_t>(frames.begin() + long(i), frames.end()),
                              Repeat(pass, k.passes)))
        << k.codes << " stereo codes, loops " << k.loops;
  }
}

TEST_F(Channels, EndlessLoopRestartsSeamlesslyUntilStopped) {
  StartWithCard();
  std::vector<uint8_t> codes = Codes(5000, 7);
  WriteBytes("ever.MCP", codes);
  SoundChannel* c = Play("ever", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);
  Run(3000);
  EXPECT_TRUE(SndIsPlaying(c));
  SndStop(c);
  std::vector<int16_t> played = PlayedLeft(SosTakeCapturedOutput());
  std::vector<int16_t> pass = DeltaDecode(codes, 1);
  ASSERT_GT(played.size(), pass.size() * 4);
  for (size_t i = 0; i < pass.size() * 4; ++i) ASSERT_EQ(played[i], pass[i % pass.size()]) << i;
}

// A looping ambience chains its buffers into one voice for its whole life: an hour of it on the
// simulated clock leaves the heap where the first minute left it.
TEST_F(Channels, AnHourOfALoopKeepsTheMemoryBounded) {
  StartWithCard();
  SosCaptureOutput(false);
  WriteBytes("ever.MCP", Codes(5000, 7));
  SoundChannel* c = Play("ever", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);
  Run(60 * 1000, 25);
  size_t firstMinute = HeapBytesInUse();
  Run(59 * 60 * 1000, 25);
  EXPECT_TRUE(SndIsPlaying(c));
  EXPECT_LE(HeapBytesInUse(), firstMinute + 4096) << "after the first minute: " << firstMinute;
  SndStop(c);
}

TEST_F(Channels, RingOutputEqualsTheFileAcrossRefillsLoopsAndLatePumps) {
  StartWithCard();
  std::vector<uint8_t> codes = Codes(50000, 99);
  WriteBytes("ring.MCP", codes);
  ASSERT_NE(Play("ring", kSndModeMono, 1), nullptr);
  // Irregular frames: quick ones, late ones, and a pump without an update in between.
  const uint64_t steps[] = {1, 10, 37, 300, 5, 900, 50, 1200, 3, 250};
  for (int round = 0; round < 6; ++round)
    for (uint64_t ms : steps) {
      AdvanceClockMs(ms);
      if (ms == 300) SosTimerPump();
      else SndUpdate();
    }
  Run(2000);
  EXPECT_EQ(SndCountChannels(), 0);
  EXPECT_TRUE(PlayedExactly(PlayedLeft(SosTakeCapturedOutput()), Repeat(DeltaDecode(codes, 1), 2)));
}

TEST_F(Channels, EmptyLoopingFileEndsInsteadOfHanging) {
  StartWithCard();
  WriteBytes("empty.MCP", {});
  WriteBytes("one.SCP", {5});  // a single code: no whole stereo pair
  for (auto [name, mode] : {std::pair{"empty", kSndModeMono}, std::pair{"one", kSndModeStereo}}) {
    SoundChannel* c = SndNewChannel();
    ASSERT_NE(c, nullptr);
    SndSetMode(c, mode);
    SndSetLoops(c, -1);
    EXPECT_EQ(SndOpen(c, name), 0);
    EXPECT_EQ(c->file, nullptr) << name;
    EXPECT_EQ(SndStart(c), 3) << name;
    SndUpdate();
    EXPECT_EQ(SndCountChannels(), 0) << name;
  }
}

TEST_F(Channels, FadeSteps) {
  StartWithCard();
  WriteBytes("f.MCP", Codes(3000, 3));
  SoundChannel* c = Play("f", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);

  // 0x7FFF to 0 over 2000 ms: -163 a tick; the same target again leaves the fade alone.
  ASSERT_EQ(SndFade(c, 0, 2000), 0);
  EXPECT_EQ(SndFadeRate(c), -163);
  Run(100);
  int32_t v = SndGetVolume(c);
  EXPECT_EQ(v, 0x7FFF - 163 * 10);
  uint32_t tick = c->fadeTick;
  AdvanceClockMs(30);
  SndFade(c, v, 1000);
  EXPECT_EQ(SndFadeRate(c), -163);
  EXPECT_EQ(c->fadeTick, tick);
  EXPECT_EQ(c->fadeTarget, 0);

  // A late update steps at most 10 ticks.
  AdvanceClockMs(1000);
  SndUpdate();
  EXPECT_EQ(SndGetVolume(c), v - 1630);

  // The fade arrives after 202 ticks in all, stops the sample, and the channel goes next.
  uint32_t ticks = 20;
  while (SndIsPlaying(c) && ticks < 400) {
    AdvanceClockMs(10);
    SndUpdate();
    ++ticks;
  }
  EXPECT_EQ(ticks, 202u);
  EXPECT_EQ(SndGetVolume(c), 0);
  EXPECT_EQ(SndCountChannels(), 1);
  SndUpdate();
  EXPECT_EQ(SndCountChannels(), 0);
}

TEST_F(Channels, FadeOfNoTimeSetsTheVolumeAndKeepsPlaying) {
  StartWithCard();
  WriteBytes("f.MCP", Codes(3000, 3));
  SoundChannel* c = Play("f", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);
  SndFade(c, 0, 0);
  EXPECT_EQ(SndGetVolume(c), 0);
  EXPECT_EQ(SndFadeRate(c), 0);
  Run(200);
  EXPECT_TRUE(SndIsPlaying(c));
  // Silence from the kit once the new volume reached the voice.
  SosTakeCapturedOutput();
  Run(500);
  for (int16_t s : SosTakeCapturedOutput()) ASSERT_EQ(s, 0);
}

TEST_F(Channels, NewChannelGate) {
  StartWithCard();
  for (int i = 0; i < 8; ++i) ASSERT_NE(SndNewChannel(), nullptr) << i;
  EXPECT_EQ(SndNewChannel(), nullptr);  // the ninth
  SndUpdate();
  SndUpdate();
  EXPECT_EQ(SndCountChannels(), 0);  // never started: gone after two updates

  struct Case {
    int32_t option;
    int32_t mode;
    bool allowed;
  };
  const Case cases[] = {{0, 4, false}, {0, 5, false}, {1, 4, true},  {1, 5, false}, {1, 2, false},
                        {2, 4, false}, {2, 5, true},  {2, 2, false}, {3, 2, true},  {3, 5, true},
                        {4, 4, true},  {4, 2, true},  {7, 4, false}, {7, 5, false}};
  for (const Case& k : cases) {
    SetOption(kOptSound, k.option);
    gGameMode.mode = k.mode;
    SoundChannel* c = SndNewChannel();
    EXPECT_EQ(c != nullptr, k.allowed) << "Sound " << k.option << " in mode " << k.mode;
    SndUpdate();
    SndUpdate();
  }
  SetOption(kOptSound, 4);
  gGameMode.mode = 4;

  gSlowFrameCount = 5;
  SoundChannel* ok = SndNewChannel();
  EXPECT_NE(ok, nullptr);
  gSlowFrameCount = 6;
  EXPECT_EQ(SndNewChannel(), nullptr);
  gSlowFrameCount = 0;

  DpmiSetFreeMemory(149999);
  EXPECT_EQ(SndNewChannel(), nullptr);
  DpmiSetFreeMemory(150000);
  EXPECT_NE(SndNewChannel(), nullptr);
  DpmiSetFreeMemory(-1);
}

TEST_F(Channels, NothingWhileTheLayerIsOff) {
  ASSERT_EQ(SndInit(), 1);  // no configuration: no card
  EXPECT_FALSE(SndIsOn());
  EXPECT_EQ(SndNewChannel(), nullptr);
}

TEST_F(Channels, OptionThatRefusesTheModeFadesEverythingOut) {
  StartWithCard();
  WriteBytes("f.MCP", Codes(3000, 3));
  SoundChannel* a = Play("f", kSndModeMono, -1);
  SoundChannel* b = Play("f", kSndModeMono, -1);
  ASSERT_TRUE(a && b);
  SetOption(kOptSound, 2);  // combat only, and this is the map screen
  EXPECT_EQ(SndFadeRate(a), -163);
  EXPECT_EQ(SndFadeRate(b), -163);
  Run(2100);
  EXPECT_EQ(SndCountChannels(), 0);
}

TEST_F(Channels, PanIsMirroredWithStereoReverseAndIgnoredInStereo) {
  StartWithCard("StereoReverse=1\r\n");
  std::vector<uint8_t> flat(20000, 0);
  flat[0] = 40;  // a steady level of 40
  WriteBytes("flat.MCP", flat);
  WriteBytes("flat.SCP", flat);
  SoundChannel* c = Play("flat", kSndModeMono, 0);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(SndSetPan(c, 0x4000), 0);
  for (int i = 0; i < kSndBufferCount; ++i) {
    EXPECT_EQ(SndRecord(c, i)->wSamplePanLocation, 0xC000u);
    EXPECT_TRUE(SndRecord(c, i)->wSampleFlags & kSosFlagPan);
  }
  SosTakeCapturedOutput();
  Run(400);
  std::vector<int16_t> frames = SosTakeCapturedOutput();
  ASSERT_GT(frames.size(), 2000u);
  // Mixed after the pan reached the playing voice: right full, left half.
  EXPECT_EQ(frames[frames.size() - 2000], 20);
  EXPECT_EQ(frames[frames.size() - 1999], 40);

  SoundChannel* s = SndNewChannel();
  SndSetMode(s, kSndModeStereo);
  SndSetPan(s, 0x4000);
  EXPECT_EQ(SndRecord(s, 0)->wSamplePanLocation, 0x8000u);
  EXPECT_FALSE(SndRecord(s, 0)->wSampleFlags & kSosFlagPan);
}

TEST_F(Channels, ModeChangesThePlayingSample) {
  StartWithCard();
  // Alternating levels 40 and 80 read as mono, or as (40, 80) frames in stereo.
  std::vector<uint8_t> codes(20000);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = i == 0 || i % 2 == 1 ? 40 : 216;  // 216: -40
  WriteBytes("alt.MCP", codes);
  SoundChannel* c = Play("alt", kSndModeMono, -1);
  ASSERT_NE(c, nullptr);
  Run(100);
  std::vector<int16_t> before = SosTakeCapturedOutput();
  ASSERT_GT(before.size(), 100u);
  EXPECT_EQ(before[before.size() - 2], before[before.size() - 1]);  // mono: both sides alike
  ASSERT_EQ(SndSetMode(c, kSndModeStereo), 0);
  EXPECT_EQ(SndRecord(c, 0)->wChannel, kSosChannelStereo);
  Run(300);
  std::vector<int16_t> after = SosTakeCapturedOutput();
  ASSERT_GT(after.size(), 100u);
  int16_t l = after[after.size() - 2], r = after[after.size() - 1];
  EXPECT_NE(l, r);
  EXPECT_EQ(l + r, 120);
}

TEST_F(Channels, RateChangesThePitch) {
  StartWithCard();
  std::vector<uint8_t> flat(22050, 0);
  flat[0] = 40;
  WriteBytes("flat.MCP", flat);
  SoundChannel* c = SndNewChannel();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(SndSetRate(c, 0x20000), 0);
  ASSERT_EQ(SndOpen(c, "flat"), 0);
  ASSERT_EQ(SndStart(c), 0);
  Run(2000);
  std::vector<int16_t> left = PlayedLeft(SosTakeCapturedOutput());
  size_t loud = 0;
  for (int16_t s : left) loud += s == 40;
  EXPECT_NEAR(double(loud), 11025.0, 2.0);  // twice as fast: half the frames
}

TEST_F(Channels, KitRefusalLeavesTheHandleTableAlone) {
  StartWithCard();
  std::vector<uint8_t> chunk(44100, 0);
  SosStartSample rec{};
  rec.lpSamplePtr = chunk.data();
  rec.dwSampleSize = uint32_t(chunk.size());
  rec.wChannel = kSosChannelMono;
  rec.wSampleFlags = kSosFlag16Bit;
  for (int i = 0; i < 10; ++i) ASSERT_EQ(sosDIGIStartSample(SndDriverHandle, &rec), i);
  WriteBytes("f.MCP", Codes(3000, 3));
  SoundChannel* c = SndNewChannel();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(SndOpen(c, "f"), 0);
  EXPECT_EQ(SndStart(c), 4);
  EXPECT_EQ(c->sampleHandle, -1);
  for (SoundChannel* entry : SndHandleTable) EXPECT_EQ(entry, nullptr);
  SndUpdate();
  EXPECT_EQ(SndCountChannels(), 0);
}

TEST_F(Channels, OpenRefusals) {
  StartWithCard();
  std::string fits(75, 'a');  // with ".MCP" and the zero: 80 bytes
  std::string tooLong(76, 'a');
  WriteBytes(fits + ".MCP", std::vector<uint8_t>(120000, 1));  // still open after the first fill
  WriteBytes(tooLong + ".MCP", {1});
  SoundChannel* c = SndNewChannel();
  EXPECT_EQ(SndOpen(c, tooLong.c_str()), 1);
  EXPECT_EQ(SndOpen(c, "missing"), 1);
  EXPECT_EQ(SndOpen(c, fits.c_str()), 0);
  EXPECT_EQ(SndOpen(c, fits.c_str()), 1);  // a file is already open
  EXPECT_EQ(SndStart(c), 0);
  EXPECT_EQ(SndStart(c), 1);  // already playing
}
