// The window that tells a player a place was discovered and asks for its name. The dialogs are
// not built yet; until they are, the calls are kept in order, for a test to read.
#pragma once
#include <cstdint>
#include <vector>

// Opens the discovery window for the site at the cell.
void ShowSiteDiscovery(int32_t siteIndex, int32_t x, int32_t y);

struct SiteDiscoveryCall {
  int32_t siteIndex;
  int32_t x;
  int32_t y;
};
std::vector<SiteDiscoveryCall>& SiteDiscoveryCalls();
