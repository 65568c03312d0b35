// The path finder's hot paths: one worst-case search step (six flood waves over a 254-cell
// window with a wide front), a full 254-window search with its trace (its route's points and
// cost as counters; stepped as a human seat's pass and as a computer seat's), and a frame of
// AdvanceAlongRoute for 500 units. The same long query also runs through a general A* search
// on the same cost grid, so the finder's speed is known as a ratio.
#include <benchmark/benchmark.h>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/grid_graph.hpp>
#include <boost/property_map/function_property_map.hpp>
#include <cstring>
#include <memory>
#include <vector>

#include "model/command_queue.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"

namespace {
constexpr int32_t kLowland = 10;

// Lowland everywhere, seen by seat 0, with three rock walls across the map whose gaps lie at
// alternating ends, so the long route winds.
struct RouteWorld {
  RouteWorld() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    ClearMap();
    ClearRouteTable();
    PathFinderInit();
    std::memset(gMoveCostTable, 255, sizeof gMoveCostTable);
    for (int32_t column = 8; column <= 12; ++column) gMoveCostTable[0][column] = kLowland;
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
    for (int32_t x : {64, 128, 192})
      for (int32_t y = 0; y < kMapSide; ++y) {
        const bool gap = x == 128 ? y > 196 : y < 60;
        if (!gap) SetCellTerrain(6, x, y);
      }
  }
  ~RouteWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }
  static void Request(ThingId key) {
    PathRequest(kRouteOfUnit, 0, 1, 0, key, kNoThing, 0, 5, 128, 250, 128);
  }
};

void BM_PathSearchStepWorstCase(benchmark::State& state) {
  RouteWorld world;
  RouteWorld::Request(1);
  PathSearchStep();  // the set-up
  // Flood until the front is widest, then time one step from that point again and again.
  for (int32_t i = 0; i < 20; ++i) PathSearchStep();
  auto saved = std::make_unique<PathFinder>(GetPathFinder());
  for (auto _ : state) {
    state.PauseTiming();
    GetPathFinder() = *saved;
    state.ResumeTiming();
    benchmark::DoNotOptimize(PathSearchStep());
  }
}
BENCHMARK(BM_PathSearchStepWorstCase);

// Arg 0 steps the finder as a human seat's pass does (every flood runs to its end), arg 1 as a
// computer seat's pass or a cost query does (the flood ends once the route is known).
void BM_FullSearchAndTrace(benchmark::State& state) {
  RouteWorld world;
  const bool drain = state.range(0) != 0;
  ThingId key = 1;
  for (auto _ : state) {
    RouteWorld::Request(key);
    int32_t steps = 0;
    while (PathRequestState(key) != kPathFound && PathRequestState(key) != kPathFailed &&
           (drain ? PathDrainStep() : PathSearchStep()))
      ++steps;
    // The key names no unit: a cost query, whose route stays with the finder.
    const RouteRecord& route = GetPathFinder().traced;
    state.counters["steps"] = steps;
    state.counters["points"] = route.key == key ? route.count : 0;
    state.counters["cost"] = RouteCost(0, key);
    state.PauseTiming();
    ClearRouteTable();
    ClearCommandQueue();
    ++key;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FullSearchAndTrace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same query through a general A* search on the same costs (straight steps the cell's
// cost, diagonal ones cost x 141 / 100), over the same 254-cell window.
void BM_GeneralAStarSameQuery(benchmark::State& state) {
  RouteWorld world;
  using Grid = boost::grid_graph<2>;
  constexpr int32_t kSide = 254, kLeft = 1;
  Grid grid(boost::array<std::size_t, 2>{{std::size_t(kSide), std::size_t(kSide)}});
  using Vertex = boost::graph_traits<Grid>::vertex_descriptor;
  using Edge = boost::graph_traits<Grid>::edge_descriptor;
  auto index = [](const Vertex& v) { return int32_t(v[1] * kSide + v[0]); };
  auto cellCost = [](const Vertex& v) {
    const int32_t terrain = GetCellTerrain(int32_t(v[0]) + kLeft, int32_t(v[1]));
    return int32_t(MoveCost(0, GetMoveCostColumn(0, 0, terrain)));
  };
  // The grid graph has straight edges only; a diagonal step is two straight ones here, which
  // is the general search's usual form on a 4-connected grid.
  auto weight = boost::make_function_property_map<Edge, int32_t>([&](const Edge& e) {
    const int32_t cost = cellCost(target(e, grid));
    return cost >= 200 ? 1000000 : cost;
  });
  std::vector<int32_t> distance(kSide * kSide);
  std::vector<Vertex> predecessor(kSide * kSide);
  const Vertex start{{std::size_t(5 - kLeft), 128}};
  const Vertex goal{{std::size_t(250 - kLeft), 128}};
  struct Found {};
  struct GoalVisitor : boost::default_astar_visitor {
    Vertex goal;
    explicit GoalVisitor(Vertex g) : goal(g) {}
    void examine_vertex(const Vertex& v, const Grid&) {
      if (v == goal) throw Found{};
    }
  };
  auto heuristic = [&](const Vertex& v) {
    return int32_t((v[0] > goal[0] ? v[0] - goal[0] : goal[0] - v[0]) +
                   (v[1] > goal[1] ? v[1] - goal[1] : goal[1] - v[1])) *
           kLowland;
  };
  const auto indexMap = boost::make_function_property_map<Vertex, int32_t>(index);
  for (auto _ : state) {
    try {
      boost::astar_search(
          grid, start, heuristic,
          boost::visitor(GoalVisitor(goal))
              .weight_map(weight)
              .vertex_index_map(indexMap)
              .distance_map(boost::make_iterator_property_map(distance.begin(), indexMap))
              .predecessor_map(boost::make_iterator_property_map(predecessor.begin(), indexMap)));
    } catch (const Found&) {
    }
  }
}
BENCHMARK(BM_GeneralAStarSameQuery)->Unit(benchmark::kMillisecond);

void BM_AdvanceAlongRoute500Units(benchmark::State& state) {
  RouteWorld world;
  std::vector<Unit*> units;
  for (int32_t i = 0; i < 500; ++i) {
    Unit* u = NewThing<Unit>();
    u->owner = 0;
    const int32_t row = 20 + i % 200;
    u->x = (5 * 128 + 64) << 16;
    u->y = (row * 128 + 64) << 16;
    RegisterThing(u, 1 + i, kKindUnit);
    units.push_back(u);
  }
  for (auto _ : state) {
    state.PauseTiming();
    for (Unit* u : units) {
      u->x = (5 * 128 + 64) << 16;
      u->movesLeft = 100000;
      u->targetX = 15 * 128 + 64;
      u->targetY = int16_t(WorldInt(u->y));
    }
    state.ResumeTiming();
    for (Unit* u : units) benchmark::DoNotOptimize(AdvanceAlongRoute(u, 300));
  }
}
BENCHMARK(BM_AdvanceAlongRoute500Units);
}  // namespace
