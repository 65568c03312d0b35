// Placeholder until the serial link is built: no line is open.
#include "flow/serial.h"

namespace {
constexpr int32_t kTicksPerByteScale = 200000;
constexpr int32_t kDefaultBaud = 9600;
}  // namespace

int SerialSend(int32_t, uint32_t, int32_t, const uint8_t*, int32_t) { return 0; }
void SerialPoll(IpxReceiveFn, void*) {}
int32_t SerialByteTime() { return kTicksPerByteScale / kDefaultBaud; }
int32_t SerialErrorRate() { return 0; }
int32_t SerialQueueDepth() { return 0; }
void SerialClose() {}
void OpenSerialDialog() {}
void OpenModemDialog() {}
