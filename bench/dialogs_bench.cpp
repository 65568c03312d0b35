// The unit list's fill for a seat with 3,000 things (each node is found by a depth-first
// search of the tree, so the fill grows with the square of the count), and opening the
// newspaper over 200 news items.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/bench_screen.h"
#include "dialogs/message_lists.h"
#include "dialogs/news_state.h"
#include "dialogs/newspaper.h"
#include "dialogs/unit_list.h"
#include "engine/datalib.h"
#include "engine/font.h"
#include "engine/sprite_file.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "model/colony.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/map_sites.h"

namespace {
class SeatZero : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return 0; }
};

void Setup() {
  if (StartHeadlessScreen()) return;
  ::setenv("U5DATA", TARVELON_GAME_DIR, 1);
  DataLibraryInit();
  StringsInit();
  FontInit();
  SpritesInit(0);
  static SeatZero host;
  SetModelHost(&host);
  ThingStoreInit();
  MapCellsInit();
  PlayerRecord r{};
  r.type = 1;
  std::strcpy(r.name, "Anna");
  RegisterPlayer(&r);
}

// 3,000 things: 300 colonies, each holding a ship with eight units aboard.
void BuildSeat(int32_t n) {
  static bool built = false;
  if (built) return;
  built = true;
  for (int32_t i = 0; i < n / 10; ++i) {
    Colony* c = NewThing<Colony>();
    RegisterThing(c, NewThingId(0), kKindColony);
    c->container = kNoThing;
    Unit* ship = NewThing<Unit>();
    ship->unitClass = 6;
    RegisterThing(ship, NewThingId(0), kKindUnit);
    ship->container = c->GetId();
    for (int32_t k = 0; k < 8; ++k) {
      Unit* u = NewThing<Unit>();
      u->unitClass = uint8_t(1 + k % 4);
      RegisterThing(u, NewThingId(0), kKindUnit);
      u->container = ship->GetId();
    }
  }
}

void BM_FillUnitTree3000(benchmark::State& state) {
  Setup();
  BuildSeat(3000);
  ShowUnitList(-1, 0);
  for (auto _ : state) FillUnitTree(GetUnitListWindow(), -1, 0);
  state.counters["things"] = double(GetThingCount());
}
BENCHMARK(BM_FillUnitTree3000)->Unit(benchmark::kMillisecond);

void BM_OpenNewspaper200Items(benchmark::State& state) {
  Setup();
  MessageList* news = GetNewsList();
  if (MessageListCount(news) == 0)
    for (int32_t i = 0; i < 200; ++i) {
      const int32_t ints[6] = {0, 1, 3 + i % 4, i % 2, 1 + i % 2, 0};
      const char* texts[1] = {"Port"};
      if (i % 3 == 0) PostMessageArgs(news, kNewsBattle, ints, 6, texts, 1);
      else PostMessageArgs(news, i % 3 == 1 ? kNewsLevelFell : kNewsLevelRose, ints, 3, nullptr, 0);
    }
  for (auto _ : state) {
    OpenNewspaper(&GetNewsState());
    WinResetAll();
  }
}
BENCHMARK(BM_OpenNewspaper200Items)->Unit(benchmark::kMillisecond);
}  // namespace
