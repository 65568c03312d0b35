// The self-play report's rows read back: a restarted run takes its counters from the last rows
// of seats.csv, so what it reads must be what was written, and a damaged line is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "ai/goal_tree.h"
#include "ai/world_model.h"
#include "model/map_cells.h"
#include "model/unit.h"
#include "rules/agreements.h"
#include "tests/support/selfplay/seat_report.h"

namespace {

SeatRow CountedRow() {
  SeatRow r;
  r.turn = 42;
  r.seat = 3;
  r.founded = 4;
  r.lost = 1;
  r.firstColonyTurn = 7;
  r.daughtersStarted = 3;
  r.daughtersCompleted = 2;
  r.agreementsProposed = 9;
  r.battlesWon = 5;
  r.battlesLost = 6;
  r.coloniesCaptured = 1;
  r.coloniesDestroyed = 2;
  r.villagesCaptured = 3;
  r.villagesDestroyed = 4;
  r.unitsLost = 11;
  r.unitsDisbanded = 7;
  r.unitsLostOutsideBattle = 2;
  r.sitesNamed = 8;
  r.relation = {-1, 2, 3, -1, 4, 5, 6};
  r.cpuMs = 123456789012LL;
  return r;
}

TEST(SeatReportCsv, ARowReadsBackWithItsCounters) {
  const SeatRow written = CountedRow();
  SeatRow read;
  ASSERT_TRUE(ReadSeatCsvLine(SeatCsvLine(written), &read));
  EXPECT_EQ(read.turn, written.turn);
  EXPECT_EQ(read.seat, written.seat);
  EXPECT_EQ(read.founded, 4);
  EXPECT_EQ(read.lost, 1);
  EXPECT_EQ(read.firstColonyTurn, 7);
  EXPECT_EQ(read.daughtersStarted, 3);
  EXPECT_EQ(read.daughtersCompleted, 2);
  EXPECT_EQ(read.agreementsProposed, 9);
  EXPECT_EQ(read.battlesWon, 5);
  EXPECT_EQ(read.battlesLost, 6);
  EXPECT_EQ(read.coloniesCaptured, 1);
  EXPECT_EQ(read.coloniesDestroyed, 2);
  EXPECT_EQ(read.villagesCaptured, 3);
  EXPECT_EQ(read.villagesDestroyed, 4);
  EXPECT_EQ(read.unitsLost, 11);
  EXPECT_EQ(read.unitsDisbanded, 7);
  EXPECT_EQ(read.unitsLostOutsideBattle, 2);
  EXPECT_EQ(read.sitesNamed, 8);
}

TEST(SeatReportCsv, TheHeaderHasOneNameForEveryValue) {
  const std::string header = SeatCsvHeader(), line = SeatCsvLine(CountedRow());
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), std::count(line.begin(), line.end(), ','));
  EXPECT_EQ(header.rfind("turn,seat,nation,", 0), 0u);
  EXPECT_NE(header.find(",unit_passes,"), std::string::npos);
  EXPECT_NE(header.find(",command_bytes,"), std::string::npos);
}

TEST(SeatReportCsv, DamagedLinesAreRefused) {
  const std::string good = SeatCsvLine(CountedRow());
  SeatRow row;
  for (const std::string& bad : {std::string(), SeatCsvHeader(), good + ",1", good.substr(0, good.rfind(',')),
                                 "x" + good, good + "x", std::string(",") + good,
                                 // a seat out of range
                                 "42,9" + good.substr(good.find(',', good.find(',') + 1))}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadSeatCsvLine(bad, &row));
  }
}

// Random damage of fixed seeds: never a crash, and a line that reads is one of the shape.
TEST(SeatReportCsv, RandomDamageNeverCrashes) {
  const std::string good = SeatCsvLine(CountedRow());
  const std::string alphabet = "0123456789,-x \n";
  for (uint32_t seed : {1u, 2u, 3u, 44u}) {
    std::mt19937 random(seed);
    for (int i = 0; i < 300; ++i) {
      std::string line = good;
      const int edits = 1 + int(random() % 6);
      for (int e = 0; e < edits && !line.empty(); ++e) {
        const size_t at = random() % line.size();
        switch (random() % 3) {
          case 0: line[at] = alphabet[random() % alphabet.size()]; break;
          case 1: line.erase(at, 1 + random() % 4); break;
          default: line.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        }
      }
      SeatRow row;
      if (ReadSeatCsvLine(line, &row)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), std::count(good.begin(), good.end(), ','));
        EXPECT_GE(row.seat, 0);
        EXPECT_LT(row.seat, kReportSeats);
      }
    }
  }
}

TEST(SeatReportIdle, AUnitIsIdleWithNoGoalAndNoOrderOfItsOwn) {
  struct Case {
    const char* what;
    bool held;
    int32_t order;
    bool idle;
  } cases[] = {
      {"no goal and no order", false, kOrderNone, true},
      {"an explorer exploring for the turn", false, kOrderAutomatic, false},
      {"a ship on its route", false, kOrderFollowRoute, false},
      {"held by a goal", true, kOrderNone, false},
  };
  for (const Case& c : cases) {
    Unit unit;
    unit.orders = uint8_t(c.order);
    AiGoal goal;
    AiUnitNode node;
    node.thing = &unit;
    node.currentGoal = c.held ? &goal : nullptr;
    EXPECT_EQ(IsIdleUnitNode(&node), c.idle) << c.what;
  }
  AiNode colony;
  EXPECT_FALSE(IsIdleUnitNode(&colony));
}

// A seat's accepted agreements: those of the game's list in which it is either party and that
// stand accepted or renew; one still awaiting its answer, declined or failed counts for no one.
TEST(SeatReportAgreements, CountsTheAcceptedAndStandingAgreementsOfEachParty) {
  struct Case {
    uint8_t playerA, playerB, flags;
  } cases[] = {
      {0, 1, kAgreementAccepted},                       // a barter taken: both seats
      {0, 2, kAgreementAccepted | kAgreementDelivered},  // delivered and still in force
      {3, 3, kAgreementStanding},                       // a standing one of one seat alone
      {1, 2, kAgreementAwaiting},                       // not answered yet
      {2, 3, 0},                                        // declined
      {3, 1, kAgreementFailed},                         // failed
  };
  AgreementList* list = GetAgreementList();
  ClearAgreements(list);
  int32_t id = 100;
  for (const Case& c : cases) {
    TradeAgreement a{};
    a.id = id++;
    a.type = tradeTributeBarter;
    a.playerA = c.playerA;
    a.playerB = c.playerB;
    a.flags = c.flags;
    ASSERT_EQ(InsertAgreement(list, a), 1);
  }
  MapCellsInit();  // the report counts the land each seat has seen
  SeatReport report(4);
  report.StartGame();
  report.StartTurn(1);
  const std::vector<SeatRow> rows = report.FinishTurn();
  MapCellsShutdown();
  ClearAgreements(list);
  ASSERT_EQ(rows.size(), 4u);
  const int32_t expected[] = {2, 1, 1, 1};
  for (int32_t s = 0; s < 4; ++s) EXPECT_EQ(rows[size_t(s)].agreementsAccepted, expected[s]) << "seat " << s;
}

}  // namespace
