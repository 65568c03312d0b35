// The "Players" row: clears the network node table (once the network layer keeps one) and
// starts the model's seat records free, so no seat counts as registered until a game
// description record or a game file registers it.
#include "flow/node_status.h"

#include "model/players.h"

int PlayersInit() {
  ResetPlayers();
  return 0;
}
int PlayersShutdown() { return 0; }
