// The world rules that a seat's turn start and the end-of-turn update call: the hostile native
// territory, the site cells and owners and the map labels. The world-creation issue builds
// them; until then each stands here with no effect.
#pragma once
#include <cstdint>

// Marks the cells of hostile native territory for the seat.
void MarkHostileTerritory(int32_t seat);
// Sets the site flag of every cell that belongs to a site.
void MarkSiteCells();
// Recomputes the owner (attribute 3) of every placed site.
void UpdateSiteOwners();
// Rebuilds the map labels and asks the map view to refresh its markers.
void RebuildMapLabels();
// Marks the 200 map labels empty.
void ClearMapLabels();
