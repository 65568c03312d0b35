// The end of a seat's turn and the hand-over of the playing seat to the computer. The turn-menu
// issue builds them; until then ending the turn returns to the set-up menu and the hand-over
// only issues the seat's control type.
#pragma once
#include <cstdint>

class Button;

int32_t EndPlayerTurn(int32_t kind);
int32_t ToggleComputerControl(Button* button, int32_t on);
