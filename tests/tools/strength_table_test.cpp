// The strength table over the self-play tool's reports: quartiles by the nearest rank, rows
// read by their header, the values at a turn taken from the seat's last row up to it, and the
// seeds that meet the colony criterion counted per difficulty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/selfplay/seat_report.h"
#include "tests/support/selfplay/strength_table.h"

namespace {

TEST(StrengthTable, QuartilesByTheNearestRank) {
  struct Case {
    std::vector<int64_t> values;
    int64_t q1, median, q3;
  };
  const Case cases[] = {
      {{}, 0, 0, 0},
      {{7}, 7, 7, 7},
      {{5, 1, 3}, 1, 3, 5},
      {{4, 3, 2, 1}, 1, 2, 3},
      {{10, 20, 30, 40, 50, 60, 70, 80}, 20, 40, 60},
  };
  for (const Case& c : cases) {
    const Quartiles q = QuartilesOf(c.values);
    EXPECT_EQ(q.q1, c.q1);
    EXPECT_EQ(q.median, c.median);
    EXPECT_EQ(q.q3, c.q3);
  }
}

SeatRow Row(int32_t turn, int32_t seat, int32_t nation, int32_t colonies, int32_t firstColony,
            int32_t bestLevel, int32_t score, int32_t rank) {
  SeatRow r;
  r.turn = turn;
  r.seat = seat;
  r.nation = nation;
  r.colonies = colonies;
  r.firstColonyTurn = firstColony;
  r.bestColonyLevel = bestLevel;
  r.score = score;
  r.rank = rank;
  r.population = colonies * 10;
  return r;
}

std::string Csv(const std::vector<SeatRow>& rows) {
  std::string text = SeatCsvHeader() + "\n";
  for (const SeatRow& r : rows) text += SeatCsvLine(r) + "\n";
  return text;
}

TEST(StrengthTable, ReadsRowsByTheirHeaderAndSkipsDamagedOnes) {
  const std::string text = Csv({Row(50, 0, 1, 3, 6, 2, 400, 1)}) + "1,2,x\n" + "\n";
  const SeedGame g = ParseSeatsCsv(text, 2, 1009);
  ASSERT_EQ(g.rows.size(), 1u);
  EXPECT_EQ(g.rows[0].at("colonies"), 3);
  EXPECT_EQ(g.rows[0].at("nation"), 1);
  EXPECT_EQ(g.difficulty, 2);
  EXPECT_EQ(g.seed, 1009u);
  EXPECT_TRUE(ParseSeatsCsv("", 0, 1).rows.empty());
}

TEST(StrengthTable, CountsTheSeedsThatMeetTheColonyCriterion) {
  // Seed 1: both European seats found by turn 15 and reach level 2 by turn 100; the natives
  // found nothing, which does not count. Seed 2: seat 1 founds at turn 16. Seed 3: seat 0
  // reaches level 2 only at turn 101.
  const SeedGame met = ParseSeatsCsv(Csv({Row(100, 0, 0, 2, 9, 2, 500, 1), Row(100, 1, 1, 1, 15, 3, 300, 2),
                                          Row(100, 2, 5, 0, -1, 0, 10, 3)}),
                                     2, 1);
  const SeedGame late = ParseSeatsCsv(Csv({Row(100, 0, 0, 2, 9, 2, 500, 1), Row(100, 1, 1, 1, 16, 3, 300, 2)}), 2, 2);
  const SeedGame small = ParseSeatsCsv(
      Csv({Row(100, 0, 0, 2, 9, 1, 200, 2), Row(101, 0, 0, 2, 9, 2, 200, 2), Row(100, 1, 1, 1, 5, 2, 300, 1)}), 2, 3);
  const std::string table = StrengthTableMarkdown({met, late, small}, {50, 100});
  EXPECT_NE(table.find("| 2 | 1 | 3 |"), std::string::npos) << table;
  // Nation 0 at turn 100 over the three seeds: 2 colonies each; first in two of three games.
  EXPECT_NE(table.find("| 2 | nation 0 | - | - | - | 2 (2-2) | 20 (20-20) | 500 (200-500) |"), std::string::npos)
      << table;
  EXPECT_NE(table.find("| 2 | nation 0 | 3 | 66% | 100% | 0% |"), std::string::npos) << table;
  EXPECT_NE(table.find("| 2 | natives | 1 | 0% | 100% | 100% |"), std::string::npos) << table;
}

TEST(StrengthTable, KeepsOneRowPerGameWithEachNationsLastValues) {
  const SeedGame a = ParseSeatsCsv(Csv({Row(10, 0, 0, 1, 4, 1, 50, 2), Row(20, 0, 0, 2, 4, 1, 90, 1),
                                        Row(20, 1, 5, 0, -1, 0, 20, 2)}),
                                   0, 1001);
  const std::string rows = StrengthSeedRows({a});
  EXPECT_EQ(rows,
            "difficulty,seed,turn,n0_colonies,n0_population,n0_score,n0_rank,n5_colonies,n5_population,"
            "n5_score,n5_rank\n0,1001,20,2,20,90,1,0,0,20,2\n");
}

// The agreements: the proposals summed from each seat's last row (they count since the game
// started), and the share of seat-turns that ended with an accepted agreement.
TEST(StrengthTable, SumsTheProposalsAndTheTurnsWithAnAcceptedAgreement) {
  std::vector<SeatRow> rows;
  const int32_t accepted[] = {0, 1, 2, 0};  // seat 0, turns 1..4
  for (int32_t turn = 1; turn <= 4; ++turn) {
    SeatRow r = Row(turn, 0, 0, 1, 1, 1, 10, 1);
    r.agreementsProposed = turn * 2;
    r.agreementsAccepted = accepted[turn - 1];
    rows.push_back(r);
  }
  SeatRow other = Row(4, 1, 0, 1, 1, 1, 5, 2);  // the same nation in another seat, one turn
  other.agreementsProposed = 3;
  rows.push_back(other);
  const std::string table = StrengthTableMarkdown({ParseSeatsCsv(Csv(rows), 4, 7)}, {4});
  EXPECT_NE(table.find("## Trade agreements"), std::string::npos) << table;
  EXPECT_NE(table.find("| 4 | nation 0 | 11 | 40% |"), std::string::npos) << table;
}

}  // namespace
