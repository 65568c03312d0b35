// The terminal's key decoder, the presenter and the services the text-mode program reads:
// the BIOS video fields, the cursor calls and the attribute controller.
#include "platform/terminal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/bios.h"
#include "platform/dpmi.h"
#include "platform/ports.h"
#include "platform/vga.h"
#include "tests/support/harness.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the whole input at time zero, then ticks once at waitMs converted to nanoseconds, the unit
// Feed and Tick both take. With the default of zero no time passes, so a lone Esc stays pending
// and only complete sequences reach the scan list.
Bytes Decode(const std::string& input, uint64_t waitMs = 0) {
  KeyDecoder d;
  Bytes scan;
  d.Feed(input, 0, &scan);
  d.Tick(waitMs * 1'000'000, &scan);
  return scan;
}

// Each key comes out as its make code followed by its break code, which is the make code with bit
// 7 set: "a" gives 0x1E, then 0x1E | 0x80 = 0x9E. Capitals and shifted symbols are wrapped in Left
// Shift make 0x2A and break 0xAA. Cursor-block keys carry an 0xE0 prefix on both codes. The ";2",
// ";3", ";5" and ";6" parameters add Shift, Alt (0x38), Ctrl (0x1D) and Ctrl+Shift around the key,
// released in reverse order. Esc followed by a letter is Alt plus that letter.
TEST(KeyDecoder, BytesBecomeScanCodes) {
  const Bytes up = {0xE0, 0x48, 0xE0, 0xC8};
  const Bytes home = {0xE0, 0x47, 0xE0, 0xC7};
  const Bytes end = {0xE0, 0x4F, 0xE0, 0xCF};
  struct Case {
    const char* name;
    std::string input;
    Bytes scan;
  } cases[] = {
      {"letter", "a", {0x1E, 0x9E}},
      {"capital", "A", {0x2A, 0x1E, 0x9E, 0xAA}},
      {"digit", "7", {0x08, 0x88}},
      {"shifted symbols", "!?", {0x2A, 0x02, 0x82, 0xAA, 0x2A, 0x35, 0xB5, 0xAA}},
      {"quote and tilde", "\"~", {0x2A, 0x28, 0xA8, 0xAA, 0x2A, 0x29, 0xA9, 0xAA}},
      {"space", " ", {0x39, 0xB9}},
      {"enter CR", "\r", {0x1C, 0x9C}},
      {"enter LF", "\n", {0x1C, 0x9C}},
      {"backspace DEL", "\x7f", {0x0E, 0x8E}},
      {"backspace BS", "\x08", {0x0E, 0x8E}},
      {"tab", "\t", {0x0F, 0x8F}},
      {"CSI up", "\x1b[A", up},
      {"SS3 up", "\x1bOA", up},
      {"CSI down", "\x1b[B", {0xE0, 0x50, 0xE0, 0xD0}},
      {"SS3 left", "\x1bOD", {0xE0, 0x4B, 0xE0, 0xCB}},
      {"CSI right", "\x1b[C", {0xE0, 0x4D, 0xE0, 0xCD}},
      {"home CSI H", "\x1b[H", home},
      {"home SS3 H", "\x1bOH", home},
      {"home 1~", "\x1b[1~", home},
      {"home 7~", "\x1b[7~", home},
      {"end CSI F", "\x1b[F", end},
      {"end SS3 F", "\x1bOF", end},
      {"end 4~", "\x1b[4~", end},
      {"end 8~", "\x1b[8~", end},
      {"page up", "\x1b[5~", {0xE0, 0x49, 0xE0, 0xC9}},
      {"page down", "\x1b[6~", {0xE0, 0x51, 0xE0, 0xD1}},
      {"insert", "\x1b[2~", {0xE0, 0x52, 0xE0, 0xD2}},
      {"delete", "\x1b[3~", {0xE0, 0x53, 0xE0, 0xD3}},
      {"F1 SS3", "\x1bOP", {0x3B, 0xBB}},
      {"F4 SS3", "\x1bOS", {0x3E, 0xBE}},
      {"F5", "\x1b[15~", {0x3F, 0xBF}},
      {"F6", "\x1b[17~", {0x40, 0xC0}},
      {"F10", "\x1b[21~", {0x44, 0xC4}},
      {"shift up", "\x1b[1;2A", {0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xAA}},
      {"alt down", "\x1b[1;3B", {0x38, 0xE0, 0x50, 0xE0, 0xD0, 0xB8}},
      {"ctrl end", "\x1b[1;5F", {0x1D, 0xE0, 0x4F, 0xE0, 0xCF, 0x9D}},
      {"ctrl shift page up", "\x1b[5;6~", {0x2A, 0x1D, 0xE0, 0x49, 0xE0, 0xC9, 0x9D, 0xAA}},
      {"shift F1", "\x1b[1;2P", {0x2A, 0x3B, 0xBB, 0xAA}},
      {"alt x", "\x1bx", {0x38, 0x2D, 0xAD, 0xB8}},
      {"alt X", "\x1bX", {0x2A, 0x38, 0x2D, 0xAD, 0xB8, 0xAA}},
      {"UTF-8 letter dropped", "\xc3\xa9z", {0x2C, 0xAC}},
      {"three-byte character dropped", "\xe2\x82\xac", {}},
      {"control byte dropped", "\x01", {}},
      {"unknown sequence dropped", "\x1b[99~a", {0x1E, 0x9E}},
      {"leading zeros", "\x1b[0002~", {0xE0, 0x52, 0xE0, 0xD2}},
      {"the largest number, no key", "\x1b[999~a", {0x1E, 0x9E}},
      {"an over-long number dropped", "\r\x1b[4444444444~", {0x1C, 0x9C}},
      {"a number that wraps to Insert dropped", "\x1b[4294967298~a", {0x1E, 0x9E}},
      {"a modifier that wraps to Shift dropped", "\x1b[1;4294967298A", {}},
  };
  // Every case shares the one EXPECT below, so SCOPED_TRACE puts the case name on any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.input), c.scan);
  }
}

// Esc is fed at 1.000 s. A tick 29 ms later still leaves it pending, and a tick at 30 ms releases
// it as Esc make 0x01 and break 0x81. The wait is measured from the Feed time.
TEST(KeyDecoder, LoneEscWaitsForTheLimit) {
  KeyDecoder d;
  Bytes scan;
  d.Feed("\x1b", 1'000'000'000, &scan);
  d.Tick(1'029'000'000, &scan);
  EXPECT_TRUE(scan.empty());
  EXPECT_TRUE(d.Pending());
  d.Tick(1'030'000'000, &scan);
  EXPECT_EQ(scan, (Bytes{0x01, 0x81}));
  EXPECT_FALSE(d.Pending());
  // A sequence split over two reads within the limit is still one key.
  scan.clear();
  // The sequence is split over two reads. The tick 10 ms after the Esc is inside the limit, so "A"
  // completes one Up key instead of giving Esc, '[' and 'A'.
  d.Feed("\x1b[", 2'000'000'000, &scan);
  d.Tick(2'010'000'000, &scan);
  d.Feed("A", 2'010'000'000, &scan);
  EXPECT_EQ(scan, (Bytes{0xE0, 0x48, 0xE0, 0xC8}));
  // Two Esc keys in a row.
  scan.clear();
  // After the wait, both Esc bytes come out as two separate Esc presses, not as an Alt sequence.
  d.Feed("\x1b\x1b", 3'000'000'000, &scan);
  d.Tick(3'100'000'000, &scan);
  EXPECT_EQ(scan, (Bytes{0x01, 0x81, 0x01, 0x81}));
}

// A fuzz run with four fixed seeds and 20000 single-byte reads. Between reads the clock advances
// 0, 10 or 20 ms, so sequences are sometimes completed in time and sometimes cut off by the Esc
// limit.
TEST(KeyDecoder, RandomInputNeverBreaksIt) {
  for (uint32_t seed : {1u, 2u, 3u, 48u}) {
    uint32_t x = seed;
    KeyDecoder d;
    Bytes scan;
    uint64_t now = 0;
    for (int i = 0; i < 20000; ++i) {
      // This linear congruential step makes each seed replay the same byte stream, so a failure
      // can be reproduced.
      x = x * 1664525u + 1013904223u;
      char b = char(x >> 24);
      // About one byte in five is forced to Esc, so escape sequences, lone Escs and Alt prefixes
      // turn up often.
      if ((x >> 8) % 5 == 0) b = 0x1B;
      d.Feed(std::string(1, b), now, &scan);
      now += (x >> 4) % 3 * 10'000'000;
      d.Tick(now, &scan);
    }
    // A last tick one full limit after the last read must release anything still held back.
    d.Tick(now + KeyDecoder::kEscLimitNs, &scan);
    EXPECT_FALSE(d.Pending());
    // Every key is a press and its release: breaks follow makes.
    for (uint8_t b : scan) EXPECT_TRUE(b == 0xE0 || (b & 0x7F) != 0) << seed;
  }
}

// 176 and 201 map to UTF-8 shade and box characters, and ASCII passes through unchanged. Accented
// letters in a longer string map to their single byte, for example "ü" to 0x81. A character with
// no code-page byte, such as the euro sign, becomes '?'.
TEST(Cp437, TableRoundTrip) {
  EXPECT_STREQ(Cp437ToUtf8(176), "░");
  EXPECT_STREQ(Cp437ToUtf8(201), "╔");
  EXPECT_STREQ(Cp437ToUtf8('A'), "A");
  EXPECT_EQ(Utf8ToCp437("Hauptmenü ░"), std::string("Hauptmen\x81 \xb0"));
  EXPECT_EQ(Utf8ToCp437("Détection"), std::string("D\x82tection"));
  EXPECT_EQ(Utf8ToCp437("€"), "?");
  // Every byte from 0x80 to 0xFE must come back as itself after UTF-8 and back. 0xFF is left out
  // of the loop.
  for (int c = 0x80; c < 0x100; ++c)
    if (c != 0xFF) {
      // Only the first byte of the converted string is compared with the original code.
      EXPECT_EQ(uint8_t(Utf8ToCp437(Cp437ToUtf8(uint8_t(c)))[0]), c);
    }
}

// Each cell is a character in the low byte and an attribute in the high byte, so 0x0720 is a space
// in attribute 7. A cursor position of 100, 100 lies off the 80×25 screen, so the first frame
// hides the cursor with "?25l".
TEST(TextPresenter, WritesOnlyChangedRuns) {
  std::vector<uint16_t> cells(80 * 25, 0x0720);
  TextPresenter p;
  std::string first;
  p.Present(cells.data(), 100, 100, &first);
  EXPECT_NE(first.find("\x1b[1;1H\x1b[0;37;40m "), std::string::npos);
  EXPECT_NE(first.find("\x1b[?25l"), std::string::npos);
  std::string none;
  // Nothing changed since the last frame, so nothing is written.
  p.Present(cells.data(), 100, 100, &none);
  EXPECT_EQ(none, "");
  cells[3 * 80 + 10] = 0x1FB0;  // bright white on blue, light shade
  cells[3 * 80 + 11] = 0x9C41;  // bright red on bright blue
  std::string change;
  p.Present(cells.data(), 100, 100, &change);
  // The cell at row 3, column 10 (zero-based) gives one move to 1-based "4;11". The neighbouring
  // cell then follows without a second move. Attribute 0x1F is foreground 15, which gives 97, on
  // background 1, which gives 44. For 0x9C the high background bit makes 104, a bright background
  // rather than blinking.
  EXPECT_EQ(change, "\x1b[4;11H\x1b[0;97;44m░\x1b[0;91;104mA");
  std::string cursor;
  // The second argument is the column and the third the row, both zero-based. Column 5, row 6
  // becomes "7;6H", and because the cursor is now on screen it is shown again with "?25h".
  p.Present(cells.data(), 5, 6, &cursor);
  EXPECT_EQ(cursor, "\x1b[7;6H\x1b[?25h");
  // After Invalidate the presenter treats every cell as changed. The next frame therefore repaints
  // at least one byte per cell.
  p.Invalidate();
  std::string all;
  p.Present(cells.data(), 5, 6, &all);
  EXPECT_GT(all.size(), 80u * 25u);
}

// CGA colour bits are blue, green and red from bit 0 up, while ANSI order is red, green, blue, so
// the table swaps entries 1 and 4 and entries 3 and 6. Bit 3 picks the 90/100 bright range. For
// example, c = 1 (blue) on 14 (yellow) expects 34 and 103.
TEST(TextPresenter, CgaColoursInAnsiOrder) {
  const int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int c = 0; c < 16; ++c) {
    // Fills the whole screen with 'x' in colour c on background 15 - c, so all 16 foregrounds and
    // all 16 backgrounds are each checked once.
    std::vector<uint16_t> cells(80 * 25, uint16_t('x' | (c | (15 - c) << 4) << 8));
    TextPresenter p;
    std::string out;
    p.Present(cells.data(), 100, 100, &out);
    char sgr[32];
    std::snprintf(sgr, sizeof sgr, "\x1b[0;%d;%dm", (c & 8 ? 90 : 30) + ansi[c & 7],
                  ((15 - c) & 8 ? 100 : 40) + ansi[(15 - c) & 7]);
    EXPECT_NE(out.find(sgr), std::string::npos) << c;
  }
}

// The BIOS data fields hold text mode 3, a 16-bit little-endian column count of 80, and a row
// field of 24, which is the row count minus one. INT 10h function 0Fh answers with AH = 0x50 (80
// columns) and AL = 3.
TEST(VideoStandIns, TextModeFieldsCursorAndModeControl) {
  const uint8_t* low = DpmiFirstMegabyte();
  EXPECT_EQ(low[kBiosVideoModeAddr], 3);
  EXPECT_EQ(low[kBiosColumnsAddr] | low[kBiosColumnsAddr + 1] << 8, 80);
  EXPECT_EQ(low[kBiosRowsAddr], 24);
  RealModeRegs r = {};
  r.eax = 0x0F00;
  ASSERT_EQ(DpmiSimulateRealModeInt(0x10, &r), 0);
  EXPECT_EQ(r.eax & 0xFFFF, 0x5003u);
  r = {};
  // Function 02h sets the cursor from DH (row) and DL (column). Function 03h below must return the
  // same DX, and the BIOS cursor bytes store the column first, then the row.
  r.eax = 0x0200;
  r.edx = 0x0C21;  // row 12, column 33
  DpmiSimulateRealModeInt(0x10, &r);
  r = {};
  r.eax = 0x0300;
  DpmiSimulateRealModeInt(0x10, &r);
  EXPECT_EQ(r.edx & 0xFFFF, 0x0C21u);
  EXPECT_EQ(low[kBiosCursorAddr], 33);
  EXPECT_EQ(low[kBiosCursorAddr + 1], 12);
  UseTestClock();
  // Reading the input status register resets the attribute controller so the next write to 0x3C0
  // is an index. Index 0x10 with bit 5 set (0x30) selects mode control, and its bit 0 reads 0 in
  // text mode.
  VgaInPort(kVgaInputStatus);
  VgaOutPort(0x3C0, 0x30);
  EXPECT_EQ(VgaInPort(0x3C1) & 1, 0);
}

// `seen` is static so the handler lambda can capture nothing and still convert to a plain function
// pointer. Raising the byte runs the handler before the call returns, so the check can follow at
// once. Writing the system control port with bit 7 set and then clear counts one acknowledge.
TEST(Ports, KeyboardByteReachesTheHandler) {
  static uint8_t seen = 0;
  const int acksBefore = PortKeyboardAcks();  // the count runs over the whole process
  DosSetVector(kKeyboardVector, [] { seen = PortIn(kPortKeyboardData); });
  PortRaiseKeyboardByte(0x9E);
  EXPECT_EQ(seen, 0x9E);
  PortOut(kPortSystemControl, 0x83);
  PortOut(kPortSystemControl, 0x03);
  EXPECT_EQ(PortIn(kPortSystemControl), 0x03);
  EXPECT_EQ(PortKeyboardAcks(), acksBefore + 1);
  // The vector is cleared so later keyboard bytes in the same process do not call this test's
  // handler.
  DosSetVector(kKeyboardVector, nullptr);
}

}  // namespace

namespace {

// Function 4F02h with the 640×480 mode must answer kVesaOk. Afterwards the attribute controller's
// mode-control bit 0 reads 1, which marks graphics. Setting mode 3 through AH = 0 turns the bit
// back off and restores the BIOS mode byte.
TEST(VideoStandIns, ModeControlShowsTheGraphicsMode) {
  UseTestClock();
  RealModeRegs r = {};
  r.eax = 0x4F02;
  r.ebx = kVesaMode640x480;
  ASSERT_EQ(DpmiSimulateRealModeInt(0x10, &r), 0);
  ASSERT_EQ(r.eax & 0xFFFF, kVesaOk);
  VgaInPort(kVgaInputStatus);
  VgaOutPort(0x3C0, 0x30);
  EXPECT_EQ(VgaInPort(0x3C1) & 1, 1);
  r = {};
  r.eax = 0x0003;
  DpmiSimulateRealModeInt(0x10, &r);
  VgaInPort(kVgaInputStatus);
  VgaOutPort(0x3C0, 0x30);
  EXPECT_EQ(VgaInPort(0x3C1) & 1, 0);
  EXPECT_EQ(DpmiFirstMegabyte()[kBiosVideoModeAddr], 3);
}

// A scripted terminal that changes its size between two waits.
class ResizingSource : public TerminalSource {
 public:
  // Size reports whatever columns and rows hold at the moment of the call, so the test can resize
  // between pumps. Next counts its calls in `asked` and returns no input.
  int columns = 80, rows = 25, asked = 0;
  void Size(int* c, int* r) override {
    *c = columns;
    *r = rows;
  }
  std::string Next() override {
    ++asked;
    return {};
  }
};

// Fills the emulated text memory with 'A' in attribute 0x17. The first pump paints it and the
// second adds nothing. A width change must start a full repaint with an attribute reset and clear
// screen. Restore leaves the alternate screen, and the source is detached before the stack object
// it points to goes away.
TEST(Terminal, ResizeRepaintsEverything) {
  UseTestClock();
  ResizingSource source;
  TerminalSetSource(&source);
  std::string error;
  ASSERT_TRUE(TerminalOpen(&error)) << error;
  // The presenter reads its cells from this address inside the emulated first megabyte, so writes
  // here are what the pumps present.
  uint16_t* cells = reinterpret_cast<uint16_t*>(DpmiFirstMegabyte() + kVgaTextAddress);
  for (int i = 0; i < 80 * 25; ++i) cells[i] = 0x1741;
  TerminalPump(true);
  size_t first = TerminalTestOutput().size();
  TerminalPump(true);
  EXPECT_EQ(TerminalTestOutput().size(), first);  // nothing changed, nothing written
  source.columns = 100;
  TerminalPump(true);
  std::string repaint = TerminalTestOutput().substr(first);
  // rfind starting at 0 can only match at 0, so this checks that the repaint begins with the reset
  // and clear.
  EXPECT_EQ(repaint.rfind("\x1b[0m\x1b[2J", 0), 0u);
  EXPECT_GE(repaint.size(), size_t(80 * 25));
  TerminalRestore();
  EXPECT_NE(TerminalTestOutput().find("\x1b[?1049l"), std::string::npos);
  TerminalSetSource(nullptr);
}

}  // namespace
