// The movie encoder: lossless round trips through the player's decoders in search mode, the
// forced mode's codings, and coverage movies that use every block opcode and layout and both
// offset codings, played through the player with fixed frame checksums.
#include <gtest/gtest.h>

#include <string>

#include "engine/crc32.h"
#include "platform/display.h"
#include "platform/vga.h"
#include "tests/media/movie_coding_fixture.h"
#include "tests/media/movie_fixture.h"

namespace {

// The three frame codings that round-trip through the decoders.
enum class Coding { kBlocks, kOffsets, kChanged };

struct RoundTrip {
  const char* what;
  Coding coding;
  uint32_t fields;
  bool sixteen;
};

TEST(MovieEncoder, SearchModeIsLossless) {
  const RoundTrip cases[] = {
      {"8-bit block frames", Coding::kBlocks, 1, false},
      {"16-bit block frames", Coding::kBlocks, 1, true},
      {"offset frames", Coding::kOffsets, 1, false},
      {"offset frames, two fields", Coding::kOffsets, 2, false},
      {"changed-offset frames", Coding::kChanged, 1, false},
      {"changed-offset frames, two fields", Coding::kChanged, 2, false},
      {"16-bit offset frames", Coding::kOffsets, 1, true},
      {"16-bit changed-offset frames, two fields", Coding::kChanged, 2, true},
  };
  const uint32_t cols = 12, rows = 6;
  for (const RoundTrip& c : cases) {
    // Each case builds its own frames, encoder and decoder state, so the cases never share
    // buffers.
    auto frames = SyntheticFrames(cols, rows, c.fields, c.sixteen, 6, 47);
    MovieVideoEncoder enc(cols, rows, c.fields, c.sixteen);
    DecoderBuffers dec(cols, rows, c.fields, c.sixteen);
    MovieRegion all{0, 0, uint16_t(cols), uint16_t(rows)};
    size_t bytes = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
      // Odd frames pass swap as true. The same flag goes to the encoder and the decoder, so their
      // buffer roles stay in step.
      bool swap = f % 2 == 1;
      bool ok = false;
      switch (c.coding) {
        case Coding::kBlocks: {
          MovieBlockFrameCode code = enc.Blocks(frames[f], all, swap);
          bytes += code.data.size();
          ok = dec.Blocks(code, all, swap);
          break;
        }
        case Coding::kOffsets: {
          std::vector<uint8_t> data = enc.Offsets(frames[f], all, swap);
          bytes += data.size();
          ok = dec.Offsets(data, all, swap);
          break;
        }
        case Coding::kChanged: {
          // Enabled for frame 3 only, so one frame of each changed-offset case is coded with it
          // and the frames after it must still decode exactly.
          enc.SetZeroWords(f == 3);
          MovieChangedOffsetCode code = enc.ChangedOffsets(frames[f], all, false);
          // Only the raw part is added to bytes for this coding.
          bytes += code.raw.size();
          ok = dec.Changed(code, all, false);
          break;
        }
      }
      ASSERT_TRUE(ok) << c.what << " frame " << f;
      // The decoder must reproduce the frame exactly, and the encoder's own copy must match too.
      // Any drift between the two would show up in later frames that copy from earlier ones.
      ASSERT_TRUE(dec.Current() == frames[f]) << c.what << " frame " << f;
      ASSERT_TRUE(enc.Current() == frames[f]) << c.what << " frame " << f;
    }
    // The block coding is worth having: well below the raw pixels.
    if (c.coding == Coding::kBlocks) {
      // Summed over all frames, the block coding must use less than half of the raw pixel bytes.
      EXPECT_LT(bytes, frames.size() * frames[0].size() / 2) << c.what;
    }
  }
}

TEST(MovieEncoder, OutputDependsOnlyOnTheFrames) {
  auto frames = SyntheticFrames(8, 4, 1, false, 3, 5);
  std::vector<uint8_t> a, b;
  // Two fresh encoders fed the same frames must emit byte-identical maps and data.
  for (std::vector<uint8_t>* out : {&a, &b}) {
    MovieVideoEncoder enc(8, 4);
    for (const auto& f : frames) {
      MovieBlockFrameCode code = enc.Blocks(f, {0, 0, 8, 4}, true);
      out->insert(out->end(), code.map.begin(), code.map.end());
      out->insert(out->end(), code.data.begin(), code.data.end());
    }
  }
  EXPECT_EQ(a, b);
}

TEST(MovieEncoder, ForcedModeRefusesACodingThatCannotGiveTheBlock) {
  MovieVideoEncoder enc(2, 1);
  // Two 8-bit blocks side by side: 16 bytes per line, 8 lines.
  std::vector<uint8_t> frame(16 * 8, 3);
  frame[0] = 4;  // two colours in the left block
  MovieBlockFrameCode code;
  std::string error;
  EXPECT_FALSE(enc.BlocksForced(frame, {0, 0, 2, 1}, false, {{14, 0, -1, 0}, {14, 0, -1, 0}},
                                &code, &error));
  EXPECT_NE(error.find("opcode 14"), std::string::npos) << error;
  // A one-choice list for a two-block region is refused as well.
  EXPECT_FALSE(enc.BlocksForced(frame, {0, 0, 2, 1}, false, {{14, 0, -1, 0}}, &code, &error));
  EXPECT_TRUE(enc.BlocksForced(frame, {0, 0, 2, 1}, false, {{7, 0, -1, 0}, {14, 0, -1, 0}},
                               &code, &error))
      << error;
  // Map E7h puts opcode 7 in the low nibble for the left block. The 11 data bytes are 2 colours
  // plus 8 row bytes, the line form, and 1 fill byte.
  EXPECT_EQ(code.map, std::vector<uint8_t>{0xE7});
  EXPECT_EQ(code.data.size(), 11u);
}

// ---- coverage movies ----

std::vector<std::vector<uint8_t>>* gExpected = nullptr;
// Counts every shown frame, including any past the expected list, so tests can compare it with the
// frame count.
size_t gShownAt = 0;
// Cleared by any mismatch, and reset by PlayChecked before each play.
bool gAllMatched = true;
// One CRC for each display present while the observer is set.
std::vector<uint32_t> gCrcs;

// Checks the player's current buffer against the frame the encoder was given, then shows it.
void CheckingShowHook(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t left,
                      uint32_t top, uint32_t width, uint32_t n, uint32_t x, uint32_t y) {
  // The comparison runs before the default show, against the whole current buffer. A size mismatch
  // also counts as a difference.
  if (gExpected && gShownAt < gExpected->size()) {
    const std::vector<uint8_t>& want = (*gExpected)[gShownAt];
    if (want.size() != MovieVideo.BufferSize ||
        std::memcmp(want.data(), MovieVideo.Current, want.size()) != 0)
      gAllMatched = false;
  }
  ++gShownAt;
  ShowMovieFrameDefault(buf, rowBytes, lines, left, top, width, n, x, y);
}
int PresentingPoll() {
  DisplayPresentNow();
  return 0;
}
// CRC-32 of the presented RGB frame with a starting value of 0, one entry per present.
void RecordCrc() {
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  gCrcs.push_back(Crc32Update(0, rgb.data(), int32_t(rgb.size())));
}

class CoverageMovie : public MovieTest {
 protected:
  // Removes the hooks and clears gExpected before the base teardown, so no later test calls into
  // this fixture's globals or a dead frame list.
  void TearDown() override {
    SetMovieShowHook(nullptr);
    SetDisplayPresentObserver(nullptr);
    gExpected = nullptr;
    MovieTest::TearDown();
  }
  // Plays the movie; the CRC of every shown frame.
  std::vector<uint32_t> PlayChecked(const std::vector<uint8_t>& bytes,
                                    std::vector<std::vector<uint8_t>>* expected) {
    gExpected = expected;
    gShownAt = 0;
    gAllMatched = true;
    gCrcs.clear();
    SetMovieShowHook(CheckingShowHook);
    SetMoviePoll(PresentingPoll);  // the present after each frame, as the game's poll makes
    SetDisplayPresentObserver(RecordCrc);
    EXPECT_EQ(Play(bytes), 0);
    // The observer is removed before returning, so presents made after the play add no CRCs.
    SetDisplayPresentObserver(nullptr);
    return gCrcs;
  }
};

TEST_F(CoverageMovie, EightBitBlockOpcodes) {
  std::vector<std::vector<uint8_t>> frames;
  MovieCodings codings;
  std::vector<uint8_t> movie = Cov8Movie(&frames, &codings);
  std::vector<uint32_t> crcs = PlayChecked(movie, &frames);
  EXPECT_TRUE(gAllMatched) << "the player's buffer differs from the frame given";
  // The encoder must have used every opcode and form the 8-bit block coding offers, and at least
  // one skip run.
  for (const MovieBlockChoice& c : AllCodings(false))
    EXPECT_TRUE(codings.blocks.count({c.op, c.form})) << "opcode " << c.op << " form " << c.form;
  EXPECT_TRUE(codings.skipRuns);
  // The presents after each frame.
  EXPECT_EQ(crcs, (std::vector<uint32_t>{0xb59b56a0u, 0x3a2688b9u, 0xbe310e7fu, 0xa1eab8b4u, 0x946e796du, 0xd17c8aeau}));
}

TEST_F(CoverageMovie, EightBitBlockOpcodesOnAlternateLines) {
  std::vector<std::vector<uint8_t>> frames;
  MovieCodings codings;
  std::vector<uint8_t> movie = Cov8Movie(&frames, &codings);
  // The same movie played with screen flags 1. There is no frame list, so only the CRCs are
  // checked; the flags are reset straight after the play.
  SetMovieScreenFlags(1);
  std::vector<uint32_t> crcs = PlayChecked(movie, nullptr);
  SetMovieScreenFlags(0);
  for (const MovieBlockChoice& c : AllCodings(false))
    EXPECT_TRUE(codings.blocks.count({c.op, c.form})) << "opcode " << c.op << " form " << c.form;
  // The presents after each frame.
  EXPECT_EQ(crcs, (std::vector<uint32_t>{0x7c75f3e5u, 0x3614ea19u, 0xed5a70c6u, 0xb58345ceu, 0xe474581eu, 0x7ad3e8cbu}));
}

TEST_F(CoverageMovie, SixteenBitBlockOpcodes) {
  std::vector<std::vector<uint8_t>> frames;
  MovieCodings codings;
  std::vector<uint8_t> movie = Cov16Movie(&frames, &codings);
  std::vector<uint32_t> crcs = PlayChecked(movie, &frames);
  EXPECT_TRUE(gAllMatched) << "the player's buffer differs from the frame given";
  // Exactly one show per encoded frame.
  EXPECT_EQ(gShownAt, frames.size());
  EXPECT_EQ(VgaCurrentMode(), 0x110);
  for (const MovieBlockChoice& c : AllCodings(true))
    EXPECT_TRUE(codings.blocks.count({c.op, c.form})) << "opcode " << c.op << " form " << c.form;
  // The presents after each frame.
  EXPECT_EQ(crcs, (std::vector<uint32_t>{0x3e2786e3u, 0x41f4ef33u, 0x78b14108u, 0xca3df104u}));
}

// "covoff": offset and changed-offset frames with two fields; every entry kind.
TEST_F(CoverageMovie, OffsetCodings) {
  std::vector<std::vector<uint8_t>> frames;
  MovieCodings codings;
  std::vector<uint8_t> movie = CovOffMovie(&frames, false, &codings);
  std::vector<uint32_t> crcs = PlayChecked(movie, &frames);
  EXPECT_TRUE(gAllMatched) << "the player's buffer differs from the frame given";
  EXPECT_EQ(gShownAt, 3u);
  // Both plain and changed-offset frames must have used each of the three entry kinds at least
  // once.
  for (int changed = 0; changed < 2; ++changed)
    for (int kind = 0; kind < 3; ++kind)
      EXPECT_GT(codings.offsetEntries[changed][kind], 0u) << changed << " " << kind;
  // The presents after each frame.
  EXPECT_EQ(crcs, (std::vector<uint32_t>{0x77988ba1u, 0x7b277d9cu, 0x8a6fcd61u, 0xed428e3eu, 0xc0d6c75bu, 0xfd4da246u}));
}

TEST_F(CoverageMovie, SixteenBitOffsetCodings) {
  std::vector<std::vector<uint8_t>> frames;
  MovieCodings codings;
  std::vector<uint8_t> movie = CovOffMovie(&frames, true, &codings);
  std::vector<uint32_t> crcs = PlayChecked(movie, &frames);
  EXPECT_TRUE(gAllMatched) << "the player's buffer differs from the frame given";
  // Three frames shown, as in the 8-bit offset movie, with the same entry-kind coverage required.
  EXPECT_EQ(gShownAt, 3u);
  for (int changed = 0; changed < 2; ++changed)
    for (int kind = 0; kind < 3; ++kind)
      EXPECT_GT(codings.offsetEntries[changed][kind], 0u) << changed << " " << kind;
  // The presents after each frame.
  EXPECT_EQ(crcs, (std::vector<uint32_t>{0x39215bf8u, 0x56d9cab0u, 0xe0032e8eu, 0x30dd8948u,
                                          0x1cfebfa2u, 0x43ae6ac7u}));
}

}  // namespace
