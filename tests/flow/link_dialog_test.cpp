// The serial and modem link dialogs on the headless backend over the generated data: the
// values they store and select, their connect and hang-up buttons, their images, and a modem
// link set up through them to an answering side.
#include "app/link_dialogs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include <string>
#include <vector>

#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/options.h"
#include "engine/timebase.h"
#include "flow/modem.h"
#include "flow/network.h"
#include "flow/node_status.h"
#include "flow/serial.h"
#include "platform/clock.h"
#include "platform/serial_modem.h"
#include "platform/serial_port.h"
#include "tests/engine/golden.h"
#include "tests/support/modem_lines.h"
#include "tests/support/text_fit.h"
#include "tests/support/window_fixture.h"

extern char** environ;

namespace {

// A receive callback that drops every packet. It is passed to SerialPoll and SerialLink::Poll
// wherever the test checks only the link's state and the dialog's status line, not what arrives.
void Ignore(void*, int32_t, uint32_t, int32_t, const uint8_t*, int32_t) {}

// Each test opens a link dialog on the back surface and works it with simulated presses, moves and
// releases at the positions the controls were drawn. Between tests, TearDown undoes the link, the
// network and the dial mode.
class LinkDialogTest : public WindowFixture {
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  // U5IPX is set before OptionsInit and PlayersInit run, so both see this test's own folder. An
  // ASSERT in SetUp stops the test before its body runs if PlayersInit fails.
  void SetUp() override {
    WindowFixture::SetUp();
    ::setenv("U5IPX", (dir_ + "/ipx").c_str(), 1);
    UseModemTestLines(dir_, "d");
    OptionsInit();  // no file here: the defaults
    ASSERT_EQ(PlayersInit(), 0);
    ClearSurface(kBackSurface, 0);
  }
  void TearDown() override {
    // The serial link is closed before the network and before the fixture tears down the windows,
    // so no channel opened by one test is still open in the next.
    TheSerialLink().Close();
    NetClose();
    // The dial mode lasts between openings of the dialog: a test that switched it puts it back.
    if (GetLinkDialMode() != 0) OnDialModeToggle(nullptr, 0);
    WindowFixture::TearDown();
  }
  // Returns null when no link dialog is open; the phone-field test relies on this after close
  // requests are processed.
  static Window* Dialog() { return WinFindWindow(kLinkDialogWindowId); }
  static DropDown* Choice(int32_t id) { return UiFindAs<DropDown>(id); }
  static std::string Status() { return UiText(kLinkStatusId); }
  static std::string Str(StringId id) { return GetString(id); }
  static void Draw() {
    WinUpdateAll();
    WinInvalidateAll();
    WinDrawAll(kBackSurface);
  }
  // Takes the integer midpoint of the control's screen rectangle. For example, a rectangle from
  // (10,20) to (51,40) gives (30,30), because the division truncates.
  static Point Centre(WindowObject* o) {
    Rect r = WinRectToScreen(o, o->rect);
    return Point{int16_t((r.x1 + r.x2) / 2), int16_t((r.y1 + r.y2) / 2)};
  }
  // Clicks a control where it was drawn.
  static void Click(int32_t id) {
    // Drawing first lays the windows out, so the rectangle used for the centre is current.
    // Processing close requests afterwards lets a dialog the click closed be gone when the caller
    // next looks.
    Draw();
    Point p = Centre(UiFind(id));
    UiClick(p.x, p.y);
    WinProcessCloseRequests();
  }
  // Opens a drop-down with the mouse and picks its item by key.
  static void Pick(int32_t id, int32_t key) {
    DropDown* d = Choice(id);
    ASSERT_NE(d, nullptr);
    // The index ends up as the last item whose key matches. If no item matches it stays -1, and
    // the ASSERT below fails the test instead of clicking a row that does not exist.
    int32_t index = -1;
    for (int32_t i = 0; i < d->count; ++i)
      if (d->items[size_t(i)].key == key) index = i;
    ASSERT_GE(index, 0);
    Draw();
    Point p = Centre(d);
    UiPress(p.x, p.y);
    ASSERT_NE(d->popup, nullptr);
    Rect r = d->popup->rect;
    // The open popup is treated as count rows of equal height. The pointer goes to the middle of
    // the wanted row: a popup 140 pixels high with 14 items gives h = 10, so index 3 lands at y1 +
    // 35.
    int h = RectHeight(r) / d->count;
    int y = r.y1 + index * h + h / 2;
    UiMove(p.x, y, 1);
    UiRelease(p.x, y);
    WinProcessCloseRequests();
    // Checking the chosen key confirms that the row arithmetic above actually hit the wanted item.
    ASSERT_EQ(WinChoiceKey(d), key);
  }
  // A control that is not found counts as disabled rather than being dereferenced.
  static bool Enabled(int32_t id) { return UiFind(id) && UiFind(id)->IsEnabled(); }
};

TEST_F(LinkDialogTest, APortSelectsItsUsualIrqAndStoresBoth) {
  OpenSerialDialog();
  ASSERT_NE(Dialog(), nullptr);
  const struct {
    int32_t port, irq;
  } cases[] = {{1, 3}, {0, 4}, {2, 4}, {3, 3}, {-1, -1}, {1, 3}};
  for (const auto& c : cases) {
    Pick(kLinkPortChoiceId, c.port);
    EXPECT_EQ(GetOption(kOptPort), c.port);
    EXPECT_EQ(GetOption(kOptIrq), c.irq) << c.port;
    EXPECT_EQ(WinChoiceKey(Choice(kLinkIrqChoiceId)), c.irq) << c.port;
  }
  Pick(kLinkPortChoiceId, -1);
  // With port -1, the IRQ choice shows the text of PS15. After that, an IRQ picked by hand and a
  // baud rate are each stored on their own.
  EXPECT_EQ(std::string(WinChoiceText(Choice(kLinkIrqChoiceId))), Str(MakeStringId("PS15")));
  Pick(kLinkIrqChoiceId, 11);
  EXPECT_EQ(GetOption(kOptIrq), 11);
  Pick(kLinkBaudChoiceId, 14400);
  EXPECT_EQ(GetOption(kOptBaud), 14400);
}

TEST_F(LinkDialogTest, ADialogOpensOverTheStoredValues) {
  SetOption(kOptPort, 2);
  SetOption(kOptIrq, 7);
  SetOption(kOptBaud, 9600);
  // The modem dialog is opened without closing the serial one. Both must show the three stored
  // choices, with 14 IRQ items and 7 baud items.
  for (void (*open)() : {OpenSerialDialog, OpenModemDialog}) {
    open();
    EXPECT_EQ(WinChoiceKey(Choice(kLinkPortChoiceId)), 2);
    EXPECT_EQ(WinChoiceKey(Choice(kLinkIrqChoiceId)), 7);
    EXPECT_EQ(WinChoiceKey(Choice(kLinkBaudChoiceId)), 9600);
    EXPECT_EQ(Choice(kLinkIrqChoiceId)->count, 14);
    EXPECT_EQ(Choice(kLinkBaudChoiceId)->count, 7);
  }
  // One dialog at a time: the modem dialog replaced the serial one.
  WinProcessCloseRequests();
  int dialogs = 0;
  // Counts the top-level windows that are the link dialog; once close requests are done, exactly
  // one must be left. Because it has a phone field, that one is the modem dialog.
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling)) dialogs += w == Dialog();
  EXPECT_EQ(dialogs, 1);
  EXPECT_NE(UiFind(kLinkPhoneFieldId), nullptr);
}

TEST_F(LinkDialogTest, ThePhoneNumberAndInitStringFieldsAndTheirOptions) {
  std::string number;
  // Builds a 119-digit number, 0123456789 repeated. The field shows, and the channel dials, only
  // its first 40 characters.
  for (int i = 0; i < 119; ++i) number += char('0' + i % 10);
  SetOptionString(kOptPhonNumber, number.c_str());
  // With an empty stored init string, the dialog fills the field with its own text instead.
  SetOptionString(kOptInitString, "");
  OpenModemDialog();
  EXPECT_EQ(UiText(kLinkPhoneFieldId), number.substr(0, 40));
  EXPECT_EQ(UiText(kLinkInitFieldId), "ATX4V1E1 S0=0 S7=66");
  EXPECT_EQ(UiText(kLinkDialToggleId), Str(MakeStringId("LN37")));
  Click(kLinkDialToggleId);
  EXPECT_EQ(UiText(kLinkDialToggleId), Str(MakeStringId("LN38")));
  EXPECT_EQ(GetLinkDialMode(), 1);
  Pick(kLinkPortChoiceId, 0);
  // Connecting on port 0 opens a channel that carries the dial text and the dial mode set by the
  // toggle.
  Click(kLinkConnectId);
  ASSERT_NE(TheSerialLink().Channel(), nullptr);
  EXPECT_EQ(std::string(TheSerialLink().Channel()->dialText), number.substr(0, 40));
  EXPECT_EQ(TheSerialLink().Channel()->dialMode, 1);
  EXPECT_EQ(Status(), Str(MakeStringId("LN3c")));
  // Closing stores both fields; a link not yet connected is closed with the dialog.
  auto* init = UiFindAs<EditField>(kLinkInitFieldId);
  // The buffer is written directly, without typing, so what is stored must come from the field's
  // buffer at Close. The options and the closed channel are checked before close requests run; the
  // window is gone only after WinProcessCloseRequests.
  init->buffer = "AT&F";
  Dialog()->Close();
  EXPECT_EQ(TheSerialLink().Channel(), nullptr);
  EXPECT_EQ(std::string(GetOptionString(kOptPhonNumber)), number.substr(0, 40));
  EXPECT_EQ(std::string(GetOptionString(kOptInitString)), "AT&F");
  WinProcessCloseRequests();
  EXPECT_EQ(Dialog(), nullptr);
  OpenModemDialog();
  EXPECT_EQ(UiText(kLinkInitFieldId), "AT&F");
  EXPECT_EQ(UiText(kLinkDialToggleId), Str(MakeStringId("LN38")));  // kept between openings
}

TEST_F(LinkDialogTest, ConnectFailuresShowWhyAndLeaveTheSettingsEnabled) {
  // The backend is "unix:" plus a path of 200 repeated letters. Only the third case uses it, set
  // as U5COM1 before its dialog opens.
  const std::string tooLong = "unix:" + dir_ + "/" + std::string(200, 'p');
  const struct {
    int32_t port, irq;
    const char* backend;
    StringId text;
  } cases[] = {{-1, -1, nullptr, MakeStringId("LN39")},
               {1, -1, nullptr, MakeStringId("PS13")},
               {0, 4, tooLong.c_str(), MakeStringId("LN3b")}};
  // Every case runs in both dialogs. Options stored by an earlier case carry over, so a choice is
  // picked only when the dialog opened with a different one; each failure must leave no channel
  // and leave the settings usable.
  for (void (*open)() : {OpenModemDialog, OpenSerialDialog}) {
    for (const auto& c : cases) {
      if (c.backend) ::setenv("U5COM1", c.backend, 1);
      open();
      if (c.port != WinChoiceKey(Choice(kLinkPortChoiceId))) Pick(kLinkPortChoiceId, c.port);
      if (c.irq != WinChoiceKey(Choice(kLinkIrqChoiceId))) Pick(kLinkIrqChoiceId, c.irq);
      Click(kLinkConnectId);
      EXPECT_EQ(Status(), Str(c.text));
      EXPECT_EQ(TheSerialLink().Channel(), nullptr);
      EXPECT_TRUE(Enabled(kLinkConnectId));
      EXPECT_TRUE(Enabled(kLinkPortChoiceId));
      ::setenv("U5COM1", "mem:d1", 1);
    }
  }
}

TEST_F(LinkDialogTest, HangUpClosesTheLinkAndEnablesTheSettings) {
  // Storing port 0 and IRQ 4 before opening lets the connect succeed without any picks.
  SetOption(kOptPort, 0);
  SetOption(kOptIrq, 4);
  OpenModemDialog();
  EXPECT_FALSE(Enabled(kLinkHangUpId));
  Click(kLinkConnectId);
  ASSERT_NE(TheSerialLink().Channel(), nullptr);
  // While a channel is open, connect and every setting are disabled and only hang-up is enabled.
  // After hang-up the same list must be enabled again.
  for (int32_t id : {kLinkConnectId, kLinkPortChoiceId, kLinkIrqChoiceId, kLinkBaudChoiceId, kLinkPhoneFieldId,
                     kLinkInitFieldId, kLinkDialToggleId})
    EXPECT_FALSE(Enabled(id)) << id;
  EXPECT_TRUE(Enabled(kLinkHangUpId));
  // A single poll moves the new channel on far enough for the status line to show LN55.
  SerialPoll(Ignore, nullptr);
  EXPECT_EQ(Status(), Str(MakeStringId("LN55")));
  Click(kLinkHangUpId);
  EXPECT_EQ(TheSerialLink().Channel(), nullptr);
  EXPECT_EQ(Status(), Str(MakeStringId("DD19")));
  for (int32_t id : {kLinkConnectId, kLinkPortChoiceId, kLinkIrqChoiceId, kLinkBaudChoiceId, kLinkPhoneFieldId,
                     kLinkInitFieldId, kLinkDialToggleId})
    EXPECT_TRUE(Enabled(id)) << id;
  EXPECT_FALSE(Enabled(kLinkHangUpId));
}

// The first machine to connect waits for the other: its status line says how many seconds the
// other has left, counting down, until the link gives up and says so.
TEST_F(LinkDialogTest, TheSerialDialogCountsDownTheOtherMachinesTimeToConnect) {
  SetOption(kOptPort, 0);
  SetOption(kOptIrq, 4);
  OpenSerialDialog();
  Click(kLinkConnectId);
  ASSERT_NE(TheSerialLink().Channel(), nullptr);
  const std::string format = Str(MakeStringId("LN69"));
  // The text of LN69 up to its %d. A status starting with this prefix carries the remaining
  // seconds as the number after it.
  const std::string prefix = format.substr(0, format.find("%d"));
  std::vector<std::string> seen;
  std::vector<int> counts;
  // Runs at most 450 ticks and stops as soon as the link has closed the channel on its own.
  for (int t = 0; t < 450 && TheSerialLink().Channel(); ++t) {
    uint32_t tick = BiosTicks();
    while (BiosTicks() == tick) AdvanceClockMs(1);
    SerialPoll(Ignore, nullptr);
    // Only changes of the status line are recorded, so counts gets one entry per shown number.
    if (!seen.empty() && seen.back() == Status()) continue;
    seen.push_back(Status());
    if (Status().compare(0, prefix.size(), prefix) != 0) continue;
    counts.push_back(std::atoi(Status().c_str() + prefix.size()));
    // At the first countdown text, the dialog is drawn and TextFaults checks its texts; each fault
    // it reports fails the test without stopping the loop.
    if (counts.size() == 1) {
      Draw();
      for (const std::string& fault : TextFaults(Dialog(), "serial dialog")) ADD_FAILURE() << fault;
    }
  }
  EXPECT_EQ(TheSerialLink().Channel(), nullptr);
  ASSERT_GE(counts.size(), 5u);
  // The count starts at 22, falls strictly on each change and is still above 0 when the link gives
  // up with LN67.
  EXPECT_EQ(counts.front(), 22);
  for (size_t i = 1; i < counts.size(); ++i) EXPECT_LT(counts[i], counts[i - 1]);
  EXPECT_GT(counts.back(), 0);
  EXPECT_EQ(seen.back(), Str(MakeStringId("LN67")));
}

TEST_F(LinkDialogTest, TheSerialDialogImage) {
  SetOption(kOptPort, 1);
  SetOption(kOptIrq, 3);
  OpenSerialDialog();
  Draw();
  // A checksum of the whole back surface, so any change to the dialog's layout, texts or colours
  // changes it.
  EXPECT_EQ(SurfaceCrc(kBackSurface, "serial_dialog"), 3272160239u);
}

// The modem dialog, driven by the mouse and keys, dials a modem that answers in this
// process; once connected it shows so, its settings locked.
TEST_F(LinkDialogTest, TheModemDialogDialsAnAnsweringModemAndShowsTheLinkConnected) {
  SerialLink answering;
  // The answering side is a second SerialLink in this process, on port 1 with IRQ 3, and must
  // connect with a zero result.
  ASSERT_EQ(answering.ConnectModem(1, 3, 115200, "", "", 0), 0u);
  answering.Poll(Ignore, nullptr);
  answering.Poll(Ignore, nullptr);  // its modem is set up: number 1
  // Opening the modem network opens the modem dialog itself; the next line checks this without any
  // open call.
  ASSERT_EQ(NetOpen(kNetModem), kNetModem);
  ASSERT_NE(Dialog(), nullptr);
  Pick(kLinkPortChoiceId, 0);
  Click(kLinkDialToggleId);
  Click(kLinkPhoneFieldId);
  auto* phone = UiFindAs<EditField>(kLinkPhoneFieldId);
  // The buffer is emptied and the caret and selection reset, so the typed "1" is the whole number.
  phone->buffer.clear();
  phone->caret = phone->selStart = phone->selEnd = 0;
  UiType("1");
  EXPECT_EQ(UiText(kLinkPhoneFieldId), "1");
  Click(kLinkConnectId);
  std::vector<std::string> seen;
  // Runs at most 600 ticks, ending early once the status shows LN51. Each tick runs four rounds of
  // network and answering polls, recording every change of the status line.
  for (int t = 0; t < 600 && Status() != Str(MakeStringId("LN51")); ++t) {
    uint32_t tick = BiosTicks();
    while (BiosTicks() == tick) AdvanceClockMs(1);
    for (int p = 0; p < 4; ++p) {
      NetPoll();
      answering.Poll(Ignore, nullptr);
      if (seen.empty() || seen.back() != Status()) seen.push_back(Status());
    }
  }
  // The status line passed each step, in order.
  size_t at = 0;
  // Each expected status is searched for from where the previous one was found, so all four must
  // appear in this order. A missing one leaves at equal to seen.size() and fails.
  for (StringId id : {MakeStringId("LN55"), MakeStringId("LN5a"), MakeStringId("LN5d"), MakeStringId("LN51")}) {
    while (at < seen.size() && seen[at] != Str(id)) ++at;
    EXPECT_LT(at, seen.size()) << Str(id);
  }
  // Reopening over the connected link must show the connected status, connect disabled, hang-up
  // enabled and the port that was used.
  OpenModemDialog();  // opened again over the connected link
  EXPECT_EQ(Status(), Str(MakeStringId("LN51")));
  EXPECT_FALSE(Enabled(kLinkConnectId));
  EXPECT_TRUE(Enabled(kLinkHangUpId));
  EXPECT_EQ(WinChoiceKey(Choice(kLinkPortChoiceId)), 0);
  Draw();
  EXPECT_EQ(SurfaceCrc(kBackSurface, "modem_dialog_connected"), 1222930768u);
}


// The modem dialog, opened by the network layer and driven by the mouse and keys, dials a
// test peer process that answers; this process's clock follows the real one sped up as the
// peer's is, and the status window then lists the peer by name.
TEST_F(LinkDialogTest, TheModemDialogReachesAnAnsweringPeerProcess) {
  // The peer gets this rate as U5CLOCKRATE, and follow advances this process's clock by the same
  // factor.
  constexpr uint64_t kRate = 10;
  const std::string log = dir_ + "/peer.log", stop = dir_ + "/peer.stop";
  std::vector<std::string> argv = {NETPEER_PATH, "--name", "Wren", "--log", log, "--table", dir_ + "/peer.table",
                                   "--stop", stop, "--modem", "0"};
  std::vector<std::string> env;
  // Every variable starting with U5 is dropped from the inherited environment. The peer's own U5
  // values are added next: its own IPX and modem folders, number 42, the headless backend and the
  // clock rate.
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("U5", 0) != 0) env.push_back(v);
  }
  for (const std::string& v : {"U5IPX=" + dir_ + "/peer-ipx", "U5MODEM=" + dir_ + "/phone", std::string("U5MODEMNUMBER=42"),
                               std::string("U5BACKEND=headless"), "U5CLOCKRATE=" + std::to_string(kRate)})
    env.push_back(v);
  std::vector<char*> av, ev;
  // av and ev point into the strings of argv and env, so those vectors must stay unchanged until
  // posix_spawn has returned.
  for (auto& a : argv) av.push_back(a.data());
  av.push_back(nullptr);
  for (auto& v : env) ev.push_back(v.data());
  ev.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(::posix_spawn(&pid, NETPEER_PATH, nullptr, nullptr, av.data(), ev.data()), 0);
  // On any exit from the test, including a failed ASSERT, the destructor kills the peer and waits
  // for it, so it cannot outlive the test.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  // Re-reads the whole log on every call and matches whole lines only.
  auto logHas = [&](const std::string& line) {
    std::ifstream in(log);
    for (std::string l; std::getline(in, l);)
      if (l == line) return true;
    return false;
  };
  const auto start = std::chrono::steady_clock::now();
  const uint64_t base = ClockNowNs();
  // The virtual clock keeps pace with the real one, sped up as the peer's.
  auto follow = [&] {
    uint64_t real = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    // For example, 2 ms of real time since start at rate 10 asks for base + 20 ms. The clock is
    // only ever moved forward.
    uint64_t want = base + real * kRate;
    if (want > ClockNowNs()) ClockAdvanceNs(want - ClockNowNs());
  };
  auto within = [&](int seconds) { return std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds); };
  while (!logHas("status LN5e") && within(60)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(logHas("status LN5e"));  // it waits for a call

  ASSERT_EQ(NetOpen(kNetModem), kNetModem);
  Pick(kLinkPortChoiceId, 0);
  Click(kLinkDialToggleId);
  Click(kLinkPhoneFieldId);
  auto* phone = UiFindAs<EditField>(kLinkPhoneFieldId);
  // Selecting the whole buffer makes the typed "42" replace whatever the field held.
  phone->selStart = 0;
  phone->selEnd = phone->caret = int32_t(phone->buffer.size());
  UiType("42");
  ASSERT_EQ(UiText(kLinkPhoneFieldId), "42");
  Click(kLinkConnectId);
  std::vector<std::string> seen;
  // The 120 seconds are counted from start, so they include the wait for the peer to be ready. The
  // loop ends once node 1's status carries the peer's name.
  while (within(120) && std::string(GetNodeStatus(1).name) != "Wren") {
    follow();
    NetPoll();
    if (seen.empty() || seen.back() != Status()) seen.push_back(Status());
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  size_t at = 0;
  for (StringId id : {MakeStringId("LN55"), MakeStringId("LN5a"), MakeStringId("LN5d"), MakeStringId("LN51")}) {
    while (at < seen.size() && seen[at] != Str(id)) ++at;
    EXPECT_LT(at, seen.size()) << Str(id);
  }
  ASSERT_STREQ(GetNodeStatus(1).name, "Wren");
  OpenNetStatusWindow();
  bool listed = false;
  // The peer counts as listed when a label in the status window starts with "1. Wren".
  for (WindowObject* c = WinFirstChild(FindNetStatusWindow()); c; c = WinNextSibling(c))
    if (auto* l = dynamic_cast<Label*>(c); l && l->labelText.rfind("1. Wren", 0) == 0) listed = true;
  EXPECT_TRUE(listed);
  // Writes the stop file named in the peer's arguments; Reaper still kills and reaps the peer when
  // the test returns.
  std::ofstream(stop) << "stop\n";
}

}  // namespace
