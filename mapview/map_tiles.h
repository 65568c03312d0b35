// Terrain tiles and the map's block sets. For now only whether the animation sprite groups
// were loaded with the map's block set.
#pragma once

// Nonzero when the animation sprite groups are loaded with the map's block set.
int MapAnimSpritesLoaded();
