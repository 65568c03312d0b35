// The computer players' one door to the layers above them: what they ask of the map screen
// goes through the host installed here, and what they tell a watcher of their turns. The default
// host does nothing, so the computer players run alone in tests and tools.
#pragma once
#include <cstdint>

class AiHost {
 public:
  virtual ~AiHost() = default;

  // Asks the map view to look for things that need map objects on its next frame.
  virtual void RequestMapObjectScan() {}

  // The tactical battle.
  // Whether the battle being fought is one that two computer sides fight without the combat
  // screen.
  virtual bool IsAutoBattle() { return false; }

  // The computer turn, told as it goes so that a tool can follow the computer players' work;
  // none of these may change anything.
  // StartAiTurn and StepAiTurn were called for the seat (a step also while the seat is not
  // computer-run).
  virtual void NoteAiTurnStart(int32_t /*seat*/) {}
  virtual void NoteAiTurnStep(int32_t /*seat*/) {}
  // The stuck test let planning go on past a unit that kept its cell.
  virtual void NoteStuckUnit() {}
  // The seat's turn ends: its state is queued and its goals and node trees are still there.
  virtual void NoteAiTurnEnd(int32_t /*seat*/) {}
};

// The installed host; never null.
AiHost& AiHooks();
// Installs a host (not owned); null restores the default one.
void SetAiHost(AiHost* host);
