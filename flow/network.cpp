// The "Network" row: the layer opens with no transport.
#include "flow/network.h"

int NetworkInit() { return 0; }
int NetClose() { return 0; }
int NetPoll() { return 0; }
