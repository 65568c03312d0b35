// A computer player names a place it discovered. The computer players are not built yet; until
// they are, the requests are kept in order, for a test to read. The name they choose must not
// come from the local language tables, since it enters the shared game.
#pragma once
#include <cstdint>
#include <vector>

void NameSiteForAi(int32_t seat, int32_t siteIndex);

struct AiNamingCall {
  int32_t seat;
  int32_t siteIndex;
};
std::vector<AiNamingCall>& AiNamingCalls();
