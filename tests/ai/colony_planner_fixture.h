// Colonies for the planner tests: seat 0 is the computer player (nation 0 unless a test says
// otherwise), a lowland map seen around the colony cell, building rows for the twelve types at
// every level (costs in gold and wood, outputs of the producers, housing of the city centre and
// the houses, no jobs), unit rows for every class, and a reader of the queued commands.
#pragma once
#include <cstring>
#include <vector>

#include "ai/colony_planning.h"
#include "model/colony_founding.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/players.h"
#include "rules/agreements.h"
#include "rules/routes.h"
#include "tests/ai/world_model_fixture.h"

// While it lives, the ships' move class (2) may enter only the open sea; the table is put back
// at the end.
class ShipsSailOnlyOnTheSea {
 public:
  ShipsSailOnlyOnTheSea() {
    std::memcpy(saved_, gMoveCostTable[kShipMoveClass], sizeof saved_);
    std::memset(gMoveCostTable[kShipMoveClass], 255, sizeof saved_);
    gMoveCostTable[kShipMoveClass][GetMoveCostColumn(0, 0, kTerrainOcean)] = 5;
  }
  ~ShipsSailOnlyOnTheSea() { std::memcpy(gMoveCostTable[kShipMoveClass], saved_, sizeof saved_); }

 private:
  static constexpr int32_t kShipMoveClass = 2;
  uint8_t saved_[kMoveCostColumns];
};

class ColonyPlannerTest : public WorldModelTest {
 protected:
  static constexpr int32_t kSite = 100;
  static constexpr int32_t kSeen = 20;
  static constexpr ThingId kColonyId = 100;  // store 101, city centre 102

  void SetUp() override {
    WorldModelTest::SetUp();
    SetModelHost(&host_);
    host_.currentPlayer = 0;
    SetComputerSeat(0, 0);
    ClearAgreements(GetAgreementList());
    LiveSettings().difficulty = 2;
    for (int32_t dy = -kSeen; dy <= kSeen; ++dy)
      for (int32_t dx = -kSeen; dx <= kSeen; ++dx) See(0, kSite + dx, kSite + dy);
    for (int32_t type = 0; type < kBuildingTypeCount; ++type)
      for (int32_t level = 0; level <= kMaxBuildingLevel; ++level) SetBuildingRow(type, level);
    for (int32_t i = 0; i < kBuildingTypeRows; ++i)
      gBuildingTypeTables[kNativeTable][i] = gBuildingTypes[i];
    int32_t row = 0;
    for (int32_t unitClass = 0; unitClass < kUnitClassCount; ++unitClass)
      for (int32_t level = 1; level <= 4; ++level) {
        UnitType& t = gUnitTypes[kEuropeanTable][row++];
        t = UnitType{};
        t.unitClass = unitClass;
        t.level = level;
        t.buildingType = TrainingBuildingOf(unitClass);
        t.cost[kGold] = 10 * level;
        t.moveAllowance = 4000;
        t.moveClass = unitClass == kClassShip ? 2 : 0;
        t.capacity = unitClass == kClassShip ? 100 : 0;
        t.maxContents = unitClass == kClassShip ? 4 : 0;
      }
    for (int32_t i = 0; i < kUnitTypeRows; ++i)
      gUnitTypes[kNativeTable][i] = gUnitTypes[kEuropeanTable][i];
    RebuildTypeIndexes();
  }

  static void SetComputerSeat(int32_t seat, int32_t nation) {
    PlayerRecord* r = FindPlayer(seat);
    r->type = kPlayerComputer;
    r->nation = uint8_t(nation);
  }
  static void SetHumanSeat(int32_t seat) { FindPlayer(seat)->type = kPlayerHuman; }
  // No cell is seen by anyone.
  static void UnseeAll() {
    for (int32_t x = 0; x < kMapSide; ++x)
      for (int32_t y = 0; y < kMapSide; ++y) GetCellRef(x, y)[kCellSeen] = 0;
  }
  // Destroys every thing and starts the store afresh, for the next row of a table.
  static void ClearThings() {
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ThingStoreShutdown();
    ThingStoreInit();
  }

  // Level 0 costs what level 1 costs; each level above costs twice the one below.
  static void SetBuildingRow(int32_t type, int32_t level) {
    BuildingType& r = gBuildingTypes[type * kBuildingLevelCount + level];
    r = BuildingType{};
    r.type = type;
    r.level = level;
    const bool block = type == 0 || type == 2 || type == 7 || type == 11;
    r.width = r.height = block ? 2 : 1;
    const int32_t scale = level <= 1 ? 1 : 1 << (level - 1);
    r.cost[kGold] = 50 * scale;
    r.cost[kWood] = 10 * scale;
    const int32_t product = ProducedCommodity(type);
    if (product >= 0 && level > 0) r.output[product] = 5 * level;
    if (type == 0 || type == 8) r.housing = 100 * level;
  }

  Colony* MakeColony(int32_t level, std::initializer_list<int32_t> stock, int32_t owner = 0,
                     ThingId id = kColonyId, int32_t cell = kSite) {
    Colony* c = builders::MakeColony(id, owner, cell, cell, level);
    c->population = 10;
    int32_t i = 0;
    for (int32_t amount : stock) c->GetStore()->amount[i++] = amount;
    for (int32_t dx = 0; dx < 2; ++dx)
      for (int32_t dy = 0; dy < 2; ++dy) SetCellBuilt(cell + dx, cell + dy);
    return c;
  }
  Building* AddBuilding(Colony* c, ThingId id, int32_t type, int32_t level, int32_t x, int32_t y) {
    Building* b = builders::AddBuildingAt(c, id, type, level, x, y);
    const int32_t side = (type == 0 || type == 2 || type == 7 || type == 11) ? 2 : 1;
    for (int32_t dx = 0; dx < side; ++dx)
      for (int32_t dy = 0; dy < side; ++dy) SetCellBuilt(x + dx, y + dy);
    return b;
  }

  struct Record {
    int32_t kind;
    int32_t player;
    std::vector<uint8_t> bytes;
    int32_t I32(int32_t offset) const {
      return int32_t(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
                     uint32_t(bytes[offset + 3]) << 24);
    }
    int32_t I16(int32_t offset) const { return int16_t(bytes[offset] | bytes[offset + 1] << 8); }
  };
  static std::vector<Record> Queued(int32_t kind = -1) {
    std::vector<Record> out;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    if (!buffer || !used || *used == 0) return out;
    for (uint8_t* r = buffer; r; r = NextCommand(r)) {
      if (kind >= 0 && CommandKindOf(r) != kind) continue;
      const int32_t size = NextCommand(r) ? int32_t(NextCommand(r) - r) : int32_t(buffer + *used - r);
      out.push_back({CommandKindOf(r), CommandPlayerOf(r), std::vector<uint8_t>(r, r + size)});
    }
    return out;
  }

  // One planner call for the colony (the world model built first).
  int32_t Plan(Colony* c, int32_t step, AiNode* largest = nullptr, int32_t* requests = nullptr,
               int32_t (*levels)[kRequestLevels] = nullptr) {
    if (step == 1) RebuildAiNodeTrees(0, 0);
    return planColony(nullptr, c, largest, FindNodeById(OwnRootNode(), c->GetId()), requests,
                      levels, step);
  }
  // Runs the planner to the end; the number of steps that acted.
  int32_t PlanAll(Colony* c) {
    int32_t step = 1;
    while (Plan(c, step)) ++step;
    return step - 1;
  }
};
