// A single pointer to the installed host, starting at a default host that does nothing.
#include "mapview/host.h"

namespace {
MapviewHost gDefaultHost;
MapviewHost* gHost = &gDefaultHost;
}  // namespace

MapviewHost& MapviewHooks() { return *gHost; }

void SetMapviewHost(MapviewHost* host) { gHost = host ? host : &gDefaultHost; }
