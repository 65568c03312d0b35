// The functions of the higher layers behind the ai layer's upward calls.
#include "app/hooks.h"

#include "ai/host.h"
#include "mapview/battle_screen.h"
#include "mapview/map_screen.h"

namespace {
class ProgramAiHost : public AiHost {
 public:
  void RequestMapObjectScan() override { ::RequestMapObjectScan(); }
  bool IsAutoBattle() override { return BattleRunState() == kBattleAuto; }
};

ProgramAiHost gHost;
}  // namespace

void InstallAiHooks() { SetAiHost(&gHost); }
