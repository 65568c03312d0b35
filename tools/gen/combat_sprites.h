// The combat screen's figures for the sprite file, and the sequences that play them.
//   groups 10 + 5 x set (sets 0 to 5: the nations 0 to 4, then natives and allies): per class
//     (foot, mounted, artillery) and facing 0..7 the poses stand, two walking steps, attack,
//     hit and dead, then the six side-panel badges;
//   group 2: the spectator (four poses) and the walker (standing and two steps).
// Sequences: 66 x set + 8..13 the side panels' states, 66 x set + 14..73 the figures (the
// indexes the combat screen asks for), 1..4 the spectator, 5 and 6 the walker, 580 + 3c the
// banner of colour c (the map's flag sprites of group 44).
#pragma once

#include "tools/gen/map_sprites.h"

void AddCombatSprites(SpriteGroups* groups);
void AddCombatSequences(SequenceDesigns* sequences);
