// The fixture game of the map screen's program tests: a world generated from a fixed seed,
// seat 0 played by a person ("Anna") with settlers (class 2, a land unit) on the first 7 x 7
// lowland found from the map's centre outward, and the land within 3 cells of them seen. The
// program's start-up table must have run (without its player row).
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "flow/turn_process.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "rules/map_generator.h"
#include "tests/rules/world_fixture.h"

constexpr uint32_t kFixtureWorldSeed = 30;
constexpr int kFixtureSeenRadius = 3;

// Builds the game; the settlers' id, their cell in (cellX, cellY).
inline ThingId BuildFixtureGame(int* cellX, int* cellY) {
  ApplyWorldSettings({10, 50, 256, 0, 2, 1, 0});
  GenerateWorld(kFixtureWorldSeed, nullptr);
  PlayerRecord r{};
  r.id = 0;
  r.type = kPlayerHuman;
  r.mapZoom = -1;
  std::strcpy(r.name, "Anna");
  RegisterPlayer(&r);
  FindPlayer(0)->mapZoom = -1;
  Unit* u = NewThing<Unit>();
  u->owner = 0;
  u->unitClass = 2;
  u->level = 1;
  u->SetContainer(kNoThing);
  *cellX = *cellY = -1;
  for (int radius = 0; radius < 100 && *cellX < 0; ++radius)
    for (int y = 128 - radius; y <= 128 + radius && *cellX < 0; ++y)
      for (int x = 128 - radius; x <= 128 + radius && *cellX < 0; ++x) {
        bool land = true;
        for (int dy = -3; dy <= 3; ++dy)
          for (int dx = -3; dx <= 3; ++dx) land = land && (GetCellTerrain(x + dx, y + dy) & 7) == 4;
        if (land) *cellX = x, *cellY = y;
      }
  EXPECT_GE(*cellX, 0);
  u->x = (*cellX * 128 + 64) << 16;
  u->y = (*cellY * 128 + 64) << 16;
  u->targetX = int16_t(*cellX * 128 + 64);
  u->targetY = int16_t(*cellY * 128 + 64);
  const ThingId id = RegisterThing(u, NewThingId(0), kKindUnit);
  u->movesLeft = u->GetMoveAllowance() * 10;
  const int r2 = kFixtureSeenRadius * kFixtureSeenRadius;
  for (int y = *cellY - kFixtureSeenRadius; y <= *cellY + kFixtureSeenRadius; ++y)
    for (int x = *cellX - kFixtureSeenRadius; x <= *cellX + kFixtureSeenRadius; ++x)
      if ((x - *cellX) * (x - *cellX) + (y - *cellY) * (y - *cellY) <= r2) SetCellSeen(0, x, y);
  SetCurrentPlayer(0);
  return id;
}
