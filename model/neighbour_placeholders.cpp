// Stand-ins until the owners are built; only the disc reveal has its full effect already.
#include "model/neighbour_placeholders.h"

#include "model/map_cells.h"
#include "model/players.h"

namespace {
int32_t gSitesNamed[kPlayerSeats];
}  // namespace

int32_t CountSitesNamedBy(int32_t seat) {
  return seat >= 0 && seat < kPlayerSeats ? gSitesNamed[seat] : 0;
}
void SetSitesNamedBy(int32_t seat, int32_t count) {
  if (seat >= 0 && seat < kPlayerSeats) gSitesNamed[seat] = count;
}
void DecideNativeRaids(int32_t /*seat*/) {}
void ChangeNativeAttitudes(int32_t /*seat*/, int32_t /*cellX*/, int32_t /*cellY*/,
                           int32_t /*radius*/, int32_t /*delta*/) {}
void PlaceScenarioShipsFor(int32_t /*seat*/, int32_t /*turn*/) {}
void PostSeatMessage(int32_t /*seat*/, int32_t /*messageId*/) {}

void RevealDiscFor(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY) {
  if (!gMapCells) return;
  for (int32_t dy = -radius; dy <= radius; ++dy)
    for (int32_t dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius) SetCellSeen(seat, cellX + dx, cellY + dy);
}
void AnnounceScenarioShipsFor(int32_t /*seat*/, int32_t /*turn*/) {}
