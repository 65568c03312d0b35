/*
 * Both turn operations return at once, leaving all state untouched.
 */
#include "dialogs/message_turn_placeholder.h"

void ClearTurnMessages() {}
void ClearAllMessages() {}
