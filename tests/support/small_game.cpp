/*
 * Helpers for tests that drive a small game end to end. ListSmallComputerGame brings up options,
 * data, strings, players, hooks and the model, then lists an all-computer game and makes it
 * current; ProcessSmallGameTurn runs the turn processor on that current game; EndSmallGame resets
 * the processor and the game list and shuts the subsystems down. TwoHandedInSeatsGame builds a
 * two-human game description from the multiplayer template without listing it, and the file
 * helpers name, read and write a game's files.
 */
#include "tests/support/small_game.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/hooks.h"
#include "engine/datalib.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "flow/battle_phase.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"
#include "flow/turn_process.h"
#include "mapview/map_host.h"
#include "model/players.h"
#include "rules/game_state.h"
#include "rules/turn_update.h"
#include "tests/support/harness.h"

int32_t ListSmallComputerGame(uint32_t id, const char* name, int32_t seats, int32_t worldSize,
                              int32_t startingSeed, int32_t nativeTribes) {
  // Points U5DATA at GameDir() before the data library starts, overwriting any value already in
  // the environment.
  setenv("U5DATA", GameDir().c_str(), 1);
  OptionsInit();
  const int32_t data = DataLibraryInit();
  // A failing data library returns its code at once, before any later subsystem is started.
  if (data != 0) return data;
  StringsInit();
  PlayersInit();
  // Seeds the main generator with 1 so each listed game starts from the same random state.
  SeedRandom(&gMainRandom, 1);
  InstallHooks();
  InstallMapModelHost();
  ModelInit();
  ResetGameModel();
  // The program reads a multi-player game's template when it opens the game at turn 0; this
  // game is made without one, so no record an earlier game loaded may bring ships.
  ClearScenarioRecord();
  GameInfo info{};
  std::snprintf(info.name, sizeof info.name, "%s", name);
  info.gameId = id;
  info.version = GetSaveVersion();
  info.seatCount = seats;
  info.settings.gameType = kGameTypeNetwork;
  info.settings.startingSeed = startingSeed;
  info.settings.worldSize = worldSize;
  info.settings.landSeeds = 6;
  info.settings.waterSeeds = 3;
  info.settings.nativeTribes = nativeTribes;
  info.settings.nativeDisposition = 1;
  info.settings.movement = 1;
  info.settings.difficulty = 1;
  // Each seat i becomes a computer seat with player id and nation i, waiting for its turn.
  for (int32_t i = 0; i < seats; ++i) {
    PlayerSeat& s = info.seats[i];
    std::snprintf(s.name, sizeof s.name, "Seat %d", int(i + 1));
    s.playerId = uint8_t(i);
    s.nation = uint8_t(i);
    s.type = kSeatComputer;
    s.turnStatus = kTurnWaiting;
  }
  // Adds the game to the list, then makes the listed entry current and marks this node as
  // processing it.
  MergeListedGame(&info);
  SetCurrentGame(FindListedGame(id));
  SetMyStatus(kNodeProcessingState, name, id, 0, 0);
  return 0;
}

GameInfo TwoHandedInSeatsGame(uint32_t id, const char* name, int32_t gameType) {
  GameInfo g{};
  // Fails the test without stopping it when the template does not load; the fields below are set
  // either way.
  EXPECT_EQ(LoadScenario(kMultiplayerTemplate, &g), 0);
  std::snprintf(g.name, sizeof g.name, "%s", name);
  g.gameId = id;
  g.settings.gameType = uint8_t(gameType);
  g.settings.humanPlayers = 2;
  g.settings.computerPlayers = 1;
  g.settings.worldSize = 96;
  g.seatCount = 2;
  for (int32_t i = 0; i < 2; ++i) {
    g.seats[i] = PlayerSeat{};
    std::snprintf(g.seats[i].name, sizeof g.seats[i].name, "%s", i == 0 ? "Ada" : "Bea");
    g.seats[i].playerId = uint8_t(i);
    g.seats[i].nation = uint8_t(i);
    g.seats[i].type = kSeatHuman;
    // Both seats are marked as having handed in their turns.
    g.seats[i].turnStatus = kTurnHandedIn;
    g.seats[i].mapZoom = -1;
  }
  return g;
}

void EndSmallGame() {
  ResetTurnProcess();
  SetCurrentGame(nullptr);
  ClearGameList();
  ModelShutdown();
  StringsShutdown();
  DataLibraryShutdown();
}

std::string SmallGameFile(uint32_t id, const char* extension) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, extension, id);
  return name;
}

std::string ReadWholeFile(const std::string& path) {
  // A file that cannot be opened gives an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  // Truncates any existing file and writes the bytes unchanged.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

void ProcessSmallGameTurn() {
  constexpr int32_t kStepLimit = 1000000;
  int32_t state = StartProcess(CurrentGame(), 2);
  // Steps until the processor returns 0 or kProcessWaiting, or a million steps have run, so a turn
  // that never finishes cannot hang the test; the final state is not returned to the caller.
  for (int32_t n = 0; state != 0 && state != kProcessWaiting && n < kStepLimit; ++n) state = ContinueProcess();
}
