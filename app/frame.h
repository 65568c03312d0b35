// The game's side of the main loop: the "Game" row of the start-up table and the screen modes
// that the frame step (engine/frame_step.h) enters and leaves.
#pragma once
#include <cstdint>

#include "engine/frame_step.h"
#include "engine/version_word.h"

int GameInit();
int GameShutdown();

// Leaves and enters a screen mode: 1 the introduction, 2 the start-up screen, 3 the exit
// screen, 4 the map screen, 5 the combat screen (argument goes to mode 2's enter only).
void LeaveMode(int32_t mode);
void EnterMode(int32_t mode, int32_t argument);

