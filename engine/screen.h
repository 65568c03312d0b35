// The screen: the "Screen" row of the start-up table.
#pragma once

int ScreenInit();
int ScreenShutdown();
