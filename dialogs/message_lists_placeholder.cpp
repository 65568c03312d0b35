/*
 * Neither function touches the handle; each reports zero bytes moved.
 */
#include "dialogs/message_lists_placeholder.h"

int32_t WriteMessageLists(int32_t /*handle*/) { return 0; }
int32_t ReadMessageLists(int32_t /*handle*/) { return 0; }
