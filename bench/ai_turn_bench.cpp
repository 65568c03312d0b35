// Whole computer turns on games the self-play tool plays and saves: one computer seat's turn,
// from LoadAiStateForPlayer until the driver is idle, at turns 10, 50 and 150 of a game of the
// default scenario (five European seats and the natives), with the unit passes and the command
// bytes of the turn as counters; every computer seat's turn of turns 10 and 150 of that game;
// and one processed turn (every computer seat, the commands, the end-of-turn update, the
// battles and the save) of a seven-seat game at turn 100 on the full 256 x 256 map. The games
// are played once by the tool (tarvelon-selfplay beside the game) and kept in the bench
// build's fixture directory; a later run reuses them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai/ai_driver.h"
#include "bench/support/computer_turns.h"
#include "flow/game_file.h"
#include "flow/game_list.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "mapview/map_screen.h"
#include "model/command_queue.h"
#include "model/host.h"
#include "model/players.h"
#include "tests/support/harness_game/game_run.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kSeed = 4417;
constexpr uint32_t kWideSeed = 4418;
constexpr int32_t kSeat = 0;

// The directory of the tool's game of the seed, with the further options, stopped at the turn
// (played when missing); the tag tells games of other options apart.
fs::path SavedGame(uint32_t seed, int32_t turn, const char* tag, const std::string& extra) {
  const fs::path dir = fs::path(TARVELON_BENCH_FIXTURES) /
                       ("s" + std::to_string(seed) + "-t" + std::to_string(turn) + tag);
  if (fs::exists(dir / "crc.txt")) return dir;
  fs::remove_all(dir);
  const std::string command = std::string(TARVELON_GAME_DIR) + "/tarvelon-selfplay --seed " +
                              std::to_string(seed) + " --turns 1000 --stop-after " +
                              std::to_string(turn - 1) + " " + extra + " --dir " + dir.string() +
                              " >/dev/null 2>&1";
  std::fprintf(stderr, "playing the fixture game %s ...\n", dir.c_str());
  if (std::system(command.c_str()) != 0) std::abort();
  return dir;
}

// The subsystems once, in a scratch directory of the fixtures.
void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  GameRunOptions o;
  o.dir = (fs::path(TARVELON_BENCH_FIXTURES) / "work").string();
  PrepareGameRun(o);
}

void OpenCopy(const fs::path& from, uint32_t seed) {
  OpenSavedCopy(from, fs::path(TARVELON_BENCH_FIXTURES) / "work", seed);
}

void BM_AiTurn(benchmark::State& state) {
  StartOnce();
  const int32_t turn = int32_t(state.range(0));
  OpenCopy(SavedGame(kSeed, turn, "", ""), kSeed);
  int64_t passes = 0, bytes = 0, turns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (LoadPlayerTurn(kSeat) != 0) std::abort();
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    const int32_t usedBefore = *used;
    state.ResumeTiming();
    LoadAiStateForPlayer(kSeat);
    StartAiTurn(kSeat);
    while (AiTurnState() != kAiIdle) {
      MapStepUnits(0);
      ++passes;
    }
    state.PauseTiming();
    bytes += *used - usedBefore;
    ++turns;
    state.ResumeTiming();
  }
  state.counters["unit_passes"] = benchmark::Counter(double(passes) / double(turns));
  state.counters["command_bytes"] = benchmark::Counter(double(bytes) / double(turns));
}
BENCHMARK(BM_AiTurn)->Arg(10)->Arg(50)->Arg(150)->Unit(benchmark::kMillisecond);

// Every computer seat's turn of one turn of the same game, early and late: what the computer
// players take per turn, and whether it grows with the turn number.
void BM_ComputerSeatsTurn(benchmark::State& state) {
  StartOnce();
  const int32_t turn = int32_t(state.range(0));
  OpenCopy(SavedGame(kSeed, turn, "", ""), kSeed);
  int64_t seats = 0, turns = 0;
  for (auto _ : state) {
    PlayComputerSeats(state, &seats);
    ++turns;
  }
  state.counters["seats"] = benchmark::Counter(double(seats) / double(turns));
}
BENCHMARK(BM_ComputerSeatsTurn)->Arg(10)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_SevenSeatTurnOnTheFullMap(benchmark::State& state) {
  StartOnce();
  const fs::path saved = SavedGame(kWideSeed, 100, "-w256", "--world-size 256");
  GameRunOptions o;
  o.tick = false;
  for (auto _ : state) {
    state.PauseTiming();
    OpenCopy(saved, kWideSeed);
    state.ResumeTiming();
    ProcessOneTurn(o, nullptr);
  }
}
BENCHMARK(BM_SevenSeatTurnOnTheFullMap)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
