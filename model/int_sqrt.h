// Exact integer square root for distances: squared distances of world positions are summed in
// 64 bits (a coordinate difference reaches 32767 on each axis, so the sum passes INT32_MAX),
// and no floating point reaches shared state.
#pragma once
#include <cstdint>

// The largest integer whose square is at most x.
uint32_t ISqrt64(uint64_t x);

// ISqrt64 of dx² + dy², for differences of integer world positions (|dx|, |dy| below 2^31).
int32_t IntDistance(int64_t dx, int64_t dy);
