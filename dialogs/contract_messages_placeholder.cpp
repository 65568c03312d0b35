/*
 * Gives the dialogs goods and seat names with fallbacks for bad input, plus a button action that
 * closes its own window.
 */
#include "dialogs/contract_messages_placeholder.h"

// Does nothing, so agreement updates post no messages.
void PostContractMessages() {}
