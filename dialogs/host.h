// The dialogs' one door to the layers above them: what a dialog asks of the map screen
// (scrolling, the tip line, highlights, the placement click, the minimap, the map's sounds), of
// the computer players and of the program's windows goes through the host installed here. The
// default host does nothing and answers as a program without a map screen or computer players,
// so the dialogs run alone in tests and tools.
#pragma once
#include <cstdint>

class Colony;
class Thing;
struct DisplayObject;
using ThingId = int32_t;

class DialogsHost {
 public:
  virtual ~DialogsHost() = default;

  // The map screen.
  // Scrolls the map view so that the world point lands at the screen centre.
  virtual void MapScrollToPoint(int32_t /*worldX*/, int32_t /*worldY*/) {}
  // Turns a screen point into the world point under it.
  virtual void MapScreenToWorld(int32_t* /*x*/, int32_t* /*y*/) {}
  // The map display object that shows the thing; null when there is none.
  virtual DisplayObject* FindThingObject(ThingId /*id*/) { return nullptr; }
  // Asks the map view to look for things that need map objects on its next frame.
  virtual void RequestMapObjectScan() {}
  // Shows a text in the map screen's tip line.
  virtual void ShowMapTip(const char* /*text*/) {}
  // Marks a thing as highlighted on the map (on nonzero) or takes the mark away.
  virtual void SetThingHighlight(Thing* /*thing*/, int32_t /*on*/) {}
  // Arms the map's target click: the next left press on the map places a building of the type
  // (0 a colony), or a unit of that class when unitPlacement is set.
  virtual void ArmMapPlacement(int32_t /*type*/, int32_t /*unitPlacement*/) {}
  // Takes back an armed target click.
  virtual void DisarmTargetClick() {}
  // Opens the minimap window when it is not open and fits its frame to the view.
  virtual void OpenMinimapWindow() {}
  // Starts (on nonzero) or fades out one of the map's named sound loops (media/sound_tags.h).
  virtual void PlayNamedLoop(int32_t /*tag*/, int32_t /*on*/) {}
  // Starts the looping sound of a building type; stops every building's sound.
  virtual void PlayBuildingSound(int32_t /*type*/, int32_t /*native*/) {}
  virtual void StopBuildingSounds() {}

  // The program's windows.
  // Opens the options dialog (or brings it up to date when open).
  virtual void OpenOptionsDialog() {}

  // The computer players.
  // Runs the computer's colony planning for a colony once and writes its report into text.
  virtual void RunColonyAiSteps(char* /*text*/, Colony* /*colony*/) {}
  // Lets a computer seat's explorer go on after an encounter has stopped it.
  virtual void ResumeAiExplorer(ThingId /*unitId*/) {}
};

// The installed host; never null.
DialogsHost& DialogsHooks();
// Installs a host (not owned); null restores the default one.
void SetDialogsHost(DialogsHost* host);
