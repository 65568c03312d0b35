// The checks create the tutorial's units in pool slots under new ids of the seat. Each acts
// for the seat it is given, never for "the playing seat", so every machine that replays a turn
// computes the same result.
#include "rules/seat_turns.h"

#include <cstdio>

#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/message_lists.h"
#include "model/model_state.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/site_table.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/host.h"
#include "rules/native_attacks.h"

namespace {
constexpr int32_t kScenarioTutorial = 1;
constexpr int32_t kScenarioIsland = 2;
constexpr int32_t kTutorialLeaderLevel = 2;
constexpr int32_t kTutorialSettlerLevel = 1;
constexpr int32_t kResupplyLot[kCommodityCount] = {100, 0, 0, 40, 10};
constexpr int32_t kResupplyMessage = 5104;
constexpr int32_t kRivalsMessage = 5106;
constexpr int32_t kRivalsRevealedFlag = 191;
constexpr int32_t kLastTutorialStepFlag = 152;
constexpr int32_t kRivalRevealRadius = 4;
constexpr int32_t kFederationRadius = 40;
constexpr int32_t kFederatedVillageChange = -20;
constexpr int32_t kNativeColonyChange = -30;

// Registers a thing made in a pool slot under a new id of the seat; destroys it when the list
// is full.
template <class T>
T* RegisterNew(T* thing, int32_t seat, uint8_t kind) {
  if (!thing) return nullptr;
  thing->owner = uint8_t(seat);
  if (RegisterThing(thing, NewThingId(seat), kind) == kNoThing) {
    DestroyThingObject(thing, kDestroyFreeSlot);
    return nullptr;
  }
  return thing;
}

// A unit of the seat at its start position, its target there, with no damage and the
// movement points of its type for that seat.
Unit* CreateUnitAtStart(int32_t seat, int32_t unitClass, int32_t level, ThingId container) {
  Unit* unit = RegisterNew(NewThing<Unit>(), seat, kKindUnit);
  if (!unit) return nullptr;
  const StartPoint start = GetStartPositions()[seat];
  unit->x = int32_t(start.x) * 65536;
  unit->y = int32_t(start.y) * 65536;
  unit->targetX = start.x;
  unit->targetY = start.y;
  unit->SetContainer(container);
  unit->unitClass = uint8_t(unitClass);
  unit->level = uint8_t(level);
  unit->damage = 0;
  unit->movesLeft = UnitTypeMoveAllowance(seat, unitClass, level);
  Host().RequestNextUnitCheck();
  return unit;
}

// The tutorial's seat has lost its way: it has named sites but holds no colony and no settlers.
bool NeedsTutorialHelp(int32_t seat) {
  return CountSitesNamedBy(seat) > 2 && !OwnsColony(seat, 0) && !OwnsUnitOfClass(seat, kClassSettler);
}

void ScrollToStart(int32_t seat) {
  const StartPoint start = GetStartPositions()[seat];
  Host().MapScrollToPoint(start.x, start.y);
}
}  // namespace

void CheckPlayerRespawn(int32_t player) {
  const PlayerRecord* record = FindPlayer(player);
  if (!record) return;
  ResetTravellingFlags();
  DecideMotherRaid(player);
  DecideNativeAttack(player);
  const int32_t scenario = LiveSettings().scenario;
  if (scenario == kScenarioIsland) return;
  if (scenario != kScenarioTutorial) {
    RulesHooks().PlaceScenarioShips(player, GetTurnCounter());
    return;
  }
  if (record->type == kPlayerComputer) RulesHooks().PlaceScenarioShips(player, GetTurnCounter());
  if (!NeedsTutorialHelp(player)) return;
  ScrollToStart(player);
  CreateUnitAtStart(player, kClassLeader, kTutorialLeaderLevel, kNoThing);
}

void ResupplyTutorialPlayer(int32_t player) {
  const PlayerRecord* record = FindPlayer(player);
  if (!record || record->type != kPlayerHuman || LiveSettings().scenario != kScenarioTutorial)
    return;
  if (!NeedsTutorialHelp(player)) return;
  ScrollToStart(player);
  PostSeatMessage(player, kResupplyMessage);
  Unit* leader = CreateUnitAtStart(player, kClassLeader, kTutorialLeaderLevel, kNoThing);
  if (!leader) return;
  std::snprintf(leader->name, sizeof leader->name, "%s", ModelString(MakeStringId("LNSN")));
  Unit* settlers = CreateUnitAtStart(player, kClassSettler, kTutorialSettlerLevel, leader->GetId());
  if (!settlers) return;
  CommodityLot* lot = RegisterNew(NewThing<CommodityLot>(), player, kKindLot);
  if (!lot) return;
  lot->x = settlers->x;
  lot->y = settlers->y;
  lot->SetContainer(settlers->GetId());
  for (int32_t c = 0; c < kCommodityCount; ++c) lot->amount[c] = kResupplyLot[c];
}

void RevealRivalColonies() {
  if (LiveSettings().scenario != kScenarioTutorial) return;
  int32_t human = -1, rival = -1;
  for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
    const PlayerRecord* record = FindPlayer(seat);
    if (record && record->type == kPlayerHuman) human = seat;
    if (record && record->type == kPlayerComputer) rival = seat;
  }
  if (human < 0 || rival < 0 || IsAdviceSeen(kRivalsRevealedFlag) ||
      !IsPlayerAdviceSeen(human, kLastTutorialStepFlag))
    return;
  // While the rival holds no colony nothing is shown and the flag stays clear, so the one
  // reveal is not spent on an empty map and comes with the rival's first colony.
  bool revealed = false;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony || t->owner != rival) continue;
    RulesHooks().RevealDisc(human, kRivalRevealRadius, CellOf(t->x), CellOf(t->y));
    revealed = true;
  }
  if (!revealed) return;
  PostSeatMessage(human, kRivalsMessage);
  SetAdviceSeenLocal(kRivalsRevealedFlag, 1);
}

void UpdateNativeFederation(int32_t player) {
  const PlayerEconomy* economy = GetPlayerEconomy(player);
  if (PlayerNation(player) != kNativeNation || !economy || economy->contractState == 0) return;
  if (FindPlayerFeature(player, kFeatureNativeFederation) < 0)
    AddPlayerFeature(player, kFeatureNativeFederation, 0);
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony) continue;
    if (t->owner == kNativeVillageOwner) {
      if (static_cast<Village*>(t)->villageFlags & 1)
        ChangeNativeAttitude(CellOf(t->x), CellOf(t->y), player, kFederatedVillageChange,
                             kFederationRadius, nullptr);
    } else if (PlayerNation(t->owner) == kNativeNation) {
      ChangeNativeAttitude(CellOf(t->x), CellOf(t->y), player, kNativeColonyChange,
                           kFederationRadius, nullptr);
    }
  }
}
