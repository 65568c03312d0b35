// The buildings and sites drawn on the map, for the sprite file.
//   group 39 (+46 per detail level 0..3): buildings, 63 frames: for each type the European
//     levels 1 to 4 and the native levels 1 and 2 at the frames the map view asks for, each
//     standing on its footprint of cells with the hotspot at the footprint's top-left corner;
//   group 45 (+46 per detail level 0..3): the sites of types 6 to 30, 25 frames, each centred
//     on its cell.
#pragma once
#include "tools/gen/map_sprites.h"

void AddMapBuildingSprites(SpriteGroups* groups);
void AddMapSiteSprites(SpriteGroups* groups);
