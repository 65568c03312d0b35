// Questions about connected regions of the map: whether one cell can be reached from another
// over explored land or water, and whether a cell's water leads to the open sea. Cells are
// passed packed as y << 16 | x.
//
// The region fill is not built yet; until it is, every cell counts as reachable and coastal,
// so the colonies' distances are straight-line distances.
#pragma once
#include <cstdint>

using PackedCell = int32_t;

constexpr PackedCell PackCell(int32_t x, int32_t y) { return (y << 16) | (x & 0xffff); }

// Nonzero when a path over cells explored by the seat joins the two cells; sea 0 over land,
// nonzero over water.
int32_t IsReachableWithinExplored(PackedCell from, PackedCell to, int32_t seat, int32_t sea);
// 1 for a water cell or a land cell whose water leads to the open sea, else 0.
int32_t IsCoastalLand(PackedCell cell);
