#include "ai/battle_ai_placeholder.h"

int32_t BattleAIRunPending() { return 0; }
