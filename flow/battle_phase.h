// The network battle phase of turn processing. For every pending battle of the turn the
// machines of the game agree through their node states (5 .. 10) on who plays which side; one
// machine fights the battle (every machine, when the computer plays both sides), the others
// receive its outcome as a BattleSummary (message 15), and every machine applies the result in
// step, with the main generator reseeded from the battle seed.
//
// BattleSummary, 100 bytes, little-endian:
//   0 u32 game id | 4 i32 turn | 8 i32 battle index 0..19 | 12 i32 status (4, 5 or 6)
//   16 u16 battle turns | 18 u8 side A outcome flags | 19 i8 side A damage[40]
//   59 u8 side B outcome flags | 60 i8 side B damage[40]
// Only the first army-count damage bytes of a side carry values.
#pragma once
#include <cstdint>

#include "rules/battle_records.h"

constexpr int32_t kBattleSummarySize = 100;
constexpr uint32_t kBattleCheckMessage = 15;

// The side's control byte and this machine's choices: 0 this machine's player plays the side,
// 1 the computer, 2 another machine (its node stands in the side's node field), 3 undecided.
constexpr uint8_t kChoiceHere = 0;
constexpr uint8_t kChoiceComputer = 1;
constexpr uint8_t kChoiceOther = 2;
constexpr uint8_t kChoiceUndecided = 3;

// This machine's node states during turn processing.
constexpr int32_t kNodeProcessingState = 5;
constexpr int32_t kNodeBattleStarted = 6;
constexpr int32_t kNodeChoicesAgreed = 7;
constexpr int32_t kNodeFighting = 8;
constexpr int32_t kNodeAwaiting = 9;
constexpr int32_t kNodeOutcomeKnown = 10;

// The set-up screen that shows the battle and its choices.
constexpr int32_t kBattleSetupScreen = 14;

struct BattleSummary {
  uint32_t gameId;
  int32_t turn;
  int32_t index;
  int32_t status;
  uint16_t battleTurns;
  uint8_t outcomeA;
  int8_t damageA[kBattleArmyEntries];
  uint8_t outcomeB;
  int8_t damageB[kBattleArmyEntries];
};

void PackBattleSummary(const BattleSummary& summary, uint8_t out[kBattleSummarySize]);
void UnpackBattleSummary(const uint8_t in[kBattleSummarySize], BattleSummary* summary);
// The summary of a battle record of the current game and turn.
BattleSummary FillBattleSummary(int32_t index, const BattleRecord& battle);

// Whether the computer plays the side: the natives, the mother country, or a seat of the
// current game of type 3 or named "Sys.".
bool IsSideComputer(const BattleSide& side);

// Begins the pending battle of the index; always 0. A battle that set-up settles, or whose side
// has no living fighter (then cancelled, status 7), is applied at once without a fight.
int32_t StartNetBattle(int32_t index);
// One step by this machine's node state: 1 when no battle is in hand, 0 while the current
// battle is agreed, fought or awaited.
int32_t NetBattlePhase();
// Settles this machine's choices for both sides from the nodes at the same battle (only while
// the battle screen is shown).
void ResolveBattleChoices();
// Sends the record's summary to every other node of the game.
void SendBattleSummary(int32_t index);
// The battle being fought (-1 before the first), and whether it has been applied.
int32_t CurrentNetBattle();
bool CurrentNetBattleApplied();

void OnBattleCheckMsg(int32_t node, const uint8_t* data, int32_t length);
void OnUnusedMsg(int32_t node, const uint8_t* data, int32_t length);
