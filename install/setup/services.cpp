// The keyboard handler runs on the scan-code bytes the terminal delivers through port 60h; a
// key is released as soon as it is pressed. The timer routine runs from key_inkey as often as
// the elapsed time on the platform clock asks, without drift.
#include "install/setup/services.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/clock.h"
#include "platform/dpmi.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/terminal.h"
#include "platform/us_keys.h"

namespace setup {

// ---- Keyboard.

KeyData key_data;
// 1 while the key code is down, indexed by code, with +0x80 for keys that come with E0h.
uint8_t keyd_pressed[256];
// When nonzero, a repeated make code of a key already down is queued again; key_init sets it to 1.
int keyd_repeat = 0;
int keyd_buffer_type = 0;
int keyd_editor_mode = 0;
int keyd_last_pressed = 0;
int keyd_last_released = 0;
uint32_t keyd_time_when_last_pressed = 0;

namespace {
// Ensures the vector is taken in key_init and given back in key_close only once.
bool Installed = false;
InterruptHandler saved_int9 = nullptr;
// Offset in the first megabyte of a byte cleared together with the shift flags when the handler is
// removed.
constexpr uint32_t kBiosShiftFlags2Addr = 0x418;

// US layout of the main key block, by scan code; 255 for no character.
struct AsciiTables {
  uint8_t plain[128];
  uint8_t shifted[128];
  AsciiTables() {
    std::memset(plain, 255, sizeof plain);
    std::memset(shifted, 255, sizeof shifted);
    // Each row fills consecutive scan codes from firstScan until its plain string ends.
    for (const UsKeyRow& r : kUsKeyRows)
      for (int i = 0; r.plain[i]; ++i) {
        plain[r.firstScan + i] = uint8_t(r.plain[i]);
        shifted[r.firstScan + i] = uint8_t(r.shifted[i]);
      }
    plain[kUsScanSpace] = shifted[kUsScanSpace] = ' ';
    // Only the plain table gets this; the shifted entry for 0x37 stays 255.
    plain[0x37] = '*';
  }
};
// Built on first use and shared afterwards.
const AsciiTables& Ascii() {
  static const AsciiTables t;
  return t;
}

// Ring index step: 15 wraps to 0.
int add_one(int n) { return (n + 1) % KEY_BUFFER_SIZE; }

// A first press always counts in NumDowns and stamps TimeKeyWentDown. A key already down is queued
// again only when keyd_repeat is set.
void Press(int code, uint32_t now) {
  keyd_last_pressed = code;
  keyd_time_when_last_pressed = now;
  if (!keyd_pressed[code]) {
    key_data.TimeKeyWentDown[code] = now;
    keyd_pressed[code] = 1;
    ++key_data.NumDowns[code];
  } else if (!keyd_repeat) {
    return;
  }
  int queued = code;
  // Modifiers come from the keys down at this moment: code 0x1E with a Shift held is queued as
  // 0x11E.
  if (keyd_pressed[KEY_LSHIFT] || keyd_pressed[KEY_RSHIFT]) queued |= KEY_SHIFTED;
  if (keyd_pressed[KEY_LALT] || keyd_pressed[KEY_RALT]) queued |= KEY_ALTED;
  if (keyd_pressed[KEY_LCTRL] || keyd_pressed[KEY_RCTRL]) queued |= KEY_CTRLED;
  int next = add_one(key_data.keytail);
  // One slot always stays empty so that head == tail means an empty ring; the ring holds at most
  // 15 keys.
  if (next == key_data.keyhead) return;  // full: the key is dropped
  key_data.keybuffer[key_data.keytail] = uint16_t(queued);
  key_data.time_pressed[key_data.keytail] = now;
  key_data.keytail = next;
}

void Release(int code, uint32_t now) {
  keyd_last_released = code;
  keyd_pressed[code] = 0;
  ++key_data.NumUps[code];
  // Adds the time since the key's first press in 16.16 fixed seconds; for a release without a
  // press, the time key_flush stored is used.
  key_data.TimeKeyHeldDown[code] += now - key_data.TimeKeyWentDown[code];
}

// Pulses the top bit of the system control port, leaves it cleared, then sends end-of-interrupt to
// the PIC.
void Acknowledge() {
  uint8_t v = PortIn(kPortSystemControl);
  PortOut(kPortSystemControl, v | 0x80);
  PortOut(kPortSystemControl, v & 0x7F);
  PortOut(kPortPicCommand, kEndOfInterrupt);
}

void ClearBiosShiftFlags() {
  KbdSetShiftFlags(0);
  DpmiFirstMegabyte()[kBiosShiftFlags2Addr] = 0;
}

// Ends the program with the message when a region can't be locked.
void LockOrDie(const void* p, unsigned n, const char* message) {
  if (!dpmi_lock_region(p, n)) {
    std::printf("%s", message);
    std::exit(1);
  }
}
}  // namespace

void key_handler() {
  uint8_t byte = PortIn(kPortKeyboardData);
  uint32_t now = uint32_t(timer_get_fixed_secondsX());
  // The next byte is an extended key, so its code gets +0x80.
  if (byte == 0xE0) {
    key_data.E0Flag = 0x80;
  } else if (key_data.E1Flag > 0) {
    --key_data.E1Flag;
    if (byte == 0x1D) Press(KEY_PAUSE, now);
    else if (byte == 0x9D) Release(KEY_PAUSE, now);
  } else if (byte == 0xE1) {
    key_data.E1Flag = 2;
  } else {
    // The top bit marks a release: E0h followed by C8h releases code 0xC8, KEY_PAD_UP.
    int code = (byte & 0x7F) | key_data.E0Flag;
    key_data.E0Flag = 0;
    if (byte & 0x80)
      Release(code, now);
    else
      Press(code, now);
  }
  // Every byte, a prefix too, is acknowledged.
  Acknowledge();
}

// Empties the terminal input, the keyboard and the ring, and marks every key up with its down time
// set to now.
void key_flush() {
  TerminalDiscardInput();
  KbdFlush();
  uint32_t now = uint32_t(timer_get_fixed_seconds());
  key_data.keyhead = key_data.keytail = 0;
  std::memset(key_data.keybuffer, 0, sizeof key_data.keybuffer);
  std::memset(key_data.time_pressed, 0, sizeof key_data.time_pressed);
  for (int i = 0; i < 256; ++i) {
    keyd_pressed[i] = 0;
    key_data.TimeKeyWentDown[i] = now;
    key_data.TimeKeyHeldDown[i] = 0;
    key_data.NumDowns[i] = key_data.NumUps[i] = 0;
  }
}

// The key state is reset on every call; the locking and the vector swap happen only on the first.
void key_init() {
  keyd_time_when_last_pressed = uint32_t(timer_get_fixed_seconds());
  keyd_buffer_type = 1;
  keyd_repeat = 1;
  key_data.E0Flag = 0;
  key_data.E1Flag = 0;
  key_flush();
  if (Installed) return;
  Installed = true;
  // 4096 bytes from the handler's address are locked as its code.
  LockOrDie(reinterpret_cast<const void*>(&key_handler), 4096, "Error locking keyboard handler!\n");
  const char* data = "Error locking keyboard handler's data!\n";
  LockOrDie(&key_data, sizeof key_data, data);
  LockOrDie(&keyd_buffer_type, sizeof keyd_buffer_type, data);
  LockOrDie(&keyd_repeat, sizeof keyd_repeat, data);
  LockOrDie(&keyd_editor_mode, sizeof keyd_editor_mode, data);
  LockOrDie(&keyd_last_pressed, sizeof keyd_last_pressed, data);
  LockOrDie(&keyd_last_released, sizeof keyd_last_released, data);
  LockOrDie(keyd_pressed, sizeof keyd_pressed, data);
  LockOrDie(&keyd_time_when_last_pressed, sizeof keyd_time_when_last_pressed, data);
  saved_int9 = DosGetVector(kKeyboardVector);
  DosSetVector(kKeyboardVector, key_handler);
  // Ensures the vector is restored on any normal exit.
  std::atexit(key_close);
}

void key_close() {
  if (!Installed) return;
  Installed = false;
  DosSetVector(kKeyboardVector, saved_int9);
  KbdFlush();
  ClearBiosShiftFlags();
}

int key_inkey() {
  // TerminalPump is told whether the ring is empty, so it waits only when no key is queued.
  TerminalPump(key_data.keyhead == key_data.keytail);
  // Timer routine calls fall due here, so the timer advances only while the program polls keys.
  timer_pump();
  KbdFlush();
  if (key_data.keyhead == key_data.keytail) return 0;
  int code = key_data.keybuffer[key_data.keyhead];
  key_data.keyhead = add_one(key_data.keyhead);
  return code;
}

int key_to_ascii(int keycode) {
  // Codes whose low byte is above 126, which includes every E0h key, give 255. Alt and Ctrl bits
  // are ignored, and Shift only picks the table.
  if ((keycode & 0xFF) > 126) return 255;
  int scan = keycode & 0x7F;
  return (keycode & KEY_SHIFTED) ? Ascii().shifted[scan] : Ascii().plain[scan];
}

// ---- Timer.

namespace {
struct TimerState {
  uint32_t divisor = 65536;
  uint64_t baseNs = 0;     // when the divisor was set
  uint64_t interrupts = 0; // interrupts made up since then
  TimerRoutine routine = nullptr;
  bool installed = false;
  bool running = false;
} gTimer;

uint64_t DueInterrupts() {
  // The 128-bit product keeps nanoseconds times the input rate from overflowing. With divisor
  // 65536, one second gives 1193180 / 65536 = 18 interrupts.
  unsigned __int128 cycles = (unsigned __int128)(ClockNowNs() - gTimer.baseNs) * kTimerInputHz;
  return uint64_t(cycles / (1000000000ull * gTimer.divisor));
}
}  // namespace

void timer_init() {
  if (gTimer.installed) return;
  gTimer.installed = true;
  gTimer.routine = nullptr;
  timer_set_rate(65536);
  std::atexit(timer_close);
}

void timer_close() {
  if (!gTimer.installed) return;
  gTimer.installed = false;
  gTimer.routine = nullptr;
  timer_set_rate(65536);
}

void timer_set_rate(int divisor) {
  // 0, negatives and values above 65535 all mean 65536.
  gTimer.divisor = (divisor <= 0 || divisor > 65535) ? 65536u : uint32_t(divisor);
  // Counting restarts from now, so calls that were due at the old rate are dropped.
  gTimer.baseNs = ClockNowNs();
  gTimer.interrupts = 0;
}

void timer_set_function(TimerRoutine routine) {
  // Calls already due run with the old routine, so the new one doesn't inherit them.
  timer_pump();
  gTimer.routine = routine;
}

void timer_pump() {
  uint64_t due = DueInterrupts();
  // A pump reached from inside the routine returns at once; calls that fall due meanwhile run at
  // the next pump.
  if (gTimer.running) return;  // a tick during the routine
  gTimer.running = true;
  while (gTimer.interrupts < due) {
    ++gTimer.interrupts;
    if (gTimer.routine) gTimer.routine();
  }
  gTimer.running = false;
}

uint64_t timer_get_stamp64() {
  // Ticks of the 1193180 Hz input since the divisor was last set.
  return uint64_t((unsigned __int128)(ClockNowNs() - gTimer.baseNs) * kTimerInputHz /
                  1000000000ull);
}

int32_t timer_get_fixed_secondsX() {
  // Seconds in 16.16 fixed point, so 1193180 ticks give 65536; the value is cut to 32 bits.
  return int32_t(uint32_t(timer_get_stamp64() * 65536 / kTimerInputHz));
}
int32_t timer_get_fixed_seconds() { return timer_get_fixed_secondsX(); }

// ---- DPMI.

uint32_t total_bytes = 0;
namespace {
uint32_t dos_buffer = 0;
uint16_t dos_selector = 0;
uint16_t dpmi_version = 0;
uint32_t free_mem_info[12];
unsigned dos_free_at_start = 0;
}  // namespace

int dpmi_lock_region(const void* address, unsigned nbytes) {
  if (DpmiLockLinear(address, nbytes) != 0) return 0;
  // Counts only locks that succeeded.
  total_bytes += nbytes;
  return 1;
}

// Probes allocations by halving between 0 and 0xFFFF paragraphs. Each success frees the block and
// raises lo, and each refusal lowers hi. The result is in bytes, so 40000 paragraphs give 640000.
unsigned dpmi_find_dos_memory() {
  // The extender reports the largest block on a refused request; the extender is asked by
  // halving.
  uint16_t seg, sel;
  unsigned lo = 0, hi = 0xFFFF;
  while (lo < hi) {
    // Rounding up makes lo = mid always move, so the loop ends.
    unsigned mid = (lo + hi + 1) / 2;
    if (DpmiAllocDosMemory(uint16_t(mid), &seg, &sel) == 0) {
      DpmiFreeDosMemory(sel);
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return lo * 16;
}

uint32_t dpmi_real_malloc(unsigned nbytes, uint16_t* selector) {
  uint16_t seg;
  // Rounds up to 16-byte paragraphs, so 1024 bytes ask for 64. Size 0 and sizes above 0xFFFF0 are
  // refused with 0.
  if (nbytes == 0 || nbytes > 0xFFFF0 ||
      DpmiAllocDosMemory(uint16_t((nbytes + 15) / 16), &seg, selector) != 0)
    return 0;
  // The segment times 16 is the block's linear address.
  return uint32_t(seg) * 16;
}

void dpmi_close() {
  dos_buffer = 0;
  dos_selector = 0;
}

void dpmi_init(int verbose) {
  total_bytes = 0;  // counts the locks of this run only
  dos_free_at_start = dpmi_find_dos_memory();
  // A 1K DOS buffer; without it the program ends.
  dos_buffer = dpmi_real_malloc(1024, &dos_selector);
  if (!dos_buffer) {
    std::printf("Error allocating 1K of DOS memory\n");
    std::exit(1);
  }
  std::atexit(dpmi_close);
  dpmi_version = DpmiVersion();
  DpmiGetFreeMemInfo(free_mem_info);
  if (verbose)
    std::printf("DPMI %d.%02d, %u bytes of DOS memory, %u bytes free\n", dpmi_version >> 8,
                dpmi_version & 0xFF, dos_free_at_start, free_mem_info[0]);
  // The one run-time routine that the interrupt handlers call.
  LockOrDie(reinterpret_cast<const void*>(&timer_get_fixed_secondsX), 4096,
            "Error locking run-time routine timer_get_fixed_secondsX!\n");
}

}  // namespace setup
