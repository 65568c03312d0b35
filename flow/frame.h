// The game's side of the main loop: the "Game" row of the start-up table, the screen modes
// with their four callback slots, the per-frame step, the checkpoint that long operations
// call and the frame governor that holds the game at 20 frames a second at most.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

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

int GameInit();
int GameShutdown();
int GetGameMode();
int GameFrame();
int DispatchKey(int32_t ascii, int32_t scan, int32_t shift);
int DispatchMouse(int32_t event, int32_t position, int32_t buttons);
int DispatchIdle(int32_t pass);
int CheckNoGovOption(const char* argument);
int Checkpoint(const char* label);
// Test seam: every label Checkpoint is called with is appended to `record` (null stops).
void RecordCheckpointLabels(std::vector<std::string>* record);
// Makes the next Checkpoint act whatever the time.
void ForceCheckpoint();
int FrameGov();

// The version word: the CRC-32 of the build time and date (and of the data library's
// "WADSTAMP" entry once the game initialisation reads it). Machines of a network game compare it.
uint32_t GetVersionWord();
