// Stand-ins until the owners are built; only the disc reveal has its full effect already.
#include "model/neighbour_placeholders.h"

#include "model/map_cells.h"
#include "model/players.h"

void DecideNativeRaids(int32_t /*seat*/) {}
void ChangeNativeAttitudes(int32_t /*seat*/, int32_t /*cellX*/, int32_t /*cellY*/,
                           int32_t /*radius*/, int32_t /*delta*/) {}
void PlaceScenarioShipsFor(int32_t /*seat*/, int32_t /*turn*/) {}
void PostSeatMessage(int32_t /*seat*/, int32_t /*messageId*/) {}

namespace {
std::vector<PostedMessage> gPosted;
}  // namespace

void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<std::string>& texts) {
  gPosted.push_back({seat, messageId, texts, 0});
}
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts) {
  gPosted.push_back({seat, messageId, texts, 0, ints});
}
void PostMessage1(int32_t itemId, int32_t value) { gPosted.push_back({-1, itemId, {}, value}); }
std::vector<PostedMessage>& PostedMessages() { return gPosted; }

void RevealDiscFor(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY) {
  if (!gMapCells) return;
  for (int32_t dy = -radius; dy <= radius; ++dy)
    for (int32_t dx = -radius; dx <= radius; ++dx)
      if (dx * dx + dy * dy <= radius * radius) SetCellSeen(seat, cellX + dx, cellY + dy);
}
void AnnounceScenarioShipsFor(int32_t /*seat*/, int32_t /*turn*/) {}
