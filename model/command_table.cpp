// The table itself. Each kind has one row: its size, its handler and its name.
#include "model/command_table.h"

#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/commodity_lot.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"

namespace {
// Kinds 0 and 9: nothing.
int32_t DoNothing(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
// Kind 37: nothing, result 1; no code issues it.
// The kinds whose effects lie in a higher layer until it puts its handler into the row: nothing.
int32_t Unregistered(int32_t /*phase*/, uint8_t* /*record*/) { return 0; }
// Returns 1 where the other do-nothing handlers return 0. No queue caller reads a handler's
// result, so a record of this kind still changes nothing.
int32_t Spare37(int32_t /*phase*/, uint8_t* /*record*/) { return 1; }

// Row i must hold kind i, because GetCommandKindEntry indexes by kind without searching. Sizes are
// totals that include the 4-byte header. For example, kind 12's 26 is 4 + id 4 + container 4 + x 2
// + y 2 + five 2-byte amounts, matching kCmdCreateLotSize, and kind 11's 27 adds one owner byte.
// Records of kind 33 take their size from length + 8 rather than from their row. The array is not
// const because SetCommandHandler rewrites handlers in place.
CommandKindEntry gCommandTable[kCommandKindCount] = {
    {kCmdNop, 4, DoNothing, "CmdNop"},
    {kCmdFoundColony, 54, OnFoundColony, "CmdFoundColony"},
    {kCmdPlaceBuilding, 18, OnPlaceBuilding, "CmdPlaceBuilding"},
    {kCmdBuildUnit, 24, OnBuildUnit, "CmdBuildUnit"},
    {kCmdDeleteThing, 8, OnDeleteThing, "CmdDeleteThing"},
    {kCmdMoveUnit, 12, OnMoveUnit, "CmdMoveUnit"},
    {kCmdStepUnit, 10, OnStepUnit, "CmdStepUnit"},
    {kCmdUnitState, 33, OnUnitState, "CmdUnitState"},
    {kCmdExplore, 6, Unregistered, "CmdExplore"},
    {kCmdSpare9, 16, DoNothing, "CmdSpare9"},
    {kCmdSetIdCounter, 8, OnSetIdCounter, "CmdSetIdCounter"},
    {kCmdUpdateLot, 27, OnUpdateLot, "CmdUpdateLot"},
    {kCmdCreateLot, 26, OnCreateLot, "CmdCreateLot"},
    {kCmdUpgradeBuilding, 9, OnUpgradeBuilding, "CmdUpgradeBuilding"},
    {kCmdDemolishBuilding, 8, OnDemolishBuilding, "CmdDemolishBuilding"},
    {kCmdAttack, 20, Unregistered, "CmdAttack"},
    {kCmdBattleResult, 817, Unregistered, "CmdBattleResult"},
    {kCmdTradeOffer, 93, Unregistered, "CmdTradeOffer"},
    {kCmdTrade, 36, Unregistered, "CmdTrade"},
    {kCmdTreatyProposal, 21, Unregistered, "CmdTreatyProposal"},
    {kCmdSetRelationFlag, 6, Unregistered, "CmdSetRelationFlag"},
    {kCmdRenameShip, 38, OnRenameShip, "CmdRenameShip"},
    {kCmdSpyMission, 16, Unregistered, "CmdSpyMission"},
    {kCmdNamePlace, 42, Unregistered, "CmdNamePlace"},
    {kCmdExchangeGoods, 24, Unregistered, "CmdExchangeGoods"},
    {kCmdPayDemand, 8, Unregistered, "CmdPayDemand"},
    {kCmdSetMotherFlag, 9, Unregistered, "CmdSetMotherFlag"},
    {kCmdRoute, 216, Unregistered, "CmdRoute"},
    {kCmdSetRelationSetting, 7, Unregistered, "CmdSetRelationSetting"},
    {kCmdAbandonColony, 8, OnAbandonColony, "CmdAbandonColony"},
    {kCmdMotherRaid, 8, Unregistered, "CmdMotherRaid"},
    {kCmdRenameUnit, 38, OnRenameUnit, "CmdRenameUnit"},
    {kCmdSetMapView, 12, OnSetMapView, "CmdSetMapView"},
    {kCmdAiState, 12, Unregistered, "CmdAiState"},
    {kCmdSetTurnTime, 8, OnSetTurnTime, "CmdSetTurnTime"},
    {kCmdAdviceFlags, 104, OnAdviceFlags, "CmdAdviceFlags"},
    {kCmdRevealThing, 8, Unregistered, "CmdRevealThing"},
    {kCmdSpare37, 40, Spare37, "CmdSpare37"},
    {kCmdBuildShip, 61, OnBuildShip, "CmdBuildShip"},
    {kCmdShipAttributes, 15, OnShipAttributes, "CmdShipAttributes"},
    {kCmdTrainingSettings, 43, OnTrainingSettings, "CmdTrainingSettings"},
    {kCmdPlayerName, 34, OnPlayerName, "CmdPlayerName"},
    {kCmdSetColonyExport, 9, OnSetColonyExport, "CmdSetColonyExport"},
    {kCmdSetContractState, 8, OnSetContractState, "CmdSetContractState"},
    {kCmdNewAgreement, 29, Unregistered, "CmdNewAgreement"},
    {kCmdCancelAgreement, 8, Unregistered, "CmdCancelAgreement"},
    {kCmdAgreementAnswer, 16, Unregistered, "CmdAgreementAnswer"},
    {kCmdSetColonyAutomatic, 9, OnSetColonyAutomatic, "CmdSetColonyAutomatic"},
    {kCmdControlType, 8, OnControlType, "CmdControlType"},
    {kCmdChat, 124, Unregistered, "CmdChat"},
};
}  // namespace

// Taking an int32_t lets negative and oversized values be refused here. The returned pointer
// points into the table for the program's whole life, so reading its handler later sees any
// SetCommandHandler made since.
const CommandKindEntry* GetCommandKindEntry(int32_t kind) {
  if (kind < 0 || kind >= kCommandKindCount) return nullptr;
  return &gCommandTable[kind];
}

// An out-of-range kind changes nothing and returns null, and a caller cannot tell that apart from
// a row that held null before. Passing the returned handler back restores the row.
CommandHandler SetCommandHandler(int32_t kind, CommandHandler handler) {
  if (kind < 0 || kind >= kCommandKindCount) return nullptr;
  CommandHandler old = gCommandTable[kind].handler;
  gCommandTable[kind].handler = handler;
  return old;
}

// Any byte value other than these four, including every value outside the table, gives false.
bool IsFrontQueuedKind(uint8_t kind) {
  return kind == kCmdSetIdCounter || kind == kCmdSetMapView || kind == kCmdAiState ||
         kind == kCmdSetTurnTime;
}
