/*
 * Exercises the mouse and keyboard input layer under a test clock and a game mode whose mouse and
 * key handlers record every call into two global vectors. Each fixture test starts the mouse and
 * feeds driver callbacks given in pixels, which the helper scales by 8. It then calls
 * MouseDispatch once per simulated frame and compares what that one dispatch delivered. The tests
 * cover position clamping, press and release order, double-click time and distance limits, ring
 * overflow, and key translation and buffering.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/frame.h"
#include "engine/input.h"
#include "engine/startup.h"
#include "platform/dpmi.h"
#include "platform/keyboard.h"
#include "platform/mouse_driver.h"
#include "tests/support/harness.h"

namespace {
// One recorded mouse call, with the packed point split into x and y; the defaulted equality lets a
// whole frame's result be compared as a vector.
struct MouseEvent {
  int32_t kind, x, y, buttons;
  bool operator==(const MouseEvent&) const = default;
};
// One recorded key call, in the handler's argument order.
struct KeyEvent {
  int32_t code, second, shift;
  bool operator==(const KeyEvent&) const = default;
};
// Cleared in SetUp and again before each Frame, so a frame's result holds only that dispatch.
std::vector<MouseEvent> gMouseEvents;
// The fixture never clears this, so the key test clears it before use.
std::vector<KeyEvent> gKeyEvents;

// Unpacks the single point argument with PointFromValue, so the tests compare plain pixel
// coordinates.
void OnMouse(int32_t kind, int32_t point, int32_t buttons) {
  Point p = PointFromValue(point);
  gMouseEvents.push_back({kind, p.x, p.y, buttons});
}
void OnKey(int32_t code, int32_t second, int32_t shift) { gKeyEvents.push_back({code, second, shift}); }

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts time under the test's control, so AdvanceTicks alone decides whether two clicks fall
    // close enough together.
    UseTestClock(1000000000ull);
    gLowMemBase = DpmiFirstMegabyte();
    // Installs the recording functions as the mode's mouse and key handlers; every dispatch check
    // depends on them.
    gGameMode = GameModeCallbacks{2, nullptr, nullptr, OnMouse, OnKey};
    // MouseInit must succeed; it sets the starting position checked by the first test.
    ASSERT_EQ(MouseInit(), 0);
    gMouseEvents.clear();
  }
  void TearDown() override { MouseShutdown(); }
  // Driver callback with a pixel position.
  static void Driver(int buttons, int x, int y) { MouseDriverCallback(0, uint16_t(buttons), x * 8, y * 8); }
  // One frame's dispatch; returns what it dispatched.
  std::vector<MouseEvent> Frame() {
    gMouseEvents.clear();
    // Each dispatch delivers at most one queued driver entry, so a press and a release queued
    // together come out over two frames.
    MouseDispatch();
    return gMouseEvents;
  }
  // BIOS ticks run at about 18.2 a second: about 55 ms each.
  static void AdvanceTicks(int n) { AdvanceClockMs(uint64_t(n) * 54925 / 1000 + 1); }
};

// After MouseInit the pointer sits at (319, 239) and the driver X is kept in units of 8.
// MouseSetPos(700, -5) clamps to (639, 0), and a driver move to (900, 900) ends at (639, 479).
TEST_F(InputTest, ResetCentresAndSetPosClamps) {
  EXPECT_EQ(MousePosition().x, 319);
  EXPECT_EQ(MousePosition().y, 239);
  EXPECT_EQ(MouseDrvX(), 319 * 8);
  EXPECT_EQ(MouseDrvMickeysHorizontal(), 2);
  MouseSetPos(700, -5);
  EXPECT_EQ(MousePosition().x, 639);
  EXPECT_EQ(MousePosition().y, 0);
  EXPECT_EQ(MouseDrvX(), 639 * 8);
  MouseDrvMoveToPixel(900, 900);  // the driver keeps to its ranges
  EXPECT_EQ(MousePosition().x, 639);
  EXPECT_EQ(MousePosition().y, 479);
}

TEST_F(InputTest, ClickWithinOneFrameDispatchesPressThenRelease) {
  Driver(1, 10, 20);
  Driver(0, 10, 20);
  // Both entries are queued before any dispatch: the first frame yields only the press, the second
  // the release, and the third reports no change at the same place with no buttons.
  EXPECT_EQ(Frame(), (std::vector<MouseEvent>{{kMouseLeftPress, 10, 20, 1}}));
  EXPECT_EQ(Frame(), (std::vector<MouseEvent>{{kMouseLeftRelease, 10, 20, 0}}));
  EXPECT_EQ(Frame(), (std::vector<MouseEvent>{{kMouseNoChange, 10, 20, 0}}));
}

// Each case is a run of clicks, each preceded by a wait in ticks; only the kinds from each release
// frame are compared. A second click 8 ticks later and one pixel away gives kind 10 rather than 2,
// while a third click 5 ticks after that is plain again, so double clicks do not chain. The cases
// put the time limit between 8 and 12 ticks and the distance limit between one and three pixels.
TEST_F(InputTest, DoubleClickTable) {
  struct Click {
    int ticksBefore, x, y, kind;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
  } cases[] = {
      {"close in time and place", {{0, 100, 100, 2}, {8, 101, 100, 10}, {5, 101, 100, 2}}},
      {"three pixels apart", {{0, 100, 100, 2}, {8, 100, 103, 2}}},
      {"too slow", {{0, 100, 100, 2}, {12, 100, 100, 2}}},
  };
  for (const Case& c : cases) {
    std::vector<int> kinds;
    for (const Click& k : c.clicks) {
      AdvanceTicks(k.ticksBefore);
      Driver(1, k.x, k.y);
      // This frame takes the press, so the next frame holds only the release.
      Frame();
      Driver(0, k.x, k.y);
      for (const MouseEvent& e : Frame()) kinds.push_back(e.kind);
    }
    std::vector<int> want;
    for (const Click& k : c.clicks) want.push_back(k.kind);
    EXPECT_EQ(kinds, want) << c.name;
    // A long gap keeps one case's last click from pairing with the next case's first.
    AdvanceTicks(100);
  }
}

// With no time advanced and the click at the centre where the pointer starts, the first release is
// still plain: the initial state does not count as an earlier click.
TEST_F(InputTest, FirstReleaseAfterStartIsPlain) {
  Driver(1, 319, 239);
  Frame();
  Driver(0, 319, 239);
  EXPECT_EQ(Frame()[0].kind, kMouseLeftRelease);
}

TEST_F(InputTest, FullRingDropsButtonChangesButFollowsThePointer) {
  // Twelve alternating entries at x = 0 to 11 overfill the ring, which keeps 9 of them.
  for (int i = 0; i < 12; ++i) Driver(i % 2 ? 0 : 1, i, 0);
  EXPECT_EQ(MouseRingWaiting(), 9);
  // This entry is dropped as a button change, but the position still follows it at once.
  Driver(0, 300, 200);
  EXPECT_EQ(MousePosition().x, 300);
  EXPECT_EQ(MousePosition().y, 200);
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(MouseRingWaiting(), 0);
  // Entries 0 to 8 were kept and entry 8 (even i) is a press, so buttons read 1: the dropped
  // releases never reach the button state.
  EXPECT_EQ(Frame(), (std::vector<MouseEvent>{{kMouseNoChange, 300, 200, 1}}));
}

TEST_F(InputTest, BothButtonsInOneEntryComeInOrder) {
  // Mask 3 holds both buttons. One entry yields two events, left before right, and each carries
  // the full mask.
  Driver(3, 5, 5);
  EXPECT_EQ(Frame(), (std::vector<MouseEvent>{{kMouseLeftPress, 5, 5, 3}, {kMouseRightPress, 5, 5, 3}}));
  Driver(0, 5, 5);
  auto events = Frame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, kMouseLeftRelease);
  EXPECT_EQ(events[1].kind, kMouseRightRelease);
}

// The driver-side helpers use the same callback path as Driver: the position updates at once, and
// the press appears only on dispatch.
TEST_F(InputTest, DriverEventsReachTheHandler) {
  MouseDrvMoveToPixel(40, 50);
  MouseDrvSetButtons(2);
  EXPECT_EQ(MousePosition().x, 40);
  EXPECT_EQ(Frame(), (std::vector<MouseEvent>{{kMouseRightPress, 40, 50, 2}}));
}

// Two keys are queued and InputFrame delivers one per call, so the third call adds nothing. The
// lock bit is masked off, so the handler sees only kShiftLeft. The plain key arrives with 0 as its
// second value although it was pushed with scan 0x1E; the extended F11 arrives as 0 and 133.
TEST_F(InputTest, KeysOnePerFrameWithShiftFlags) {
  gKeyEvents.clear();
  KbdSetShiftFlags(kShiftLeft | 0x40);  // a lock bit that must not reach the dispatcher
  KbdPushKey('a', 0x1E);
  KbdPushKey(0, kScanF11);
  InputFrame();
  InputFrame();
  InputFrame();
  EXPECT_EQ(gKeyEvents, (std::vector<KeyEvent>{{'a', 0, kShiftLeft}, {0, 133, kShiftLeft}}));
}

// Each row gives a raw scan code and shift flags, and the character and BIOS scan code expected
// back. Both outputs are preset to 0xEE, so an output left unwritten fails the check.
TEST(KeyTranslation, BiosPairs) {
  struct Case {
    uint8_t scan, shift, character, biosScan;
  } cases[] = {
      {0x1E, 0, 'a', 0x1E},           {0x1E, kShiftLeft, 'A', 0x1E},
      {0x1E, kShiftCtrl, 1, 0x1E},    {0x1E, kShiftAlt, 0, 0x1E},
      {0x02, kShiftRight, '!', 0x02}, {0x02, kShiftAlt, 0, 0x78},
      {0x3B, 0, 0, 0x3B},             {0x44, kShiftLeft, 0, 0x5D},
      {kScanF11, 0, 0, 0x85},         {kScanF12, 0, 0, 0x86},
      {kScanF12, kShiftAlt, 0, 0x8C}, {kScanUp, 0, 0, 0x48},
      {kScanLeft, kShiftCtrl, 0, 0x73}, {kScanDel, 0, 0, 0x53},
      {0x01, 0, 27, 0x01},            {0x1C, 0, '\r', 0x1C},
      {0x0F, kShiftLeft, 0, 0x0F},    {0x29, kShiftLeft, '~', 0x29},
  };
  for (const Case& c : cases) {
    uint8_t ch = 0xEE, scan = 0xEE;
    ASSERT_TRUE(KbdTranslate(c.scan, c.shift, &ch, &scan)) << int(c.scan);
    EXPECT_EQ(ch, c.character) << int(c.scan) << "/" << int(c.shift);
    EXPECT_EQ(scan, c.biosScan) << int(c.scan) << "/" << int(c.shift);
  }
  uint8_t ch, scan;
  // A scan code that is only a modifier makes KbdTranslate return false.
  EXPECT_FALSE(KbdTranslate(0x2A, 0, &ch, &scan));  // Shift alone gives no key
}

// The buffer accepts 15 keys and refuses the 16th. An extended key reads back as 0 and then its
// scan code, with KbdHit true in between. An empty buffer gives -1.
TEST(KeyBuffer, HoldsFifteenAndSplitsExtendedKeys) {
  for (int i = 0; i < 16; ++i) EXPECT_EQ(KbdPushKey(uint8_t('a' + i), 0x1E), i < 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(KbdGetch(), 'a' + i);
  EXPECT_FALSE(KbdHit());
  KbdPushKey(0, kScanF12);
  EXPECT_EQ(KbdGetch(), 0);
  EXPECT_TRUE(KbdHit());
  EXPECT_EQ(KbdGetch(), kScanF12);
  EXPECT_EQ(KbdGetch(), -1);
}
}  // namespace
