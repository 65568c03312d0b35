/*
 * A one-shot flag: MarkUnitListChanged sets it, and TakeUnitListChanged returns and clears it.
 */
#include "dialogs/unit_window_placeholder.h"

namespace {
int32_t gChanged = 0;
}  // namespace

void MarkUnitListChanged() { gChanged = 1; }
int32_t TakeUnitListChanged() {
  const int32_t was = gChanged;
  gChanged = 0;
  return was;
}
