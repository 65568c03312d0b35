// Sites and their discovery come with the site tables; until then no cell holds a site.
#include "rules/place_names.h"

void DiscoverSitesAtCell(int32_t /*seat*/, int32_t /*x*/, int32_t /*y*/) {}
