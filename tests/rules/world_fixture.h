// A started model over the generated game data, for tests that create whole worlds: the rules
// tables and texts loaded, the settings of a plain new game, and a reset between worlds that
// empties what a world leaves (things, queued commands, sites, tribes).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/datalib.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "model/command_queue.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "rules/game_state.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/world_dump.h"
#include "tests/support/harness.h"

struct WorldSettings {
  int32_t water;
  int32_t land;
  int32_t size;
  int32_t scenario;
  int16_t resources;
  int32_t disposition;
  int32_t tribes;
};

// A plain new game's settings (as a fresh process has them) with the world's.
inline void ApplyWorldSettings(const WorldSettings& w) {
  LiveGameSettings& s = LiveSettings();
  s = LiveGameSettings{};
  s.waterSeeds = w.water;
  s.landSeeds = w.land;
  s.worldSize = w.size;
  s.scenario = w.scenario;
  s.resources = w.resources;
  s.nativeDisposition = w.disposition;
  s.nativeTribes = w.tribes;
  s.gameType = 3;
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("U5DATA", GameDir().c_str(), 1);
    ASSERT_EQ(DataLibraryInit(), 0);
    StringsInit();
    ModelInit();
    ApplyWorldSettings({10, 50, 256, 0, 2, 1, 40});
  }
  void TearDown() override {
    ModelShutdown();
  }
  // What one world leaves behind, emptied as a new game does before the next.
  static void ResetWorld() {
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (e.id != kNoThing && e.thing) DestroyThingObject(e.thing, kDestroyFreeSlot);
    }
    ResetThingStore();
    ClearCommandQueue();
    ClearSiteTable();
    ClearTribes();
  }
};
