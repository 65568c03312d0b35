// The functions of the higher layers behind the rules layer's upward calls.
#include "ai/colony_planning.h"
#include "ai/diplomacy_ai.h"
#include "app/hooks.h"
#include "flow/scenario_load.h"
#include "mapview/site_markers.h"
#include "rules/host.h"

namespace {
class AppRulesHost : public RulesHost {
 public:
  // The turn update and the command effects.
  void RunDiplomacyAi(int32_t seat) override { RunDiplomacyAiForCurrentPlayer(seat); }
  void RunColonyPlanning(Colony* colony) override { RunColonyAiSteps(nullptr, colony); }
  void RefreshMapMarkers() override { RequestMapMarkerRefresh(); }
  void AnnounceScenarioShips(int32_t seat) override { ::AnnounceScenarioShips(seat); }

  // The rules' messages, news, map markers and names.
};

AppRulesHost gRulesHost;
}  // namespace

void InstallRulesHooks() { SetRulesHost(&gRulesHost); }
