// The buffer is a ring of 16 slots holding at most 15 keys, as the BIOS keeps it. getch's
// second half (the scan code of an extended key) waits in a one-key hold. The translation
// follows the BIOS: characters by the shift state, character 0 with a scan code of its own
// for function keys, grey keys and Alt combinations.
#include "platform/keyboard.h"

#include <cctype>

#include "platform/bios.h"
#include "platform/dpmi.h"

namespace {
struct Key {
  uint8_t character;
  uint8_t scan;
};
Key gRing[kKeyBufferSize + 1];
int gHead = 0;
int gTail = 0;
int gHeldScan = -1;  // second half of an extended key read by getch

// Character keys: base scan code, character, character with Shift.
struct CharacterKey {
  uint8_t scan;
  char normal;
  char shifted;
};
constexpr CharacterKey kCharacterKeys[] = {
    {0x01, 27, 27},    {0x02, '1', '!'},  {0x03, '2', '@'},   {0x04, '3', '#'},
    {0x05, '4', '$'},  {0x06, '5', '%'},  {0x07, '6', '^'},   {0x08, '7', '&'},
    {0x09, '8', '*'},  {0x0A, '9', '('},  {0x0B, '0', ')'},   {0x0C, '-', '_'},
    {0x0D, '=', '+'},  {0x0E, 8, 8},      {0x0F, 9, 0},       {0x10, 'q', 'Q'},
    {0x11, 'w', 'W'},  {0x12, 'e', 'E'},  {0x13, 'r', 'R'},   {0x14, 't', 'T'},
    {0x15, 'y', 'Y'},  {0x16, 'u', 'U'},  {0x17, 'i', 'I'},   {0x18, 'o', 'O'},
    {0x19, 'p', 'P'},  {0x1A, '[', '{'},  {0x1B, ']', '}'},   {0x1C, '\r', '\r'},
    {0x1E, 'a', 'A'},  {0x1F, 's', 'S'},  {0x20, 'd', 'D'},   {0x21, 'f', 'F'},
    {0x22, 'g', 'G'},  {0x23, 'h', 'H'},  {0x24, 'j', 'J'},   {0x25, 'k', 'K'},
    {0x26, 'l', 'L'},  {0x27, ';', ':'},  {0x28, '\'', '"'},  {0x29, '`', '~'},
    {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'},   {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},   {0x32, 'm', 'M'},
    {0x33, ',', '<'},  {0x34, '.', '>'},  {0x35, '/', '?'},   {0x39, ' ', ' '},
};

// Keys that give character 0: base scan, and the scan codes with Shift, Ctrl and Alt.
struct ExtendedKey {
  uint8_t scan, shifted, ctrl, alt;
};
constexpr ExtendedKey kExtendedKeys[] = {
    {0x3B, 0x54, 0x5E, 0x68}, {0x3C, 0x55, 0x5F, 0x69}, {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B}, {0x3F, 0x58, 0x62, 0x6C}, {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E}, {0x42, 0x5B, 0x65, 0x6F}, {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71}, {kScanF11, 0x87, 0x89, 0x8B}, {kScanF12, 0x88, 0x8A, 0x8C},
    {kScanHome, kScanHome, 0x77, 0x97}, {kScanUp, kScanUp, 0x8D, 0x98},
    {kScanPgUp, kScanPgUp, 0x84, 0x99}, {kScanLeft, kScanLeft, 0x73, 0x9B},
    {kScanRight, kScanRight, 0x74, 0x9D}, {kScanEnd, kScanEnd, 0x75, 0x9F},
    {kScanDown, kScanDown, 0x91, 0xA0}, {kScanPgDn, kScanPgDn, 0x76, 0xA1},
    {kScanIns, kScanIns, 0x92, 0xA2}, {kScanDel, kScanDel, 0x93, 0xA3},
};
constexpr uint8_t kAltDigitScan = 0x78;  // Alt+1 .. Alt+0: 78h to 81h
constexpr uint8_t kScanDigit1 = 0x02;
constexpr uint8_t kScanDigit0 = 0x0B;
constexpr uint8_t kScanTab = 0x0F;

int Next(int i) { return (i + 1) % (kKeyBufferSize + 1); }

// The key of the window system whose text is awaited.
int gTextScan = -1;
bool gSwallowText = false;
bool gHeldCombo = false;
Key gCombo{0, 0};
constexpr uint8_t kFirstPrintable = 32;
constexpr uint8_t kLastPrintable = 126;
constexpr uint32_t kLatin1Last = 0xFF;

// The next code point of a UTF-8 text (0 at its end; an invalid byte gives 0xFFFD).
uint32_t NextCodePoint(const unsigned char*& p) {
  uint32_t c = *p;
  if (c == 0) return 0;
  ++p;
  int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (c >= 0x80 && more == 0) return 0xFFFD;
  c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
  for (; more > 0; --more) {
    if ((*p & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (*p++ & 0x3F);
  }
  return c;
}
}  // namespace

bool KbdPushKey(uint8_t character, uint8_t scan) {
  if (Next(gTail) == gHead) return false;
  gRing[gTail] = {character, scan};
  gTail = Next(gTail);
  return true;
}

int KbdHit() { return gHeldScan >= 0 || gHead != gTail; }

int KbdGetch() {
  if (gHeldScan >= 0) {
    int scan = gHeldScan;
    gHeldScan = -1;
    return scan;
  }
  if (gHead == gTail) return -1;
  Key k = gRing[gHead];
  gHead = Next(gHead);
  if (k.character == 0) gHeldScan = k.scan;
  return k.character;
}

void KbdFlush() {
  gHead = gTail = 0;
  gHeldScan = -1;
}

uint8_t KbdShiftFlags() { return DpmiFirstMegabyte()[kBiosShiftFlagsAddr]; }
void KbdSetShiftFlags(uint8_t flags) { DpmiFirstMegabyte()[kBiosShiftFlagsAddr] = flags; }

bool KbdTranslate(uint8_t scan, uint8_t shift, uint8_t* character, uint8_t* biosScan) {
  bool shifted = (shift & (kShiftLeft | kShiftRight)) != 0;
  for (const ExtendedKey& k : kExtendedKeys) {
    if (k.scan != scan) continue;
    *character = 0;
    *biosScan = (shift & kShiftAlt) ? k.alt : (shift & kShiftCtrl) ? k.ctrl : shifted ? k.shifted : k.scan;
    return true;
  }
  for (const CharacterKey& k : kCharacterKeys) {
    if (k.scan != scan) continue;
    bool letter = std::isalpha(static_cast<unsigned char>(k.normal)) != 0;
    *biosScan = scan;
    if (shift & kShiftAlt) {
      if (scan >= kScanDigit1 && scan <= kScanDigit0) *biosScan = uint8_t(kAltDigitScan + scan - kScanDigit1);
      *character = 0;
      return letter || *biosScan != scan;
    }
    if ((shift & kShiftCtrl) && letter) {
      *character = uint8_t(k.normal & 0x1F);
      return true;
    }
    *character = uint8_t(shifted ? k.shifted : k.normal);
    return *character != 0 || scan == kScanTab;
  }
  return false;
}

void KbdKeyDown(uint8_t scan, uint8_t shift, bool altGr) {
  KbdEndOfEvents();
  uint8_t character = 0, biosScan = 0, base = 0, baseScan = 0;
  bool known = KbdTranslate(scan, shift, &character, &biosScan);
  bool types = KbdTranslate(scan, 0, &base, &baseScan) && base >= kFirstPrintable &&
               base <= kLastPrintable;
  if (!types) {
    if (known) KbdPushKey(character, biosScan);
    return;
  }
  gTextScan = scan;
  if (!(shift & (kShiftCtrl | kShiftAlt))) return;
  if (altGr) {
    gHeldCombo = known;
    gCombo = {character, biosScan};
    return;
  }
  if (known) KbdPushKey(character, biosScan);
  gSwallowText = true;
}

void KbdTextInput(const char* utf8) {
  if (!utf8 || gSwallowText) return;
  gHeldCombo = false;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
  while (uint32_t c = NextCodePoint(p)) {
    if (c < kFirstPrintable || c == 0x7F || c > kLatin1Last) continue;
    KbdPushKey(uint8_t(c), uint8_t(gTextScan >= 0 ? gTextScan : 0));
  }
}

void KbdEndOfEvents() {
  if (gHeldCombo) KbdPushKey(gCombo.character, gCombo.scan);
  gHeldCombo = false;
  gSwallowText = false;
  gTextScan = -1;
}
