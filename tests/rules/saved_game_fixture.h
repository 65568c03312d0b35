// A fixture for goldens of a saved game: three seats on a cleared model, the game directory's
// strings in a chosen language, and the game saved to and read from plain files.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/datalib.h"
#include "engine/handle_file.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "model/model_state.h"
#include "tests/flow/new_game_tables.h"
#include "tests/model/founding_fixture.h"
#include "tests/support/harness.h"

class SavedGameTest : public FoundingTest {
 protected:
  void UseGameStrings(int32_t language) {
    StringsShutdown();
    DataLibraryShutdown();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    std::string console;
    SetConsoleSink(&console);
    ASSERT_EQ(DataLibraryInit(), 0);
    SetConsoleSink(nullptr);
    TextLanguage = language;
    ASSERT_EQ(StringsInit(), 0);
  }
  // An empty game of seats 0, 1 and 2 (nations 0, 2 and 5), named, at the turn.
  static void ClearTables(const char* name, int32_t turn) {
    ResetGameModel();
    ClearNewGameTables();
    ClearMap();
    ResetPlayers();
    for (int32_t seat : {0, 1, 2}) AddSeat(seat, seat == 2 ? 5 : seat * 2, kPlayerHuman);
    SetGameName(name);
    SetTurnNumber(turn);
  }
  static int32_t Save(const char* name) {
    const int fd = FileOpen(name, kFileWrite);
    const int32_t result = WriteU5(fd);
    return FileClose(fd) | result;
  }
  static int32_t Load(const char* name) {
    const int fd = FileOpen(name, kFileRead);
    const int32_t result = ReadU5(fd);
    FileClose(fd);
    return result;
  }
};
