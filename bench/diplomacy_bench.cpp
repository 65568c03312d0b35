// The diplomacy turn at its worst, seven seats and 5,000 things while no pair has met (every
// pair walks the thing list for a first contact), and the "DIPn" and "MOTH" bodies written and
// read back with a treaty and missions on every relation.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/handle_file.h"
#include "engine/random.h"
#include "model/building.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "rules/diplomacy.h"

namespace {

struct DiplomacyWorld {
  DiplomacyWorld() {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    ResetPlayers();
    for (int32_t seat = 0; seat < kDipSeats; ++seat) {
      PlayerRecord r{};
      r.id = uint8_t(seat);
      r.type = kPlayerComputer;
      r.nation = uint8_t(seat % 5);
      RegisterPlayer(&r);
    }
    // Buildings of every seat on cells nobody else has seen.
    for (int32_t n = 0; n < kThingSlots; ++n) {
      Building* b = NewThing<Building>();
      const int32_t seat = n % kDipSeats;
      b->owner = uint8_t(seat);
      b->x = ((n % 200) * kWorldUnitsPerCell) << 16;
      b->y = ((n / 200) * kWorldUnitsPerCell) << 16;
      b->SetContainer(kNoThing);
      RegisterThing(b, NewThingId(seat), kKindBuilding);
    }
    SeedRandom(&gMainRandom, 5);
    DipNewGame();
  }
  ~DiplomacyWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    MapCellsShutdown();
    ThingStoreShutdown();
  }
};

void BM_ProcessTurnBeforeAnyContact(benchmark::State& state) {
  DiplomacyWorld world;
  for (auto _ : state) {
    DipProcessTurn();
    benchmark::DoNotOptimize(DipRelation(0, 1)->level);
  }
}
BENCHMARK(BM_ProcessTurnBeforeAnyContact)->Unit(benchmark::kMicrosecond);

void FillRelations() {
  for (int32_t a = 0; a < kDipSeats; ++a)
    for (int32_t b = 0; b < kDipSeats; ++b) {
      if (a == b) continue;
      RelationRecord* r = DipRelation(a, b);
      r->level = 5;
      r->treaty = std::make_unique<Treaty>(DipTreatyInitFrom(a));
      for (int32_t m = 0; m < 4; ++m) r->missions.push_back(SpyMission{});
    }
  for (int32_t seat = 0; seat < kDipSeats; ++seat)
    for (int32_t d = 0; d < 10; ++d) DipMotherRelation(seat)->demands.push_back({0, 100});
}

void BM_WriteAndReadDiplomacyChunks(benchmark::State& state) {
  DiplomacyWorld world;
  FillRelations();
  int64_t bytes = 0;
  for (auto _ : state) {
    int fd = FileOpen("bench_dip.bin", kFileWrite);
    const int32_t relations = DipWriteRelationsChunk(fd);
    const int32_t mothers = DipWriteMotherChunk(fd);
    FileClose(fd);
    fd = FileOpen("bench_dip.bin", kFileRead);
    DipReadRelationsBody(fd, relations);
    DipReadMotherBody(fd, mothers);
    FileClose(fd);
    bytes += relations + mothers;
  }
  std::remove("bench_dip.bin");
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_WriteAndReadDiplomacyChunks)->Unit(benchmark::kMicrosecond);

}  // namespace
