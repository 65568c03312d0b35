// The functions of the higher layers behind the rules layer's upward calls.
#include "ai/colony_planning.h"
#include "ai/diplomacy_ai.h"
#include "ai/site_naming.h"
#include "app/hooks.h"
#include "app/setup_screens.h"
#include "dialogs/contract_messages.h"
#include "dialogs/encounter.h"
#include "dialogs/message_builders.h"
#include "dialogs/message_lists.h"
#include "dialogs/site_discovery.h"
#include "flow/new_game.h"
#include "flow/scenario_load.h"
#include "mapview/battle_screen.h"
#include "mapview/map_sprites.h"
#include "rules/host.h"

namespace {
// Forwards each upward call of the rules layer to a function of the AI, dialog, flow or map-view
// layers and keeps no state of its own. Calls written with a leading :: reach the global function
// of the same name, not this class's override, so they cannot recurse.
class AppRulesHost : public RulesHost {
 public:
  // The turn update and the command effects.
  void RunDiplomacyAi(int32_t seat) override { RunDiplomacyAiForCurrentPlayer(seat); }
  // Colony planning passes nullptr as the first argument of RunColonyAiSteps; only the colony is
  // given.
  void RunColonyPlanning(Colony* colony) override { RunColonyAiSteps(nullptr, colony); }
  // Only a flag is set here; nothing is redrawn inside this call.
  void RefreshMapMarkers() override { SetMapMarkerRefreshFlag(); }
  void AnnounceScenarioShips(int32_t seat) override { ::AnnounceScenarioShips(seat); }
  void PlaceScenarioShips(int32_t seat, int32_t turn) override { ::PlaceScenarioShips(seat, turn); }
  void RevealDisc(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY) override {
    ::RevealDisc(seat, radius, cellX, cellY);
  }

  // The rules' messages, news, map markers and names.
  void PostContractMessages() override { ::PostContractMessages(); }
  void RegisterMessageBuilders() override { ::RegisterMessageBuilders(); }
  int32_t ReadMessageListsWithin(int32_t handle, int32_t limit) override {
    return ::ReadMessageListsWithin(handle, limit);
  }
  void ShowSiteDiscovery(int32_t siteIndex, int32_t x, int32_t y) override {
    ::ShowSiteDiscovery(siteIndex, x, y);
  }
  void NameSiteForAi(int32_t seat, int32_t siteIndex) override { ::NameSiteForAi(seat, siteIndex); }
  void OpenEncounterWindow(ThingId unitId, ThingId placeId) override {
    ::OpenEncounterWindow(unitId, placeId);
  }
  void ShowNativeGreeting(ThingId unitId) override { ::ShowNativeGreeting(unitId); }

  // The tactical battle's screen and its partner machine.
  void RedrawBattle() override { SetCombatRedraw(); }
  void RefreshBattleControls() override { RefreshCombatControls(); }
  // A battle message goes out through the set-up layer's sender with the same node, type, data and
  // length.
  void SendBattleMessage(int32_t node, uint32_t type, const void* data, int32_t length) override {
    SendSetupMessage(node, type, data, length);
  }
};

// The one host lives at namespace scope for the whole run, so the pointer handed to SetRulesHost
// stays valid.
AppRulesHost gRulesHost;
}  // namespace

// Registers the single host instance; each later upward call of the rules layer goes through it.
void InstallRulesHooks() { SetRulesHost(&gRulesHost); }
