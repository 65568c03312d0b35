/*
 * Gathers one statistics row per reported seat for each turn of a self-play game. StartGame
 * records which colonies and units stand; StartTurn clears the per-turn health; BeforeStep and
 * AfterStep bracket every processing step so that passes, steps, stuck counts and processor time
 * go to the seat in play, check the gates, count the queued commands once and note battles.
 * AiTurnEnded samples the seat's goal tree, nodes and queued state. FinishTurn compares the things
 * standing now with the recorded ones to derive founded, lost, captured, destroyed and lost units,
 * then fills and ranks the rows and keeps the new snapshot for the next turn. The CSV functions
 * share one column list, and ReadSeatCsvLine with Restore brings the running counters back when a
 * game is continued.
 */
#include "tests/support/selfplay/seat_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <sstream>
#include <utility>

#include "ai/ai_driver.h"
#include "ai/goal_classes.h"
#include "ai/goal_tree.h"
#include "ai/planning.h"
#include "ai/root_goals.h"
#include "ai/world_model.h"
#include "engine/byte_order.h"
#include "engine/list.h"
#include "flow/game_info.h"
#include "flow/scores.h"
#include "flow/turn_process.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/thing.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "rules/agreements.h"
#include "rules/battle_records.h"
#include "rules/diplomacy.h"

namespace {
// Only the low three bits of a cell's terrain are compared with this (see the land scan in
// FinishTurn).
constexpr int32_t kLandClass = 3;       // terrain classes 3 and above are land
// A coast search counts as long once it has run more than this many turns in a row: begun in turn
// 5, it is 11 turns old in turn 15 and counted, but only 10 in turn 14.
constexpr int32_t kLongSearchTurns = 10;
// Goal type numbers as GetType returns them, matched in AiTurnEnded and NoteDaughterSettlers.
constexpr int32_t kCoastSearchType = 7;
constexpr int32_t kFoundColonyType = 9;
constexpr int32_t kDaughterColonyType = 11;
// The attack command names its target's thing id here.
constexpr int32_t kAttackTargetOffset = 8;

using ColumnSink = std::function<void(const std::string& name, int64_t value)>;

// Every column of a row, in order: the header and the lines are made from the same list.
void Columns(const SeatRow& r, const ColumnSink& put) {
  // Expands an array into one column per element, named prefix0, prefix1 and so on, so changing an
  // array's size changes the header and the number of fields every line must have.
  auto each = [&](const char* prefix, const auto& values) {
    for (size_t i = 0; i < values.size(); ++i) put(prefix + std::to_string(i), int64_t(values[i]));
  };
  // The order of these calls is the order of the CSV fields, and ReadSeatCsvLine matches fields to
  // names by position, so a column added here makes seats.csv files written before unreadable for
  // resuming.
  put("turn", r.turn);
  put("seat", r.seat);
  put("nation", r.nation);
  put("colonies", r.colonies);
  put("founded", r.founded);
  put("lost", r.lost);
  put("first_colony_turn", r.firstColonyTurn);
  put("daughters_started", r.daughtersStarted);
  put("daughters_completed", r.daughtersCompleted);
  put("population", r.population);
  put("colony_levels", r.colonyLevels);
  put("best_colony_level", r.bestColonyLevel);
  each("buildings_", r.buildings);
  each("stock_", r.stock);
  put("agreements_proposed", r.agreementsProposed);
  put("agreements_accepted", r.agreementsAccepted);
  each("units_", r.units);
  put("strength", r.strength);
  put("battles_won", r.battlesWon);
  put("battles_lost", r.battlesLost);
  put("colonies_captured", r.coloniesCaptured);
  put("colonies_destroyed", r.coloniesDestroyed);
  put("villages_captured", r.villagesCaptured);
  put("villages_destroyed", r.villagesDestroyed);
  put("units_lost", r.unitsLost);
  put("units_disbanded", r.unitsDisbanded);
  put("units_lost_outside_battle", r.unitsLostOutsideBattle);
  put("land_seen_permille", r.landSeenPermille);
  put("sites_named", r.sitesNamed);
  each("relation_", r.relation);
  put("score", r.score);
  put("score_colony", r.colonyTerm);
  put("score_explored", r.exploredTerm);
  put("score_combat", r.combatTerm);
  put("score_diplomacy", r.diplomacyTerm);
  put("score_turn_time", r.turnTimeTerm);
  put("rank", r.rank);
  put("alive", r.alive);
  put("passes", r.passes);
  put("pass31", r.pass31);
  put("ai_steps", r.aiSteps);
  put("unit_passes", r.unitPasses);
  put("stuck", r.stuck);
  // Numbered from 1 because goalTypes[i] counts goals of type i + 1.
  for (size_t i = 0; i < r.goalTypes.size(); ++i)
    put("goals_type_" + std::to_string(i + 1), r.goalTypes[i]);
  each("goals_status_", r.goalStates);
  // Repeats one entry of goalStates, which also appears among the goals_status_ columns, as a
  // column of its own.
  put("abort_asked", r.goalStates[kGoalAbortAsked]);
  put("stream_bytes", r.streamBytes);
  put("stream_cut", r.streamCut);
  each("unmet_fixed_", r.unmetFixed);
  put("idle_units", r.idleUnits);
  put("command_bytes", r.commandBytes);
  put("long_coast_searches", r.longCoastSearches);
  put("cpu_ms", r.cpuMs);
}

// The goal and every goal below it, depth first.
void ForEachGoal(AiGoal* goal, const std::function<void(AiGoal*)>& visit) {
  // A null goal visits nothing; the recursion goes as deep as the tree.
  if (!goal) return;
  visit(goal);
  for (AiGoal* child = goal->FirstChild(); child; child = child->Next()) ForEachGoal(child, visit);
}
// One line per goal: type, role, status, priority, and the unit, target and cell it is about.
void PrintGoal(AiGoal* goal, int32_t depth) {
  // Two spaces of indent per level of depth.
  std::string line(size_t(depth) * 2, ' ');
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "type %d role %d status %d prio %d", goal->GetType(), goal->role,
                goal->status, goal->priority);
  line += buffer;
  // Appends a node's thing id and cell; a null node adds nothing.
  auto node = [&](const char* name, const AiNode* n) {
    if (!n) return;
    const PackedCell c = NodeCell(n);
    std::snprintf(buffer, sizeof buffer, " %s #%d@(%d,%d)", name, n->thingId, PackedX(c), PackedY(c));
    line += buffer;
  };
  // The casts are checked one after another, not as alternatives, so a goal of a class that
  // derives from several of these gets every matching part.
  if (auto* g = dynamic_cast<UnitGoal*>(goal)) {
    node("unit", g->unit);
    node("target", g->target);
    std::snprintf(buffer, sizeof buffer, " act %d cell (%d,%d)", g->action, PackedX(g->cell), PackedY(g->cell));
    line += buffer;
  }
  if (auto* g = dynamic_cast<UnitRequest*>(goal)) {
    std::snprintf(buffer, sizeof buffer, " class %d scope %d", g->unitClass, g->scope);
    line += buffer;
    node("site", g->site);
  }
  if (auto* g = dynamic_cast<FoundColonyGoal*>(goal)) {
    std::snprintf(buffer, sizeof buffer, " site (%d,%d)", PackedX(g->siteCell), PackedY(g->siteCell));
    line += buffer;
  }
  if (auto* g = dynamic_cast<ExpeditionGoal*>(goal)) {
    std::snprintf(buffer, sizeof buffer, " state %d", g->counter);
    line += buffer;
    node("settler", g->settler);
  }
  if (auto* g = dynamic_cast<TargetGoal*>(goal)) {
    node("home", g->home);
    node("target", g->target);
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  // Children follow their parent, each one level deeper.
  for (AiGoal* child = goal->FirstChild(); child; child = child->Next()) PrintGoal(child, depth + 1);
}
}  // namespace

// The names come from a default row; the values are ignored, and a comma goes before every name
// but the first.
std::string SeatCsvHeader() {
  std::string out;
  Columns(SeatRow{}, [&](const std::string& name, int64_t) { out += (out.empty() ? "" : ",") + name; });
  return out;
}

// The same column walk as the header, so every line has exactly as many fields as the header has
// names.
std::string SeatCsvLine(const SeatRow& row) {
  std::string out;
  bool first = true;
  Columns(row, [&](const std::string&, int64_t value) {
    if (!first) out += ",";
    first = false;
    out += std::to_string(value);
  });
  return out;
}

// Only the running counters are read back; the per-turn values are computed again each turn. A
// line is refused when it has a field that is empty or not a whole number, or more or fewer fields
// than there are columns.
bool ReadSeatCsvLine(const std::string& line, SeatRow* row) {
  std::vector<std::string> names;
  Columns(SeatRow{}, [&](const std::string& name, int64_t) { names.push_back(name); });
  std::map<std::string, int64_t> values;
  std::stringstream in(line);
  std::string field;
  for (size_t i = 0; std::getline(in, field, ','); ++i) {
    char* end = nullptr;
    // The end check refuses trailing text: "12x" leaves end at 'x'. An empty field is refused
    // separately, because it parses with end already at the terminator.
    const long long v = std::strtoll(field.c_str(), &end, 10);
    if (i >= names.size() || field.empty() || *end != '\0') return false;
    values[names[i]] = v;
  }
  // A line with fewer fields than columns leaves names without values and is refused here.
  if (values.size() != names.size()) return false;
  row->turn = int32_t(values["turn"]);
  row->seat = int32_t(values["seat"]);
  row->founded = int32_t(values["founded"]);
  row->lost = int32_t(values["lost"]);
  row->firstColonyTurn = int32_t(values["first_colony_turn"]);
  row->daughtersStarted = int32_t(values["daughters_started"]);
  row->daughtersCompleted = int32_t(values["daughters_completed"]);
  row->agreementsProposed = int32_t(values["agreements_proposed"]);
  row->battlesWon = int32_t(values["battles_won"]);
  row->battlesLost = int32_t(values["battles_lost"]);
  row->coloniesCaptured = int32_t(values["colonies_captured"]);
  row->coloniesDestroyed = int32_t(values["colonies_destroyed"]);
  row->villagesCaptured = int32_t(values["villages_captured"]);
  row->villagesDestroyed = int32_t(values["villages_destroyed"]);
  row->unitsLost = int32_t(values["units_lost"]);
  row->unitsDisbanded = int32_t(values["units_disbanded"]);
  row->unitsLostOutsideBattle = int32_t(values["units_lost_outside_battle"]);
  row->sitesNamed = int32_t(values["sites_named"]);
  // Only the range of kReportSeats is checked here; Restore also refuses seats beyond the report's
  // own count.
  return row->seat >= 0 && row->seat < kReportSeats;
}

// Every per-seat vector is indexed by seat number from 0 to seats - 1; things and commands of
// higher owners, such as the observer, are skipped throughout by the owner < seats_ checks.
SeatReport::SeatReport(int32_t seats, int64_t unitPassLimit)
    : seats_(seats),
      unitPassLimit_(unitPassLimit),
      total_(size_t(seats)),
      health_(size_t(seats)),
      hadDaughterGoal_(size_t(seats)),
      daughterSettlers_(size_t(seats)),
      markedForDisbanding_(size_t(seats)),
      battlesNow_(size_t(seats)),
      searchSince_(size_t(seats)),
      unitsOf_(size_t(seats)) {}

// Assigns rather than adds, so reading every line of seats.csv in order leaves each seat with the
// counters of its last row.
void SeatReport::Restore(const SeatRow& row) {
  if (row.seat < 0 || row.seat >= seats_) return;
  Cumulative& c = total_[size_t(row.seat)];
  c.founded = row.founded;
  c.lost = row.lost;
  c.firstColonyTurn = row.firstColonyTurn;
  c.daughtersStarted = row.daughtersStarted;
  c.daughtersCompleted = row.daughtersCompleted;
  c.agreementsProposed = row.agreementsProposed;
  c.battlesWon = row.battlesWon;
  c.battlesLost = row.battlesLost;
  c.coloniesCaptured = row.coloniesCaptured;
  c.coloniesDestroyed = row.coloniesDestroyed;
  c.villagesCaptured = row.villagesCaptured;
  c.villagesDestroyed = row.villagesDestroyed;
  c.unitsLost = row.unitsLost;
  c.unitsDisbanded = row.unitsDisbanded;
  c.unitsLostOutsideBattle = row.unitsLostOutsideBattle;
  c.sitesNamed = row.sitesNamed;
}

// Must run after any load of the game, so that the snapshot FinishTurn compares with is that of
// the game being played. Colonies are kept for every owner, with whether they are native-owned,
// but units only for reported seats.
void SeatReport::StartGame() {
  colonies_.clear();
  for (auto& units : unitsOf_) units.clear();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (!e.thing) continue;
    if (e.thing->kind == kKindColony)
      colonies_[e.id] = Known{e.thing->owner, e.thing->owner == kNativeOwner};
    if (e.thing->kind == kKindUnit && e.thing->owner < seats_) unitsOf_[e.thing->owner].insert(e.id);
  }
}

// Clears only the per-turn state; the running totals, the snapshots, the daughter settlers and the
// coast search ages carry over to the next turn.
void SeatReport::StartTurn(int32_t turn) {
  turn_ = turn;
  for (auto& h : health_) h = TurnHealth{};
  commandsCounted_ = false;
  defeatedBy_.clear();
  std::fill(battlesNow_.begin(), battlesNow_.end(), 0);
  attackedNow_.clear();
}

// Counter values at the start of the step; AfterStep charges the differences to this seat. A
// negative seat means no computer seat is in play.
void SeatReport::BeforeStep() {
  stepSeat_ = ComputerSeatInPlay();
  stepPasses_ = unitPasses_.passes;
  stepSteps_ = int32_t(aiTurns_.steps);
  stepStuck_ = int32_t(aiTurns_.stuck);
  // std::clock measures the whole process's processor time, so cpuClock holds all the processing
  // done during the seat's steps.
  stepClock_ = int64_t(std::clock());
}

void SeatReport::AfterStep() {
  // Settlers are noted at every step of play, so those used up in founding a colony were already
  // recorded before their units vanish.
  if (stepSeat_ >= 0 && stepSeat_ < seats_ && AiTurnState() != kAiIdle) NoteDaughterSettlers(stepSeat_);
  if (stepSeat_ >= 0 && stepSeat_ < seats_) {
    TurnHealth& h = health_[size_t(stepSeat_)];
    h.unitPasses += unitPasses_.passes - stepPasses_;
    h.aiSteps += int32_t(aiTurns_.steps) - stepSteps_;
    h.stuck += int32_t(aiTurns_.stuck) - stepStuck_;
    h.cpuClock += int64_t(std::clock()) - stepClock_;
    // The limit applies to the seat's total for the turn: with a limit of 100000, steps of 60000
    // and 50000 passes fail after the second step.
    if (h.unitPasses > unitPassLimit_)
      Fail("seat " + std::to_string(stepSeat_) + " took more than " + std::to_string(unitPassLimit_) +
           " unit passes in turn " + std::to_string(turn_));
  }
  // The step that ends a computer seat's play hands its turn in; a refused hand-in leaves the
  // seat's turn rebuilt, not handed in.
  if (stepSeat_ >= 0 && ComputerSeatInPlay() < 0) {
    // With no player record found, no failure is recorded.
    const PlayerRecord* player = FindPlayer(stepSeat_);
    if (player && player->turnStatus != kTurnHandedIn)
      Fail("a hand-in was refused in turn " + std::to_string(turn_));
  }
  // Runs at most once per turn, at the first step whose phase is 4 or later; StartTurn clears the
  // flag.
  if (!commandsCounted_ && ProcessPhase() >= 4) CountCommands();
  // A negative slot means no battle record is available after this step.
  const int32_t slot = battles_.Step();
  if (slot >= 0) NoteBattle(slot);
}

// Only the first reason is kept; later failures in the game are dropped.
void SeatReport::Fail(const std::string& why) {
  if (gateFailure_.empty()) gateFailure_ = why;
}

// The commands of the turn, as the turn file brought them back: each seat's bytes, its
// agreement proposals and its named places.
void SeatReport::CountCommands() {
  // Set before the early return, so an empty queue is not read again at every later step.
  commandsCounted_ = true;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!used || *used == 0) return;
  for (uint8_t* r = buffer; r;) {
    uint8_t* next = NextCommand(r);
    const int32_t seat = CommandPlayerOf(r);
    // A record's size is the distance to the next record, or, for the last one, to the end of the
    // used bytes: with 40 bytes used and the last record at offset 28, it is 12.
    const int32_t size = int32_t((next ? next : buffer + *used) - r);
    // Records of seats outside the report, such as the observer's, are not counted.
    if (seat >= 0 && seat < seats_) {
      health_[size_t(seat)].commandBytes += size;
      if (CommandKindOf(r) == kCmdNewAgreement) ++total_[size_t(seat)].agreementsProposed;
      if (CommandKindOf(r) == kCmdNamePlace) ++total_[size_t(seat)].sitesNamed;
      if (CommandKindOf(r) == kCmdAttack) {
        // A fight between units, outside the battles of the battle phase.
        ++battlesNow_[size_t(seat)];
        // The target id is read as a little-endian 32-bit value.
        const int32_t target = GetLeS32(r + kAttackTargetOffset);
        attackedNow_.insert(target);
        // The target's owner also counts as having fought, and the target id lets FinishTurn tell
        // a unit lost to an attack from one lost outside battle.
        if (const Thing* t = LookupThing(target); t && t->owner < seats_) ++battlesNow_[t->owner];
      }
    }
    r = next;
  }
}

// The settlers of the seat's daughter colony goals: the units of their orders and those aboard.
void SeatReport::NoteDaughterSettlers(int32_t seat) {
  // The set grows across turns; FinishTurn removes the settlers whose units no longer stand.
  std::set<int32_t>& settlers = daughterSettlers_[size_t(seat)];
  const auto note = [&](const AiNode* node) {
    if (UnitClassOfNode(node) == kClassSettler) settlers.insert(node->thingId);
  };
  ListCursor cursor;
  // Each live daughter goal's whole subtree, the goal itself included, is searched for units, and
  // the units aboard each one are noted too, so settlers carried by a ship count.
  for (ListCursorStart(&cursor, &RootGoals()); cursor.cursor; ListCursorAdvance(&cursor))
    ForEachGoal(reinterpret_cast<AiGoal*>(ListCursorValue(&cursor)), [&](AiGoal* g) {
      if (g->GetType() != kDaughterColonyType || g->status == kGoalRemoved) return;
      ForEachGoal(g, [&](AiGoal* part) {
        const AiNode* unit = UnitOfGoal(part);
        if (!unit) return;
        note(unit);
        for (const AiNode* aboard = unit->firstChild; aboard; aboard = aboard->nextSibling) note(aboard);
      });
    });
}

// A node is idle when it is free and its thing is either not a unit or a unit with no order.
bool IsIdleUnitNode(AiNode* node) {
  if (!IsUnitNodeFree(node)) return false;
  auto* unit = dynamic_cast<Unit*>(node->thing);
  return !unit || unit->GetOrder() == kOrderNone;
}

void SeatReport::NoteBattle(int32_t slot) {
  BattleRecord battle{};
  const uint8_t* image = GetBattleRecord(slot);
  // A record that is missing or does not unpack is ignored.
  if (!image || !UnpackBattle(image, &battle)) return;
  // Any battle fought, a drawn one too, may cost both sides units.
  for (const int32_t side : {int32_t(battle.a.player), int32_t(battle.b.player)})
    if (side >= 0 && side < seats_) ++battlesNow_[size_t(side)];
  // Only outright wins change the won and lost counts; a draw is counted above as fighting only.
  const bool aWon = uint32_t(battle.status) == kBattleAWon, bWon = uint32_t(battle.status) == kBattleBWon;
  if (!aWon && !bWon) return;
  const int32_t winner = aWon ? battle.a.player : battle.b.player;
  const int32_t loser = aWon ? battle.b.player : battle.a.player;
  if (winner < seats_) ++total_[size_t(winner)].battlesWon;
  if (loser < seats_) ++total_[size_t(loser)].battlesLost;
  // Only a win by side a is recorded, keyed by side b's thing id; FinishTurn credits a colony that
  // is gone by the end of the turn to that winner, and a later battle in the same turn over the
  // same id overwrites the entry.
  if (aWon && battle.b.thingId >= 0) defeatedBy_[battle.b.thingId] = battle.a.player;
}

// Called at the end of each computer turn through the relay in the self-play tool; seats outside
// the report are ignored.
void SeatReport::AiTurnEnded(int32_t seat) {
  if (seat < 0 || seat >= seats_) return;
  NoteDaughterSettlers(seat);
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    // Units flagged for removal build up in a set that FinishTurn uses to tell disbanded units
    // from lost ones.
    if (e.thing && e.thing->kind == kKindUnit && e.thing->owner == seat &&
        (static_cast<Unit*>(e.thing)->unitFlags & kUnitRemove))
      markedForDisbanding_[size_t(seat)].insert(e.id);
  }
  TurnHealth& h = health_[size_t(seat)];
  // The trace goes to the error output only for the seat named on the command line.
  if (seat == traceSeat_) {
    std::fprintf(stderr, "seat %d goals after turn %d (%d passes)\n", seat, turn_, AiPassNumber());
    ListCursor cursor;
    for (ListCursorStart(&cursor, &RootGoals()); cursor.cursor; ListCursorAdvance(&cursor))
      PrintGoal(reinterpret_cast<AiGoal*>(ListCursorValue(&cursor)), 1);
    const std::function<void(AiNode*, int32_t)> print = [&](AiNode* n, int32_t depth) {
      const PackedCell c = NodeCell(n);
      const auto* u = dynamic_cast<const Unit*>(n->thing);
      std::fprintf(stderr, "%*snode #%d@(%d,%d) %s order %d%s\n", depth * 2, "", n->thingId,
                   PackedX(c), PackedY(c), n->thing->GetTypeName(), u ? u->orders : -1,
                   IsUnitNodeFree(n) ? " free" : "");
      for (AiNode* child = n->firstChild; child; child = child->nextSibling) print(child, depth + 1);
    };
    for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) print(n, 1);
  }
  // Passes are capped at kAiLastPass, and pass31 records reaching the cap: a pass count three
  // above the cap reports the cap with pass31 set to 1.
  const int32_t pass = AiPassNumber();
  h.passes = std::min(pass, int32_t(kAiLastPass));
  h.pass31 = pass >= kAiLastPass ? 1 : 0;
  ListCursor cursor;
  for (ListCursorStart(&cursor, &RootGoals()); cursor.cursor; ListCursorAdvance(&cursor))
    ForEachGoal(reinterpret_cast<AiGoal*>(ListCursorValue(&cursor)), [&](AiGoal* g) {
      const int32_t type = g->GetType();
      // Goal types outside 1..kReportGoalTypes and states outside the report's range are not
      // counted.
      if (type >= 1 && type <= kReportGoalTypes) ++h.goalTypes[size_t(type - 1)];
      if (g->status >= 0 && g->status < kReportGoalStates) ++h.goalStates[size_t(g->status)];
      if (type == kDaughterColonyType && g->status != kGoalRemoved) h.daughterGoal = true;
      // The colony a daughter goal's founding child founded (it is new in the turn it is founded).
      if (type == kDaughterColonyType)
        for (AiGoal* child = g->FirstChild(); child; child = child->Next())
          if (child->GetType() == kFoundColonyType)
            if (const AiNode* colony = static_cast<FoundColonyGoal*>(child)->colony)
              h.daughterColonies.insert(colony->thingId);
      // Counts active fixed unit requests by unit class, for classes inside the report's range.
      if (auto* request = dynamic_cast<UnitRequest*>(g))
        if (request->IsFixed() && request->status == kGoalActive && request->unitClass >= 0 &&
            request->unitClass < kReportUnitClasses)
          ++h.unmetFixed[size_t(request->unitClass)];
      // The unit ids of live coast searches; FinishTurn ages them from turn to turn.
      if (type == kCoastSearchType && g->status != kGoalRemoved) {
        const auto* search = static_cast<CoastSearchGoal*>(g);
        if (search->unit) h.coastSearchers.insert(search->unit->thingId);
      }
    });
  // Strength and idle units are taken from the top-level nodes under the seat's own root.
  for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) {
    h.strength += TotalStrength(n);
    if (IsIdleUnitNode(n)) ++h.idleUnits;
  }
  // The state just queued leads the queue.
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // Read only when the first queued record is this seat's state; otherwise the stream values keep
  // the zeros set in StartTurn.
  if (used && *used > 0 && CommandKindOf(buffer) == kAiStateKind && CommandPlayerOf(buffer) == seat) {
    h.streamBytes = GetLeS32(buffer + kAiStateLengthOffset);
    h.streamCut = h.streamBytes >= kAiStateMaxLength ? 1 : 0;
  }
}

std::vector<SeatRow> SeatReport::FinishTurn() {
  // With turn_ 7, the rows are labelled turn 8.
  const int32_t turn = turn_ + 1;  // the turn the saved game now stands at
  std::vector<SeatRow> rows(static_cast<size_t>(seats_));
  // The new snapshot is built beside the old one, compared with it, and replaces it at the end.
  std::map<int32_t, Known> colonies;
  std::vector<std::set<int32_t>> units(static_cast<size_t>(seats_));
  std::vector<int32_t> foundedNow(static_cast<size_t>(seats_)), daughtersNow(static_cast<size_t>(seats_));
  for (int32_t s = 0; s < seats_; ++s) {
    rows[size_t(s)].turn = turn;
    rows[size_t(s)].seat = s;
    rows[size_t(s)].nation = PlayerNation(s);
  }
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    Thing* t = e.thing;
    if (!t) continue;
    const int32_t owner = t->owner;
    if (t->kind == kKindColony) {
      colonies[e.id] = Known{owner, owner == kNativeOwner};
      const auto before = colonies_.find(e.id);
      if (owner < seats_) {
        auto* colony = static_cast<Colony*>(t);
        SeatRow& r = rows[size_t(owner)];
        ++r.colonies;
        r.population += colony->population;
        r.colonyLevels += colony->GetLevel();
        r.bestColonyLevel = std::max(r.bestColonyLevel, colony->GetLevel());
        if (const CommodityLot* store = colony->GetStore())
          for (int32_t c = 0; c < kReportCommodities; ++c) r.stock[size_t(c)] += store->amount[c];
        // A colony id missing from the snapshot is founded now by its current owner, and counts as
        // a daughter colony when a daughter goal's founding child named that id.
        if (before == colonies_.end()) {
          ++foundedNow[size_t(owner)];
          if (health_[size_t(owner)].daughterColonies.count(e.id)) ++daughtersNow[size_t(owner)];
        }
      }
      // A colony that stands with a new owner is credited as captured to that owner, as a village
      // when it was native-owned before.
      if (before != colonies_.end() && before->second.owner != owner && owner < seats_) {
        Cumulative& c = total_[size_t(owner)];
        ++(before->second.village ? c.villagesCaptured : c.coloniesCaptured);
      }
    } else if (t->kind == kKindBuilding && owner < seats_) {
      const int32_t type = static_cast<Building*>(t)->type;
      if (type >= 0 && type < kReportBuildingTypes) ++rows[size_t(owner)].buildings[size_t(type)];
    } else if (t->kind == kKindUnit && owner < seats_) {
      const int32_t unitClass = static_cast<Unit*>(t)->unitClass;
      if (unitClass >= 0 && unitClass < kReportUnitClasses) ++rows[size_t(owner)].units[size_t(unitClass)];
      units[size_t(owner)].insert(e.id);
    }
  }
  // Colonies gone: lost by their owners, destroyed by the seat that won the battle against them.
  for (const auto& [id, known] : colonies_) {
    const auto now = colonies.find(id);
    if (known.owner < seats_ && (now == colonies.end() || now->second.owner != known.owner))
      ++total_[size_t(known.owner)].lost;
    const auto by = defeatedBy_.find(id);
    if (now == colonies.end() && by != defeatedBy_.end() && by->second < seats_) {
      Cumulative& c = total_[size_t(by->second)];
      ++(known.village ? c.villagesDestroyed : c.coloniesDestroyed);
    }
  }
  // A daughter colony completes when a colony is founded in the turn that one of its goal's
  // settlers went.
  for (int32_t s = 0; s < seats_; ++s) {
    int32_t settlersGone = 0;
    std::set<int32_t>& settlers = daughterSettlers_[size_t(s)];
    for (auto it = settlers.begin(); it != settlers.end();) {
      if (units[size_t(s)].count(*it)) {
        ++it;
      } else {
        ++settlersGone;
        it = settlers.erase(it);
      }
    }
    // Capped by the colonies founded now: with 2 founded, no daughter ids and 1 settler gone, 1 is
    // added; with none founded, nothing is.
    total_[size_t(s)].daughtersCompleted +=
        std::min(foundedNow[size_t(s)], std::max(daughtersNow[size_t(s)], settlersGone));
  }
  // Units gone, less the settlers that became the colonies founded; those marked for
  // disbanding; the rest in a turn in which the seat fought no battle and no attack.
  for (int32_t s = 0; s < seats_; ++s) {
    int32_t gone = 0, disbanded = 0;
    bool fought = battlesNow_[size_t(s)] > 0;
    for (int32_t id : unitsOf_[size_t(s)])
      if (!units[size_t(s)].count(id)) {
        ++gone;
        if (markedForDisbanding_[size_t(s)].count(id)) ++disbanded;
        // A gone unit that was an attack's target marks the seat as having fought.
        if (attackedNow_.count(id)) fought = true;
      }
    // Drops the disbanding marks of units that no longer stand, so each mark counts once.
    std::erase_if(markedForDisbanding_[size_t(s)], [&](int32_t id) { return !units[size_t(s)].count(id); });
    Cumulative& c = total_[size_t(s)];
    // Settlers that founded colonies vanish as units, so the founded count comes off: 3 gone and 1
    // founded is 2 lost, and with 1 disbanded and no fighting, 1 lost outside battle.
    c.unitsLost += std::max(0, gone - foundedNow[size_t(s)]);
    c.unitsDisbanded += disbanded;
    if (!fought)
      c.unitsLostOutsideBattle += std::max(0, gone - disbanded - foundedNow[size_t(s)]);
  }

  // Land seen.
  std::vector<int64_t> seen(static_cast<size_t>(seats_));
  int64_t land = 0;
  // Each land cell is counted once over the whole map; seats at or beyond kSeenSeats stay at zero
  // seen.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) {
      if ((GetCellTerrain(x, y) & 7) < kLandClass) continue;
      ++land;
      for (int32_t s = 0; s < seats_ && s < kSeenSeats; ++s)
        if (IsCellSeen(s, x, y)) ++seen[size_t(s)];
    }

  for (int32_t s = 0; s < seats_; ++s) {
    SeatRow& r = rows[size_t(s)];
    Cumulative& c = total_[size_t(s)];
    TurnHealth& h = health_[size_t(s)];
    c.founded += foundedNow[size_t(s)];
    // Set in the first row in which the seat has a colony and kept from then on, restored values
    // included.
    if (c.firstColonyTurn < 0 && r.colonies > 0) c.firstColonyTurn = turn;
    // A daughter colony starts when its goal appears and completes when the goal founds it.
    if (h.daughterGoal && !hadDaughterGoal_[size_t(s)]) ++c.daughtersStarted;
    // The previous flag is updated only in turns the seat actually played, so a turn without play
    // is not read as the goal going and coming back.
    if (health_[size_t(s)].passes > 0 || h.aiSteps > 0) hadDaughterGoal_[size_t(s)] = h.daughterGoal;
    // Carriers searching a coast: how long each has been at it without a break.
    std::map<int32_t, int32_t> since;
    for (int32_t id : h.coastSearchers) {
      const auto old = searchSince_[size_t(s)].find(id);
      since[id] = old == searchSince_[size_t(s)].end() ? turn_ : old->second;
      if (turn_ - since[id] + 1 > kLongSearchTurns) ++r.longCoastSearches;
    }
    searchSince_[size_t(s)] = std::move(since);

    r.founded = c.founded;
    r.lost = c.lost;
    r.firstColonyTurn = c.firstColonyTurn;
    r.daughtersStarted = c.daughtersStarted;
    r.daughtersCompleted = c.daughtersCompleted;
    r.agreementsProposed = c.agreementsProposed;
    // Accepted or standing agreements are counted afresh from the current list each turn, not
    // summed across turns; entries that fail to copy are skipped.
    const AgreementList* agreements = GetAgreementList();
    for (int32_t i = 0; i < GetAgreementCount(agreements); ++i) {
      TradeAgreement a{};
      if (CopyAgreement(agreements, i, &a) == 0) continue;
      if ((a.playerA == s || a.playerB == s) && (a.flags & (kAgreementAccepted | kAgreementStanding)))
        ++r.agreementsAccepted;
    }
    r.strength = h.strength;
    r.battlesWon = c.battlesWon;
    r.battlesLost = c.battlesLost;
    r.coloniesCaptured = c.coloniesCaptured;
    r.coloniesDestroyed = c.coloniesDestroyed;
    r.villagesCaptured = c.villagesCaptured;
    r.villagesDestroyed = c.villagesDestroyed;
    r.unitsLost = c.unitsLost;
    r.unitsDisbanded = c.unitsDisbanded;
    r.unitsLostOutsideBattle = c.unitsLostOutsideBattle;
    // For example, 250 seen of 1000 land cells gives 250.
    r.landSeenPermille = land > 0 ? int32_t(seen[size_t(s)] * 1000 / land) : 0;
    r.sitesNamed = c.sitesNamed;
    for (int32_t o = 0; o < kReportSeats; ++o) {
      // -1 for the seat itself, for seats beyond the player count, and where no relation record
      // exists.
      const RelationRecord* rel = o != s && o < GetPlayerCount() ? DipRelation(s, o) : nullptr;
      r.relation[size_t(o)] = rel ? rel->level : -1;
    }
    r.score = GetPlayerScore(s);
    // Without an economy record the score terms keep their default values.
    if (const PlayerEconomy* e = GetPlayerEconomy(s)) {
      r.colonyTerm = e->colonyTerm;
      r.exploredTerm = e->exploredLand;
      r.combatTerm = e->combatTerm;
      r.diplomacyTerm = e->diplomacyTerm;
      r.turnTimeTerm = e->turnTimeTerm;
    }
    const PlayerRecord* player = FindPlayer(s);
    r.alive = player && player->type != kPlayerOut ? 1 : 0;
    r.passes = h.passes;
    r.pass31 = h.pass31;
    r.aiSteps = h.aiSteps;
    r.unitPasses = h.unitPasses;
    r.stuck = h.stuck;
    r.goalTypes = h.goalTypes;
    r.goalStates = h.goalStates;
    r.streamBytes = h.streamBytes;
    r.streamCut = h.streamCut;
    r.unmetFixed = h.unmetFixed;
    r.idleUnits = h.idleUnits;
    r.commandBytes = h.commandBytes;
    // Clock ticks converted to milliseconds.
    r.cpuMs = h.cpuClock * 1000 / CLOCKS_PER_SEC;
  }
  // Ranks by score, equal scores by seat.
  std::vector<int32_t> order(static_cast<size_t>(seats_));
  for (int32_t s = 0; s < seats_; ++s) order[size_t(s)] = s;
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return rows[size_t(a)].score > rows[size_t(b)].score; });
  for (size_t i = 0; i < order.size(); ++i) rows[size_t(order[i])].rank = int32_t(i) + 1;

  // The snapshots of this turn become the ones the next FinishTurn compares with.
  colonies_ = std::move(colonies);
  unitsOf_ = std::move(units);
  return rows;
}
