// What a new game clears besides the model reset, for the tests that build games by hand.
#pragma once
#include "ai/ai_state.h"
#include "dialogs/message_lists.h"
#include "flow/scenario_record.h"
#include "model/players.h"
#include "model/trade_offers.h"
#include "model/unit_commands.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/shipments.h"

inline void ClearNewGameTables() {
  ClearPlayerEconomies();
  ClearAdviceFlags();
  ResetPlayerTimes();
  ClearScenarioRecord();
  ClearAiState();
  ClearBattleRecords();
  ClearShipments();
  ClearTradeOffers();
  GetSiteTable() = SiteTable{};
  ClearAllMessages();
}
