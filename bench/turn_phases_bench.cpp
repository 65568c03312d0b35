// One processed turn of a late game, phase by phase: a world of 5,000 things (100 colonies
// with their buildings and stores, units up to the count) held by seven computer seats, saved
// with its turn file. Each iteration processes one whole turn from the files and times only
// the steps of the phase asked for:
//   2 the computer seats play (each seat's turn rebuilt from the files)
//   3 the turn file reloaded, then (same step) the saved game and the commands' first phase
//   5 the end-of-turn update
//   6 the battles, then (same step) the completion: the game saved and the turn file rewritten
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/hooks.h"
#include "bench/full_world.h"
#include "engine/datalib.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "mapview/map_host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "platform/backend.h"
#include "platform/clock.h"

namespace {
namespace fs = std::filesystem;

constexpr uint32_t kGameId = 0x4C415445;
constexpr int32_t kTurn = 40;
constexpr int32_t kSeats = 7;
constexpr int32_t kProcessingNodeState = 5;

class LateGame : public bench::FullWorld {
 public:
  LateGame() : dir_(fs::temp_directory_path() / ("tv-turn-phases-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    PlatformSetBackend(Backend::Headless);
    ClockUseVirtual(1000000000ull);
    ClockSetTickOnRead(true);
    ::setenv("U5DATA", (fs::absolute(TARVELON_GAME_DIR).string() + "/").c_str(), 1);
    OptionsInit();
    DataLibraryInit();
    StringsInit();
    InstallHooks();
    InstallMapModelHost();
    SeedRandom(&gMainRandom, 7);
    // Spread the world over the seven seats.
    for (int32_t i = 0; i < GetThingCount(); ++i) ThingListAt(i).thing->owner = uint8_t(i % kSeats);
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t->container != kNoThing)
        if (Thing* holder = FindThing(t->container)) t->owner = holder->owner;
    }
    GameInfo info{};
    std::snprintf(info.name, sizeof info.name, "Late game");
    info.gameId = kGameId;
    info.turn = kTurn;
    info.version = GetSaveVersion();
    info.seatCount = kSeats;
    info.settings.gameType = kGameTypeNetwork;
    info.settings.worldSize = 192;
    info.settings.movement = 1;
    for (int32_t i = 0; i < kSeats; ++i) {
      PlayerSeat& s = info.seats[i];
      std::snprintf(s.name, sizeof s.name, "Seat %d", i + 1);
      s.playerId = uint8_t(i);
      s.nation = uint8_t(i % 5);
      s.type = kSeatComputer;
      s.turnStatus = kTurnWaiting;
    }
    MergeListedGame(&info);
    SetCurrentGame(FindListedGame(kGameId));
    SetMyStatus(kProcessingNodeState, "bench", kGameId, 0, kTurn);
    // The seats, the turn and the record as a game of this turn has them, saved with its files.
    ResetPlayers();
    for (int32_t i = 0; i < kSeats; ++i) {
      PlayerRecord p{};
      SeatToPlayerRecord(info.seats[i], &p);
      RegisterPlayer(&p);
    }
    SetSaveSerial(kGameId);
    SetTurnCounter(kTurn);
    SetTurnNumber(kTurn);
    SetVersion(kSaveVersion);
    LiveSettings() = info.settings;
    ok_ = SaveGame() == 0 && WriteTurnFile() == 0;
    BuildGameInfoRecord(CurrentGame());
  }
  ~LateGame() {
    SetCurrentGame(nullptr);
    StringsShutdown();
    DataLibraryShutdown();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  bool ok_ = false;

 private:
  fs::path dir_;
  fs::path old_;
};

void BM_ProcessTurnPhase(benchmark::State& state) {
  const int32_t phase = int32_t(state.range(0));
  LateGame game;
  if (!game.ok_) {
    state.SkipWithError("the late game was not saved");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    int32_t running = StartProcess(CurrentGame(), 2);
    for (int32_t steps = 0; running != 0 && steps < 100000; ++steps) {
      const bool timed = ProcessPhase() == phase;
      if (timed) state.ResumeTiming();
      running = ContinueProcess();
      if (timed) state.PauseTiming();
    }
    if (running != 0) state.SkipWithError("the turn did not end");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProcessTurnPhase)->Arg(2)->Arg(3)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);
}  // namespace
