// The battle AI: its decisions for a computer side, its pending search stepped from the idle
// hooks, the search's hook on every battle action and the reset of what it carries from one
// decision to the next. The battle-AI issue builds it; until then no search is ever pending,
// nothing is recorded and a computer side gives up at its first decision.
#pragma once
#include <cstdint>

// One step of a pending search; nonzero while work is left.
int32_t BattleAIRunPending();
// One decision for the side to move (until the AI is built: it gives up).
void BattleAIRun();
// The search recorder's hook, called first by every battle action.
void RecordBattleAction(int32_t kind, int32_t a, int32_t b);
// Ends a running search and forgets the remembered target and the shuffled list, so nothing
// of one battle reaches the next.
void ResetBattleAI();
