// The "Options" row. The configuration file comes with the file layer; until then every
// option reads 0.
#include "flow/options.h"

int OptionsInit() { return 0; }
int OptionsShutdown() { return 0; }
int32_t GetOption(int) { return 0; }
