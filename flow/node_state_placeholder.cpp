/*
 * Holds this machine's node state, -1 until set; InitMeetingRoom does nothing.
 */
#include "flow/node_state_placeholder.h"

namespace {
int32_t gMyState = -1;
}  // namespace

void SetMyState(int32_t state) { gMyState = state; }
int32_t GetMyState() { return gMyState; }
void InitMeetingRoom() {}
