// The circle is a plain value until world creation names places.
#include "rules/site_naming.h"

namespace {
int32_t gX = 0, gY = 0, gRadius = -1;
}

void ShowSelectedSiteRadius(int32_t x, int32_t y, int32_t radius) {
  gX = x;
  gY = y;
  gRadius = radius;
}

bool NextPlaceToName(int32_t* x, int32_t* y, int32_t* radius) {
  if (gRadius < 0) return false;
  *x = gX;
  *y = gY;
  *radius = gRadius;
  return true;
}
