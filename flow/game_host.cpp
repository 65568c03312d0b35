/*
 * Installs one file-local model host whose scenario-edit query answers from the setup menu's flag.
 */
#include "flow/game_host.h"

#include "flow/setup_menu.h"
#include "model/host.h"

namespace {
class GameModelHost : public ModelHost {
 public:
  int32_t IsScenarioEditMode() override { return ::IsScenarioEditMode(); }
};
GameModelHost gHost;
}  // namespace

void InstallGameModelHost() { SetModelHost(&gHost); }
