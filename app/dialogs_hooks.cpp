// The functions of the higher layers behind the dialogs layer's upward calls.
#include "app/hooks.h"
#include "app/options_dialog.h"
#include "dialogs/host.h"

namespace {
class ProgramDialogsHost : public DialogsHost {
 public:
  void OpenOptionsDialog() override { ::OpenOptionsDialog(); }
};

ProgramDialogsHost gHost;
}  // namespace

void InstallDialogsHooks() { SetDialogsHost(&gHost); }
