// The main loop's frame step: the screen mode with its four callback slots, the dispatch of
// keys, mouse events and idle passes to them, the checkpoint that long operations call and the
// frame governor that holds the game at 20 frames a second at most. Entering and leaving a mode
// are the program's (engine/host.h).
#pragma once
#include <cstdint>

struct GameModeCallbacks {
  int32_t mode;                                    // 0 none, 1..5 the screen modes
  void (*frame)();
  int (*idle)(int32_t pass);
  void (*mouse)(int32_t event, int32_t position, int32_t buttons);
  void (*key)(int32_t ascii, int32_t scan, int32_t shift);
};

extern GameModeCallbacks gGameMode;
extern int32_t gGovernorOff;     // set by "NOGOV"
extern int32_t gSkipFrameWait;   // one-shot: the next frame does not wait
extern int32_t gSlowFrameCount;  // consecutive map-screen frames that needed no wait
extern int32_t gTurnLoading;     // set while a seat's turn is being rebuilt

int GetGameMode();
// Leaves the current mode, empties the four callback slots, stores the new mode and enters it
// (argument goes to mode 2's enter only); switching to the current mode runs both again.
int SetGameMode(int32_t mode, int32_t argument);

int GameFrame();
int DispatchKey(int32_t ascii, int32_t scan, int32_t shift);
int DispatchMouse(int32_t event, int32_t position, int32_t buttons);
int DispatchIdle(int32_t pass);
int CheckNoGovOption(const char* argument);
int Checkpoint(const char* label);
// Makes the next Checkpoint act whatever the time.
void ForceCheckpoint();
int FrameGov();
// The frame step as a fresh process has it: the governor on, no frame ended yet on the time
// base, no checkpoint read. Each start of the program begins so, whatever ran before it.
void ResetFrameStep();
