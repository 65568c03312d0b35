// The late game's cost: every computer seat's turn at turns 150, 350 and 650 of one self-play
// game of the default scenario on the full 256 x 256 map, with the computer seats' units as a
// counter and the processor time per turn and per unit (cpu_ms_per_turn, cpu_us_per_unit), so
// that a turn whose cost grows faster than its units shows. The game is played once by the
// self-play tool (tarvelon-selfplay beside the game), stopping at each of the turns in turn, and
// kept in the bench build's fixture directory; a later run reuses it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ai/ai_driver.h"
#include "bench/support/computer_turns.h"
#include "flow/game_list.h"
#include "flow/turn_process.h"
#include "mapview/map_screen.h"
#include "model/host.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "tests/support/harness_game/game_run.h"

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kSeed = 4417;
constexpr int32_t kTurns[] = {150, 350, 650};

fs::path Fixtures() { return fs::path(TARVELON_BENCH_FIXTURES); }
fs::path GameDir() { return Fixtures() / ("late-s" + std::to_string(kSeed)); }
fs::path SavedAt(int32_t turn) { return Fixtures() / ("late-s" + std::to_string(kSeed) + "-t" + std::to_string(turn)); }

// Plays the game on to each turn in order, keeping a copy of its files at each.
void PlayOnce() {
  bool missing = false;
  for (int32_t turn : kTurns) missing = missing || !fs::exists(SavedAt(turn) / "crc.txt");
  if (!missing) return;
  fs::remove_all(GameDir());
  bool first = true;
  for (int32_t turn : kTurns) {
    const std::string command = std::string(TARVELON_GAME_DIR) + "/tarvelon-selfplay --seed " +
                                std::to_string(kSeed) + " --turns 1000 --world-size 256 --stop-after " +
                                std::to_string(turn - 1) + (first ? "" : " --continue") + " --dir " +
                                GameDir().string() + " >/dev/null 2>&1";
    std::fprintf(stderr, "playing the fixture game to turn %d ...\n", turn);
    if (std::system(command.c_str()) != 0) std::abort();
    fs::remove_all(SavedAt(turn));
    fs::copy(GameDir(), SavedAt(turn));
    first = false;
  }
}

void StartOnce() {
  static bool started = false;
  if (started) return;
  started = true;
  PlayOnce();
  GameRunOptions o;
  o.dir = (Fixtures() / "work-late").string();
  PrepareGameRun(o);
}

void OpenCopy(const fs::path& from) { OpenSavedCopy(from, Fixtures() / "work-late", kSeed); }

// Every unit and ship of the computer seats, on the map or inside another thing.
int64_t ComputerUnits() {
  int64_t units = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindUnit && t->owner < GetPlayerCount() && Host().IsComputerPlayer(t->owner))
      ++units;
  }
  return units;
}

void BM_LateGameComputerSeats(benchmark::State& state) {
  StartOnce();
  const int32_t turn = int32_t(state.range(0));
  OpenCopy(SavedAt(turn));
  int64_t turns = 0, units = 0;
  double seconds = 0;
  int64_t seats = 0;
  for (auto _ : state) {
    seconds += PlayComputerSeats(state, &seats);
    state.PauseTiming();
    units += ComputerUnits();
    ++turns;
    state.ResumeTiming();
  }
  const double perTurnUnits = double(units) / double(turns);
  state.counters["units"] = benchmark::Counter(perTurnUnits);
  state.counters["cpu_ms_per_turn"] = benchmark::Counter(seconds * 1e3 / double(turns));
  state.counters["cpu_us_per_unit"] = benchmark::Counter(seconds * 1e6 / double(turns) / perTurnUnits);
}
BENCHMARK(BM_LateGameComputerSeats)->Arg(150)->Arg(350)->Arg(650)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
