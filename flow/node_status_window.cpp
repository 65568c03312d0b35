// The network status window: the transport in use (with the serial link's failed packets),
// one line per known node, and the buttons that open a transport or close the network. It is
// rebuilt from the node table whenever the table marks it.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/buttons.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/strings.h"
#include "engine/version_word.h"
#include "engine/window.h"
#include "flow/game_list.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/serial.h"

namespace {
constexpr int kWidth = 350;
constexpr int kHeight = 130;
constexpr int kColour = 215;
constexpr int32_t kAdviceTopic = 242;
constexpr int kHeaderStyle = 105;
constexpr int kLineStyle = 97;
constexpr int kHeaderColour = 52;
constexpr int kLineColour = 239;
constexpr int kMismatchColour = 52;
constexpr int kButtonStyle = 11;
constexpr int kButtonColour = 239;
// The button row runs from y 110 to 126, inside the window's height of 130.
constexpr int kButtonY = 110;
constexpr int kButtonHeight = 16;
constexpr int kTextX = 8;  // the lines stand clear of the window's left border

constexpr Point kFirstPosition{10, 10};
// OnNetStatusWindowEvent sets this when the window is closed, and OpenNetStatusWindow opens a new
// window here.
Point gLastPosition = kFirstPosition;

// WinAddButton hands back the user value given at creation, so each button reaches OnNetworkButton
// with its own transport.
int32_t NetworkButton(Button* button, int32_t transport) { return OnNetworkButton(button, transport); }

// The button is given its advice topic only when it was created.
void AddButton(Window* w, const char (&id)[5], int x, int width, int32_t transport, int32_t topic) {
  Button* b = WinAddButton(w, GetString(MakeStringId(id)), kButtonStyle, kButtonColour, x, kButtonY, width,
                           kButtonHeight, NetworkButton, transport);
  if (b) WinSetAdviceTopic(b, topic);
}

void Rebuild(Window* w) {
  // Every rebuild starts from an empty window, so repeated rebuilds do not stack old labels and
  // buttons.
  WinDeleteChildren(w);
  WinAddCloseBox(w, nullptr);
  WinSetAdviceTopic(w, kAdviceTopic);
  int32_t type = GetNetType();
  int y = 5;
  char line[256];
  // The transport's name is the string whose id lies the transport type past "ENTa".
  xsprintf(line, GetString(MakeStringId("ENTC")), GetString(MakeStringId("ENTa") + uint32_t(type)));
  std::string header = line;
  // The serial link's failed-packet count is shown only for the serial and modem transports, and
  // only when it is not zero.
  if (type == kNetSerial || type == kNetModem) {
    if (int32_t rate = SerialErrorRate(); rate != 0) {
      xsprintf(line, GetString(MakeStringId("ENTJ")), rate);
      header += line;
    }
  }
  WinAddLabel(w, header.c_str(), kHeaderStyle, kHeaderColour, kTextX, y, AutoWidth());
  y += FontLineHeight(kLineStyle);
  for (int32_t node = 0; node < kNetNodes; ++node) {
    NodeStatus s = GetNodeStatus(node);
    // A record in state 0 gets no line.
    if (s.state == 0) continue;
    xsprintf(line, GetString(MakeStringId("ENTD")), node, s.name, GetString(MakeStringId("PSnA") + s.state));
    std::string text = line;
    // Game id 0 adds nothing; a game not found in the game list is shown by its number.
    if (s.gameId != 0) {
      if (const char* game = FindListedGameName(s.gameId))
        xsprintf(line, GetString(MakeStringId("ENTE")), game);
      else
        xsprintf(line, GetString(MakeStringId("ENTF")), s.gameId);
      text += line;
    }
    // Seat -1 adds nothing to the line.
    if (s.seat != -1) {
      xsprintf(line, GetString(MakeStringId("ENTG")), int32_t(s.seat));
      text += line;
    }
    xsprintf(line, GetString(MakeStringId("ENTH")), int32_t(s.turn));
    text += line;
    if (int32_t retries = GetNodeRetries(node); retries != 0) {
      xsprintf(line, GetString(MakeStringId("ENTK")), retries);
      text += line;
    }
    // Bit 0 of the version word is left out of the comparison: words that differ only there, such
    // as 4 and 5, are not a mismatch. Node 0, this machine, is never marked.
    bool mismatch = node != 0 && ((s.versionWord ^ GetVersionWord()) & ~1u) != 0;
    WinAddLabel(w, text.c_str(), kLineStyle, mismatch ? kMismatchColour : kLineColour, kTextX, y, AutoWidth());
    y += FontLineHeight(kLineStyle);
  }
  // With no transport open the window offers the three transports; otherwise it offers one button
  // that passes kNetNone.
  if (type == kNetNone) {
    AddButton(w, "ENTb", 10, 70, kNetIpx, 239);
    AddButton(w, "ENTc", 90, 70, kNetSerial, 240);
    AddButton(w, "ENTd", 170, 70, kNetModem, 241);
  } else {
    AddButton(w, "ENTI", 220, 120, kNetNone, 238);
  }
  WinInvalidateObject(w);
  // An open serial or modem dialog is brought in front of the status window.
  if (Window* dialog = WinFindWindow(kLinkDialogWindowId)) WinBringToFront(dialog);
}
}  // namespace

Window* FindNetStatusWindow() { return WinFindWindow(kNetStatusWindowId); }

int OnNetStatusWindowEvent(Window* window, int code) {
  // Only a close request with a window remembers its top-left corner.
  if (code == kCloseAsked && window) gLastPosition = Point{window->rect.x1, window->rect.y1};
  return 0;
}

void ResetNetStatusWindowPosition() { gLastPosition = kFirstPosition; }

void OpenNetStatusWindow() {
  Window* w = FindNetStatusWindow();
  if (!w) {
    w = WinNewWindow(gLastPosition.x, gLastPosition.y, kWidth, kHeight, kColour, 1, OnNetStatusWindowEvent);
    // If the window cannot be created, nothing is marked or rebuilt.
    if (!w) return;
    WinSetId(w, kNetStatusWindowId);
  }
  WinBringToFront(w);
  // The window is marked first, so it is built at once even when the table has not marked it.
  InvalidateNetStatus();
  UpdateNetStatusWindow();
}

int UpdateNetStatusWindow() {
  if (!IsNetStatusInvalid()) return 0;
  // The mark is cleared even when the window is not open, so a later opening relies on
  // OpenNetStatusWindow marking it again.
  ClearNetStatusMark();
  if (Window* w = FindNetStatusWindow()) Rebuild(w);
  return 0;
}

int OnNetStatusButton(void*) {
  OpenNetStatusWindow();
  return 0;
}

int OnNetworkButton(void*, int32_t transport) {
  NetOpen(transport);
  return 0;
}
