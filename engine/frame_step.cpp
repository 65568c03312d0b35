// The frame step runs input, the mode's frame callback, the checkpoint and the governor.
// The governor waits until 1/20 s of time-base ticks has passed since the previous frame,
// giving the mode's idle callback the spare time; while it waits the thread sleeps briefly
// between passes, so a waiting game does not spin a processor core.
#include "engine/frame_step.h"

#include <strings.h>

#include "engine/cursor.h"
#include "engine/debug.h"
#include "engine/host.h"
#include "engine/input.h"
#include "engine/objects.h"
#include "engine/picture.h"
#include "engine/redraw.h"
#include "engine/startup.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/soundkit.h"

GameModeCallbacks gGameMode{};
int32_t gGovernorOff = 0;
int32_t gSkipFrameWait = 0;
int32_t gSlowFrameCount = 0;
int32_t gTurnLoading = 0;

namespace {
constexpr int32_t kFramesPerSecond = 20;
constexpr int32_t kMaxGovernorPasses = 200000;
constexpr uint32_t kCheckpointWindow = 6;
constexpr uint64_t kCheckpointRecheckNs = 1000000;  // 1 ms; the time base ticks at most 100 times a second
constexpr uint64_t kGovernorNapNs = 500000;  // 0.5 ms between passes once idling is done
constexpr int32_t kExitMode = 3;
constexpr int32_t kEscape = 27;

uint32_t gFrameEnd = 0;
uint32_t gCheckpointLast = 0;
uint64_t gCheckpointCoarse = 0;
bool gCheckpointForced = false;
}  // namespace

int SetGameMode(int32_t mode, int32_t argument) {
  EngineHooks().LeaveGameMode(gGameMode.mode);
  gGameMode = GameModeCallbacks{gGameMode.mode, nullptr, nullptr, nullptr, nullptr};
  SetMapBackground(0);
  gGameMode.mode = mode;
  EngineHooks().EnterGameMode(mode, argument);
  RequestProcessPass();
  return 0;
}

int GetGameMode() { return gGameMode.mode; }

int GameFrame() {
  if (gTurnLoading) FatalError(56, "downloadDisallowed problem");
  CallHandler(InputFrame);
  if (gGameMode.frame) gGameMode.frame();
  Checkpoint("Main");
  CallHandler(FrameGov);
  return 0;
}

int DispatchKey(int32_t ascii, int32_t scan, int32_t shift) {
  // F12 saves a screenshot and the debug screen, then goes on like any other key.
  if (ascii == 0 && scan == kScanF12) SaveMonoScreen(SaveScreenshot());
  // Left Shift + Esc goes to the exit screen from anywhere, before any window sees the key.
  if (ascii == kEscape && (shift & kShiftLeft)) {
    SetGameMode(kExitMode, 0);
    return 0;
  }
  // The windows see every key first; a key a window takes goes no further.
  if (WinKeyEvent(ascii, scan, shift)) return 0;
  if (gGameMode.key) gGameMode.key(ascii, scan, shift);
  if (ascii == '~') MouseReset();
  return 0;
}

int DispatchMouse(int32_t event, int32_t position, int32_t buttons) {
  if (WinMouseEvent(event, position, buttons)) return 0;
  if (gGameMode.mouse) gGameMode.mouse(event, position, buttons);
  return 0;
}

int DispatchIdle(int32_t pass) { return gGameMode.idle ? gGameMode.idle(pass) : 0; }

int CheckNoGovOption(const char* argument) {
  if (!argument) return 0;
  if (*argument == '/') ++argument;
  if (strcasecmp(argument, "NOGOV") == 0) gGovernorOff = 1;
  return 0;
}

void ForceCheckpoint() { gCheckpointForced = true; }

void ResetFrameStep() {
  gGovernorOff = 0;
  gSkipFrameWait = 0;
  gSlowFrameCount = 0;
  gFrameEnd = 0;
  gCheckpointLast = 0;
  gCheckpointCoarse = 0;
  gCheckpointForced = false;
}

int Checkpoint(const char* label) {
  // Long drawing loops call this thousands of times a frame: read the time base (which pumps
  // the sound timer and reads the clock) only once the coarse clock has moved on, which it
  // does well within one tick of the time base.
  uint64_t coarse = ClockCoarseNs();
  if (!gCheckpointForced && coarse - gCheckpointCoarse < kCheckpointRecheckNs) return 0;
  gCheckpointCoarse = coarse;
  uint32_t now = Now();
  if (!gCheckpointForced && now / kCheckpointWindow == gCheckpointLast / kCheckpointWindow)
    return 0;
  UpdateBusyCursor(label);
  SosTimerPump();
  EngineHooks().PollNetwork();
  EngineHooks().UpdateSound();
  gCheckpointLast = now;
  gCheckpointForced = false;
  return 0;
}

int FrameGov() {
  if (gGameMode.mode == kMapScreenMode)
    ++gSlowFrameCount;
  else
    gSlowFrameCount = 0;
  int32_t pass = 0;
  bool keepIdling = true;
  uint32_t now;
  for (;;) {
    if (keepIdling && DispatchIdle(pass) == 0) keepIdling = false;
    if (pass != 0) {
      ForceCheckpoint();
      Checkpoint("FrameGov");
    }
    ++pass;
    now = Now();
    if (gGovernorOff) break;
    if (gSkipFrameWait) {
      gSkipFrameWait = 0;
      break;
    }
    if (uint32_t((now - gFrameEnd) * uint32_t(kFramesPerSecond)) >= TicksPerSecond()) break;
    if (pass > kMaxGovernorPasses) break;
    gSlowFrameCount = 0;
    if (!keepIdling) ClockSleepNs(kGovernorNapNs);
  }
  gFrameEnd = now;
  return 0;
}
