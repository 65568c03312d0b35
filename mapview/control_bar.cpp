/*
 * Builds and updates the map screen's control bar and turn clock, and runs the searches for the
 * playing seat's next unit or colony. BuildControlBar lays the buttons left to right, each
 * overlapping the last by two pixels, then right-aligns the bar at x 640 and sets the zoom
 * buttons' state. The clock counts ticks from StartTurnClock on top of the seat's stored seconds,
 * and UpdateTurnClock rewrites its label only when the whole-second count changes. The function
 * keys share one search cursor through SelectNextUnit, while the next-unit button keeps its own
 * last id in its user field, which NextUnitCheck, the bar window's callback, revisits once a check
 * has been requested.
 */
#include "mapview/control_bar.h"

#include "dialogs/build_menu.h"
#include "dialogs/building_panel.h"
#include "dialogs/object_windows.h"
#include "dialogs/advisor.h"
#include "dialogs/diplomacy_dialog.h"
#include "dialogs/map_events.h"
#include "dialogs/panel_selection.h"
#include "dialogs/status_panel.h"
#include "dialogs/unit_list.h"
#include "dialogs/turn_menu.h"
#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/surface.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "flow/turn_process.h"
#include "flow/scores.h"
#include "flow/turn_files.h"
#include "mapview/map_input.h"
#include "mapview/map_screen.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "model/game_settings.h"
#include "model/building.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/seat_checks.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "model/unit_commands.h"

namespace {
constexpr int kBarX = 540, kBarY = 15, kBarHeight = 15;
constexpr int kBarColour = 215;
constexpr int kButtonStyle = 11, kButtonColour = 239, kButtonHeight = 15;
constexpr int kBarAdvice = 316;
constexpr int kClockWidth = 78;  // the timed bar fills the screen's width, no more
constexpr int kClockFaceColour = 211;  // the face of an enabled button
constexpr int kNextUnitAdvice = 175;

// Tick at which the clock started; 0 means stopped, which is why StartTurnClock stores a Now() of
// 0 as 1.
uint32_t gClockStart = 0;
// Seconds last written to the clock label, -1 before the first update.
int32_t gClockShown = -1;
// Shared cursor of SelectNextUnit: the last id it found, -1 to search from the start of the list.
int32_t gSharedCursor = -1;
// Set by RequestNextUnitCheck only while the map draws; NextUnitCheck does nothing until it is
// set.
bool gCheckRequested = false;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }
bool Editor() { return Host().IsScenarioEditMode() != 0; }
// True for a scenario value below 1 or above 5, e.g. 0 or 6 but not 3; only then is the clock
// label built and updated.
bool ClockTemplate() {
  const int32_t t = LiveSettings().scenario;
  return t < 1 || t > 5;
}

// Adds a button at *x and advances *x by width - 2, so neighbouring buttons share a two-pixel
// edge; e.g. a 90-wide button at 0 moves x to 88.
Button* AddBarButton(Window* bar, int* x, StringId text, int width, ButtonFn action, int32_t user,
                     int advice) {
  Button* b = WinAddButton(bar, GetString(text), kButtonStyle, kButtonColour, *x, 0, width,
                           kButtonHeight, action, user);
  b->adviceTopic = advice;
  *x += width - 2;
  return b;
}

int32_t OnTurnMenu(Button* button, int32_t user) {
  TurnMenuAction(button, user);
  return 0;
}
int32_t OnUnitList(Button*, int32_t) {
  ShowObjectUnitList();
  return 0;
}
int32_t OnScores(Button*, int32_t) {
  OnScoreButton();
  return 0;
}
int32_t OnEditorPlayers(Button*, int32_t) {
  OpenEditorPlayerChoice();
  return 0;
}
int32_t OnEditorPalette(Button*, int32_t) {
  OpenEditorPlacePalette();
  return 0;
}

// Scans the whole thing list for a unit of the playing seat whose class is not 0.
bool OwnsUnitOfClassOtherThan0() {
  const int32_t seat = PlayingSeat();
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindUnit && t->owner == seat && static_cast<Unit*>(t)->unitClass != 0) return true;
  }
  return false;
}

// Makes the unit the one selected, centred and shown in the unit window.
void FocusUnit(Thing* unit) {
  DeselectAll(0);
  SetSelected(unit, 1);
  CenterMapOnObject(unit);
  SetUnitWindowUnitId(unit->GetId());
  OpenUnitWindow(unit);
}

Window* Bar() { return WinFindWindow(kControlBarId); }
}  // namespace

// The next-unit button is given no id, so it is recognised by its label text and its action
// together.
Button* NextUnitButton() {
  Window* bar = Bar();
  if (!bar) return nullptr;
  for (WindowObject* c = bar->firstChild; c; c = c->nextSibling) {
    auto* b = dynamic_cast<Button*>(c);
    if (b && b->label == GetString(MakeStringId("Map0")) && b->action == OnNextUnitButton) return b;
  }
  return nullptr;
}

void BuildControlBar() {
  // The bar starts 100 wide and gets its real rect once the buttons are laid; NextUnitCheck is its
  // window callback.
  Window* bar = WinNewWindow(kBarX, kBarY, 100, kBarHeight, kBarColour, 0, NextUnitCheck);
  bar->id = kControlBarId;
  bar->draggable = 0;
  bar->tabGroup = 0;
  bar->adviceTopic = kBarAdvice;
  // A finished game disables the list, diplomacy, tutor and next-unit buttons but still adds them,
  // so the bar's width is the same.
  const bool over = IsGameOver() != 0;
  int x = 0;
  if (Editor()) {
    AddBarButton(bar, &x, MakeStringId("Sn07"), 90, OnEditorPlayers, 0, 503);
    AddBarButton(bar, &x, MakeStringId("Sn09"), 70, OnEditorPalette, 2, 504);
    AddBarButton(bar, &x, MakeStringId("MC43"), 90, OnEditorSaveButton, 0, 505);
  } else {
    AddBarButton(bar, &x, MakeStringId("MC42"), 90, OnTurnMenu, 2, 315);
    if (ClockTemplate() && LiveSettings().timerBonus != 0) {
      // The clock stands on a sunken face of the buttons' colour: its dark text would be hard
      // to read on the bar's own checker. Once the game is over the face stays, empty, so that
      // the bar keeps its width.
      WinAddBox(bar, Rect{int16_t(x + 1), 0, int16_t(x + kClockWidth - 3), kBarHeight}, kClockFaceColour,
                kBoxDraw | kBoxBevel | kBoxSunkenOrFilled);
      Label* clock = WinAddLabel(bar, "", kButtonStyle, kButtonColour, x, 2, kClockWidth);
      clock->id = kTurnClockLabelId;
      // The clock takes its width minus the shared edge, as a button does.
      x += kClockWidth - 2;
    }
    AddBarButton(bar, &x, MakeStringId("MC44"), 100, OnUnitList, -1, 60)->SetEnabled(!over);
    AddBarButton(bar, &x, MakeStringId("MC45"), 100, OnDiplomacyButton, 0, 61)->SetEnabled(!over);
    AddBarButton(bar, &x, MakeStringId("MC47"), 100, OnScores, 1, 63);
    // The Tutorial has no clock: its Tutor button takes the clock's width, and the bar the screen's.
    if (LiveSettings().scenario == 1)
      AddBarButton(bar, &x, MakeStringId("Map4"), kClockWidth, OnTutorialButton, 1, 157)->SetEnabled(!over);
    Button* next = AddBarButton(bar, &x, MakeStringId("Map0"), 60, OnNextUnitButton, -1, 35);
    bool enabled = !over;
    // Once advice 0 has been seen the button starts enabled only if the seat owns a unit of a
    // class other than 0; before that any running game enables it.
    if (enabled && IsAdviceSeen(0)) enabled = OwnsUnitOfClassOtherThan0();
    next->SetEnabled(enabled);
  }
  // The zoom buttons carry ids so UpdateZoomButtons can find them; both call OnZoomButton, which
  // tells them apart by user 0 (in) and 1 (out).
  AddBarButton(bar, &x, MakeStringId("Map1"), 30, OnZoomButton, 0, 122)->id = kZoomInButtonId;
  AddBarButton(bar, &x, MakeStringId("Map2"), 30, OnZoomButton, 1, 122)->id = kZoomOutButtonId;
  if (!Editor()) AddBarButton(bar, &x, MakeStringId("Map3"), 70, OnStatusButton, 1, 105);
  // x now holds the bar's total width, and the bar is moved to end at 640; e.g. a width of 500
  // puts its left edge at 140.
  bar->SetRect(Rect{int16_t(640 - x), bar->rect.y1, 640, bar->rect.y2});
  SetTopEdgeLimit(640);
  UpdateZoomButtons();
}

void UpdateZoomButtons() {
  Window* bar = Bar();
  if (!bar) return;
  const int zoom = MapZoomLevel();
  for (WindowObject* c = bar->firstChild; c; c = c->nextSibling) {
    // Zoom in stays enabled up to level 7, or 8 with high detail; zoom out down to level 1.
    if (c->id == kZoomInButtonId) c->SetEnabled(zoom < (MapHighDetail() ? 8 : 7));
    if (c->id == kZoomOutButtonId) c->SetEnabled(zoom > 1);
  }
}

int32_t OnZoomButton(Button*, int32_t user) {
  MapScrollCommand(user == 0 ? kScrollZoomIn : kScrollZoomOut, 0);
  ShowEventAdvice(36, 0);
  return 0;
}
int32_t OnStatusButton(Button*, int32_t) {
  OpenStatusPanel();
  return 0;
}
int32_t OnTutorialButton(Button*, int32_t) {
  gForcedAdvice = 1;
  LocalPlayerTurnChecks();
  return 0;
}
int32_t OnDiplomacyButton(Button*, int32_t) {
  DipOpenDialog();
  return 0;
}
int32_t OnEditorSaveButton(Button*, int32_t) {
  // Saves first, then suspends through the turn menu's action with no button.
  SaveGame();
  TurnMenuAction(nullptr, kTurnSuspend);
  return 0;
}

void StopTurnClock() { gClockStart = 0; }
void StartTurnClock() {
  // Only a stopped clock starts, so a second call keeps the first start tick.
  if (gClockStart == 0) gClockStart = Now() ? Now() : 1;
}
int32_t IsTurnClockRunning() { return gClockStart != 0; }

int32_t TurnSecondsUsed() {
  int32_t used = GetSeatTurnSeconds(PlayingSeat());
  // Adds the running span in whole seconds; e.g. 3500 ticks at 1000 per second adds 3.
  if (gClockStart) used += int32_t((Now() - gClockStart) / TicksPerSecond());
  return used;
}

void UpdateTurnClock() {
  // While stopped, outside the clock scenarios or after the game ends, the label keeps its last
  // text.
  if (!gClockStart || !ClockTemplate() || IsGameOver()) return;
  const int32_t used = TurnSecondsUsed();
  // Whole seconds are compared, so the label is rebuilt at most once a second.
  if (used == gClockShown) return;
  // Recorded before the label lookup, so with no bar or label the same second is not looked up
  // again.
  gClockShown = used;
  Window* bar = Bar();
  if (!bar) return;
  Label* label = nullptr;
  for (WindowObject* c = bar->firstChild; c; c = c->nextSibling)
    if (c->id == kTurnClockLabelId) label = dynamic_cast<Label*>(c);
  if (!label) return;
  // Remaining seconds of the average turn, shown after integer division by the timer bonus's
  // divisor; e.g. 600 - 150 = 450 with a divisor of 60 shows 7. A divisor of 0 shows 0.
  const int32_t remaining = GetAverageTurnTime() - used;
  const int32_t d = GetTurnTimeDivisor(LiveSettings().timerBonus);
  const int32_t shown = d ? remaining / d : 0;
  char text[80];
  xsprintf(text, GetString(MakeStringId("MST2")), shown);
  WinSetLabelText(label, text);
  // Turns to the late colour once the time is overspent, that is, remaining below 0.
  label->colour = remaining < 0 ? kTurnClockLateColour : kButtonColour;
  label->dirty = 1;
}

namespace {
// The first thing of the list after the id (-1: from the start) that matches, wrapping once
// to the start; -1 when none.
template <class Match>
int32_t NextInList(int32_t after, Match match) {
  // The first pass starts after the id, the second from the list's start; with after -1 only one
  // pass runs. The id itself can be returned on the second pass, e.g. when it is the only match.
  for (int pass = 0; pass < 2; ++pass) {
    bool skipping = after != -1;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      // If the id is not in the list, the first pass skips every entry and the second searches
      // from the start.
      if (skipping) {
        if (e.id == after) skipping = false;
        continue;
      }
      if (e.thing && match(e.thing)) return e.id;
    }
    if (after == -1) break;
    after = -1;
  }
  return -1;
}
}  // namespace

int32_t NextOwnUnit(int32_t after, int32_t needMoves, int32_t unitClass) {
  const int32_t seat = PlayingSeat();
  return NextInList(after, [&](Thing* t) {
    // Units held in a container are skipped.
    if (t->kind != kKindUnit || t->owner != seat || t->container != kNoThing) return false;
    const Unit* u = static_cast<Unit*>(t);
    return (!needMoves || u->movesLeft > 0) && (unitClass == -1 || u->unitClass == unitClass);
  });
}

int32_t NextOwnColony(int32_t after) {
  const int32_t seat = PlayingSeat();
  return NextInList(after, [&](Thing* t) {
    return t->kind == kKindColony && t->owner == seat && t->container == kNoThing;
  });
}

void SelectNextUnit(int32_t what) {
  if (what == 0) {
    gSharedCursor = NextOwnColony(gSharedCursor);
    Thing* colony = FindThing(gSharedCursor);
    if (!colony) return;
    DeselectAll(0);
    CenterMapOnObject(colony);
    // A colony without a city centre is only centred, with nothing selected.
    if (Building* centre = colony->GetCityCenter()) {
      SelectedColonyId = gSharedCursor;
      SelectedBuildingId = centre->GetId();
      SetSelected(centre, 1);
      ShowSelectedBuildingPanel();
    }
    return;
  }
  // what 1..4 map to classes 6, 0, -1 (any) and 1; only what 3 needs movement points.
  static const int32_t kClass[5] = {0, 6, 0, -1, 1};
  if (what < 1 || what > 4) return;
  // The cursor is shared with the colony search, so a colony id left by what 0 makes this search
  // resume after that colony's place in the list.
  gSharedCursor = NextOwnUnit(gSharedCursor, what == 3, kClass[what]);
  if (Thing* unit = FindThing(gSharedCursor)) FocusUnit(unit);
}

int32_t NextUnitCursor() { return gSharedCursor; }
void ResetNextUnitCursor() { gSharedCursor = -1; }
void RequestNextUnitCheck() {
  // A request made while the map is not drawing is dropped.
  if (MapDrawing()) gCheckRequested = true;
}
void DropNextUnitCheck() { gCheckRequested = false; }

int32_t OnNextUnitButton(Button* button, int32_t user) {
  // The button's user holds the last unit it found (-1 at first), so repeated presses cycle
  // through the units with movement points.
  const int32_t id = NextOwnUnit(user, 1, -1);
  if (id == -1) {
    // With none left the button disables itself and keeps its old id.
    if (button) button->SetEnabled(0);
    return 0;
  }
  if (button) button->user = id;
  if (Thing* unit = FindThing(id)) FocusUnit(unit);
  return 0;
}

int NextUnitCheck(Window*, int code) {
  // The request is not cleared here, so every skipped-close call repeats the check while it
  // stands.
  if (Editor() || code != kCloseSkipped || !gCheckRequested) return 0;
  Button* button = NextUnitButton();
  if (!button) return 0;
  const int32_t last = button->user;
  // The id alone is kept: a thing the cache once named may have been destroyed since.
  Thing* t = FindThing(last);
  if (t && t->kind != kKindUnit) t = nullptr;
  int32_t found = last;
  // The last unit is kept while it exists, is a unit, has moves and is not in a container;
  // otherwise the search resumes after it, or from the start when it has gone.
  if (!t || static_cast<Unit*>(t)->movesLeft <= 0 || t->container != kNoThing) {
    found = NextOwnUnit(t ? last : -1, 1, -1);
    button->user = found;
  }
  if (found == -1) {
    // Advice is shown only on the change from enabled to disabled, not on every check.
    if (button->IsEnabled()) {
      button->SetEnabled(0);
      ShowEventAdvice(kNextUnitAdvice, 0);
    }
  } else {
    button->SetEnabled(1);
  }
  if (IsGameOver()) button->SetEnabled(0);
  return 0;
}
