// Bit-by-bit square root: one result bit per step from the top, integer only, so every
// machine computes the same value.
#include "model/int_sqrt.h"

uint32_t ISqrt64(uint64_t x) {
  uint64_t result = 0;
  uint64_t bit = uint64_t(1) << 62;
  while (bit > x) bit >>= 2;
  while (bit != 0) {
    if (x >= result + bit) {
      x -= result + bit;
      result = (result >> 1) + bit;
    } else {
      result >>= 1;
    }
    bit >>= 2;
  }
  return uint32_t(result);
}

int32_t IntDistance(int64_t dx, int64_t dy) {
  // Below 2^31 each, the squares stay below 2^62 and their sum fits 64 bits.
  return int32_t(ISqrt64(uint64_t(dx * dx) + uint64_t(dy * dy)));
}
