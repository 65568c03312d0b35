// The functions of the higher layers behind the mapview layer's upward calls.
#include "app/hooks.h"
#include "app/intro.h"
#include "app/options_dialog.h"
#include "mapview/host.h"

namespace {
class ProgramMapviewHost : public MapviewHost {
 public:
  void OpenOptionsDialog() override { ::OpenOptionsDialog(); }
  void LoadCredits() override { ::LoadCredits(); }
};

ProgramMapviewHost gHost;
}  // namespace

void InstallMapviewHooks() { SetMapviewHost(&gHost); }
