// The rules' one door to the layers above them: what the turn update, the command effects and the
// rules ask of the computer players, the messages and news, the map view and the game flow goes
// through the host installed here. The default host does nothing and answers as a game without
// those layers, so the rules run alone in tests and tools.
#pragma once
#include <cstdint>

class Colony;
using ThingId = int32_t;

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
  // Posts the turn's contract messages; the agreement pass ends with it.
  virtual void PostContractMessages() {}
  // Registers the view builders of the diplomacy, event, discovery and contract messages (once);
  // the diplomacy chunks' readers call it first.
  virtual void RegisterMessageBuilders() {}
  // Reads the message lists that an older diplomacy chunk embeds, within `limit` bytes: the
  // bytes read, or -1 for a malformed body. Without message lists nothing is read.
  virtual int32_t ReadMessageListsWithin(int32_t /*handle*/, int32_t /*limit*/) { return 0; }
  // A person's seat has discovered the site, completed at the cell: the naming window opens.
  virtual void ShowSiteDiscovery(int32_t /*siteIndex*/, int32_t /*x*/, int32_t /*y*/) {}
  // A computer seat has discovered the site and names it.
  virtual void NameSiteForAi(int32_t /*seat*/, int32_t /*siteIndex*/) {}
  // The encounter's window, once the rules have stopped the unit at the native village or colony
  // on its route and revealed the place (StartEncounter).
  virtual void OpenEncounterWindow(ThingId /*unitId*/, ThingId /*placeId*/) {}
  // A scouting unit with nothing left to see within reach has stopped: the player is told.
  virtual void ShowNativeGreeting(ThingId /*unitId*/) {}

  // The tactical battle's screen and its partner machine.
  // The combat screen draws the field again on its next frame.
  virtual void RedrawBattle() {}
  // The combat screen follows the side to move with its controls.
  virtual void RefreshBattleControls() {}
  // Sends a battle message to a machine of the game.
  virtual void SendBattleMessage(int32_t /*node*/, uint32_t /*type*/, const void* /*data*/,
                                 int32_t /*length*/) {}
  // A battle action begins, before it travels or takes effect: its kind and arguments. Every
  // action is told, on the live battle and on a search's trial copy alike.
  virtual void NoteBattleAction(int32_t /*kind*/, int32_t /*a*/, int32_t /*b*/) {}
  // A shot of an attack has been rolled: its victim, the hit roll (0..39) and 1 for a hit.
  virtual void NoteBattleShot(int32_t /*victim*/, int32_t /*roll*/, int32_t /*hit*/) {}
};

// The installed host; never null.
RulesHost& RulesHooks();
// Installs a host (not owned); null restores the default one.
void SetRulesHost(RulesHost* host);
