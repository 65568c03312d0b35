// Robustness entry points for turn files. One input, arbitrary bytes, is stored as the turn
// file of a small game: TurnFileFuzzRead hands it to every reader of a turn file (whole and
// commands only, the merge, the record readers, the copy); TurnFileFuzzProcess, when the file
// reads, processes the whole turn from it (commands, update, battles, save). The game is made
// once per process in the current directory, which must be a scratch directory: a new game of
// three computer seats whose first turn is processed and whose first seat has handed in its
// next turn; every input starts again from its files.
// Needs the virtual clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

int TurnFileFuzzRead(const uint8_t* data, size_t size);
// 1 when the file was read and the turn processed, 0 when a reader refused it.
int TurnFileFuzzProcess(const uint8_t* data, size_t size);
// The game's turn file as it stands then, unscrambled (a seed to mutate).
std::vector<uint8_t> TurnFileFuzzSeed();
// Ends the game and the model, strings and data it started, as a test must before the next
// test starts its own game; the next input makes the game again.
void TurnFileFuzzEnd();
