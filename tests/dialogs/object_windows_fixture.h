// The map-object windows over a small model: the dialog screen with texts that show their ids,
// two seats (0 plays), unit rows for a leader, an explorer, a settler, infantry, cavalry,
// artillery and a ship, building rows (2 x 2 town hall and farm, 1 x 1 for every other type)
// whose level 0 costs what level 1 costs, a lowland map seen around cell (100, 100), and
// builders of colonies with their store and town hall, buildings and units.
#pragma once
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/build_menu.h"
#include "dialogs/building_panel.h"
#include "dialogs/colony_page.h"
#include "dialogs/map_marker.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "dialogs/unit_orders.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/map_cells.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "mapview/map_screen.h"
#include "mapview/map_input.h"
#include "rules/map_generator.h"
#include "tests/support/dialog_fixture.h"

// The program's answers to the model hooks that the windows take part in, over the recording
// host.
class ObjectHost : public RecordingHost {
 public:
  void CloseObjectInfoWindow() override {
    RecordingHost::CloseObjectInfoWindow();
    ::CloseObjectInfoWindow();
  }
  int32_t GetEditorBuildingLevel() override { return EditorColonySize; }
  void RequestBuildingObjects() override { ++buildingObjectRequests; }
  int32_t buildingObjectRequests = 0;
};

class ObjectWindowTest : public DialogFixture {
 protected:
  static constexpr int32_t kSite = 100;
  static constexpr ThingId kColonyId = 0x500;

  void SetUp() override {
    DialogFixture::SetUp();
    objectHost_.currentPlayer = 0;
    SetModelHost(&objectHost_);
    echo_.emplace();
    ResetObjectWindows();
    ResetTutorialBuildStep();
    SetMapMarker(kMapMarkerOff, -1, -1);
    SelectedColonyId = SelectedBuildingId = kNoThing;
    LiveSettings().movement = 1;
    LiveSettings().scenario = 0;
    AddNamedSeat(0, "Anna");
    AddNamedSeat(1, "Boris", 1);
    ClearTribes();
    ClearMap();
    for (int32_t dy = -20; dy <= 20; ++dy)
      for (int32_t dx = -20; dx <= 20; ++dx) SetCellSeen(0, kSite + dx, kSite + dy);
    // Class, allowance, capacity and the building type that makes it; one row per level 0..4.
    const int32_t rows[][4] = {{kClassLeader, 9000, 4, kTradingPostType}, {kClassExplorer, 6000, 0, 9},
                               {kClassSettler, 4500, 0, kHousingType},    {kClassInfantry, 4500, 0, kDefenceType},
                               {kClassArtillery, 3000, 0, kDefenceType},  {kClassCavalry, 7500, 0, kDefenceType},
                               {kClassShip, 9000, 6, kGrowthType}};
    int32_t row = 0;
    for (const auto& r : rows)
      for (int32_t level = 0; level <= kMaxBuildingLevel; ++level) {
        UnitType& t = gUnitTypes[kEuropeanTable][row++];
        t = UnitType{};
        t.unitClass = r[0];
        t.level = level;
        t.moveAllowance = r[1];
        t.capacity = r[2];
        t.maxContents = r[2];
        t.buildingType = r[3];
        t.cost[kGold] = 10 * (r[0] + 1) * (level + 1);
        t.cost[kCostIndexCount - 1] = 1;
      }
    for (int32_t i = 0; i < kUnitTypeRows; ++i) gUnitTypes[kNativeTable][i] = gUnitTypes[kEuropeanTable][i];
    for (int32_t type = 0; type < Colony::kBuildingTypeCount; ++type)
      for (int32_t level = 0; level <= kMaxBuildingLevel; ++level) {
        BuildingType& r = gBuildingTypes[type * kBuildingLevelCount + level];
        r.type = type;
        r.level = level;
        r.width = r.height = (type == kCityCenterType || type == kCropsType) ? 2 : 1;
        const int32_t scale = level <= 1 ? 1 : 1 << (level - 1);
        r.cost[kGold] = (50 + 10 * type) * scale;
        r.cost[kWood] = 20 * scale;
        r.housing = type == kCityCenterType || type == kHousingType ? 100 * level : 0;
        r.jobs = 3 * level;
      }
    for (int32_t i = 0; i < kBuildingTypeRows; ++i) gBuildingTypeTables[kNativeTable][i] = gBuildingTypes[i];
    RebuildTypeIndexes();
  }

  void TearDown() override {
    WinResetAll();
    echo_.reset();
    DialogFixture::TearDown();
  }

  static ThingId Id(int32_t owner, int32_t n) { return (owner << 24) + n; }
  static int32_t Cell(int32_t c) { return c * kWorldUnitsPerCell; }

  template <class T>
  T* Add(uint8_t kind, ThingId id, int32_t owner, int32_t worldX, int32_t worldY, ThingId container = kNoThing) {
    T* t = NewThing<T>();
    t->owner = uint8_t(owner);
    t->x = worldX << 16;
    t->y = worldY << 16;
    t->SetContainer(container);
    EXPECT_EQ(RegisterThing(t, id, kind), id);
    return t;
  }
  Unit* AddUnitOf(ThingId id, int32_t unitClass, int32_t owner = 0, int32_t cx = kSite, int32_t cy = kSite,
                  ThingId container = kNoThing) {
    Unit* u = unitClass == kClassShip ? Add<Ship>(kKindUnit, id, owner, Cell(cx) + 64, Cell(cy) + 64, container)
                                      : Add<Unit>(kKindUnit, id, owner, Cell(cx) + 64, Cell(cy) + 64, container);
    u->unitClass = uint8_t(unitClass);
    u->targetX = int16_t(Cell(cx) + 64);
    u->targetY = int16_t(Cell(cy) + 64);
    return u;
  }
  // A colony with its store (id + 1) and a town hall (id + 2) at the level.
  template <class C = Colony>
  C* AddColonyAt(ThingId id, int32_t owner, int32_t cx, int32_t cy, int32_t level,
                 std::initializer_list<int32_t> stock = {}) {
    C* c = Add<C>(kKindColony, id, owner, Cell(cx), Cell(cy));
    CommodityLot* store = Add<CommodityLot>(kKindLot, id + 1, owner, Cell(cx), Cell(cy), id);
    int32_t i = 0;
    for (int32_t amount : stock) store->amount[i++] = amount;
    c->storeId = id + 1;
    std::strcpy(c->name, "Harbour");
    AddBuildingAt(id + 2, c, kCityCenterType, level, cx, cy);
    return c;
  }
  Building* AddBuildingAt(ThingId id, Colony* colony, int32_t type, int32_t level, int32_t cx, int32_t cy) {
    Building* b = type == kTrainingType
                      ? Add<TrainingBuilding>(kKindBuilding, id, colony->owner, Cell(cx), Cell(cy), colony->GetId())
                      : Add<Building>(kKindBuilding, id, colony->owner, Cell(cx), Cell(cy), colony->GetId());
    b->type = uint8_t(type);
    b->level = uint8_t(level);
    return b;
  }
  static CommodityLot* StoreOf(Colony* c) { return ColonyStore(c); }
  static std::vector<int32_t> Amounts(const CommodityLot* lot) {
    return std::vector<int32_t>(lot->amount, lot->amount + kCommodityCount);
  }

  // Reading windows.
  static Window* UnitWindow() { return UiWindow(kUnitWindowId); }
  static Window* InfoWindow() { return UiWindow(kInfoWindowId); }
  static WindowObject* Control(WindowObject* w, int32_t id) { return w ? WinFindControl(w, id) : nullptr; }
  // The texts of the window's labels, top to bottom in creation order.
  static std::vector<std::string> Labels(WindowObject* w) {
    std::vector<std::string> out;
    for (WindowObject* c = w ? w->firstChild : nullptr; c; c = c->nextSibling)
      if (auto* l = dynamic_cast<Label*>(c); l && !dynamic_cast<NumberSpinner*>(c)) out.push_back(l->labelText);
    return out;
  }
  static bool HasLabel(WindowObject* w, const std::string& text) {
    for (const std::string& l : Labels(w))
      if (l == text) return true;
    return false;
  }
  static std::vector<QueuedCommand> OfKind(int32_t kind) {
    std::vector<QueuedCommand> out;
    for (const QueuedCommand& c : QueuedCommands())
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // One frame of the toolkit: the close-request pass ticks open windows.
  static void Frame(int n = 1) { UiStep(n); }

  ObjectHost objectHost_;
  std::optional<EchoStrings> echo_;
};
