// The engine's one door to the layers above it: the rows of the start-up table, the screen
// modes' enter and leave, what the checkpoint polls, and what the window toolkit and the redraw
// ask of the map screen, the advisor and the sound layer go through the host installed here.
// The default host does nothing and answers as a program without those layers, so the engine
// runs alone in tests and tools.
#pragma once
#include <cstdint>

struct SubsystemEntry;

class EngineHost {
 public:
  virtual ~EngineHost() = default;

  // The start-up table: the program's rows and their number; none without a program.
  virtual const SubsystemEntry* StartupRows(int* count) {
    *count = 0;
    return nullptr;
  }

  // The frame step.
  // Leaves or enters a screen mode (1..5); the argument goes to the mode's enter.
  virtual void LeaveGameMode(int32_t /*mode*/) {}
  virtual void EnterGameMode(int32_t /*mode*/, int32_t /*argument*/) {}
  // What the checkpoint runs after the sound timer, in this order: the network's receiving and
  // sending, then the sound layer's channel update.
  virtual void PollNetwork() {}
  virtual void UpdateSound() {}
};

// The installed host; never null.
EngineHost& EngineHooks();
// Installs a host (not owned); null restores the default one.
void SetEngineHost(EngineHost* host);
