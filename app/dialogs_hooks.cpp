// The functions of the higher layers behind the dialogs layer's upward calls.
#include "app/hooks.h"

void InstallDialogsHooks() {}
