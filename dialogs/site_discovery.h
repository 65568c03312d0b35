// The window that tells the playing seat a site was discovered and asks for its name. A site
// of the first kinds (high areas, peaks, waters, rivers) gets a name field prefilled with a
// free name of the seat's nation; a placed site is named with its kind. A computer seat names
// its sites itself and never sees the window.
#pragma once
#include <cstdint>

class Window;

constexpr int32_t kSiteNameFieldId = 901;
constexpr int32_t kSiteNameButtonId = 902;
constexpr int32_t kSiteAmbience = 4867;
constexpr int32_t kSiteNameMax = 29;

// Opens the discovery window for the site.
void ShowSiteDiscovery(int32_t siteIndex);
// The form the site-discovery rule calls, with the cell that completed the site.
void ShowSiteDiscovery(int32_t siteIndex, int32_t x, int32_t y);
// The window's notification: stops the ambience on close, and keeps "MC06" enabled exactly
// while the name field holds a text.
int SiteDiscoveryNotify(Window* window, int code);
