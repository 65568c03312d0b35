// The colony page: the lower half of a city centre's building panel. It shows the colony's
// stock with the change expected for the next turn, and the buttons for building, the
// population and economy pop-ups, trade, abandoning, the computer's planning, the unit and
// building lists and a ship. In the scenario editor an editor page sets the colony's store
// and population directly.
#pragma once
#include <cstdint>

class Button;
class Window;
class WindowObject;
using ThingId = int32_t;

constexpr int32_t kColonyPageId = 12039;
constexpr int32_t kPlanningButtonId = 41864;
constexpr int32_t kShipBoxId = 87;
constexpr int32_t kPopulationPopupId = 12040;
constexpr int32_t kEconomyPopupId = 12041;
constexpr int32_t kEditorPopulationId = 19;
constexpr int32_t kHousingTextId = 20;
constexpr int32_t kHousingValueId = 21;
// The editor page's store spinners: 30 + commodity.
constexpr int32_t kStoreSpinnerFirstId = 30;

// Builds the page into the panel from y on; the y below it.
int32_t ShowColonyPage(Window* panel, ThingId buildingId, int32_t y, int32_t width);
// Updates stock, changes, the upgrade and ship boxes and the planning button.
void RefreshColonyStockPanel();
int32_t OnAbandonColonyButton(Button* button, int32_t colonyId);
int32_t OnPlanColonyButton(Button* button, int32_t colonyId);
// A ship in production at the selected building is withdrawn; else the ship design window
// opens for a new one. 1.
int32_t OnShipBox(WindowObject* box);
int32_t OnShipDesignButton(Button* button, ThingId shipId);
int32_t ShowColonyPopulation(Button* button);
int32_t ShowColonyEconomy(Button* button);
int32_t OnExportBox(Button* box, int32_t user);
constexpr Button* NoCheckBoxCallback() { return nullptr; }
// Set while the editor's pages are being built: their spinners ignore changes.
extern int32_t ControlsUnderConstruction;
