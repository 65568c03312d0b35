// What the whole-game benchmarks share: opening a copy of a saved game, and playing every
// computer seat's turn of it once.
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "ai/ai_driver.h"
#include "flow/game_list.h"
#include "flow/turn_process.h"
#include "mapview/map_screen.h"
#include "model/host.h"
#include "model/players.h"
#include "tests/support/harness_game/game_run.h"

// Copies the saved game into the work directory (emptied first) and opens it there.
inline void OpenSavedCopy(const std::filesystem::path& from, const std::filesystem::path& work, uint32_t seed) {
  namespace fs = std::filesystem;
  fs::current_path(work);
  for (const auto& f : fs::directory_iterator(work)) fs::remove_all(f.path());
  for (const auto& f : fs::directory_iterator(from))
    fs::copy_file(f.path(), work / f.path().filename(), fs::copy_options::overwrite_existing);
  CloseGame();
  ResumeGame(seed);
}

// The thread's processor time in seconds: on a busy machine the wall clock also counts the
// time other programs take.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Plays each computer seat's turn of the open game once, from LoadAiStateForPlayer until the
// driver is idle; the loading of the seat's turn is not timed. Counts the seats played and
// returns the processor seconds their turns took.
inline double PlayComputerSeats(benchmark::State& state, int64_t* seats) {
  double seconds = 0;
  for (int32_t seat = 0; seat < GetPlayerCount(); ++seat) {
    state.PauseTiming();
    const bool computer = Host().IsComputerPlayer(seat) != 0;
    if (computer && LoadPlayerTurn(seat) != 0) std::abort();
    state.ResumeTiming();
    if (!computer) continue;
    const double begin = ThreadSeconds();
    LoadAiStateForPlayer(seat);
    StartAiTurn(seat);
    while (AiTurnState() != kAiIdle) MapStepUnits(0);
    seconds += ThreadSeconds() - begin;
    ++*seats;
  }
  return seconds;
}
