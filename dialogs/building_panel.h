// The building panel: the window at the right edge of the map screen for one building of a
// colony of the playing seat. It shows the colony, the level, the upgrade and demolish boxes
// (or, for a building placed this turn, the button that withdraws it) and the production
// choices of the building's type; a city centre shows the colony page
// (dialogs/colony_page.h). Every choice is tested first by the check phase of its order,
// whose explanation becomes the control's status text.
#pragma once
#include <cstdint>
#include <string>

class Button;
class WindowObject;
using ThingId = int32_t;

// Control ids inside the panel.
constexpr int32_t kMilitaryBoxFirstId = 81;  // 81, 82, 83: classes 3, 5, 4
constexpr int32_t kUnitBoxId = 84;
constexpr int32_t kDemolishBoxId = 85;
constexpr int32_t kUpgradeBoxId = 86;
constexpr int32_t kLevelChoiceId = 87;  // the unit level of type 7, or the ship box of type 10
constexpr int32_t kWithdrawButtonId = 88;
constexpr int32_t kTrainingButtonId = 89;

// Builds the panel for a building; nothing when the id names no building. 0.
int32_t ShowBuildingPanel(int32_t unused, ThingId buildingId);
int32_t ShowSelectedBuildingPanel();
// With a null control (key U) the last selected own building becomes the selected one first.
// Posts the upgrade toggle. 1 when there was a building, else 0.
int32_t UpgradeSelectedBuilding(Button* control = nullptr, int32_t unused = 0);
// Re-evaluates the production controls after a choice. 1.
int32_t RefreshProductionChoices(WindowObject* panel, int32_t unitClass);
// Orders (or withdraws, or replaces) a unit of the class at the selected building. 0.
int32_t PostUnitProduction(int32_t unitClass);
// The output line of a producer: its product's terrain modifier m (which holds the rank bonus),
// the rank bonus b (0 and no rank for the workshop) and its site bonus.
std::string ProducerOutputLine(int32_t m, int32_t bonus, bool withRank, int32_t site);
// The panel window when one is open (the city centre's too), else null.
WindowObject* BuildingPanelWindow();
