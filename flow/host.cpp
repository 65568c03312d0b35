// A single pointer to the installed host, starting at a default host that does nothing.
#include "flow/host.h"

namespace {
FlowHost gDefaultHost;
FlowHost* gHost = &gDefaultHost;
}  // namespace

FlowHost& FlowHooks() { return *gHost; }

void SetFlowHost(FlowHost* host) { gHost = host ? host : &gDefaultHost; }
