// The node status table: the "Players" row of the start-up table.
#pragma once

int PlayersInit();
int PlayersShutdown();
