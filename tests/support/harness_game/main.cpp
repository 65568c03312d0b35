// The whole-game harness: plays a game of computer seats turn after turn on the headless
// backend, without the screen modes, and prints the CRC-32 of every turn's saved game, so
// that separate processes, slicings, restarts and languages can be compared. The code that runs
// the game is shared with the self-play tool (game_run.h).
//
// tarvelon-harness [--dir D] [--seed S] [--seats K] [--turns N] [--slicing tick|still]
//                  [--idle-steps M] [--stop-after T] [--continue]
//                  [--language english|french|german] [--scenario NAME] [--keep-humans]
//                  [--script-seat H] [--show-phases]
//                  [--diplomacy-fixture accept|decline] [--diplomacy-log] [--contact-fixture]
//                  [--show-battles] [--battle-draws N] [--battle-fixture]
//                  [--check-ai] [--first-game SEED]
//                  [--seat-limit K] [--show-explorers] [--colony-fixture] [--show-colonies]
// tarvelon-harness [--dir D] --resave ID
//
// One line per processed turn: "turn T crc XXXXXXXX". Exit 0 when the game ended (or the
// requested stop was reached); nonzero with a one-line reason otherwise. After every turn the
// files are checked: both exist, the record's turn has advanced and its CRC is the stored
// file's, both files read back, and in the live model as in the one read back no battle is
// left, no unit is engaged, ids are unique and owners in range, the offer and shipment slots
// are either free or hold sound entries, and at most 299 agreements stand.
//
// --show-phases prints before each turn line the phases that its steps ran in, in order and
// each once per run of steps: "phases T: P P ...".
//
// A scenario's human seats become computer seats, unless --keep-humans keeps them as human
// seats that hand in nothing (a game without a living human seat ends at turn 8).
//
// Two machines by files (--script-seat H, with a scenario): seat H is this process's human
// seat; the template's other human seats belong to the other process. Every "*.MU5" file in
// the directory is merged first ("merge NAME R" with MergeTurnFile's result). When the run
// stops (--stop-after) at a turn in which seat H has not handed in, the built-in script plays
// seat H's turn and hands it in. The lots and colonies of the human seats are printed as
// "lot ID owner O in C amounts A B C D E" and "colony ID owner O store S" lines: after
// "played seat H" once the script has played (before the hand-in), after "rebuilt turn T"
// once a turn has been rebuilt from the saved game and the commands (before its end-of-turn
// update), and after every processed turn.
//
// --show-battles prints every battle that the turn fights (both sides computer sides, an auto
// battle through BeginBattle, AdvanceBattle and EndBattle), once its outcome is written back
// and before it is applied: "battle T slot I status S turns N outcome A B" (the sides'
// outcome flags in hexadecimal), and at the end "battles fought N". --battle-draws N then takes
// N draws from the main generator after each of them, as a battle whose search ran on this
// machine leaves it: the battle seed chain makes what the turn saves independent of them.
// --battle-fixture gives every seat, once turn 0 is processed, a colony of level 4 at odds
// with its mother country (saved over turn 0's game, "fixture XXXXXXXX"), so that raids bring
// battles.
// --check-ai checks after every turn that each computer seat's saved state block holds a
// version-2 stream equal to the seat's last command 33 of the turn (an empty block after the
// new game's turn), with the nation's personality and a goal section of root count 1 led by
// the strategic planner, and prints per seat "ai S length L children C". --first-game plays a whole game of another seed first, in
// the same process and without printing its turns, so that nothing of it may leak into the
// game that follows.
//
// --seat-limit K plays only the first K seats of the template.
// --show-explorers prints after every turn, for each computer seat, the cells it has seen (the
// seen bits of the game read back), its first leader, the order that the seat's turn handed in
// for it (its unit-state command; -1 without one) and its cell in the game read back:
// "seat S seen N carrier ID order O cell X Y" (carrier -1 when it has none).
// --colony-fixture gives every computer seat, once turn 0 is processed, one colony of level 1
// founded by its first settler on good land near its first unit, with the settler's lot as its
// store (saved over turn 0's game, "fixture XXXXXXXX"). --show-colonies prints after the
// fixture and after every turn each computer seat's colony: "colony ID owner O level L
// producers P housing H military M buildings B" (P the producer types among its standing
// buildings, H and M its standing housing and defence buildings, B all its buildings), and
// after every turn each computer seat's building commands of the turn:
// "orders T seat S place P upgrade U".
//
// --resave loads the game of the hexadecimal id from its files and saves it again in its
// place; nothing is played. --diplomacy-fixture writes into the saved game, when the run
// stops (after the first turn with --stop-after 0), four seats in contact: seat 0 owing its
// mother country a demand that its colony pays, seat 2 holding seat 1's waiting proposal above
// (accept) or below (decline) the level before. --diplomacy-log prints every treaty answer
// (messages 3001 and 3003) posted while the computer seats play and every command 19 and 25
// of the processed turn. --contact-fixture writes into the saved game, when the run stops,
// a colony for each of seats 0 and 1 (with --keep-humans, the two people of a two-person
// template), both stocked, and the two seats in contact at level 3.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ai/ai_state.h"
#include "ai/diplomacy_ai.h"
#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/debug.h"
#include "engine/handle_file.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "flow/battle_phase.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/scenario_load.h"
#include "flow/turn_files.h"
#include "flow/turn_process.h"
#include "mapview/map_host.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/map_cells.h"
#include "model/map_regions.h"
#include "model/message_lists.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/trade_offers.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/diplomacy.h"
#include "rules/game_state.h"
#include "rules/move_commands.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "rules/turn_update.h"
#include "tests/support/harness_game/game_run.h"

namespace {
// Fields of the logged commands: 25 (demand index, amount) and 19 (the treaty).
constexpr int32_t kPayIndexOffset = 4, kPayAmountOffset = 6, kTreatyOffset = 5;

struct Options : GameRunOptions {
  int32_t seats = 3;
  std::string scenario;
  bool keepHumans = false;
  int32_t scriptSeat = -1;
  bool showPhases = false;
  std::string resave;
  std::string diplomacyFixture;
  bool contactFixture = false;
  bool diplomacyLog = false;
  bool showBattles = false;
  int32_t battleDraws = 0;
  bool battleFixture = false;
  bool checkAi = false;
  int32_t seatLimit = 0;
  bool showExplorers = false;
  bool colonyFixture = false;
  bool showColonies = false;
};

[[noreturn]] void Fail(const char* reason) { RunFail(reason); }

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    if (ParseGameRunOption(argc, argv, &i, o)) continue;
    const std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto take = [&]() -> const char* {
      if (!v) Fail("option without a value");
      ++i;
      return v;
    };
    if (a == "--seats") o->seats = std::atoi(take());
    else if (a == "--scenario") o->scenario = take();
    else if (a == "--keep-humans") o->keepHumans = true;
    else if (a == "--show-phases") o->showPhases = true;
    else if (a == "--script-seat") o->scriptSeat = std::atoi(take());
    else if (a == "--resave") o->resave = take();
    else if (a == "--diplomacy-fixture") o->diplomacyFixture = take();
    else if (a == "--diplomacy-log") o->diplomacyLog = true;
    else if (a == "--contact-fixture") o->contactFixture = true;
    else if (a == "--show-battles") o->showBattles = true;
    else if (a == "--battle-fixture") o->battleFixture = true;
    else if (a == "--battle-draws") o->battleDraws = std::atoi(take());
    else if (a == "--check-ai") o->checkAi = true;
    else if (a == "--seat-limit") o->seatLimit = std::atoi(take());
    else if (a == "--show-explorers") o->showExplorers = true;
    else if (a == "--colony-fixture") o->colonyFixture = true;
    else if (a == "--show-colonies") o->showColonies = true;
    else return false;
  }
  if (o->scriptSeat >= 0 && (o->scenario.empty() || o->scriptSeat >= kGameInfoSeats)) return false;
  if (o->seatLimit < 0 || (o->seatLimit > 0 && o->scenario.empty())) return false;
  return o->seats >= 1 && o->seats <= kGameInfoSeats && o->turns >= 1 && o->seed != 0 &&
         o->battleDraws >= 0;
}

GameInfo MakeGame(const Options& o) {
  GameInfo info{};
  if (!o.scenario.empty()) {
    if (LoadScenario(o.scenario.c_str(), &info) != 0) Fail("scenario not loaded");
  } else {
    std::snprintf(info.name, sizeof(info.name), "Harness %u", o.seed);
    info.settings.computerPlayers = uint8_t(o.seats);
    info.settings.nativeTribes = 4;
    info.settings.nativeDisposition = 1;
    info.settings.landSeeds = 6;
    info.settings.waterSeeds = 3;
    info.settings.resources = 2;
    info.settings.movement = 1;
    info.settings.difficulty = 1;
    info.settings.worldSize = 96;
    info.seatCount = o.seats;
    for (int32_t i = 0; i < o.seats; ++i) {
      PlayerSeat& s = info.seats[i];
      std::snprintf(s.name, sizeof(s.name), "Seat %d", i + 1);
      s.nation = uint8_t(i % 5);
    }
  }
  if (o.seatLimit > 0) info.seatCount = std::min(info.seatCount, o.seatLimit);
  FinishNewGame(&info, o);
  if (o.scriptSeat >= info.seatCount ||
      (o.scriptSeat >= 0 && info.seats[o.scriptSeat].type != kSeatHuman))
    Fail("the script seat is not a human seat of the game");
  const bool keep = o.keepHumans || o.scriptSeat >= 0;
  for (int32_t i = 0; i < info.seatCount; ++i)
    if (!keep || info.seats[i].type != kSeatHuman) info.seats[i].type = kSeatComputer;
  return info;
}

// Loads the game of the id as a seat's turn loads it (its turn file, then its saved game) and
// saves it again in its place.
int ResaveGame(const std::string& id) {
  if (ReadTurnFile(uint32_t(std::strtoul(id.c_str(), nullptr, 16)), 0) != 0) Fail("turn file not read");
  if (LoadGame() != 0) Fail("saved game not read");
  if (SaveGame() != 0) Fail("game not saved");
  std::printf("resaved %08X\n", unsigned(LastSavedCrc()));
  return 0;
}

void SaveFixture();
ThingId LastLotOf(ThingId unit);
void FoundNearby(int32_t seat, ThingId settler, ThingId around = kNoThing);

// The colony's centre, built by its command on the colony's cell (the command stays queued).
Building* PlaceCentre(Colony* colony) {
  const int32_t x = WorldInt(colony->x) / kWorldUnitsPerCell, y = WorldInt(colony->y) / kWorldUnitsPerCell;
  IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, colony->owner, colony->GetId(), kCityCenterType, x, y, 1);
  Building* centre = colony->FindCityCenter();
  if (!centre) Fail("a fixture colony without its centre");
  return centre;
}

// A colony of the seat, founded by its command on the first site that the check allows;
// queuing applies it, and the record leaves the queue again so that the turn file stays as
// it was.
Colony* FoundOnFirstSite(int32_t seat) {
  char name[] = "Harbour";
  for (int32_t y = 8; y < kMapSide - 8 && !FindFirstColony(seat); ++y)
    for (int32_t x = 8; x < kMapSide - 8 && !FindFirstColony(seat); ++x) {
      if (IssueFoundColony(kPhaseApply, nullptr, seat, kNoThing, name, x, y) != kIssueAllowed) continue;
      if (IssueFoundColony(kPhaseTurnUpdate, nullptr, seat, kNoThing, name, x, y) == kNoThing)
        Fail("the fixture's colony not founded");
      RemoveCommandsOfKind(kCmdFoundColony);
    }
  Colony* colony = FindFirstColony(seat);
  if (!colony) Fail("no site for the fixture's colony");
  return colony;
}

// Seat 0 owes its mother country 100 gold that its colony holds; seat 2 holds seat 1's
// proposal at one level above the level before (accept) or one below it (decline). Every
// pair meets at level 3, long settled, and the computer seats may negotiate. Saved over the
// game of the processed turn, with its record and turn file.
void WriteDiplomacyFixture(bool accept) {
  constexpr int32_t kLevel = 3, kSettledTurns = 3, kRegard = 50, kDemand = 100, kStock = 300;
  if (GetPlayerCount() < 4) Fail("the diplomacy fixture needs four seats");
  LiveSettings().flags = int16_t(LiveSettings().flags | 1);
  for (int32_t a = 0; a < 4; ++a)
    for (int32_t b = 0; b < 4; ++b) {
      if (a == b) continue;
      RelationRecord* r = DipRelation(a, b);
      r->level = r->prevLevel = int8_t(kLevel);
      r->turnsSinceChange = int16_t(kSettledTurns);
      r->regard = int16_t(kRegard);
    }
  Treaty offer = DipTreatyInitFrom(1);
  offer.to = 2;
  offer.level = int8_t(accept ? kLevel + 1 : kLevel - 1);
  offer.state = kTreatyAsking;
  offer.answer = kAnswerOpen;
  DipRelation(1, 2)->treaty = std::make_unique<Treaty>(offer);

  Colony* colony = FoundOnFirstSite(0);
  AddToColonyStore(colony, kGold, kStock);
  DipMotherRelation(0)->demands.assign(1, DemandItem{int16_t(kGold), int16_t(kDemand)});

  SaveFixture();
}

// Seats 0 and 1 each hold a colony with its centre and every good in store, and have known each other at
// level 3 for some turns: the trade and diplomacy windows of either seat offer the other as a
// partner. Saved over the game of the processed turn.
void WriteContactFixture() {
  // A centre of level 2 gives each colony two agreement slots.
  constexpr int32_t kLevel = 3, kSettledTurns = 3, kRegard = 50, kStock = 300, kCentreLevel = 2, kApart = 44, kReach = 96;
  if (GetPlayerCount() < 2) Fail("the contact fixture needs two seats");
  // Both seats know the whole map. Seat 0's colony stands on the first site that the check
  // allows, seat 1's on the nearest site at least kApart cells away that the check allows it
  // on the same land: goods go between the two by land, in two turns or more.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x)
      for (int32_t seat : {0, 1}) SetCellSeen(seat, x, y);
  Colony* first = FoundOnFirstSite(0);
  const int32_t x0 = first->CellX(), y0 = first->CellY();
  char name[] = "Landfall";
  for (int32_t r = kApart; r <= kReach && !FindFirstColony(1); ++r)
    for (int32_t dy = -r; dy <= r && !FindFirstColony(1); ++dy)
      for (int32_t dx = -r; dx <= r && !FindFirstColony(1); ++dx) {
        const int32_t x = x0 + dx, y = y0 + dy;
        if (std::max(std::abs(dx), std::abs(dy)) != r ||
            IssueFoundColony(kPhaseApply, nullptr, 1, kNoThing, name, x, y) != kIssueAllowed ||
            !IsReachableWithinExplored(PackCell(x0, y0), PackCell(x, y), 0, 0))
          continue;
        if (IssueFoundColony(kPhaseTurnUpdate, nullptr, 1, kNoThing, name, x, y) == kNoThing)
          Fail("the fixture's colony not founded");
      }
  if (!FindFirstColony(1)) Fail("no site for seat 1's colony on seat 0's land");
  RemoveCommandsOfKind(kCmdFoundColony);
  for (int32_t seat : {0, 1}) {
    Colony* colony = FindFirstColony(seat);
    for (int32_t c = 0; c < kCommodityCount; ++c) AddToColonyStore(colony, c, kStock);
    PlaceCentre(colony)->level = uint8_t(kCentreLevel);
  }
  RemoveCommandsOfKind(kCmdPlaceBuilding);
  for (auto [a, b] : {std::pair{0, 1}, std::pair{1, 0}}) {
    RelationRecord* r = DipRelation(a, b);
    r->level = r->prevLevel = int8_t(kLevel);
    r->turnsSinceChange = int16_t(kSettledTurns);
    r->regard = int16_t(kRegard);
  }
  SaveFixture();
}

// Saves the model over the game of the processed turn, with its record and turn file.
void SaveFixture() {
  if (SaveGame() != 0) Fail("the fixture not saved");
  SetGameCrc(LastSavedCrc());
  if (WriteTurnFile() != 0) Fail("the fixture's turn file not written");
  BuildGameInfoRecord(CurrentGame());
  std::printf("fixture %08X\n", unsigned(LastSavedCrc()));
}

// Every seat holds a colony whose centre stands at level 4, at odds with its mother country,
// so that the mother country's raids bring battles while the computer seats found no colonies
// of their own. Founded by its command on the allowed site nearest the seat's first unit
// (queuing applies it, and the records leave the queue again); saved over turn 0's game.
void WriteBattleFixture() {
  constexpr int32_t kCentreLevel = 4, kMotherLevel = 1;
  const int32_t seats = GetPlayerCount();
  for (int32_t seat = 0; seat < seats; ++seat) {
    ThingId first = kNoThing;
    for (int32_t i = 0; i < GetThingCount() && first == kNoThing; ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (e.thing && e.thing->kind == kKindUnit && e.thing->owner == seat) first = e.id;
    }
    if (first == kNoThing) Fail("a seat without units for the battle fixture");
    FoundNearby(seat, kNoThing, first);
    DipMotherRelation(seat)->level = int8_t(kMotherLevel);
  }
  // Each colony's centre, paid from a store filled for it, then raised to the level.
  constexpr int32_t kStock = 1000;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.thing->kind != kKindColony || e.thing->owner >= seats) continue;
    auto* colony = static_cast<Colony*>(e.thing);
    for (int32_t c = 0; c < kCommodityCount; ++c) AddToColonyStore(colony, c, kStock);
    PlaceCentre(colony)->level = uint8_t(kCentreLevel);
  }
  RemoveCommandsOfKind(kCmdFoundColony);
  RemoveCommandsOfKind(kCmdPlaceBuilding);
  SaveFixture();
}

// Hands each record of the processed turn to `each`, once: at the first call that finds the
// processing at the merged turn (phase 4 on); the later calls do nothing.
template <class Each>
void WalkTurnCommandsOnce(bool* captured, Each each) {
  if (*captured || ProcessPhase() < 4) return;
  *captured = true;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!used || *used == 0) return;
  for (uint8_t* r = buffer; r; r = NextCommand(r)) each(r);
}

bool IsComputerSeat(int32_t owner) {
  const GameInfo* info = CurrentGame();
  return owner >= 0 && owner < info->seatCount && owner < kGameInfoSeats &&
         info->seats[owner].type == kSeatComputer;
}

// The seat's first thing of the kind (and, for a unit, of the class) in thing-list order.
Thing* FirstOf(int32_t seat, uint8_t kind, int32_t unitClass = -1) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.thing->kind != kind || e.thing->owner != seat) continue;
    if (unitClass < 0 || static_cast<const Unit*>(e.thing)->unitClass == unitClass) return e.thing;
  }
  return nullptr;
}

// Good land: flat land of the three kinds that the computer players rate best.
bool IsGoodLand(int32_t x, int32_t y) {
  constexpr int32_t kFirstLandClass = 4, kVariantShift = 3, kVariantMask = 7;
  if (!IsOnMap(x, y) || (GetCellTerrain(x, y) & kTerrainClassMask) < kFirstLandClass) return false;
  const int32_t variant = (GetCellTerrain(x, y) >> kVariantShift) & kVariantMask;
  return GetCellShape(x, y) == 0 && variant >= 1 && variant <= 3;
}

// The good land cells around a site.
int32_t GoodLandAround(int32_t x, int32_t y) {
  constexpr int32_t kAround = 5;
  int32_t good = 0;
  for (int32_t dy = -kAround; dy <= kAround; ++dy)
    for (int32_t dx = -kAround; dx <= kAround; ++dx) good += IsGoodLand(x + dx, y + dy);
  return good;
}

// Every computer seat holds one colony whose centre stands at level 1, founded by its first
// settler that carries a lot, which becomes the colony's store (the seat's starting stock). The
// site is the allowed one within reach of the seat's first unit with the most good land around
// it, the first in ring order among equals. The founding and the centre go through their
// commands (queuing applies them, and the records leave the queue again), and the settler is
// used up as a standing colony uses it up at the end of the turn. The seat sees the land around
// the colony as a founding shows it. Saved over turn 0's game.
void WriteColonyFixture() {
  constexpr int32_t kReach = 40;
  for (int32_t seat = 0; seat < CurrentGame()->seatCount; ++seat) {
    if (!IsComputerSeat(seat)) continue;
    const Thing* first = FirstOf(seat, kKindUnit);
    Unit* settler = nullptr;
    for (int32_t i = 0; i < GetThingCount() && !settler; ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (e.thing && e.thing->kind == kKindUnit && e.thing->owner == seat &&
          static_cast<Unit*>(e.thing)->unitClass == kClassSettler && LastLotOf(e.id) != kNoThing)
        settler = static_cast<Unit*>(e.thing);
    }
    if (!first || !settler) Fail("a seat without a unit and a settler for the colony fixture");
    char name[] = "Fixture Landing";
    const int32_t x0 = CellOf(first->x), y0 = CellOf(first->y);
    int32_t bestX = -1, bestY = -1, best = -1;
    for (int32_t r = 0; r <= kReach; ++r)
      for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
          const int32_t x = x0 + dx, y = y0 + dy;
          if (!IsOnMap(x, y)) continue;
          const int32_t good = GoodLandAround(x, y);
          if (good <= best) continue;
          if (IssueFoundColony(kPhaseApply, nullptr, seat, settler->GetId(), name, x, y) != kIssueAllowed)
            continue;
          best = good;
          bestX = x;
          bestY = y;
        }
    if (best < 0) Fail("no site for a fixture colony");
    const ThingId colonyId =
        IssueFoundColony(kPhaseTurnUpdate, nullptr, seat, settler->GetId(), name, bestX, bestY);
    Colony* colony = colonyId == kNoThing ? nullptr : ColonyById(colonyId);
    if (!colony) Fail("a fixture colony not founded");
    IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, seat, colonyId, kCityCenterType, bestX, bestY, 1);
    Building* centre = colony->FindCityCenter();
    if (!centre) Fail("a fixture colony without its centre");
    centre->level = 1;
    settler->Destroy();
    // The seat sees the land of the colony's widest radius, as its own founding would show it.
    const int32_t r = ComputeBuildRadius(seat, kMaxBuildingLevel) + 1;
    for (int32_t y = bestY - r; y <= bestY + r; ++y)
      for (int32_t x = bestX - r; x <= bestX + r; ++x)
        if (IsOnMap(x, y) && IsInRange(r, bestX, bestY, x, y)) SetCellSeen(seat, x, y);
  }
  RemoveCommandsOfKind(kCmdFoundColony);
  RemoveCommandsOfKind(kCmdPlaceBuilding);
  SaveFixture();
}

// Each computer seat's colonies and what stands in them, in thing-list order.
void PrintColonies() {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.thing->kind != kKindColony || !IsComputerSeat(e.thing->owner)) continue;
    auto* colony = static_cast<Colony*>(e.thing);
    std::set<int32_t> producers;
    int32_t housing = 0, military = 0, buildings = 0;
    for (int32_t j = 0; j < GetThingCount(); ++j) {
      const ThingListEntry& b = ThingListAt(j);
      if (!b.thing || b.thing->kind != kKindBuilding || b.thing->container != e.id) continue;
      const auto* building = static_cast<const Building*>(b.thing);
      ++buildings;
      if (building->level == 0) continue;
      if (building->type >= kCropsType && building->type <= kGoodsType) producers.insert(building->type);
      housing += building->type == kHousingType;
      military += building->type == kDefenceType;
    }
    std::printf("colony %d owner %d level %d producers %d housing %d military %d buildings %d\n", e.id,
                int(colony->owner), colony->GetLevel(), int(producers.size()), housing, military, buildings);
  }
  std::fflush(stdout);
}

// Each computer seat's first leader: the order that its seat's turn handed in for it (the
// order byte of its unit-state command, -1 without one), then its cell and the seat's cells
// seen in the game read back.
class ExplorerLog {
 public:
  void StartTurn() {
    captured_ = false;
    orders_.clear();
  }
  void Step() {
    WalkTurnCommandsOnce(&captured_, [this](const uint8_t* r) {
      if (CommandKindOf(r) == kCmdUnitState)
        orders_[GetLeS32(r + kUnitIdOffset)] = r[kUnitOrdersOffset] & kCurrentOrderBits;
    });
  }
  void Print() const {
    for (int32_t seat = 0; seat < CurrentGame()->seatCount; ++seat) {
      if (!IsComputerSeat(seat)) continue;
      int32_t seen = 0;
      for (int32_t y = 0; y < kMapSide; ++y)
        for (int32_t x = 0; x < kMapSide; ++x) seen += IsCellSeen(seat, x, y) ? 1 : 0;
      Thing* carrier = FirstOf(seat, kKindUnit, kClassLeader);
      if (!carrier) {
        std::printf("seat %d seen %d carrier -1\n", seat, seen);
        continue;
      }
      const ThingId id = carrier->GetId();
      const auto order = orders_.find(id);
      std::printf("seat %d seen %d carrier %d order %d cell %d %d\n", seat, seen, id,
                  order == orders_.end() ? -1 : order->second, CellOf(carrier->x), CellOf(carrier->y));
    }
    std::fflush(stdout);
  }

 private:
  static constexpr int32_t kUnitIdOffset = 4, kUnitOrdersOffset = 29, kCurrentOrderBits = 0x0f;
  bool captured_ = false;
  std::map<ThingId, int32_t> orders_;
};

// The building commands that each computer seat handed in for the processed turn.
class BuildingOrderLog {
 public:
  void StartTurn() {
    captured_ = false;
    for (int32_t& n : place_) n = 0;
    for (int32_t& n : upgrade_) n = 0;
  }
  void Step() {
    WalkTurnCommandsOnce(&captured_, [this](const uint8_t* r) {
      const int32_t seat = CommandPlayerOf(r);
      if (seat < 0 || seat >= kGameInfoSeats) return;
      place_[seat] += CommandKindOf(r) == kCmdPlaceBuilding;
      upgrade_[seat] += CommandKindOf(r) == kCmdUpgradeBuilding;
    });
  }
  void Print(int32_t turn) const {
    for (int32_t seat = 0; seat < CurrentGame()->seatCount; ++seat)
      if (IsComputerSeat(seat))
        std::printf("orders %d seat %d place %d upgrade %d\n", turn, seat, place_[seat], upgrade_[seat]);
  }

 private:
  bool captured_ = false;
  int32_t place_[kGameInfoSeats] = {};
  int32_t upgrade_[kGameInfoSeats] = {};
};

// What the diplomacy of a processed turn did: the treaty answers posted while the computer
// seats play, and the treaty and demand commands once the turn file is read back.
class DiplomacyLog {
 public:
  void StartTurn() {
    for (int32_t seat = 0; seat < kMessageSeats; ++seat) seen_[seat] = MessageListCount(GetPlayerMessageList(seat));
    commandsShown_ = false;
  }
  // The messages a seat's list gained since the last step (all of them when it was emptied).
  void Step() {
    for (int32_t seat = 0; seat < kMessageSeats; ++seat) {
      const MessageList* list = GetPlayerMessageList(seat);
      const int32_t count = MessageListCount(list);
      if (count < seen_[seat]) seen_[seat] = 0;
      int32_t i = 0;
      for (const MessageRecord* m = list->head; m; m = MessageNext(m), ++i) {
        if (i < seen_[seat] || (m->id != kMsgTreatyAccepted && m->id != kMsgTreatyDeclined)) continue;
        std::printf("message %d seat %d from %d level %d\n", m->id, seat,
                    m->ints.size() > 0 ? m->ints[0] : -1, m->ints.size() > 1 ? m->ints[1] : -1);
      }
      seen_[seat] = count;
    }
    if (commandsShown_ || ProcessPhase() < 4) return;
    commandsShown_ = true;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    if (!used || *used == 0) return;
    for (uint8_t* r = buffer; r; r = NextCommand(r)) {
      if (CommandKindOf(r) == kCmdPayDemand)
        std::printf("command 25 seat %d demand %d amount %d\n", CommandPlayerOf(r),
                    GetLeS16(r + kPayIndexOffset), GetLeS16(r + kPayAmountOffset));
      if (CommandKindOf(r) == kCmdTreatyProposal) {
        Treaty t;
        std::memcpy(&t, r + kTreatyOffset, sizeof t);
        std::printf("command 19 seat %d from %d to %d level %d state %d\n", CommandPlayerOf(r),
                    t.from, t.to, t.level, t.state);
      }
    }
  }

 private:
  int32_t seen_[kMessageSeats] = {};
  bool commandsShown_ = false;
};

// The battles the turns fight. A fought battle's outcome stands in its record while this
// machine is at node state 10 and has not applied it yet: one step of the battle phase, the
// step after the one in which AdvanceBattle gave the result and EndBattle wrote it back.
class BattleLog {
 public:
  BattleLog(bool show, int32_t draws) : show_(show), draws_(draws) {}
  void Step(int32_t turn) {
    const int32_t slot = watch_.Step();
    if (slot >= 0) Fought(turn, slot);
  }
  void Finish() const {
    if (show_) std::printf("battles fought %d\n", fought_);
    std::fflush(stdout);
  }

 private:
  void Fought(int32_t turn, int32_t slot) {
    ++fought_;
    BattleRecord battle{};
    const uint8_t* image = GetBattleRecord(slot);
    if (!image || !UnpackBattle(image, &battle)) Fail("a fought battle's record does not read");
    if (show_)
      std::printf("battle %d slot %d status %d turns %d outcome %02X %02X\n", turn, slot, battle.status,
                  battle.battleTurns, battle.a.outcomeFlags, battle.b.outcomeFlags);
    for (int32_t i = 0; i < draws_; ++i) NextRandom(&gMainRandom);
  }
  bool show_;
  int32_t draws_;
  BattleOutcomeWatch watch_;
  int32_t fought_ = 0;
};

// The computer seats' states as their last commands 33 of the processed turn left them, and
// the check of the saved blocks against them.
class AiStateLog {
 public:
  void StartTurn() {
    captured_ = false;
    for (auto& s : states_) s.clear();
  }
  void Step() {
    WalkTurnCommandsOnce(&captured_, [this](const uint8_t* r) {
      const int32_t seat = CommandPlayerOf(r);
      if (CommandKindOf(r) != kAiStateKind || seat < 0 || seat >= kStateSeats) return;
      const int32_t length = GetLeS32(r + kAiStateLengthOffset);
      states_[seat].assign(r + kAiStateHeaderSize, r + kAiStateHeaderSize + length);
    });
  }
  // After the saved game is read back: every computer seat's block against its command.
  void Check() const {
    constexpr int32_t kGoalsAt = 72, kPlannerRecord = 137, kVersion = 2, kPlannerType = 15;
    constexpr int32_t kPersonalityAt = 10;
    const GameInfo* info = CurrentGame();
    for (int32_t seat = 0; seat < info->seatCount && seat < kStateSeats; ++seat) {
      if (info->seats[seat].type != kSeatComputer) continue;
      const AiStateBlock* block = GetAiStateBlock(seat);
      const std::vector<uint8_t>& sent = states_[seat];
      // The new game's turn plays no seat: the blocks are still empty.
      if (sent.empty() && block->length == 0) {
        std::printf("ai %d length 0\n", seat);
        continue;
      }
      if (block->length != int32_t(sent.size()) ||
          !std::equal(sent.begin(), sent.end(), block->data))
        Fail("a saved state block is not the seat's last state command");
      if (block->length < kGoalsAt + 2 + kPlannerRecord + 2) Fail("a state block is too short");
      const uint8_t* d = block->data;
      if (GetLe16(d) != kVersion) Fail("a state block is not of version 2");
      if (GetLeS32(d + kPersonalityAt) == 0) Fail("a state block holds the reset personality");
      if (GetLe16(d + kGoalsAt) != 1 || d[kGoalsAt + 2] != kPlannerType)
        Fail("a state block's goals do not start with the planner");
      std::printf("ai %d length %d children %d\n", seat, block->length,
                  GetLe16(d + kGoalsAt + 2 + kPlannerRecord));
    }
  }

 private:
  static constexpr int32_t kStateSeats = 7;
  bool captured_ = false;
  std::vector<uint8_t> states_[kStateSeats];
};

bool IsHumanSeat(int32_t owner) {
  const GameInfo* info = CurrentGame();
  return owner >= 0 && owner < info->seatCount && owner < kGameInfoSeats &&
         info->seats[owner].type == kSeatHuman;
}

// The lots and colonies of the human seats, in thing-list order.
void PrintHoldings() {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || !IsHumanSeat(e.thing->owner)) continue;
    if (e.thing->kind == kKindLot) {
      const auto* lot = static_cast<const CommodityLot*>(e.thing);
      std::printf("lot %d owner %d in %d amounts %d %d %d %d %d\n", e.id, int(lot->owner),
                  ThingId(lot->container), lot->amount[0], lot->amount[1], lot->amount[2], lot->amount[3],
                  lot->amount[4]);
    } else if (e.thing->kind == kKindColony) {
      const auto* colony = static_cast<const Colony*>(e.thing);
      std::printf("colony %d owner %d store %d\n", e.id, int(colony->owner), colony->storeId);
    }
  }
  std::fflush(stdout);
}

// Merges every received turn file ("*.MU5") of the directory, in name order.
void MergeReceived() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec)) {
    std::string name = entry.path().filename().string();
    std::string upper = name;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".MU5") == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names)
    std::printf("merge %s %d\n", name.c_str(), MergeTurnFile(name.c_str()));
  std::fflush(stdout);
}

// The built-in script of the human seats: what each seat does in its scripted turn.
enum class ScriptAction {
  kLoadLotOnShip,        // a settler's lot goes aboard the seat's ship
  kFoundWithMovedLot,    // the first settler's lot goes aboard the ship, a later settler's lot
                         // aboard the first settler, which then founds a colony
};
struct ScriptStep {
  int32_t seat;
  ScriptAction action;
};
constexpr ScriptStep kScript[] = {{0, ScriptAction::kLoadLotOnShip},
                                  {1, ScriptAction::kFoundWithMovedLot}};

struct SeatUnits {
  ThingId ship = kNoThing;
  std::vector<ThingId> settlers;  // settlers that carry a lot, in thing-list order
  std::vector<ThingId> lots;      // the last lot of each of them
};

ThingId LastLotOf(ThingId unit) {
  ThingId found = kNoThing;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing && e.thing->kind == kKindLot && e.thing->container == unit) found = e.id;
  }
  return found;
}

SeatUnits UnitsOf(int32_t seat) {
  SeatUnits out;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing || e.thing->kind != kKindUnit || e.thing->owner != seat) continue;
    const auto* unit = static_cast<const Unit*>(e.thing);
    if (unit->unitClass == kClassShip && out.ship == kNoThing) out.ship = e.id;
    if (unit->unitClass != kClassSettler) continue;
    const ThingId lot = LastLotOf(e.id);
    if (lot == kNoThing) continue;
    out.settlers.push_back(e.id);
    out.lots.push_back(lot);
  }
  return out;
}

void MoveLot(int32_t seat, ThingId container, ThingId lot) {
  char text[kIssueTextSize];
  if (MoveIntoContainer(kPhaseApply, text, seat, container, lot) != 0)
    Fail((std::string("the script's move is refused: ") + text).c_str());
  if (MoveIntoContainer(kPhaseTurnUpdate, text, seat, container, lot) != kMoveDone)
    Fail("the script's move is not done");
}

// Founds a colony with the settler on the nearest allowed cell around it, or, given another
// unit to found around, around that unit (with no settler, when the settler is kNoThing).
void FoundNearby(int32_t seat, ThingId settler, ThingId around) {
  const Thing* unit = FindThing(around == kNoThing ? settler : around);
  const int32_t x0 = WorldInt(unit->x) / kWorldUnitsPerCell;
  const int32_t y0 = WorldInt(unit->y) / kWorldUnitsPerCell;
  char text[kIssueTextSize];
  char name[] = "Scripted Landing";
  for (int32_t r = 0; r <= 12; ++r)
    for (int32_t dy = -r; dy <= r; ++dy)
      for (int32_t dx = -r; dx <= r; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        if (IssueFoundColony(kPhaseApply, text, seat, settler, name, x0 + dx, y0 + dy) != kIssueAllowed)
          continue;
        if (IssueFoundColony(kPhaseTurnUpdate, text, seat, settler, name, x0 + dx, y0 + dy) == kNoThing)
          Fail("the script's founding is not queued");
        return;
      }
  Fail("no cell for the script's colony");
}

// Plays the seat's turn by the script and hands it in.
void PlayScript(int32_t seat) {
  if (LoadPlayerTurn(seat) != 0) Fail("the script seat's turn does not load");
  for (const ScriptStep& step : kScript) {
    if (step.seat != seat) continue;
    const SeatUnits units = UnitsOf(seat);
    if (step.action == ScriptAction::kLoadLotOnShip) {
      if (units.ship == kNoThing || units.lots.empty()) Fail("no ship and lot for the script");
      MoveLot(seat, units.ship, units.lots.front());
    } else {
      if (units.settlers.size() < 2 || units.ship == kNoThing)
        Fail("no ship and two settlers with lots for the script");
      // The founder's own lot goes aboard the ship to make room for a later settler's.
      const ThingId founder = units.settlers.front(), lot = units.lots.back();
      MoveLot(seat, units.ship, units.lots.front());
      MoveLot(seat, founder, lot);
      if (LastLotOf(founder) != lot) Fail("the moved lot is not the founder's last lot");
      FoundNearby(seat, founder);
    }
  }
  std::printf("played seat %d\n", seat);
  PrintHoldings();
  if (SubmitTurn(1) != 0) Fail("the scripted turn is refused");
  std::printf("handed in seat %d\n", seat);
  std::fflush(stdout);
}
// What the harness looks at while a turn is processed: the phases its steps ran in, the human
// seats' holdings once the turn is rebuilt, the battles, the diplomacy and the computer states.
class HarnessWatcher : public TurnWatcher {
 public:
  HarnessWatcher(const Options& o, bool quiet) : o_(o), battles_(o.showBattles && !quiet, o.battleDraws) {}
  void StartTurn() {
    phases_.clear();
    lastPhase_ = -1;
    log_.StartTurn();
    aiLog_.StartTurn();
    orders_.StartTurn();
    if (o_.showExplorers) explorers_.StartTurn();
  }
  void BeforeStep(int32_t turn) override {
    if (ProcessPhase() == lastPhase_) return;
    phases_ += " " + std::to_string(lastPhase_ = ProcessPhase());
    // The turn rebuilt from the saved game and the commands, before the end-of-turn update.
    if (lastPhase_ == 5 && o_.scriptSeat >= 0) {
      std::printf("rebuilt turn %d\n", turn);
      PrintHoldings();
    }
  }
  void AfterStep(int32_t turn) override {
    battles_.Step(turn);
    if (o_.diplomacyLog) log_.Step();
    if (o_.checkAi) aiLog_.Step();
    if (o_.showColonies) orders_.Step();
    if (o_.showExplorers) explorers_.Step();
  }
  const std::string& Phases() const { return phases_; }
  const AiStateLog& AiLog() const { return aiLog_; }
  ExplorerLog& Explorers() { return explorers_; }
  BuildingOrderLog& Orders() { return orders_; }
  void Finish() const { battles_.Finish(); }

 private:
  const Options& o_;
  std::string phases_;
  int32_t lastPhase_ = -1;
  DiplomacyLog log_;
  AiStateLog aiLog_;
  BuildingOrderLog orders_;
  ExplorerLog explorers_;
  BattleLog battles_;
};

// Processes turns until the game ends or the requested stop; quiet prints nothing.
void PlayTurns(const Options& o, bool quiet) {
  HarnessWatcher watcher(o, quiet);
  while (GetGamePhase() != kGamePhaseOver) {
    if (!MoreTurns(o)) {
      if (o.scriptSeat >= 0 && CurrentGame()->seats[o.scriptSeat].turnStatus != kTurnHandedIn)
        PlayScript(o.scriptSeat);
      break;
    }
    watcher.StartTurn();
    const int32_t before = ProcessOneTurn(o, &watcher);
    if (quiet) {
      CheckTurn(before);
      continue;
    }
    if (o.showPhases) std::printf("phases %d:%s\n", before, watcher.Phases().c_str());
    std::printf("turn %d crc %08X\n", before, CurrentGame()->crc);
    std::fflush(stdout);
    CheckTurn(before);
    if (o.checkAi) watcher.AiLog().Check();
    if (o.battleFixture && before == 0) WriteBattleFixture();
    if (o.showExplorers) watcher.Explorers().Print();
    if (o.showColonies) watcher.Orders().Print(before);
    if (o.colonyFixture && before == 0) WriteColonyFixture();
    if (o.showColonies) PrintColonies();
    if (o.scriptSeat >= 0) PrintHoldings();
  }
  if (!quiet) watcher.Finish();
}
}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) Fail("bad command line");
  PrepareGameRun(o);
  if (!o.resave.empty()) return ResaveGame(o.resave);

  if (o.firstGame != 0) {
    Options first = o;
    first.seed = o.firstGame;
    first.stopAfter = -1;
    OpenGame(MakeGame(first));
    PlayTurns(first, true);
    CloseGame();
  }
  if (o.resume) ResumeGame(o.seed);
  else OpenGame(MakeGame(o));
  if (o.scriptSeat >= 0) MergeReceived();

  PlayTurns(o, false);
  if (!o.diplomacyFixture.empty()) WriteDiplomacyFixture(o.diplomacyFixture == "accept");
  if (o.contactFixture) WriteContactFixture();
  return 0;
}
