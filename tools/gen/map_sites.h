// The map's sites for the sprite file: group 45 (+46 per detail level 0..3), 25 frames, the
// sites of types 6 to 30 (ore, gold, woods, fields, springs and the special places), each
// centred on its cell.
#pragma once
#include "tools/gen/map_sprites.h"

void AddMapSiteSprites(SpriteGroups* groups);
