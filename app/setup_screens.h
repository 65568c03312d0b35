// The set-up screen machine: while screen mode 2 runs, exactly one set-up screen (0..27) is
// current, built by its row of SetupScreenTable; buttons name the next screen through
// OnSetupButton. Two per-frame processes belong to it: the game-list request timer and the
// processing step of screens 8 and 14.
//
// The single path of every application message: SendSetupMessage out, DispatchNetMessage in.
// NetMessageTable has 26 rows: rows 0 to 17 handle message types 0 to 17, rows 18 to 25 are
// the meeting room's button actions. Each message type allows only its own payload lengths;
// anything else is ignored before a handler sees it.
#pragma once
#include <cstdint>

class Button;
class Window;

using SetupScreenBuilder = Window* (*)();
constexpr int32_t kSetupScreenCount = 28;
constexpr int32_t kSetupCancelCode = 6667;
extern const SetupScreenBuilder SetupScreenTable[kSetupScreenCount];

// Outside mode 2, or for a number outside 0..27, nothing (null). Otherwise closes the current
// set-up window, builds screen n, keeps its window, marks the network status window for
// rebuilding and switches the busy pointer off; returns the window.
Window* GotoSetupScreen(int32_t screen);
int32_t GetSetupScreen();
// The window of the current set-up screen, or null.
Window* CurrentSetupWindow();
// Forgets the current set-up window without closing it (the screen mode closes every window).
void ForgetSetupWindow();
// The shared button callback: the user value is the next screen; 6667 cancels a file receive
// on screens 15 and 16 and goes to screen 2.
int32_t OnSetupButton(Button* button, int32_t next);
// Builders of screens 0, 1, 12 and 13.
Window* NoSetupScreen();
Window* LeaveSetup();
Window* EmptySetupScreenA();
Window* EmptySetupScreenB();
// Per-frame processes of the set-up mode.
void GameListRequestTimer();
void SetupProcessFrame();

using NetMessageHandler = void (*)(int32_t node, const uint8_t* data, int32_t length);

constexpr int32_t kNetMessageRows = 26;
constexpr int32_t kNetMessageTypes = 18;
constexpr int32_t kBattleRoomFirstRow = 18;
constexpr int32_t kBattleRoomButtons = 8;
constexpr int32_t kComputerPartnerNode = 105;

extern const NetMessageHandler NetMessageTable[kNetMessageRows];

// Replaces the table (tests); null restores NetMessageTable.
void SetNetMessageTable(const NetMessageHandler* table);

// Destinations up to 100 go to NetSend; larger ones (the computer partner) are dropped.
int SendSetupMessage(int32_t destination, uint32_t type, const void* data, int32_t length);
// Replaces NetSend under SendSetupMessage (tests record what would go out); null restores it.
using SetupMessageSink = int (*)(int32_t destination, uint32_t type, const void* data, int32_t length);
void SetSetupMessageSink(SetupMessageSink sink);
// Test seam: called for every message SendSetupMessage is given.
using SetupSendTrace = void (*)(int32_t destination, uint32_t type, int32_t length);
void SetSetupSendTrace(SetupSendTrace trace);
// Runs the handler of a received application message when node, type and length allow it.
void DispatchNetMessage(int32_t node, uint32_t type, const uint8_t* data, int32_t length);
// Whether a payload length is allowed for a message type 0..17.
bool IsNetMessageLengthAllowed(int32_t type, int32_t length);
// Button callback of the meeting-room screens: runs row 18 + index.
int OnBattleRoomButton(void* control, int32_t index);
