/*
 * Tests the checked memory and string helpers. Pointers count as plausible only above 256 and
 * below 0x800000000000. Sizes count only from 0 to 6999999. Copies, moves, fills and string copies
 * end the process when an argument fails these checks. The message names the file and line the
 * caller passed in. Text longer than 24999 characters is refused even when it fits. The string
 * helpers without an explicit size cut the text to the destination array.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/guarded.h"

TEST(Guarded, PointerBounds) {
  struct Case {
    uintptr_t address;
    bool plausible;
  };
  const Case cases[] = {
      {0, false},   {1, false}, {256, false}, {257, true},
      {0x10000, true}, {0xEFFFFFFF, true}, {0x00007FFFFFFFFFFFull, true},
      {0x0000800000000000ull, false}, {~uintptr_t(0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPlausiblePointer(c.address), c.plausible) << c.address;
}

TEST(Guarded, SizeBounds) {
  struct Case {
    int64_t n;
    bool plausible;
  };
  const Case cases[] = {{-1, false}, {0, true}, {6999999, true}, {7000000, false}};
  for (const Case& c : cases) EXPECT_EQ(IsPlausibleSize(c.n), c.plausible) << c.n;
}

TEST(Guarded, CopyJustBelowTheSizeLimit) {
  std::vector<uint8_t> src(6999999, 0x5A), dst(6999999, 0);
  // The largest plausible size is copied in full.
  CheckedCopy(dst.data(), src.data(), 6999999, __FILE__, __LINE__);
  EXPECT_EQ(dst.front(), 0x5A);
  EXPECT_EQ(dst.back(), 0x5A);
}

TEST(GuardedDeathTest, StopsWithoutCopying) {
  static uint8_t buf[16];
  // The size is checked before anything is copied, and the message names the caller's file and
  // line.
  EXPECT_DEATH(CheckedCopy(buf, buf + 1, 7000000, "caller.cpp", 12), "caller.cpp:12");
  EXPECT_DEATH(CheckedCopy(reinterpret_cast<void*>(256), buf, 4, "a.cpp", 1), "Bad pointer");
  EXPECT_DEATH(CheckedFill(buf, 0, -1, "a.cpp", 2), "Bad size");
  EXPECT_DEATH(CheckedCopy(buf, nullptr, 4, "a.cpp", 3), "Bad pointer");
  EXPECT_DEATH(CheckedStrCpy(reinterpret_cast<char*>(buf), 16, nullptr, "a.cpp", 4), "Bad pointer");
}

TEST(Guarded, OverlappingShiftBothWays) {
  const char* start = "0123456789AB";
  char buf[13];
  std::memcpy(buf, start, 13);
  // Overlapping copies behave like memmove: shifting ten bytes right by one gives "00123456789B".
  CheckedCopy(buf + 1, buf, 10, __FILE__, __LINE__);
  EXPECT_EQ(std::string(buf), "00123456789B");
  std::memcpy(buf, start, 13);
  CheckedMove(buf, buf + 1, 10, __FILE__, __LINE__);
  EXPECT_EQ(std::string(buf), "123456789AAB");
}

TEST(Guarded, FillAndCopyOfNothing) {
  char buf[4] = {'a', 'b', 'c', 0};
  CheckedFill(buf, 'x', 0, __FILE__, __LINE__);
  // A zero count is accepted even with a null source, unlike the count of 4 that ends the process.
  CheckedCopy(buf, nullptr, 0, __FILE__, __LINE__);
  EXPECT_STREQ(buf, "abc");
}

TEST(Guarded, TextLengthLimit) {
  std::string ok(24999, 'x');
  std::vector<char> dst(25001);
  // 24999 characters pass. One more ends the process even though the destination could hold it.
  CheckedStrCpy(dst.data(), dst.size(), ok.c_str(), __FILE__, __LINE__);
  EXPECT_EQ(std::strlen(dst.data()), 24999u);
  std::string tooLong(25000, 'x');
  EXPECT_DEATH(CheckedStrCpy(dst.data(), dst.size(), tooLong.c_str(), "t.cpp", 9), "length");
  EXPECT_DEATH(CheckedStrCat(dst.data(), dst.size(), tooLong.c_str(), "t.cpp", 9), "length");
}

TEST(Guarded, StringsAreCutToTheDestination) {
  char small[6];
  // The size comes from the array: 6 bytes hold five characters and the terminator.
  CheckedStrCpy(small, "a long name", __FILE__, __LINE__);
  EXPECT_STREQ(small, "a lon");
  CheckedStrCpy(small, "ab", __FILE__, __LINE__);
  CheckedStrCat(small, "cdefgh", __FILE__, __LINE__);
  EXPECT_STREQ(small, "abcde");
  CheckedStrCat(small, "zz", __FILE__, __LINE__);
  // A full destination takes nothing more, and the result stays terminated.
  EXPECT_STREQ(small, "abcde");
}
