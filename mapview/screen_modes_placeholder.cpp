/*
 * Empty start-up and shut-down hooks for the battle AI's candidate recorder.
 */
#include "mapview/screen_modes_placeholder.h"

void InitBattleSearch() {}
void ShutdownBattleSearch() {}
