// The functions of the higher layers behind the rules layer's upward calls.
#include "ai/colony_planning.h"
#include "ai/diplomacy_ai.h"
#include "app/hooks.h"
#include "flow/new_game.h"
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
  void PlaceScenarioShips(int32_t seat, int32_t turn) override { ::PlaceScenarioShips(seat, turn); }
  void RevealDisc(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY) override {
    ::RevealDisc(seat, radius, cellX, cellY);
  }

  // The rules' messages, news, map markers and names.
};

AppRulesHost gRulesHost;
}  // namespace

void InstallRulesHooks() { SetRulesHost(&gRulesHost); }
