// The options store: the "Options" row of the start-up table and the option values.
#pragma once
#include <cstdint>

int OptionsInit();
int OptionsShutdown();
// The value of option index 0 to 16; 0 for any other index.
int32_t GetOption(int index);
