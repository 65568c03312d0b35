// The map screen's control bar, the small window at the top right with the turn's main
// buttons, the zoom buttons and, in a timed game, the turn clock; the clock itself, which
// measures how long the local player takes for a turn from the first key or button on; and
// the searches for the next own unit, colony or ship that the bar and the function keys use.
#pragma once
#include <cstdint>

#include "dialogs/map_windows.h"

class Button;
class Window;
class Thing;

constexpr int32_t kTurnClockLabelId = 10102;
constexpr int32_t kZoomInButtonId = 10103;
constexpr int32_t kZoomOutButtonId = 10104;
constexpr int32_t kTurnClockLateColour = 52;

void BuildControlBar();
void UpdateZoomButtons();

void StartTurnClock();
void StopTurnClock();
int32_t IsTurnClockRunning();
int32_t TurnSecondsUsed();
void UpdateTurnClock();

// The next unit of the playing seat on the map after the id (-1 from the start), wrapping once;
// with movement points left when needMoves; of the class unless -1. -1 when none.
int32_t NextOwnUnit(int32_t after, int32_t needMoves, int32_t unitClass);
int32_t NextOwnColony(int32_t after);
// what: 0 colony, 1 ship, 2 unit of class 0, 3 any unit with movement points, 4 unit of class 1.
void SelectNextUnit(int32_t what);
// The id the shared search cursor of the function keys and "N" holds.
int32_t NextUnitCursor();
void ResetNextUnitCursor();
// Once requested, the bar's "next unit" button is checked at every frame while the map screen
// stays. The request serves the drawing screen's bar: made without one it is not kept (the bar
// is set as it is built), and leaving the screen drops it, so no later game inherits it.
void RequestNextUnitCheck();
void DropNextUnitCheck();

int32_t OnZoomButton(Button* button, int32_t user);
int32_t OnNextUnitButton(Button* button, int32_t user);
int32_t OnStatusButton(Button* button, int32_t user);
int32_t OnTutorialButton(Button* button, int32_t user);
int32_t OnDiplomacyButton(Button* button, int32_t user);
int32_t OnEditorSaveButton(Button* button, int32_t user);
int NextUnitCheck(Window* window, int code);

// The bar's next-unit button (null when the bar is not open).
Button* NextUnitButton();
