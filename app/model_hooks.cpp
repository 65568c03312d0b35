// The functions of the higher layers behind the model layer's upward calls.
#include "ai/ai_state.h"
#include "app/hooks.h"
#include "dialogs/chat.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "model/command_table.h"
#include "model/host.h"
#include "rules/agreements.h"
#include "rules/combat.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"
#include "rules/exploration.h"
#include "rules/native_attacks.h"
#include "rules/place_names.h"
#include "rules/routes.h"
#include "rules/trade.h"

namespace {
// The command kinds whose effects lie above the model, with their handlers.
struct CommandEffect {
  uint8_t kind;
  CommandHandler handler;
};
constexpr CommandEffect kCommandEffects[] = {
    {kCmdExplore, OnExplore},
    {kCmdAttack, OnAttack},
    {kCmdBattleResult, OnBattleResult},
    {kCmdTradeOffer, OnTradeOffer},
    {kCmdTrade, OnTrade},
    {kCmdTreatyProposal, OnTreatyProposal},
    {kCmdSetRelationFlag, OnSetRelationFlag},
    {kCmdSpyMission, OnSpyMission},
    {kCmdNamePlace, OnNamePlace},
    {kCmdExchangeGoods, OnExchangeGoods},
    {kCmdPayDemand, OnPayDemand},
    {kCmdSetMotherFlag, OnSetMotherFlag},
    {kCmdRoute, OnRoute},
    {kCmdSetRelationSetting, OnSetRelationSetting},
    {kCmdMotherRaid, OnMotherRaid},
    {kCmdAiState, ReceiveAiStateMessage},
    {kCmdRevealThing, OnRevealThing},
    {kCmdNewAgreement, OnNewAgreement},
    {kCmdCancelAgreement, OnCancelAgreement},
    {kCmdAgreementAnswer, OnAgreementAnswer},
    {kCmdChat, OnChatCommand},
};

// The open game is the one the game list holds as this machine's current game.
class ProgramFlowState : public ModelFlowState {
 public:
  int32_t OpenGameType() override {
    const GameInfo* game = CurrentGame();
    return game ? game->settings.gameType : 0;
  }
};

ProgramFlowState gFlowState;
}  // namespace

void InstallModelHooks() {
  SetModelFlowState(&gFlowState);
  for (const CommandEffect& effect : kCommandEffects) SetCommandHandler(effect.kind, effect.handler);
}
