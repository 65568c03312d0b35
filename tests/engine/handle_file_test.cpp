/*
 * Tests the buffered file-handle layer. Small writes gather in a per-handle buffer and reach the
 * disk when it fills, on a seek or at close, while a large write goes straight through. Tell and
 * size count bytes still in the buffer. Scrambled files store changed bytes that read back
 * correctly in pieces of any size. The number of open handles is limited, and names are matched
 * without regard to case. A failed flush is reported by FileClose, and FileCopy returns 1 on any
 * failure.
 */
#include "engine/handle_file.h"

#include <random>
#include <vector>

#include "tests/engine/data_fixture.h"

using HandleFile = ScratchDirTest;

TEST_F(HandleFile, SmallWritesJoinInTheBufferAndLargeOnesGoStraightThrough) {
  std::vector<char> piece(3000, 'x');
  int fd = FileOpen("OUT.BIN", kFileWrite);
  ASSERT_GE(fd, 0);
  struct Step {
    int32_t n;
    size_t onDisk;  // bytes the file holds after the step
    int32_t tell;
  } steps[] = {{1000, 0, 1000}, {1000, 0, 2000}, {1000, 2000, 3000}};
  for (const Step& s : steps) {
    EXPECT_EQ(FileWrite(fd, piece.data(), s.n), s.n);
    EXPECT_EQ(ReadText("OUT.BIN").size(), s.onDisk);
    EXPECT_EQ(FileTell(fd), s.tell);
  }
  EXPECT_EQ(FileSize(fd), 3000);
  EXPECT_EQ(FileClose(fd), 0);
  EXPECT_EQ(ReadText("OUT.BIN").size(), 3000u);

  fd = FileOpen("BIG.BIN", kFileWrite);
  EXPECT_EQ(FileWrite(fd, piece.data(), 3000), 3000);
  // A single write of 3000 bytes is larger than the buffer, so it is on disk at once.
  EXPECT_EQ(ReadText("BIG.BIN").size(), 3000u);  // on disk before the close
  FileClose(fd);
}

TEST_F(HandleFile, TellCountsBytesNotYetOnDisk) {
  int fd = FileOpen("T.BIN", kFileWrite);
  FileWrite(fd, "0123456789", 10);
  EXPECT_EQ(FileTell(fd), 10);
  EXPECT_EQ(ReadText("T.BIN"), "");
  FileClose(fd);
  EXPECT_EQ(ReadText("T.BIN"), "0123456789");
}

TEST_F(HandleFile, ScrambledFilesReadBackInAnyPieces) {
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::vector<uint8_t> plain(20000);
    for (auto& b : plain) b = uint8_t(rng());
    const std::vector<uint8_t> original = plain;

    int fd = FileOpen("S.GU5", kFileWrite | kFileScrambled);
    for (size_t at = 0; at < plain.size();) {
      // Random piece sizes of 1 to 5000 bytes make the scrambling carry on across write and buffer
      // boundaries.
      size_t n = std::min<size_t>(plain.size() - at, 1 + rng() % 5000);
      ASSERT_EQ(FileWrite(fd, plain.data() + at, int32_t(n)), int32_t(n));
      at += n;
    }
    ASSERT_EQ(FileClose(fd), 0);
    EXPECT_EQ(plain, original);  // the caller's bytes are never scrambled in place
    std::string stored = ReadText("S.GU5");
    ASSERT_EQ(stored.size(), plain.size());
    EXPECT_NE(std::vector<uint8_t>(stored.begin(), stored.end()), plain);

    std::vector<uint8_t> back(plain.size());
    fd = FileOpen("S.GU5", kFileRead | kFileScrambled);
    for (size_t at = 0; at < back.size();) {
      size_t n = std::min<size_t>(back.size() - at, 1 + rng() % 5000);
      ASSERT_EQ(FileRead(fd, back.data() + at, int32_t(n)), int32_t(n));
      at += n;
    }
    // A read at the end returns 0 bytes.
    EXPECT_EQ(FileRead(fd, back.data(), 1), 0);
    FileClose(fd);
    EXPECT_EQ(back, plain);
  }
}

// Files travel between machines as stored: these bytes must never change.
TEST_F(HandleFile, ScramblingMatchesTheGoldenBytes) {
  static const char kPlain[] = "Tarvelon\x00\x01\xff";
  // The plain text has eight letters, then a zero byte, 0x01 and 0xFF, which makes 11 bytes
  // without the terminator.
  const uint8_t kStored[] = {0xF3, 0x4F, 0xF8, 0x45, 0xE5, 0x4C, 0xE8, 0x4D, 0x88, 0xC2, 0x02};
  int fd = FileOpen("G.TU5", kFileWrite | kFileScrambled);
  FileWrite(fd, kPlain, 11);  // a read-only source is fine
  FileClose(fd);
  std::string stored = ReadText("G.TU5");
  EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(kStored), sizeof kStored));
}

TEST_F(HandleFile, ASixthFileIsRefused) {
  int fds[kFileSlotCount];
  for (int i = 0; i < kFileSlotCount; ++i) {
    fds[i] = FileOpen(("F" + std::to_string(i)).c_str(), kFileWrite);
    ASSERT_GE(fds[i], 0);
  }
  int before = OpenDescriptorCount();
  // The refused open leaves the descriptor count unchanged and creates no file, so the slot check
  // comes before the file is opened.
  EXPECT_EQ(FileOpen("F5", kFileWrite), -1);
  EXPECT_EQ(OpenDescriptorCount(), before);
  EXPECT_FALSE(PathExists("F5"));
  for (int fd : fds) FileClose(fd);
  // Closing the others frees slots, so the same name now opens.
  int fd = FileOpen("F5", kFileWrite);
  EXPECT_GE(fd, 0);
  FileClose(fd);
}

TEST_F(HandleFile, OpenNeedsReadOrWrite) {
  // An open needs the read or the write flag; scrambling alone returns -1.
  EXPECT_EQ(FileOpen("X", kFileScrambled), -1);
  EXPECT_EQ(FileOpen("MISSING", kFileRead), -1);
  WriteText("BOTH", "abc");
  // With both flags, the existing "BOTH" is opened without truncation, so its 3 bytes remain.
  int fd = FileOpen("both", kFileRead | kFileWrite);  // read wins: not truncated; any case
  ASSERT_GE(fd, 0);
  EXPECT_EQ(FileSize(fd), 3);
  FileClose(fd);
}

TEST_F(HandleFile, SizeKeepsThePositionAndTheKey) {
  std::vector<uint8_t> plain(5000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
  int fd = FileOpen("K.GU5", kFileWrite | kFileScrambled);
  FileWrite(fd, plain.data(), 100);
  // The 100 bytes still in the buffer are counted.
  EXPECT_EQ(FileSize(fd), 100);  // counts the waiting bytes
  FileWrite(fd, plain.data() + 100, 4900);
  FileClose(fd);

  fd = FileOpen("K.GU5", kFileRead | kFileScrambled);
  std::vector<uint8_t> back(5000);
  FileRead(fd, back.data(), 100);
  // Asking for the size while reading moves neither the position nor the scrambling. The second
  // read still matches the plain bytes from offset 100.
  EXPECT_EQ(FileSize(fd), 5000);
  EXPECT_EQ(FileTell(fd), 100);
  FileRead(fd, back.data() + 100, 4900);
  FileClose(fd);
  EXPECT_EQ(back, plain);
}

TEST_F(HandleFile, AWriteAfterReadingLandsAtTheCallersPosition) {
  int fd = FileOpen("RW2.BIN", kFileWrite);
  FileWrite(fd, "0123456789", 10);
  // The seek flushes the buffered bytes, so the read sees "012".
  FileSeek(fd, 0);
  char buf[3];
  EXPECT_EQ(FileRead(fd, buf, 3), 3);
  EXPECT_EQ(FileTell(fd), 3);
  // The write lands at position 3 and overwrites "34", and the rest of the file is kept.
  FileWrite(fd, "ab", 2);
  EXPECT_EQ(FileTell(fd), 5);
  FileClose(fd);
  EXPECT_EQ(ReadText("RW2.BIN"), "012ab56789");
}

TEST_F(HandleFile, SeekFlushesAndMoves) {
  int fd = FileOpen("SK.BIN", kFileWrite);
  FileWrite(fd, "abcdef", 6);
  // The seek returns the new position, and the buffered "abcdef" is written before the move.
  EXPECT_EQ(FileSeek(fd, 2), 2);
  FileWrite(fd, "XY", 2);
  FileClose(fd);
  EXPECT_EQ(ReadText("SK.BIN"), "abXYef");
}

TEST_F(HandleFile, FailedWritesAreReportedAtClose) {
  int fd = FileOpen("/dev/full", kFileWrite);
  ASSERT_GE(fd, 0);
  // /dev/full refuses every write, but these 3 bytes are only buffered, so the failure shows up at
  // close.
  EXPECT_EQ(FileWrite(fd, "abc", 3), 3);  // only buffered so far
  EXPECT_EQ(FileClose(fd), 1);
}

TEST_F(HandleFile, CopyReportsWhatWentWrong) {
  std::string content(5000, 'q');
  content[4999] = 'z';
  WriteText("SRC.BIN", content);
  EXPECT_EQ(FileCopy("src.bin", "DST.BIN"), 0);
  EXPECT_EQ(ReadText("DST.BIN"), content);
  EXPECT_EQ(FileCopy("MISSING.BIN", "DST2.BIN"), 1);
  // A missing source creates no destination file.
  EXPECT_FALSE(PathExists("DST2.BIN"));
  EXPECT_EQ(FileCopy("SRC.BIN", "/dev/full"), 1);
  EXPECT_EQ(FileCopy("SRC.BIN", "no-such-dir/DST.BIN"), 1);
}

TEST_F(HandleFile, ExistsIsFalseOnlyForMissingFiles) {
  WriteText("Here.TXT", "");
  EXPECT_TRUE(FileExists("HERE.TXT"));
  EXPECT_TRUE(FileExists("here.txt"));
  EXPECT_FALSE(FileExists("GONE.TXT"));
  // FileExists is true for a directory too, and the name is matched without regard to case.
  EXPECT_TRUE(FileExists("."));  // exists, even though it is no plain file
}
