#include "dialogs/newspaper_placeholder.h"

#include "flow/random.h"

namespace {
int32_t gOpen = 0;
uint32_t gNewsSeed = 0;
}  // namespace

void OpenYearNews() {}
void UpdateNewsState() { gNewsSeed = NextRandom(&gMainRandom); }
int32_t IsNewspaperOpen() { return gOpen; }
void SetNewspaperOpen(int32_t open) { gOpen = open ? 1 : 0; }
