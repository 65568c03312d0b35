#include "mapview/site_markers.h"

#include "mapview/map_sprites.h"

namespace {
int32_t gRefreshRequests = 0;
SiteCircle gCircle{0, 0, -1};
}  // namespace

void RequestMapMarkerRefresh() {
  ++gRefreshRequests;
  SetMapMarkerRefreshFlag();
}
int32_t MapMarkerRefreshRequests() { return gRefreshRequests; }
SiteCircle& SelectedSiteCircle() { return gCircle; }
