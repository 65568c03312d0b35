// What the map view draws for sites: the markers of labels and sites newly visible, and the
// circle of the selected site's radius. The map screen is not built yet; until it is, the
// requests are kept here, where it (and a test) can read them.
#pragma once
#include <cstdint>

// Asks the map view to make markers for newly visible labels and sites.
void RequestMapMarkerRefresh();
int32_t MapMarkerRefreshRequests();

// The highlighted circle: a cell and a radius in cells; radius -1 when there is none.
struct SiteCircle {
  int32_t x;
  int32_t y;
  int32_t radius;
};
SiteCircle& SelectedSiteCircle();
