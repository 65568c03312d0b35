// Games of the open-seas template played through the whole program on the headless backend, one
// after another in one process: a game is listed from its record alone (no files of it here) and
// opened with its first seat, and each turn that seat hands in is processed as the program
// processes it, until the game reaches the turn asked for.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/scenario_load.h"
#include "flow/setup_lists.h"
#include "flow/turn_process.h"
#include "tests/support/program_fixture.h"
#include "tests/support/small_game.h"

class ProgramGames : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    Start(kShiftLeft);
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }

  // A game on a small world: the human seats, all handed in, then the computer seats (a game
  // alone lists them itself; the others get them at their turn 0).
  static GameInfo Record(uint32_t id, int32_t type, int32_t humans, int32_t computers) {
    GameInfo g{};
    EXPECT_EQ(LoadScenario("multi.bu5", &g), 0);
    std::snprintf(g.name, sizeof g.name, "Game %d", int(humans + computers));
    g.gameId = id;
    g.turn = 0;
    g.settings.gameType = uint8_t(type);
    g.settings.humanPlayers = uint8_t(humans);
    g.settings.computerPlayers = uint8_t(computers);
    g.settings.worldSize = 96;
    g.seatCount = type == kGameTypeLocal ? humans + computers : humans;
    for (int32_t i = 0; i < g.seatCount; ++i) {
      g.seats[i] = PlayerSeat{};
      std::snprintf(g.seats[i].name, sizeof g.seats[i].name, "Seat %d", int(i + 1));
      g.seats[i].playerId = uint8_t(i);
      g.seats[i].nation = uint8_t(i % 4);
      g.seats[i].type = i < humans ? kSeatHuman : kSeatComputer;
      g.seats[i].turnStatus = kTurnHandedIn;
      g.seats[i].mapZoom = -1;
    }
    return g;
  }

  // Seat 0 of the listed game chosen; frames until no turn is processed any more and the map or
  // the menu is on show. False when that does not come.
  static bool OpenWithSeatZero(uint32_t id) {
    SetCurrentGame(FindListedGame(id));
    ChooseSeat(nullptr, 0);
    if (!FramesUntil([] { return GetProcessState() == 0 && (OnMap() || OnSetupScreen(2)); })) return false;
    return !OnMap() || ReachMap();
  }

  // Lists the game afresh and plays it with seat 0 until its map at the turn; back at the menu.
  static void Play(const GameInfo& record, int32_t turn) {
    std::remove(SmallGameFile(record.gameId, ".GU5").c_str());
    std::remove(SmallGameFile(record.gameId, ".TU5").c_str());
    RemoveListedGame(record.gameId);
    MergeListedGame(&record);
    ASSERT_TRUE(OpenWithSeatZero(record.gameId));
    ASSERT_TRUE(OnMap()) << "screen " << GetSetupScreen();
    while (CurrentGame()->turn < turn) {
      ASSERT_EQ(SubmitTurn(1), 0);
      ReturnToSetupMenu("");
      ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
      ASSERT_TRUE(OpenWithSeatZero(record.gameId));
      ASSERT_TRUE(OnMap()) << "screen " << GetSetupScreen();
    }
    ReturnToSetupMenu("");
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
  }
};
