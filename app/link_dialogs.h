// The serial and modem link dialogs (one at a time, window 43968): port, interrupt line and
// baud rate (and, for a modem, phone number, init string and dial or answer), a connect
// button that opens the serial link, a status line the link reports to, and for the modem a
// hang-up button. The chosen values are kept as the options "Port", "IRQ", "Baud",
// "PhonNumber" and "InitString".
#pragma once
#include <cstdint>

#include "engine/strings.h"

class Button;
class Window;

constexpr int32_t kLinkPortChoiceId = 43969;
constexpr int32_t kLinkIrqChoiceId = 43970;
constexpr int32_t kLinkBaudChoiceId = 43971;
constexpr int32_t kLinkPhoneFieldId = 43972;
constexpr int32_t kLinkInitFieldId = 43973;
constexpr int32_t kLinkDialToggleId = 43974;
constexpr int32_t kLinkConnectId = 43975;
constexpr int32_t kLinkStatusId = 43976;
constexpr int32_t kLinkHangUpId = 43977;
constexpr int32_t kLinkPhoneMax = 40;
constexpr int32_t kLinkInitMax = 40;

void OpenSerialDialog();
void OpenModemDialog();
int32_t OnPortChoice(Button* choice, int32_t previous);
int32_t OnIrqChoice(Button* choice, int32_t previous);
int32_t OnBaudChoice(Button* choice, int32_t previous);
int32_t OnDialModeToggle(Button* toggle, int32_t user);
int32_t OnSerialConnect(Button* button, int32_t user);
int32_t OnModemConnect(Button* button, int32_t user);
int32_t OnHangUp(Button* button, int32_t user);
int OnSerialDialogClose(Window* window, int code);
int OnModemDialogClose(Window* window, int code);
// 1: the settings and connect enabled, hang-up disabled; 0 the reverse.
void SetLinkControls(int enabled);
// The link's status text: on the open dialog's status line, else in the debug log.
void ShowLinkStatus(StringId id);
// The same place: 'LN69', how many seconds the other machine has left to connect.
void ShowLinkSecondsLeft(int32_t seconds);
// The dial mode the modem dialog keeps between openings (1 dial, 0 answer).
int32_t GetLinkDialMode();
