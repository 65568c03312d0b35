// The windows that a click on a map object opens at the right edge of the screen: the unit
// window for the playing seat's units, a short information window for foreign units,
// buildings and native things, and (dialogs/building_panel.h) the building panel. They share
// one window pointer, so at most one of them is open. Also the advice topic of every map
// object.
#pragma once
#include <cstdint>
#include <string>

#include "engine/compose.h"

class Thing;
class Unit;
class Window;
using ThingId = int32_t;

constexpr int32_t kUnitWindowId = 23040;
constexpr int32_t kInfoWindowId = 23041;
constexpr int32_t kUnitNameFieldId = 901;
constexpr int32_t kFortifyButtonId = 60171;
constexpr int32_t kUnloadButtonId = 60172;
constexpr int32_t kFoundColonyButtonId = 60173;
constexpr int32_t kUnitWindowWidth = 170;
constexpr int32_t kInfoWindowWidth = 200;

// The advice topic of a map object, or -1; a topic is also shown through the advisor.
int32_t ObjectAdviceTopic(Thing* thing);
// The information window for a thing the playing seat does not own. 0.
int32_t ShowObjectInfo(Thing* thing);
// The unit window for one unit, or with null for the selected units (a count only when there
// are several). A unit of another seat gets the information window instead.
void OpenUnitWindow(Thing* unit);
// Called whenever an entry of the status panel's unit list changes.
void MarkUnitListChanged();
// The first unit in the thing list whose container is the id (its id through outId), or null
// and -1.
Unit* FirstUnitInside(ThingId containerId, ThingId* outId);
// The unit the unit window shows (-1 when none); the orders read it.
ThingId UnitWindowUnitId();
void SetUnitWindowUnitId(ThingId id);

// The shared pointer: its window (null when none is open), the slot a new window of the
// group is tracked in, and closing whatever it holds.
Window* ObjectWindow();
Window** ObjectWindowSlot();
void CloseObjectWindow();
// Closes the window of the shared pointer only when it is an information window.
void CloseObjectInfoWindow();
// The building panel tells the group that it now holds the shared pointer.
void NoteObjectPanelOpened();

// The saved position of the unit window and the last unit it showed, for the tests.
struct UnitWindowMemory {
  ThingId lastUnit;
  int16_t x, y;
};
UnitWindowMemory GetUnitWindowMemory();
// Helpers the object windows share: a line composed into a string, and a window's new
// height. The line goes through the checked composition (engine/compose.h), since its format
// is often a language-file text: a conversion without a fitting argument prints 0 or nothing.
constexpr int32_t kDialogFormatSize = 512;  // the longest line, terminator included
template <typename... A>
std::string DialogFormat(const char* format, A... args) {
  char line[kDialogFormatSize];
  xsprintf(line, format, args...);
  return line;
}
void SetWindowHeight(Window* window, int32_t height);

// Back to the state of a fresh program.
void ResetObjectWindows();
