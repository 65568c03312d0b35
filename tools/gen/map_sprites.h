// The map's unit figures for the sprite file: the settlers (class 0) in eight facings, for the
// European levels 1 to 4 (frames 1 to 32) and the native levels 1 and 2 (frames 33 to 48), in
// the groups 41, 87 and 133 of detail levels 0, 1 and 2 and above.
#pragma once
#include <cstdint>
#include <vector>

using SpriteGroups = std::vector<std::vector<std::vector<uint8_t>>>;

// Fills the groups' records (groups[g - 1] is group g).
void AddMapUnitSprites(SpriteGroups* groups);
