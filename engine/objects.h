// Display objects: the "Objects" row of the start-up table.
#pragma once

int ObjectsInit();
int ObjectsShutdown();
