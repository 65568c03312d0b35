// The "Font" row; the fonts are read once text is drawn.
#include "engine/font.h"

int FontInit() { return 0; }
int FontShutdown() { return 0; }
