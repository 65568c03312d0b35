// Land near a point that is large enough to settle.
#pragma once
#include <cstdint>

#include "model/map_regions.h"

// Land masses of more than this many cells count as large.
constexpr int32_t kLargeLandCells = 300;

// 1 when a land cell within 3 cells in column and row of the cell (the square clamped to cells
// 3..253, columns outer, rows inner, both ascending) lies on a land mass of more than 300
// cells; its column and row go to outX and outY when given. Else 0.
int32_t FindLargeLandNear(PackedCell cell, int32_t* outX, int32_t* outY);
