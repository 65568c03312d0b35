// New-game pieces: the revealed discs around start positions and things, the nation colours,
// and the players' economy records made from their seats.
#include "flow/new_game.h"

#include <gtest/gtest.h>

#include "flow/game_info.h"
#include "flow/game_list.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "platform/keyboard.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/harness.h"

namespace {
// Gives each test a fresh thing store and map cells, an empty seen map and no players; TearDown
// destroys the registered things with kDestroyFreeSlot before the map and store shut down.
class NewGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ThingStoreInit();
    MapCellsInit();
    ClearMap();
    ResetPlayers();
  }
  void TearDown() override {
    for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  // Counts the cells of the whole kMapSide square that the seat has seen, so a test can check the
  // size of a revealed area.
  static int32_t SeenCells(int32_t seat) {
    int32_t n = 0;
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) n += IsCellSeen(seat, x, y) > 0;
    return n;
  }
};

TEST_F(NewGame, ADiscOfRadiusFourIsClippedAtTheMapEdges) {
  struct Case {
    int32_t x, y, cells;
  };
  // The counts fit a disc of cells with dx² + dy² ≤ 16: 49 in open ground, 29 against the left
  // edge, 17 in either corner, and 43 at y = 253, where only two rows lie below the centre.
  const Case cases[] = {{100, 100, 49}, {0, 100, 29}, {0, 0, 17}, {255, 255, 17}, {100, 253, 43}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    ClearMap();
    RevealDisc(2, kStartRevealRadius, c.x, c.y);
    EXPECT_EQ(SeenCells(2), c.cells);
    // Revealing is kept per seat, so seat 1 still sees nothing.
    EXPECT_EQ(SeenCells(1), 0);
    EXPECT_GT(IsCellSeen(2, c.x, c.y), 0);
  }
}

TEST_F(NewGame, AThingAtANegativeWorldPointRevealsAroundCellZeroRoundedTowardsZero) {
  Unit* u = NewThing<Unit>();
  ASSERT_NE(u, nullptr);
  u->owner = 3;
  // The whole-unit part of x is -100. Rounded towards zero, the centre is column 0 rather than -1,
  // so column 4 is revealed and column 5 is not. The y of 300 lands in row 2.
  u->x = -100 * 65536;
  u->y = 300 * 65536;
  ASSERT_NE(RegisterThing(u, 3000, kKindUnit), kNoThing);
  RevealAroundThing(u, kStartRevealRadius);
  EXPECT_GT(IsCellSeen(3, 0, 2), 0);
  EXPECT_GT(IsCellSeen(3, 4, 2), 0);  // four cells from (0, 2), five from (-1, 2)
  EXPECT_GT(IsCellSeen(3, 0, 6), 0);
  EXPECT_EQ(IsCellSeen(3, 5, 2), 0);
  EXPECT_EQ(IsCellSeen(3, 0, 7), 0);
}

TEST_F(NewGame, NationColoursFollowTheTable) {
  // Nations 5 and 8 share colour 6. The nations outside 0 to 8, here 9 and -1, fall back to 3, the
  // same colour as nation 0.
  const uint8_t expected[9] = {3, 2, 9, 5, 0, 6, 7, 10, 6};
  for (int32_t n = 0; n < 9; ++n) EXPECT_EQ(NationColor(n), expected[n]) << n;
  EXPECT_EQ(NationColor(9), 3);
  EXPECT_EQ(NationColor(-1), 3);
}

TEST_F(NewGame, PlayerStatsTakeTheSeatsTraitsAndClearTheRest) {
  PlayerRecord p{};
  p.id = 1;
  p.type = kPlayerComputer;
  p.colonyModifier = -20;
  p.explorationModifier = 5;
  p.combatModifier = 10;
  p.diplomacyModifier = -5;
  p.abilities[0] = 8;
  p.abilities[3] = 12;
  // Only seat 1 gets a record, so seat 0 shows what a seat without one ends up with.
  ASSERT_EQ(RegisterPlayer(&p), 1);
  PlayerEconomy* e0 = GetPlayerEconomy(0);
  PlayerEconomy* e1 = GetPlayerEconomy(1);
  // Stale values are planted first to show that InitPlayerStats clears them rather than leaving
  // them in place.
  e0->colonyTerm = 50;
  e0->percent[0] = 9;
  e1->combatTerm = 70;
  e1->skillPoints[2] = 4;
  e1->featureValue[3] = 99;
  // The last seat, past this game's seats, as an earlier game of more seats left it.
  PlayerEconomy* last = GetPlayerEconomy(kPlayerSeats - 1);
  last->exploredLand = 40;
  last->percent[1] = 7;
  last->featureKey[2] = 5;
  InitPlayerStats();
  EXPECT_EQ(last->exploredLand, 0);
  EXPECT_EQ(last->percent[1], 0);
  EXPECT_EQ(last->featureKey[2], 0);
  EXPECT_EQ(e0->colonyTerm, 0);  // seat 0 has no record: all zero
  EXPECT_EQ(e0->percent[0], 0);
  EXPECT_EQ(e1->combatTerm, 0);
  EXPECT_EQ(e1->skillPoints[2], 0);
  EXPECT_EQ(e1->featureValue[3], 0);
  // The four modifiers go to percent[0..3] in the order colony, exploration, combat, diplomacy.
  // Each nonzero ability i sets featureKey[i] to its value and featureByte[i] to 1, while the zero
  // ability 1 leaves featureByte[1] at 0.
  EXPECT_EQ(e1->percent[0], -20);
  EXPECT_EQ(e1->percent[1], 5);
  EXPECT_EQ(e1->percent[2], 10);
  EXPECT_EQ(e1->percent[3], -5);
  EXPECT_EQ(e1->featureKey[0], 8);
  EXPECT_EQ(e1->featureByte[0], 1);
  EXPECT_EQ(e1->featureKey[3], 12);
  EXPECT_EQ(e1->featureByte[3], 1);
  EXPECT_EQ(e1->featureByte[1], 0);
}

// Whole new games, step by step, over the generated data.
class NewGameSteps : public WorldTest {
 protected:
  // Clears the shift flags and the current game so that neither carries over into the next test.
  void TearDown() override {
    KbdSetShiftFlags(0);
    SetCurrentGame(nullptr);
    ResetWorld();
    WorldTest::TearDown();
  }
};

TEST_F(NewGameSteps, ShiftHeldGivesTheFirstSeatColourSevenOnlyInAOnePlayerGame) {
  struct Case {
    int32_t gameType;
    uint8_t shift;
    bool seven;
  };
  // Either shift key in a local game gives seat 0 kShiftColour. No shift, or a network game with
  // both keys held, keeps its nation colour.
  const Case cases[] = {{kGameTypeLocal, kShiftLeft, true},
                        {kGameTypeLocal, kShiftRight, true},
                        {kGameTypeLocal, 0, false},
                        {kGameTypeNetwork, kShiftLeft | kShiftRight, false}};
  // Each case gets a new game id, so FindListedGame returns this case's entry.
  uint32_t id = 0x51000000u;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.gameType << " shift " << int(c.shift));
    ResetWorld();
    GameInfo info{};
    info.gameId = ++id;
    info.seatCount = 2;
    info.settings.gameType = uint8_t(c.gameType);
    info.settings.worldSize = 96;
    info.settings.landSeeds = 6;
    info.settings.waterSeeds = 3;
    info.settings.nativeTribes = 4;
    info.settings.startingSeed = 77;
    for (int32_t i = 0; i < 2; ++i) {
      info.seats[i].playerId = uint8_t(i);
      // Seat i plays nation i + 1, so seat 0's own colour is NationColor(1) and seat 1's is
      // NationColor(2).
      info.seats[i].nation = uint8_t(i + 1);
      info.seats[i].type = i == 0 ? kSeatHuman : kSeatComputer;
    }
    MergeListedGame(&info);
    SetCurrentGame(FindListedGame(info.gameId));
    ApplyGameInfo(CurrentGame(), 1);
    KbdSetShiftFlags(c.shift);
    ResetNewGameSteps();
    int32_t steps = 0;
    while (InitNewGameStep() != 0 && steps < 100000) ++steps;
    EXPECT_EQ(GetSeatColours()[0], c.seven ? kShiftColour : NationColor(1));
    EXPECT_EQ(GetSeatColours()[1], NationColor(2));
  }
}
}  // namespace
