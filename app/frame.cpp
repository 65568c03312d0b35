// The frame step runs input, the mode's frame callback, the checkpoint and the governor.
// The governor waits until 1/20 s of time-base ticks has passed since the previous frame,
// giving the mode's idle callback the spare time; while it waits the thread sleeps briefly
// between passes, so a waiting game does not spin a processor core.
#include "app/frame.h"

#include <string>
#include <vector>

#include <strings.h>

#include "ai/ai_driver.h"
#include "app/hooks.h"
#include "app/intro.h"
#include "app/meeting_room.h"
#include "app/startup_screen.h"
#include "engine/crc32.h"
#include "engine/cursor.h"
#include "engine/debug.h"
#include "engine/input.h"
#include "engine/objects.h"
#include "engine/picture.h"
#include "engine/random.h"
#include "engine/redraw.h"
#include "engine/startup.h"
#include "engine/stream.h"
#include "engine/timebase.h"
#include "engine/window.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/options.h"
#include "mapview/battle_screen.h"
#include "mapview/map_host.h"
#include "mapview/map_screen.h"
#include "mapview/map_tiles.h"
#include "media/sound.h"
#include "model/players.h"
#include "model/tutorial_file.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/soundkit.h"
#include "rules/battle_search.h"
#include "rules/game_state.h"
#include "rules/turn_update.h"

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
constexpr int32_t kStampBytes = 200;
// The build strings that, with the data's stamp, identify a build; machines of one build agree
// on them whatever day they were compiled.
constexpr char kBuildTime[] = "16:40:08";
constexpr char kBuildDate[] = "Oct 21 1996";

uint32_t gFrameEnd = 0;
uint32_t gCheckpointLast = 0;
uint64_t gCheckpointCoarse = 0;
bool gCheckpointForced = false;
bool gInitialised = false;
uint32_t gVersionStamp = 0;
bool gVersionComputed = false;

uint32_t ComputeVersionStamp() {
  uint8_t stamp[kStampBytes] = {};
  uint32_t crc = 0;
  if (Stream* s = StreamOpen("WADSTAMP", "rb", 0, 1)) {
    const int32_t n = s->size < kStampBytes ? s->size : kStampBytes;
    StreamRead(s, stamp, n, NoDebugName);
    StreamClose(s);
    crc = Crc32Update(crc, stamp, n);
  }
  crc = Crc32Update(crc, kBuildTime, int32_t(sizeof kBuildTime - 1));
  return Crc32Update(crc, kBuildDate, int32_t(sizeof kBuildDate - 1));
}

ModeCallCounts gModeCalls{};

void LeaveMode(int32_t mode) {
  if (mode >= 0 && mode < 6) ++gModeCalls.leave[mode];
  switch (mode) {
    case 1: IntroLeave(); break;
    case 2: StartupLeave(); break;
    case 3: ExitLeave(); break;
    case 4: MapScreenLeave(); break;
    case 5: CombatScreenLeave(); break;
    default: break;
  }
}

void EnterMode(int32_t mode, int32_t argument) {
  if (mode >= 0 && mode < 6) ++gModeCalls.enter[mode];
  switch (mode) {
    case 1: IntroEnter(); break;
    case 2: StartupEnter(argument); break;
    case 3: ExitEnter(); break;
    case 4: MapScreenEnter(); break;
    case 5: CombatScreenEnter(); break;
    default: break;
  }
}
}  // namespace

ModeCallCounts& FlowModeCalls() { return gModeCalls; }

uint32_t GetVersionWord() {
  // Before the start-up has read the data's stamp, the build strings alone.
  static const uint32_t kWithoutStamp = Crc32Update(
      Crc32Update(0, kBuildTime, int32_t(sizeof kBuildTime - 1)), kBuildDate, int32_t(sizeof kBuildDate - 1));
  return gVersionComputed ? gVersionStamp : kWithoutStamp;
}

int SetGameMode(int32_t mode, int32_t argument) {
  LeaveMode(gGameMode.mode);
  gGameMode = GameModeCallbacks{gGameMode.mode, nullptr, nullptr, nullptr, nullptr};
  SetMapBackground(0);
  gGameMode.mode = mode;
  EnterMode(mode, argument);
  RequestProcessPass();
  return 0;
}

int GameInit() {
  Checkpoint("gameInit");
  SetMyState(0);
  gVersionStamp = ComputeVersionStamp();
  gVersionComputed = true;
  SetMyVersionWord();
  SeedRandom(&gMainRandom, 1);
  SeedRandom(&gSecondRandom, 1);
  ClearAdviceFlags();
  LoadTutorialState();
  gGameMode = GameModeCallbacks{};
  InstallHooks();
  InstallMapModelHost();
  ModelInit();
  ConstructAiGlobals();
  ResetGameModel();
  InitMeetingRoom();
  InitBattleSearch();
  // The terrain tiles, and the shading ramps and textures that boxes and fills draw with.
  MapTilesInit(GetOption(kOptFinalZoom));
  // Either Shift key held at start-up skips the introduction.
  SetGameMode((KbdShiftFlags() & (kShiftRight | kShiftLeft)) ? 2 : 1, 0);
  gInitialised = true;
  Checkpoint("GameInit");
  return 0;
}

int GameShutdown() {
  if (!gInitialised) return 0;
  gInitialised = false;
  SaveTutorialState();
  ModelShutdown();
  MapTilesShutdown();
  ShutdownBattleSearch();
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

namespace {
std::vector<std::string>* gCheckpointRecord = nullptr;
}

void RecordCheckpointLabels(std::vector<std::string>* record) { gCheckpointRecord = record; }

int Checkpoint(const char* label) {
  if (gCheckpointRecord) gCheckpointRecord->push_back(label ? label : "");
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
  NetPoll();
  SndUpdate();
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

