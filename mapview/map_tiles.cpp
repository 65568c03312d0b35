// No block set is loaded yet, so the animation sprite groups never are.
#include "mapview/map_tiles.h"

int MapAnimSpritesLoaded() { return 0; }
