// The ports keep the values last written; the interrupt vectors are a table of handlers.
#include "platform/ports.h"

namespace {
struct PortState {
  InterruptHandler vectors[256] = {};
  uint8_t keyboardData = 0;
  uint8_t systemControl = 0;
  bool ackHigh = false;
  int endOfInterrupts = 0;
  int keyboardAcks = 0;
  bool codecOpen = false;  // the access byte was written; the next mode access goes through
  uint8_t codecMode = 0;
} gPorts;
constexpr uint8_t kAckBit = 0x80;
}  // namespace

InterruptHandler DosGetVector(uint8_t vector) { return gPorts.vectors[vector]; }
void DosSetVector(uint8_t vector, InterruptHandler handler) { gPorts.vectors[vector] = handler; }

uint8_t PortIn(uint16_t port) {
  switch (port) {
    case kPortKeyboardData: return gPorts.keyboardData;
    case kPortSystemControl: return gPorts.systemControl;
    case kPortCodecMode:
      if (!gPorts.codecOpen) return 0xFF;
      gPorts.codecOpen = false;
      return gPorts.codecMode;
    default: return 0xFF;
  }
}

void PortOut(uint16_t port, uint8_t value) {
  if (port == kPortSystemControl) {
    if (value & kAckBit) {
      gPorts.ackHigh = true;
    } else if (gPorts.ackHigh) {
      gPorts.ackHigh = false;
      ++gPorts.keyboardAcks;
    }
    gPorts.systemControl = value & ~kAckBit;
  } else if (port == kPortPicCommand && value == kEndOfInterrupt) {
    ++gPorts.endOfInterrupts;
  } else if (port == kPortCodecAccess) {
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

uint8_t PortCodecMode() { return gPorts.codecMode; }
void PortSetCodecMode(uint8_t value) { gPorts.codecMode = value; }
