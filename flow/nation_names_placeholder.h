// The name of a nation for the player, as the game flow gives it: 'SWN0' + nation for 0..8,
// nation 0's for any other value. The flow's set-up screens build the real one.
#pragma once
#include <cstdint>

const char* GetNationNameText(int32_t nation);
