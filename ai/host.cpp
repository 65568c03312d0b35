// A single pointer to the installed host, starting at a default host that does nothing.
#include "ai/host.h"

namespace {
AiHost gDefaultHost;
AiHost* gHost = &gDefaultHost;
}  // namespace

AiHost& AiHooks() { return *gHost; }

void SetAiHost(AiHost* host) { gHost = host ? host : &gDefaultHost; }
