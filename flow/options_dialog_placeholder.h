// The options dialog, opened by the map screen's "O" key. Until it is built the openings are
// counted.
#pragma once
#include <cstdint>

void OpenOptionsDialog();
int32_t OptionsDialogOpenings();
