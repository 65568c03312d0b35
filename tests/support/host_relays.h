// Hosts that pass every call on to the host installed before them, so that a test or a tool can
// watch a notification while the program's hooks go on answering everything else. A relay
// installs itself when made and puts the earlier host back when it goes; derive from it and
// override what you watch (calling the relay's member keeps the earlier host's answer).
// A member added to a layer's host must be passed on here too (HostRelays.PassOnEveryMember).
#pragma once
#include <cstdint>

#include "ai/host.h"
#include "dialogs/host.h"
#include "flow/host.h"
#include "mapview/host.h"
#include "rules/host.h"

// Forwards each RulesHost call to the host that RulesHooks() returned when the relay was made.
// While the relay lives it is the installed rules host, and its destructor installs that earlier
// host again. Relays must therefore end in the reverse order of their making; otherwise a later
// relay would still forward to one already destroyed.
class RulesHostRelay : public RulesHost {
 public:
  // next_ binds before SetRulesHost runs, so it holds the earlier host and not this relay. That
  // earlier host must outlive the relay, since only a reference to it is kept.
  RulesHostRelay() : next_(RulesHooks()) { SetRulesHost(this); }
  ~RulesHostRelay() override { SetRulesHost(&next_); }
  // A copy would never be installed, yet its destructor would install the earlier host once more
  // over whatever is current.
  RulesHostRelay(const RulesHostRelay&) = delete;
  RulesHostRelay& operator=(const RulesHostRelay&) = delete;

  // Each member only forwards. A watcher overrides one, does its own work and calls this member to
  // keep the earlier host's behaviour.
  void RunDiplomacyAi(int32_t seat) override { next_.RunDiplomacyAi(seat); }
  void RunColonyPlanning(Colony* colony) override { next_.RunColonyPlanning(colony); }
  void RefreshMapMarkers() override { next_.RefreshMapMarkers(); }
  void AnnounceScenarioShips(int32_t seat) override { next_.AnnounceScenarioShips(seat); }
  void PlaceScenarioShips(int32_t seat, int32_t turn) override { next_.PlaceScenarioShips(seat, turn); }
  void RevealDisc(int32_t seat, int32_t radius, int32_t cellX, int32_t cellY) override {
    next_.RevealDisc(seat, radius, cellX, cellY);
  }
  void PostContractMessages() override { next_.PostContractMessages(); }
  void RegisterMessageBuilders() override { next_.RegisterMessageBuilders(); }
  // Returns the earlier host's result unchanged, so code above sees the same value it would see
  // without the relay.
  int32_t ReadMessageListsWithin(int32_t handle, int32_t limit) override {
    return next_.ReadMessageListsWithin(handle, limit);
  }
  void ShowSiteDiscovery(int32_t siteIndex, int32_t x, int32_t y) override {
    next_.ShowSiteDiscovery(siteIndex, x, y);
  }
  void NameSiteForAi(int32_t seat, int32_t siteIndex) override { next_.NameSiteForAi(seat, siteIndex); }
  void OpenEncounterWindow(ThingId unitId, ThingId placeId) override {
    next_.OpenEncounterWindow(unitId, placeId);
  }
  void ShowNativeGreeting(ThingId unitId) override { next_.ShowNativeGreeting(unitId); }
  void RedrawBattle() override { next_.RedrawBattle(); }
  void RefreshBattleControls() override { next_.RefreshBattleControls(); }
  // The buffer pointer and length reach the earlier host as given; the relay keeps no copy and
  // reads nothing from it.
  void SendBattleMessage(int32_t node, uint32_t type, const void* data, int32_t length) override {
    next_.SendBattleMessage(node, type, data, length);
  }
  void NoteBattleAction(int32_t kind, int32_t a, int32_t b) override { next_.NoteBattleAction(kind, a, b); }
  void NoteBattleShot(int32_t victim, int32_t roll, int32_t hit) override {
    next_.NoteBattleShot(victim, roll, hit);
  }

 private:
  RulesHost& next_;
};

// Same pattern as the rules relay, on the dialogs layer's host: it installs itself when built,
// reinstalls the earlier host when destroyed and must end in reverse order of making.
class DialogsHostRelay : public DialogsHost {
 public:
  DialogsHostRelay() : next_(DialogsHooks()) { SetDialogsHost(this); }
  ~DialogsHostRelay() override { SetDialogsHost(&next_); }
  DialogsHostRelay(const DialogsHostRelay&) = delete;
  DialogsHostRelay& operator=(const DialogsHostRelay&) = delete;

  void MapScrollToPoint(int32_t worldX, int32_t worldY) override { next_.MapScrollToPoint(worldX, worldY); }
  // The pointers reach the earlier host as given, so whatever it writes through them is what the
  // caller gets back.
  void MapScreenToWorld(int32_t* x, int32_t* y) override { next_.MapScreenToWorld(x, y); }
  DisplayObject* FindThingObject(ThingId id) override { return next_.FindThingObject(id); }
  void RequestMapObjectScan() override { next_.RequestMapObjectScan(); }
  void ShowMapTip(const char* text) override { next_.ShowMapTip(text); }
  void SetThingHighlight(Thing* thing, int32_t on) override { next_.SetThingHighlight(thing, on); }
  void ArmMapPlacement(int32_t type, int32_t unitPlacement) override { next_.ArmMapPlacement(type, unitPlacement); }
  void DisarmTargetClick() override { next_.DisarmTargetClick(); }
  void OpenMinimapWindow() override { next_.OpenMinimapWindow(); }
  void PlayNamedLoop(int32_t tag, int32_t on) override { next_.PlayNamedLoop(tag, on); }
  void PlayBuildingSound(int32_t type, int32_t native) override { next_.PlayBuildingSound(type, native); }
  void StopBuildingSounds() override { next_.StopBuildingSounds(); }
  void OpenOptionsDialog() override { next_.OpenOptionsDialog(); }
  void RunColonyAiSteps(char* text, Colony* colony) override { next_.RunColonyAiSteps(text, colony); }
  void ResumeAiExplorer(ThingId unitId) override { next_.ResumeAiExplorer(unitId); }

 private:
  DialogsHost& next_;
};

// The map view layer's relay. Its OpenOptionsDialog is a separate member from the dialogs host's,
// so watching one does not catch calls to the other.
class MapviewHostRelay : public MapviewHost {
 public:
  MapviewHostRelay() : next_(MapviewHooks()) { SetMapviewHost(this); }
  ~MapviewHostRelay() override { SetMapviewHost(&next_); }
  MapviewHostRelay(const MapviewHostRelay&) = delete;
  MapviewHostRelay& operator=(const MapviewHostRelay&) = delete;

  void OpenOptionsDialog() override { next_.OpenOptionsDialog(); }
  void LoadCredits() override { next_.LoadCredits(); }
  void NoteUnitPass() override { next_.NoteUnitPass(); }

 private:
  MapviewHost& next_;
};

// The AI layer's relay. AiTurnCounter below builds on it to count notifications.
class AiHostRelay : public AiHost {
 public:
  AiHostRelay() : next_(AiHooks()) { SetAiHost(this); }
  ~AiHostRelay() override { SetAiHost(&next_); }
  AiHostRelay(const AiHostRelay&) = delete;
  AiHostRelay& operator=(const AiHostRelay&) = delete;

  void RequestMapObjectScan() override { next_.RequestMapObjectScan(); }
  // The earlier host's answer is passed back unchanged, so a relay alone never changes whether
  // battles run automatically.
  bool IsAutoBattle() override { return next_.IsAutoBattle(); }
  void NoteAiTurnStart(int32_t seat) override { next_.NoteAiTurnStart(seat); }
  void NoteAiTurnStep(int32_t seat) override { next_.NoteAiTurnStep(seat); }
  void NoteStuckUnit() override { next_.NoteStuckUnit(); }
  void NoteAiTurnEnd(int32_t seat) override { next_.NoteAiTurnEnd(seat); }

 private:
  AiHost& next_;
};

// The flow layer's relay, with the widest host. Its members fall into message lists, AI state, map
// steps and battles, setup screens and network messages, and serial and modem link display.
class FlowHostRelay : public FlowHost {
 public:
  FlowHostRelay() : next_(FlowHooks()) { SetFlowHost(this); }
  ~FlowHostRelay() override { SetFlowHost(&next_); }
  FlowHostRelay(const FlowHostRelay&) = delete;
  FlowHostRelay& operator=(const FlowHostRelay&) = delete;

  void ClearTurnMessages() override { next_.ClearTurnMessages(); }
  void ClearAllMessages() override { next_.ClearAllMessages(); }
  void UpdateNewsState() override { next_.UpdateNewsState(); }
  int32_t IsNewsWindowOpen() override { return next_.IsNewsWindowOpen(); }
  void OpenYearNews() override { next_.OpenYearNews(); }
  int32_t WriteMessageLists(int32_t handle) override { return next_.WriteMessageLists(handle); }
  int32_t ReadMessageLists(int32_t handle) override { return next_.ReadMessageLists(handle); }

  void InitAi() override { next_.InitAi(); }
  void LoadAiStateForPlayer(int32_t seat) override { next_.LoadAiStateForPlayer(seat); }
  void StartAiTurn(int32_t seat) override { next_.StartAiTurn(seat); }
  void EndAiTurnCleanup(int32_t seat) override { next_.EndAiTurnCleanup(seat); }
  int32_t AiTurnState() override { return next_.AiTurnState(); }
  int32_t WriteAiState(int32_t handle) override { return next_.WriteAiState(handle); }
  int32_t ReadAiState(int32_t handle) override { return next_.ReadAiState(handle); }

  int32_t MapStepUnits(int32_t animate) override { return next_.MapStepUnits(animate); }
  int32_t BeginBattle(int32_t index) override { return next_.BeginBattle(index); }
  int32_t AdvanceBattle() override { return next_.AdvanceBattle(); }
  void EndBattle() override { next_.EndBattle(); }

  // Both window pointers come from the earlier host unchanged; the relay owns no window.
  Window* GotoSetupScreen(int32_t screen) override { return next_.GotoSetupScreen(screen); }
  Window* CurrentSetupWindow() override { return next_.CurrentSetupWindow(); }
  void RequestSetupReopen() override { next_.RequestSetupReopen(); }
  void RequestRejoinGame() override { next_.RequestRejoinGame(); }
  // NetMessageTableRelay overrides this to hand out its own table in place of the earlier host's.
  const NetMessageHandler* NetMessageTable() override { return next_.NetMessageTable(); }
  void MeetingRoomNodeLeft(int32_t node) override { next_.MeetingRoomNodeLeft(node); }

  void OpenSerialDialog() override { next_.OpenSerialDialog(); }
  void OpenModemDialog() override { next_.OpenModemDialog(); }
  void ShowLinkStatus(StringId id) override { next_.ShowLinkStatus(id); }
  void ShowLinkSecondsLeft(int32_t seconds) override { next_.ShowLinkSecondsLeft(seconds); }
  void SetLinkControls(int enabled) override { next_.SetLinkControls(enabled); }

 private:
  FlowHost& next_;
};

// Runs the application messages through the given table (26 rows, not owned) while it lives.
class NetMessageTableRelay : public FlowHostRelay {
 public:
  // The FlowHostRelay base constructor runs first and installs this object as the flow host. From
  // then until its destructor, only NetMessageTable answers differently; every other flow call
  // still reaches the earlier host.
  explicit NetMessageTableRelay(const NetMessageHandler* table) : table_(table) {}
  // The earlier host is not asked at all here. A null table_ is handed to the caller as it is.
  const NetMessageHandler* NetMessageTable() override { return table_; }

 private:
  const NetMessageHandler* table_;
};

// Counts the computer turns' starts and steps and the stuck units let go, while it lives.
class AiTurnCounter : public AiHostRelay {
 public:
  // Each note is counted first and then forwarded, so the earlier host still sees every one.
  // NoteAiTurnEnd is not overridden and is only forwarded.
  void NoteAiTurnStart(int32_t seat) override {
    ++starts;
    AiHostRelay::NoteAiTurnStart(seat);
  }
  void NoteAiTurnStep(int32_t seat) override {
    ++steps;
    AiHostRelay::NoteAiTurnStep(seat);
  }
  void NoteStuckUnit() override {
    ++stuck;
    AiHostRelay::NoteStuckUnit();
  }
  // Public so that a test reads them directly. A new counter starts at zero, so it measures only
  // the notes that arrive while it is installed.
  int64_t starts = 0;
  int64_t steps = 0;
  int64_t stuck = 0;
};
