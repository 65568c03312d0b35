// There are no zoom buttons yet, so there is nothing to update.
#include "mapview/control_bar.h"

void UpdateZoomButtons() {}
