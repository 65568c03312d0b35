// The map's emitter animations: short one-shot animations (smoke, a turning wheel, birds,
// water rings, dust, a waving flag, a sparkle, flames) drawn into the animation groups 40
// (over buildings) and 46 (over sites) of detail levels 0 to 2, and the sequences 392 to 494
// and 611 to 631 that play them.
#pragma once
#include <vector>

#include "tools/gen/map_sprites.h"
#include "tools/writers/sprite_writer.h"

using SequenceDesigns = std::vector<std::vector<SequenceFrameDesign>>;

void AddEmitterSprites(SpriteGroups* groups);
// Grows the list as needed and fills the emitter sequences.
void AddEmitterSequences(SequenceDesigns* sequences);
