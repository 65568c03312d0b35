/*
 * Tests the model's start and stop cycle. ModelShutdown passes its argument back as its result
 * whether or not the model is started. A repeated ModelInit while started keeps the existing
 * tables, seats and id counters. A shutdown followed by a new init starts every table afresh, and
 * shutdown also destroys the things that were registered. The data library is started before each
 * ModelInit and stopped after the final shutdown.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/byte_order.h"
#include "engine/datalib.h"
#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/trade_offers.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/game_state.h"
#include "rules/routes.h"
#include "tests/support/harness.h"

namespace {
// Overwrites U5DATA with the test game directory, then requires the data library to start. The
// tests here call this before ModelInit.
void UseGameData() {
  setenv("U5DATA", GameDir().c_str(), 1);
  ASSERT_EQ(DataLibraryInit(), 0);
}

// With no model started, each shutdown call simply hands back the value it was given.
TEST(ModelTest, ShutdownWithoutInitIsHarmless) {
  EXPECT_EQ(ModelShutdown(7), 7);
  EXPECT_FALSE(IsModelStarted());
  EXPECT_EQ(ModelShutdown(8), 8);
}

TEST(ModelTest, InitStartsEverythingEmptyAndRunsOnce) {
  UseGameData();
  EXPECT_EQ(ModelInit(5), 5);
  EXPECT_TRUE(IsModelStarted());
  EXPECT_NE(gMapCells, nullptr);
  EXPECT_EQ(GetThingCount(), 0);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
  EXPECT_EQ(GetPlayerCount(), 0);
  EXPECT_EQ(FindPlayer(0), nullptr);
  // All seven seats' id counters start at 1, so the first NewThingId for a seat moves its counter
  // to 2.
  for (int seat = 0; seat < 7; ++seat) EXPECT_EQ(GetIdCounter(seat), 1) << seat;
  EXPECT_GE(FindUnitType(kClassLeader, 2), 0);
  EXPECT_GE(FindBuildingType(0, 0), 0);
  // Slots 0 and 99 are checked as samples, so both the offer table and the route table must cover
  // at least that many slots.
  for (int slot : {0, 99}) {
    EXPECT_EQ(GetLeS32(GetTradeOffer(slot) + kOfferTargetOffset), kFreeOffer) << slot;
    EXPECT_EQ(GetRouteTable()[slot].kind, kRouteFree) << slot;
  }

  // A second call changes nothing: the seat and the counter stay.
  PlayerRecord r{};
  r.id = 2;
  RegisterPlayer(&r);
  // Moves seat 2's counter from 1 to 2, so the repeated init below can be seen not to reset it.
  NewThingId(2);
  uint8_t* cells = gMapCells;
  EXPECT_EQ(ModelInit(6), 6);
  // The same cell buffer survives the repeated init.
  EXPECT_EQ(gMapCells, cells);
  EXPECT_NE(FindPlayer(2), nullptr);
  EXPECT_EQ(GetIdCounter(2), 2);

  EXPECT_EQ(ModelShutdown(), 0);
  EXPECT_FALSE(IsModelStarted());
  // Shutdown releases the cell store, and the second shutdown just returns 0.
  EXPECT_EQ(gMapCells, nullptr);
  EXPECT_EQ(ModelShutdown(), 0);

  // A second game in the same process starts the tables afresh.
  EXPECT_EQ(ModelInit(), 0);
  EXPECT_TRUE(IsModelStarted());
  EXPECT_NE(gMapCells, nullptr);
  EXPECT_EQ(FindPlayer(2), nullptr);
  EXPECT_EQ(GetIdCounter(2), 1);
  EXPECT_EQ(ModelShutdown(), 0);
  DataLibraryShutdown();
}

TEST(ModelTest, ShutdownDestroysTheRegisteredThings) {
  UseGameData();
  ModelInit();
  for (int i = 0; i < 3; ++i) {
    Unit* unit = NewThing<Unit>();
    ASSERT_NE(unit, nullptr);
    // Three units are registered with seat 0 ids; the test passes only if all three leave the
    // registry at shutdown.
    ASSERT_NE(RegisterThing(unit, NewThingId(0), kKindUnit), kNoThing);
  }
  ModelShutdown();
  EXPECT_EQ(GetThingCount(), 0);
  DataLibraryShutdown();
}
}  // namespace
