// The terminal half of a text-mode program. Everything that touches the terminal device (raw
// mode, size, signals) lives here.
#include "platform/terminal.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/clock.h"
#include "platform/dpmi.h"
#include "platform/ports.h"
#include "platform/us_keys.h"
#include "platform/vga.h"

namespace {

// ANSI colour of each CGA colour 0 to 7.
constexpr int kAnsiOfCga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Keyboard scan codes of the keys the decoder makes itself; a key's release code is its press code
// with kBreak set, and each code of an extended key is preceded by a kExtended byte.
constexpr uint8_t kScanEnter = 0x1C;
constexpr uint8_t kScanBackspace = 0x0E;
constexpr uint8_t kScanTab = 0x0F;
constexpr uint8_t kScanEscape = 0x01;
constexpr uint8_t kScanLeftShift = 0x2A;
constexpr uint8_t kScanCtrl = 0x1D;
constexpr uint8_t kScanAlt = 0x38;
constexpr uint8_t kBreak = 0x80;
constexpr uint8_t kExtended = 0xE0;

// Scan code and Shift of a printable character; false outside the US layout.
bool CharacterKey(uint8_t c, uint8_t* scan, bool* shift) {
  if (c == ' ') {
    *scan = kUsScanSpace;
    *shift = false;
    return true;
  }
  // Each row gives consecutive scan codes from firstScan; the plain string is searched before the
  // shifted one, so a character in both gets no Shift. strchr finds the terminator when c is 0, so
  // the `&& c` test keeps a NUL byte from matching.
  for (const UsKeyRow& row : kUsKeyRows) {
    if (const char* p = std::strchr(row.plain, c); p && c) {
      *scan = uint8_t(row.firstScan + (p - row.plain));
      *shift = false;
      return true;
    }
    if (const char* p = std::strchr(row.shifted, c); p && c) {
      *scan = uint8_t(row.firstScan + (p - row.shifted));
      *shift = true;
      return true;
    }
  }
  return false;
}

// Cursor-block and function keys by the final byte of CSI/SS3 forms and by "~" numbers.
struct NamedKey {
  uint8_t scan;
  bool extended;
};
// Final bytes of the xterm forms: A to D arrows, H Home and F End give extended codes; P to S give
// F1 to F4, which are not extended.
bool KeyOfFinal(char final, NamedKey* k) {
  switch (final) {
    case 'A': *k = {0x48, true}; return true;
    case 'B': *k = {0x50, true}; return true;
    case 'C': *k = {0x4D, true}; return true;
    case 'D': *k = {0x4B, true}; return true;
    case 'H': *k = {0x47, true}; return true;
    case 'F': *k = {0x4F, true}; return true;
    case 'P': *k = {0x3B, false}; return true;  // F1 to F4 in SS3 (and CSI 1;m P) form
    case 'Q': *k = {0x3C, false}; return true;
    case 'R': *k = {0x3D, false}; return true;
    case 'S': *k = {0x3E, false}; return true;
    default: return false;
  }
}
// VT "~" numbers; the function keys run in two blocks, so for example 13 gives 0x3B + 13 - 11 =
// 0x3D, the same code as SS3 R, and 17 gives 0x40.
bool KeyOfTilde(int n, NamedKey* k) {
  switch (n) {
    case 1: case 7: *k = {0x47, true}; return true;
    case 2: *k = {0x52, true}; return true;
    case 3: *k = {0x53, true}; return true;
    case 4: case 8: *k = {0x4F, true}; return true;
    case 5: *k = {0x49, true}; return true;
    case 6: *k = {0x51, true}; return true;
    case 11: case 12: case 13: case 14: case 15: *k = {uint8_t(0x3B + n - 11), false}; return true;
    case 17: case 18: case 19: case 20: case 21: *k = {uint8_t(0x40 + n - 17), false}; return true;
    default: return false;
  }
}
// The xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl).
int ModifiersOfParam(int m) { return m > 1 ? (m - 1) & (kModShift | kModAlt | kModCtrl) : 0; }
// A sequence that reaches more bytes than this, ESC included, without a final byte is dropped.
constexpr size_t kMaxSequence = 16;
// No key of a terminal has a parameter above this; a longer number is no key we know.
constexpr int kMaxParameter = 999;

// ---- The terminal session.
struct Session {
  // With a test source set, output collects in testOutput and input and size come from the source
  // instead of the terminal device.
  TerminalSource* source = nullptr;
  std::string testOutput;
  bool open = false;
  bool haveTermios = false;
  // The settings before raw mode; RestoreRaw puts them back only when haveTermios says they were
  // read.
  struct termios saved;
  TextPresenter presenter;
  KeyDecoder decoder;
  // Keys read but not yet delivered, one entry per key (its scan codes, modifiers included).
  std::deque<std::vector<uint8_t>> keys;
  // The size last queried; Present compares a test source's size with it to notice a resize.
  int columns = 0;
  int rows = 0;
};
Session gSession;
// Set by the SIGWINCH handler and cleared by Present, hence sig_atomic_t.
volatile sig_atomic_t gResized = 0;

// Enter switches to the alternate screen, turns autowrap off, resets attributes and clears; leave
// undoes these and shows the cursor again.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// Retries after EINTR; any other error or a zero-byte write drops the rest silently.
void WriteAll(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(STDOUT_FILENO, p, n);
    if (w < 0 && errno == EINTR) continue;  // a resize signal came first
    if (w <= 0) return;
    p += w;
    n -= size_t(w);
  }
}
void Send(const std::string& s) {
  if (gSession.source)
    gSession.testOutput += s;
  else
    WriteAll(s.data(), s.size());
}

// Only async-signal-safe calls: write and tcsetattr.
void RestoreRaw() {
  // open is cleared before anything is written, so a later call from a signal, atexit or
  // TerminalRestore does nothing.
  if (!gSession.open) return;
  gSession.open = false;
  if (gSession.source) {
    gSession.testOutput += kLeave;
    return;
  }
  WriteAll(kLeave, sizeof kLeave - 1);
  if (gSession.haveTermios) tcsetattr(STDIN_FILENO, TCSAFLUSH, &gSession.saved);
}

// After restoring, the default action is reinstated and the signal raised again, so the process
// ends as that signal would end it.
void OnSignal(int sig) {
  RestoreRaw();
  signal(sig, SIG_DFL);
  raise(sig);
}
void OnResize(int) { gResized = 1; }
void RestoreAtExit() { RestoreRaw(); }

// A failed query gives 0 x 0, which TerminalOpen then refuses as too small.
void QuerySize(int* columns, int* rows) {
  if (gSession.source) {
    gSession.source->Size(columns, rows);
    return;
  }
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) {
    *columns = ws.ws_col;
    *rows = ws.ws_row;
  } else {
    *columns = *rows = 0;
  }
}

// The text screen in the emulated first megabyte, one word per cell: character in the low byte,
// attribute in the high.
const uint16_t* TextCells() {
  return reinterpret_cast<const uint16_t*>(DpmiFirstMegabyte() + kVgaTextAddress);
}

void Present() {
  if (!gSession.open) return;
  if (gSession.source) {  // a test's terminal has no resize signal: its size is asked
    int columns, rows;
    gSession.source->Size(&columns, &rows);
    if (columns != gSession.columns || rows != gSession.rows) gResized = 1;
  }
  if (gResized) {
    gResized = 0;
    QuerySize(&gSession.columns, &gSession.rows);
    gSession.presenter.Invalidate();
    // Clearing the screen and invalidating the presenter makes the following Present rewrite every
    // cell at the new size.
    Send("\x1b[0m\x1b[2J");
  }
  // The BIOS cursor bytes, passed as column then row.
  const uint8_t* cursor = DpmiFirstMegabyte() + kBiosCursorAddr;
  std::string out;
  gSession.presenter.Present(TextCells(), cursor[0], cursor[1], &out);
  if (!out.empty()) Send(out);
}

// Raw mode has VMIN and VTIME at 0, so read returns at once; when waiting and nothing came, one 10
// ms poll is followed by a single further read round. A test source is asked only when waiting,
// and an empty answer sleeps 10 ms so a waiting loop does not spin.
std::string ReadInput(bool wait) {
  std::string bytes;
  if (gSession.source) {
    if (wait) {
      bytes = gSession.source->Next();
      if (bytes.empty()) ClockSleepNs(10'000'000);
    }
    return bytes;
  }
  char buf[256];
  for (int round = 0; round < 2; ++round) {
    ssize_t n;
    while ((n = read(STDIN_FILENO, buf, sizeof buf)) > 0) bytes.append(buf, size_t(n));
    if (!bytes.empty() || !wait || round == 1) break;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    poll(&p, 1, 10);
  }
  return bytes;
}
}  // namespace

const char* Cp437ToUtf8(uint8_t c) { return kCp437[c]; }

std::string Utf8ToCp437(std::string_view utf8) { return Cp437FromUtf8(utf8); }

void TextPresenter::Present(const uint16_t* cells, int cursorColumn, int cursorRow,
                            std::string* out) {
  // -1 matches no attribute, so the first written cell always sends its colours.
  int attr = -1;
  int atRow = -1, atColumn = -1;  // where the terminal's cursor stands after our writes
  char buf[48];
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      int i = r * kColumns + c;
      uint16_t cell = cells[i];
      if (valid_ && last_[i] == cell) continue;
      last_[i] = cell;
      // A cursor move is sent only when the cell does not follow the last one written; autowrap is
      // off, so writing the last column does not scroll.
      if (atRow != r || atColumn != c) {
        std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", r + 1, c + 1);
        *out += buf;
      }
      int a = cell >> 8;
      if (a != attr) {
        int fg = a & 15, bg = a >> 4;
        // For attribute 0x1E: foreground 14 gives 90 + kAnsiOfCga[6] = 93, background 1 gives 40 +
        // kAnsiOfCga[1] = 44, so "\x1b[0;93;44m" is sent.
        std::snprintf(buf, sizeof buf, "\x1b[0;%d;%dm", (fg & 8 ? 90 : 30) + kAnsiOfCga[fg & 7],
                      (bg & 8 ? 100 : 40) + kAnsiOfCga[bg & 7]);
        *out += buf;
        attr = a;
      }
      *out += kCp437[cell & 0xFF];
      atRow = r;
      atColumn = c + 1;
    }
  }
  valid_ = true;
  bool shown = cursorColumn >= 0 && cursorColumn < kColumns && cursorRow >= 0 && cursorRow < kRows;
  // Any cell write moved the terminal's cursor (atRow >= 0), so it is placed again even if the
  // program's cursor stood still.
  if (shown && (atRow >= 0 || cursorColumn != cursorColumn_ || cursorRow != cursorRow_)) {
    std::snprintf(buf, sizeof buf, "\x1b[%d;%dH", cursorRow + 1, cursorColumn + 1);
    *out += buf;
  }
  // An off-screen cursor position hides the cursor; show and hide are sent only on a change.
  if (shown != cursorShown_) *out += shown ? "\x1b[?25h" : "\x1b[?25l";
  cursorShown_ = shown;
  cursorColumn_ = cursorColumn;
  cursorRow_ = cursorRow;
}

// Modifiers are pressed in the order Shift, Ctrl, Alt and released in reverse around the key; Ctrl
// with extended 0x48 gives 1D E0 48 E0 C8 9D.
void AppendKeyScanCodes(uint8_t make, bool extended, int modifiers, std::vector<uint8_t>* scan) {
  const uint8_t mods[3] = {kScanLeftShift, kScanCtrl, kScanAlt};
  const int bits[3] = {kModShift, kModCtrl, kModAlt};
  for (int i = 0; i < 3; ++i)
    if (modifiers & bits[i]) scan->push_back(mods[i]);
  if (extended) scan->push_back(kExtended);
  scan->push_back(make);
  if (extended) scan->push_back(kExtended);
  scan->push_back(uint8_t(make | kBreak));
  for (int i = 2; i >= 0; --i)
    if (modifiers & bits[i]) scan->push_back(uint8_t(mods[i] | kBreak));
}

void KeyDecoder::Feed(std::string_view bytes, uint64_t nowNs, std::vector<uint8_t>* scan) {
  for (char ch : bytes) {
    uint8_t b = uint8_t(ch);
    // Only an ESC that opens a sequence is timed, for Tick.
    if (b == 0x1B && seq_.empty()) escAt_ = nowNs;
    Byte(b, scan);
  }
}

void KeyDecoder::Tick(uint64_t nowNs, std::vector<uint8_t>* scan) {
  // Until kEscLimitNs has passed since the ESC, a pending sequence may still be completed;
  // afterwards a lone ESC becomes the Escape key.
  if (seq_.empty() || nowNs - escAt_ < kEscLimitNs) return;
  if (seq_.size() == 1) AppendKeyScanCodes(kScanEscape, false, 0, scan);
  seq_.clear();  // an unfinished sequence is dropped
}

void KeyDecoder::Byte(uint8_t b, std::vector<uint8_t>* scan) {
  // Continuation bytes of a non-ASCII character are swallowed; any other byte ends the skipping
  // and is decoded normally.
  if (utf8Skip_ > 0 && (b & 0xC0) == 0x80) {
    --utf8Skip_;
    return;
  }
  utf8Skip_ = 0;
  if (!seq_.empty()) {
    if (seq_.size() == 1) {  // after ESC
      // '[' starts a CSI form and 'O' an SS3 form; any other byte after ESC is taken as Alt with
      // that character, and dropped with the ESC when it is not on the US layout.
      if (b == '[' || b == 'O') {
        seq_ += char(b);
        return;
      }
      seq_.clear();
      if (b == 0x1B) {  // ESC ESC: the first is Esc, the second starts anew
        AppendKeyScanCodes(kScanEscape, false, 0, scan);
        seq_ = "\x1b";
        return;
      }
      uint8_t key;
      bool shift;
      if (CharacterKey(b, &key, &shift))
        AppendKeyScanCodes(key, false, kModAlt | (shift ? kModShift : 0), scan);
      return;
    }
    seq_ += char(b);
    bool ss3 = seq_[1] == 'O';
    // An SS3 form ends at the first byte that is not a digit or ';', a CSI form at any byte from
    // 0x40 to 0x7E.
    if ((ss3 && !(b >= '0' && b <= '9') && b != ';') || (!ss3 && b >= 0x40 && b <= 0x7E)) {
      Sequence(scan);
      seq_.clear();
    } else if (seq_.size() > kMaxSequence) {
      seq_.clear();
    }
    return;
  }
  if (b >= 0x80) {
    // Lead bytes 0xC0 to 0xDF skip one continuation byte, 0xE0 to 0xEF two, 0xF0 and up three; a
    // stray continuation byte skips none. No key results from non-ASCII text.
    utf8Skip_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    return;
  }
  uint8_t key;
  bool shift;
  switch (b) {
    case 0x1B: seq_ = "\x1b"; return;
    case '\r': case '\n': AppendKeyScanCodes(kScanEnter, false, 0, scan); return;
    case 0x7F: case 0x08: AppendKeyScanCodes(kScanBackspace, false, 0, scan); return;
    case '\t': AppendKeyScanCodes(kScanTab, false, 0, scan); return;
    default:
      if (CharacterKey(b, &key, &shift)) AppendKeyScanCodes(key, false, shift ? kModShift : 0, scan);
      return;
  }
}

void KeyDecoder::Sequence(std::vector<uint8_t>* scan) {
  // seq_ is ESC, '[' or 'O', parameters, final byte.
  char final = seq_.back();
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  bool any = false;
  for (size_t i = 2; i + 1 < seq_.size(); ++i) {
    char c = seq_[i];
    if (c >= '0' && c <= '9') {
      if (count < 4) {
        params[count] = params[count] * 10 + (c - '0');
        // A parameter above kMaxParameter ends the sequence without a key; digits of parameters
        // past the fourth are ignored.
        if (params[count] > kMaxParameter) return;
      }
      any = true;
    } else if (c == ';') {
      ++count;
    } else {
      return;  // private or intermediate bytes: not a key we know
    }
  }
  // count becomes the number of parameters: "ESC[A" has 0, "ESC[1;5A" has 2 with params 1 and 5,
  // so modifier 5 gives Ctrl.
  if (any || count > 0) ++count;
  NamedKey k;
  int modifiers = 0;
  if (final == '~') {
    if (count < 1 || !KeyOfTilde(params[0], &k)) return;
    if (count >= 2) modifiers = ModifiersOfParam(params[1]);
  } else {
    if (!KeyOfFinal(final, &k)) return;
    // CSI P to S count as F1 to F4 only with parameters, such as "ESC[1;2P" for Shift with F1.
    if (seq_[1] == '[' && !k.extended && count == 0) return;  // CSI P etc. are not keys
    if (count >= 2) modifiers = ModifiersOfParam(params[1]);
    else if (seq_[1] == 'O' && count == 1) modifiers = ModifiersOfParam(params[0]);
  }
  AppendKeyScanCodes(k.scan, k.extended, modifiers, scan);
}

void TerminalSetSource(TerminalSource* source) {
  gSession.source = source;
  // Captured output of a previous source is dropped.
  gSession.testOutput.clear();
}

const std::string& TerminalTestOutput() { return gSession.testOutput; }

bool TerminalOpen(std::string* error) {
  if (gSession.open) return true;
  if (!gSession.source && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
    *error = "The setup program needs a terminal for its input and output.";
    return false;
  }
  QuerySize(&gSession.columns, &gSession.rows);
  // The presenter draws a fixed grid, so a smaller terminal is refused before anything changes.
  if (gSession.columns < TextPresenter::kColumns || gSession.rows < TextPresenter::kRows) {
    char buf[128];
    std::snprintf(buf, sizeof buf,
                  "The setup program needs a terminal of at least %d x %d; this one is %d x %d.",
                  TextPresenter::kColumns, TextPresenter::kRows, gSession.columns, gSession.rows);
    *error = buf;
    return false;
  }
  if (!gSession.source) {
    if (tcgetattr(STDIN_FILENO, &gSession.saved) == 0) {
      gSession.haveTermios = true;
      struct termios raw = gSession.saved;
      // Echo, line editing and signal keys are turned off so every key arrives as bytes; VMIN and
      // VTIME at 0 let reads return at once.
      raw.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG | IEXTEN);
      raw.c_iflag &= ~tcflag_t(IXON | IXOFF | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP | INPCK);
      raw.c_cflag |= CS8;
      raw.c_cc[VMIN] = 0;
      raw.c_cc[VTIME] = 0;
      tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // These signals end the program, so their handler restores the terminal first; SIGWINCH only
    // marks the resize for Present.
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sa.sa_handler = OnResize;
    sigaction(SIGWINCH, &sa, nullptr);
  }
  // atexit cannot be undone, so the restore is registered once per process.
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RestoreAtExit);
  }
  gSession.open = true;
  gSession.presenter.Invalidate();
  Send(kEnter);
  return true;
}

namespace {
// Decodes the bytes one at a time, so that each key's scan codes stay together.
void QueueKeys(const std::string& bytes) {
  // One timestamp serves the whole batch; feeding a byte at a time keeps each key's scan codes in
  // their own queue entry. An ESC read in this batch cannot pass Tick now, only at a later pump.
  uint64_t now = ClockNowNs();
  for (char b : bytes) {
    std::vector<uint8_t> scan;
    gSession.decoder.Feed(std::string_view(&b, 1), now, &scan);
    if (!scan.empty()) gSession.keys.push_back(std::move(scan));
  }
  std::vector<uint8_t> scan;
  gSession.decoder.Tick(now, &scan);
  if (!scan.empty()) gSession.keys.push_back(std::move(scan));
}
}  // namespace

void TerminalPump(bool idle) {
  Present();
  if (!gSession.open) return;
  // Input waits briefly only when idle with nothing queued; a pump that is not idle only queues
  // keys.
  QueueKeys(ReadInput(idle && gSession.keys.empty()));
  if (!idle || gSession.keys.empty()) return;
  // At most one key is raised per idle pump.
  for (uint8_t b : gSession.keys.front()) PortRaiseKeyboardByte(b);
  gSession.keys.pop_front();
}

void TerminalDiscardInput() {
  if (!gSession.open) return;
  // Pending bytes are read through the decoder before the queue is emptied, so they are discarded
  // too.
  QueueKeys(ReadInput(false));
  gSession.keys.clear();
}

void TerminalRestore() { RestoreRaw(); }

void TerminalLeaveWithScreen() {
  if (!gSession.open) return;
  // The terminal leaves the alternate screen first, so the text below lands on the normal screen.
  RestoreRaw();
  const uint16_t* cells = TextCells();
  int last = -1;
  std::string lines[TextPresenter::kRows];
  for (int r = 0; r < TextPresenter::kRows; ++r) {
    std::string& line = lines[r];
    int end = TextPresenter::kColumns;
    // Trailing spaces and NULs are trimmed, colours are not kept, and rows after the last
    // non-blank one are left out.
    while (end > 0 && ((cells[r * TextPresenter::kColumns + end - 1] & 0xFF) == ' ' ||
                       (cells[r * TextPresenter::kColumns + end - 1] & 0xFF) == 0))
      --end;
    for (int c = 0; c < end; ++c) line += kCp437[cells[r * TextPresenter::kColumns + c] & 0xFF];
    if (end > 0) last = r;
  }
  std::string out;
  for (int r = 0; r <= last; ++r) out += lines[r] + "\r\n";
  Send(out);
}
