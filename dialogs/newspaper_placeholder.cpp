/*
 * Keeps only a newspaper-open flag; opening the year news does nothing.
 */
#include "dialogs/newspaper_placeholder.h"

#include "flow/random.h"

namespace {
int32_t gOpen = 0;
}  // namespace

void OpenYearNews() {}
int32_t IsNewspaperOpen() { return gOpen; }
void SetNewspaperOpen(int32_t open) { gOpen = open ? 1 : 0; }
