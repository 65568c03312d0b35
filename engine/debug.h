// The debug channel: the "Debug" row of the start-up table.
#pragma once

int DebugInit();
int DebugShutdown();
