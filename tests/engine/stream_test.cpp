/*
 * Checks the buffered file stream against a library built for each test, holding a 100-byte and a
 * 12000-byte entry of repeating letters, plus loose files written on the spot. Each test opens a
 * stream, reads, seeks or writes through it, then inspects the window fields bufferStart, buffered
 * and position to tell reads served from the window apart from reads that went to the file.
 */
#include "engine/stream.h"

#include <unistd.h>

#include <cstring>

#include "tests/engine/data_fixture.h"

namespace {
// Offset i holds 'A' + i % 26, so any byte can be predicted: offset 26 is 'A' again and offset 99
// is 'V'.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char('A' + i % 26);
  return s;
}
}  // namespace

class StreamTest : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    WadWriter w;
    w.Add("SMALL.DAT", Pattern(100));
    w.Add("BIG.DAT", Pattern(12000));
    WriteWad(dataDir_ + "MVD1.wad", w);
    ASSERT_EQ(DataLibraryInit(), 0);
  }
};

TEST_F(StreamTest, ASmallEntryIsReadOnceThenServedFromTheWindow) {
  Stream* s = StreamOpen("SMALL.DAT", "rb", StreamBufferSize, RequiredFile);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->size, 100);
  char buf[16];
  // This entry fits in the buffer, so the first 10-byte read loads all 100 bytes into a window
  // that starts at 0.
  StreamRead(s, buf, 10, NoDebugName);
  EXPECT_EQ(s->bufferStart, 0);
  EXPECT_EQ(s->buffered, 100);
  // Marked window bytes come back: the later reads never go to the file.
  std::memcpy(s->buffer + 5, "fgh", 3);
  for (int i = 0; i < 8; ++i) StreamRead(s, buf, 10, NoDebugName);
  EXPECT_EQ(std::string(buf, 10), Pattern(100).substr(80, 10));
  StreamSeek(s, 5, 0);  // back into the window
  StreamRead(s, buf, 3, NoDebugName);
  EXPECT_EQ(std::string(buf, 3), "fgh");
  EXPECT_EQ(s->bufferStart, 0);
  StreamClose(s);
}

TEST_F(StreamTest, AReadLargerThanTheBufferGoesDirectAndKeepsTheWindow) {
  Stream* s = StreamOpen("BIG.DAT", "rb", StreamBufferSize, RequiredFile);
  char small[4];
  StreamRead(s, small, 4, NoDebugName);
  int32_t start = s->bufferStart, buffered = s->buffered;
  std::string big(5000, '\0');
  StreamSeek(s, 6000, 0);
  // A read this large bypasses the window: bytes 6000 to 10999 go straight into big, and the
  // position still advances to 11000.
  EXPECT_EQ(StreamRead(s, big.data(), 5000, NoDebugName), 5000);
  EXPECT_EQ(big, Pattern(12000).substr(6000, 5000));
  EXPECT_EQ(s->bufferStart, start);
  EXPECT_EQ(s->buffered, buffered);
  EXPECT_EQ(s->position, 11000);
  StreamSeek(s, 0, 0);
  StreamRead(s, small, 4, NoDebugName);
  EXPECT_EQ(std::string(small, 4), "ABCD");
  StreamClose(s);
}

TEST_F(StreamTest, ReadsAcrossTheWindowEdgeRefillAtTheEdge) {
  // A 64-byte buffer with 50-byte reads makes reads straddle the window's end. The read at 50
  // needs bytes 50 to 99, and only 50 to 63 are buffered, so the rest must come from a refill.
  Stream* s = StreamOpen("BIG.DAT", "rb", 64, RequiredFile);
  std::string all(12000, '\0');
  for (int32_t at = 0; at < 12000; at += 50) StreamRead(s, all.data() + at, 50, "Test");
  EXPECT_EQ(all, Pattern(12000));
  StreamClose(s);
}

TEST_F(StreamTest, SeekingFromTheEndCountsBack) {
  Stream* s = StreamOpen("SMALL.DAT", "rb", StreamBufferSize, RequiredFile);
  // Origin 2 counts back from the end. Offset 0 gives position 100, where the stream is at its
  // end. Offset 1 gives 99, whose byte is 'V', and GetChar then moves to 100.
  StreamSeek(s, 0, 2);
  EXPECT_TRUE(StreamEof(s));
  EXPECT_EQ(GetChar(s), -1);
  StreamSeek(s, 1, 2);
  EXPECT_FALSE(StreamEof(s));
  EXPECT_EQ(GetChar(s), 'A' + 99 % 26);
  StreamSeek(s, -10, 1);
  EXPECT_EQ(s->position, 90);
  StreamSeek(s, 3, 7);  // unknown origin: nothing
  EXPECT_EQ(s->position, 90);
  StreamClose(s);
}

TEST_F(StreamTest, AReadPastTheEndDeliversOnlyRealBytes) {
  Stream* s = StreamOpen("SMALL.DAT", "rb", StreamBufferSize, RequiredFile);
  char buf[10];
  StreamRead(s, buf, 10, NoDebugName);  // fills the window with all 100 bytes
  // Only bytes 95 to 99 exist past this point. The read returns 5, zero-fills the other five and
  // still moves the position the full 10, to 105.
  StreamSeek(s, 95, 0);
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(StreamRead(s, buf, 10, NoDebugName), 5);
  EXPECT_EQ(std::string(buf, 10), Pattern(100).substr(95) + std::string(5, '\0'));
  EXPECT_EQ(s->position, 105);
  // Well past the end: zeros, never what an earlier window held.
  StreamSeek(s, 200, 0);
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(StreamRead(s, buf, 10, NoDebugName), 0);
  EXPECT_EQ(std::string(buf, 10), std::string(10, '\0'));
  StreamSeek(s, 95, 0);
  // With a real debug name instead of NoDebugName, the same short read ends the program. Exit code
  // 301 shows up as its low byte, and stdout is pointed at stderr so the death test can match the
  // message.
  EXPECT_EXIT(
      {
        ::dup2(2, 1);
        StreamRead(s, buf, 10, "ReaderName");
      },
      ::testing::ExitedWithCode(301 & 0xFF), "ERROR 301:ReaderName");
  StreamClose(s);
}

// Seeking counts back from the end, so a reader's bad offset can land before the start.
TEST_F(StreamTest, AReadBeforeTheStartDeliversNothing) {
  WriteText("LOOSE.DAT", Pattern(100));
  for (const char* name : {"SMALL.DAT", "LOOSE.DAT"}) {
    for (uint32_t bufferSize : {0u, uint32_t(StreamBufferSize)}) {
      SCOPED_TRACE(std::string(name) + " buffer " + std::to_string(bufferSize));
      Stream* s = StreamOpen(name, "rb", bufferSize, RequiredFile);
      char buf[10];
      StreamRead(s, buf, 10, NoDebugName);  // something in the window, and the file moved on
      // Counting 150 back from a 100-byte end gives -50, and the seek keeps that value instead of
      // clamping it to 0.
      StreamSeek(s, 150, 2);
      EXPECT_EQ(s->position, -50);
      std::memset(buf, '#', sizeof buf);
      EXPECT_EQ(StreamRead(s, buf, 10, NoDebugName), 0);
      EXPECT_EQ(std::string(buf, 10), std::string(10, '\0'));
      EXPECT_EQ(s->position, -40);
      StreamSeek(s, 0, 0);
      EXPECT_EQ(StreamRead(s, buf, 3, NoDebugName), 3);
      EXPECT_EQ(std::string(buf, 3), "ABC");
      StreamClose(s);
    }
  }
}

TEST_F(StreamTest, PositionsSaturateInsteadOfWrapping) {
  Stream* s = StreamOpen("SMALL.DAT", "rb", StreamBufferSize, RequiredFile);
  // A 10-byte read from INT32_MAX - 5 would overflow a 32-bit position, so the position stops at
  // INT32_MAX.
  StreamSeek(s, INT32_MAX - 5, 0);
  char buf[10];
  EXPECT_EQ(StreamRead(s, buf, 10, NoDebugName), 0);
  EXPECT_EQ(s->position, INT32_MAX);
  EXPECT_TRUE(StreamEof(s));
  StreamSeek(s, INT32_MIN, 2);
  EXPECT_EQ(s->position, INT32_MAX);
  StreamSeek(s, INT32_MIN, 0);
  StreamSeek(s, -10, 1);
  EXPECT_EQ(s->position, INT32_MIN);
  StreamClose(s);
}

TEST_F(StreamTest, UnbufferedStreamsReadAtTheirPosition) {
  Stream* s = StreamOpen("SMALL.DAT", "rb", 0, RequiredFile);
  char buf[3];
  // Unbuffered, the read goes to the file at offset 26, where the pattern restarts, giving "ABC".
  StreamSeek(s, 26, 0);
  StreamRead(s, buf, 3, NoDebugName);
  EXPECT_EQ(std::string(buf, 3), "ABC");
  EXPECT_EQ(s->position, 29);
  StreamClose(s);
}

TEST_F(StreamTest, LinesSkipCarriageReturnsAndKeepLineFeeds) {
  WriteText("LINES.TXT", "AB\r\nC");
  Stream* s = StreamOpen("LINES.TXT", "rb", StreamBufferSize, RequiredFile);
  char line[11];
  EXPECT_STREQ(StreamGets(s, line, 10), "AB\n");
  EXPECT_STREQ(StreamGets(s, line, 10), "C");
  EXPECT_STREQ(StreamGets(s, line, 10), "");
  StreamClose(s);

  WriteText("LONG.TXT", "abcdefgh\n");
  s = StreamOpen("LONG.TXT", "rb", StreamBufferSize, RequiredFile);
  EXPECT_STREQ(StreamGets(s, line, 4), "abcd");  // n bytes, then the line goes on
  EXPECT_STREQ(StreamGets(s, line, 4), "efgh");
  EXPECT_STREQ(StreamGets(s, line, 4), "\n");
  StreamClose(s);
}

TEST_F(StreamTest, WritesGoStraightToTheFileAndForgetTheWindow) {
  Stream* s = StreamOpen("OUT.TXT", "wb", StreamBufferSize, RequiredFile);
  EXPECT_EQ(StreamWrite(s, "hello", 5, NoDebugName), 5);
  EXPECT_EQ(s->bufferStart, kStreamNothingBuffered);
  EXPECT_EQ(s->position, 5);
  StreamClose(s);
  EXPECT_EQ(ReadText("OUT.TXT"), "hello");
}

TEST_F(StreamTest, AMissingFileMayFail) {
  EXPECT_EQ(StreamOpen("MISSING.DAT", "rb", StreamBufferSize, 1), nullptr);
}
