// The map view's one door to the program above it: what the map screen and the combat screen
// ask of the program's windows and screens goes through the host installed here. The default
// host does nothing, so the map view runs alone in tests and tools.
#pragma once
#include <cstdint>

class MapviewHost {
 public:
  virtual ~MapviewHost() = default;

  // The program's windows.
  // Opens the options dialog (or brings it up to date when open).
  virtual void OpenOptionsDialog() {}
  // Starts the scrolling credits over the map screen of a finished game.
  virtual void LoadCredits() {}

  // The map's unit pass begins (once a map-screen frame, and once a step of a computer seat's
  // turn while the turn is processed): a watcher of the computer players can count their work.
  virtual void NoteUnitPass() {}
};

// The installed host; never null.
MapviewHost& MapviewHooks();
// Installs a host (not owned); null restores the default one.
void SetMapviewHost(MapviewHost* host);
