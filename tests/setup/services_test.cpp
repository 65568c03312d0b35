// The keyboard handler and its ring, the timer on the test clock and the DPMI start.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "install/setup/services.h"
#include "platform/dpmi.h"
#include "platform/ports.h"
#include "platform/terminal.h"
#include "tests/setup/setup_harness.h"
#include "tests/support/harness.h"

using namespace setup;

namespace {

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    UseTestClock();
    key_init();
  }
  void TearDown() override { key_close(); }
  void Bytes(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) PortRaiseKeyboardByte(b);
  }
  std::vector<int> Drain() {
    std::vector<int> codes;
    for (int c; (c = key_inkey()) != 0;) codes.push_back(c);
    return codes;
  }
};

TEST_F(Keyboard, ScanBytesBecomeKeyCodes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int> codes;
  } cases[] = {
      {"letter", {0x1E, 0x9E}, {0x1E}},
      {"cursor block up", {0xE0, 0x48, 0xE0, 0xC8}, {0xC8}},
      {"keypad up", {0x48, 0xC8}, {0x48}},
      {"shift esc", {0x2A, 0x01, 0x81, 0xAA}, {0x12A, 0x101}},
      {"alt x", {0x38, 0x2D, 0xAD, 0xB8}, {0x238, 0x22D}},
      {"right alt", {0xE0, 0x38, 0x1F, 0x9F, 0xE0, 0xB8}, {0x2B8, 0x21F}},
      {"ctrl c", {0x1D, 0x2E, 0xAE, 0x9D}, {0x41D, 0x42E}},
      {"pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {0x61}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    key_flush();
    Bytes(c.bytes);
    EXPECT_EQ(Drain(), c.codes);
  }
}

TEST_F(Keyboard, PauseGivesOnePressAndOneRelease) {
  Bytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
  EXPECT_EQ(key_data.NumDowns[KEY_PAUSE], 1u);
  EXPECT_EQ(key_data.NumUps[KEY_PAUSE], 1u);
  EXPECT_EQ(keyd_pressed[KEY_PAUSE], 0);
  for (int code = 0; code < 256; ++code)
    if (code != KEY_PAUSE) {
      EXPECT_EQ(key_data.NumDowns[code] + key_data.NumUps[code], 0u) << code;
    }
  EXPECT_EQ(Drain(), std::vector<int>{0x61});
}

TEST_F(Keyboard, RepeatsAreQueuedWhileRepeatIsOn) {
  ASSERT_EQ(keyd_repeat, 1);
  Bytes({0x1E, 0x1E, 0x1E, 0x9E});
  EXPECT_EQ(Drain(), (std::vector<int>{0x1E, 0x1E, 0x1E}));
  keyd_repeat = 0;
  Bytes({0x1E, 0x1E, 0x9E});
  EXPECT_EQ(Drain(), std::vector<int>{0x1E});
}

TEST_F(Keyboard, TheSixteenthKeyIsDropped) {
  for (int i = 0; i < 16; ++i) Bytes({uint8_t(0x10 + i), uint8_t(0x90 + i)});
  std::vector<int> codes = Drain();
  ASSERT_EQ(codes.size(), 15u);
  EXPECT_EQ(codes.front(), 0x10);
  EXPECT_EQ(codes.back(), 0x1E);
}

TEST_F(Keyboard, HandlerAcknowledgesEveryByte) {
  int eoi = PortEndOfInterrupts(), acks = PortKeyboardAcks();
  Bytes({0xE0, 0x48, 0xE0, 0xC8});
  EXPECT_EQ(PortEndOfInterrupts() - eoi, 4);
  EXPECT_EQ(PortKeyboardAcks() - acks, 4);
}

TEST_F(Keyboard, FlushEmptiesTheRingAndTheKeyState) {
  Bytes({0x2A, 0x1E});  // Shift and "a" held
  key_flush();
  EXPECT_EQ(key_inkey(), 0);
  EXPECT_EQ(keyd_pressed[0x2A], 0);
  EXPECT_EQ(key_data.NumDowns[0x1E], 0u);
  Bytes({0x1E, 0x9E});  // Shift is no longer counted as held
  EXPECT_EQ(key_inkey(), 0x1E);
}

// A terminal that hands over its pieces one at a time, each when the program waits for input.
class PieceSource : public TerminalSource {
 public:
  explicit PieceSource(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  void Size(int* columns, int* rows) override {
    *columns = 80;
    *rows = 25;
  }
  std::string Next() override { return next_ < pieces_.size() ? pieces_[next_++] : std::string(); }

 private:
  std::vector<std::string> pieces_;
  size_t next_ = 0;
};

class TerminalKeyboard : public Keyboard {
 protected:
  void Open(PieceSource* source) {
    TerminalSetSource(source);
    std::string error;
    ASSERT_TRUE(TerminalOpen(&error)) << error;
  }
  void TearDown() override {
    TerminalRestore();
    TerminalSetSource(nullptr);
    Keyboard::TearDown();
  }
};

// Twenty capitals pasted in one read, each with its Shift: forty keys, more than the ring's
// fifteen, and every one reaches the program in order.
TEST_F(TerminalKeyboard, APastedBurstArrivesWhole) {
  const std::string pasted = "ABCDEFGHIJKLMNOPQRST";
  PieceSource source({pasted});
  Open(&source);
  std::vector<int> codes;
  for (int i = 0; i < 400 && codes.size() < 2 * pasted.size(); ++i)
    if (int c = key_inkey()) codes.push_back(c);
  ASSERT_EQ(codes.size(), 2 * pasted.size());
  for (size_t i = 0; i < pasted.size(); ++i) {
    EXPECT_EQ(codes[2 * i], 0x12A) << i;
    EXPECT_EQ(key_to_ascii(codes[2 * i + 1]), pasted[i]) << i;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(key_inkey(), 0);
}

// Keys typed before a flush are gone, those still waiting for the program as well; a key typed
// after it arrives.
TEST_F(TerminalKeyboard, AFlushDropsTheKeysTypedBeforeIt) {
  PieceSource source({"abc", "", "d"});
  Open(&source);
  EXPECT_EQ(key_inkey(), 0x1E);  // "a"; "b" and "c" wait
  key_flush();
  EXPECT_EQ(key_inkey(), 0);
  EXPECT_EQ(key_inkey(), 0x20);  // "d"
  EXPECT_EQ(key_inkey(), 0);
}

TEST_F(Keyboard, CloseGivesTheVectorBack) {
  EXPECT_EQ(DosGetVector(kKeyboardVector), &key_handler);
  DpmiFirstMegabyte()[0x417] = 0x03;
  DpmiFirstMegabyte()[0x418] = 0x01;
  key_close();
  EXPECT_EQ(DosGetVector(kKeyboardVector), nullptr);
  EXPECT_EQ(DpmiFirstMegabyte()[0x417], 0);
  EXPECT_EQ(DpmiFirstMegabyte()[0x418], 0);
}

TEST(KeyToAscii, BothTablesAndCodesWithoutCharacters) {
  struct Case {
    int code;
    int expected;
  } cases[] = {
      {0x1E, 'a'},  {0x11E, 'A'}, {0x02, '1'},  {0x102, '!'}, {0x0D, '='},  {0x10D, '+'},
      {0x1A, '['},  {0x11A, '{'}, {0x28, '\''}, {0x128, '"'}, {0x29, '`'},  {0x129, '~'},
      {0x2B, '\\'}, {0x12B, '|'}, {0x35, '/'},  {0x135, '?'}, {0x39, ' '},  {0x139, ' '},
      {0x37, '*'},  {0x137, 255}, {0x01, 255},  {0x1C, 255},  {0x48, 255},  {0xC8, 255},
      {0xB5, 255},  {0x7F, 255},  {0x22D, 'x'},
  };
  for (const Case& c : cases) EXPECT_EQ(key_to_ascii(c.code), c.expected) << std::hex << c.code;
}

// The program's messages go to standard output; the child sends them to standard error,
// where the death test reads them.
void ToStderr() { dup2(2, 1); }

TEST(KeyInit, RefusedLockEndsTheProgram) {
  setup_test::MachineControls machine;
  UseTestClock();
  DpmiSetLockResult(1);
  EXPECT_EXIT((ToStderr(), key_init()), ::testing::ExitedWithCode(1),
              "^Error locking keyboard handler!\n$");
}

TEST(DpmiInit, RefusedDosBlockEndsTheProgram) {
  setup_test::MachineControls machine;
  DpmiSetAllocFails(true);
  EXPECT_EXIT((ToStderr(), dpmi_init(0)), ::testing::ExitedWithCode(1),
              "^Error allocating 1K of DOS memory\n$");
}

TEST(DpmiInit, LocksReportSuccessAsOne) {
  setup_test::MachineControls machine;
  total_bytes = 1000;  // what an earlier run locked does not count
  dpmi_init(0);        // the start locks one run-time routine of 4096 bytes
  EXPECT_EQ(total_bytes, 4096u);
  EXPECT_EQ(dpmi_lock_region(&total_bytes, 64), 1);
  EXPECT_EQ(total_bytes, 4096u + 64);
  DpmiSetLockResult(1);
  EXPECT_EQ(dpmi_lock_region(&total_bytes, 64), 0);
  EXPECT_EQ(total_bytes, 4096u + 64);
}

int gCalls = 0;
void CountCall() { ++gCalls; }

// The timer is put back as a fresh process has it: no routine, not installed, the standard
// rate counted from the start of the clock that the next test starts again.
class Timer : public ::testing::Test {
 protected:
  void TearDown() override {
    timer_set_function(nullptr);
    timer_close();
    UseTestClock();
    timer_set_rate(65536);
  }
};

TEST_F(Timer, RoutineRunsAtTheRateOnThePlatformClock) {
  struct Case {
    int divisor;
    uint64_t ms;
    int calls;
    int pollEveryMs;  // 0: the keyboard is polled only at the end
  } cases[] = {
      {9943, 1000, 120, 7},
      {9943, 1000, 120, 0},
      {65536, 10000, 182, 13},
      {0, 10000, 182, 0},  // 0 counts as 65536
  };
  UseTestClock();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    gCalls = 0;
    timer_init();
    timer_set_rate(c.divisor);
    timer_set_function(CountCall);
    for (uint64_t t = 0; c.pollEveryMs && t + c.pollEveryMs <= c.ms; t += c.pollEveryMs) {
      AdvanceClockMs(c.pollEveryMs);
      key_inkey();
    }
    AdvanceClockMs(c.ms - (c.pollEveryMs ? c.ms / c.pollEveryMs * c.pollEveryMs : 0));
    key_inkey();
    EXPECT_EQ(gCalls, c.calls);
    timer_set_function(nullptr);
  }
}

TEST_F(Timer, StampsCountFromTheLastRateSetting) {
  UseTestClock(5'000'000'000ull);
  timer_set_rate(9943);
  AdvanceClockMs(1500);
  EXPECT_EQ(timer_get_stamp64(), 1789770u);
  EXPECT_EQ(timer_get_fixed_seconds(), 98304);
  timer_set_rate(9943);
  EXPECT_EQ(timer_get_fixed_seconds(), 0);
  gCalls = 0;
  timer_set_function(CountCall);
  AdvanceClockMs(500);
  key_inkey();
  EXPECT_EQ(gCalls, 60);
  EXPECT_EQ(timer_get_fixed_seconds(), 32768);
}

}  // namespace
