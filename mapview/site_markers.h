// What the map view draws for sites: the markers of labels and sites newly visible, and the
// circle of the selected site's radius.
#pragma once
#include <cstdint>

// Asks the map view for sprites of new buildings now, and markers of newly visible labels and
// sites with the next scan request.
void RequestMapMarkerRefresh();

// The highlighted circle: a cell and a radius in cells; radius -1 when there is none.
struct SiteCircle {
  int32_t x;
  int32_t y;
  int32_t radius;
};
SiteCircle& SelectedSiteCircle();
