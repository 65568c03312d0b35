// The buildings drawn on the map, for the sprite file: group 39 (+46 per detail level 0..3),
// 63 frames: for each type the European levels 1 to 4 and the native levels 1 and 2 at the
// frames the map view asks for, each standing on its footprint of cells with the hotspot at
// the footprint's top-left corner.
#pragma once
#include "tools/gen/map_sprites.h"

void AddMapBuildingSprites(SpriteGroups* groups);
