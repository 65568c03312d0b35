// A small game for tests that process whole turns.
#pragma once
#include <cstdint>
#include <string>

#include "flow/game_info.h"

// Starts what a processed game needs (the options, the data library of the generated game
// directory, the strings, the players, the main random generator seeded with 1, the model with
// the map host) and lists a new network game of `seats` computer seats, none handed in (seat i
// is "Seat i+1" of nation i), made current, with this machine processing it. The world: the
// given size, seed and native villages, 6 land and 3 water seeds, disposition, movement and
// difficulty 1, and no template: no ships arrive, whatever template an earlier game of the
// process loaded. 0, or the data library's error.
int32_t ListSmallComputerGame(uint32_t id, const char* name, int32_t seats, int32_t worldSize,
                              int32_t startingSeed, int32_t nativeTribes);

// The record of a game of the multi-player template (loaded, as the new-game form loads it) of
// the given type, named `name`, on a world of size 96: two human seats, Ada's and Bea's of
// nations 0 and 1, both handed in, and one computer player in the settings.
GameInfo TwoHandedInSeatsGame(uint32_t id, const char* name, int32_t gameType);

// Ends the listed game and the model, strings and data library ListSmallComputerGame started,
// as a test must before the next test lists a game of its own under the same id.
void EndSmallGame();

// The name of game `id`'s file with the given extension (".GU5", ".TU5").
std::string SmallGameFile(uint32_t id, const char* extension);
// A whole file's bytes (empty when it cannot be read), and a file written whole.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// Runs the current game's turn processing to its end (or to the newspaper's wait), within a
// bound of steps.
void ProcessSmallGameTurn();
