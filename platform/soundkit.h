// The sound-card driver kit: driver files, card detection, one digital driver
// that mixes up to ten samples into its output ring, and timer events.
//
// On this machine interrupt-time work runs on the main thread. A registered timer event is
// called at its rate whenever the program pumps the timer (SosTimerPump), which it does at
// every time-base reading, input poll and checkpoint, and on entry to every kit call. The
// driver's fill handler (the routine a driver start returns in lpFillHandler, which the caller
// registers as a timer event) mixes the started samples into the output ring and makes the
// samples' callbacks. The output ring is played by an SDL2 audio device (backend "sdl", whose
// audio callback only copies out of the ring) or by the silent driver (backend "headless"),
// which plays it on the platform clock and can keep what it played for tests.
//
// Every call returns 0 for success or one of the error codes below.
#pragma once
#include <cstdint>
#include <vector>

using SosTimerRoutine = void (*)();
// A sample's callback: (driver handle, action, sample handle). Action 0: a chunk has been
// used up (the callback may hand over the next one with sosDIGIContinueSample); action 2:
// the sample has ended and its handle is free.
using SosSampleCallback = void (*)(int32_t driver, int32_t action, int32_t sample);

// Error codes; sosGetErrorString gives their texts.
constexpr int kSosNoError = 0;
constexpr int kSosUnknownError = 1;
constexpr int kSosInvalidParameter = 2;
constexpr int kSosNotInitialized = 3;
constexpr int kSosAlreadyInitialized = 4;
constexpr int kSosInvalidHandle = 5;
constexpr int kSosNoFreeEvent = 6;
constexpr int kSosDriverNotFound = 7;  // also: no further device detected
constexpr int kSosDeviceNotResponding = 8;
constexpr int kSosDriverFileMissing = 9;
constexpr int kSosDetectFileMissing = 10;

// Sample actions passed to a callback.
constexpr int32_t kSosActionChunkDone = 0;
constexpr int32_t kSosActionSampleDone = 2;

// wSampleFlags bits.
constexpr uint32_t kSosFlagStereo = 0x10;
constexpr uint32_t kSosFlag8Bit = 0x20;   // unsigned bytes, centre 0x80
constexpr uint32_t kSosFlag16Bit = 0x80;  // signed little-endian words
constexpr uint32_t kSosFlagVolume = 0x100;
constexpr uint32_t kSosFlagPan = 0x200;
constexpr uint32_t kSosFlagPitch = 0x400;

// wChannel values.
constexpr uint32_t kSosChannelMono = 2;
constexpr uint32_t kSosChannelStereo = 3;

constexpr uint32_t kSosOutputRate = 22050;  // the driver's output rate, frames a second
constexpr int kSosVoiceCount = 10;          // sample handles 0..9
constexpr int kSosListMax = 20;             // port, IRQ and DMA lists hold at most 20 values

// The kit's WORD fields are 32-bit unsigned.
struct SosHardware {
  uint32_t wPort;
  uint32_t wIRQ;
  uint32_t wDMA;
  uint32_t wParam;
};

struct SosCapabilities {
  uint32_t wDeviceID;
  uint32_t wFlags;     // bit 0: the device needs no IRQ
  uint32_t wChannels;  // 0 for a mono device
  uint32_t wBitsPerSample;
  const int16_t* lpPortList;  // each list ends with -1
  const int16_t* lpIRQList;
  const int16_t* lpDMAList;
};

struct SosInitDriver {
  uint32_t wBufferSize;  // bytes of the output ring
  void* lpBuffer;
  uint32_t wAllocateBuffer;
  uint32_t wSampleRate;
  uint32_t wParam;
  uint32_t dwParam;
  SosTimerRoutine lpFillHandler;  // filled in by sosDIGIInitDriver
  void* lpDriverMemory;
  void* lpDriverMemoryCS;
  void* lpTimerMemory;
  void* lpTimerMemoryCS;
  uint32_t wTimerID;
  uint32_t wPhysical;
};

struct SosStartSample {
  uint8_t* lpSamplePtr;
  uint32_t dwSampleSize;  // bytes
  uint32_t wLoopCount;
  uint32_t wChannel;  // 2 mono, 3 stereo
  uint32_t wVolume;   // 0..0x7FFF, used with kSosFlagVolume
  uint32_t wSampleID;
  SosSampleCallback lpCallback;
  uint32_t wSamplePort;
  uint32_t wSampleFlags;
  uint32_t dwSampleByteLength;
  uint32_t wSamplePanLocation;  // 0 left, 0x8000 centre, 0x10000 right; with kSosFlagPan
  uint32_t wSamplePanSpeed;
  uint32_t dwSamplePitchAdd;  // 16.16 step against 22050 a second; with kSosFlagPitch
};

// Timer services. sosTIMERHandler is the kit's timer routine: it runs the calls that fell due.
int sosTIMERInitSystem(uint16_t rate, uint16_t flags);
int sosTIMERUnInitSystem(uint16_t flags);
int sosTIMERRegisterEvent(uint16_t rate, SosTimerRoutine routine, int32_t* handle);
int sosTIMERRemoveEvent(int32_t handle);
void sosTIMERHandler();

// Runs every timer call that has fallen due on the platform clock; does nothing when entered
// from inside a pump (a timer event or a sample callback).
void SosTimerPump();

// The digital system: the directory ("" for the current one) must hold "HMIDRV.386".
int sosDIGIInitSystem(const char* directory, uint32_t flags);
int sosDIGIUnInitSystem();

// Starts the driver of a card; stores the driver handle and fills lpFillHandler.
int sosDIGIInitDriver(uint32_t deviceId, SosHardware* hardware, SosInitDriver* init,
                      int32_t* handle);
int sosDIGIUnInitDriver(int32_t handle, uint32_t freeMemory, uint32_t closeDriver);
int sosDIGIGetDeviceCaps(int32_t handle, SosCapabilities* caps);

// Samples: start returns the sample handle 0..9, or -1 when refused (all voices busy).
int32_t sosDIGIStartSample(int32_t handle, SosStartSample* sample);
int sosDIGIContinueSample(int32_t handle, int32_t sample, SosStartSample* next);
int sosDIGIStopSample(int32_t handle, int32_t sample);
// Nonzero once the sample has ended (or was never started).
int sosDIGISampleDone(int32_t handle, int32_t sample);
int sosDIGISetSampleVolume(int32_t handle, int32_t sample, uint32_t volume);
int sosDIGISetPanLocation(int32_t handle, int32_t sample, uint32_t pan);
int sosDIGISetPitch(int32_t handle, int32_t sample, uint32_t step);
int sosDIGISetChannel(int32_t handle, int32_t sample, uint32_t channel);

// Bytes of the sample, in its own format and counted over every chunk since its start, that
// the device has played: mixed bytes less those still waiting in the output ring.
uint32_t KitSamplePlayed(int32_t handle, int32_t sample);

// Detection: the directory ("" or null for the current one) must hold "HMIDET.386". The
// device search ends at the first error; kSosDriverNotFound (7) means no further device.
int sosDIGIDetectInit(const char* directory);
int sosDIGIDetectUnInit();
int sosDIGIDetectFindFirst(SosCapabilities* caps, uint32_t* word);
int sosDIGIDetectFindNext(SosCapabilities* caps, uint32_t* word);
// Port, IRQ and DMA of the device found last.
int sosDIGIDetectGetSettings(SosHardware* hardware);
// The capabilities of a device id, with its port, IRQ and DMA lists.
int sosDIGIDetectGetCaps(uint32_t deviceId, SosCapabilities* caps);

const char* sosGetErrorString(int code);

// ---- Test controls ----

// Makes the next timer registrations fail.
void SosTimerSetRegisterFails(bool fail);

// The kit calls whose failure a test can ask for.
enum class SosCall {
  DIGIInitSystem,
  DIGIUnInitSystem,
  DIGIInitDriver,
  DIGIUnInitDriver,
  TIMERInitSystem,
  TIMERUnInitSystem,
  TIMERRegisterEvent,
  TIMERRemoveEvent,
  DIGIStartSample,
  DetectInit,
  DetectFindFirst,
  DetectFindNext,
  DetectGetSettings,
  DetectGetCaps,
  Count
};
// The call fails with `code` after `skip` further successful calls, `times` times (-1: for
// ever). A code of 0 clears the failure.
void SosTestFailCall(SosCall call, int code, int skip = 0, int times = -1);

// One detectable device: its capabilities (the lists may be null) and its settings.
struct SosTestDevice {
  uint32_t id;
  uint32_t flags;
  SosHardware settings;
};
// Replaces the detected devices (the default is one 0xE018 at 0x220, IRQ 5, DMA 5).
void SosTestSetDevices(const std::vector<SosTestDevice>& devices);
// Replaces the capabilities that sosDIGIDetectGetCaps and sosDIGIGetDeviceCaps give for one
// device id; the lists are copied (at most kSosListMax values each, -1 ends them).
void SosTestSetCaps(uint32_t deviceId, const SosCapabilities& caps);

// The silent driver keeps the stereo frames it played (interleaved left, right) while
// capturing is on.
void SosCaptureOutput(bool on);
std::vector<int16_t> SosTakeCapturedOutput();

// Puts every control back to its default.
void SosTestReset();
