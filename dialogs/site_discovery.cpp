#include "dialogs/site_discovery.h"

namespace {
std::vector<SiteDiscoveryCall> gCalls;
}  // namespace

void ShowSiteDiscovery(int32_t siteIndex, int32_t x, int32_t y) { gCalls.push_back({siteIndex, x, y}); }
std::vector<SiteDiscoveryCall>& SiteDiscoveryCalls() { return gCalls; }
