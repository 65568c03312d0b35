// The command table: one row per command kind 0..49 with the record's total size and its
// handler. The kinds whose effects lie in a higher layer (exploring, combat, trade, diplomacy,
// espionage, routes, place names, agreements, the computer players' state, the chat) get
// their handler put into their row at start-up (SetCommandHandler); until then a record of
// such a kind changes nothing.
#pragma once
#include <cstdint>

#include "model/command_record.h"

// Command kinds.
constexpr uint8_t kCmdNop = 0;
constexpr uint8_t kCmdFoundColony = 1;
constexpr uint8_t kCmdPlaceBuilding = 2;
constexpr uint8_t kCmdBuildUnit = 3;
constexpr uint8_t kCmdDeleteThing = 4;
constexpr uint8_t kCmdMoveUnit = 5;
constexpr uint8_t kCmdStepUnit = 6;
constexpr uint8_t kCmdUnitState = 7;
constexpr uint8_t kCmdExplore = 8;
constexpr uint8_t kCmdSpare9 = 9;
constexpr uint8_t kCmdSetIdCounter = 10;
constexpr uint8_t kCmdUpdateLot = 11;
constexpr uint8_t kCmdCreateLot = 12;
constexpr uint8_t kCmdUpgradeBuilding = 13;
constexpr uint8_t kCmdDemolishBuilding = 14;
constexpr uint8_t kCmdAttack = 15;
constexpr uint8_t kCmdBattleResult = 16;
constexpr uint8_t kCmdTradeOffer = 17;
constexpr uint8_t kCmdTrade = 18;
constexpr uint8_t kCmdTreatyProposal = 19;
constexpr uint8_t kCmdSetRelationFlag = 20;
constexpr uint8_t kCmdRenameShip = 21;
constexpr uint8_t kCmdSpyMission = 22;
constexpr uint8_t kCmdNamePlace = 23;
constexpr uint8_t kCmdExchangeGoods = 24;
constexpr uint8_t kCmdPayDemand = 25;
constexpr uint8_t kCmdSetMotherFlag = 26;
constexpr uint8_t kCmdRoute = 27;
constexpr uint8_t kCmdSetRelationSetting = 28;
constexpr uint8_t kCmdAbandonColony = 29;
constexpr uint8_t kCmdMotherRaid = 30;
constexpr uint8_t kCmdRenameUnit = 31;
constexpr uint8_t kCmdSetMapView = 32;
constexpr uint8_t kCmdAiState = 33;
constexpr uint8_t kCmdSetTurnTime = 34;
constexpr uint8_t kCmdAdviceFlags = 35;
constexpr uint8_t kCmdRevealThing = 36;
constexpr uint8_t kCmdSpare37 = 37;
constexpr uint8_t kCmdBuildShip = 38;
constexpr uint8_t kCmdShipAttributes = 39;
constexpr uint8_t kCmdTrainingSettings = 40;
constexpr uint8_t kCmdPlayerName = 41;
constexpr uint8_t kCmdSetColonyExport = 42;
constexpr uint8_t kCmdSetContractState = 43;
constexpr uint8_t kCmdNewAgreement = 44;
constexpr uint8_t kCmdCancelAgreement = 45;
constexpr uint8_t kCmdAgreementAnswer = 46;
constexpr uint8_t kCmdSetColonyAutomatic = 47;
constexpr uint8_t kCmdControlType = 48;
constexpr uint8_t kCmdChat = 49;

struct CommandKindEntry {
  int32_t kind;  // equal to the row's index
  int32_t size;  // total record size in bytes (kind 33: the header; its length adds to it)
  CommandHandler handler;
  const char* name;
};

// The row of a kind 0..49, or null for any other value.
const CommandKindEntry* GetCommandKindEntry(int32_t kind);

// Puts another handler into a kind's row and returns the one it replaces (null for a kind
// outside the table). For subsystems that register at start-up and for tests.
CommandHandler SetCommandHandler(int32_t kind, CommandHandler handler);

// True for kinds that are put at the front of the queue instead of its end (10, 32, 33, 34).
bool IsFrontQueuedKind(uint8_t kind);
