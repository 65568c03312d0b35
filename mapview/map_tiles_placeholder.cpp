/*
 * Records only the high-detail flag of the last MapTilesInit; both calls return 0 and load
 * nothing.
 */
#include "mapview/map_tiles_placeholder.h"

namespace {
int32_t gDetail = -1;
}  // namespace

int32_t MapTilesInit(int32_t highDetail) {
  gDetail = highDetail;
  return 0;
}
int32_t MapTilesShutdown() { return 0; }
int32_t MapTilesRequestedDetail() { return gDetail; }
