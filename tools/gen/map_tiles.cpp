// "MAPTILES.DAT" in the library "MVDMAP.wad": the terrain's tile shapes (see the tile writer).
#include "tools/gen/context.h"
#include "tools/writers/tile_writer.h"

bool GenerateMapTiles(GenContext& ctx) { return ctx.Library("MVDMAP.wad").Add("MAPTILES.DAT", BuildTileFile()); }
