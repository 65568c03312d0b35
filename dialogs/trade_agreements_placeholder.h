// The native-trade amounts of the trade agreement dialogs, until those dialogs exist: how much
// of a given good buys a received amount, and how much a native trade can deliver.
#pragma once
#include <cstdint>

class Colony;

// The amount of the given good that buys the received amount in native trade, rounded up.
int32_t ScaleTransferAmount(int32_t goodGiven, int32_t goodReceived, int32_t amountReceived);
// The largest amount of the received good a native trade can deliver for the amount (the
// colony's stock of the given good when it is -1), at most the colony's trade volume for it.
int32_t ComputeTransferLimit(Colony* colony, int32_t goodGiven, int32_t amount,
                             int32_t goodReceived);
