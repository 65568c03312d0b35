// Place names, discoveries and map labels.
#pragma once
#include <cstdint>

// Called for every cell with the site flag that a seat's unit sees: the sites that hold the
// cell and that the seat has now seen whole are discovered for it.
void DiscoverSitesAtCell(int32_t seat, int32_t x, int32_t y);
