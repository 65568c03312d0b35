// Placeholder until the tactical battle is built: no battle takes actions yet.
#include "mapview/tactical_net.h"

void ComNetMessage(int32_t, const uint8_t*, int32_t) {}
