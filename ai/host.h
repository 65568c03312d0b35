// The computer players' one door to the layers above them: what they ask of the map screen
// goes through the host installed here. The default host does nothing, so the computer players
// run alone in tests and tools.
#pragma once

class AiHost {
 public:
  virtual ~AiHost() = default;

  // Asks the map view to look for things that need map objects on its next frame.
  virtual void RequestMapObjectScan() {}

  // The tactical battle.
  // Whether the battle being fought is one that two computer sides fight without the combat
  // screen.
  virtual bool IsAutoBattle() { return false; }
};

// The installed host; never null.
AiHost& AiHooks();
// Installs a host (not owned); null restores the default one.
void SetAiHost(AiHost* host);
