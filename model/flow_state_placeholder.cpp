// Plain values until the game flow keeps them.
#include "model/flow_state_placeholder.h"

namespace {
LiveGameSettings gLive{};
int32_t gSharedGameType = 0;
int32_t gSetupScreen = 0;
}  // namespace

LiveGameSettings& LiveSettings() { return gLive; }
int32_t SharedGameType() { return gSharedGameType; }
void SetSharedGameType(int32_t type) { gSharedGameType = type; }
int32_t CurrentSetupScreen() { return gSetupScreen; }
void SetCurrentSetupScreen(int32_t screen) { gSetupScreen = screen; }
