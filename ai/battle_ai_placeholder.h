// The battle AI's pending search, stepped from the idle hooks. The battle-AI issue builds it;
// until then no search is ever pending.
#pragma once
#include <cstdint>

// One step of a pending search; nonzero while work is left.
int32_t BattleAIRunPending();
