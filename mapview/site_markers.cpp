/*
 * Keeps the one selected-site circle, at first none, and passes marker refresh requests to the map
 * sprites.
 */
#include "mapview/site_markers.h"

#include "mapview/map_sprites.h"

namespace {
SiteCircle gCircle{0, 0, -1};
}  // namespace

void RequestMapMarkerRefresh() {
  SetMapMarkerRefreshFlag();
}
SiteCircle& SelectedSiteCircle() { return gCircle; }
