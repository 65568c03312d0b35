// The end of a seat's turn: the turn-menu actions of the status panel, the map screen's top bar
// and keys, and the questions they open; handing the turn in; handing the playing seat to the
// computer and taking it back.
#pragma once
#include <cstdint>

class Button;
class WindowObject;

enum TurnAction : int32_t {
  kTurnEnd = 0,
  kTurnSuspend = 1,
  kTurnEndAsk = 2,
  kTurnCancel = 3,
  kTurnSaveAsk = 4,
  kTurnSave = 5,
  kTurnLeaveAsk = 6,
  kTurnLeave = 7,
};

constexpr int32_t kEndTurnWindowId = 31200;
constexpr int32_t kLeaveWindowId = 31201;
constexpr int32_t kSaveWindowId = 31202;
constexpr int32_t kStatusPanelId = 31040;
constexpr int32_t kStatusNameLabelId = 31057;

// The dispatcher of every turn-menu button (the pressed control may be null).
int32_t TurnMenuAction(WindowObject* pressed, int32_t action);
// Ends, suspends or leaves the seat's turn (-1, 0, 1, 7); 0 and nothing while a file transfer
// runs, else the kind.
int32_t EndPlayerTurn(int32_t kind);
// Hands the playing seat to the computer (on nonzero) or takes it back, and turns the button
// round. 1 when the status panel was open and shows the new name.
int32_t ToggleComputerControl(Button* button, int32_t on);
