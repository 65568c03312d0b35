// The engine's one door to the layers above it: the rows of the start-up table, the screen
// modes' enter and leave, what the checkpoint polls, and what the window toolkit and the redraw
// ask of the map screen, the advisor and the sound layer go through the host installed here.
// The default host does nothing and answers as a program without those layers, so the engine
// runs alone in tests and tools.
#pragma once
#include <cstdint>

#include "engine/surface.h"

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

  // The options store.
  // Nonzero when the map screen's animation sprites are loaded; "Animations" is refused on the
  // map screen while they are not.
  virtual int32_t MapAnimSpritesLoaded() { return 0; }
  // Tells the sound layer that "Sound" was set.
  virtual void SoundOptionChanged() {}

  // The window toolkit and the map screen.
  // Nonzero while the map screen drags a selection or units, and while its next click is to
  // choose a place: the windows then leave the mouse to it.
  virtual int32_t MapDragging() { return 0; }
  virtual int32_t MapPicking() { return 0; }
  // Shows a control's help text in the map screen's tip line ("" an empty one).
  virtual void ShowMapTip(const char* /*text*/) {}
  // Scrolls the map while the pointer touches a screen edge; called on the map screen for every
  // mouse event the windows took.
  virtual void MapEdgeScroll(int32_t /*kind*/, int32_t /*point*/, int32_t /*buttons*/) {}
  // Shows the advisor's text on a topic, whether seen before or not (a right click on a
  // control).
  virtual void ShowForcedAdvice(int32_t /*topic*/) {}

  // The redraw and the map view.
  // Projects a display object's world position to the screen; in place. Without a map view a
  // position is a screen position.
  virtual void MapWorldToScreen(int16_t* /*x*/, int16_t* /*y*/) {}
  // Draws the terrain into a surface: the whole screen (rect null) or a rectangle.
  virtual void MapRedrawRect(int /*surface*/, const Rect* /*rect*/) {}
  // Draws the terrain of a rectangle of cells, clipped; returns the screen area drawn, or null.
  virtual const Rect* MapDrawRegion(int /*surface*/, const Rect* /*clip*/, const Rect* /*cells*/) {
    return nullptr;
  }
};

// The installed host; never null.
EngineHost& EngineHooks();
// Installs a host (not owned); null restores the default one.
void SetEngineHost(EngineHost* host);
