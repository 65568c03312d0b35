// Until the region fill is built every pair of cells is connected and every cell is coastal.
#include "ai/map_regions.h"

int32_t IsReachableWithinExplored(PackedCell, PackedCell, int32_t, int32_t) { return 1; }

int32_t IsCoastalLand(PackedCell) { return 1; }
