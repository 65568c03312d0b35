#include "ai/site_naming.h"

namespace {
std::vector<AiNamingCall> gCalls;
}  // namespace

void NameSiteForAi(int32_t seat, int32_t siteIndex) { gCalls.push_back({seat, siteIndex}); }
std::vector<AiNamingCall>& AiNamingCalls() { return gCalls; }
