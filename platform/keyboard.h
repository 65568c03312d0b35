// The BIOS keyboard services: the key buffer of (character, scan code) pairs that
// interrupt 16h hands out, read through the runtime's kbhit and getch (an extended key, with
// character 0, comes out of getch as 0 and then its scan code), and the shift-flags byte of
// the BIOS data area at 417h. The window backend fills both from its key events; tests push
// keys and set the flags directly.
#pragma once
#include <cstdint>

constexpr int kKeyBufferSize = 15;

// Shift-flag bits of 417h.
constexpr uint8_t kShiftRight = 0x01;
constexpr uint8_t kShiftLeft = 0x02;
constexpr uint8_t kShiftCtrl = 0x04;
constexpr uint8_t kShiftAlt = 0x08;

// BIOS scan codes of the keys the program looks at.
constexpr uint8_t kScanEsc = 0x01;
constexpr uint8_t kScanF1 = 0x3B;  // F1 to F10: 3Bh to 44h
constexpr uint8_t kScanF11 = 0x85;
constexpr uint8_t kScanF12 = 0x86;
constexpr uint8_t kScanHome = 0x47;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanPgUp = 0x49;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanEnd = 0x4F;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kScanPgDn = 0x51;
constexpr uint8_t kScanIns = 0x52;
constexpr uint8_t kScanDel = 0x53;

// Appends a key; false when the buffer is full (the key is lost, as the BIOS beeps it away).
bool KbdPushKey(uint8_t character, uint8_t scan);
// The runtime's kbhit: nonzero when a key (or the second half of an extended one) waits.
int KbdHit();
// The runtime's getch: the next character; for an extended key 0 and then the scan code.
// -1 when nothing waits.
int KbdGetch();
// Empties the buffer.
void KbdFlush();

// The shift-flags byte at 417h in the first megabyte.
uint8_t KbdShiftFlags();
void KbdSetShiftFlags(uint8_t flags);

// Keys from the window system. A key that types a character waits for the text the window
// system sends for it, so characters follow the player's keyboard layout (the buffer gets the
// ISO 8859-1 code with the key's scan code); keys without a character, and Ctrl and Alt
// combinations, go in at once through the table below. altGr: the key was pressed with the
// right Alt key of a layout that types characters with it; the combination then goes in only
// when no text comes for it.
void KbdKeyDown(uint8_t scan, uint8_t shiftFlags, bool altGr);
// Text typed, UTF-8; characters outside ISO 8859-1 and control characters are dropped.
void KbdTextInput(const char* utf8);
// Ends a batch of window-system events: a held combination that no text replaced goes in.
void KbdEndOfEvents();

// The BIOS pair for a key of the window system, from the table of keys by scan code: an
// unshifted character, a shifted one, and the scan codes with Shift, Ctrl and Alt. Returns
// false for keys that give nothing.
bool KbdTranslate(uint8_t scan, uint8_t shiftFlags, uint8_t* character, uint8_t* biosScan);
