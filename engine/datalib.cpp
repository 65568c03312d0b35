// The "Data Library" row; the libraries are opened once the file layer exists.
#include "engine/datalib.h"

int DataLibraryInit() { return 0; }
int DataLibraryShutdown() { return 0; }
