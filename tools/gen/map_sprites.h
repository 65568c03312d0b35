// The map's unit figures and owner flags for the sprite file, and the sequences that play
// them. Facing f of eight points f x 45 degrees clockwise from straight up on the screen.
//   group 41 (+46 per detail level 0..2): the fleets of class 0, frames by level and facing:
//     European levels 1..4 from frames 1, 9, 17, 25, native levels 1 and 2 from 33 and 41;
//   groups 42 (European) and 43 (native) (+46 per detail level 0 and 1): the walking figures
//     and ships, 33 frames per kind (standing, then four walking frames per facing);
//   group 44 (+46 per detail level 0..2): the owner flags, three waving frames per colour 0..10.
// Sequences: base (standing) and base + 1 + f (walking), natives 40 higher, for the bases 498
// (any other class), 499 (class 1), 509 (classes 3 to 5), 519 (class 2) and 529 (class 6);
// 579 + 3c the flag of colour c.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/writers/sprite_writer.h"

using SpriteGroups = std::vector<std::vector<std::vector<uint8_t>>>;
using SequenceDesigns = std::vector<std::vector<SequenceFrameDesign>>;

// Fills the groups' records (groups[g - 1] is group g).
void AddMapUnitSprites(SpriteGroups* groups);
// Adds the unit and flag sequences (sequences[n] is sequence n; grown as needed).
void AddMapUnitSequences(SequenceDesigns* sequences);
