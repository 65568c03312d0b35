// Placeholder for the sound-card driver kit's detection calls until the kit stand-in
// provides them: the detection system starts (unless a test makes it fail) and finds no card.
#pragma once
#include <cstdint>

struct _SOS_CAPABILITIES {
  uint32_t wDeviceID;
  uint32_t wFlags;  // bit 0: the device needs no IRQ
  int16_t* lpPortList;
  int16_t* lpIRQList;
  int16_t* lpDMAList;
};

struct _SOS_HARDWARE {
  uint32_t wPort;
  uint32_t wIRQ;
  uint32_t wDMA;
  uint32_t wParam;
};

constexpr int kSosDriverNotFound = 7;

int sosDIGIDetectInit(const char* driverDirectory);
int sosDIGIDetectUnInit();
int sosDIGIDetectFindFirst(_SOS_CAPABILITIES* caps, uint32_t* word);
int sosDIGIDetectFindNext(_SOS_CAPABILITIES* caps, uint32_t* word);
int sosDIGIDetectGetSettings(_SOS_HARDWARE* hardware);
int sosDIGIDetectGetCaps(uint32_t deviceId, _SOS_CAPABILITIES* caps);
const char* sosGetErrorString(int code);

// Test seam: the result of the next sosDIGIDetectInit (0 for success).
void SosDetectSetInitResult(int code);
