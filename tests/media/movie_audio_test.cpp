// The movie player's audio stream through the game's (silent) driver on the test clock.
#include <gtest/gtest.h>

#include "media/delta_table.h"
#include "platform/clock.h"
#include "tests/media/movie_fixture.h"
#include "tests/media/sound_fixture.h"
#include "tests/support/heap_use.h"

namespace {

class MovieAudioTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    SetMovieMemory(HeapAlloc, HeapFree);
    SetMovieReader(ReadMemoryMovie);
    SetMoviePoll(PollGoOn);
  }
  void TearDown() override {
    StopMovie();
    FreeMovieBuffers();
    SoundTest::TearDown();
  }
};

// Plays a movie of `frames` frames whose chunk f queues piece f (and the first chunk `lead`
// pieces ahead); returns the decoded samples of every queued piece.
std::vector<int16_t> SoundMovie(MovieWriter& w, int frames, int lead, bool stereo,
                                uint16_t rate = 22050, uint16_t track = 1) {
  std::vector<int16_t> all;
  size_t perFrame = size_t(rate) * 80000 / kMovieTimerRate;
  w.BeginChunk();
  w.ScreenMode(0x101);
  w.Timer(8380, 8);
  w.AudioBuffers(stereo, true, true, rate, uint32_t(perFrame * 4 * (lead + 2)));
  w.VideoBuffers(4, 4);
  w.EndOfChunk();
  auto piece = [&](int n) {
    std::vector<int16_t> s;
    for (size_t i = 0; i < perFrame * (stereo ? 2 : 1); ++i)
      s.push_back(int16_t((n * 1000 + int(i) * 7) % 3000 - 1500));
    std::vector<uint8_t> packed = MovieAudioCompressed(s, stereo);
    std::vector<int16_t> d = MovieAudioDecode(packed, uint32_t(s.size() * 2), stereo);
    if (track & 1) all.insert(all.end(), d.begin(), d.end());
    w.AudioData(uint16_t(n), track, uint16_t(s.size() * 2), packed);
  };
  w.BeginChunk();
  for (int n = 0; n < lead; ++n) piece(n);
  w.EndOfChunk();
  for (int f = 0; f < frames; ++f) {
    w.BeginChunk();
    if (f + lead < frames) piece(f + lead);
    w.AudioStep();
    w.KeepBlockFrame(0, 0, 4, 4, false);
    w.ShowFrame(0, 0);
    w.EndOfChunk();
  }
  EndTestMovie(w);
  return all;
}

std::vector<int16_t> PlayedFromStart() {
  std::vector<int16_t> played = SosTakeCapturedOutput();
  size_t start = 0;
  while (start + 1 < played.size() && played[start] == 0 && played[start + 1] == 0) start += 2;
  played.erase(played.begin(), played.begin() + long(start));
  return played;
}

TEST_F(MovieAudioTest, CompressedPiecesDecode) {
  StartWithCard();
  ASSERT_EQ(SetupMovieAudio(100, false, 22050, true, true), 1);
  ASSERT_TRUE(QueueMovieAudio(std::vector<uint8_t>{0x10, 0x00, 1, 255}.data(), 4, 6));
  // The first piece lies at the start of the audio buffer; play it to read it back.
  MovieAudioStep();
  const SosStartSample& s = MovieStartRecord();
  ASSERT_NE(s.lpSamplePtr, nullptr);
  const int16_t* p = reinterpret_cast<const int16_t*>(s.lpSamplePtr);
  EXPECT_EQ(s.dwSampleSize, 6u);
  EXPECT_EQ(p[0], 16);
  EXPECT_EQ(p[1], 16 + SndDeltaTable[1]);
  EXPECT_EQ(p[2], 16 + SndDeltaTable[1] + SndDeltaTable[255]);
  EXPECT_EQ(SndDeltaTable[1], 1);
  EXPECT_EQ(SndDeltaTable[255], -1);
  StopMovieSample();

  ASSERT_EQ(SetupMovieAudio(100, true, 22050, true, true), 1);
  ASSERT_TRUE(
      QueueMovieAudio(std::vector<uint8_t>{0x10, 0x00, 0xF0, 0xFF, 1, 255, 255, 1}.data(), 8, 12));
  MovieAudioStep();
  const int16_t* q = reinterpret_cast<const int16_t*>(MovieStartRecord().lpSamplePtr);
  EXPECT_EQ(q[0], 16);
  EXPECT_EQ(q[1], -16);
  EXPECT_EQ(q[2], 17);
  EXPECT_EQ(q[3], -17);
  EXPECT_EQ(q[4], 16);
  EXPECT_EQ(q[5], -16);
  StopMovieSample();
}

TEST_F(MovieAudioTest, RefusedPieces) {
  StartWithCard();
  struct Case {
    const char* what;
    bool stereo, compressed;
    uint32_t have, n;
  } cases[] = {
      {"raw longer than its data", false, false, 10, 12},
      {"compressed mono longer than its data", false, true, 4, 8},
      {"compressed stereo of length 2", true, true, 10, 2},
      {"compressed mono of length 0", false, true, 10, 0},
      {"raw of length 0 is not refused", false, false, 0, 0},
      {"longer than the audio buffer", false, false, 200, 160},
  };
  std::vector<uint8_t> data(200, 1);
  for (const Case& c : cases) {
    ASSERT_EQ(SetupMovieAudio(100, c.stereo, 22050, true, c.compressed), 1);
    bool ok = QueueMovieAudio(data.data(), c.have, c.n);
    EXPECT_EQ(ok, !c.compressed && c.n == 0) << c.what;
  }
  // A piece of length 0 is not queued: the step starts nothing.
  MovieAudioStep();
  EXPECT_EQ(MovieStartRecord().lpSamplePtr, nullptr);
  // Too large an audio buffer fails the set-up (the movie ends with -4).
  EXPECT_EQ(SetupMovieAudio(0xFFFFFFFFu, false, 22050, true, false), 0);
}

TEST_F(MovieAudioTest, StartRecordFlags) {
  StartWithCard();
  ASSERT_EQ(SetupMovieAudio(100, true, 11025, true, false), 1);
  EXPECT_EQ(MovieStartRecord().wSampleFlags, kSosFlag16Bit | kSosFlagStereo | kSosFlagPitch);
  EXPECT_EQ(MovieStartRecord().dwSamplePitchAdd, 0x8000u);
  EXPECT_EQ(MovieStartRecord().wChannel, kSosChannelStereo);
  EXPECT_EQ(MovieStartRecord().wSampleID, kMovieSampleId);
  EXPECT_EQ(SetMovieVolume(0x9000), 0x7FFFu);
  ASSERT_EQ(SetupMovieAudio(100, false, 22050, false, false), 1);
  EXPECT_EQ(MovieStartRecord().wSampleFlags, kSosFlag8Bit) << "0x9000 is full volume";
  EXPECT_EQ(MovieStartRecord().wVolume, 0x7FFFu);
  EXPECT_EQ(SetMovieVolume(0x1000), 0x7FFFu);
  ASSERT_EQ(SetupMovieAudio(100, false, 22050, false, false), 1);
  EXPECT_EQ(MovieStartRecord().wSampleFlags, kSosFlag8Bit | kSosFlagVolume);
  EXPECT_EQ(MovieStartRecord().wVolume, 0x1000u);
  EXPECT_EQ(MovieStartRecord().wChannel, kSosChannelMono);
  SetMovieVolume(0x7FFF);
}

TEST_F(MovieAudioTest, MonoCardPlaysStereoAsMonoAtTwiceTheRate) {
  SosCapabilities caps{};
  caps.wDeviceID = 0xE018;
  caps.wChannels = 0;
  caps.wBitsPerSample = 16;
  SosTestSetCaps(0xE018, caps);
  StartWithCard();
  ASSERT_EQ(SetupMovieAudio(100, true, 11025, true, false), 1);
  EXPECT_EQ(MovieStartRecord().wSampleFlags, kSosFlag16Bit);
  EXPECT_EQ(MovieStartRecord().wChannel, kSosChannelMono);
  EXPECT_EQ(MovieStartRecord().wSampleFlags & kSosFlagPitch, 0u) << "22050 needs no step";
}

TEST_F(MovieAudioTest, SilenceBytes) {
  StartWithCard();
  for (bool sixteen : {true, false}) {
    ASSERT_EQ(SetupMovieAudio(100, false, 22050, sixteen, false), 1);
    ASSERT_TRUE(QueueMovieAudio(nullptr, 0, 8));
    MovieAudioStep();
    const uint8_t* p = MovieStartRecord().lpSamplePtr;
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], sixteen ? 0 : 0x80);
    StopMovieSample();
  }
}

// The whole path: what the driver played equals the queued pieces, with no gap or repeat,
// and no frame is dropped at an exact rate.
TEST_F(MovieAudioTest, PlayedSoundEqualsTheQueuedPieces) {
  StartWithCard();
  MovieWriter w;
  std::vector<int16_t> all = SoundMovie(w, 20, 4, true);
  gMemoryMovie = {w.Bytes(), 0};
  EXPECT_EQ(PlayMovie(0, -1, -1, 0), 0);
  uint32_t shown = 0, dropped = 9;
  GetMovieFrameCounts(&shown, &dropped);
  EXPECT_EQ(shown, 20u);
  EXPECT_EQ(dropped, 0u);
  Run(500);
  EXPECT_TRUE(PlayedExactly(PlayedFromStart(), all));
  // The start record pointed into the sound buffer: freed with it.
  FreeMovieBuffers();
  EXPECT_EQ(MovieStartRecord().lpSamplePtr, nullptr);
  EXPECT_EQ(MovieStartRecord().dwSampleSize, 0u);
}

TEST_F(MovieAudioTest, OtherTrackIsNotQueuedAndNotDue) {
  StartWithCard();
  MovieWriter w;
  SoundMovie(w, 6, 2, true, 22050, 2);
  gMemoryMovie = {w.Bytes(), 0};
  EXPECT_EQ(PlayMovie(0, -1, -1, 0), 0);
  Run(300);
  std::vector<int16_t> played = SosTakeCapturedOutput();
  for (int16_t s : played) ASSERT_EQ(s, 0);
}

int gSlowShows = 0;
void SlowShowHook(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t left,
                  uint32_t top, uint32_t width, uint32_t n, uint32_t x, uint32_t y) {
  ShowMovieFrameDefault(buf, rowBytes, lines, left, top, width, n, x, y);
  ++gSlowShows;
  // A period and a little more passes while the frame is drawn; the timer interrupts go on
  // meanwhile.
  for (int ms = 0; ms < 80000 * 1000 / int(kMovieTimerRate) + 4; ms += 2) {
    AdvanceClockMs(2);
    SosTimerPump();
  }
}

TEST_F(MovieAudioTest, SlowFramesAreDropped) {
  MovieWriter w;
  SoundMovie(w, 20, 2, true);
  gSlowShows = 0;
  SetMovieShowHook(SlowShowHook);
  gMemoryMovie = {w.Bytes(), 0};
  EXPECT_EQ(PlayMovie(0, -1, -1, 0), 0);
  SetMovieShowHook(nullptr);
  uint32_t shown = 0, dropped = 0;
  GetMovieFrameCounts(&shown, &dropped);
  EXPECT_EQ(shown, 20u);
  EXPECT_GT(dropped, 0u);
  EXPECT_EQ(uint32_t(gSlowShows) + dropped, 20u);
}

TEST_F(MovieAudioTest, NoDriverMakesNoKitCall) {
  StartWithCard();
  ClearMovieSoundDriver();
  // Any sample start would fail loudly.
  SosTestFailCall(SosCall::DIGIStartSample, kSosUnknownError);
  MovieWriter w;
  SoundMovie(w, 10, 2, true);
  gMemoryMovie = {w.Bytes(), 0};
  uint64_t start = ClockNowNs();
  EXPECT_EQ(PlayMovie(0, -1, -1, 0), 0);
  double period = 80000.0 / kMovieTimerRate;
  EXPECT_NEAR(double(ClockNowNs() - start) / 1e9, 10 * period, 1.5 * period);
  EXPECT_EQ(MovieStartRecord().lpSamplePtr, nullptr);
  SosTestFailCall(SosCall::DIGIStartSample, 0);
}

// A movie whose sound runs for an hour on the simulated clock: a piece of a tenth of a second
// queued and a frame step each tenth, the driver's timer between. The heap stays where the
// first minute left it.
TEST_F(MovieAudioTest, AnHourOfSoundKeepsTheMemoryBounded) {
  StartWithCard();
  SosCaptureOutput(false);
  const uint32_t piece = 2 * 2205;  // 16-bit mono
  ASSERT_EQ(SetupMovieAudio(4 * piece, false, 22050, true, false), 1);
  std::vector<uint8_t> data(piece);
  for (uint32_t i = 0; i < piece; ++i) data[i] = uint8_t(i * 7);
  ASSERT_TRUE(QueueMovieAudio(data.data(), piece, piece));
  auto play = [&](int minutes) {
    for (int step = 0; step < minutes * 600; ++step) {
      ASSERT_TRUE(QueueMovieAudio(data.data(), piece, piece));
      MovieAudioStep();
      for (int i = 0; i < 4; ++i) {
        AdvanceClockMs(25);
        SosTimerPump();
      }
    }
  };
  play(1);
  size_t firstMinute = HeapBytesInUse();
  play(59);
  EXPECT_LE(HeapBytesInUse(), firstMinute + 4096) << "after the first minute: " << firstMinute;
  StopMovieSample();
}

TEST_F(MovieAudioTest, RefusedStartIsTriedAgainAndFullQueueDrops) {
  StartWithCard();
  ASSERT_EQ(SetupMovieAudio(8 * 70, false, 22050, true, false), 1);
  std::vector<uint8_t> data(8, 1);
  for (int i = 0; i < 70; ++i) QueueMovieAudio(data.data(), 8, 8);
  SosTestFailCall(SosCall::DIGIStartSample, kSosUnknownError, 0, 1);
  MovieAudioStep();  // refused
  uint8_t* first = MovieStartRecord().lpSamplePtr;
  EXPECT_EQ(MovieAudioPlayed(MovieSoundDriver()), 0u);
  MovieAudioStep();  // tried again: the sample starts and the callback hands on the pieces
  EXPECT_GT(MovieStartRecord().lpSamplePtr, first);
  StopMovieSample();
}

}  // namespace
