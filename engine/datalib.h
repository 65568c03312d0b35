// The data libraries and file search: the "Data Library" row of the start-up table.
#pragma once

int DataLibraryInit();
int DataLibraryShutdown();
