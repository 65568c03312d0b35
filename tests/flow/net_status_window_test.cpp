// The network status window on the headless backend over the generated data: what it lists,
// its buttons, where it reopens, and when it is rebuilt.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/frame.h"
#include "app/link_dialogs.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/serial.h"
#include "tests/engine/golden.h"
#include "tests/support/fixture_strings.h"
#include "tests/support/kept_serial_counts.h"
#include "tests/support/modem_lines.h"
#include "tests/support/text_fit.h"
#include "tests/support/window_fixture.h"

namespace {

class NetStatusWindowTest : public WindowFixture {
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    UseTestClock();
    ::setenv("U5IPX", (std::string(::testing::TempDir()) + "/ipx-" + std::to_string(::getpid())).c_str(), 1);
    ASSERT_EQ(PlayersInit(), 0);
    ResetNetStatusWindowPosition();  // as the program's start does
    ClearSurface(kBackSurface, 0);
  }
  void TearDown() override {
    NetClose();
    WindowFixture::TearDown();
  }
  static Window* Win() { return FindNetStatusWindow(); }
  static std::vector<Label*> Labels() {
    std::vector<Label*> out;
    for (WindowObject* c = WinFirstChild(Win()); c; c = WinNextSibling(c))
      if (auto* l = dynamic_cast<Label*>(c)) out.push_back(l);
    return out;
  }
  static std::vector<std::string> ButtonTexts() {
    std::vector<std::string> out;
    for (WindowObject* c = WinFirstChild(Win()); c; c = WinNextSibling(c))
      if (auto* b = dynamic_cast<Button*>(c); b && b->rect.y1 == 110) out.push_back(b->label);
    return out;
  }
  static bool Lists(const std::string& part) {
    for (Label* l : Labels())
      if (l->labelText.find(part) != std::string::npos) return true;
    return false;
  }
  // Clicks the middle of a bottom button by its left edge in the window.
  static void ClickButton(int x, int width) {
    // A frame first: buttons take clicks where they were last drawn.
    WinUpdateAll();
    WinDrawAll(kBackSurface);
    Rect r = Win()->rect;
    UiClick(r.x1 + x + width / 2, r.y1 + 110 + 8);
  }
  // Closes the serial or modem dialog that opening those transports shows.
  static void CloseLinkDialog() {
    if (Window* d = WinFindWindow(kLinkDialogWindowId)) d->Close();
    WinProcessCloseRequests();
  }
  static NodeStatus Node(const char* name, uint8_t state, uint32_t gameId, int8_t seat, int16_t turn) {
    NodeStatus s;
    s.state = state;
    std::strcpy(s.name, name);
    s.gameId = gameId;
    s.seat = seat;
    s.turn = turn;
    s.versionWord = GetVersionWord() & ~1u;
    return s;
  }
};

TEST_F(NetStatusWindowTest, ThreeNodesOnASerialLinkWithFailedPackets) {
  NetOpen(kNetSerial);
  CloseLinkDialog();  // the window alone in the image
  const KeptSerialCounts kept;
  SerialStats& stats = TheSerialLink().Stats();
  stats.good += 54;
  stats.errors[kSerialErrCrc] += 6;
  ASSERT_EQ(SerialErrorRate(), 10);
  SetMyName("Arden", 0);
  NodeStatus other = Node("Brisk", 3, 0x1234, 1, 7);
  other.versionWord ^= 0x100;  // another version
  SetNodeStatus(1, other);
  SetNodeStatus(2, Node("Cove", 5, 0x1234, -1, 12));
  TheNetLayer().Session()->slots[2].state = 1;
  TheNetLayer().Session()->slots[2].retries = 6;  // shown less the first two
  OpenNetStatusWindow();
  ASSERT_NE(Win(), nullptr);
  std::vector<Label*> labels = Labels();
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_NE(labels[0]->labelText.find("  (Failed Packets: 10%)"), std::string::npos) << labels[0]->labelText;
  EXPECT_NE(labels[0]->labelText.find(GetString(MakeStringId("ENTc"))), std::string::npos);
  EXPECT_EQ(labels[1]->colour, 239);
  EXPECT_EQ(labels[2]->colour, 52);
  EXPECT_NE(labels[2]->labelText.find("Brisk"), std::string::npos);
  EXPECT_EQ(labels[3]->colour, 239);
  EXPECT_NE(labels[3]->labelText.find(" Retries: 4 "), std::string::npos) << labels[3]->labelText;
  EXPECT_EQ(labels[2]->labelText.find("Retries"), std::string::npos);
  EXPECT_EQ(ButtonTexts(), std::vector<std::string>{GetString(MakeStringId("ENTI"))});
  WinInvalidateAll();
  WinDrawAll(kBackSurface);
  EXPECT_EQ(SurfaceCrc(kBackSurface, "net_status_window"), 2249641301u);
  // The lost packets and the retries in each language, with its colon.
  for (const auto& [file, failed, retries] :
       {std::tuple{"FRENCH.STR", "  (paquets perdus : 10 %)", " Renvois : 4 "},
        std::tuple{"GERMAN.STR", "  (Fehlerhafte Pakete: 10 %)", " Wiederholungen: 4 "}}) {
    SCOPED_TRACE(file);
    GameStrings strings(file);
    Win()->Close();
    WinProcessCloseRequests();
    OpenNetStatusWindow();
    ASSERT_NE(Win(), nullptr);
    labels = Labels();
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_NE(labels[0]->labelText.find(failed), std::string::npos) << labels[0]->labelText;
    EXPECT_NE(labels[3]->labelText.find(retries), std::string::npos) << labels[3]->labelText;
  }
}

// Without a network (the transports' buttons) and on a link with nodes of long names (the
// close button), in each language: every line and button text whole and clear of the borders.
TEST_F(NetStatusWindowTest, EveryLanguageShowsTheLinesAndButtonsWhole) {
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    SCOPED_TRACE(file);
    GameStrings strings(file);
    for (const bool linked : {false, true}) {
      if (linked) {
        NetOpen(kNetIpx);
        SetMyName("Arden", 0);
        SetNodeStatus(1, Node("Brisk", 3, 0x1234, 1, 7));
      }
      OpenNetStatusWindow();
      ASSERT_NE(Win(), nullptr);
      for (const std::string& fault : TextFaults(Win(), linked ? "on a link" : "no network")) ADD_FAILURE() << fault;
      Win()->Close();
      WinProcessCloseRequests();
      NetClose();
    }
  }
}

TEST_F(NetStatusWindowTest, ButtonsOpenEachTransportAndCloseTheNetwork) {
  OpenNetStatusWindow();
  struct {
    int x, width;
    int32_t type;
  } opens[] = {{10, 70, kNetIpx}, {90, 70, kNetSerial}, {170, 70, kNetModem}};
  for (auto& o : opens) {
    EXPECT_EQ(ButtonTexts().size(), 3u);
    ClickButton(o.x, o.width);
    EXPECT_EQ(GetNetType(), o.type);
    // The serial and modem transports show their dialog (the modem's has a phone number).
    EXPECT_EQ(WinFindWindow(kLinkDialogWindowId) != nullptr, o.type != kNetIpx);
    EXPECT_EQ(UiFind(kLinkPhoneFieldId) != nullptr, o.type == kNetModem);
    CloseLinkDialog();
    UpdateNetStatusWindow();
    EXPECT_EQ(ButtonTexts(), std::vector<std::string>{GetString(MakeStringId("ENTI"))});
    ClickButton(220, 120);
    EXPECT_EQ(GetNetType(), kNetNone);
    UpdateNetStatusWindow();
  }
}

TEST_F(NetStatusWindowTest, ReopensWhereItWasClosed) {
  OpenNetStatusWindow();
  EXPECT_EQ(Win()->rect.x1, 10);
  EXPECT_EQ(Win()->rect.y1, 10);
  WinMoveWindow(Win(), Point{40, 25});
  Win()->Close();
  WinProcessCloseRequests();
  ASSERT_EQ(Win(), nullptr);
  OnNetStatusButton(nullptr);
  ASSERT_NE(Win(), nullptr);
  EXPECT_EQ(Win()->rect.x1, 50);
  EXPECT_EQ(Win()->rect.y1, 35);
}

TEST_F(NetStatusWindowTest, EachMarkRebuildsAtTheNextUpdateAndNoMarkLeavesItAlone) {
  NetOpen(kNetSerial);
  const KeptSerialCounts kept;
  SetNodeStatus(1, Node("Brisk", 3, 0, 1, 1));
  OpenNetStatusWindow();
  struct Mark {
    const char* what;
    std::function<void()> act;
  } marks[] = {
      {"a table change", [] { SetNodeStatus(1, Node("Brisk", 4, 0, 1, 2)); }},
      {"a resend", [] { TheNetLayer().Transmit(1, kNetResend, nullptr, 0); }},
      {"an acknowledgement reset", [] {
         uint8_t b = 0;
         TheNetLayer().Transmit(1, 3, &b, 1);
       }},
      {"a change of the error rate", [] {
         TheSerialLink().Stats().good += 40;
         TheSerialLink().Stats().errors[kSerialErrCrc] += 20;
         NetPoll();
       }},
      {"ResetNodeTable", [] { ResetNodeTable(); }},
  };
  TheNetLayer().Session()->slots[1].state = 1;
  TheNetLayer().Session()->slots[1].acked = 1;
  for (const Mark& m : marks) {
    UpdateNetStatusWindow();
    WinSetId(Labels()[0], 777);
    UpdateNetStatusWindow();
    EXPECT_EQ(WinGetId(Labels()[0]), 777) << "no mark: " << m.what;
    m.act();
    UpdateNetStatusWindow();
    EXPECT_NE(WinGetId(Labels()[0]), 777) << m.what;
  }
  EXPECT_FALSE(Lists("Brisk"));  // the last mark cleared the table
}

}  // namespace

namespace {
// The window reaches the transport names by arithmetic from 'ENTa', which the source scan of
// whole ids does not see.
TEST_F(NetStatusWindowTest, EveryTransportNameHasATextInEveryLanguage) {
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    StringTable table;
    table.Load(file);
    for (int32_t type = kNetNone; type <= kNetModem; ++type)
      EXPECT_STRNE(table.Get(MakeStringId("ENTa") + uint32_t(type)), kStringNotFound) << file << " " << type;
  }
}
}  // namespace
