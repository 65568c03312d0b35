// A loaded template starts from a zeroed record, so no seat keeps bytes of a template or panel
// loaded before. Arrivals are queued with now 0: the records travel like the seat's other
// commands and the units appear in the queue's second phase on every machine.
#include "flow/scenario_load.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/random.h"
#include "flow/game_file.h"
#include "flow/scenario_file.h"
#include "flow/scenario_record.h"
#include "model/commodity_lot.h"
#include "model/message_lists.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/type_tables.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"

namespace {
constexpr int16_t kLoadedPhase = 2;
constexpr int32_t kPostingPhase = 2;
constexpr int32_t kNoBuilding = -1;
constexpr int32_t kTutorialScenario = 1;

// Unit classes of a leader's troops by unit code.
constexpr int32_t kTroopClasses[] = {kClassInfantry, kClassCavalry, kClassArtillery};

// Queues one arrival at the point; the ids the issuers return become the containers of what
// follows, whatever they are.
void CreateArrival(int32_t player, const ScenarioShip& ship, int32_t x, int32_t y) {
  char text[kIssueTextSize] = {};
  ThingId vessel = kNoThing;
  IssueBuildUnit(kPostingPhase, text, player, kNoBuilding, kClassLeader, ship.level, x, y, kNoThing,
                 0, &vessel);
  // The counts and codes were checked when the record was read; the bounds keep the tables safe.
  for (int32_t i = 0; i < std::min(ship.leaderCount, kScenarioLeaders); ++i) {
    const ScenarioLeader& leader = ship.leaders[i];
    const int32_t level = leader.level;
    const int32_t first =
        int32_t(RandomRange(&gMainRandom, uint32_t(((level * 10 + 30) / 2 + 5) / 10))) + level + 3;
    const int32_t second = int32_t(RandomRange(&gMainRandom, uint32_t(level + 1))) + level + 6;
    char name[kRandomNameSize];
    RandomShipName(name, player);
    const uint8_t attributes[4] = {uint8_t(first), uint8_t(second), 0,
                                   uint8_t(leader.secondAttribute)};
    ThingId leaderId = kNoThing;
    IssueBuildShip(kPostingPhase, text, player, kNoBuilding, level, x, y, vessel, attributes,
                   leader.firstAttribute, 0, name, 0, &leaderId);
    for (int32_t u = 0; u < std::min<int32_t>(leader.unitCount, kScenarioLeaderUnits); ++u)
      if (leader.unitCode[u] >= kScenarioInfantry && leader.unitCode[u] <= kScenarioArtillery)
        IssueBuildUnit(kPostingPhase, text, player, kNoBuilding, kTroopClasses[leader.unitCode[u]],
                       leader.unitLevel[u], x, y, leaderId, 0, nullptr);
  }
  for (int32_t i = 0; i < std::min(ship.settlerCount, kScenarioSettlers); ++i) {
    const ScenarioSettler& settler = ship.settlers[i];
    ThingId settlerId = kNoThing;
    IssueBuildUnit(kPostingPhase, text, player, kNoBuilding, kClassSettler, settler.level, x, y,
                   vessel, 0, &settlerId);
    LotInfo lot{};
    lot.owner = player;
    lot.container = settlerId;
    lot.amount[kGold] = settler.amount[0];
    lot.amount[kMetal] = settler.amount[1];
    lot.amount[kGoods] = settler.amount[2];
    lot.amount[kWood] = settler.amount[3];
    lot.amount[kCrops] = settler.amount[4];
    IssueCreateLot(kPostingPhase, text, lot);
  }
  for (int32_t i = 0; i < std::min(ship.explorerCount, kScenarioExplorers); ++i)
    IssueBuildUnit(kPostingPhase, text, player, kNoBuilding, kClassExplorer, ship.explorers[i], x,
                   y, vessel, 0, nullptr);
}
}  // namespace

int32_t LoadScenario(const char* name, GameInfo* info) {
  ScenarioRecord& record = GetScenarioRecord();
  ClearScenario(&record);
  const int32_t result = ReadScenarioFile(name, &record, 0);
  if (result != 0) return result;
  GameInfo out{};
  out.seatCount = record.game.seatCount;
  out.phase = kLoadedPhase;
  out.version = GetSaveVersion();
  // The game's name in the player's language: a joining machine takes it from this record.
  std::snprintf(out.name, sizeof out.name, "%s", ScenarioNameInLanguage(record));
  out.settings = record.game.settings;
  out.settings.flags = record.earlyDiplomacy != 0 ? 1 : 0;
  out.settings.reserved = 0;
  for (int32_t i = 0; i < record.game.seatCount && i < kGameInfoSeats; ++i) {
    PlayerSeat& seat = out.seats[i];
    seat = record.game.seats[i];
    std::memset(seat.abilities + 4, 0, kSeatAbilities - 4);
    seat.independence = i < kScenarioIndependence ? uint8_t(record.independence[i]) : 0;
  }
  *info = out;
  return 0;
}

void ProcessScenarioShips(int32_t player, int32_t turn, int32_t announceOnly) {
  PlayerRecord* record = FindPlayer(player);
  if (!record) return;
  const StartPoint start = GetStartPositions()[player];
  const ScenarioRecord& scenario = GetScenarioRecord();
  const bool native = record->nation == kNativeNation;
  const ScenarioShip* table = native ? scenario.native : scenario.european;
  const int32_t count = native ? scenario.nativeCount : scenario.europeanCount;
  bool due = false;
  for (int32_t i = 0; i < count && i < kScenarioArrivals; ++i) {
    const ScenarioShip& ship = table[i];
    if (ship.turn != turn + 1) continue;
    due = true;
    if (!announceOnly)
      CreateArrival(player, ship, start.x, start.y);
    else if (LiveSettings().scenario != kTutorialScenario)
      PostSeatMessage(player, ship.settlerCount > 0 ? kMsgArrivalWithSettlers
                                                    : kMsgArrivalWithoutSettlers);
  }
  if (due) {
    record->viewX = start.x;
    record->viewY = start.y;
  }
}

void PlaceScenarioShips(int32_t player, int32_t turn) { ProcessScenarioShips(player, turn, 0); }

void AnnounceScenarioShips(int32_t player) {
  ProcessScenarioShips(player, GetTurnCounter(), 1);
}
