// The model's one door to the rest of the program. The model never draws: what it asks of the
// screen (unit list entries, the object-information window, map display objects, advice, map
// scrolling) and the game-flow state it reads (the playing seat, turn processing, the scenario
// editor) go through the host installed here. The default host does nothing and answers as a
// machine on which no seat plays, so the model runs headless in tests and tools.
// The effects of the command kinds that belong to the higher layers are put into the command
// table's rows at start-up (model/command_table.h).
#pragma once
#include <cstdint>

class Thing;
using ThingId = int32_t;

class ModelHost {
 public:
  virtual ~ModelHost() = default;

  // Interface calls.
  // rebuild nonzero: the status panel's unit list must be rebuilt; 0: the thing's entry must
  // follow its selection.
  virtual void RefreshUnitListEntry(Thing* /*thing*/, int32_t /*rebuild*/) {}
  // Sends a message without payload to the map display object that shows the thing, when
  // there is one.
  virtual void SendThingObjectMessage(ThingId /*id*/, int32_t /*message*/) {}
  // Closes the object-information window when one is open.
  virtual void CloseObjectInfoWindow() {}
  // Opens the advisor window for a topic. Without an advisor the request still consumes the
  // forced-advice flag, as the advisor does.
  virtual void ShowAdvice(int32_t topic);
  // Scrolls the map view so that the world point lands at the screen centre.
  virtual void MapScrollToPoint(int32_t /*worldX*/, int32_t /*worldY*/) {}
  // Asks the map screen's control bar to look again for an own unit awaiting orders.
  virtual void RequestNextUnitCheck() {}
  // Asks the map view to give new buildings their map objects on its next frame.
  virtual void RequestBuildingObjects() {}
  // The map view's zoom level and the world point under the centre of the map screen.
  virtual int32_t GetMapZoomLevel() { return 0; }
  virtual void GetMapViewCentre(int32_t* worldX, int32_t* worldY) { *worldX = *worldY = 0; }
  // The seconds of turn time the playing seat has used this turn.
  virtual int32_t TurnSecondsUsed() { return 0; }

  // A building's footprint (cells, top-left and size) has just become seen: its map object and
  // the screen-fixed objects are redrawn.
  virtual void RefreshRevealedBuilding(ThingId /*building*/, int32_t /*cellX*/, int32_t /*cellY*/,
                                       int32_t /*width*/, int32_t /*height*/) {}
  // Game-flow state.
  // The seat whose turn or view is active on this machine; -1 while none.
  virtual int32_t GetCurrentPlayer() { return -1; }
  // The stored playing seat: -1 while none, also while a turn is processed or a new game made.
  // The queue takes records of any seat while it is -1 and only the seat's own otherwise.
  virtual int32_t GetPlayingSeat() { return GetCurrentPlayer(); }
  // Nonzero while turn processing replays and updates a turn.
  virtual int32_t GetProcessState() { return 0; }
  // Nonzero while the scenario editor is active.
  virtual int32_t IsScenarioEditMode() { return 0; }
  // The building level chosen in the scenario editor's palette; a building placed while the
  // editor is active starts at it.
  virtual int32_t GetEditorBuildingLevel() { return 0; }
  // Nonzero when the seat is played by the computer: its record's type says so, or its name
  // begins "Sys." (a seat handed to the computer). The default reads the seat record.
  virtual int32_t IsComputerPlayer(int32_t seat);
};

// The installed host; never null.
ModelHost& Host();
// Installs a host (not owned); null restores the default one.
void SetModelHost(ModelHost* host);

// The game-flow state that the model reads whichever interface host is installed. The program
// installs it apart from the interface host, which the map view and tests replace with their own.
// The default answers as a machine on which no game is open.
class ModelFlowState {
 public:
  virtual ~ModelFlowState() = default;
  // The game type in the settings of the open game's description record; 0 with no game open.
  virtual int32_t OpenGameType() { return 0; }
};

// The installed flow state; never null.
ModelFlowState& FlowState();
// Installs a flow state (not owned); null restores the default one.
void SetModelFlowState(ModelFlowState* state);
