// The rules' one door to the layers above them: what the turn update, the command effects and the
// rules ask of the computer players, the messages and news, the map view and the game flow goes
// through the host installed here. The default host does nothing and answers as a game without
// those layers, so the rules run alone in tests and tools.
#pragma once
#include <cstdint>

class Colony;

class RulesHost {
 public:
  virtual ~RulesHost() = default;

  // The turn update and the command effects.
  // A seat's turn start, before the seat has acted: the computer's diplomacy for the seat.
  virtual void RunDiplomacyAi(int32_t /*seat*/) {}
  // A seat's turn start: the computer's planning steps for an automatic colony of the seat.
  virtual void RunColonyPlanning(Colony* /*colony*/) {}
  // A seat's turn start, once the site cells and the map labels are marked: the map's site
  // markers are redrawn on the next frame.
  virtual void RefreshMapMarkers() {}
  // The end-of-turn update, for each registered seat: the scenario's ships that arrive this
  // turn are announced to the seat.
  virtual void AnnounceScenarioShips(int32_t /*seat*/) {}
  // A seat's turn checks: the scenario's ships due in the next turn arrive for the seat.
  virtual void PlaceScenarioShips(int32_t /*seat*/, int32_t /*turn*/) {}
  // The tutorial's reveal of the rival's colonies: the cells within the radius of the cell
  // become seen by the seat.
  virtual void RevealDisc(int32_t /*seat*/, int32_t /*radius*/, int32_t /*cellX*/,
                          int32_t /*cellY*/) {}

  // The rules' messages, news, map markers and names.
};

// The installed host; never null.
RulesHost& RulesHooks();
// Installs a host (not owned); null restores the default one.
void SetRulesHost(RulesHost* host);
