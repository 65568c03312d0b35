// The setup program's file layer: loose files first, then the members of "TARVELON.HOG",
// whose names, lengths and offsets come from outside and are checked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "install/setup/cfile.h"
#include "install/setup/setup.h"
#include "tests/setup/setup_harness.h"
#include "tools/writers/hog_writer.h"

using namespace setup;
using setup_test::WriteFile;
using ::testing::ExitedWithCode;

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void WriteArchive(const std::vector<uint8_t>& bytes) {
  WriteFile(kHogFileName, std::string(bytes.begin(), bytes.end()));
}

// Sizes the string by the member's length as cfilelength reports it and reads it in one call from
// the current position. An empty member skips the read, so a zero-length request is never made.
std::string ReadAll(CFILE* f) {
  std::string out(size_t(cfilelength(f)), '\0');
  if (!out.empty()) {
    EXPECT_EQ(cfread(out.data(), 1, int(out.size()), f), int(out.size()));
  }
  return out;
}

class Cfile : public setup_test::SetupFiles {};

TEST_F(Cfile, LooseFileWinsOverTheMember) {
  HogWriter hog;
  hog.Add("testdigi.raw", Bytes("member"));
  WriteArchive(hog.Build());
  WriteFile("testdigi.raw", "loose!!");
  CFILE* f = cfopen("testdigi.raw", "rb");
  ASSERT_NE(f, nullptr);
  // A loose file reports a library offset of 0. Together with the loose contents, this shows the
  // archive member was passed over.
  EXPECT_EQ(f->lib_offset, 0);
  EXPECT_EQ(ReadAll(f), "loose!!");
  cfclose(f);
}

TEST_F(Cfile, MemberIsFoundWithoutRegardToCase) {
  HogWriter hog;
  hog.Add("HMIDET.386", Bytes("det"));
  hog.Add("TESTDIGI.RAW", Bytes("chime"));
  WriteArchive(hog.Build());
  CFILE* f = cfopen("TestDigi.Raw", "RB");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfilelength(f), 5);
  // The second member's data starts after the 3-byte signature, the first 17-byte header, the 3
  // bytes "det" and the second header: 3 + 17 + 3 + 17 = 40.
  EXPECT_EQ(f->lib_offset, 3 + 17 + 3 + 17);
  EXPECT_EQ(ReadAll(f), "chime");
  cfclose(f);
  // cfexist gives 2 for a name found only in the archive and 0 for an unknown name.
  EXPECT_EQ(cfexist("hmidet.386"), 2);
  EXPECT_EQ(cfexist("nothing.raw"), 0);
  EXPECT_EQ(file_exists("HmiDet.386"), 1);
}

TEST_F(Cfile, TwoHundredFiftyMembersAreReadWhole) {
  HogWriter hog;
  for (int i = 0; i < MAX_HOGFILES; ++i)
    ASSERT_TRUE(hog.Add("m" + std::to_string(i) + ".dat", Bytes(std::to_string(i))));
  WriteArchive(hog.Build());
  hogfile table[MAX_HOGFILES];
  // Starting at -1 shows that cfile_init_hogfile wrote the count rather than leaving it alone.
  int count = -1;
  cfile_init_hogfile(kHogFileName, table, &count);
  EXPECT_EQ(count, MAX_HOGFILES);
  // The mixed-case lookup reaches the last of the 250 members. This shows the table holds all of
  // them up to MAX_HOGFILES.
  CFILE* f = cfopen("M249.DAT", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "249");
  cfclose(f);
}

TEST_F(Cfile, TwoHundredFiftyOneMembersEndTheProgram) {
  std::vector<uint8_t> bytes = {'W', 'V', 'K'};
  // Writes 251 raw members, f0 through f250, one past the limit. The archive index is only read on
  // the first cfopen, so that call is what exits.
  for (int i = 0; i <= MAX_HOGFILES; ++i) HogWriter::PutRawMember(bytes, "f" + std::to_string(i), 1, {'x'});
  WriteArchive(bytes);
  // The message goes to the output, which the child sends to the checked error stream.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        cfopen("f1", "rb");
      },
      ExitedWithCode(1), "ERROR: HOGFILE IS LIMITED TO 250 FILES");
}

TEST_F(Cfile, NameWithoutZeroByteIsNeverFoundButTheNextMemberIs) {
  std::vector<uint8_t> bytes = {'W', 'V', 'K'};
  // The name fills all 13 bytes of its field with no terminating zero. The reader still counts it
  // and moves on by its length to the next member. Neither the full name nor its 12-character
  // prefix opens it.
  HogWriter::PutRawMember(bytes, "ABCDEFGHIJKLM", 2, Bytes("ab"));
  HogWriter::PutRawMember(bytes, "next.raw", 3, Bytes("nxt"));
  WriteArchive(bytes);
  hogfile table[MAX_HOGFILES];
  int count = 0;
  cfile_init_hogfile(kHogFileName, table, &count);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(cfopen("ABCDEFGHIJKLM", "rb"), nullptr);
  EXPECT_EQ(cfopen("ABCDEFGHIJKL", "rb"), nullptr);
  CFILE* f = cfopen("next.raw", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ReadAll(f), "nxt");
  cfclose(f);
}

TEST_F(Cfile, MemberRunningPastTheEndReadsShort) {
  std::vector<uint8_t> bytes = {'W', 'V', 'K'};
  // The header declares 100 bytes but the file ends after 4. cfilelength reports the declared 100,
  // while cfread returns only the 4 bytes actually present.
  HogWriter::PutRawMember(bytes, "cut.raw", 100, Bytes("only"));
  WriteArchive(bytes);
  CFILE* f = cfopen("cut.raw", "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(cfilelength(f), 100);
  char buf[100];
  EXPECT_EQ(cfread(buf, 1, 100, f), 4);
  EXPECT_EQ(std::string(buf, 4), "only");
  cfclose(f);
}

TEST_F(Cfile, BadSignatureOrMissingArchiveLeavesLooseFilesOnlyAndIsNotTriedAgain) {
  std::vector<uint8_t> bytes = {'W', 'V', 'X'};
  HogWriter::PutRawMember(bytes, "a.raw", 1, {'a'});
  WriteArchive(bytes);
  // With the signature "WVX" the archive is refused, and there is no loose a.raw, so the open
  // fails.
  EXPECT_EQ(cfopen("a.raw", "rb"), nullptr);
  // A good archive written afterwards is not read: the index was read once.
  HogWriter hog;
  hog.Add("a.raw", {'a'});
  WriteArchive(hog.Build());
  EXPECT_EQ(cfopen("a.raw", "rb"), nullptr);
  // The next run of the program reads it.
  cfile_init();
  CFILE* member = cfopen("a.raw", "rb");
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(ReadAll(member), "a");
  cfclose(member);
  // A loose file written now is found even though the archive also has a.raw, because loose files
  // are checked first.
  WriteFile("a.raw", "L");
  CFILE* f = cfopen("a.raw", "rb");
  ASSERT_NE(f, nullptr);
  cfclose(f);
}

TEST_F(Cfile, MissingArchiveGivesNoMembers) {
  hogfile table[MAX_HOGFILES];
  // The 7 must be overwritten: a missing archive leaves the count at 0.
  int count = 7;
  cfile_init_hogfile(kHogFileName, table, &count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(cfopen("testdigi.raw", "rb"), nullptr);
}

TEST_F(Cfile, ReadPastTheMemberEndReturnsMinusOneAndReadsNothing) {
  HogWriter hog;
  hog.Add("one.raw", Bytes("12345"));
  hog.Add("two.raw", Bytes("67890"));
  WriteArchive(hog.Build());
  CFILE* f = cfopen("one.raw", "rb");
  ASSERT_NE(f, nullptr);
  char buf[8] = {};
  // Two items of 2 bytes each are read. The result counts items, not bytes, and leaves the
  // position at 4.
  EXPECT_EQ(cfread(buf, 2, 2, f), 2);
  EXPECT_EQ(cfread(buf, 2, 1, f), -1);  // 2 bytes from position 4 of 5
  EXPECT_EQ(cftell(f), 4);
  EXPECT_EQ(cfread(buf, 1, 1, f), 1);
  EXPECT_EQ(buf[0], '5');
  EXPECT_EQ(cfgetc(f), -1);
  // A huge request does not wrap around.
  cfseek(f, 0, 0);
  // 0x10000 times 0x10000 is 2^32, which is 0 in 32 bits. The call must still see the request as
  // too large.
  EXPECT_EQ(cfread(buf, 0x10000, 0x10000, f), -1);
  cfclose(f);
}

TEST_F(Cfile, SeekOrigins) {
  HogWriter hog;
  // A member placed in front gives abc.raw a nonzero library offset. cftell must therefore report
  // positions relative to the member, not the archive.
  hog.Add("pad.raw", Bytes("PPPP"));
  hog.Add("abc.raw", Bytes("abcdef"));
  WriteArchive(hog.Build());
  CFILE* f = cfopen("abc.raw", "rb");
  ASSERT_NE(f, nullptr);
  struct Case {
    long offset;
    int where;
    int result;
    int position;
  };
  // Origins are 0 start, 1 current and 2 end; results are 0 for moved and 1 for refused. In the
  // member "abcdef" (6 bytes), the end position 6 is allowed. Trace: {-5, 1} from 4 would reach
  // -1, so it is refused. {-6, 1} from 6 reaches 0.
  const Case cases[] = {
      {2, 0, 0, 2},   {1, 1, 0, 3},  {-2, 2, 0, 4}, {0, 3, 1, 4},   // bad origin: no move
      {-1, 0, 1, 4},  {1, 2, 1, 4},  {-5, 1, 1, 4}, {0, 2, 0, 6},  // outside the member
      {-6, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cfseek(f, c.offset, c.where), c.result) << c.offset << " " << c.where;
    EXPECT_EQ(cftell(f), c.position) << c.offset << " " << c.where;
  }
  cfseek(f, 3, 0);
  // After seeking to 3 from the start, the next byte is the fourth, 'd'.
  EXPECT_EQ(cfgetc(f), 'd');
  cfclose(f);
}

// Only "rb" is accepted. Even "r" makes cfopen print the message and exit with code 1.
TEST_F(Cfile, OtherOpenModesEndTheProgram) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        cfopen("x", "r");
      },
      ExitedWithCode(1), "CFILES CAN ONLY BE OPENED WITH RB");
}

// Damaged archives: random cuts, flipped bytes and random lengths never crash the reader, and
// every member it finds lies inside the file it read or reads short.
TEST_F(Cfile, RandomArchivesReadWithoutHarm) {
  for (uint32_t seed : {1u, 2u, 3u, 49u, 1234u}) {
    std::mt19937 rng(seed);
    HogWriter hog;
    // Each seed builds up to 19 members of up to 63 bytes, each filled with its own index.
    int members = int(rng() % 20);
    for (int i = 0; i < members; ++i)
      hog.Add("m" + std::to_string(i), std::vector<uint8_t>(rng() % 64, uint8_t(i)));
    std::vector<uint8_t> bytes = hog.Build();
    // Eight random bytes are overwritten anywhere, including the signature and headers. Then half
    // the time the file is cut at a random length.
    for (int k = 0; k < 8 && !bytes.empty(); ++k) bytes[rng() % bytes.size()] = uint8_t(rng());
    if (rng() % 2 && !bytes.empty()) bytes.resize(rng() % bytes.size());
    WriteArchive(bytes);
    hogfile table[MAX_HOGFILES];
    int count = -1;
    cfile_init_hogfile(kHogFileName, table, &count);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, MAX_HOGFILES);
    for (int i = 0; i < count; ++i) {
      // Every listed member must start past the 3-byte signature and no later than the end of the
      // damaged file.
      EXPECT_GE(table[i].offset, 3);
      EXPECT_GE(table[i].length, 0);
      EXPECT_LE(table[i].offset, int(bytes.size()));
    }
  }
}

}  // namespace
