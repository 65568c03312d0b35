// The movie player's file format and driver loop: header checks, the record dispatch, the
// poll loop, the frame clock and the refusal of records that do not hold what they state.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/vga.h"
#include "tests/media/movie_fixture.h"

namespace {

// Builds a movie through the fixture's writer: the opening records, `frames` test frames (two by
// default), then the closing records. Several tests patch its bytes at fixed offsets, so they rely
// on the layout this writer produces.
std::vector<uint8_t> SimpleMovie(int frames = 2) {
  MovieWriter w;
  BeginTestMovie(w);
  for (int i = 0; i < frames; ++i) TestFrame(w);
  EndTestMovie(w);
  return w.Bytes();
}

// Writes little-endian: 0x1134 puts 0x34 at `at` and 0x11 at `at + 1`. There is no bounds check,
// so the caller keeps `at + 1` inside the vector.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}

TEST_F(MovieTest, PlaysAWholeMovie) {
  EXPECT_EQ(Play(SimpleMovie(3)), 0);
  // `dropped` starts at 9, so the later check for 0 shows that GetMovieFrameCounts really wrote
  // it.
  uint32_t shown = 0, dropped = 9;
  GetMovieFrameCounts(&shown, &dropped);
  EXPECT_EQ(shown, 3u);
  EXPECT_EQ(dropped, 0u);
}

TEST_F(MovieTest, HeaderChecks) {
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
    int expected;
  } cases[] = {
      {"check word 0x1134", 24, 0x1134, -8},
      {"header size 27", 20, 27, -8},
      {"signature", 0, 0x5858, -8},
  };
  // Each case patches one 16-bit field of a fresh movie, so that field is the only difference from
  // a movie that prepares.
  for (const Case& c : cases) {
    std::vector<uint8_t> m = SimpleMovie();
    Put16(m, c.at, c.value);
    Load(m);
    EXPECT_EQ(PrepMovie(0, -1, -1, 0), c.expected) << c.what;
  }
  // Two words change together in this case, so it stands outside the single-field table.
  std::vector<uint8_t> m = SimpleMovie();
  Put16(m, 22, 0x0101);
  Put16(m, 24, 0x1132);
  Load(m);
  EXPECT_EQ(PrepMovie(0, -1, -1, 0), -8) << "version 0x0101";
  // Twenty bytes stop short of the 26-byte header that the chunk offsets in
  // RecordLongerThanItsChunk start after.
  Load(std::vector<uint8_t>(m.begin(), m.begin() + 20));
  EXPECT_EQ(PrepMovie(0, -1, -1, 0), -8) << "short file";
}

TEST_F(MovieTest, MissingChunkHeaderAfterTheLastChunkGivesIoError) {
  std::vector<uint8_t> m = SimpleMovie();
  // Dropping the last four bytes loses the chunk header expected after the final chunk. Play
  // reports -2, an I/O error, and not -8.
  m.resize(m.size() - 4);
  EXPECT_EQ(Play(m), -2);
  // A chunk that fails to read in the middle.
  m = SimpleMovie(4);
  // Halving a four-frame movie cuts a chunk part-way, and that short read is also -2.
  m.resize(m.size() / 2);
  EXPECT_EQ(Play(m), -2);
}

TEST_F(MovieTest, ErrorTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {
      {27, "Movie aborted with special code"},
      {2, "Movie aborted with special code"},
      {1, "Movie aborted"},
      {0, "Movie completed normally"},
      {-1, "Movie completed normally"},
      {-2, "File I/O error or Unable to allocate I/O buffers"},
      {-3, "Unable to create timer"},
      {-4, "Unable to allocate sound buffers"},
      {-5, "Unable to allocate video buffers"},
      {-6, "Insufficient screen resolution for movie"},
      {-7, "Unable to setup graphics mode used by movie"},
      {-8, "Invalid movie file"},
      {-9, "Incorrect screen color mode"},
      {-10, "StepMovie() without PrepMovie()"},
      {-11, "Unknown movie error code"},
      {-12, "Unknown movie error code"},
  };
  // Every code above 1 shares the special-code text, 0 and -1 both read as a normal end, and
  // anything below -10 falls to the unknown text.
  for (const Case& c : cases) EXPECT_STREQ(MovieErrorText(c.code), c.text) << c.code;
}

TEST_F(MovieTest, StepWithoutPrepAndStopOverAPreparedMovie) {
  EXPECT_EQ(StepMovie(), -10);
  Load(SimpleMovie(3));
  ASSERT_EQ(PrepMovie(0, -1, -1, 0), 0);
  EXPECT_EQ(StepMovie(), 0);
  // After StopMovie the player is back to unprepared, so stepping again gives -10.
  StopMovie();
  EXPECT_EQ(StepMovie(), -10);
  // A second PrepMovie over a prepared one ends the first cleanly.
  Load(SimpleMovie(3));
  ASSERT_EQ(PrepMovie(0, -1, -1, 0), 0);
  EXPECT_EQ(StepMovie(), 0);
  // A second PrepMovie replaces the running movie. The one-frame movie then steps once with 0 and
  // ends with -1, which is normal completion.
  Load(SimpleMovie(1));
  ASSERT_EQ(PrepMovie(0, -1, -1, 0), 0);
  EXPECT_EQ(StepMovie(), 0);
  EXPECT_EQ(StepMovie(), -1);
}

TEST_F(MovieTest, LaterOpcodesAreSkippedAndOldBlockFramesRefused) {
  MovieWriter w;
  BeginTestMovie(w);
  w.BeginChunk();
  // Opcodes 18 and 255 are beyond the ones the player acts on. It skips them by their length, and
  // the movie still ends with 0.
  w.Record(18, 0, {1, 2, 3});
  w.Record(255, 7, {});
  w.KeepBlockFrame(0, 0, 40, 25, false);
  w.ShowFrame(0, 0);
  w.EndOfChunk();
  EndTestMovie(w);
  EXPECT_EQ(Play(w.Bytes()), 0);

  MovieWriter old;
  BeginTestMovie(old);
  old.BeginChunk();
  // The trailing 2 writes the block frame in an older record version, and the player refuses that
  // version as an invalid file.
  old.KeepBlockFrame(0, 0, 40, 25, false, 2);
  old.ShowFrame(0, 0);
  old.EndOfChunk();
  EndTestMovie(old);
  EXPECT_EQ(Play(old.Bytes()), -8);
}

// Sixteen-bit block frames are refused while screen flags are set.
TEST_F(MovieTest, SixteenBitBlockFrameWithScreenFlags) {
  // Flags 1 is set before the screen is described and stays set for both plays.
  SetMovieScreenFlags(1);
  MovieWriter w;
  w.BeginChunk();
  w.VideoBuffers(2, 2, 1, 1);
  w.EndOfChunk();
  EndTestMovie(w);
  // The fit test needs a 15-bit screen: describe one by hand.
  std::vector<uint8_t> memory(640 * 480 * 2);
  // A 640x480 screen with 1280-byte lines, two bytes per pixel, backed by `memory`. The vector
  // must outlive both plays.
  DescribeMovieScreenBanked(640, 480, 1280, 0, memory.data(), uint32_t(memory.size()), 0,
                            nullptr, 1, memory.size());
  Load(w.Bytes());
  ASSERT_EQ(PrepMovie(0, -1, -1, 0), 0);
  // -1, the movie's normal end, shows that the 16-bit buffers passed the fit test on this screen.
  EXPECT_EQ(StepMovie(), -1);  // the buffers fit
  MovieWriter v;
  v.BeginChunk();
  v.VideoBuffers(2, 2, 1, 1);
  v.KeepBlockFrame(0, 0, 2, 2, false);
  v.EndOfChunk();
  EndTestMovie(v);
  DescribeMovieScreenBanked(640, 480, 1280, 0, memory.data(), uint32_t(memory.size()), 0,
                            nullptr, 1, memory.size());
  // The same screen and flags, but with a 16-bit block frame added: the frame is refused as an
  // invalid file.
  EXPECT_EQ(Play(v.Bytes()), -8);
}

TEST_F(MovieTest, ScreenModeIsSetOnceAndAgainAfterReset) {
  MovieWriter w;
  w.BeginChunk();
  // The same mode is asked for in both chunks. The second chunk ends with End rather than
  // EndOfChunk.
  w.ScreenMode(0x101);
  w.VideoBuffers(2, 2);
  w.EndOfChunk();
  w.BeginChunk();
  w.ScreenMode(0x101);
  w.End();
  ASSERT_EQ(Play(w.Bytes()), 0);
  EXPECT_EQ(VgaCurrentMode(), 0x101);
  // Mark the video memory: setting the mode again would clear it.
  uint8_t* window = MovieScreen.WindowBase;
  // The byte survives the second play only if the mode was not set again. Setting it would clear
  // the window.
  window[5] = 77;
  ASSERT_EQ(Play(w.Bytes()), 0);
  EXPECT_EQ(window[5], 77) << "the same code set the mode again";
  // After the reset the VGA is back in mode 3 and the code is forgotten, so the next play sets
  // 0x101 again.
  ResetMovieScreen();
  EXPECT_EQ(VgaCurrentMode(), 3);
  ASSERT_EQ(Play(w.Bytes()), 0);
  EXPECT_EQ(VgaCurrentMode(), 0x101);
}

TEST_F(MovieTest, ScreenFlagsAddTheDoubleScanRequest) {
  struct Case {
    uint32_t flags;
    int16_t expected;
  } cases[] = {{1, int16_t(0x8101)}, {2, int16_t(0x8101)}, {5, 0x101}, {0, 0x101}};
  for (const Case& c : cases) {
    // Forgetting the mode in each case makes every play set it, so gMovieModeCode is written anew
    // each time.
    ForgetMovieScreenMode();
    SetMovieScreenFlags(c.flags);
    MovieWriter w;
    w.BeginChunk();
    w.ScreenMode(0x101);
    w.End();
    EXPECT_EQ(Play(w.Bytes()), 0) << c.flags;
    EXPECT_EQ(gMovieModeCode, c.expected) << c.flags;
  }
  // The last case had already left the flags at 0, so reading 0 here shows that 3 was not stored.
  SetMovieScreenFlags(3);  // not a setting: ignored
  EXPECT_EQ(MovieScreenFlags(), 0u);
}

// Opcode 1 forgets the change map: a show record in the next chunk draws the whole frame.
TEST_F(MovieTest, EndOfChunkForgetsTheMaps) {
  MovieWriter w;
  BeginTestMovie(w, 2, 2);
  w.BeginChunk();
  w.ChangeMap({0x00, 0x00});  // a map with no bits: showing through it fails
  w.EndOfChunk();
  w.BeginChunk();
  w.KeepBlockFrame(0, 0, 2, 2, false);
  w.ShowFrame(0, 0);
  w.EndOfChunk();
  EndTestMovie(w);
  // The EndOfChunk between map and show drops the empty map, so the show draws the whole frame and
  // the movie ends with 0.
  EXPECT_EQ(Play(w.Bytes()), 0);
  MovieWriter same;
  BeginTestMovie(same, 2, 2);
  same.BeginChunk();
  same.ChangeMap({0x00, 0x00});
  same.KeepBlockFrame(0, 0, 2, 2, false);
  same.ShowFrame(0, 0);
  same.EndOfChunk();
  EndTestMovie(same);
  // With map and show in one chunk, the empty map is still in force at the show, so the show fails
  // and the movie is refused.
  EXPECT_EQ(Play(same.Bytes()), -8);
}

std::vector<int> gPollAnswers;
size_t gPollAt = 0;
// Hands out the scripted answers in order, then 0 once they run out. Each case resets both
// globals.
int ScriptedPoll() { return gPollAt < gPollAnswers.size() ? gPollAnswers[gPollAt++] : 0; }

TEST_F(MovieTest, PollResults) {
  SetMoviePoll(ScriptedPoll);
  struct Case {
    std::vector<int> answers;
    int expected;
    uint32_t shown;
  } cases[] = {
      {{-1, -1, -1, 0}, 0, 3},
      {{27}, 27, 1},
      {{0, 1}, 1, 2},
  };
  // The poll runs after each shown frame. Negative and zero answers let play go on, while a
  // positive answer ends it with that code: {27} stops after frame 1, and {0, 1} stops after frame
  // 2.
  for (const Case& c : cases) {
    gPollAnswers = c.answers;
    gPollAt = 0;
    EXPECT_EQ(Play(SimpleMovie(3)), c.expected);
    uint32_t shown = 0;
    GetMovieFrameCounts(&shown, nullptr);
    EXPECT_EQ(shown, c.shown);
  }
}

TEST_F(MovieTest, FramePeriodAndPace) {
  // The result is negative. Its magnitude, 80000, is the count used below for the period in timer
  // units.
  EXPECT_EQ(MovieFramePeriod(8380, 8), -80000);
  uint64_t start = ClockNowNs();
  ASSERT_EQ(Play(SimpleMovie(10)), 0);
  double seconds = double(ClockNowNs() - start) / 1e9;
  double period = 80000.0 / kMovieTimerRate;
  // Ten frames should take about ten periods, with one and a half periods of slack.
  EXPECT_NEAR(seconds, 10 * period, 1.5 * period);
}

TEST_F(MovieTest, RefusedTimerEventGivesTimerError) {
  // The failure is switched off again afterwards, so later tests can register timers.
  SosTimerSetRegisterFails(true);
  EXPECT_EQ(Play(SimpleMovie()), -3);
  SosTimerSetRegisterFails(false);
}

// Records that state more than they hold end the movie as an invalid file.
TEST_F(MovieTest, RefusedRecords) {
  struct Case {
    const char* what;
    uint8_t op, version;
    std::vector<uint8_t> data;
  } cases[] = {
      {"palette 250 + 7", 12, 0, [] {
         std::vector<uint8_t> d = {250, 0, 7, 0};
         d.resize(4 + 21);
         return d;
       }()},
      {"palette count longer than the record", 12, 0, {0, 0, 10, 0, 1, 2, 3}},
      {"packed palette naming more entries", 13, 0, [] {
         std::vector<uint8_t> d(32, 0);
         d[0] = 0xFF;
         return d;
       }()},
      {"gradient count 1", 11, 0, {0, 1, 5, 0, 0, 0}},
      {"second gradient count 1", 11, 0, {0, 0, 0, 10, 3, 1}},
      {"gradient past 255", 11, 0, {250, 2, 4, 0, 0, 0}},
      {"video fields 0", 5, 1, {4, 0, 4, 0, 0, 0}},
      {"video fields 256", 5, 1, {4, 0, 4, 0, 0, 1}},
      {"one block column", 5, 1, {1, 0, 4, 0, 1, 0}},
      {"no block rows", 5, 1, {4, 0, 0, 0, 1, 0}},
      {"timer record too short", 2, 0, {1, 2}},
      {"frame period above a second", 2, 0, {0x80, 0x1A, 0x06, 0x00, 3, 0}},
      {"frame header too short", 17, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    MovieWriter w;
    w.BeginChunk();
    // Each bad record follows a screen-mode record in the same chunk, so only that record can
    // cause the refusal.
    w.ScreenMode(0x101);
    // The writer must accept the data, so any refusal comes from the player and not from the
    // writer.
    ASSERT_TRUE(w.Record(c.op, c.version, c.data));
    w.EndOfChunk();
    EndTestMovie(w);
    EXPECT_EQ(Play(w.Bytes()), -8) << c.what;
  }
}

TEST_F(MovieTest, RecordLongerThanItsChunk) {
  MovieWriter w;
  BeginTestMovie(w);
  w.BeginChunk();
  w.ShowFrame(0, 0);
  w.EndOfChunk();
  EndTestMovie(w);
  std::vector<uint8_t> m = w.Bytes();
  // The show record's length field: past the header, the first chunk and its header.
  size_t firstChunk = 26 + 4 + (m[26] | m[27] << 8);
  size_t record = firstChunk + 4;
  // Byte 2 of the record must be 7, the show opcode, which proves that the offset arithmetic
  // landed on the show record.
  ASSERT_EQ(m[record + 2], 7);
  Put16(m, record, 200);
  EXPECT_EQ(Play(m), -8);
}

TEST_F(MovieTest, FitTest) {
  struct Case {
    uint16_t cols, rows, sixteen;
    int32_t x, y;
    int expected;
  } cases[] = {
      {80, 60, 0, -1, -1, 0},   // 640 x 480 fills mode 0x101
      {82, 60, 0, 0, 0, -6},    // two blocks too wide
      {80, 61, 0, 0, 0, -6},    // one block too tall
      {40, 25, 1, 0, 0, -6},    // 16-bit on an 8-bit screen
      {80, 60, 0, -50, -70, 0}, // negative positions count as 0
      {80, 59, 0, 0, 8, 0},
      {80, 59, 0, 0, 9, -6},
  };
  for (const Case& c : cases) {
    MovieWriter w;
    w.BeginChunk();
    w.ScreenMode(0x101);
    // The last argument selects 16-bit buffers, which an 8-bit 0x101 screen refuses.
    w.VideoBuffers(c.cols, c.rows, 1, c.sixteen);
    w.EndOfChunk();
    EndTestMovie(w);
    EXPECT_EQ(Play(w.Bytes(), c.x, c.y), c.expected) << c.cols << "x" << c.rows;
  }
}

TEST_F(MovieTest, OversizedVideoBuffersGiveVideoError) {
  MovieWriter w;
  w.BeginChunk();
  w.ScreenMode(0x101);
  // Buffers this large cannot be allocated, which gives the video-buffer error -5.
  w.VideoBuffers(4000, 4000, 255, 1);
  w.EndOfChunk();
  EndTestMovie(w);
  EXPECT_EQ(Play(w.Bytes()), -5);
}

}  // namespace
