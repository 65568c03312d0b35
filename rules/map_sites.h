// Map sites: the placed sites of the world and what they add to the buildings and seats near
// them. The site table and its rules are not built yet; until they are, every yield and bonus
// below is 0, so buildings produce from their terrain alone. The functions read the model's one
// site table.
#pragma once
#include <cstdint>

constexpr int32_t kSiteSlots = 400;
constexpr int32_t kSiteNameSize = 30;
constexpr int32_t kSiteCells = 50;

// One site: a natural feature (types 1..4) or a placed site (6..30). A placed site has one
// cell; x[1] is its selection flag and x[2] .. x[8] its attributes 0..6.
struct SiteRecord {
  uint8_t type;
  uint8_t namer;  // 255 undiscovered, 10 discovered but unnamed, else the seat that named it
  int32_t value;
  char name[kSiteNameSize];
  int32_t count;  // cells 1..50
  uint8_t x[kSiteCells];
  uint8_t y[kSiteCells];
};

// The 400 sites and the count of those in use (sites 0 .. count - 1).
struct SiteTable {
  SiteRecord sites[kSiteSlots];
  int32_t count;
};

// The model's one site table.
SiteTable& GetSiteTable();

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
// From the type-30 sites that the seat owns (n, doubled for nation 5): mode 0 4n, 1 2n, 2 n,
// 3 n for nation 5 and 0 otherwise, any other mode 0.
int32_t SiteBonusType30(int32_t seat, int32_t mode);
