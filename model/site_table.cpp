// Yields count the sites of a group whose owner is the seat and which the seat has seen,
// falling off with the distance from the site's first cell.
#include "model/site_table.h"

#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/type_tables.h"

namespace {
// Only sites 0..count-1 are in use; every scan below stops at count, so entries past it are never
// read.
SiteTable gSites;

// Attribute a of a placed site is byte 2 + a of its x array; unlike GetSiteAttr, nothing here
// checks the range, so callers pass the named attribute constants.
int32_t Attr(const SiteRecord& s, int32_t a) { return s.x[kSiteAttrFirstByte + a]; }

int32_t CellDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return IntDistance(x2 - x1, y2 - y1);
}

// Counts sites of exactly this type whose owner attribute is the seat, wherever they lie and
// whether or not the seat has seen them.
int32_t OwnedOfType(int32_t seat, int32_t type) {
  int32_t n = 0;
  for (int32_t i = 0; i < gSites.count; ++i) {
    const SiteRecord& s = gSites.sites[i];
    if (s.type == type && Attr(s, kSiteAttrOwner) == seat) ++n;
  }
  return n;
}

// Type 13 belongs to both group 0 and group 1, and a native seat's group 0 also takes types 6..10;
// any group number not listed matches nothing.
bool InGroup(int32_t group, int32_t type, int32_t seat) {
  switch (group) {
    case 0: return (type >= 11 && type <= 13) ||
                   (type >= 6 && type <= 10 && PlayerNation(seat) == kNativeNation);
    case 1: return type >= 13 && type <= 15;
    case 2: return type >= 6 && type <= 10;
    case 3: return type >= 16 && type <= 20;
    case 4: return type >= 21 && type <= 25;
    case 26: return type == 26;
    default: return false;
  }
}

// The yield of the group's sites at a cell, without the type-29 bonus.
int32_t SumSiteYield(int32_t group, int32_t x, int32_t y, int32_t seat) {
  int32_t sum = 0;
  for (int32_t i = 0; i < gSites.count; ++i) {
    const SiteRecord& s = gSites.sites[i];
    if (!InGroup(group, s.type, seat)) continue;
    // A seat of 0 or more counts only the sites it owns, and only when it has seen the asked cell,
    // not the site; a negative seat skips both checks.
    if (seat >= 0 && (IsCellSeen(seat, x, y) <= 0 || Attr(s, kSiteAttrOwner) != seat)) continue;
    // Distance runs from the site's first cell. Example: peak 40, falloff 5, radius 10: at d 6 it
    // adds 40 - 30 = 10, at d 9 the result is negative and adds nothing, at d 11 the site is
    // skipped.
    const int32_t d = CellDistance(s.x[0], s.y[0], x, y);
    if (Attr(s, kSiteAttrRadius) < d) continue;
    const int32_t add = Attr(s, kSiteAttrPeak) - d * Attr(s, kSiteAttrFalloff);
    if (add > 0) sum += add;
  }
  return sum;
}
}  // namespace

SiteTable& GetSiteTable() { return gSites; }
void ClearSiteTable() { gSites = SiteTable{}; }

int32_t GetSiteAttr(int32_t index, int32_t attribute) {
  // An index or attribute out of range reads as 0, the same as a stored 0.
  if (index < 0 || index >= gSites.count || attribute < 0 || attribute >= kSiteAttrCount) return 0;
  return gSites.sites[index].x[kSiteAttrFirstByte + attribute];
}

int32_t SetSiteAttr(int32_t index, int32_t attribute, int32_t value) {
  if (index < 0 || index >= gSites.count || attribute < 0 || attribute >= kSiteAttrCount) return 0;
  // Stored as one byte, so 300 is kept as 44 and -1 as 255.
  gSites.sites[index].x[kSiteAttrFirstByte + attribute] = uint8_t(value);
  return 1;
}

int32_t SiteYieldAt(int32_t group, int32_t x, int32_t y, int32_t seat) {
  // Only group 0 adds the type-29 bonus, 25 per owned site however far the cell is;
  // SiteYieldType26 calls SumSiteYield directly and never gets it.
  return (group == 0 ? SiteBonusType29(seat) : 0) + SumSiteYield(group, x, y, seat);
}
int32_t SiteYieldForBuilding2(int32_t x, int32_t y, int32_t seat) { return SiteYieldAt(4, x, y, seat); }
int32_t SiteYieldForBuilding3(int32_t x, int32_t y, int32_t seat) { return SiteYieldAt(0, x, y, seat); }
int32_t SiteYieldForBuilding4(int32_t x, int32_t y, int32_t seat) { return SiteYieldAt(1, x, y, seat); }
int32_t SiteYieldForBuilding5(int32_t x, int32_t y, int32_t seat) { return SiteYieldAt(3, x, y, seat); }
int32_t SiteYieldForBuilding6(int32_t x, int32_t y, int32_t seat) { return SiteYieldAt(2, x, y, seat); }
int32_t SiteYieldType26(int32_t x, int32_t y, int32_t seat) { return SumSiteYield(26, x, y, seat); }

int32_t SiteBonusType27(int32_t seat) { return 5 * OwnedOfType(seat, 27); }
int32_t SiteBonusType29(int32_t seat) { return 25 * OwnedOfType(seat, 29); }

// Example: a native seat owning 3 type-30 sites has n = 6, giving 24, 12, 6 and 6 for modes 0..3;
// a non-native seat owning 3 gets 12, 6, 3 and 0.
int32_t SiteBonusType30(int32_t seat, int32_t mode) {
  const bool native = PlayerNation(seat) == kNativeNation;
  int32_t n = OwnedOfType(seat, 30);
  if (native) n *= 2;
  switch (mode) {
    case 0: return 4 * n;
    case 1: return 2 * n;
    case 2: return n;
    case 3: return native ? n : 0;
    default: return 0;
  }
}

int32_t CountSitesType28(int32_t seat, int32_t v) {
  int32_t n = 0;
  for (int32_t i = 0; i < gSites.count; ++i) {
    const SiteRecord& s = gSites.sites[i];
    if (s.type == 28 && Attr(s, kSiteAttrOwner) == seat && Attr(s, kSiteAttrType28) == v) ++n;
  }
  return n;
}

int32_t CountSitesNamedBy(int32_t seat) {
  // A seat outside 0..kSeatCount-1 gives 0 without scanning the table.
  if (seat < 0 || seat >= kSeatCount) return 0;
  int32_t n = 0;
  for (int32_t i = 0; i < gSites.count; ++i) n += gSites.sites[i].namer == seat ? 1 : 0;
  return n;
}
