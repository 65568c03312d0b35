// The generator's steps, in the order they run. Each kind of asset has one source file in
// tools/gen/ defining `bool Generate<Name>(GenContext&)`; listing it here registers it.
#pragma once
#include "tools/gen/context.h"

#define TVGEN_STEPS(X) \
  X(Text) \
  X(Pictures) \
  X(Rules) \
  X(Sprites) \
  X(Fonts) \
  X(Textures) \
  X(Sounds) \
  X(MapTiles) \
  X(Stamp) \
  X(Movies) \
  X(ReadmeFiles) \
  X(Scenarios) \
  X(Credits) \
  X(HogArchive)

#define TVGEN_DECLARE_STEP(Name) bool Generate##Name(GenContext& ctx);
TVGEN_STEPS(TVGEN_DECLARE_STEP)
#undef TVGEN_DECLARE_STEP
