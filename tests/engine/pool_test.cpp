/*
 * Checks the pool allocator through its public calls: the block order picked for each request
 * size, splitting the top block and merging it back, frees that must be ignored, a random churn,
 * and the exit with code 4 when no block fits. Most tests free everything and then check, through
 * the per-order free counts, that the arena is one block again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/memory.h"
#include "engine/pool.h"
#include "engine/random.h"

namespace {
// Each test starts from a freshly initialised arena and shuts it down afterwards.
class PoolTest : public ::testing::Test {
 protected:
  void SetUp() override { PoolInit(); }
  void TearDown() override { PoolShutdown(); }

  // The arena is whole again: one free block of the top order and nothing else.
  static void ExpectWholeArena() {
    EXPECT_EQ(PoolFreeCount(kPoolMaxOrder), 1);
    for (int k = kPoolMinOrder; k < kPoolMaxOrder; ++k) EXPECT_EQ(PoolFreeCount(k), 0) << k;
  }
};
}  // namespace

TEST_F(PoolTest, BlockSizes) {
  struct Case {
    int32_t size;
    int order;
  };
  // 14 going to order 4 and 15 to order 5 put the limit of order k at 2^k - 2 bytes (16 - 2 = 14),
  // and 262142 = 2^18 - 2 is the largest case; a size of 0 still takes the smallest block.
  const Case cases[] = {{0, 4}, {14, 4}, {15, 5}, {30, 5}, {31, 6}, {1000, 10}, {262142, 18}};
  for (const Case& c : cases) {
    void* p = PoolAlloc(c.size);
    EXPECT_EQ(PoolBlockOrder(p), c.order) << c.size;
    PoolFree(p);
  }
  ExpectWholeArena();
}

TEST_F(PoolTest, SplitAndMergeBack) {
  void* a = PoolAlloc(10);
  void* b = PoolAlloc(10);
  // The first request splits the top block down to order 4, leaving one free block at each order
  // from 5 up, so the two order-4 halves sit 16 bytes apart.
  EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 16);
  for (int k = 5; k < kPoolMaxOrder; ++k) EXPECT_EQ(PoolFreeCount(k), 1) << k;
  EXPECT_EQ(PoolFreeCount(kPoolMaxOrder), 0);
  PoolFree(a);
  PoolFree(b);
  ExpectWholeArena();
}

TEST_F(PoolTest, SecondFreeAndForeignPointersAreIgnored) {
  void* a = PoolAlloc(100);
  void* b = PoolAlloc(100);
  PoolFree(a);
  // None of these frees may change the free lists: the final check passes only if freeing b alone
  // rejoins the arena.
  PoolFree(a);
  uint8_t local[32] = {};
  PoolFree(local + 2);
  PoolFree(static_cast<uint8_t*>(b) + 1);
  // An even pointer inside b's payload whose preceding bytes look like a used header.
  uint8_t* inside = static_cast<uint8_t*>(b) + 32;
  inside[-2] = 0;
  inside[-1] = 4;
  PoolFree(inside);
  PoolFree(nullptr);
  PoolFree(b);
  ExpectWholeArena();
}

TEST_F(PoolTest, ChurnEndsWithOneBlock) {
  RandomState rng;
  SeedRandom(&rng, 7);
  std::vector<void*> live;
  for (int i = 0; i < 20000; ++i) {
    // Allocates two times in three and otherwise frees a random live block; past 500 live blocks
    // the oldest is freed.
    if (live.empty() || RandomRange(&rng, 3) != 0) {
      void* p = PoolAlloc(int32_t(RandomRange(&rng, 300)));
      std::fill_n(static_cast<uint8_t*>(p), 10, uint8_t(0xEE));
      live.push_back(p);
      if (live.size() > 500) {
        PoolFree(live.front());
        live.erase(live.begin());
      }
    } else {
      size_t k = RandomRange(&rng, uint32_t(live.size()));
      PoolFree(live[k]);
      live.erase(live.begin() + long(k));
    }
  }
  for (void* p : live) PoolFree(p);
  ExpectWholeArena();
}

TEST_F(PoolTest, WholeArenaThenExhausted) {
  void* all = PoolAlloc(262142);
  EXPECT_NE(all, nullptr);
  // The death test exits in a child process, so this process still holds all and can free it.
  EXPECT_EXIT(PoolAlloc(1), ::testing::ExitedWithCode(4), "");
  PoolFree(all);
  void* again = PoolAlloc(1);
  EXPECT_NE(again, nullptr);
}

TEST_F(PoolTest, TooLargeIsFatal) {
  EXPECT_EXIT(PoolAlloc(262143), ::testing::ExitedWithCode(4), "");
}
