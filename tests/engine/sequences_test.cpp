/*
 * Tests the sequence table. WriteFile builds a file from per-sequence frame lists with
 * BuildSequenceFile, then patches sequence 3's index entry so it points past the end.
 * SequencesInit reads the file, SequenceFrameCount gives a sequence's frame count, and
 * GetSequenceFrame returns one frame's entries and two origin values. A sequence that is too big
 * or malformed is dropped, and the others still load. TearDown calls SequencesShutdown, so each
 * test starts with no table.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/sequences.h"
#include "tests/support/harness.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/wad_writer.h"

namespace {
class Sequences : public ScratchDirTest {
 protected:
  void TearDown() override {
    SequencesShutdown();
    ScratchDirTest::TearDown();
  }
  // Sequence 1: three frames (the middle one empty); 2: too big for the table; 3: its offset
  // points past the file; 4: one frame.
  static void WriteFile() {
    std::vector<std::vector<SequenceFrameDesign>> seqs(5);
    // Each entry is {sprite, x, y}. Sequence 1 has frame 0 with two entries, frame 1 empty, and
    // frame 2 with one entry.
    seqs[1] = {{{0x10002, 330, 250}, {0x10003, 300, 240}}, {}, {{0x10004, 320, 240}}};
    SequenceFrameDesign big(255, SequenceEntryDesign{0x10001, 320, 240});
    seqs[2].assign(200, big);  // 200 x (1 + 255 x 8) bytes: over 250,000
    seqs[3] = {{{0x10001, 1, 2}}};
    seqs[4] = {{{0x10005, -7, 9}}};
    std::vector<uint8_t> file = BuildSequenceFile(seqs);
    // Bytes 0..3 hold the index offset, which is 4 here, so the index starts at byte 4. Sequence
    // i's entry is at 4 + 4i, which is byte 16 for sequence 3.
    const size_t entry3 = 4 + 4 * 3;
    uint32_t past = uint32_t(file.size()) + 100;
    // Writes the offset little-endian, low byte first.
    for (int i = 0; i < 4; ++i) file[entry3 + size_t(i)] = uint8_t(past >> (8 * i));
    ASSERT_TRUE(WriteFileBytes(kSequenceFileName, file));
  }
};

TEST_F(Sequences, FramesOfALoadedSequence) {
  WriteFile();
  ASSERT_EQ(SequencesInit(), 0);
  EXPECT_EQ(SequenceFrameCount(1), 3);
  int count = -1, ox = 0, oy = 0;
  const SequenceEntry* e = nullptr;
  ASSERT_EQ(GetSequenceFrame(1, 0, &count, &e, &ox, &oy), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(e[0].sprite, 0x10002u);
  EXPECT_EQ(e[0].x, 330);
  EXPECT_EQ(e[1].y, 240);
  // The origins are not taken from the first entry's (330, 250).
  EXPECT_EQ(ox, 320);
  EXPECT_EQ(oy, 240);
  EXPECT_EQ(GetSequenceFrame(1, 1, &count, &e, &ox, &oy), 0);  // an empty frame is valid
  EXPECT_EQ(count, 0);
  // Null origin pointers are accepted when only the entries are wanted.
  EXPECT_EQ(GetSequenceFrame(1, 2, &count, &e, nullptr, nullptr), 0);
  EXPECT_EQ(e[0].sprite, 0x10004u);
}

TEST_F(Sequences, OutOfRangeRequestsGiveOneAndZeroedOutputs) {
  WriteFile();
  SequencesInit();
  struct Case {
    SequenceId sequence;
    int frame;
  };
  // The cases are sequence 0, sequence 649, sequence -1, frame 3 of a three-frame sequence, frame
  // -1, and sequence 5, which is past the five written (0..4).
  const Case cases[] = {{0, 0}, {649, 0}, {-1, 0}, {1, 3}, {1, -1}, {5, 0}};
  for (const Case& c : cases) {
    // The outputs are preset to nonzero values, so the test can see GetSequenceFrame clear them on
    // failure.
    int count = 9, ox = 9, oy = 9;
    // Any pointer other than null works here. It only has to differ from the null value the call
    // is expected to store.
    const SequenceEntry* e = reinterpret_cast<const SequenceEntry*>(&count);
    EXPECT_EQ(GetSequenceFrame(c.sequence, c.frame, &count, &e, &ox, &oy), 1) << c.sequence << "/" << c.frame;
    EXPECT_EQ(count, 0);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(ox, 0);
    EXPECT_EQ(oy, 0);
  }
  EXPECT_EQ(SequenceFrameCount(0), 0);
  EXPECT_EQ(SequenceFrameCount(649), 0);
}

TEST_F(Sequences, OversizedAndMalformedSequencesAreDroppedAlone) {
  WriteFile();
  SequencesInit();
  EXPECT_EQ(SequenceFrameCount(2), 0);
  EXPECT_EQ(SequenceFrameCount(3), 0);
  // Sequence 4 survives its neighbours being dropped. It keeps its negative x of -7.
  EXPECT_EQ(SequenceFrameCount(4), 1);
  int count;
  const SequenceEntry* e;
  ASSERT_EQ(GetSequenceFrame(4, 0, &count, &e, nullptr, nullptr), 0);
  EXPECT_EQ(e[0].x, -7);
}

TEST_F(Sequences, NoTableMeansNoSequences) {
  WriteFile();
  // ReadSequenceFile is called without SequencesInit. It reports 1 and leaves every sequence with
  // no frames.
  EXPECT_EQ(ReadSequenceFile(kSequenceFileName), 1);
  EXPECT_EQ(SequenceFrameCount(1), 0);
  EXPECT_EQ(ReturnZero(1, 1), 0);
}

TEST_F(Sequences, AFileCutShortKeepsOnlyWhatItHolds) {
  std::vector<std::vector<SequenceFrameDesign>> seqs(3);
  seqs[1] = {{{0x10001, 320, 240}}};
  seqs[2] = {{{0x10002, 320, 240}}, {{0x10003, 320, 240}}};
  const std::vector<uint8_t> whole = BuildSequenceFile(seqs);
  struct Case {
    const char* what;
    // The file is cut to this many bytes before the index offset is rewritten.
    size_t length;     // bytes kept
    uint32_t indexAt;  // the index offset stored at byte 0
    int frames1, frames2;
  };
  const Case cases[] = {
      {"whole", whole.size(), 4, 1, 2},
      {"the last frame's entry cut", whole.size() - 3, 4, 1, 0},
      {"the last frame's count cut", whole.size() - 9, 4, 1, 0},
      {"an index past the end", whole.size(), uint32_t(whole.size()) - 8, 0, 0},
      {"four bytes", 4, 4, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file(whole.begin(), whole.begin() + std::ptrdiff_t(c.length));
    // Overwrites bytes 0..3 with the case's index offset, little-endian.
    for (int i = 0; i < 4; ++i) file[size_t(i)] = uint8_t(c.indexAt >> (8 * i));
    ASSERT_TRUE(WriteFileBytes(kSequenceFileName, file));
    // Init succeeds even on a cut file. Only the sequences whose data is missing come out with
    // zero frames.
    ASSERT_EQ(SequencesInit(), 0);
    EXPECT_EQ(SequenceFrameCount(1), c.frames1) << c.what;
    EXPECT_EQ(SequenceFrameCount(2), c.frames2) << c.what;
    // Shuts down so the next case loads its own file into an empty table.
    SequencesShutdown();
  }
}
}  // namespace
