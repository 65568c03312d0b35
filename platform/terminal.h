// The text screen and the keyboard of a text-mode program on a terminal. The presenter draws
// the 80 x 25 cells of the colour text memory (B8000h of the emulated first megabyte) and the
// BIOS cursor of page 0 on the terminal's alternate screen: characters of code page 437 as
// UTF-8, attributes as ANSI colours, only the cells that changed since its last output. The
// keyboard puts the terminal in raw mode and turns its bytes into the keys of a US PC keyboard,
// each delivered as the set-1 scan-code bytes a keyboard sends, through port 60h to the
// installed interrupt-9 handler (platform/ports.h).
//
// Tests set a source in place of the terminal: it gives the size and, whenever the program
// waits for input, the next bytes of its script; the output is then kept in a string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Code page 437 and UTF-8.
const char* Cp437ToUtf8(uint8_t c);
// Turns a UTF-8 text into code page 437 bytes; characters the page lacks become '?'.
std::string Utf8ToCp437(std::string_view utf8);

// Brings a terminal from the cells it showed last to the given ones.
class TextPresenter {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  // Appends to `out` what rewrites the changed runs of `cells` (character low byte, attribute
  // high byte) and shows the cursor at (column, row), or hides it when it is off the screen.
  void Present(const uint16_t* cells, int cursorColumn, int cursorRow, std::string* out);
  // The next Present rewrites every cell (after a resize or a clear of the terminal).
  void Invalidate() { valid_ = false; }

 private:
  uint16_t last_[kColumns * kRows] = {};
  bool valid_ = false;
  int cursorColumn_ = -1;
  int cursorRow_ = -1;
  bool cursorShown_ = true;
};

// Decodes terminal bytes into scan-code bytes of a US PC keyboard.
class KeyDecoder {
 public:
  static constexpr uint64_t kEscLimitNs = 30'000'000;
  // Feeds bytes that arrived at `nowNs`; appends the scan-code bytes of completed keys.
  void Feed(std::string_view bytes, uint64_t nowNs, std::vector<uint8_t>* scan);
  // A lone ESC becomes the Esc key once the limit has passed since it arrived.
  void Tick(uint64_t nowNs, std::vector<uint8_t>* scan);
  bool Pending() const { return !seq_.empty(); }

 private:
  void Byte(uint8_t b, std::vector<uint8_t>* scan);
  void Sequence(std::vector<uint8_t>* scan);
  std::string seq_;
  uint64_t escAt_ = 0;
  int utf8Skip_ = 0;
};

// Scan-code bytes of one key press and release with modifiers (bit 0 Shift, bit 1 Alt, bit 2
// Ctrl); `extended` keys of the cursor block come with E0h.
constexpr int kModShift = 1;
constexpr int kModAlt = 2;
constexpr int kModCtrl = 4;
void AppendKeyScanCodes(uint8_t make, bool extended, int modifiers, std::vector<uint8_t>* scan);

// What stands in for the terminal in tests.
class TerminalSource {
 public:
  virtual ~TerminalSource() = default;
  virtual void Size(int* columns, int* rows) = 0;
  // Asked when the program waits for input: the next bytes of the script, or none (the wait
  // then passes on the platform clock).
  virtual std::string Next() = 0;
};
void TerminalSetSource(TerminalSource* source);
// With a source: everything the terminal would have been sent.
const std::string& TerminalTestOutput();

// Takes the terminal: refuses (false, with the reason) when input or output is not a terminal
// or it is smaller than 80 x 25; otherwise raw mode, the alternate screen without automatic
// wrap, and handlers that give the terminal back at every end of the program.
bool TerminalOpen(std::string* error);
// Presents the screen and reads what the terminal sent into a queue of keys. When `idle` is set
// (the program has taken every key it was given) it waits up to 10 ms for input if no key is
// queued and delivers the next key to the interrupt-9 handler: a burst of typed or pasted keys
// reaches the program one key at a time, as from a keyboard, and none is lost to a full buffer.
void TerminalPump(bool idle);
// Drops every key typed so far, read or still waiting in the terminal (the screen is not
// presented, so nothing typed after the next screen is seen can be dropped).
void TerminalDiscardInput();
// Gives the terminal back: the main screen, cursor and modes as they were. Safe to call again.
void TerminalRestore();
// Leaves the alternate screen and prints the rows of the text memory as plain lines, so that
// the last screen stays readable after the program; then gives the terminal back.
void TerminalLeaveWithScreen();
