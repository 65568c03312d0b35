// What the self-play tool reports of every seat after every turn: one CSV row per seat with the
// seat's expansion, economy, military, exploration and diplomacy, outcome and the health of its
// computer player. The report is read from three places: the processing steps of the turn (the
// unit passes, driver steps, stuck detections, refused hand-ins and processor time of each
// computer seat's turn, the commands handed in and the battles fought), the computer player's
// goals and node trees at the end of each seat's turn, and the saved game once the turn is
// processed. Nothing here changes the game.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/harness_game/game_run.h"
#include "tests/support/host_relays.h"

// Column groups that repeat per index.
constexpr int32_t kReportBuildingTypes = 12;
constexpr int32_t kReportCommodities = 5;
constexpr int32_t kReportUnitClasses = 7;
constexpr int32_t kReportSeats = 7;
constexpr int32_t kReportGoalTypes = 24;  // types 1..24
constexpr int32_t kReportGoalStates = 9;  // statuses 0..8

// A computer turn that takes more unit passes than this fails the run.
constexpr int64_t kUnitPassLimit = 100000;

// One seat's row of one turn.
struct SeatRow {
  int32_t turn = 0, seat = 0, nation = 0;
  // Expansion (founded, lost and the daughter colonies are counted since the game started).
  int32_t colonies = 0, founded = 0, lost = 0, firstColonyTurn = -1;
  int32_t daughtersStarted = 0, daughtersCompleted = 0;
  // Economy.
  int64_t population = 0;
  int32_t colonyLevels = 0, bestColonyLevel = 0;
  std::array<int32_t, kReportBuildingTypes> buildings{};
  std::array<int64_t, kReportCommodities> stock{};
  int32_t agreementsProposed = 0, agreementsAccepted = 0;
  // Military (battles, captures and losses since the game started).
  std::array<int32_t, kReportUnitClasses> units{};
  int64_t strength = 0;
  int32_t battlesWon = 0, battlesLost = 0;
  int32_t coloniesCaptured = 0, coloniesDestroyed = 0, villagesCaptured = 0, villagesDestroyed = 0;
  // Units gone, less the settlers that founded colonies; of them, those the seat had marked for
  // disbanding, and those gone, not disbanded, in a turn in which the seat fought no battle and
  // no attack.
  int32_t unitsLost = 0, unitsDisbanded = 0, unitsLostOutsideBattle = 0;
  // Exploration and diplomacy.
  int32_t landSeenPermille = 0, sitesNamed = 0;
  std::array<int32_t, kReportSeats> relation{};  // -1: no contact or no such seat
  // Outcome.
  int32_t score = 0, colonyTerm = 0, exploredTerm = 0, combatTerm = 0, diplomacyTerm = 0,
          turnTimeTerm = 0, rank = 0, alive = 1;
  // The computer player's health in this turn.
  int32_t passes = 0, pass31 = 0, aiSteps = 0, stuck = 0;
  int64_t unitPasses = 0;
  std::array<int32_t, kReportGoalTypes> goalTypes{};
  std::array<int32_t, kReportGoalStates> goalStates{};
  int32_t streamBytes = 0, streamCut = 0;
  std::array<int32_t, kReportUnitClasses> unmetFixed{};
  int32_t idleUnits = 0, commandBytes = 0, longCoastSearches = 0;
  int64_t cpuMs = 0;
};

// The CSV header line and a row's line (no line end).
std::string SeatCsvHeader();
std::string SeatCsvLine(const SeatRow& row);
// Reads the counters kept since the game started from a row line written by SeatCsvLine (the
// last row of each seat lets a restarted run go on counting); false when the line is not one.
bool ReadSeatCsvLine(const std::string& line, SeatRow* row);

class AiNode;
// An idle unit: no goal holds it and it carries out no order of its own. An explorer's
// exploring and a ship's route are given for the turn and outlast the one-turn goal that gave
// them, so such a unit is busy though no goal holds it any more at the end of the turn.
bool IsIdleUnitNode(AiNode* node);

// Collects the rows of the reported seats (0..seats-1) turn after turn.
class SeatReport {
 public:
  // The seats 0..seats-1 are reported; a computer turn over the limit of unit passes fails.
  SeatReport(int32_t seats, int64_t unitPassLimit = kUnitPassLimit);

  // Takes the counters since the game started from earlier rows (a restarted run).
  void Restore(const SeatRow& row);
  // Takes the game's things as they stand before the first turn this run processes.
  void StartGame();

  // The processing of one turn, step by step.
  void StartTurn(int32_t turn);
  void BeforeStep();
  void AfterStep();
  // Called by the computer player at the end of a seat's turn (its goals and trees are there).
  void AiTurnEnded(int32_t seat);
  // Prints the seat's goal forest to stderr at the end of each of its turns (a tuning aid); -1
  // prints none.
  void TraceGoals(int32_t seat) { traceSeat_ = seat; }

  // The rows of the processed turn, from the saved game read back; also notes what the next
  // turn compares against.
  std::vector<SeatRow> FinishTurn();

  // The gates: a computer turn over the unit-pass limit, a refused hand-in; empty when none.
  const std::string& GateFailure() const { return gateFailure_; }

 private:
  int32_t traceSeat_ = -1;
  struct Known {
    int32_t owner = -1;
    bool village = false;
  };
  struct Cumulative {
    int32_t founded = 0, lost = 0, firstColonyTurn = -1, daughtersStarted = 0, daughtersCompleted = 0;
    int32_t agreementsProposed = 0, battlesWon = 0, battlesLost = 0, coloniesCaptured = 0,
            coloniesDestroyed = 0, villagesCaptured = 0, villagesDestroyed = 0, unitsLost = 0,
            unitsDisbanded = 0, unitsLostOutsideBattle = 0, sitesNamed = 0;
  };
  struct TurnHealth {
    int32_t passes = 0, pass31 = 0, aiSteps = 0, stuck = 0;
    int64_t unitPasses = 0, cpuClock = 0;
    std::array<int32_t, kReportGoalTypes> goalTypes{};
    std::array<int32_t, kReportGoalStates> goalStates{};
    int32_t streamBytes = 0, streamCut = 0, idleUnits = 0, commandBytes = 0;
    std::array<int32_t, kReportUnitClasses> unmetFixed{};
    int64_t strength = 0;
    bool daughterGoal = false;
    std::set<int32_t> daughterColonies;  // colonies founded by the seat's daughter goals
    std::set<int32_t> coastSearchers;  // carriers in a coast search at the turn's end
  };

  void CountCommands();
  void NoteBattle(int32_t slot);
  void NoteDaughterSettlers(int32_t seat);
  void Fail(const std::string& why);

  int32_t seats_;
  int64_t unitPassLimit_;
  int32_t turn_ = 0;
  std::vector<Cumulative> total_;
  std::vector<TurnHealth> health_;
  std::vector<bool> hadDaughterGoal_;
  // Settlers that a daughter goal has held, until they are gone (a settler on foot founds and
  // its goal is done within one pass, so the goal itself is seldom seen with its colony).
  std::vector<std::set<int32_t>> daughterSettlers_;
  std::vector<std::set<int32_t>> markedForDisbanding_;  // seen marked, until they are gone
  std::vector<int32_t> battlesNow_;  // battles and attacks each seat fought this turn
  std::set<int32_t> attackedNow_;    // the things attacked this turn
  std::vector<std::map<int32_t, int32_t>> searchSince_;  // carrier id -> first turn searching
  std::map<int32_t, Known> colonies_;                     // colony and village ids -> owner
  std::vector<std::set<int32_t>> unitsOf_;
  std::map<int32_t, int32_t> defeatedBy_;  // defender thing id -> the winning attacker seat
  // Counts the map's unit passes as the map view tells them, while the report lives.
  class UnitPassCounter : public MapviewHostRelay {
   public:
    void NoteUnitPass() override {
      ++passes;
      MapviewHostRelay::NoteUnitPass();
    }
    int64_t passes = 0;
  };
  UnitPassCounter unitPasses_;
  // Counts the computer turns' steps and stuck units as the computer players tell them.
  AiTurnCounter aiTurns_;
  // The seat in play before the step, and the counters then.
  int32_t stepSeat_ = -1;
  int64_t stepPasses_ = 0, stepClock_ = 0;
  int32_t stepSteps_ = 0, stepStuck_ = 0;
  bool commandsCounted_ = false;
  BattleOutcomeWatch battles_;
  std::string gateFailure_;
};
