// The "Strings" row; the string tables are read once the file layer exists.
#include "engine/strings.h"

int StringsInit() { return 0; }
int StringsShutdown() { return 0; }
