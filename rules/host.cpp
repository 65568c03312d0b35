// A single pointer to the installed host, starting at a default host that does nothing.
#include "rules/host.h"

namespace {
RulesHost gDefaultHost;
RulesHost* gHost = &gDefaultHost;
}  // namespace

RulesHost& RulesHooks() { return *gHost; }

void SetRulesHost(RulesHost* host) { gHost = host ? host : &gDefaultHost; }
