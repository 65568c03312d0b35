// The set-up screen machine: while screen mode 2 runs, exactly one set-up screen (0..27) is
// current, built by its row of SetupScreenTable; buttons name the next screen through
// OnSetupButton. Two per-frame processes belong to it: the game-list request timer and the
// processing step of screens 8 and 14.
//
// NetMessageTable holds the program's handlers of the application messages (flow/net_messages.h).
#pragma once
#include <cstdint>

#include "flow/net_messages.h"
#include "flow/setup_lists.h"

class Button;
class Window;

using SetupScreenBuilder = Window* (*)();
constexpr int32_t kSetupScreenCount = 28;
extern const SetupScreenBuilder SetupScreenTable[kSetupScreenCount];

// Outside mode 2, or for a number outside 0..27, nothing (null). Otherwise closes the current
// set-up window, builds screen n, keeps its window, marks the network status window for
// rebuilding and switches the busy pointer off; returns the window.
Window* GotoSetupScreen(int32_t screen);
// The window of the current set-up screen, or null.
Window* CurrentSetupWindow();
// Forgets the current set-up window without closing it (the screen mode closes every window).
void ForgetSetupWindow();
// Builders of screens 0, 1, 12 and 13.
Window* NoSetupScreen();
Window* LeaveSetup();
Window* EmptySetupScreenA();
Window* EmptySetupScreenB();
// Per-frame processes of the set-up mode.
void GameListRequestTimer();
void SetupProcessFrame();

// The program's handlers of the application messages, installed as the flow host's table.
extern const NetMessageHandler NetMessageTable[kNetMessageRows];
