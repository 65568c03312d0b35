/*
 * Checks Crc32Update against known values and split inputs, and Crc32File on whole files, where a
 * missing or empty file gives 0.
 */
#include "engine/crc32.h"

#include "tests/engine/data_fixture.h"

TEST(Crc32, CheckValueAndChaining) {
  EXPECT_EQ(Crc32Update(0, "123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Update(0, "", 0), 0u);
  const char text[] = "The quick brown fox jumps over the lazy dog";
  for (int cut : {0, 1, 10, 42, 43}) {
    // Passing the earlier result back in continues the checksum, so every split point, 0 and 43
    // included, matches one pass.
    uint32_t chained = Crc32Update(Crc32Update(0, text, cut), text + cut, 43 - cut);
    EXPECT_EQ(chained, Crc32Update(0, text, 43)) << cut;
  }
  EXPECT_EQ(Crc32Update(0, text, 43), 0x414FA339u);
}

using Crc32Files = ScratchDirTest;

TEST_F(Crc32Files, WholeFilesAsStored) {
  std::string content(10000, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = char(i * 31);
  WriteText("GAME.GU5", content);
  // Written as GAME.GU5 and read as game.gu5, the file is still found.
  EXPECT_EQ(Crc32File("game.gu5"), Crc32Update(0, content.data(), int32_t(content.size())));
  EXPECT_EQ(Crc32File("MISSING.GU5"), 0u);
  WriteText("EMPTY.GU5", "");
  EXPECT_EQ(Crc32File("EMPTY.GU5"), 0u);
}
