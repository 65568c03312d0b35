// Fonts: the "Font" row of the start-up table.
#pragma once

int FontInit();
int FontShutdown();
