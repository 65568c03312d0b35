// The sound kit on its own: the mixer, chunks and callbacks, the played count, timer
// rates, driver ids and files, detection, and the SDL device with SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "tests/media/sound_fixture.h"

namespace {
// Each sample is split little-endian, low byte first. For example, -2000 is 0xF830 as 16 bits and
// gives the bytes 0x30, 0xF8.
std::vector<uint8_t> Words(const std::vector<int16_t>& v) {
  std::vector<uint8_t> b;
  for (int16_t s : v) {
    b.push_back(uint8_t(uint16_t(s) & 0xFF));
    b.push_back(uint8_t(uint16_t(s) >> 8));
  }
  return b;
}

// The record holds only a pointer into bytes, which is why callers keep a named vector in scope
// while the sample plays.
SosStartSample Chunk(std::vector<uint8_t>& bytes, uint32_t flags, uint32_t channel) {
  SosStartSample s{};
  s.lpSamplePtr = bytes.data();
  s.dwSampleSize = uint32_t(bytes.size());
  s.wSampleFlags = flags;
  s.wChannel = channel;
  return s;
}

// Callback log shared by the tests' samples.
struct Event {
  int32_t action, sample;
};
std::vector<Event> gEvents;
SosStartSample* gNextChunk = nullptr;
// Every callback is logged. At the first chunk-done event with gNextChunk set, that chunk is
// handed over. The pointer is cleared first, so the hand-over happens once and later chunk-done
// events let the sample end.
void LogCallback(int32_t, int32_t action, int32_t sample) {
  gEvents.push_back({action, sample});
  if (action == kSosActionChunkDone && gNextChunk) {
    SosStartSample* next = gNextChunk;
    gNextChunk = nullptr;
    sosDIGIContinueSample(0, sample, next);
  }
}

class Kit : public ScratchDirTest {
 protected:
  // The marker files let driver and detection start-up find their files in the scratch directory.
  // DriverIdsAndFiles shows that a directory without the driver file is refused.
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    SosTestReset();
    gEvents.clear();
    gNextChunk = nullptr;
    WriteText("HMIDRV.386", "marker\n");
    WriteText("HMIDET.386", "marker\n");
  }
  void TearDown() override {
    // A driver_ of -1 means StartDriver never ran, so only a started driver is shut down. The
    // system, detection and real clock are then restored in reverse order.
    if (driver_ != -1) sosDIGIUnInitDriver(driver_, 1, 1);
    sosDIGIUnInitSystem();
    sosDIGIDetectUnInit();
    UseRealClock();
    ScratchDirTest::TearDown();
  }
  void StartDriver(uint32_t id = 0xE018) {
    ASSERT_EQ(sosDIGIInitSystem("", 0), 0);
    SosHardware hw{0x220, 5, 5, 0};
    init_ = SosInitDriver{};
    // A 0x4000-byte buffer at 22050 is used. The fill handler must come back non-null, because
    // Fill and the timer tests call it directly.
    init_.wBufferSize = 0x4000;
    init_.wSampleRate = 22050;
    ASSERT_EQ(sosDIGIInitDriver(id, &hw, &init_, &driver_), 0);
    ASSERT_NE(init_.lpFillHandler, nullptr);
    SosCaptureOutput(true);
  }
  // Runs the fill handler every 10 ms of the test clock.
  void Fill(int ms) {
    // The loop steps in 10 ms increments and counts up to ms, so an ms that is not a multiple of
    // 10 rounds up; Fill(15) runs the handler twice.
    for (int t = 0; t < ms; t += 10) {
      AdvanceClockMs(10);
      init_.lpFillHandler();
    }
  }
  SosInitDriver init_{};
  int32_t driver_ = -1;
};
}  // namespace

// Flag bits, going by the case names: 0x100 applies volume, 0x200 pan, 0x400 pitch, 0x10 stereo,
// and 0x20 selects 8-bit data where 0x80 gives 16-bit.
TEST_F(Kit, MixerTable) {
  const std::vector<int16_t> mono = {1000, -2000, 3000, 4000};
  struct Case {
    const char* what;
    uint32_t flags;
    uint32_t channel;
    uint32_t volume, pan, pitch;
    std::vector<uint8_t> data;
    std::vector<int16_t> frames;  // left, right, ...
  };
  // Volume 0x4000 halves 1000 to 500. Pan below 0x8000 scales the right side: 0x4000 gives 500.
  // Pan above 0x8000 scales the left side, and 0xFFFF and 0x10000 both silence it. Pitch 0x8000
  // inserts midpoints, such as (1000 + -2000) / 2 = -500. Pitch 0x20000 skips every other sample.
  // 8-bit data is offset by 0x80 and shifted by 8, so 0x90 gives 4096 and 0xFF gives 32512.
  const Case cases[] = {
      {"full", 0x80, 2, 0, 0, 0, Words(mono), {1000, 1000, -2000, -2000, 3000, 3000, 4000, 4000}},
      {"volume half", 0x180, 2, 0x4000, 0, 0, Words(mono), {500, 500, -1000, -1000}},
      {"volume 0", 0x180, 2, 0, 0, 0, Words(mono), {0, 0, 0, 0}},
      {"pan 0", 0x280, 2, 0, 0, 0, Words(mono), {1000, 0, -2000, 0}},
      {"pan 0x4000", 0x280, 2, 0, 0x4000, 0, Words(mono), {1000, 500, -2000, -1000}},
      {"pan 0x7FFF", 0x280, 2, 0, 0x7FFF, 0, Words(mono), {1000, 999, -2000, -1999}},
      {"pan 0x8000", 0x280, 2, 0, 0x8000, 0, Words(mono), {1000, 1000, -2000, -2000}},
      {"pan 0xFFFF", 0x280, 2, 0, 0xFFFF, 0, Words(mono), {0, 1000, 0, -2000}},
      {"pan 0x10000", 0x280, 2, 0, 0x10000, 0, Words(mono), {0, 1000, 0, -2000}},
      {"pitch half", 0x480, 2, 0, 0, 0x8000, Words(mono), {1000, 1000, -500, -500, -2000, -2000, 500, 500}},
      {"pitch double", 0x480, 2, 0, 0, 0x20000, Words(mono), {1000, 1000, 3000, 3000, 0, 0}},
      {"8-bit", 0x20, 2, 0, 0, 0, {0x80, 0x90, 0x70, 0xFF}, {0, 0, 4096, 4096, -4096, -4096, 32512, 32512}},
      {"stereo by channel", 0x80, 3, 0, 0, 0, Words(mono), {1000, -2000, 3000, 4000, 0, 0}},
      {"stereo by flag", 0x90, 2, 0, 0, 0, Words(mono), {1000, -2000, 3000, 4000, 0, 0}},
      {"stereo ignores pan", 0x290, 3, 0, 0, 0, Words(mono), {1000, -2000, 3000, 4000}},
      {"odd byte dropped", 0x80, 2, 0, 0, 0, {0x10, 0x00, 0x20}, {16, 16, 0, 0}},
      {"half frame dropped", 0x80, 3, 0, 0, 0, Words({5, 6, 7}), {5, 6, 0, 0}},
  };
  for (const Case& k : cases) {
    // A fresh driver, so the sample is mixed from the ring's first frame.
    if (driver_ != -1) sosDIGIUnInitDriver(driver_, 1, 1);
    // Restarting per case lets each case read its frames from index 0 of the captured output.
    StartDriver();
    SosTakeCapturedOutput();
    std::vector<uint8_t> data = k.data;
    SosStartSample s = Chunk(data, k.flags, k.channel);
    s.wVolume = k.volume;
    s.wSamplePanLocation = k.pan;
    s.dwSamplePitchAdd = k.pitch;
    ASSERT_GE(sosDIGIStartSample(driver_, &s), 0) << k.what;
    Fill(400);
    std::vector<int16_t> out = SosTakeCapturedOutput();
    ASSERT_GE(out.size(), k.frames.size()) << k.what;
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + long(k.frames.size())), k.frames)
        << k.what;
  }
}

TEST_F(Kit, VoicesSumAndSaturate) {
  StartDriver();
  std::vector<uint8_t> loud = Words({30000, -30000, 100});
  SosStartSample s = Chunk(loud, 0x80, 2);
  // The same record is started twice as two voices, with handles 0 and 1. Their sum is clipped:
  // 30000 + 30000 saturates to 32767, -60000 to -32768, and 100 + 100 gives 200.
  ASSERT_EQ(sosDIGIStartSample(driver_, &s), 0);
  ASSERT_EQ(sosDIGIStartSample(driver_, &s), 1);
  Fill(300);
  std::vector<int16_t> out = SosTakeCapturedOutput();
  ASSERT_GE(out.size(), 6u);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 6),
            (std::vector<int16_t>{32767, 32767, -32768, -32768, 200, 200}));
}

TEST_F(Kit, ContinuedChunkFollowsWithoutAGap) {
  StartDriver();
  std::vector<uint8_t> a = Words({1, 2, 3}), b = Words({4, 5});
  SosStartSample first = Chunk(a, 0x80, 2), second = Chunk(b, 0x80, 2);
  first.lpCallback = second.lpCallback = LogCallback;
  gNextChunk = &second;
  int32_t h = sosDIGIStartSample(driver_, &first);
  ASSERT_EQ(h, 0);
  Fill(300);
  std::vector<int16_t> out = SosTakeCapturedOutput();
  std::vector<int16_t> left;
  // Only the left side of the first six frames is taken. The values 1, 2, 3 come from a and 4, 5
  // from b with no silent frame between them, then silence follows.
  for (size_t i = 0; i < 12 && i < out.size(); i += 2) left.push_back(out[i]);
  EXPECT_EQ(left, (std::vector<int16_t>{1, 2, 3, 4, 5, 0}));
  // The log holds action 0 at the end of each chunk, then action 2. gNextChunk was cleared by the
  // first hand-over, so the second chunk's end continues nothing.
  ASSERT_EQ(gEvents.size(), 3u);
  EXPECT_EQ(gEvents[0].action, 0);
  EXPECT_EQ(gEvents[1].action, 0);
  EXPECT_EQ(gEvents[2].action, 2);
  EXPECT_EQ(sosDIGISampleDone(driver_, h), 1);
}

TEST_F(Kit, EmptyChunkIsDoneAtOnce) {
  StartDriver();
  std::vector<uint8_t> none, b = Words({9});
  SosStartSample first = Chunk(none, 0x80, 2), second = Chunk(b, 0x80, 2);
  first.lpCallback = LogCallback;
  gNextChunk = &second;
  ASSERT_EQ(sosDIGIStartSample(driver_, &first), 0);
  Fill(20);
  std::vector<int16_t> out = SosTakeCapturedOutput();
  ASSERT_GE(out.size(), 2u);
  // The empty chunk reports its end before any frame is mixed. Because the continued chunk is
  // mixed within that same fill, its 9 is the first captured value.
  EXPECT_EQ(out[0], 9);  // the next chunk plays from the first frame
  EXPECT_EQ(gEvents[0].action, 0);
}

TEST_F(Kit, NoCallbackAfterStop) {
  StartDriver();
  std::vector<uint8_t> a(20000, 1);
  SosStartSample s = Chunk(a, 0x80, 2);
  s.lpCallback = LogCallback;
  int32_t h = sosDIGIStartSample(driver_, &s);
  Fill(50);
  // After 50 ms, the 20000-byte sample is still playing. Stopping it must suppress every later
  // callback, and a second stop of the freed handle fails.
  EXPECT_EQ(sosDIGISampleDone(driver_, h), 0);
  EXPECT_EQ(sosDIGIStopSample(driver_, h), 0);
  Fill(2000);
  EXPECT_TRUE(gEvents.empty());
  EXPECT_EQ(sosDIGISampleDone(driver_, h), 1);
  EXPECT_NE(sosDIGIStopSample(driver_, h), 0);
}

TEST_F(Kit, TenVoicesThenRefusal) {
  StartDriver();
  std::vector<uint8_t> a(20000, 1);
  SosStartSample s = Chunk(a, 0x80, 2);
  // Handles are given out in order up to kSosVoiceCount, then -1 refuses the next start. Stopping
  // handle 4 frees that slot, and it is the one reused.
  for (int i = 0; i < kSosVoiceCount; ++i) EXPECT_EQ(sosDIGIStartSample(driver_, &s), i);
  EXPECT_EQ(sosDIGIStartSample(driver_, &s), -1);
  sosDIGIStopSample(driver_, 4);
  EXPECT_EQ(sosDIGIStartSample(driver_, &s), 4);
}

TEST_F(Kit, PlayedCountFollowsTheDevice) {
  StartDriver();
  std::vector<uint8_t> a(44100 * 2, 1);  // one second of mono 16-bit
  SosStartSample s = Chunk(a, 0x80, 2);
  int32_t h = sosDIGIStartSample(driver_, &s);
  // The count is in bytes and starts at 0 before any fill. After 100 ms of clock with no further
  // fill, it follows the elapsed time, between 2205 and 2230 frames' worth of bytes.
  EXPECT_EQ(KitSamplePlayed(driver_, h), 0u);  // nothing mixed yet
  init_.lpFillHandler();
  uint32_t early = KitSamplePlayed(driver_, h);
  EXPECT_LT(early, 100u);
  AdvanceClockMs(100);
  uint32_t played = KitSamplePlayed(driver_, h);  // 2205 frames and a poll's step
  EXPECT_GE(played, 2205u * 2);
  EXPECT_LE(played, 2230u * 2);
  // Waiting on the count moves the clock on by itself while the fill event runs.
  int32_t fill = -1;
  // The fill handler becomes a timer event at rate 40. The empty loops below can only end because
  // reading the count advances the test clock and runs that event.
  ASSERT_EQ(sosTIMERRegisterEvent(40, init_.lpFillHandler, &fill), 0);
  uint64_t t0 = ClockNowNs();
  while (KitSamplePlayed(driver_, h) < 22050u * 2) {
  }
  EXPECT_GT(ClockNowNs(), t0 + 400000000ull);
  while (!sosDIGISampleDone(driver_, h)) {
  }
  EXPECT_GE(ClockNowNs(), t0 + 850000000ull);
  // At the end, the count equals the sample's full size in bytes.
  EXPECT_EQ(KitSamplePlayed(driver_, h), a.size());
  sosTIMERRemoveEvent(fill);
}

// A sample of chunks handed over one after another, as a movie's sound is: at every fill, the
// second and each later one too, the played count is what the device has played since the
// first fill, two bytes a frame (a frame of the clock either way, as the two sides round).
int gChunksLeft = 0;
SosStartSample* gChunk = nullptr;
void ChainCallback(int32_t, int32_t action, int32_t sample) {
  // The post-decrement makes the test true for gChunksLeft from 30 down to 1. The same
  // tenth-second record is continued 30 times, so 31 chunks play in all.
  if (action == kSosActionChunkDone && gChunksLeft-- > 0) sosDIGIContinueSample(0, sample, gChunk);
}

TEST_F(Kit, PlayedCountFollowsTheDeviceAtEveryFill) {
  StartDriver();
  std::vector<uint8_t> tenth(2205 * 2, 1);  // 0.1 s of mono 16-bit
  SosStartSample s = Chunk(tenth, 0x80, 2);
  s.lpCallback = ChainCallback;
  gChunk = &s;
  gChunksLeft = 30;
  const int32_t h = sosDIGIStartSample(driver_, &s);
  ASSERT_EQ(h, 0);
  init_.lpFillHandler();
  const uint64_t first = ClockNowNs();
  uint32_t last = 0;
  for (int fill = 2; fill <= 200; ++fill) {
    // The clock step alternates irregularly: 7 ms on every third fill and 13 ms otherwise, 2191 ms
    // over fills 2 to 200. The count must stay within 2 bytes of twice the frames elapsed since
    // the first fill, and it must never go back.
    AdvanceClockMs(fill % 3 == 0 ? 7 : 13);
    init_.lpFillHandler();
    const uint32_t played = KitSamplePlayed(driver_, h);
    const int64_t frames = int64_t((ClockNowNs() - first) * kSosOutputRate / 1000000000u);
    EXPECT_LE(std::abs(int64_t(played) - 2 * frames), 2) << "fill " << fill;
    EXPECT_GE(played, last) << "fill " << fill;
    last = played;
  }
  EXPECT_GT(last, uint32_t(tenth.size()) * 20);  // well into the later chunks
  // Zeroing the counter stops ChainCallback from continuing the chunk after the test ends.
  gChunksLeft = 0;
}

TEST_F(Kit, TimerRatesHoldOverALatePump) {
  static int counts[3];
  counts[0] = counts[1] = counts[2] = 0;
  ASSERT_EQ(sosTIMERInitSystem(0, 0), 0);
  int32_t e[3];
  // Rates are calls per second. After a single pump 2500 ms late, each event has caught up in
  // full: 40 gives 100 calls, 100 gives 250, and 120 gives 300.
  ASSERT_EQ(sosTIMERRegisterEvent(40, [] { ++counts[0]; }, &e[0]), 0);
  ASSERT_EQ(sosTIMERRegisterEvent(100, [] { ++counts[1]; }, &e[1]), 0);
  ASSERT_EQ(sosTIMERRegisterEvent(120, [] { ++counts[2]; }, &e[2]), 0);
  AdvanceClockMs(2500);
  SosTimerPump();
  EXPECT_EQ(counts[0], 100);
  EXPECT_EQ(counts[1], 250);
  EXPECT_EQ(counts[2], 300);
  // The next 500 ms, stepped 10 ms at a time, add 20, 50 and 60 calls. The rates therefore hold
  // after the catch-up.
  for (int i = 0; i < 50; ++i) {
    AdvanceClockMs(10);
    sosTIMERHandler();
  }
  EXPECT_EQ(counts[0], 120);
  EXPECT_EQ(counts[1], 300);
  EXPECT_EQ(counts[2], 360);
  EXPECT_EQ(sosTIMERRemoveEvent(e[1]), 0);
  EXPECT_NE(sosTIMERRemoveEvent(e[1]), 0);
  EXPECT_EQ(sosTIMERUnInitSystem(0), 0);
}

TEST_F(Kit, DriverIdsAndFiles) {
  ASSERT_EQ(sosDIGIInitSystem(nullptr, 0), 0);
  std::filesystem::create_directory("drv");
  // A directory without the driver file is refused. After the file is written as HmiDrv.386, the
  // same directory with a trailing backslash is accepted.
  EXPECT_EQ(sosDIGIInitSystem("drv", 0), kSosDriverFileMissing);
  WriteText("drv/HmiDrv.386", "x");
  EXPECT_EQ(sosDIGIInitSystem("drv\\", 0), 0);
  SosHardware hw{};
  // Each of these ids is refused with kSosDriverNotFound. Each listed good id starts, reports a
  // non-zero channel count, and shuts down.
  for (uint32_t bad : {0u, 0xFFFFFFFFu, 0x1234u, 0xE003u}) {
    SosInitDriver init{};
    int32_t h = -1;
    EXPECT_EQ(sosDIGIInitDriver(bad, &hw, &init, &h), kSosDriverNotFound) << std::hex << bad;
  }
  for (uint32_t good : {0xE000u, 0xE001u, 0xE002u, 0xE006u, 0xE007u, 0xE00Cu, 0xE018u, 0xE01Au,
                        0xE01Eu, 0xE021u, 0xE024u, 0xE028u, 0xE200u}) {
    SosInitDriver init{};
    int32_t h = -1;
    ASSERT_EQ(sosDIGIInitDriver(good, &hw, &init, &h), 0) << std::hex << good;
    SosCapabilities caps{};
    EXPECT_EQ(sosDIGIGetDeviceCaps(h, &caps), 0);
    EXPECT_NE(caps.wChannels, 0u);
    EXPECT_EQ(sosDIGIUnInitDriver(h, 1, 1), 0);
  }
  EXPECT_STREQ(sosGetErrorString(kSosDriverNotFound), "Driver Not Found");
  for (int code = 0; code < 20; ++code) EXPECT_NE(sosGetErrorString(code), nullptr);
}

TEST_F(Kit, Detection) {
  std::filesystem::create_directory("empty");
  // A directory without the detection file is refused. FindFirst before a successful init gives
  // kSosNotInitialized.
  EXPECT_EQ(sosDIGIDetectInit("empty"), kSosDetectFileMissing);
  SosCapabilities caps{};
  uint32_t word = 0;
  EXPECT_EQ(sosDIGIDetectFindFirst(&caps, &word), kSosNotInitialized);
  // A null path uses the scratch directory and its marker. Exactly one device, 0xE018, is found,
  // with settings 0x220, IRQ 5, DMA 5.
  ASSERT_EQ(sosDIGIDetectInit(nullptr), 0);
  ASSERT_EQ(sosDIGIDetectFindFirst(&caps, &word), 0);
  EXPECT_EQ(caps.wDeviceID, 0xE018u);
  EXPECT_EQ(caps.wFlags & 1, 0u);
  EXPECT_EQ(sosDIGIDetectFindNext(&caps, &word), kSosDriverNotFound);
  SosHardware hw{};
  ASSERT_EQ(sosDIGIDetectGetSettings(&hw), 0);
  EXPECT_EQ(hw.wPort, 0x220u);
  EXPECT_EQ(hw.wIRQ, 5u);
  EXPECT_EQ(hw.wDMA, 5u);
  EXPECT_EQ(sosDIGIDetectUnInit(), 0);
}

TEST_F(Kit, CapabilityListsHoldTheSetupDefaults) {
  struct Case {
    uint32_t id;
    int16_t port, irq, dma;  // 0: no default for that list
  };
  const Case cases[] = {{0xE000, 0x220, 5, 1}, {0xE001, 0x220, 5, 1}, {0xE018, 0x220, 5, 5},
                        {0xE01E, 0x330, 0, 0}, {0xE007, 0x388, 0, 0}, {0xE00C, 0x530, 9, 1},
                        {0xE200, 0x530, 9, 1}, {0xE002, 0, 0, 0},     {0xE006, 0, 0, 0},
                        {0xE01A, 0, 0, 0},     {0xE021, 0, 0, 0},     {0xE024, 0, 0, 0},
                        {0xE028, 0, 0, 0}};
  ASSERT_EQ(sosDIGIDetectInit(""), 0);
  // Each list ends at -1 and must hold between 1 and kSosListMax entries. A wanted value of 0
  // skips the membership check.
  auto holds = [](const int16_t* list, int16_t v) {
    int n = 0;
    bool found = false;
    for (; list[n] != -1; ++n) found = found || list[n] == v;
    EXPECT_GT(n, 0);
    EXPECT_LE(n, kSosListMax);
    return found || v == 0;
  };
  for (const Case& k : cases) {
    SosCapabilities caps{};
    ASSERT_EQ(sosDIGIDetectGetCaps(k.id, &caps), 0) << std::hex << k.id;
    EXPECT_EQ(caps.wDeviceID, k.id);
    EXPECT_TRUE(holds(caps.lpPortList, k.port)) << std::hex << k.id;
    EXPECT_TRUE(holds(caps.lpIRQList, k.irq)) << std::hex << k.id;
    EXPECT_TRUE(holds(caps.lpDMAList, k.dma)) << std::hex << k.id;
  }
  SosCapabilities codec{}, mss{};
  sosDIGIDetectGetCaps(0xE200, &codec);
  sosDIGIDetectGetCaps(0xE00C, &mss);
  // 0xE200 and 0xE00C return the same port list pointer, not just equal contents.
  EXPECT_EQ(codec.lpPortList, mss.lpPortList);
  SosCapabilities none{};
  EXPECT_EQ(sosDIGIDetectGetCaps(0x1234, &none), kSosDriverNotFound);
}

TEST_F(Kit, TestSeamsReplaceDevicesListsAndResults) {
  // The seams replace the detected devices, one device's capabilities, and a call's result. A
  // forced result of 0 lets DetectGetSettings succeed again.
  SosTestSetDevices({{0xE024, 1, {0x240, 0, 3, 0}}, {0xE001, 0, {0x220, 7, 1, 0}}});
  const int16_t ports[] = {0x300, -1}, irqs[] = {-1}, dmas[] = {1, 3, -1};
  SosCapabilities custom{0xE024, 1, 0, 8, ports, irqs, dmas};
  SosTestSetCaps(0xE024, custom);
  ASSERT_EQ(sosDIGIDetectInit(""), 0);
  SosCapabilities caps{};
  uint32_t word;
  ASSERT_EQ(sosDIGIDetectFindFirst(&caps, &word), 0);
  EXPECT_EQ(caps.wDeviceID, 0xE024u);
  EXPECT_EQ(caps.wFlags, 1u);
  SosHardware hw{};
  sosDIGIDetectGetSettings(&hw);
  EXPECT_EQ(hw.wPort, 0x240u);
  ASSERT_EQ(sosDIGIDetectFindNext(&caps, &word), 0);
  EXPECT_EQ(caps.wDeviceID, 0xE001u);
  EXPECT_EQ(sosDIGIDetectFindNext(&caps, &word), kSosDriverNotFound);
  ASSERT_EQ(sosDIGIDetectGetCaps(0xE024, &caps), 0);
  EXPECT_EQ(caps.lpPortList[0], 0x300);
  EXPECT_EQ(caps.lpPortList[1], -1);
  EXPECT_EQ(caps.lpIRQList[0], -1);
  SosTestFailCall(SosCall::DetectGetSettings, kSosUnknownError);
  EXPECT_EQ(sosDIGIDetectGetSettings(&hw), kSosUnknownError);
  SosTestFailCall(SosCall::DetectGetSettings, 0);
  EXPECT_EQ(sosDIGIDetectGetSettings(&hw), 0);
  StartDriver(0xE024);
  SosCapabilities dev{};
  ASSERT_EQ(sosDIGIGetDeviceCaps(driver_, &dev), 0);
  EXPECT_EQ(dev.wChannels, 0u);  // the replaced capabilities: a mono device
}

// The SDL device on the real clock: no test clock in this process.
TEST(KitSdl, DevicePlaysWithTheDummyDriver) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  PlatformSetBackend(Backend::Sdl);
  // The SDL backend here runs on the real clock, so the dummy device must consume the tenth-second
  // sample. The wait is polled in 2 ms sleeps and gives up after 5 s.
  ASSERT_FALSE(ClockIsVirtual());
  std::string dir = GameDir() + "/";
  ASSERT_EQ(sosDIGIInitSystem(dir.c_str(), 0), 0);
  ASSERT_EQ(sosTIMERInitSystem(0, 1), 0);
  SosHardware hw{};
  SosInitDriver init{};
  init.wBufferSize = 4096;
  int32_t driver = -1;
  ASSERT_EQ(sosDIGIInitDriver(0xE018, &hw, &init, &driver), 0);
  int32_t fill = -1;
  ASSERT_EQ(sosTIMERRegisterEvent(120, init.lpFillHandler, &fill), 0);
  std::vector<uint8_t> a(2205 * 2, 0x10);  // 0.1 s
  SosStartSample s = Chunk(a, 0x80, 2);
  int32_t h = sosDIGIStartSample(driver, &s);
  ASSERT_EQ(h, 0);
  uint64_t t0 = ClockNowNs();
  while (!sosDIGISampleDone(driver, h) && ClockNowNs() - t0 < 5000000000ull) ClockSleepNs(2000000);
  EXPECT_TRUE(sosDIGISampleDone(driver, h));
  EXPECT_EQ(KitSamplePlayed(driver, h), a.size());
  EXPECT_GE(ClockNowNs() - t0, 90000000ull);  // it took about the sample's length
  EXPECT_EQ(sosTIMERRemoveEvent(fill), 0);
  EXPECT_EQ(sosDIGIUnInitDriver(driver, 1, 1), 0);
  EXPECT_EQ(sosDIGIUnInitSystem(), 0);
}

TEST_F(Kit, SdlWithoutAnAudioDeviceIsAKitError) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  PlatformSetBackend(Backend::Sdl);
  ASSERT_EQ(sosDIGIInitSystem("", 0), 0);
  SosHardware hw{};
  SosInitDriver init{};
  int32_t h = -1;
  // System start-up still succeeds. Only driver start-up fails, once SDL cannot open the named
  // audio driver.
  EXPECT_EQ(sosDIGIInitDriver(0xE018, &hw, &init, &h), kSosDeviceNotResponding);
}
