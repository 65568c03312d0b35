// The seats' message lists and news as the game files carry them ("MESS"). The messages issue
// builds them; until then the chunk has an empty body.
#pragma once
#include <cstdint>

// The writer returns its byte count (only counting for the handle -1), the reader what it read.
int32_t WriteMessageLists(int32_t handle);
int32_t ReadMessageLists(int32_t handle);
