// The terrain tiles that the game's start-up sets up, with the high-detail set when the option
// "FinalZoom" is on. The terrain issue builds them; until then nothing is loaded and the last
// request is kept so the start-up can be checked.
#pragma once
#include <cstdint>

int32_t MapTilesInit(int32_t highDetail);
int32_t MapTilesShutdown();
// The high-detail flag of the last MapTilesInit, or -1 when none ran.
int32_t MapTilesRequestedDetail();
