// The options dialog: one modeless window (id 0x5900) with the sound choice, the check boxes
// of the display options, the network status button and, while a game is played on the map
// screen, the buttons that hand the playing seat to the computer or take it back. It opens
// where it was last closed and brings itself up to date when marked stale.
#pragma once
#include <cstdint>

class Button;
class CheckBox;
class DropDown;
class Window;

constexpr int32_t kOptionsDialogId = 0x5900;
constexpr int32_t kOptionsControlBase = 0x5901;  // + option id

void OpenOptionsDialog();
int32_t OnOptionsButton(Button* button, int32_t user);
void MarkOptionsDialogStale();
void RefreshOptionsDialog();
Window* FindOptionsDialog();
int OnOptionsDialogClosed(Window* window, int event);
int32_t OnSoundChoice(Button* dropDown, int32_t previous);
int32_t OnOptionCheckBox(Button* box, int32_t option);
Window* ShowFinalZoomNote(Window* window);
int32_t OpenControlSwitchDialog(Button* button, int32_t user);
int32_t OnControlSwitchChoice(Button* button, int32_t on);

// Where the dialog opens next, and whether it is marked stale (for tests).
struct OptionsDialogPlace {
  int16_t x, y;
};
OptionsDialogPlace OptionsDialogPosition();
// The game's start puts the dialog back at its first place.
void ResetOptionsDialogPosition();
bool OptionsDialogStale();
