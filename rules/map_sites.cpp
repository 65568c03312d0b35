// Without a site table no site yields anything.
#include "rules/map_sites.h"

namespace {
SiteTable gSites{};
}  // namespace

SiteTable& GetSiteTable() { return gSites; }

int32_t SiteYieldForBuilding2(int32_t, int32_t, int32_t) { return 0; }
int32_t SiteYieldForBuilding3(int32_t, int32_t, int32_t) { return 0; }
int32_t SiteYieldForBuilding4(int32_t, int32_t, int32_t) { return 0; }
int32_t SiteYieldForBuilding5(int32_t, int32_t, int32_t) { return 0; }
int32_t SiteYieldForBuilding6(int32_t, int32_t, int32_t) { return 0; }
int32_t SiteYieldType26(int32_t, int32_t, int32_t) { return 0; }
int32_t SiteBonusType27(int32_t) { return 0; }
int32_t SiteBonusType30(int32_t, int32_t) { return 0; }
