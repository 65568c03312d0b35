// A model for the world-model and goal tests: seats 0 and 1 (seat 0 plays and is the computer
// player), land everywhere, unit rows with known movement allowances, and a dump of the trees:
// one line per node in tree order with its depth, thing id, class, the rings up to the last
// one in use (friendly/hostile) and the score.
#pragma once
#include <string>

#include "ai/ai_driver.h"
#include "ai/goal_tree.h"
#include "ai/root_goals.h"
#include "ai/strategic_record.h"
#include "ai/world_model.h"
#include "model/map_cells.h"
#include "tests/model/unit_fixture.h"
#include "tests/support/thing_builders.h"

class WorldModelTest : public UnitModelTest {
 protected:
  // Unit rows: class and level pick a row; the allowance decides the move range of the rings.
  static constexpr int32_t kSlow = 2, kPlain = 1, kFast = 3;
  void SetUp() override {
    UnitModelTest::SetUp();
    ClearMap();
    int32_t row = 0;
    for (int32_t unitClass : {kClassLeader, kClassExplorer, kClassSettler, kClassInfantry,
                              kClassArtillery, kClassCavalry})
      SetUnitRow(row++, {unitClass, kPlain, 1, {}, 4000, 0, 1, 0});
    SetUnitRow(row++, {kClassInfantry, kSlow, 1, {}, 2000, 0, 1, 0});
    SetUnitRow(row++, {kClassInfantry, kFast, 1, {}, 8000, 0, 1, 0});
    SetUnitRow(row++, {kClassShip, kPlain, 1, {}, 4000, 10, 1, 4});
    PathFinderInit();
    InitAi();  // the computer players' state as a new game starts it
    host_.currentPlayer = 0;
    GetStrategicRecord().player = 0;
  }
  void TearDown() override {
    DestroyRootGoals();
    ReleaseAiNodeTrees();
    UnitModelTest::TearDown();
  }

 public:

  // The middle of a cell in world units.
  static constexpr int32_t At(int32_t cell) { return cell * kWorldUnitsPerCell + 64; }

  Unit* Soldier(ThingId id, int32_t cellX, int32_t cellY, int32_t owner = 0,
                int32_t level = kPlain) {
    return builders::AddUnitOf(id, kClassInfantry, level, At(cellX), At(cellY), kNoThing, owner);
  }
  Unit* UnitIn(ThingId id, int32_t unitClass, ThingId container, int32_t owner = 0) {
    Thing* holder = FindThing(container);
    return builders::AddUnitOf(id, unitClass, kPlain, WorldInt(holder->x), WorldInt(holder->y),
                               container, owner);
  }
  Ship* ShipAt(ThingId id, int32_t cellX, int32_t cellY, int32_t owner = 0) {
    Ship* s = builders::AddShip(id, kPlain, At(cellX), At(cellY), owner);
    s->attributes[1] = 4;
    return s;
  }
  static void See(int32_t seat, int32_t cellX, int32_t cellY) { SetCellSeen(seat, cellX, cellY); }
  // Every cell becomes open sea.
  static void Flood() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(kTerrainOcean, x, y);
  }
  static void FillLand(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t y = y0; y <= y1; ++y) SetCellTerrain(kClearedTerrain, x, y);
  }
  // Seat 0 has seen every cell.
  static void SeeAll() {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
  }

  static const char* TagName(const AiNode* n) {
    const AiNodeTag* t = n->ClassTag();
    if (t == &kRootNodeTag) return "root";
    if (t == &kUnitNodeTag) return "unit";
    if (t == &kMilitaryNodeTag) return "military";
    if (t == &kColonyNodeTag) return "colony";
    if (t == &kBuildingNodeTag) return "building";
    return "node";
  }
  static void DumpNodes(const AiNode* n, int32_t depth, std::string* out) {
    for (; n; n = n->nextSibling) {
      *out += std::to_string(depth) + " " + std::to_string(n->thingId) + " " + TagName(n);
      int32_t last = -1;
      for (int32_t i = 0; i < kRingCount; ++i)
        if (n->rings[i].friendly || n->rings[i].hostile) last = i;
      if (last >= 0) {
        *out += " ";
        for (int32_t i = 0; i <= last; ++i)
          *out += (i ? "," : "") + std::to_string(n->rings[i].friendly) + "/" +
                  std::to_string(n->rings[i].hostile);
        *out += " s=" + std::to_string(n->score);
      }
      *out += "\n";
      DumpNodes(n->firstChild, depth + 1, out);
    }
  }
  static std::string Dump(const AiNode* root) {
    std::string out;
    DumpNodes(root->firstChild, 1, &out);
    return out;
  }
  static AiUnitNode* OwnUnitNode(ThingId id) {
    return static_cast<AiUnitNode*>(FindNodeById(OwnRootNode(), id));
  }
};
