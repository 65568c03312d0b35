// Map sites: the placed sites of the world and what they add to the buildings and seats near
// them. The site table and its rules are not built yet; until they are, every yield and bonus
// below is 0, so buildings produce from their terrain alone. The functions read the model's one
// site table.
#pragma once
#include <cstdint>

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
