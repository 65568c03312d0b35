// The site table: the named or nameable places of the world, 400 at most, as the map's
// finders and the placer of rules/map_sites.h leave them and the game file saves them, with
// the yields and bonuses that the sites a seat owns give its buildings, colonies and ships.
#pragma once
#include <cstdint>

constexpr int32_t kMaxSites = 400;
constexpr int32_t kSiteCells = 50;
constexpr int32_t kSiteNameSize = 30;

// Site types.
constexpr uint8_t kSiteHighArea = 1;
constexpr uint8_t kSitePeak = 2;
constexpr uint8_t kSiteRegion = 3;
constexpr uint8_t kSiteRiver = 4;
constexpr uint8_t kFirstPlacedSite = 6;
// Namers besides the seats.
constexpr uint8_t kSiteUndiscovered = 255;
constexpr uint8_t kSiteDiscovered = 10;
// Owners besides the seats and the natives.
constexpr int32_t kSiteOwnerNobody = 100;
constexpr int32_t kSiteOwnerContested = 101;
// Attributes of a placed site (x[2 + attribute]); x[1] is its selection flag.
constexpr int32_t kSiteAttrRadius = 0;
constexpr int32_t kSiteAttrFalloff = 1;
constexpr int32_t kSiteAttrPeak = 2;
constexpr int32_t kSiteAttrOwner = 3;
constexpr int32_t kSiteAttrType28 = 4;
constexpr int32_t kSiteAttrMarker = 5;
constexpr int32_t kSiteAttrCount = 7;
constexpr int32_t kSiteSelectionByte = 1;
constexpr int32_t kSiteAttrFirstByte = 2;

// One site, fields in their saved order (140 bytes in the "DISC" chunk).
struct SiteRecord {
  uint8_t type;
  uint8_t namer;
  int32_t value;
  char name[kSiteNameSize];
  int32_t count;
  uint8_t x[kSiteCells];
  uint8_t y[kSiteCells];
};

struct SiteTable {
  SiteRecord sites[kMaxSites];
  int32_t count;  // sites 0..count-1 are in use
};

// The model's site table.
SiteTable& GetSiteTable();
// Empties the table.
void ClearSiteTable();

// The attribute byte of a placed site; 0 (or no change) for an index or attribute out of range.
int32_t GetSiteAttr(int32_t index, int32_t attribute);
int32_t SetSiteAttr(int32_t index, int32_t attribute, int32_t value);

// Yield of the sites of a group near cell (x, y) for the seat (a seat below 0 counts every
// site): group 0 gold, 1 metal, 2 goods, 3 wood, 4 crops.
int32_t SiteYieldAt(int32_t group, int32_t x, int32_t y, int32_t seat);
// Yields of the sites near cell (x, y) for the products of building types 2 (crops), 3 (gold),
// 4 (metal), 5 (wood) and 6 (goods), counted for the seat.
int32_t SiteYieldForBuilding2(int32_t x, int32_t y, int32_t seat);
int32_t SiteYieldForBuilding3(int32_t x, int32_t y, int32_t seat);
int32_t SiteYieldForBuilding4(int32_t x, int32_t y, int32_t seat);
int32_t SiteYieldForBuilding5(int32_t x, int32_t y, int32_t seat);
int32_t SiteYieldForBuilding6(int32_t x, int32_t y, int32_t seat);
// The yield of the type-26 sites near the cell, read by growth buildings.
int32_t SiteYieldType26(int32_t x, int32_t y, int32_t seat);
// 5 for each type-27 site that the seat owns: added to its colonies' growth.
int32_t SiteBonusType27(int32_t seat);
// 25 for each type-29 site that the seat owns.
int32_t SiteBonusType29(int32_t seat);
// From the type-30 sites that the seat owns (n, doubled for nation 5): mode 0 4n, 1 2n, 2 n,
// 3 n for nation 5 and 0 otherwise, any other mode 0.
int32_t SiteBonusType30(int32_t seat, int32_t mode);
// The type-28 sites that the seat owns whose attribute 4 is v.
int32_t CountSitesType28(int32_t seat, int32_t v);

// The number of sites whose namer is the seat.
int32_t CountSitesNamedBy(int32_t seat);
