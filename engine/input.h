// Mouse and keyboard input: the "Mouse" row of the start-up table and the per-frame input step.
#pragma once

int MouseInit();
int MouseShutdown();
void MouseReset();
int InputFrame();
