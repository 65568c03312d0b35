// Turn hand-over pieces that need no files: the seat the game consults and the nations of a
// new game's seats made unique.
#include "flow/turn_process.h"

#include <gtest/gtest.h>

#include <vector>

#include "flow/game_info.h"

namespace {
// Each case sets a seat and reads it back both ways: 3, 0 and 10 come back unchanged from both
// calls, while -1 and 11 lie outside zero to ten and are consulted as seat 0 even though
// GetStoredPlayer still returns them.
TEST(TurnProcess, TheSeatTheGameConsultsIsTheStoredOneWithinZeroToTen) {
  struct Case {
    int32_t stored, consulted;
  };
  const Case cases[] = {{3, 3}, {0, 0}, {10, 10}, {-1, 0}, {11, 0}};
  for (const Case& c : cases) {
    SetCurrentPlayer(c.stored);
    EXPECT_EQ(GetStoredPlayer(), c.stored);
    EXPECT_EQ(GetCurrentPlayer(), c.consulted) << c.stored;
  }
  // Puts the stored seat back to -1 so the last case's 11 does not stay stored for later tests.
  SetCurrentPlayer(-1);
}

TEST(TurnProcess, SeatClashesGiveTheLaterSeatsTheLowestFreeNations) {
  struct Case {
    std::vector<uint8_t> nations, expected;
  };
  // The expected nations show the clashing seats taking free nations lowest first from the last
  // seat backward: in {4, 0, 4, 0} the free nations are 1, 2, 3, 5 and up, so seat 3 takes 1 and
  // seat 2 takes 2.
  const Case cases[] = {
      {{2, 2, 2}, {2, 1, 0}},
      {{0, 1, 2}, {0, 1, 2}},
      {{4, 0, 4, 0}, {4, 0, 2, 1}},
      {{1, 1, 0, 2}, {1, 3, 0, 2}},
      {{5, 5, 5, 5, 5, 5, 5}, {5, 6, 4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    GameInfo info{};
    info.seatCount = int32_t(c.nations.size());
    for (size_t i = 0; i < c.nations.size(); ++i) info.seats[i].nation = c.nations[i];
    ResolveSeatClashes(&info);
    for (size_t i = 0; i < c.nations.size(); ++i)
      EXPECT_EQ(info.seats[i].nation, c.expected[i]) << "seat " << i << " of case " << &c - cases;
  }
}
}  // namespace
