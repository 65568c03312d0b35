// A model with units: the English string table from the source tree (so refusals can be told
// apart by their texts), two human seats, unit-type rows set per test, and builders of
// colonies with stores, buildings and ships.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/unit.h"
#include "rules/routes.h"
#include "tests/model/model_fixture.h"
#include "tests/support/harness.h"

class UnitModelTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ResetPlayers();
    ClearPlayerEconomies();
    ClearRouteTable();
    LiveSettings().movement = 1;  // allowances as the rows give them
    for (int32_t seat : {0, 1}) AddSeat(seat, 0, kPlayerHuman);
    ::setenv("U5DATA", (SourceDir() + "/data").c_str(), 1);
    std::string console;
    SetConsoleSink(&console);
    DataLibraryInit();
    SetConsoleSink(nullptr);
    TextLanguage = kLanguageEnglish;
    StringsInit();
  }
  void TearDown() override {
    StringsShutdown();
    DataLibraryShutdown();
    ::unsetenv("U5DATA");
    ModelTest::TearDown();
  }

  static void AddSeat(int32_t seat, int32_t nation, int32_t type) {
    PlayerRecord r{};
    r.id = uint8_t(seat);
    r.nation = uint8_t(nation);
    r.type = uint8_t(type);
    std::strcpy(r.name, "Seat");
    RegisterPlayer(&r);
  }

  // A row of the European unit table. costs: gold, metal, goods, wood, crops, population.
  struct Row {
    int32_t unitClass, level, buildingType;
    int32_t cost[kCostIndexCount];
    int32_t allowance, capacity, load, maxContents;
  };
  static void SetUnitRow(int32_t row, const Row& r) {
    UnitType& t = gUnitTypes[kEuropeanTable][row];
    t.unitClass = r.unitClass;
    t.level = r.level;
    t.buildingType = r.buildingType;
    for (int32_t i = 0; i < kCostIndexCount; ++i) t.cost[i] = r.cost[i];
    t.moveAllowance = r.allowance;
    t.moveClass = 0;
    t.capacity = r.capacity;
    t.load = r.load;
    t.maxContents = r.maxContents;
    RebuildTypeIndexes();
  }

  Unit* AddUnitOf(ThingId id, int32_t unitClass, int32_t level, int32_t worldX, int32_t worldY,
                  ThingId container = kNoThing, int32_t owner = 0) {
    return builders::AddUnitOf(id, unitClass, level, worldX, worldY, container, owner);
  }
  Ship* AddShip(ThingId id, int32_t level, int32_t worldX, int32_t worldY, int32_t owner = 0) {
    return builders::AddShip(id, level, worldX, worldY, owner);
  }
  // A colony at a world point with its store (id + 1) holding the amounts.
  Colony* AddColony(ThingId id, int32_t owner, int32_t worldX, int32_t worldY,
                    int32_t population = 0, std::initializer_list<int32_t> stock = {}) {
    Colony* c = Add<Colony>(kKindColony, id, owner, worldX, worldY);
    CommodityLot* store = Add<CommodityLot>(kKindLot, id + 1, owner, worldX, worldY, id);
    int32_t i = 0;
    for (int32_t amount : stock) store->amount[i++] = amount;
    c->storeId = id + 1;
    c->population = population;
    return c;
  }
  CommodityLot* StoreOf(Colony* c) { return static_cast<CommodityLot*>(FindThing(c->storeId)); }
  Building* AddBuilding(ThingId id, Colony* colony, int32_t type, int32_t level, int32_t worldX,
                        int32_t worldY) {
    Building* b = Add<Building>(kKindBuilding, id, colony->owner, worldX, worldY, colony->GetId());
    b->type = uint8_t(type);
    b->level = uint8_t(level);
    return b;
  }

  // The queued records, and their kinds, in queue order.
  static std::vector<uint8_t*> Queued() {
    std::vector<uint8_t*> records;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    if (*used == 0) return records;
    for (uint8_t* r = buffer; r; r = NextCommand(r)) records.push_back(r);
    return records;
  }
  static std::vector<int32_t> QueuedKinds() {
    std::vector<int32_t> kinds;
    for (uint8_t* r : Queued()) kinds.push_back(CommandKindOf(r));
    return kinds;
  }

  // The text of a string id in the loaded table.
  static std::string Text(const char (&id)[5]) { return ModelString(MakeStringId(id)); }
};
