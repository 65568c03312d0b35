// The ports keep the values last written; the interrupt vectors are a table of handlers.
#include "platform/ports.h"

#include "platform/clock.h"

namespace {
// All emulated port and vector state lives in this one file-scope object, which every function
// below reads and writes directly.
struct PortState {
  InterruptHandler vectors[256] = {};
  uint8_t keyboardData = 0;
  uint8_t systemControl = 0;
  bool ackHigh = false;
  int endOfInterrupts = 0;
  int keyboardAcks = 0;
  // Timer channel 2.
  uint32_t reload = 65536;
  uint64_t startNs = 0;
  uint8_t countLow = 0;
  // 0 waits for the low count byte, 1 for the high byte; 2 means no load is under way, so writes
  // to port 42h are ignored.
  int countBytesWritten = 2;
  uint16_t latched = 0;
  // 2 means both bytes of `latched` are still to be read, 1 only the high byte; at 0 the next read
  // latches a fresh count.
  int latchBytesLeft = 0;
  // Set while the sleep and hook run, so a hook that reads the count itself does not sleep and run
  // the hook again.
  bool pumping = false;
  void (*countReadHook)() = nullptr;
  bool codecOpen = false;  // the access byte was written; the next mode access goes through
  uint8_t codecMode = 0;
} gPorts;
constexpr uint8_t kAckBit = 0x80;

}  // namespace

InterruptHandler DosGetVector(uint8_t vector) { return gPorts.vectors[vector]; }
void DosSetVector(uint8_t vector, InterruptHandler handler) { gPorts.vectors[vector] = handler; }

namespace {
// Elapsed time is split into whole seconds and a remainder so the product with the rate stays
// inside 64 bits; 1 ms gives 1,000,000 * 1193182 / 1e9 = 1193 ticks, and with reload 65536 the
// count reads 64343.
uint16_t Channel2Count() {
  uint64_t ns = ClockNowNs() - gPorts.startNs;
  uint64_t ticks = ns / 1000000000ull * kTimerInputRate +
                   ns % 1000000000ull * kTimerInputRate / 1000000000ull;
  // When the ticks are a whole number of reloads the result is the reload itself, which for 65536
  // wraps to 0 in 16 bits.
  return uint16_t(gPorts.reload - ticks % gPorts.reload);
}

uint8_t ReadChannel2Byte() {
  if (!gPorts.pumping) {
    gPorts.pumping = true;
    ClockSleepNs(kTimerReadNs);
    // Events run between whole reads: one that read the channel between the two bytes of a
    // latched count would latch again and hand the reader a byte of another count.
    if (gPorts.countReadHook && gPorts.latchBytesLeft != 1) gPorts.countReadHook();
    gPorts.pumping = false;
  }
  if (gPorts.latchBytesLeft == 0) {
    gPorts.latched = Channel2Count();
    gPorts.latchBytesLeft = 2;
  }
  uint8_t b = gPorts.latchBytesLeft == 2 ? uint8_t(gPorts.latched) : uint8_t(gPorts.latched >> 8);
  --gPorts.latchBytesLeft;
  return b;
}
}  // namespace

uint8_t PortIn(uint16_t port) {
  switch (port) {
    case kPortTimerChannel2: return ReadChannel2Byte();
    case kPortKeyboardData: return gPorts.keyboardData;
    case kPortSystemControl: return gPorts.systemControl;
    // A mode-register read uses up the open access just as a write does; without the access byte
    // it reads FFh like an unknown port.
    case kPortCodecMode:
      if (!gPorts.codecOpen) return 0xFF;
      gPorts.codecOpen = false;
      return gPorts.codecMode;
    default: return 0xFF;
  }
}

void PortOut(uint16_t port, uint8_t value) {
  if (port == kPortSystemControl) {
    // A pulse is counted on the falling edge, bit 7 set and then cleared; the stored value never
    // keeps bit 7.
    if (value & kAckBit) {
      gPorts.ackHigh = true;
    } else if (gPorts.ackHigh) {
      gPorts.ackHigh = false;
      ++gPorts.keyboardAcks;
    }
    gPorts.systemControl = value & ~kAckBit;
  } else if (port == kPortTimerCommand) {
    // Bits 6-7 select the counter (80h is channel 2); access bits 4-5 at zero latch the count, and
    // any other access mode starts a low-then-high load.
    if ((value & 0xC0) == 0x80) {
      if ((value & 0x30) == 0) {
        gPorts.latched = Channel2Count();
        gPorts.latchBytesLeft = 2;
      } else {
        gPorts.countBytesWritten = 0;
      }
    }
  } else if (port == kPortTimerChannel2) {
    if (gPorts.countBytesWritten == 0) {
      gPorts.countLow = value;
      gPorts.countBytesWritten = 1;
    } else if (gPorts.countBytesWritten == 1) {
      uint32_t count = uint32_t(gPorts.countLow | value << 8);
      // The countdown restarts from the new reload at the moment the high byte is written.
      gPorts.reload = count ? count : 65536;
      gPorts.startNs = ClockNowNs();
      gPorts.countBytesWritten = 2;
    }
  } else if (port == kPortPicCommand && value == kEndOfInterrupt) {
    ++gPorts.endOfInterrupts;
  } else if (port == kPortCodecAccess) {
    // Any other byte written here closes the access again.
    gPorts.codecOpen = value == kCodecAccessByte;
  } else if (port == kPortCodecMode && gPorts.codecOpen) {
    gPorts.codecOpen = false;
    gPorts.codecMode = value;
  }
}

void PortRaiseKeyboardByte(uint8_t byte) {
  gPorts.keyboardData = byte;
  if (InterruptHandler h = gPorts.vectors[kKeyboardVector]) h();
}

int PortEndOfInterrupts() { return gPorts.endOfInterrupts; }
int PortKeyboardAcks() { return gPorts.keyboardAcks; }

void PortSetCountReadHook(void (*hook)()) { gPorts.countReadHook = hook; }
uint8_t PortCodecMode() { return gPorts.codecMode; }
void PortSetCodecMode(uint8_t value) { gPorts.codecMode = value; }
