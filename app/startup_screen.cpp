// The start-up screen mode: the picture "SSTARTUP.LBM" (or, after three clicks in a row on its
// first hidden spot, "SSTART2.LBM") under the set-up screens.
#include "app/startup_screen.h"

#include <vector>

#include "ai/battle_ai.h"
#include "app/frame.h"
#include "app/intro.h"
#include "app/options_dialog.h"
#include "app/setup_screens.h"
#include "engine/cursor.h"
#include "engine/draw_prims.h"
#include "engine/objects.h"
#include "engine/picture.h"
#include "engine/redraw.h"
#include "engine/screen.h"
#include "engine/strings.h"
#include "engine/surface.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/node_status.h"
#include "flow/setup_lists.h"
#include "mapview/ambience.h"
#include "media/sound.h"
#include "model/debug_switches.h"
#include "rules/routes.h"

// Each rectangle covers 5 x 5 pixels; spot 0 covers x 320 to 324 and y 295 to 299. The label is
// the string key of the rising text, and the last number is its front colour.
const StartupSpot kStartupSpotTable[kStartupSpots] = {
    {320, 295, 325, 300, "EGG1", 52},  {260, 14, 265, 19, "EGG2", 197},
    {384, 14, 389, 19, "EGG3", 96},    {428, 473, 433, 478, "EGG4", 114},
    {322, 5, 327, 10, "EGG5", 176},    {320, 98, 325, 103, "EGG6", 114},
};

namespace {
constexpr SpriteId kPointerSprite = 0x10002;
constexpr char kStartPicture[] = "SSTARTUP.LBM";
constexpr char kSecondPicture[] = "SSTART2.LBM";
constexpr int32_t kAmbienceLoop = 10;
constexpr uint32_t kAmbienceSlotSeconds = 4;
constexpr int32_t kLabelX = 320, kLabelY = 480;
// A label starts at y 480 and rises 2 per frame, so it reaches the settle line of 400 after 40
// frames. It passes below -200 after 341 frames, at y -202.
constexpr int32_t kLabelSettle = 400;
constexpr int32_t kLabelGone = -200;
constexpr int32_t kLabelRise = 2;
constexpr int32_t kLabelWidth = 400;
constexpr int32_t kLabelStyle = 12;
constexpr int32_t kShadowColour = 239;
constexpr int32_t kMsgLabelStop = 3;
constexpr int32_t kNodeStateFirst = 0;
constexpr int32_t kNodeStateSetup = 1;
constexpr int32_t kNodeStateProcessing = 5;

// Each flag is set by its request function and consumed once by the next StartupFrame.
bool gReopen = false;
bool gRejoin = false;
uint32_t gAmbienceSlot = 0;
// This is true while a label is still below the settle line; StartupMouse ignores clicks
// meanwhile.
bool gLabelInFlight = false;
int32_t gSpotZeroClicks = 0;
const char* gBackground = kStartPicture;

// The mask is read and cleared in one call, so each message is handled once. A destroy, stop or
// wrapped-animation message clears the flag and destroys the label at once.
void StartupLabelProcess(DisplayObject* o) {
  const uint32_t seen = TakeObjectMessageMask(o);
  if (seen & MessageBit(kMsgCreated)) gLabelInFlight = true;
  if (seen & (MessageBit(kMsgDestroy) | MessageBit(kMsgLabelStop) | MessageBit(kMsgAnimationWrapped))) {
    gLabelInFlight = false;
    DestroyObject(o);
    return;
  }
  if (o->destroyed) return;
  o->y = int16_t(o->y - kLabelRise);
  // The flag is only touched at or below the settle line, so once the label passes y 400 clicks
  // work again while it keeps rising.
  if (o->y == kLabelSettle)
    gLabelInFlight = false;
  else if (o->y > kLabelSettle)
    gLabelInFlight = true;
  // The label is not destroyed here; on its next run it sees its own destroy message and goes
  // through the branch above.
  if (o->y < kLabelGone) PostObjectMessage(o, kMsgDestroy, 0);
}

void ReopenSetupIfRequested() {
  if (!gReopen) return;
  gReopen = false;
  // The screen is rebuilt where it was: windows the player had in front of it (the options,
  // the network status) stay in front.
  std::vector<Window*> above;
  if (Window* setup = CurrentSetupWindow())
    for (Window* w = WinFirstWindow(); w && w != setup; w = static_cast<Window*>(w->nextSibling)) above.push_back(w);
  // The flag is cleared even for screens other than 2, 6, 7 and 11, which are left as they are.
  const int32_t screen = GetSetupScreen();
  if (screen == 2 || screen == 6 || screen == 7)
    GotoSetupScreen(screen);
  else if (screen == 11)
    OpenListedGame(CurrentListedGameId());
  // The windows are walked from back to front, so the last one raised is the one that was
  // frontmost, which restores their old order. Each is searched for again first, because the
  // rebuild may have closed it.
  for (auto w = above.rbegin(); w != above.rend(); ++w)
    for (Window* open = WinFirstWindow(); open; open = static_cast<Window*>(open->nextSibling))
      if (open == *w) {
        WinBringToFront(open);
        break;
      }
}
}  // namespace

bool StartupLabelInFlight() { return gLabelInFlight; }
int32_t StartupSpotZeroClicks() { return gSpotZeroClicks; }
const char* StartupBackgroundName() { return gBackground; }

int RequestSetupReopen() {
  gReopen = true;
  return 1;
}

int RequestRejoinGame() {
  gRejoin = true;
  return 1;
}

void RefreshStartupAmbience(int force) {
  // The slot counts 4-second periods of the time base, so the ambience is re-requested at most
  // once per period unless forced.
  const uint32_t slot = Now() / (kAmbienceSlotSeconds * TicksPerSecond());
  if (slot == gAmbienceSlot && !force) return;
  gAmbienceSlot = slot;
  MapSetAmbience(kAmbienceLoop);
}

void StartupEnter(int32_t) {
  gGameMode.frame = StartupFrame;
  gGameMode.idle = StartupIdle;
  gGameMode.mouse = StartupMouse;
  gGameMode.key = StartupKey;
  SetCursorSprite(kPointerSprite);
  // The first picture again, and the clicks towards the second start over with it.
  gBackground = kStartPicture;
  gSpotZeroClicks = 0;
  LoadImage(kBackgroundSurface, gBackground, 0);
  Fade(0);
  RequestFullRedraw();
  SetBusy(0);
  // Only the first entry, with node state 0, loads the game list and moves the node to the set-up
  // state.
  if (GetMyNodeState() == kNodeStateFirst) {
    LoadGameList();
    MarkOptionsDialogStale();
    SetMyState(kNodeStateSetup);
  }
  const int32_t state = GetMyNodeState();
  // A node in the set-up state gets the set-up menu, a processing node gets screen 8, and any
  // other state reopens its own listed game.
  if (state <= kNodeStateSetup) {
    SetMyStatusIds(kNodeStateSetup, 0, -1);
    GotoSetupScreen(2);
  } else if (state == kNodeStateProcessing) {
    GotoSetupScreen(8);
  } else {
    OpenListedGame(GetMyGameId());
  }
  RefreshStartupAmbience(1);
}

void StartupLeave() {
  // The pointer is dropped before WinCloseAll, so it never points at a closed window.
  ForgetSetupWindow();
  SetBusy(0);
  for (int i = 0; i < kObjectCount; ++i) {
    DisplayObject* o = ObjectAt(i);
    // A destroy message is posted rather than destroying directly, so each object's process
    // handles it; the label process clears the in-flight flag that way.
    if (o && o->inUse && !o->destroyed) PostObjectMessage(o, kMsgDestroy, 0);
  }
  WinCloseAll();
  SndFadeAll();
}

void StartupFrame() {
  RefreshStartupAmbience(0);
  if (gRejoin) {
    gRejoin = false;
    if (CurrentListedGameId() != 0) OpenListedGame(CurrentListedGameId());
  }
  RefreshOptionsDialog();
  UpdateNetStatusWindow();
  // The rebuild runs after the status window is updated, and the object processes and redraw come
  // last, so each frame draws the state the steps above left.
  ReopenSetupIfRequested();
  ShowGameConflictBox();
  GameListRequestTimer();
  SetupProcessFrame();
  RunObjectProcesses();
  RedrawObjects();
}

int StartupIdle(int32_t) {
  const int32_t paths = PathIdleStep();
  const int32_t battles = BattleAIRunPending();
  // Both steps run on every call; the pass repeats while either reports work.
  return (paths != 0 || battles != 0) ? 1 : 0;
}

void StartupKey(int32_t ascii, int32_t, int32_t) {
  if (ascii == 0) return;
  // Every key with an ASCII code goes to the debug switches before the options shortcut is
  // checked.
  FeedDebugKey(&gDebugSwitches, ascii);
  if (ascii == 'O' || ascii == 'o') OpenOptionsDialog();
}

void StartupMouse(int32_t event, int32_t position, int32_t) {
  if ((event & kMouseKindMask) != kMouseReleaseLeft || gLabelInFlight) return;
  const Point p = PointFromValue(position);
  for (int32_t spot = 0; spot < kStartupSpots; ++spot) {
    const StartupSpot& s = kStartupSpotTable[spot];
    // The first spot containing the release point wins, and a release outside every spot does
    // nothing.
    if (p.x >= s.left && p.x < s.right && p.y >= s.top && p.y < s.bottom) {
      AddStartupLabel(spot);
      return;
    }
  }
}

DisplayObject* AddStartupLabel(int32_t spot) {
  if (spot < 0 || spot >= kStartupSpots) return nullptr;
  const StartupSpot& s = kStartupSpotTable[spot];
  DisplayObject* o = CreateObject(StartupLabelProcess);
  if (!o) return nullptr;
  o->kind = 1;
  o->depth = 1;
  o->screenFixed = 1;
  o->drawMode = kDrawEveryFrame;
  o->x = kLabelX;
  o->y = kLabelY;
  const char* text = GetString(MakeStringId(s.label));
  // A shadow copy in colour 239 is added one pixel left and one down of the coloured text.
  AddObjectPrim(o, NewText(text, -201, 1, kLabelWidth, kShadowColour, kLabelStyle));
  AddObjectPrim(o, NewText(text, -200, 0, kLabelWidth, s.colour, kLabelStyle));
  if (spot == 0) {
    // Only consecutive clicks on spot 0 count, and a click elsewhere resets the count. The
    // equality test swaps the picture once, on the third click; StartupEnter restores the first
    // picture and a zero count. A click whose label object could not be created counts nothing,
    // because it returns earlier.
    if (++gSpotZeroClicks == kStartupPictureSwapClicks) {
      gBackground = kSecondPicture;
      LoadImage(kBackgroundSurface, gBackground, 0);
      Fade(0);
      RequestFullRedraw();
    }
  } else {
    gSpotZeroClicks = 0;
  }
  return o;
}
