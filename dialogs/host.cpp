// A single pointer to the installed host, starting at a default host that does nothing.
#include "dialogs/host.h"

namespace {
DialogsHost gDefaultHost;
DialogsHost* gHost = &gDefaultHost;
}  // namespace

DialogsHost& DialogsHooks() { return *gHost; }

void SetDialogsHost(DialogsHost* host) { gHost = host ? host : &gDefaultHost; }
