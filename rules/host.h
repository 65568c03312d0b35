// The rules' one door to the layers above them: what the turn update, the command effects and the
// rules ask of the computer players, the messages and news, the map view and the game flow goes
// through the host installed here. The default host does nothing and answers as a game without
// those layers, so the rules run alone in tests and tools.
#pragma once
#include <cstdint>

class RulesHost {
 public:
  virtual ~RulesHost() = default;

  // The turn update and the command effects.

  // The rules' messages, news, map markers and names.
};

// The installed host; never null.
RulesHost& RulesHooks();
// Installs a host (not owned); null restores the default one.
void SetRulesHost(RulesHost* host);
