// The sprite data file and arena: the "Sprites" row of the start-up table.
#pragma once

int SpritesInitEntry();
int SpritesShutdown();
