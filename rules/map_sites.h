// Map sites: the named or nameable places of the world. One table of 400 sites holds the natural
// features found in a finished map (high areas, peaks, lowland regions, rivers) and the sites
// placed at random on suitable ground (types 6..30), which add to the output of their owner's
// buildings near them or give bonuses other rules read. The functions work on the model's one
// site table (model/site_table.h).
#pragma once
#include <cstdint>

#include "model/site_table.h"
#include "model/thing.h"

// New-game creation, one step per frame; each appends sites.
void FindHeightFeatures();
void FindRegionFeatures();
void FindRiverFeatures();
void PlaceSites();

// The template value of a site type (column 0 radius base, 1 radius range, 2 peak base,
// 3 peak range, 4 falloff base, 5 falloff range); -1 without a row or for another column.
int32_t GetSiteTemplate(int32_t type, int32_t column);

// Clears the site flag of every cell.
void ClearSiteCellFlags();
// Start of turn: the site flag on every cell of every site; the marker flags cleared.
void MarkSiteCells();
// End of turn: each placed site's owner from the things standing next to it.
void UpdateSiteOwners();

// The first registered thing within radius world units of the world point, or -1.
ThingId FindThingNear(int32_t x, int32_t y, int32_t radius);
// The local height maximum reached by climbing from a cell, packed y << 16 | x; (0, 0) for a
// cell off the map or a climb that reaches a site cell.
int32_t ClimbToPeak(int32_t x, int32_t y);
