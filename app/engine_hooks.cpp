// The functions of the higher layers behind the engine layer's upward calls.
#include "app/frame.h"
#include "app/hooks.h"
#include "app/startup_table.h"
#include "engine/host.h"
#include "flow/network.h"
#include "media/sound.h"

namespace {
class ProgramEngineHost : public EngineHost {
 public:
  const SubsystemEntry* StartupRows(int* count) override {
    *count = kSubsystemCount;
    return kSubsystemTable;
  }
  void LeaveGameMode(int32_t mode) override { LeaveMode(mode); }
  void EnterGameMode(int32_t mode, int32_t argument) override { EnterMode(mode, argument); }
  void PollNetwork() override { NetPoll(); }
  void UpdateSound() override { SndUpdate(); }
};

ProgramEngineHost gEngineHost;
}  // namespace

void InstallEngineHooks() { SetEngineHost(&gEngineHost); }
