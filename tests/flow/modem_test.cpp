// Modem control: the response matchers, ModemStep against the Hayes emulator, and the modem's
// part of the link service with its status texts, in process on the virtual clock.
#include "flow/modem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/timebase.h"
#include "flow/serial.h"
#include "platform/serial_modem.h"
#include "platform/serial_port.h"
#include "tests/support/harness.h"
#include "tests/support/modem_lines.h"

namespace {

// Packs a StringId's four bytes into a string, high byte first, so results and shown texts can be
// compared with literals such as "LN51".
std::string Text(StringId id) {
  return {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
}

// Steps the virtual clock a millisecond at a time until BiosTicks changes, so exactly one tick
// passes whatever a tick's length in milliseconds.
void NextTick() {
  uint32_t t = BiosTicks();
  while (BiosTicks() == t) AdvanceClockMs(1);
}

// Receive callback for Poll that drops whatever arrives; these tests watch only the status texts
// and the emulator's command log.
void Ignore(void*, int32_t, uint32_t, int32_t, const uint8_t*, int32_t) {}

// One end of a modem link with what it showed, and at which tick.
struct Side {
  // The link under test; its callbacks are wired to this Side in the constructor.
  SerialLink link;
  std::vector<std::string> shown;
  // Parallel to `shown`: at[i] is the tick at which shown[i] appeared.
  std::vector<uint32_t> at;
  // Stays -1 until the link calls setLinkControls; the failure tests expect 1 once the link is
  // torn down.
  int controls = -1;
  // Number of sendStatus calls; a successful connection is expected to make exactly one.
  int broadcasts = 0;
  Side() {
    // The lambdas capture `this`, so each record goes into this Side's own vectors and counters.
    link.showStatus = [this](StringId id) {
      shown.push_back(Text(id));
      at.push_back(BiosTicks());
    };
    link.setLinkControls = [this](int on) { controls = on; };
    link.sendStatus = [this] { ++broadcasts; };
  }
  // The tick at which the text was first shown, or -1.
  int64_t When(const std::string& text) const {
    // Scans from the start, so the first showing wins; the matching index into `at` gives its
    // tick.
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] == text) return at[i];
    return -1;
  }
  int Count(const std::string& text) const {
    int n = 0;
    for (const std::string& s : shown) n += s == text;
    return n;
  }
  bool Shows(const std::string& text) const { return When(text) >= 0; }
  // Null when the link has no channel or the channel has no modem, for example after a teardown.
  HayesEmulator* Emulator() {
    SerialChannel* c = link.Channel();
    return c && c->modem ? c->modem->Emulator() : nullptr;
  }
};

class ModemTest : public ScratchDirTest {
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  // The base SetUp runs first because UseModemTestLines needs its dir_; UseTestClock makes
  // BiosTicks move only through AdvanceClockMs.
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    UseModemTestLines(dir_, "m");
  }
  // Ticks pass; each side polls a few times a tick (the modem's answers come a byte a poll).
  static void Run(int ticks, std::initializer_list<Side*> sides, int polls = 4) {
    // Within a tick the sides poll in turn; with two sides and the default 4 polls, each tick
    // makes 8 Poll calls.
    for (int t = 0; t < ticks; ++t) {
      NextTick();
      for (int p = 0; p < polls; ++p)
        for (Side* s : sides) s->link.Poll(Ignore, nullptr);
    }
  }
  // Runs until the side shows the text (at most `limit` ticks); its tick, or -1.
  static int64_t RunUntil(Side& side, const std::string& text, int limit, std::initializer_list<Side*> sides) {
    // The text is checked before each tick, so a text already shown costs no ticks; -1 means
    // `limit` ticks ran without it.
    for (int t = 0; t < limit && !side.Shows(text); ++t) Run(1, sides);
    return side.When(text);
  }
};

TEST(ModemMatchers, WordsAreFoundOneByteAtATime) {
  // Per case, the expected value of each Seen flag after feeding the bytes. The cases show that
  // matching ignores case, restarts on a repeated first letter ("OOK", "RRING"), and needs a
  // space, '-' or '_' between NO and CARRIER.
  const struct {
    const char* bytes;
    uint8_t ok, ring, busy, connect, noCarrier;
  } cases[] = {
      {"OK", 1, 0, 0, 0, 0},
      {"ok", 1, 0, 0, 0, 0},
      {"OOK", 1, 0, 0, 0, 0},
      {"O K", 0, 0, 0, 0, 0},
      {"RRING", 0, 1, 0, 0, 0},
      {"\r\nRING\r\n", 0, 1, 0, 0, 0},
      {"BUSY", 0, 0, 1, 0, 0},
      {"bUsY", 0, 0, 1, 0, 0},
      {"No Carrier", 0, 0, 0, 0, 1},
      {"NO-CARRIER", 0, 0, 0, 0, 1},
      {"NO_CARRIER", 0, 0, 0, 0, 1},
      {"NOCARRIER", 0, 0, 0, 0, 0},
      {"NNO CARRIER", 0, 0, 0, 0, 1},
      {"NO CAR#RIER", 0, 0, 0, 0, 0},
      {"CONNECT 19200", 0, 0, 0, 1, 0},
      {"CONNNECT", 0, 0, 0, 0, 0},
      {"CCONNECT", 0, 0, 0, 1, 0},
      {"CONNEC", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh channel for each case, so flags and match progress never carry over from the
    // previous case.
    SerialChannel ch;
    for (const char* p = c.bytes; *p; ++p) ModemMatchByte(&ch, uint8_t(*p));
    EXPECT_EQ(ch.okSeen, c.ok) << c.bytes;
    EXPECT_EQ(ch.ringSeen, c.ring) << c.bytes;
    EXPECT_EQ(ch.busySeen, c.busy) << c.bytes;
    EXPECT_EQ(ch.connectSeen, c.connect) << c.bytes;
    EXPECT_EQ(ch.noCarrierSeen, c.noCarrier) << c.bytes;
  }
}

TEST_F(ModemTest, OneSideAnswersTheOtherDialsAndBothConnect) {
  Side answer, dial;
  // Port 0, irq 4, no number and last argument 0 set up the answering side; the dialler uses port
  // 1, irq 3, number "1" and last argument 1.
  ASSERT_EQ(answer.link.ConnectModem(0, 4, 19200, "", "", 0), 0u);
  ASSERT_EQ(dial.link.ConnectModem(1, 3, 19200, "1", "", 1), 0u);
  // Straight after ConnectModem, before any polling, the answering side has shown just one text.
  EXPECT_EQ(answer.shown, (std::vector<std::string>{"LN3c"}));
  // Waits up to 400 ticks for the dialler's final text, then 20 more so the answerer can reach its
  // own.
  ASSERT_GE(RunUntil(dial, "LN51", 400, {&answer, &dial}), 0);
  Run(20, {&answer, &dial});
  ASSERT_TRUE(answer.Shows("LN51"));
  // Each step's text, in order.
  for (Side* side : {&answer, &dial}) {
    // Row 0 is the answering side's expected sequence and row 1 the dialler's; the third entry
    // differs and the last two swap.
    const char* const steps[2][4] = {{"LN55", "LN5e", "LN5f", "LN5d"}, {"LN55", "LN5a", "LN5d", "LN51"}};
    const int row = side == &answer ? 0 : 1;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(side->Count(steps[row][i]), 1) << row << " " << steps[row][i];
    // Each text is shown exactly once, and each strictly later in ticks than the one before it.
    for (int i = 0; i + 1 < 4; ++i) EXPECT_LT(side->When(steps[row][i]), side->When(steps[row][i + 1] )) << row << " " << i;
    // Row 0 ends at "LN5d", so this adds the answerer's "LN51" after its "LN5d".
    EXPECT_LT(side->When("LN5d"), side->When("LN51"));
  }
  EXPECT_FALSE(dial.Shows("LN5e"));
  EXPECT_FALSE(answer.Shows("LN5a"));
  EXPECT_EQ(answer.broadcasts, 1);
  EXPECT_EQ(dial.broadcasts, 1);
  // OK within 50 ticks of initialising led straight on to dialling.
  EXPECT_LE(dial.When("LN5a") - dial.When("LN55"), 52);
  // Both emulators log the default init string, then ATH0; the dialler then sends ATDT with the
  // number appended, and the answerer sends ATA.
  EXPECT_EQ(HayesCommandLines(dial.Emulator()),
            (std::vector<std::string>{"ATX4V1E1 S0=0 S7=66", "ATH0", "ATDT1"}));
  EXPECT_EQ(HayesCommandLines(answer.Emulator()),
            (std::vector<std::string>{"ATX4V1E1 S0=0 S7=66", "ATH0", "ATA"}));
}

TEST_F(ModemTest, FailuresShowTheirTextTearTheLinkDownAndEnableTheSettings) {
  const struct {
    const char* name;
    HayesKnobs knobs;
    const char* init;
    const char* text;
    int minTicks, maxTicks;  // from 'LN55'
  } cases[] = {
      {"silent modem", {.silent = true}, "", "LN57", 50, 53},
      {"ERROR to the init string", {.errorToAll = true}, "", "LN57", 50, 53},
      {"nobody answers the number", {}, "X4V1E1 S0=0 S7=5", "LN61", 85, 140},  // after S7
  };
  for (const auto& c : cases) {
    // Knobs for port 0, the port that each case's Side connects on.
    SetHayesKnobs(0, c.knobs);
    Side s;
    // "99" as the number and last argument 1 make this a dialling side; the third case's init
    // string has no AT and sets S7 to 5.
    ASSERT_EQ(s.link.ConnectModem(0, 4, 19200, "99", c.init, 1), 0u) << c.name;
    const int64_t failed = RunUntil(s, c.text, 1500, {&s});
    ASSERT_GE(failed, 0) << c.name;
    EXPECT_GE(failed - s.When("LN55"), c.minTicks) << c.name;
    EXPECT_LE(failed - s.When("LN55"), c.maxTicks) << c.name;
    // Every failure leaves no channel and turns the link controls back on.
    EXPECT_EQ(s.link.Channel(), nullptr) << c.name;
    EXPECT_EQ(s.controls, 1) << c.name;
  }
}

// No CONNECT within 500 ticks of answering: 'LN61' and teardown.
TEST_F(ModemTest, AnAnswerWithoutConnectionFailsAfterFiveHundredTicks) {
  // The answering side's modem never connects, so only the 500-tick answer limit can end the call.
  SetHayesKnobs(0, {.neverAnswer = true});
  Side answer, dial;
  answer.link.ConnectModem(0, 4, 19200, "", "", 0);
  dial.link.ConnectModem(1, 3, 19200, "1", "", 1);
  const int64_t failed = RunUntil(answer, "LN61", 900, {&answer, &dial});
  ASSERT_GE(failed, 0);
  // The limit is counted from the answer text "LN5f", with up to 2 ticks of slack for polling.
  EXPECT_GE(failed - answer.When("LN5f"), 500);
  EXPECT_LE(failed - answer.When("LN5f"), 502);
  EXPECT_EQ(answer.link.Channel(), nullptr);
  EXPECT_EQ(answer.controls, 1);
}

TEST_F(ModemTest, ASecondCallerGetsBusy) {
  Side answer, dial, third;
  answer.link.ConnectModem(0, 4, 19200, "", "", 0);
  dial.link.ConnectModem(1, 3, 19200, "1", "", 1);
  ASSERT_GE(RunUntil(answer, "LN5d", 400, {&answer, &dial}), 0);
  // A third side on port 2 dials the same number while the first call is up.
  third.link.ConnectModem(2, 4, 19200, "1", "", 1);
  ASSERT_GE(RunUntil(third, "LN5c", 200, {&answer, &dial, &third}), 0);
  EXPECT_EQ(third.link.Channel(), nullptr);
  EXPECT_EQ(third.controls, 1);
  // The busy reply to the third caller leaves the established answering link in place.
  EXPECT_NE(answer.link.Channel(), nullptr);
}

// A ring indicator still on while answering answers again and restarts the 500-tick limit,
// so a modem that takes 600 ticks to answer still connects.
TEST_F(ModemTest, RingingWhileAnsweringAnswersAgainAndRestartsTheLimit) {
  // An answer delay of 600 ticks is longer than the 500-tick limit; only the repeated rings let
  // the call connect.
  SetHayesKnobs(0, {.answerDelayTicks = 600, .ringWhileAnswering = true});
  Side answer, dial;
  answer.link.ConnectModem(0, 4, 19200, "", "", 0);
  dial.link.ConnectModem(1, 3, 19200, "1", "", 1);
  const int64_t connected = RunUntil(answer, "LN5d", 900, {&answer, &dial});
  ASSERT_GE(connected, 0) << ::testing::PrintToString(answer.shown) << ::testing::PrintToString(dial.shown);
  EXPECT_GT(connected - answer.When("LN5f"), 500);
  EXPECT_GT(answer.Count("LN5f"), 5);  // answered again at each ring
  EXPECT_FALSE(answer.Shows("LN61"));
  int answers = 0;
  // Counts the ATA commands the emulator received; each one should match a shown "LN5f".
  for (const std::string& line : HayesCommandLines(answer.Emulator())) answers += line == "ATA";
  EXPECT_EQ(answers, answer.Count("LN5f"));
}

// The hang-up command against a silent modem: result 8 after 30 ticks, shown as 'LN59'.
TEST_F(ModemTest, HangingUpASilentModemFailsAfterThirtyTicks) {
  SetHayesKnobs(0, {.silent = true});
  Side s;
  s.link.ConnectModem(0, 4, 19200, "", "", 1);
  SerialChannel* c = s.link.Channel();
  // Commands other than initialise leave the modem idle until it has been initialised.
  EXPECT_EQ(ModemStep(c, kModemDial), kModemIdle);  // nothing before initialising
  EXPECT_EQ(ModemStep(c, kModemInitialise), kModemInitialising);
  EXPECT_EQ(ModemStep(c, kModemHangUp), kModemHangingUp);
  const uint32_t start = BiosTicks();
  // For the first 30 ticks the hang-up stays pending while the silent modem never answers.
  while (BiosTicks() - start < 30) {
    EXPECT_EQ(ModemStep(c, kModemContinue), kModemHangingUp);
    NextTick();
  }
  EXPECT_EQ(ModemStep(c, kModemContinue), kModemHangingUp);
  NextTick();
  // Only after the 31st tick does the step report the missing OK; the next step reports finished.
  EXPECT_EQ(ModemStep(c, kModemContinue), kModemNoHangUpOk);
  EXPECT_EQ(ModemStep(c, kModemContinue), kModemFinished);
  // A carrier test after finishing gives kModemNoCarrierTest.
  EXPECT_EQ(ModemStep(c, kModemTestCarrier), kModemNoCarrierTest);
  // Through the service.
  EXPECT_EQ(ModemStep(c, kModemHangUp), kModemHangingUp);
  // With a pending command, Poll drives ModemStep, so the same timeout now shows its text and
  // tears the link down.
  s.link.pendingCommand = kModemContinue;
  // 32 ticks with one poll each cover the 30-tick wait plus the steps after it.
  Run(32, {&s}, 1);
  EXPECT_TRUE(s.Shows("LN59"));
  EXPECT_EQ(s.link.Channel(), nullptr);
}

TEST_F(ModemTest, TheInitStringReachesTheModemWithoutItsAt) {
  const struct {
    const char* field;
    const char* seen;
  } cases[] = {{"atX4", "ATX4"}, {"AT&F", "AT&F"}, {"At S0=0", "AT S0=0"}, {"", "ATX4V1E1 S0=0 S7=66"},
               {"X4V1E1", "ATX4V1E1"}};
  // A leading "at" in any case becomes "AT" with the rest kept; an empty field sends the default
  // string; a field without "at" gets "AT" put in front.
  for (const auto& c : cases) {
    Side s;
    ASSERT_EQ(s.link.ConnectModem(0, 4, 19200, "", c.field, 0), 0u);
    Run(3, {&s});
    ASSERT_NE(s.Emulator(), nullptr) << c.field;
    ASSERT_FALSE(HayesCommandLines(s.Emulator()).empty()) << c.field;
    EXPECT_EQ(HayesCommandLines(s.Emulator())[0], c.seen) << c.field;
    // These two modem settings come out the same whatever init string was given.
    EXPECT_EQ(s.link.Channel()->modem->FirstSetting(), 46);
    EXPECT_EQ(s.link.Channel()->modem->SecondSetting(), 800);
  }
}

TEST_F(ModemTest, TheDialTextKeepsEightyCharactersAndNoPhoneFieldFails) {
  Side s;
  // 119 digits go in, but dialText holds only the first 80.
  const std::string longNumber(119, '5');
  ASSERT_EQ(s.link.ConnectModem(0, 4, 19200, longNumber.c_str(), "", 1), 0u);
  EXPECT_EQ(std::string(s.link.Channel()->dialText), std::string(80, '5'));
  // A null phone field fails with "LN3d" and also closes the link the previous call had opened.
  EXPECT_EQ(Text(s.link.ConnectModem(0, 4, 19200, nullptr, "", 1)), "LN3d");
  EXPECT_EQ(s.link.Channel(), nullptr);
}

TEST_F(ModemTest, ConnectFailuresLeaveNoLink) {
  // A "unix:" backend path padded with 200 characters, built so that the connection is refused.
  const std::string tooLong = "unix:" + dir_ + "/" + std::string(200, 'p');
  const struct {
    int32_t port, irq;
    const char* backend;
    const char* text;
  } cases[] = {{-1, 4, nullptr, "LN39"}, {4, 4, nullptr, "LN39"}, {0, -1, nullptr, "PS13"},
               {0, 255, nullptr, "PS13"}, {0, 4, tooLong.c_str(), "LN3b"}};
  for (const auto& c : cases) {
    // Sets the backend variable only for the case that gives one; port 0 with it fails with
    // "LN3b".
    if (c.backend) ::setenv("U5COM1", c.backend, 1);
    for (int modem = 0; modem <= 1; ++modem) {
      Side s;
      // A working link on port 1 is opened first, so each case checks that the failing call also
      // closes it.
      ASSERT_EQ(s.link.Connect(1, 3, 19200), 0u);  // a link that the failure closes
      // Both the plain and the modem connect give the same failure text for each bad port, irq or
      // backend.
      const StringId failed = modem ? s.link.ConnectModem(c.port, c.irq, 19200, "1", "", 1)
                                    : s.link.Connect(c.port, c.irq, 19200);
      EXPECT_EQ(Text(failed), c.text) << c.port << " " << c.irq;
      EXPECT_EQ(s.link.Channel(), nullptr);
    }
  }
}

// After the caller hangs up, the answering side's liveness check finds the link lost and the
// missing carrier tears it down.
TEST_F(ModemTest, AfterTheCallerHangsUpTheAnswererTearsDownForTheMissingCarrier) {
  Side answer, dial;
  answer.link.ConnectModem(0, 4, 19200, "", "", 0);
  dial.link.ConnectModem(1, 3, 19200, "1", "", 1);
  ASSERT_GE(RunUntil(answer, "LN51", 400, {&answer, &dial}), 0);
  // Keeps the connected pair polling for 200 ticks before the dialler hangs up.
  Run(200, {&answer, &dial});
  dial.link.HangUp();
  // HangUp removes the dialler's channel straight away, with no polling needed.
  EXPECT_EQ(dial.link.Channel(), nullptr);
  const uint32_t hungUp = BiosTicks();
  // Only the answering side is polled from here on; up to 4500 ticks leaves room for its 2000-tick
  // liveness check.
  const int64_t down = RunUntil(answer, "LN68", 4500, {&answer});
  ASSERT_GE(down, 0) << ::testing::PrintToString(answer.shown);
  EXPECT_GT(down - int64_t(hungUp), 1700);  // only once a 2000-tick check found it lost
  EXPECT_EQ(answer.link.Channel(), nullptr);
  EXPECT_EQ(answer.controls, 1);
}

// Random bytes from the modem line while the modem steps run never upset them.
TEST_F(ModemTest, RandomBytesOnTheLineAreSurvived) {
  // A fixed seed makes every run feed the same bytes.
  std::mt19937 rng(2525);
  for (int round = 0; round < 50; ++round) {
    SerialChannel ch;
    // About a third of the bytes come from the 19-character set of letters, '-' and space used by
    // the words; the rest are any byte value.
    for (int i = 0; i < 2000; ++i) ModemMatchByte(&ch, uint8_t(rng() % 3 == 0 ? "OKRINGBUSYCONECTA- "[rng() % 19] : rng()));
    // However the bytes arrive, each match-progress counter stays below 10.
    for (uint8_t p : ch.matchProgress) EXPECT_LT(p, 10);
  }
}

}  // namespace
