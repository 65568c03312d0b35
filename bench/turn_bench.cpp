// The game file and the end-of-turn update over a full world of 5,000 things: saving and
// loading the whole game state (the counting pass runs every section writer twice), and the
// update with 100 colonies and 1,000 shipments. The update's step 20 looks up the building of
// every cell with the footprint flag, each lookup a walk of the thing list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "bench/full_world.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "flow/game_file.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/players.h"
#include "rules/shipments.h"
#include "rules/turn_update.h"

namespace {
using bench::FullWorld;

// The full world with a seat owning the colonies, the buildings' footprints marked and every
// shipment slot in use.
class FullGame : public FullWorld {
 public:
  FullGame() {
    ResetPlayers();
    PlayerRecord seat{};
    seat.id = 0;
    seat.type = kPlayerHuman;
    RegisterPlayer(&seat);
    ClearPlayerEconomies();
    SetVersion(kSaveVersion);
    LiveSettings().gameType = 4;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (t->kind == kKindBuilding) {
        auto* b = static_cast<Building*>(t);
        SetCellBuilt(b->CellX(), b->CellY());
      }
    }
    for (int32_t i = 0; i < kShipmentSlots; ++i) {
      Shipment* s = GetShipment(i);
      s->kind = 1;
      s->tag = i;
    }
    name_ = "/tmp/tarvelon-bench-" + std::to_string(getpid()) + ".gu5";
  }
  ~FullGame() { unlink(name_.c_str()); }
  std::string name_;
};

void BM_SaveAndLoadGame(benchmark::State& state) {
  FullGame game;
  for (auto _ : state) {
    int fd = FileOpen(game.name_.c_str(), kFileWrite | kFileScrambled);
    int32_t result = WriteU5(fd) | FileClose(fd);
    fd = FileOpen(game.name_.c_str(), kFileRead | kFileScrambled);
    result |= ReadU5(fd);
    FileClose(fd);
    if (result != 0 || GetThingCount() != bench::kThings) state.SkipWithError("the game did not load");
  }
}
BENCHMARK(BM_SaveAndLoadGame)->Unit(benchmark::kMillisecond);

void BM_EndOfTurnUpdate(benchmark::State& state) {
  FullGame game;
  SeedRandom(&gMainRandom, 1);
  for (auto _ : state) ProcessModelTurn();
}
BENCHMARK(BM_EndOfTurnUpdate)->Unit(benchmark::kMillisecond);

// Step 20 alone: the building lookup for every cell with the footprint flag.
void BM_FootprintCheckOfTheUpdate(benchmark::State& state) {
  FullGame game;
  int32_t cells = 0;
  for (auto _ : state) {
    cells = 0;
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x)
        if (IsCellBuilt(x, y) > 0) {
          benchmark::DoNotOptimize(FindBuildingAtCell(x, y));
          ++cells;
        }
  }
  state.counters["cells"] = cells;
}
BENCHMARK(BM_FootprintCheckOfTheUpdate)->Unit(benchmark::kMillisecond);
}  // namespace
