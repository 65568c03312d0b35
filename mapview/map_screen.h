// The map screen, screen mode 4: the screen on which a seat plays its turn. Entering rebuilds
// it from the model (background, control bar, view, sprites); every frame cycles the water
// colours, runs the unit pass, the decoration step and the redraw. The unit pass walks the
// thing list, moves the playing seat's units along their routes, gives every unit that stands
// on a seen cell its sprite and hands newly revealed cells to the terrain redraw; turn
// processing runs it without animation for the computer seats.
#pragma once
#include <cstdint>

#include "engine/surface.h"

// The triangle wave 0, 4, ..., 128, ..., 4 of the pulse counter, advanced every frame.
extern uint8_t MapPulse;
// The movement points one unit gets per step: 50, or 300 (Shift held, a computer-run seat,
// no animation).
extern int32_t UnitStepBudget;
constexpr int32_t kStepBudget = 50;
constexpr int32_t kFastStepBudget = 300;

void MapScreenEnter();
void MapScreenLeave();
void MapScreenFrame();
int MapScreenIdle(int32_t pass);
// The unit pass, told to the map view's host as it begins; the largest step result (0 when
// nothing is left to do).
int32_t MapStepUnits(int32_t animate);
int32_t RequestMapObjectScan();
void CycleMapPalette();
// Whether the map-drawing flag is set (between entry and leaving).
bool MapDrawing();
// The playing seat's record is type 3 or its name begins "Sys.".
bool PlayingSeatIsSys();
