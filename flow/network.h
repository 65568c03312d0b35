// The network layer: the "Network" row of the start-up table.
#pragma once

int NetworkInit();
int NetClose();
int NetPoll();
