#include "mapview/map_screen.h"

#include <algorithm>

#include "ai/ai_driver.h"
#include "dialogs/advisor.h"
#include "dialogs/map_events.h"
#include "dialogs/map_marker.h"
#include "dialogs/message_window.h"
#include "dialogs/panel_selection.h"
#include "engine/frame_step.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/picture.h"
#include "engine/redraw.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/scores.h"
#include "flow/turn_process.h"
#include "mapview/ambience.h"
#include "mapview/control_bar.h"
#include "mapview/host.h"
#include "mapview/map_extras.h"
#include "mapview/map_input.h"
#include "mapview/map_screen_hooks.h"
#include "mapview/map_sprites.h"
#include "mapview/map_tiles.h"
#include "mapview/map_view.h"
#include "mapview/minimap.h"
#include "media/sound_calls.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/map_cells.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/thing_store.h"
#include "model/unit.h"
#include "platform/keyboard.h"
#include "rules/place_names.h"
#include "rules/routes.h"
#include "rules/unit_movement.h"

uint8_t MapPulse = 0;
int32_t UnitStepBudget = kStepBudget;

namespace {
constexpr char kTexturePicture[] = "STEXTURE.LBM";
constexpr int kMapBackgroundColour = 239;
constexpr int kWaterCycleFirst = 240;
constexpr int kWaterCycleCount = 6;
constexpr uint8_t kViewShown = 0x01;

uint32_t gPaletteStep = 0;
uint8_t gPulseCounter = 0;
bool gMapDrawing = false;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }

// Where the editor opens: seat 0's stored view point; a new scenario has none yet (0, 0 is the
// map's corner, open sea), so seat 0's start position, or the map's centre when it has none.
void EditorViewPoint(const PlayerRecord& seat0, int32_t* x, int32_t* y) {
  *x = seat0.viewX;
  *y = seat0.viewY;
  if (*x != 0 || *y != 0) return;
  const StartPoint start = GetStartPositions()[0];
  if (start.x != 0 || start.y != 0) {
    *x = start.x;
    *y = start.y;
    return;
  }
  *x = *y = kMapSide * kWorldUnitsPerCell / 2;
}

bool ModalOpen() { return WinModalWindow() != nullptr; }

int FrameCensus() {
  MapAmbienceCensus(0);
  return 0;
}
int FrameUnitPass() {
  MapStepUnits(1);
  return 0;
}
int FrameDecoration() {
  MapDecorationStep();
  return 0;
}
int FrameObjects() {
  RunObjectProcesses();
  SortObjects();
  RedrawObjects();
  return 0;
}
}  // namespace

bool PlayingSeatIsSys() {
  const PlayerRecord* p = FindPlayer(PlayingSeat());
  return p && (p->type == kPlayerComputer || IsSysSeatName(p->name));
}

bool MapDrawing() { return gMapDrawing; }

// The scan serves the drawing map screen's next frame; without one there is nothing to serve,
// and the map screen's entry scans anyway, so a request then is not kept for a later game.
// The credits rise once the player closes the final scores: shown with the window open they
// would pass behind it.
int CreditsAfterScores(Window*, int code) {
  if (code == kCloseAsked) MapviewHooks().LoadCredits();
  return 0;
}

int32_t RequestMapObjectScan() {
  if (!gMapDrawing) return 1;
  SetMapScanRequest();
  return 1;
}

void CycleMapPalette() {
  const uint32_t step = uint32_t(uint64_t(Now()) * 3u / TicksPerSecond());
  if (step == gPaletteStep) return;
  gPaletteStep = step;
  CyclePalette(kWaterCycleFirst, kWaterCycleCount);
}

void MapScreenEnter() {
  ResetMapInput();
  gGameMode.frame = MapScreenFrame;
  gGameMode.idle = MapScreenIdle;
  gGameMode.key = MapScreenKey;
  gGameMode.mouse = MapScreenMouse;
  ResetMapExtras();
  ForgetMapMarkerOfAnotherGame();
  gMapDrawing = true;
  SetMapBackground(1);
  LoadImage(kBackgroundSurface, kTexturePicture, 0);
  // The texture picture's colours go on the screen at once; the water colours cycle from them.
  SetDacPalette(WorkingPalette(), 0, PaletteCount());
  ClearSurface(kBackgroundSurface, kMapBackgroundColour);
  RequestFullRedraw();
  gPaletteStep = uint32_t(uint64_t(Now()) * 3u / TicksPerSecond());
  gPulseCounter = 0;  // the selection's pulse starts dark on every entry
  MapPulse = 0;

  MapLabel* labels = GetMapLabels();
  for (int32_t i = 0; i < kMapLabelCount; ++i) labels[i].flag = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && (t->kind == kKindBuilding || t->kind == kKindUnit)) t->viewFlags &= uint8_t(~kViewShown);
  }
  CreatePlacementCursor();
  CreateRouteLines();
  RequestMapObjectScan();
  SetMapZoomLevel(-1);

  const bool editing = Host().IsScenarioEditMode() != 0;
  int32_t editorX = 0, editorY = 0;
  if (editing) {
    SetCurrentPlayer(0);
    SelectedColonyId = SelectedBuildingId = -1;
    if (const PlayerRecord* p = FindPlayer(0)) {
      EditorViewPoint(*p, &editorX, &editorY);
      MapScrollToPoint(editorX, editorY);
    }
  }
  const int32_t seat = PlayingSeat();
  if (const PlayerRecord* p = FindPlayer(seat)) {
    if (p->mapZoom == -1) {
      MapSetZoom(5);
      // Setting the first zoom moves the view; the editor's point is taken again at zoom 5.
      if (editing) MapScrollToPoint(editorX, editorY);
      int32_t cursor = 0;
      for (;;) {
        ThingId id = kNoThing;
        NextThingOfCategory(kCategoryUnitsOnMap, &cursor, &id);
        if (id == kNoThing) break;
        UnitInfo info{};
        if (GetUnitInfo(id, &info) == 0 && info.owner == seat) MapScrollToPoint(info.x, info.y);
      }
    } else {
      MapSetZoom(p->mapZoom);
      if (editing)
        MapScrollToPoint(editorX, editorY);
      else
        MapScrollToPoint(p->viewX, p->viewY);
    }
  }
  BuildControlBar();
  ShowMapTip(" ");
  if (GetOption(kOptAutoMap)) OpenMiniMapWindow();

  if (IsGameOver()) {
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(seat, x, y);
    if (Window* scores = ShowScoreWindow(1))
      scores->closeFn = CreditsAfterScores;
    else
      MapviewHooks().LoadCredits();
  } else {
    if (const PlayerRecord* p = FindPlayer(seat); p && IsSysSeatName(p->name)) StartAiTurn(seat);
    // The turn's checks and messages (the first turn's welcome advice among them) belong to a
    // seat's turn; the editor plays none, so they would only cover the map being made.
    const int32_t scenario = LiveSettings().scenario;
    if (!editing && scenario >= 0 && scenario <= 5) {
      if (scenario != 1) gForcedAdvice = 1;
      // The tutorial's word of a later turn comes with the turn's messages and newspaper, which
      // open over it; any other advice at a turn's start stands in their place.
      const bool spoke = LocalPlayerTurnChecks() != 0;
      if (!spoke || (scenario == 1 && GetTurnCounter() >= 2)) EndOfTurnMessages();
      // The forcing is for the requests of the turn's start only: when none came, a later
      // request (a window's first use) must not inherit it.
      gForcedAdvice = 0;
    } else if (!editing) {
      EndOfTurnMessages();
    }
  }
  StopTurnClock();
  MapAmbienceCensus(1);
}

void MapScreenLeave() {
  gGameMode.frame = nullptr;
  Snd().fadeAll();
  WinCloseAll();
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    if (o && o->inUse && !o->destroyed) PostObjectMessage(o, kMsgDestroy, 0);
  }
  RunObjectProcesses();
  MapReleaseBlockSet();
  DisarmTargetClick();
  DropNextUnitCheck();
  // The panels that showed the selected colony and building are closed with the screen.
  SelectedColonyId = SelectedBuildingId = -1;
  gMapDrawing = false;
}

void MapScreenFrame() {
  CycleMapPalette();
  UpdateTurnClock();
  ShowGameConflictBox();
  CallHandler(FrameCensus);
  gPulseCounter = uint8_t(gPulseCounter + 4);
  MapPulse = gPulseCounter < 128 ? gPulseCounter : uint8_t(256 - gPulseCounter);
  CallHandler(FrameUnitPass);
  CallHandler(FrameDecoration);
  MapTipFrameEnd();
  CallHandler(FrameObjects);
  PeriodicTips();
}

int MapScreenIdle(int32_t) {
  int more = 0;
  if (!PlayingSeatIsSys()) more = PathSearchStep() != 0;
  more |= MinimapRenderStep(MapFindMinimap());
  return more;
}

namespace {
// The index of the first of the listed units at or after a list position.
int32_t FirstListedFrom(const ListedUnit* listed, int32_t units, int32_t position) {
  const auto later = [](const ListedUnit& u, int32_t p) { return u.position < p; };
  return int32_t(std::lower_bound(listed, listed + units, position, later) - listed);
}
}  // namespace

int32_t MapStepUnits(int32_t animate) {
  MapviewHooks().NoteUnitPass();
  if (IsGameOver()) return 0;
  const int32_t seat = PlayingSeat();
  const PlayerRecord* player = FindPlayer(seat);
  const bool sysName = player && IsSysSeatName(player->name);
  const bool waiting = GetGameMode() == kMapScreenMode && !IsTurnClockRunning() && !sysName;
  const bool computerType = player && player->type == kPlayerComputer;
  // A computer seat's pass does nothing but the path finder's step while it has work.
  const bool pathWork = (computerType ? PathDrainStep() : PathSearchStep()) != 0;
  if (computerType || sysName) gSkipFrameWait = 1;
  if (pathWork && computerType) return 1;

  const bool modal = ModalOpen();
  const bool shift = (KbdShiftFlags() & (kShiftRight | kShiftLeft)) != 0;
  int32_t result = 0;
  // The units in list order: the seat's own, or all of them when their sprites are kept too. A
  // unit whose step would change nothing is not stepped, so the pass costs little beyond the
  // units with work; the others step in the same order as ever.
  bool requestsPending = PathRequestsPending();
  const int32_t walked = animate == 1 ? kAnyOwner : seat;
  int32_t units = 0;
  const ListedUnit* listed = ListedUnits(walked, &units);
  for (int32_t k = 0; k < units;) {
    const ListedUnit entry = listed[k++];
    const int32_t i = entry.position;
    Thing* t = entry.thing;
    NewlySeenRect = Rect{0, 0, 0, 0};
    if (t->owner == seat) {
      UnitStepBudget = (shift || sysName || animate == 0) ? kFastStepBudget : kStepBudget;
      auto* unit = static_cast<Unit*>(t);
      int32_t idle = 0;
      if (waiting) {
        if (result < 1) result = 1;
      } else if (!modal && IsMovementIdle(unit, entry.id, requestsPending, &idle)) {
        if (idle > result) result = idle;
      } else if (!modal) {
        const int32_t r = UpdateMovement(unit, entry.id, UnitStepBudget);
        if (r > result) result = r;
        requestsPending = PathRequestsPending();
        // The step may have added or removed things. When it removed the unit (or any thing
        // before it) its position now holds the next thing, which is visited next.
        const bool moved = i >= GetThingCount() || ThingListAt(i).id != entry.id;
        listed = ListedUnits(walked, &units);
        const int32_t next = moved ? i : i + 1;
        k = FirstListedFrom(listed, units, next);
        if (moved) continue;
      }
    }
    if (animate != 1) continue;
    t->viewFlags &= kViewShown;
    DisplayObject* sprite = nullptr;
    if (!(t->viewFlags & kViewShown) && t->container == kNoThing) {
      int32_t cx = WorldInt(t->x), cy = WorldInt(t->y);
      WorldToCell(&cx, &cy);
      if (IsCellSeen(seat, cx, cy) > 0) {
        sprite = CreateUnitSprite(entry.id);
        if (sprite) t->viewFlags |= kViewShown;
      }
    }
    if (!RectIsEmpty(NewlySeenRect)) {
      if (!sprite) sprite = FindThingObject(entry.id);
      if (sprite) {
        MapSyncMinimapFrame();
        sprite->terrainRefresh = NewlySeenRect;
        RequestFixedRefresh();
      }
    }
  }
  if (!modal) StepAiTurn(seat);
  return result;
}
