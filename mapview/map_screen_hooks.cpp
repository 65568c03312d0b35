// The map screen's state that the window toolkit reads. The map input writes the drag point
// and the pick mode.
#include "mapview/map_screen_hooks.h"

Point MapDragPoint{0, -1};
int32_t MapPickMode = 0;
