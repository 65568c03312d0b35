// The serial and modem link dialogs. Both are modal pop-ups with the id 43968; opening one
// closes the other. Their drop-downs store each choice as an option at once; the connect
// button opens the link through the serial link's connect routine, which the test peer also
// calls; the link reports to the status line through ShowLinkStatus.
#include "app/link_dialogs.h"

#include <cstdio>
#include <iterator>

#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/debug.h"
#include "engine/guarded.h"
#include "engine/options.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "flow/modem.h"
#include "flow/node_status.h"
#include "flow/serial.h"
#include "platform/serial_modem.h"

namespace {
// Both dialogs are 300 wide; the modem one is taller to hold its phone, init and dial rows and its
// hang-up button.
constexpr int kDialogWidth = 300;
constexpr int kSerialHeight = 280;
constexpr int kModemHeight = 400;
// Advice topics of the two dialog windows; each control sets its own topic.
constexpr int32_t kSerialAdvice = 246;
constexpr int32_t kModemAdvice = 254;
constexpr int kHeadingStyle = 46;
constexpr int kHeadingColour = 52;
constexpr int kLabelStyle = 139;
constexpr int kLabelColour = 239;
constexpr int kStatusStyle = 11;
constexpr int kFieldStyle = 3;
constexpr int kToggleStyle = 11;
// The key of the "none" entry in the IRQ list, and the IRQ that UsualIrq gives the port with key
// -1.
constexpr int kNoIrq = -1;
// The init string shown, with "AT" in front, when the InitString option is empty.
constexpr char kUsualInit[] = "X4V1E1 S0=0 S7=66";

// One drop-down item; key is the value the choice stores as its option.
struct Choice {
  StringId id;       // the item's text, or 0 for `literal`
  int32_t key;
  const char* literal;
};
// The first port item has key -1, and the others are ports 0 to 3.
const Choice kPorts[] = {{MakeStringId("LN40"), -1, nullptr}, {MakeStringId("LN41"), 0, nullptr},
                         {MakeStringId("LN42"), 1, nullptr},  {MakeStringId("LN43"), 2, nullptr},
                         {MakeStringId("LN44"), 3, nullptr}};
const Choice kBauds[] = {{MakeStringId("LN46"), 115200, nullptr}, {MakeStringId("LN47"), 57600, nullptr},
                         {MakeStringId("LN48"), 19200, nullptr},  {MakeStringId("LN49"), 14400, nullptr},
                         {MakeStringId("LN4a"), 9600, nullptr},   {MakeStringId("LN4b"), 4800, nullptr},
                         {MakeStringId("LN4c"), 2400, nullptr}};
// The IRQ list holds the "none" entry plus one numbered item for each line from 3 to 15, which
// makes 14 items.
constexpr int32_t kLowIrq = 3;
constexpr int32_t kHighIrq = 15;

// Kept between openings.
int32_t gDialMode = 0;

// The dialog is found by its window id. NewDialog clears the id of a replaced window, so this
// lookup finds only the current one.
Window* Dialog() { return WinFindWindow(kLinkDialogWindowId); }

template <typename T>
T* Control(int32_t id) {
  // Returns null when no link dialog is open, when no control has the id, or when that control is
  // of another type.
  Window* w = Dialog();
  return w ? dynamic_cast<T*>(WinFindControl(w, id)) : nullptr;
}

void AddLabel(Window* w, StringId id, int x, int y, int width) {
  WinAddLabelId(w, id, kLabelStyle, kLabelColour, x, y, width);
}

DropDown* AddChoice(Window* w, int32_t id, int x, int y, int width, int32_t advice, ButtonFn action,
                    const Choice* items, size_t count, int32_t selected) {
  DropDown* d = WinAddDropDown(w, x, y, width, action);
  if (!d) return nullptr;
  WinSetId(d, id);
  WinSetAdviceTopic(d, advice);
  for (size_t i = 0; i < count; ++i)
    WinChoiceAddItem(d, items[i].literal ? items[i].literal : GetString(items[i].id), items[i].key, nullptr);
  // When no item has the stored key, the first item is shown, but the option keeps its old value.
  // For example, a stored baud of 38400 would show 115200.
  if (!WinChoiceSetKey(d, selected)) WinChoiceSetIndex(d, 0);
  return d;
}

// The usual interrupt line of a port: COM1 and COM3 use 4, COM2 and COM4 use 3.
int32_t UsualIrq(int32_t port) {
  // Port 0 gives 4, port 1 gives 3, and the -1 entry gives -1.
  if (port < 0) return kNoIrq;
  return port % 2 == 0 ? 4 : 3;
}

// Port, IRQ and baud, as both dialogs have them; the port and baud show the link's while a
// link is connected.
void AddLineSettings(Window* w, int32_t baudAdvice) {
  int32_t port = GetOption(kOptPort), baud = GetOption(kOptBaud);
  // While a link is connected, its real port and baud are shown in place of the stored options.
  if (SerialChannel* c = TheSerialLink().Channel(); c && c->connected) {
    port = c->port;
    baud = c->baud;
  }
  AddLabel(w, MakeStringId("LN3f"), 0, 40, 150);
  AddChoice(w, kLinkPortChoiceId, 25, 60, 100, 247, OnPortChoice, kPorts, std::size(kPorts), port);
  AddLabel(w, MakeStringId("PS14"), 150, 40, 150);
  // The texts of the numbered IRQ items are written into static storage, which outlasts this call.
  static char irqTexts[kHighIrq - kLowIrq + 1][12];
  Choice irqs[kHighIrq - kLowIrq + 2] = {{MakeStringId("PS15"), kNoIrq, nullptr}};
  for (int32_t irq = kLowIrq; irq <= kHighIrq; ++irq) {
    std::snprintf(irqTexts[irq - kLowIrq], sizeof irqTexts[0], "%d", int(irq));
    irqs[irq - kLowIrq + 1] = {0, irq, irqTexts[irq - kLowIrq]};
  }
  AddChoice(w, kLinkIrqChoiceId, 175, 60, 100, 425, OnIrqChoice, irqs, std::size(irqs), GetOption(kOptIrq));
  AddLabel(w, MakeStringId("LN45"), 0, 95, kDialogWidth);
  AddChoice(w, kLinkBaudChoiceId, 90, 115, 120, baudAdvice, OnBaudChoice, kBauds, std::size(kBauds), baud);
}

void AddStatusLine(Window* w, int y) {
  AddLabel(w, MakeStringId("LN50"), 0, y, kDialogWidth);
  SerialChannel* c = TheSerialLink().Channel();
  // Shows 'LN51' while the link is connected and 'DD19' otherwise; hang-up writes 'DD19' back.
  Label* status = WinAddLabelId(w, c && c->connected ? MakeStringId("LN51") : MakeStringId("DD19"), kStatusStyle, kLabelColour, 0,
                                y + 15, kDialogWidth);
  if (status) WinSetId(status, kLinkStatusId);
}

Button* AddButton(Window* w, StringId text, int32_t id, int x, int y, int width, int32_t advice,
                  ButtonFn action) {
  Button* b = WinAddButtonId(w, text, x, y, width, action, 0);
  if (!b) return nullptr;
  WinSetId(b, id);
  WinSetAdviceTopic(b, advice);
  return b;
}

// A new dialog in place of any open link dialog.
Window* NewDialog(int height, int32_t advice, StringId heading, WindowCloseFn closeFn) {
  // The old window is closed and loses its id at once, so the new window is the only one Dialog
  // finds.
  if (Window* old = Dialog()) {
    old->Close();
    WinSetId(old, 0);
  }
  Window* w = WinNewPopup(kDialogWidth, height, "", nullptr, closeFn, 1);
  if (!w) return nullptr;
  WinSetId(w, kLinkDialogWindowId);
  WinSetAdviceTopic(w, advice);
  WinAddLabelId(w, heading, kHeadingStyle, kHeadingColour, 0, 5, kDialogWidth);
  return w;
}

EditField* AddField(Window* w, int32_t id, const char* text, int y, int32_t advice) {
  // Both fields take at most kLinkPhoneMax characters; this is 40, the same as kLinkInitMax.
  EditField* f = WinAddEditField(w, text, kFieldStyle, kLabelColour, kLinkPhoneMax, 50, y, 200,
                                 NoEditCallback(), 0);
  if (!f) return nullptr;
  WinSetId(f, id);
  WinSetAdviceTopic(f, advice);
  return f;
}

// 'LN38' in dial mode, 'LN37' in answer mode.
const char* DialModeText() { return GetString(gDialMode ? MakeStringId("LN38") : MakeStringId("LN37")); }

// The text of a field of the dialog, or null when it has no such field.
const char* FieldText(int32_t id) {
  EditField* f = Control<EditField>(id);
  return f ? f->buffer.c_str() : nullptr;
}
}  // namespace

void OpenSerialDialog() {
  Window* w = NewDialog(kSerialHeight, kSerialAdvice, MakeStringId("LN54"), OnSerialDialogClose);
  if (!w) return;
  AddLineSettings(w, 244);
  AddStatusLine(w, 150);
  Button* connect = AddButton(w, MakeStringId("LN52"), kLinkConnectId, 50, 200, 200, 245, OnSerialConnect);
  // Connect stays disabled while any channel exists, whether or not it is connected.
  if (connect && TheSerialLink().Channel()) connect->SetEnabled(0);
}

void OpenModemDialog() {
  Window* w = NewDialog(kModemHeight, kModemAdvice, MakeStringId("LN3e"), OnModemDialogClose);
  if (!w) return;
  AddLineSettings(w, 248);
  AddLabel(w, MakeStringId("LN4d"), 0, 150, kDialogWidth);
  char phone[kLinkPhoneMax + 1];
  CheckedStrCpy(phone, GetOptionString(kOptPhonNumber), __FILE__, __LINE__);
  AddField(w, kLinkPhoneFieldId, phone, 165, 249);
  AddLabel(w, MakeStringId("LN4e"), 0, 200, kDialogWidth);
  char init[kLinkInitMax + 1];
  const char* stored = GetOptionString(kOptInitString);
  // An empty stored init string is shown as "AT" followed by kUsualInit.
  if (stored[0] == 0) {
    char usual[kLinkInitMax + 1];
    xsprintf(usual, "AT%s", kUsualInit);
    CheckedStrCpy(init, usual, __FILE__, __LINE__);
  } else {
    CheckedStrCpy(init, stored, __FILE__, __LINE__);
  }
  AddField(w, kLinkInitFieldId, init, 215, 250);
  AddLabel(w, MakeStringId("LN4f"), 0, 250, kDialogWidth);
  if (ToggleButton* t = WinAddToggle(w, DialModeText(), kToggleStyle, kLabelColour, 110, 265, 80,
                                     FontLineHeight(kToggleStyle) + 2, OnDialModeToggle, 0, gDialMode)) {
    WinSetId(t, kLinkDialToggleId);
    WinSetAdviceTopic(t, 251);
  }
  AddStatusLine(w, 300);
  AddButton(w, MakeStringId("LN52"), kLinkConnectId, 50, 350, 200, 252, OnModemConnect);
  AddButton(w, MakeStringId("LN53"), kLinkHangUpId, 110, 370, 80, 253, OnHangUp);
  // Runs after every control exists. While a channel is open, the settings are locked and hang-up
  // is the only live button.
  SetLinkControls(TheSerialLink().Channel() ? 0 : 1);
}

int32_t OnPortChoice(Button* choice, int32_t) {
  // Choosing a port also selects the port's usual IRQ in the list and stores it: port 1 stores IRQ
  // 3, and the -1 port stores -1.
  const int32_t port = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  SetOption(kOptPort, port);
  const int32_t irq = UsualIrq(port);
  if (ChoiceButton* irqChoice = Control<ChoiceButton>(kLinkIrqChoiceId)) WinChoiceSelectKey(irqChoice, irq);
  SetOption(kOptIrq, irq);
  return 0;
}

int32_t OnIrqChoice(Button* choice, int32_t) {
  SetOption(kOptIrq, WinChoiceKey(static_cast<ChoiceButton*>(choice)));
  return 0;
}

int32_t OnBaudChoice(Button* choice, int32_t) {
  SetOption(kOptBaud, WinChoiceKey(static_cast<ChoiceButton*>(choice)));
  return 0;
}

int32_t OnDialModeToggle(Button* toggle, int32_t) {
  gDialMode = gDialMode ? 0 : 1;
  WinSetButtonText(toggle, DialModeText());
  return gDialMode;
}

int32_t GetLinkDialMode() { return gDialMode; }

int32_t OnSerialConnect(Button*, int32_t) {
  SerialLink& link = TheSerialLink();
  // Port and baud come from the drop-downs and the IRQ from the option, which OnIrqChoice and
  // OnPortChoice keep current. A failure comes back as the id of the status text; 0 means success.
  const StringId failed = link.Connect(WinControlKey(Dialog(), kLinkPortChoiceId), GetOption(kOptIrq),
                                       WinControlKey(Dialog(), kLinkBaudChoiceId));
  Button* connect = Control<Button>(kLinkConnectId);
  if (failed) {
    ShowLinkStatus(failed);
    // After a failure, connect is enabled again so that another attempt can be made.
    if (connect) connect->SetEnabled(1);
    return 0;
  }
  if (connect) connect->SetEnabled(0);
  return 0;
}

int32_t OnModemConnect(Button*, int32_t) {
  SerialLink& link = TheSerialLink();
  Window* w = Dialog();
  // The modem path takes the IRQ straight from its list; a field that is missing passes null.
  const StringId failed =
      link.ConnectModem(WinControlKey(w, kLinkPortChoiceId), WinControlKey(w, kLinkIrqChoiceId),
                        WinControlKey(w, kLinkBaudChoiceId), FieldText(kLinkPhoneFieldId),
                        FieldText(kLinkInitFieldId), gDialMode);
  if (failed) {
    ShowLinkStatus(failed);
    SetLinkControls(1);
    return 0;
  }
  SetLinkControls(0);
  return 0;
}

int32_t OnHangUp(Button*, int32_t) {
  TheSerialLink().HangUp();
  SetLinkControls(1);
  ShowLinkStatus(MakeStringId("DD19"));
  return 0;
}

int OnSerialDialogClose(Window*, int code) {
  // Only a close the player asked for is handled. An open but unconnected channel is closed, while
  // a connected link stays up after the dialog goes.
  if (code != kCloseAsked) return 0;
  if (SerialChannel* c = TheSerialLink().Channel(); c && !c->connected) SerialClose();
  return 0;
}

int OnModemDialogClose(Window* window, int code) {
  if (code != kCloseAsked) return 0;
  if (SerialChannel* c = TheSerialLink().Channel(); c && !c->connected) {
    // The modem is hung up before the channel is closed.
    if (c->modem) c->modem->Disconnect();
    SerialClose();
  }
  // The phone and init texts become options only here, when the dialog is closed by request.
  if (auto* phone = dynamic_cast<EditField*>(WinFindControl(window, kLinkPhoneFieldId)))
    SetOptionString(kOptPhonNumber, phone->buffer.c_str());
  if (auto* init = dynamic_cast<EditField*>(WinFindControl(window, kLinkInitFieldId)))
    SetOptionString(kOptInitString, init->buffer.c_str());
  return 0;
}

namespace {
void ShowLinkText(const char* text) {
  // With no dialog open, the text goes to the debug log instead.
  if (Label* status = Control<Label>(kLinkStatusId)) {
    WinSetLabelText(status, text);
    WinInvalidateObject(status);
    return;
  }
  DebugWriteLine(text);
}
}  // namespace

void SetLinkControls(int enabled) {
  Window* w = Dialog();
  if (!w) return;
  for (int32_t id : {kLinkConnectId, kLinkPortChoiceId, kLinkIrqChoiceId, kLinkBaudChoiceId, kLinkPhoneFieldId,
                     kLinkInitFieldId, kLinkDialToggleId})
    if (WindowObject* o = WinFindControl(w, id)) o->SetEnabled(enabled);
  // Hang-up is always set to the opposite state of the other controls.
  if (WindowObject* o = WinFindControl(w, kLinkHangUpId)) o->SetEnabled(!enabled);
}

void ShowLinkStatus(StringId id) { ShowLinkText(GetString(id)); }

void ShowLinkSecondsLeft(int32_t seconds) {
  char text[160];
  // 'LN69' is the format that takes the count of seconds.
  xsprintf(text, sizeof text, GetString(MakeStringId("LN69")), seconds);
  ShowLinkText(text);
}
