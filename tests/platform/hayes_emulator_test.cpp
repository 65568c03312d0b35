// The Hayes-command modem emulator behind the serial library's modem object: its command set,
// calls over the phone directory (ring, answer, data, escape, hang-up, busy, nobody there),
// the test knobs, and the command text the modem object writes. In process, on the virtual
// clock.
#include "platform/serial_modem.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <random>
#include <string>

#include "platform/serial_port.h"
#include "tests/support/harness.h"
#include "tests/support/modem_lines.h"

namespace {

struct Modem {
  std::unique_ptr<SerialPortObject> port;
  std::unique_ptr<SerialLinkObject> link;
  std::unique_ptr<SerialModemObject> modem;

  explicit Modem(int number) {
    port = SerialPortObject::Open(number, 0, 4, 4096, 2048);
    link = std::make_unique<SerialLinkObject>(port.get());
    link->SetLine(19200, 'N', 8, 1);
    modem = std::make_unique<SerialModemObject>(port.get());
  }
  void Write(const std::string& text) {
    for (char c : text) link->WriteByte(uint8_t(c));
    link->BufferStatus(nullptr, nullptr, nullptr);
  }
  // Everything waiting now.
  std::string Read() {
    std::string out;
    for (int b; (b = link->ReadByte()) != kSerialNoByte;) out += char(b);
    return out;
  }
  std::string Say(const std::string& text) {
    Write(text);
    return Read();
  }
  bool Carrier() {
    link->RefreshLineStatus();
    return link->CarrierDetect();
  }
  bool Ring() {
    link->RefreshLineStatus();
    return link->RingIndicator();
  }
  int32_t Number() const { return HayesNumber(modem->Emulator()); }
};

class HayesTest : public ScratchDirTest {
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock();
    UseModemTestLines(dir_, "c");
  }
  // Lets time pass in steps, pumping every modem, and returns what each received.
  static void Pass(uint64_t ms, std::initializer_list<Modem*> modems, std::vector<std::string>* got = nullptr) {
    if (got) got->assign(modems.size(), "");
    for (uint64_t t = 0; t < ms; t += 10) {
      AdvanceClockMs(10);
      size_t i = 0;
      for (Modem* m : modems) {
        std::string r = m->Read();
        if (got) (*got)[i] += r;
        ++i;
      }
    }
  }
};

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kNoCarrier = "\r\nNO CARRIER\r\n";

TEST_F(HayesTest, CommandsAnswerAsAHayesModem) {
  Modem m(0);
  EXPECT_EQ(m.Say("ATE0\r"), "ATE0\r" + kOk);  // echoed until E0 is done
  const struct {
    const char* in;
    std::string out;
  } cases[] = {
      {"AT\r", kOk},
      {"at s7=66 s7?\r", "\r\n066\r\n" + kOk},
      {"aT X4 V1 S0=0\r", kOk},
      {"ATV0\r", "0\r"},
      {"ATY\r", "4\r"},
      {"ATV1\r", kOk},
      {"ATY\r", kError},
      {"ATS40=1\r", kError},
      {"ATS7=256\r", kError},
      {"ATS7\r", kError},
      {"ATX5\r", kError},
      {"AT&F S7?\r", "\r\n050\r\n" + kOk},
      {"ATE0&C1&D2\r", "ATE0&C1&D2\r" + kOk},  // &F turned echo back on
      {"AT&Q\r", kError},
      {"ATH\r", kOk},
      {"ATH0\r", kOk},
      {"ATH1\r", kOk},
      {"ATA\r", kNoCarrier},  // no call to answer
      {"ATO\r", kNoCarrier},  // no call to return to
      {"noise AT\r", kOk},    // bytes before "AT" are no command
      {"ATS12=40\rATS12?\r", kOk + "\r\n040\r\n" + kOk},
      {"ATS7?\x08\x08" "0?\r", "\r\n000\r\n" + kOk},  // backspaces take letters back
      {"ATZ\r", kOk},
      {"AT\r", "AT\r" + kOk},  // Z turned echo back on
  };
  for (const auto& c : cases) EXPECT_EQ(m.Say(c.in), c.out) << c.in;
  EXPECT_EQ(HayesRegister(m.modem->Emulator(), 12), 50);
  // A command line of more than 80 characters is refused where it overflows.
  EXPECT_EQ(m.Say("AT" + std::string(90, 'E') + "\r"), "AT" + std::string(81, 'E') + kError);
  EXPECT_EQ(m.Say("\x1bp\x1b" "A"), "A");  // only what may be command text comes back
}

TEST_F(HayesTest, ACallRingsConnectsCarriesDataAndHangsUp) {
  Modem a(0), b(1);
  EXPECT_EQ(a.Number(), 1);
  EXPECT_EQ(b.Number(), 2);
  EXPECT_EQ(a.Say("ATE0\r") + b.Say("ATE0\r"), "ATE0\r" + kOk + "ATE0\r" + kOk);
  a.Write("ATDT W,2;\r");  // the digits only: number 2
  std::vector<std::string> got;
  Pass(100, {&a, &b}, &got);
  EXPECT_EQ(got[1], "\r\nRING\r\n");
  EXPECT_TRUE(b.Ring());
  EXPECT_FALSE(a.Carrier());
  Pass(300, {&a, &b}, &got);
  EXPECT_FALSE(b.Ring());  // between rings
  Pass(1200, {&a, &b}, &got);
  Pass(600, {&a, &b}, &got);
  EXPECT_EQ(got[1], "\r\nRING\r\n");  // about two seconds later
  EXPECT_EQ(HayesRegister(b.modem->Emulator(), 1), 2);
  b.Write("ATA\r");
  Pass(1000, {&a, &b}, &got);
  EXPECT_EQ(got[0], "\r\nCONNECT 19200\r\n");
  EXPECT_EQ(got[1], "\r\nCONNECT 19200\r\n");
  EXPECT_TRUE(a.Carrier());
  EXPECT_TRUE(b.Carrier());
  EXPECT_FALSE(b.Ring());

  // Data both ways, "+++" inside data included.
  std::string data;
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) data += char(rng());
  data += "a+++b";
  a.Write(data.substr(0, 1500));
  Pass(20, {&a, &b}, &got);
  std::string atA = got[0], atB = got[1];
  a.Write(data.substr(1500));
  b.Write("AT\r");  // data, not a command
  for (int i = 0; i < 50 && atB.size() < data.size(); ++i) {
    Pass(10, {&a, &b}, &got);
    atA += got[0];
    atB += got[1];
  }
  EXPECT_EQ(atB, data);
  EXPECT_EQ(atA, "AT\r");

  // The escape: a guard time of silence, "+++", a guard time of silence.
  Pass(1100, {&a, &b});
  a.Write("+++");
  Pass(500, {&a, &b}, &got);
  EXPECT_EQ(got[0], "");
  Pass(700, {&a, &b}, &got);
  EXPECT_EQ(got[0], kOk);
  EXPECT_TRUE(a.Carrier());  // still in the call
  EXPECT_EQ(a.Say("ATO\r"), "\r\nCONNECT 19200\r\n");
  Pass(1100, {&a, &b});
  a.Write("+++");
  Pass(1100, {&a, &b}, &got);
  EXPECT_EQ(got[0], kOk);
  EXPECT_EQ(a.Say("ATH0\r"), kOk);
  EXPECT_FALSE(a.Carrier());
  Pass(50, {&a, &b}, &got);
  EXPECT_EQ(got[1], kNoCarrier);
  EXPECT_FALSE(b.Carrier());
}

TEST_F(HayesTest, ASecondCallerGetsBusyAndANumberNobodyHasNoCarrierAfterS7) {
  Modem a(0), b(1), c(2);
  for (Modem* m : {&a, &b, &c}) m->Say("ATE0\r");
  a.Write("ATD2\r");
  Pass(100, {&a, &b, &c});
  c.Write("ATDP2\r");
  std::vector<std::string> got;
  Pass(100, {&a, &b, &c}, &got);
  EXPECT_EQ(got[2], "\r\nBUSY\r\n");
  EXPECT_EQ(c.Say("ATS7=3\r"), kOk);
  c.Write("ATDT 0099\r");
  Pass(2900, {&a, &b, &c}, &got);
  EXPECT_EQ(got[2], "");
  Pass(200, {&a, &b, &c}, &got);
  EXPECT_EQ(got[2], kNoCarrier);
  c.Write("ATD@99\r");  // waiting for a quiet answer
  Pass(3100, {&a, &b, &c}, &got);
  EXPECT_EQ(got[2], "\r\nNO ANSWER\r\n");
  // The caller gives up while it rings: the ringing stops.
  a.Say("ATH0\r");
  Pass(100, {&a, &b, &c});
  EXPECT_FALSE(b.Ring());
  EXPECT_EQ(b.Say("ATA\r"), kNoCarrier);
}

TEST_F(HayesTest, KnobsChangeWhatTheModemSays) {
  const struct {
    const char* name;
    HayesKnobs knobs;
    const char* in;
    std::string out;
  } cases[] = {
      {"silent", {.silent = true}, "ATE1\r", ""},
      {"error to all", {.errorToAll = true}, "ATE0\r", "ATE0\r" + kError},
      {"lower case", {.lowerCase = true}, "ATE0\r", "ATE0\r\r\nok\r\n"},
      {"hyphen", {.hyphenNoCarrier = true}, "ATE0A\r", "ATE0A\r\r\nNO-CARRIER\r\n"},
  };
  int port = 0;
  for (const auto& c : cases) {
    SetHayesKnobs(port, c.knobs);
    Modem m(port++);
    EXPECT_EQ(m.Say(c.in), c.out) << c.name;
  }
}

TEST_F(HayesTest, OnePerPollMovesOneByteEachPoll) {
  SetHayesKnobs(0, {.onePerPoll = true});
  Modem m(0);
  m.Write("AT\r");
  int32_t before = 0;
  m.link->BufferStatus(nullptr, nullptr, &before);
  for (int poll = 0; poll < 20; ++poll) {
    int32_t rx = 0;
    m.link->BufferStatus(nullptr, nullptr, &rx);
    EXPECT_LE(rx - before, 1) << poll;
    before = rx;
  }
  EXPECT_EQ(before, 9);
  EXPECT_EQ(m.Read(), "AT\r" + kOk);
}

TEST_F(HayesTest, CallKnobsNeverAnswerAnswerLateLoseCarrierAndAddNoise) {
  SetHayesKnobs(1, {.neverAnswer = true});
  SetHayesKnobs(3, {.answerDelayTicks = 600, .ringWhileAnswering = true, .carrierLostAfter = 10,
                    .noiseAfterConnect = true});
  Modem a(0), never(1), b(2), late(3);
  for (Modem* m : {&a, &never, &b, &late}) m->Say("ATE0\r");
  a.Write("ATD2\r");
  Pass(100, {&a, &never, &b, &late});
  never.Write("ATA\r");
  std::vector<std::string> got;
  Pass(60000, {&a, &never, &b, &late}, &got);
  EXPECT_EQ(got[1], "");
  EXPECT_FALSE(never.Carrier());
  EXPECT_EQ(got[0], kNoCarrier);  // the caller's S7 of 50 seconds ran out

  b.Write("ATD4\r");
  Pass(100, {&a, &never, &b, &late});
  late.Write("ATA\r");
  bool rang = false;
  std::string before;
  for (int i = 0; i < 300; ++i) {  // it keeps ringing while it answers
    Pass(10, {&a, &never, &b, &late}, &got);
    before += got[3];
    rang = rang || late.Ring();
  }
  EXPECT_TRUE(rang);
  Pass(29000, {&a, &never, &b, &late}, &got);  // 600 ticks are about 33 seconds
  EXPECT_EQ((before + got[3]).find("CONNECT"), std::string::npos);
  Pass(2000, {&a, &never, &b, &late}, &got);
  ASSERT_EQ(got[3].rfind("\r\nCONNECT 19200\r\n", 0), 0u) << got[3];
  EXPECT_EQ(got[3].size(), std::string("\r\nCONNECT 19200\r\n").size() + 12);  // the noise
  EXPECT_TRUE(late.Carrier());
  b.Write("0123456789AB");
  Pass(100, {&a, &never, &b, &late}, &got);
  EXPECT_EQ(got[3], "0123456789" + kNoCarrier);  // ten bytes, then the carrier was lost
  EXPECT_FALSE(late.Carrier());
}

TEST_F(HayesTest, TheModemObjectWritesCommandTextAndHangsUpAtOnce) {
  Modem a(0), b(1);
  ModemProfile profile;
  ASSERT_EQ(a.modem->Initialise(a.link.get(), profile), 0);
  ASSERT_EQ(b.modem->Initialise(b.link.get(), profile), 0);
  a.modem->SetNumericSettings(46, 800);
  EXPECT_EQ(a.modem->FirstSetting(), 46);
  EXPECT_EQ(a.modem->SecondSetting(), 800);
  EXPECT_EQ(a.modem->Dial("2"), 0);
  Pass(100, {&a, &b});
  EXPECT_EQ(b.modem->Answer(), 0);
  Pass(1000, {&a, &b});
  EXPECT_TRUE(a.Carrier());
  EXPECT_EQ(a.modem->HangUp(), 0);
  EXPECT_FALSE(a.Carrier());  // at once, before the command is read
  Pass(100, {&a, &b});
  EXPECT_FALSE(b.Carrier());
  EXPECT_EQ(HayesCommandLines(a.modem->Emulator()),
            (std::vector<std::string>{"ATX4V1E1 S0=0 S7=66", "ATDT2", "ATH0"}));
  EXPECT_EQ(HayesCommandLines(b.modem->Emulator()), (std::vector<std::string>{"ATX4V1E1 S0=0 S7=66", "ATA"}));
  // A second modem object on the port keeps the emulator and its number.
  HayesEmulator* before = a.modem->Emulator();
  a.modem = std::make_unique<SerialModemObject>(a.port.get());
  EXPECT_EQ(a.modem->Emulator(), before);
}

TEST_F(HayesTest, NumbersComeFromTheEnvironmentOrTheLowestFree) {
  ::setenv("U5MODEMNUMBER", "7", 1);
  Modem a(0), b(1);
  EXPECT_EQ(a.Number(), 7);
  EXPECT_EQ(b.Number(), 1);  // 7 is taken
  a.modem.reset();
  a.link.reset();
  a.port.reset();  // the number is free again
  Modem c(2);
  EXPECT_EQ(c.Number(), 7);
}

// Random bytes in command mode and in a call never upset the emulator.
TEST_F(HayesTest, RandomBytesAreSurvived) {
  Modem a(0), b(1);
  std::mt19937 rng(25);
  for (int round = 0; round < 200; ++round) {
    std::string junk;
    for (int i = 0; i < 64; ++i) junk += char(rng() % 4 == 0 ? "ATDH0+\r"[rng() % 7] : char(rng()));
    a.Write(junk);
    b.Write(round % 20 == 0 ? "ATA\r" : junk);
    Pass(20, {&a, &b});
  }
  SUCCEED();
}

}  // namespace
