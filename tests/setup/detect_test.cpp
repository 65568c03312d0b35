// Sound-card detection, manual choice and the sound test, run in process through the main
// menu with the kit's test controls giving the devices, lists and failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "install/setup/config.h"
#include "install/setup/detect.h"
#include "install/setup/setup.h"
#include "platform/clock.h"
#include "platform/ports.h"
#include "platform/soundkit.h"
#include "tests/setup/setup_harness.h"

using namespace setup;
using namespace setup_test;
using ::testing::ExitedWithCode;

namespace {

// The menu box on screen, found by its title: "title|entry|entry*" (* the highlighted one),
// or "-" when none of the choice menus is shown.
std::string MenuNow() {
  static const char* const titles[] = {" Select Sound Card ", " Select Port ", " Select IRQ ",
                                       " Select DMA "};
  for (int y = 0; y < 25; ++y) {
    std::string row;
    for (int x = 0; x < 80; ++x) row += char(Char(x, y));
    for (const char* t : titles) {
      size_t pos = row.find(t);
      if (pos == std::string::npos) continue;
      size_t left = row.rfind('\xDA', pos), right = row.find('\xBF', pos);
      std::string out = std::string(t).substr(1, std::string(t).size() - 2);
      for (int yy = y + 1; yy < 25 && Char(int(left), yy) != 0xC0; ++yy) {
        std::string text;
        bool high = false;
        for (size_t x = left + 1; x < right; ++x) {
          text += char(Char(int(x), yy));
          if (Attr(int(x), yy) == 0x7F) high = true;
        }
        size_t a = text.find_first_not_of(' '), b = text.find_last_not_of(' ');
        if (a != std::string::npos) out += "|" + text.substr(a, b - a + 1) + (high ? "*" : "");
      }
      return out;
    }
  }
  return "-";
}

std::string Settings() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%x %x %d %d c%d", unsigned(DigiNum), unsigned(PortNum), IrqNum,
                DmaNum, config_changed);
  return buf;
}

bool OnScreen(const std::string& text) { return ScreenText().find(text) != std::string::npos; }

// A test sample of `frames` 16-bit frames of one loud value.
std::string LoudSample(size_t frames) {
  std::string bytes;
  for (size_t i = 0; i < frames; ++i) bytes += std::string("\x00\x20", 2);
  return bytes;
}

class SoundCard : public SetupProgram {
 protected:
  void SetUp() override {
    SetupProgram::SetUp();
    WriteFile("testdigi.raw", LoudSample(32));
    SosCaptureOutput(true);
  }
  void TearDown() override {
    SosCaptureOutput(false);
    SetupProgram::TearDown();
  }
  std::function<void()> Log(std::function<std::string()> f) {
    return [this, f] { AppendLine(dir_ + "/log", f()); };
  }
  std::function<void()> LogMenu() { return Log(MenuNow); }
  std::function<void()> LogSettings() { return Log(Settings); }
  // Runs the program; the log lines that the script's checks wrote.
  std::vector<std::string> RunLog() {
    std::remove((dir_ + "/log").c_str());
    // The program's error output (a sanitizer's report among it) goes to its debug log.
    EXPECT_EXIT(std::exit(RunSetup()), ExitedWithCode(0), "") << ReadFile(dir_ + "/u5.dbg");
    return ReadLines(dir_ + "/log");
  }
  // Leaves the program without saving.
  void Leave() { script.Esc().Down().Enter(); }
  void Card(const std::string& config) { WriteFile("tarvelon.cfg", config); }
};

SosCapabilities Lists(const std::vector<int16_t>& ports, const std::vector<int16_t>& irqs,
                      const std::vector<int16_t>& dmas) {
  static std::vector<std::vector<int16_t>> keep;
  auto ended = [](std::vector<int16_t> v) {
    v.push_back(-1);
    keep.push_back(v);
    return keep.back().data();
  };
  SosCapabilities caps{};
  caps.lpPortList = ended(ports);
  caps.lpIRQList = ended(irqs);
  caps.lpDMAList = ended(dmas);
  return caps;
}

// ---- Automatic detection.

TEST_F(SoundCard, AutoDetectionFindsTheCardAndSelectMakesItTheSettings) {
  script.Enter().Check(Log([] { return std::to_string(OnScreen("Please Note!")); }))
      .Enter()
      .Check(Log([] {
        return std::to_string(OnScreen("Sound Blaster 16/AWE32 (Port: 220, IRQ: 5, DMA: 5)"));
      }))
      .Check(LogSettings())
      .Enter()
      .Check(LogSettings())
      .Check(Log([] { return std::to_string(OnScreen("Sound Blaster 16/AWE32")); }));
  Leave();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"1", "1", "0 ffffffff -1 -1 c0", "e018 220 5 5 c1", "1"}));
}

TEST_F(SoundCard, AutoDetectionOutcomes) {
  struct Case {
    const char* name;
    std::vector<SosTestDevice> devices;
    SosCall fail;
    int code;
    const char* shown;   // a text of the box or result
    bool select;         // Select on the result; otherwise a box, or the result refused
    const char* settings;
  };
  const Case cases[] = {
      {"no device", {}, SosCall::Count, 0, "A sound card was not detected.", false, "e000 240 7 1 c0"},
      {"unsupported only", {{0x1234, 0, {0x220, 5, 1, 0}}}, SosCall::Count, 0,
       "A sound card was not detected.", false, "e000 240 7 1 c0"},
      {"no IRQ needed", {{0xE00C, 1, {0x530, 9, 1, 0}}}, SosCall::Count, 0,
       "Microsoft Sound System (Port: 530, IRQ: *, DMA: 1)", true, "e00c 530 -1 1 c1"},
      {"refused", {{0xE001, 0, {0x220, 7, 1, 0}}}, SosCall::Count, 0,
       "Sound Blaster Pro (Port: 220, IRQ: 7, DMA: 1)", false, "e000 240 7 1 c0"},
      {"settings error", {{0xE001, 0, {0x220, 7, 1, 0}}}, SosCall::DetectGetSettings, 8,
       "Error getting device settings.", false, "e000 240 7 1 c0"},
      {"kit error", {{0xE001, 0, {0x220, 7, 1, 0}}}, SosCall::DetectFindFirst, 8,
       "HMI Sound Driver:", false, "e000 240 7 1 c0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Card("DigiDeviceID=0xe000\r\nDigiPort=0x240\r\nDigiIrq=7\r\nDigiDma=1\r\n");
    SosTestReset();
    SosTestSetDevices(c.devices);
    if (c.code) SosTestFailCall(c.fail, c.code);
    script = ScriptSource();
    script.Enter().Enter().Check(Log([&c] { return std::to_string(OnScreen(c.shown)); }));
    bool result = std::string(c.shown).find("(Port:") != std::string::npos;
    if (c.select)
      script.Enter();
    else if (result)
      script.Down().Enter();  // "Do not use these values"
    else
      script.Enter();  // a message box takes any key
    script.Check(LogSettings());
    if (c.select)
      Leave();
    else
      script.Esc();
    EXPECT_EQ(RunLog(), (std::vector<std::string>{"1", c.settings}));
  }
}

TEST_F(SoundCard, RefusedCodecValuesChangeNothing) {
  mkdir((dir_ + "/dos").c_str(), 0755);
  mkdir((dir_ + "/dos/CS").c_str(), 0755);
  WriteFile("dos/CONFIG.SYS", "DEVICE=C:\\CS\\CSACMOD.EXE\n");
  WriteFile("dos/CS/a.ini", "[WSS]\nPORT=0x534\nIRQ=11\n");
  setenv("U5DOSROOT", (dir_ + "/dos").c_str(), 1);
  script.Enter().Enter()
      .Check(Log([] { return std::to_string(OnScreen("Crystal Lake (Port: 534, IRQ: 11, DMA: 1)")); }))
      .Down().Enter().Check(LogSettings())
      .Enter().Enter().Enter().Check(LogSettings());
  Leave();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"1", "0 ffffffff -1 -1 c0", "e200 534 11 1 c1"}));
}

// ---- Manual choice.

TEST_F(SoundCard, ManualChoiceScripts) {
  struct Case {
    const char* name;
    const char* config;
    uint32_t capsId;
    SosCapabilities caps;
    std::vector<std::string> keys;  // "E" Enter, "D" Down, "X" Esc, "M" log the menu
    std::vector<std::string> log;   // the menus logged, then the settings
  };
  const std::string cards =
      "Select Sound Card|None|Adlib Gold|Crystal Lake|Ensoniq Soundscape|ESS 488/688 "
      "Audiodrive|Gravis Ultrasound|Gravis Ultrasound Max|Microsoft Sound System|Pro Audio "
      "Spectrum/16|Roland RAP-10|Sound Blaster|Sound Blaster Pro|Sound Blaster 16/AWE32|Sound "
      "Master II";
  auto cardsWith = [&](const std::string& name) {
    std::string s = cards;
    size_t pos = s.find("|" + name + "|");
    if (pos == std::string::npos) pos = s.find("|" + name);
    s.insert(pos + 1 + name.size(), "*");
    return s;
  };
  const char* sb240 = "DigiDeviceID=0xe000\r\nDigiPort=0x240\r\nDigiIrq=7\r\nDigiDma=3\r\n";
  const std::vector<Case> cases = {
      {"Sound Blaster with port 240 set highlights 220", sb240, 0xE000,
       Lists({0x240, 0x220}, {5, 7}, {1, 3}),
       {"M", "E", "M", "E", "M", "E", "M", "E"},
       {cardsWith("Sound Blaster"), "Select Port|240|220*", "Select IRQ|5*|7",
        "Select DMA|1*|3", "e000 220 5 1 c1"}},
      {"Ensoniq defaults to 330; single IRQ skipped, single DMA asked", "", 0xE01E,
       Lists({0x300, 0x330}, {9}, {1}),
       {"D", "D", "D", "E", "M", "E", "M", "E"},
       {"Select Port|300|330*", "Select DMA|1*", "e01e 330 9 1 c1"}},
      {"Adlib Gold takes 388, empty lists give -1", "", 0xE007,
       Lists({0x380, 0x388}, {}, {}), {"D", "E", "M"}, {"-", "e007 388 -1 -1 c1"}},
      {"Esc goes back DMA, IRQ, port, cards, out", "", 0xE018,
       Lists({0x220, 0x240}, {5, 7}, {1, 5}),
       {"D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "E", "E", "D", "E", "M",
        "X", "M", "X", "M", "X", "M", "X", "M"},
       {"Select DMA|1|5*", "Select IRQ|5|7*", "Select Port|220*|240", cardsWith("Sound Blaster 16/AWE32"),
        "-", "0 ffffffff -1 -1 c0"}},
      {"single port: Esc at IRQ brings the IRQ menu back", "", 0xE00C,
       Lists({0x530}, {7, 9}, {0, 1}),
       {"D", "D", "D", "D", "D", "D", "D", "E", "M", "X", "M", "E", "E"},
       {"Select IRQ|7*|9", "Select IRQ|7*|9", "e00c 530 7 0 c1"}},
      {"IRQ -1: Esc at DMA goes to the port list", "", 0xE006,
       Lists({0x220, 0x240}, {}, {1, 3}),
       {"D", "D", "D", "D", "D", "D", "D", "D", "E", "D", "E", "X", "M", "E", "E"},
       {"Select Port|220|240*", "e006 240 -1 1 c1"}},
      {"IRQ -1 and a single port: Esc at DMA goes to the cards", "", 0xE021,
       Lists({0x330}, {}, {5}), {"D", "D", "D", "D", "D", "D", "D", "D", "D", "E", "X", "M", "X"},
       {cardsWith("Roland RAP-10"), "0 ffffffff -1 -1 c0"}},
      {"Crystal Lake uses the lists of E00C", "", 0xE00C, Lists({0x530, 0x604}, {9}, {1}),
       {"D", "D", "E", "M", "D", "E", "E"}, {"Select Port|530*|604", "e200 604 9 1 c1"}},
      {"None keeps the values", sb240, 0xE000, Lists({0x220}, {5}, {1}),
       {"n", "E"}, {"0 240 7 3 c1"}},
      {"a long list shows twenty", "", 0xE002,
       Lists({0x200, 0x210, 0x220, 0x230, 0x240, 0x250, 0x260, 0x270, 0x280, 0x290, 0x2A0,
              0x2B0, 0x2C0, 0x2D0, 0x2E0, 0x2F0, 0x300, 0x310, 0x320, 0x330, 0x340, 0x350,
              0x360, 0x370, 0x380},
             {5}, {1}),
       {"D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "D", "E", "M", "X", "X"},
       {"Select Port|200*|210|220|230|240|250|260|270|280|290|2a0|2b0|2c0|2d0|2e0|2f0|300|310|"
        "320|330",
        "0 ffffffff -1 -1 c0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir_ + "/tarvelon.cfg").c_str());
    if (*c.config) Card(c.config);
    SosTestReset();
    SosTestSetCaps(c.capsId, c.caps);
    script = ScriptSource();
    script.Down().Enter();  // Change Digital Sound Card
    for (const std::string& k : c.keys) {
      if (k == "E") script.Enter();
      if (k == "D") script.Down();
      if (k == "X") script.Esc();
      if (k == "M") script.Check(LogMenu());
      if (k == "n") script.Key("n");
    }
    script.Check(LogSettings());
    Leave();
    // A run that changed nothing ends at the first Esc; its Down and Enter go unread.
    EXPECT_EQ(RunLog(), c.log);
  }
}

TEST_F(SoundCard, FailingCapabilitiesShowTheDriverErrorAndReturnToTheCards) {
  SosTestFailCall(SosCall::DetectGetCaps, 8, 0, 1);
  script.Down().Enter().Down().Enter()
      .Check(Log([] { return std::to_string(OnScreen("HMI Sound Driver:")); }))
      .Enter()
      .Check(LogMenu())
      .Esc().Check(LogSettings());
  script.Esc();
  std::vector<std::string> log = RunLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], "1");
  EXPECT_EQ(log[1].substr(0, 31), "Select Sound Card|None|Adlib Go");
  EXPECT_NE(log[1].find("Adlib Gold*"), std::string::npos);
  EXPECT_EQ(log[2], "0 ffffffff -1 -1 c0");
}

// ---- The test.

constexpr char kSb16[] = "DigiDeviceID=0xe018\r\nDigiPort=0x220\r\nDigiIrq=5\r\nDigiDma=5\r\n";

// What the driver played since the last call, as runs of equal frames "left,right*count",
// silence left out: the pan, volume and length of each sample the test played.
std::string Played() {
  std::vector<int16_t> frames = SosTakeCapturedOutput();
  std::string out;
  for (size_t i = 0; i + 1 < frames.size();) {
    int16_t l = frames[i], r = frames[i + 1];
    size_t n = 0;
    while (i + 1 < frames.size() && frames[i] == l && frames[i + 1] == r) {
      ++n;
      i += 2;
    }
    if (l == 0 && r == 0) continue;
    out += std::to_string(l) + "," + std::to_string(r) + "*" + std::to_string(n) + " ";
  }
  return out;
}

bool TestDone() { return OnScreen("Done testing sound samples."); }

TEST_F(SoundCard, TestPlaysCentreLeftRightAndReverses) {
  Card(kSb16);
  script.Down().Down().Enter()
      .Until(TestDone).Check(Log(Played))
      .Down().Enter()  // Reverse channels
      .Until(TestDone).Check(Log(Played))
      .Down().Down().Enter()  // Play sound samples again
      .Until(TestDone).Check(Log(Played))
      .Enter()  // Accept
      .Check(LogSettings())
      .Check(Log([] { return std::to_string(OnScreen("(Channels reversed)")); }))
      .Check(Log([] { return std::to_string(Digi_initialized); }));
  Leave();
  // Full volume; the centre a hair right of the middle (7FFFh), then full left and right.
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"8192,8191*32 8192,0*32 0,8192*32 ",
                                                "8192,8191*32 0,8192*32 8192,0*32 ",
                                                "8192,8191*32 0,8192*32 8192,0*32 ",
                                                "e018 220 5 5 c1", "1", "0"}));
}

TEST_F(SoundCard, TestShowsItsLinesInTurn) {
  Card(kSb16);
  WriteFile("testdigi.raw", std::string(22050 * 2, '\0'));  // a second of silence
  auto lines = [] {
    return std::to_string(OnScreen("Testing center channel...")) +
           std::to_string(OnScreen("Testing left channel...")) +
           std::to_string(OnScreen("Testing right channel...")) +
           std::to_string(OnScreen("Hit ESC to stop testing"));
  };
  script.Down().Down().Enter().Check(Log(lines))
      .Until([] { return OnScreen("Testing left channel..."); }).Check(Log(lines))
      .Until([] { return OnScreen("Testing right channel..."); }).Check(Log(lines))
      .Until(TestDone).Enter().Esc();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"1001", "1101", "1111"}));
}

TEST_F(SoundCard, EscWhilePlayingEndsTheTestAtOnce) {
  Card(kSb16);
  WriteFile("testdigi.raw", LoudSample(22050));  // a second
  script.Down().Down().Enter().Esc()
      .Check(Log([] {
        // A part of the centre sample, nothing of the others.
        std::string played = Played();
        size_t count = played.rfind('*') == std::string::npos
                           ? 0
                           : std::stoul(played.substr(played.rfind('*') + 1));
        return played.substr(0, played.find('*')) + " " + std::to_string(count > 0) +
               std::to_string(count < 22050);
      }))
      .Check(Log([] { return std::to_string(Digi_initialized) + std::to_string(TestDone()); }))
      .Esc();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"8192,8191 11", "00"}));
}

// On a clock that moves on at every reading, as a real one does, the driver's timer owes a
// mix whenever the program next calls the kit. Esc during a long sample ends the test with the
// driver stopped before the sample's memory goes; a mix from freed memory would end the child
// with the sanitizers' report. The clock moves 5 ms a reading, from the Esc key to the end of
// the test only (at more than a timer period a reading, every interrupt's own readings would
// owe further interrupts without end).
TEST_F(SoundCard, EscWithTimePassingStopsTheDriverBeforeTheSampleGoes) {
  Card(kSb16);
  WriteFile("testdigi.raw", LoudSample(22050 * 10));
  SosCaptureOutput(false);
  script.Down().Down().Enter()
      .Until([] { return OnScreen("Testing center channel..."); })
      .Key("\x1b")
      .Check([] { ClockSetStepOnRead(5'000'000); })
      .Key("").Key("").Key("").Key("")
      .Check([] { ClockSetStepOnRead(0); })
      .Check(Log([] { return std::to_string(Digi_initialized) + std::to_string(TestDone()); }))
      .Esc();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"00"}));
}

TEST_F(SoundCard, TestFailures) {
  struct Case {
    const char* name;
    const char* config;
    bool sample;
    SosCall fail;
    const char* shown;
  };
  const Case cases[] = {
      {"no card", "", true, SosCall::Count, "No sound card was selected.  Cannot test."},
      {"driver refused", kSb16, true, SosCall::DIGIInitDriver, "HMI Sound Driver:"},
      {"no timer event", kSb16, true, SosCall::TIMERRegisterEvent, "HMI Sound Driver:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove((dir_ + "/tarvelon.cfg").c_str());
    if (*c.config) Card(c.config);
    SosTestReset();
    SosCaptureOutput(true);  // the reset stops the capture the fixture started
    if (c.fail != SosCall::Count) SosTestFailCall(c.fail, 8, 0, 1);
    script = ScriptSource();
    script.Down().Down().Enter()
        .Check(Log([&c] { return std::to_string(OnScreen(c.shown)); }))
        .Enter()
        .Check(Log([] { return std::to_string(dgi_initialized) + std::to_string(Digi_initialized); }))
        .Check(Log(Played));
    if (*c.config) {
      // The failure was once: a second test with the same settings plays.
      script.Enter().Until(TestDone).Check(Log(Played)).Enter();
    }
    script.Esc();
    std::vector<std::string> expected = {"1", "00", ""};
    if (*c.config) expected.push_back("8192,8191*32 8192,0*32 0,8192*32 ");
    EXPECT_EQ(RunLog(), expected);
  }
}

TEST_F(SoundCard, NoSampleDoesNothing) {
  Card(kSb16);
  std::remove((dir_ + "/testdigi.raw").c_str());
  script.Enter()  // the missing-sample box
      .Down().Down().Enter()
      .Check(Log([] { return Played() + std::to_string(dgi_initialized) + MenuNow(); }))
      .Esc();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"0-"}));
}

TEST_F(SoundCard, CrystalLakeIsPlayedAsTheSoundSystemInItsOtherMode) {
  struct Case {
    uint8_t modeBefore;
    uint8_t modeAtEnd;
  };
  for (const Case& c : {Case{0x00, 0x00}, Case{0x80, 0x80}, Case{0x05, 0x05}}) {
    Card("DigiDeviceID=0xe200\r\nDigiPort=0x530\r\nDigiIrq=9\r\nDigiDma=1\r\n");
    PortSetCodecMode(c.modeBefore);
    std::string end = dir_ + "/mode";
    script = ScriptSource();
    // Registered before the test registers its own end routine, so it runs after it.
    script.Check([end] {
      static std::string path;
      path = end;
      std::atexit([] {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02x", PortCodecMode());
        WriteFile(path, buf);
      });
    });
    script.Down().Down().Enter()
        .Until(TestDone)
        .Check(Log([] {
          char buf[8];
          std::snprintf(buf, sizeof buf, "%02x", PortCodecMode());
          return std::string(buf) + " " + Played().substr(0, 12);
        }))
        .Enter()
        .Esc();
    char before[8], after[8];
    std::snprintf(before, sizeof before, "%02x", c.modeBefore | 0x80);
    std::snprintf(after, sizeof after, "%02x", c.modeAtEnd);
    EXPECT_EQ(RunLog(), (std::vector<std::string>{std::string(before) + " 8192,8191*32"}));
    EXPECT_EQ(ReadFile(end), after);
  }
}

}  // namespace
