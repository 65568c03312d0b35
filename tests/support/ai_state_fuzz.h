// Robustness entry points for a computer player's saved state. One input, arbitrary bytes, is
// the saved state of a computer seat of a small game (as it arrives in a game file's "AIAI"
// chunk or a command 33 from another machine): AiStateFuzzDecode loads the seat's turn and
// decodes the input with the attitude update (a battle report and an accepted agreement wait
// for it), then writes the state back out; AiStateFuzzPlay plays the seat's whole turn from it.
// The game is made in the current directory, which must be a scratch directory, by the first
// input (again after AiStateFuzzEnd): three computer seats, two turns processed; every input
// starts again from its files. Needs the virtual clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// 1 when the state was decoded (the strategic record then holds it), -1 when the seat's turn did
// not load.
int AiStateFuzzDecode(const uint8_t* data, size_t size);
// 1 when the turn ran to its end and was handed in within the step limit, 0 when it was cut
// off, -1 when the seat's turn did not load.
int AiStateFuzzPlay(const uint8_t* data, size_t size);
// The seat's saved state in the game as made (a seed to mutate).
std::vector<uint8_t> AiStateFuzzSeed();
// Ends the game and the model, strings and data it started, as a test must before the next
// test starts its own game; the next input makes the game again.
void AiStateFuzzEnd();
