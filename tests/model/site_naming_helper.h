// Gives a seat a number of named sites in the model's site table, for the rules that count
// them: the seat's earlier names are dropped, unnamed sites are named in table order and, when
// too few exist, peaks are added.
#pragma once
#include <cstdint>

#include "rules/map_sites.h"

inline void SetSitesNamedBy(int32_t seat, int32_t count) {
  SiteTable& table = GetSiteTable();
  for (int32_t i = 0; i < table.count; ++i)
    if (table.sites[i].namer == seat) table.sites[i].namer = kSiteUndiscovered;
  for (int32_t i = 0; i < table.count && count > 0; ++i) {
    if (table.sites[i].namer != kSiteUndiscovered) continue;
    table.sites[i].namer = uint8_t(seat);
    --count;
  }
  for (; count > 0 && table.count < kMaxSites; --count) {
    SiteRecord& s = table.sites[table.count++];
    s = SiteRecord{};
    s.type = kSitePeak;
    s.namer = uint8_t(seat);
    s.count = 1;
  }
}
