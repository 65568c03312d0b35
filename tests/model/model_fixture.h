// A headless model for the tests: the thing store, the map and the command queue made fresh,
// a host that records what the model asks of the interface, and builders of registered things.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/command_queue.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "tests/support/thing_builders.h"

class RecordingHost : public ModelHost {
 public:
  std::vector<std::string> calls;
  int32_t currentPlayer = -1;
  int32_t editMode = 0;

  void RefreshUnitListEntry(Thing* /*thing*/, int32_t rebuild) override {
    calls.push_back("refresh " + std::to_string(rebuild));
  }
  void SendThingObjectMessage(ThingId id, int32_t message) override {
    calls.push_back("message " + std::to_string(id) + " " + std::to_string(message));
  }
  void CloseObjectInfoWindow() override { calls.push_back("close info"); }
  int32_t GetCurrentPlayer() override { return currentPlayer; }
  int32_t IsScenarioEditMode() override { return editMode; }
};

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTypeTables();
    ThingStoreInit();
    MapCellsInit();
    CommandQueueInit();
    SetModelHost(&host_);
  }
  void TearDown() override {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    SetModelHost(nullptr);
    CommandQueueShutdown();
    MapCellsShutdown();
    ThingStoreShutdown();
  }

  // A registered thing of class T at an integer world position.
  template <class T>
  T* Add(uint8_t kind, ThingId wanted, int32_t owner, int32_t worldX, int32_t worldY,
         ThingId container = kNoThing) {
    return builders::AddThing<T>(kind, wanted, owner, worldX, worldY, container);
  }
  Unit* AddUnit(ThingId id, int32_t worldX = 0, int32_t worldY = 0, ThingId container = kNoThing,
                int32_t owner = 0) {
    return Add<Unit>(kKindUnit, id, owner, worldX, worldY, container);
  }

  // Gives a row of the European building table a type, level and footprint.
  static void SetBuildingRow(int32_t row, int32_t type, int32_t level, int16_t width,
                             int16_t height) {
    BuildingType& r = gBuildingTypes[row];
    r.type = type;
    r.level = level;
    r.width = width;
    r.height = height;
    RebuildTypeIndexes();
  }

  RecordingHost host_;
};
