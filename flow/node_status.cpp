// The "Players" row: clears the network node table.
#include "flow/node_status.h"

int PlayersInit() { return 0; }
int PlayersShutdown() { return 0; }
