// Turn hand-over and turn processing. A seat's turn is loaded for play from the game saved
// after the previous turn and its own queued commands (LoadPlayerTurn) and handed in through
// the turn file (SubmitTurn). Once every human seat has handed in, every machine processes the
// turn the same way, one phase step per frame:
//   1 new-game creation | 2 the computer seats that have not handed in play | 3 the turn file
//   is reloaded | 4 the saved game is reloaded and every command's first phase runs | 5 the
//   end-of-turn update | 6 the battles | 7 waiting for the newspaper, then the completion
// (reseed, agreements, turn advanced, game saved with its CRC, turn file rewritten).
#pragma once
#include <cstdint>

struct GameInfo;

// The stored playing seat (-1 while none) and the seat the game consults: the stored seat
// while the processing flag is clear and the seat lies in 0..10, otherwise 0.
void SetCurrentPlayer(int32_t seat);
int32_t GetStoredPlayer();
int32_t GetCurrentPlayer();
// Nonzero while turn processing rebuilds and processes a turn.
int32_t IsProcessingTurn();

// Rebuilds the model for the seat's turn: 0, or 1 when the turn file or the saved game could
// not be read (then no seat plays).
int32_t LoadPlayerTurn(int32_t seat);
// Hands in (final 1) or leaves (final 0) the playing seat's turn: 0 handed in, 1 refused (the
// seat's commands stay queued, its turn is rebuilt and the turn file keeps its contents).
int32_t SubmitTurn(int32_t final);
// Makes the nations of a new game's seats unique: the first seat of each clash keeps its
// nation, the others take the lowest free nations, highest seat first.
void ResolveSeatClashes(GameInfo* info);

// Starts processing the game's turn: the process state (0 when processing already runs).
int32_t StartProcess(GameInfo* info, int32_t argument);
// One more step: the process state (1 when no processing runs).
int32_t ContinueProcess();
// 0 idle or finished, 1 running, 255 processed but waiting for the newspaper to close.
int32_t GetProcessState();
// With start nonzero prepares the phase machine (1); otherwise one step: 1 more to come,
// 0 finished, 255 waiting for the newspaper window.
int32_t processGameTurn(int32_t start);
// Loads a computer seat's turn and starts its computer player.
void ProcessPlayerTurn(int32_t seat);
// Plays the computer seat for at most one BIOS tick: 0 once it has handed in, 1 for more.
int32_t PlayComputerTurnStep(int32_t seat);

// The phase (1..7), the computer seat in play (-1 none), the battle seed and the start time.
int32_t ProcessPhase();
int32_t ComputerSeatInPlay();
uint32_t BattleSeed();
uint32_t ProcessStartTicks();
// Puts turn processing at rest without finishing a running process: no process state, no
// phase, no computer seat in play, not processing, no seat stored. The game's start and
// shutdown run it.
void ResetTurnProcess();
// Empties what belongs to one game only: the message lists, the cells' site flags, the turn
// times.
void ClearPerGameState();

constexpr int32_t kMaxTurnCommandBytes = 50000;
constexpr int32_t kProcessWaiting = 255;
