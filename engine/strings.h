// Language strings: the "Strings" row of the start-up table.
#pragma once

int StringsInit();
int StringsShutdown();
