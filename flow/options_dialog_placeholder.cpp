/*
 * Each call to open the options dialog only adds one to a count that OptionsDialogOpenings reads
 * back.
 */
#include "flow/options_dialog_placeholder.h"

namespace {
int32_t gOpenings = 0;
}

void OpenOptionsDialog() { ++gOpenings; }
int32_t OptionsDialogOpenings() { return gOpenings; }
