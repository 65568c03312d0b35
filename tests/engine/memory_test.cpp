/*
 * Tests the block allocator: a size class recorded in a type byte in a header before each block,
 * 16-byte alignment, zero fill, a tracking table of fixed size, and fatal exits for bad frees and
 * exhausted memory. Death tests run the failing call in a child process and check only its exit
 * code. The last two tests capture the console text of MemoryInit, including its extender version
 * check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/memory.h"
#include "engine/startup.h"
#include "platform/dpmi.h"

TEST(Memory, SizeClassesAndZeroFill) {
  struct Case {
    int32_t size;
    uint8_t type;
  };
  // The class boundary lies between 4091 and 4092 bytes: up to 4091 the type is 'W', from 4092 it
  // is 'V'.
  const Case cases[] = {{1, 'W'}, {4091, 'W'}, {4092, 'V'}, {100000, 'V'}};
  for (const Case& c : cases) {
    auto* p = static_cast<uint8_t*>(MemAlloc(c.size, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(MemBlockType(p), c.type) << c.size;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    // Every requested byte must read zero, not just the first.
    for (int32_t i = 0; i < c.size; ++i) ASSERT_EQ(p[i], 0) << c.size << " at " << i;
    EXPECT_EQ(MemFree(p), 0);
  }
  // Once every block is freed, no block remains live at the DPMI layer.
  EXPECT_EQ(DpmiLiveBlocks(), 0);
}

TEST(Memory, ZeroSizeAndNull) {
  // A zero size returns null without taking a tracking entry, and freeing null returns 1 rather
  // than 0.
  EXPECT_EQ(MemAlloc(0, 0), nullptr);
  EXPECT_EQ(MemTrackedCount(), 0);
  EXPECT_EQ(MemFree(nullptr), 1);
}

TEST(Memory, BlocksBeyondTheTrackingTableAreStillHandedOut) {
  std::vector<void*> blocks;
  // One allocation more than the table holds: the table stops at kMemTrackEntries, yet the extra
  // block is still returned, and freeing all of them empties the table.
  for (int i = 0; i < kMemTrackEntries + 1; ++i) blocks.push_back(MemAlloc(32, 0));
  EXPECT_EQ(MemTrackedCount(), kMemTrackEntries);
  EXPECT_NE(blocks.back(), nullptr);
  for (void* p : blocks) MemFree(p);
  EXPECT_EQ(MemTrackedCount(), 0);
}

namespace {
// Frees a fresh block twice, or after overwriting its type byte with `type`.
void BadFree(int32_t size, int type) {
  // The type byte is the first header byte, kMemHeaderSize bytes before the returned pointer.
  auto* p = static_cast<uint8_t*>(MemAlloc(size, 0));
  if (type < 0)
    MemFree(p);
  else
    p[-kMemHeaderSize] = uint8_t(type);
  MemFree(p);
}
}  // namespace

TEST(MemoryDeathTest, FatalErrors) {
  struct Case {
    int32_t size;
    int type;  // -1: free twice; else the type byte written before the free
    int code;
  };
  // A double free exits with 89 in both size classes, and a type byte of 0x41 or 0 exits with 45;
  // a type byte of 0xDD exits with 89, like a double free.
  const Case cases[] = {{16, -1, 89}, {8000, -1, 89}, {16, 0x41, 45}, {8000, 0, 45}, {16, 0xDD, 89}};
  for (const Case& c : cases)
    EXPECT_EXIT(BadFree(c.size, c.type), ::testing::ExitedWithCode(c.code), "") << c.size;
}

TEST(MemoryDeathTest, ForeignPointerIsABadType) {
  // A pointer that MemAlloc never returned exits with 45, the same code as a bad type byte.
  static uint8_t notOurs[64];
  EXPECT_EXIT(MemFree(notOurs + 32), ::testing::ExitedWithCode(45), "");
}

TEST(MemoryDeathTest, ExhaustionIsFatal) {
  // The failing allocator only in the child: the tests after this one allocate as usual.
  EXPECT_EXIT(
      {
        DpmiSetAllocFails(true);
        MemAlloc(10000, 0);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(Memory, InitPrintsFreeMemoryAndMakesThePool) {
  std::string out;
  SetConsoleSink(&out);
  // MemoryInit returns 0 and its console text must begin with "RAM available: ". A second
  // MemoryShutdown also returns 0.
  EXPECT_EQ(MemoryInit(), 0);
  EXPECT_EQ(out.rfind("RAM available: ", 0), 0u);
  EXPECT_NE(out.find(" bytes ... "), std::string::npos);
  EXPECT_EQ(MemoryShutdown(), 0);
  EXPECT_EQ(MemoryShutdown(), 0);
  SetConsoleSink(nullptr);
}

TEST(Memory, OldExtenderVersionIsReported) {
  std::string out;
  SetConsoleSink(&out);
  // The old version is still accepted (init returns 0) but is reported; the default is restored
  // afterwards for later tests.
  DpmiSetVersion(0x0059);
  EXPECT_EQ(MemoryInit(), 0);
  EXPECT_NE(out.find("Unsupported DPMI Version : 59 "), std::string::npos);
  MemoryShutdown();
  DpmiSetVersion(0x0100);
  SetConsoleSink(nullptr);
}
