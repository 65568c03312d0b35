// The "Sprites" row; the sprite file is read once sprites are drawn.
#include "engine/sprite_file.h"

int SpritesInitEntry() { return 0; }
int SpritesShutdown() { return 0; }
