// The battle phase walks each battle through this machine's node states: 6 started (choices
// being settled), 7 agreed (waiting until every node has caught up), 8 fought here or 9
// awaited from another machine, 10 outcome known (applied once every node has caught up).
// A battle is applied exactly once on each machine, whether it was fought, received or settled
// before any fight; the applied flag guards state 10, which lasts until the next battle starts.
#include "flow/battle_phase.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/byte_order.h"
#include "engine/debug.h"
#include "engine/random.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/host.h"
#include "flow/net_messages.h"
#include "flow/node_status.h"
#include "flow/turn_process.h"
#include "model/game_settings.h"
#include "rules/battle_results.h"
#include "rules/battle_setup.h"

namespace {
constexpr int32_t kNodes = 10;
constexpr int32_t kGameTypeEmail = 2;
constexpr uint8_t kOutcomeNoFighter = 0x03;  // outcome bits 0 and 1: the side could not fight
constexpr char kHandedOver[] = "Sys.";

int32_t gCurrent = -1;
bool gApplied = true;

bool LoadRecord(int32_t index, BattleRecord* battle) {
  const uint8_t* image = GetBattleRecord(index);
  return image && UnpackBattle(image, battle);
}

void StoreRecord(int32_t index, const BattleRecord& battle) {
  if (uint8_t* image = GetBattleRecord(index)) PackBattle(battle, image);
}

bool HasLivingFighter(const BattleSide& side) {
  for (int32_t i = 0; i < side.armyCount && i < kBattleArmyEntries; ++i)
    if (side.army[i].damage < side.army[i].strength) return true;
  return false;
}

void ApplyCurrent() {
  ApplyBattle(nullptr, gCurrent);
  gApplied = true;
}

void RebuildBattleScreen() {
  if (CurrentSetupScreen() == kBattleSetupScreen) FlowHooks().GotoSetupScreen(kBattleSetupScreen);
}

// The outcome of one side from a summary, the damage clamped to 0..strength.
void TakeSide(BattleSide& side, uint8_t outcome, const int8_t* damage) {
  side.outcomeFlags = outcome;
  for (int32_t i = 0; i < side.armyCount && i < kBattleArmyEntries; ++i) {
    int8_t d = damage[i];
    if (d < 0) d = 0;
    if (d > side.army[i].strength) d = side.army[i].strength < 0 ? 0 : side.army[i].strength;
    side.army[i].damage = d;
  }
}

bool SideDiffers(const BattleSide& side, uint8_t outcome, const int8_t* damage) {
  if (side.outcomeFlags != outcome) return true;
  for (int32_t i = 0; i < side.armyCount && i < kBattleArmyEntries; ++i)
    if (side.army[i].damage != damage[i]) return true;
  return false;
}

// The node named for a side that another machine plays sent the summary.
bool FromSideNode(int32_t node, const BattleRecord& battle) {
  return (battle.a.control == kChoiceOther && int32_t(battle.a.node) == node) ||
         (battle.b.control == kChoiceOther && int32_t(battle.b.node) == node);
}
}  // namespace

void PackBattleSummary(const BattleSummary& s, uint8_t out[kBattleSummarySize]) {
  std::memset(out, 0, size_t(kBattleSummarySize));
  PutLe32(out + 0, s.gameId);
  PutLe32(out + 4, uint32_t(s.turn));
  PutLe32(out + 8, uint32_t(s.index));
  PutLe32(out + 12, uint32_t(s.status));
  PutLe16(out + 16, s.battleTurns);
  out[18] = s.outcomeA;
  std::memcpy(out + 19, s.damageA, size_t(kBattleArmyEntries));
  out[59] = s.outcomeB;
  std::memcpy(out + 60, s.damageB, size_t(kBattleArmyEntries));
}

void UnpackBattleSummary(const uint8_t in[kBattleSummarySize], BattleSummary* s) {
  s->gameId = GetLe32(in + 0);
  s->turn = GetLeS32(in + 4);
  s->index = GetLeS32(in + 8);
  s->status = GetLeS32(in + 12);
  s->battleTurns = GetLe16(in + 16);
  s->outcomeA = in[18];
  std::memcpy(s->damageA, in + 19, size_t(kBattleArmyEntries));
  s->outcomeB = in[59];
  std::memcpy(s->damageB, in + 60, size_t(kBattleArmyEntries));
}

BattleSummary FillBattleSummary(int32_t index, const BattleRecord& battle) {
  BattleSummary s{};
  if (const GameInfo* info = CurrentGame()) {
    s.gameId = info->gameId;
    s.turn = info->turn;
  }
  s.index = index;
  s.status = battle.status;
  s.battleTurns = battle.battleTurns;
  s.outcomeA = battle.a.outcomeFlags;
  s.outcomeB = battle.b.outcomeFlags;
  for (int32_t i = 0; i < kBattleArmyEntries; ++i) {
    s.damageA[i] = i < battle.a.armyCount ? battle.a.army[i].damage : 0;
    s.damageB[i] = i < battle.b.armyCount ? battle.b.army[i].damage : 0;
  }
  return s;
}

bool IsSideComputer(const BattleSide& side) {
  if (side.player == kSideNatives || side.player == kSideMotherCountry) return true;
  const GameInfo* info = CurrentGame();
  if (!info || side.player >= info->seatCount || side.player >= kGameInfoSeats) return false;
  const PlayerSeat& seat = info->seats[side.player];
  return seat.type == kSeatComputer || std::strncmp(seat.name, kHandedOver, sizeof(kHandedOver) - 1) == 0;
}

int32_t StartNetBattle(int32_t index) {
  gCurrent = index;
  gApplied = false;
  BattleRecord battle{};
  if (!LoadRecord(index, &battle)) return 0;
  SetupBattle(battle);
  if (uint32_t(battle.status) != kBattlePending) {
    StoreRecord(index, battle);
    ApplyCurrent();
    return 0;
  }
  const bool livingA = HasLivingFighter(battle.a), livingB = HasLivingFighter(battle.b);
  if (!livingA || !livingB) {
    battle.status = int32_t(kBattleCancelled);
    if (!livingA) battle.a.outcomeFlags |= kOutcomeNoFighter;
    if (!livingB) battle.b.outcomeFlags |= kOutcomeNoFighter;
    StoreRecord(index, battle);
    ApplyCurrent();
    return 0;
  }
  const GameInfo* info = CurrentGame();
  const bool email = info && info->settings.gameType == kGameTypeEmail;
  battle.battlefield = 0;
  for (BattleSide* side : {&battle.a, &battle.b}) {
    side->node = 0;
    side->control = (email || IsSideComputer(*side)) ? kChoiceComputer : kChoiceUndecided;
  }
  StoreRecord(index, battle);
  SetMyBattleState(kNodeBattleStarted, index, battle.a.control, battle.b.control);
  SetCurrentSetupScreen(kBattleSetupScreen);
  FlowHooks().GotoSetupScreen(kBattleSetupScreen);
  ResolveBattleChoices();
  return 0;
}

void ResolveBattleChoices() {
  if (CurrentSetupScreen() != kBattleSetupScreen) return;
  BattleRecord battle{};
  const int32_t index = GetMyBattleIndex();
  const bool haveRecord = LoadRecord(index, &battle);
  bool changed = false;
  for (int32_t s = 0; s < 2; ++s) {
    int32_t count[3] = {};
    int32_t highestHere = -1;
    for (int32_t node = 0; node < kNodes; ++node) {
      if (!IsNodeAtMyBattle(node)) continue;
      const int32_t choice = GetNodeBattleChoice(node, s);
      if (choice >= 0 && choice <= 2) ++count[choice];
      if (choice == kChoiceHere) highestHere = node;
    }
    const int32_t mine = GetMyBattleChoice(s);
    int32_t result = -1;
    if (count[kChoiceComputer] > 0) {
      if (count[kChoiceHere] > 0 || count[kChoiceOther] > 0)
        result = kChoiceUndecided;
      else if (mine != kChoiceComputer)
        result = kChoiceComputer;
    } else if (count[kChoiceHere] >= 2) {
      result = kChoiceUndecided;
    } else if (count[kChoiceHere] == 1 && highestHere != 0 && mine != kChoiceOther) {
      result = kChoiceOther;
    }
    if (result < 0) continue;
    if (haveRecord) {
      BattleSide& side = s == 0 ? battle.a : battle.b;
      side.node = uint32_t(result == kChoiceOther ? highestHere : 0);
    }
    SetMyBattleChoice(s, result);
    changed = true;
  }
  if (!changed) return;
  if (haveRecord) StoreRecord(index, battle);
  RebuildBattleScreen();
}

int32_t NetBattlePhase() {
  BattleRecord battle{};
  switch (GetMyNodeState()) {
    case kNodeProcessingState:
      return 1;
    case kNodeBattleStarted:
      if (GetMyBattleChoice(0) != kChoiceUndecided && GetMyBattleChoice(1) != kChoiceUndecided) {
        SetMyState(kNodeChoicesAgreed);
        RebuildBattleScreen();
      }
      return 0;
    case kNodeChoicesAgreed: {
      if (CountNodesCaughtUp() != CountNodesInGame()) return 0;
      const int32_t a = GetMyBattleChoice(0), b = GetMyBattleChoice(1);
      if (LoadRecord(gCurrent, &battle)) {
        battle.a.control = uint8_t(a);
        battle.b.control = uint8_t(b);
        StoreRecord(gCurrent, battle);
      }
      if (a == kChoiceHere || b == kChoiceHere || (a == kChoiceComputer && b == kChoiceComputer)) {
        SetMyState(kNodeFighting);
        FlowHooks().BeginBattle(gCurrent);
      } else {
        SetMyState(kNodeAwaiting);
      }
      RebuildBattleScreen();
      return 0;
    }
    case kNodeFighting:
      if (FlowHooks().AdvanceBattle() != 0) {
        FlowHooks().EndBattle();
        SendBattleSummary(gCurrent);
        SetMyState(kNodeOutcomeKnown);
        RebuildBattleScreen();
      }
      return 0;
    case kNodeAwaiting:
      if (LoadRecord(gCurrent, &battle) && uint32_t(battle.status) != kBattlePending) {
        SetMyState(kNodeOutcomeKnown);
        RebuildBattleScreen();
      }
      return 0;
    case kNodeOutcomeKnown:
      if (LoadRecord(gCurrent, &battle)) {
        for (BattleSide* side : {&battle.a, &battle.b}) side->reserved = side->control = 0, side->node = 0;
        StoreRecord(gCurrent, battle);
      }
      if (CountNodesCaughtUp() != CountNodesInGame()) return 0;
      SeedRandom(&gMainRandom, BattleSeed());
      if (!gApplied && gCurrent >= 0) ApplyCurrent();
      RebuildBattleScreen();
      return 1;
    default:
      return 1;
  }
}

void SendBattleSummary(int32_t index) {
  BattleRecord battle{};
  if (!LoadRecord(index, &battle)) return;
  uint8_t bytes[kBattleSummarySize];
  PackBattleSummary(FillBattleSummary(index, battle), bytes);
  for (int32_t node = 1; node < kNodes; ++node)
    if (IsNodeInMyGame(node)) SendSetupMessage(node, kBattleCheckMessage, bytes, kBattleSummarySize);
}

int32_t CurrentNetBattle() { return gCurrent; }
bool CurrentNetBattleApplied() { return gApplied; }

void OnBattleCheckMsg(int32_t node, const uint8_t* data, int32_t length) {
  if (length != kBattleSummarySize || !data) return;
  BattleSummary s{};
  UnpackBattleSummary(data, &s);
  const GameInfo* info = CurrentGame();
  if (!info || s.gameId != info->gameId || s.turn != info->turn) return;
  if (s.index < 0 || s.index >= kBattleSlots) return;
  if (s.status < int32_t(kBattleAWon) || s.status > int32_t(kBattleUndecided)) return;
  BattleRecord battle{};
  if (!LoadRecord(s.index, &battle)) return;
  if (uint32_t(battle.status) == kBattlePending) {
    if (GetMyNodeState() != kNodeAwaiting || !FromSideNode(node, battle)) return;
    battle.status = s.status;
    battle.battleTurns = s.battleTurns;
    TakeSide(battle.a, s.outcomeA, s.damageA);
    TakeSide(battle.b, s.outcomeB, s.damageB);
    StoreRecord(s.index, battle);
    return;
  }
  if (battle.status != s.status || battle.battleTurns != s.battleTurns ||
      SideDiffers(battle.a, s.outcomeA, s.damageA) || SideDiffers(battle.b, s.outcomeB, s.damageB)) {
    char line[96];
    std::snprintf(line, sizeof(line), "Battle %d: node %d reports another outcome", s.index, node);
    DebugWriteLine(line);
  }
}

void OnUnusedMsg(int32_t, const uint8_t*, int32_t) {}
