// A single pointer to the installed host, starting at a default host that does nothing.
#include "engine/host.h"

namespace {
EngineHost gDefaultHost;
EngineHost* gHost = &gDefaultHost;
}  // namespace

EngineHost& EngineHooks() { return *gHost; }

void SetEngineHost(EngineHost* host) { gHost = host ? host : &gDefaultHost; }
