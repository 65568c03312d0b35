// The sound-card driver kit.
//
// Timer events keep the clock reading at which they were registered and the number of calls
// made so far; a pump makes up the calls that the elapsed time owes each of them.
//
// The digital driver owns ten voices and an output ring of stereo 16-bit frames. Its fill
// handler first lets the device take what it has played (the SDL device pulls on its own
// thread; the silent driver, and a device that stopped pulling, consume the ring on the
// platform clock), then mixes every active voice into the free part of the ring: each output
// frame takes the voice's source frame at its 16.16 position (linear between neighbours),
// scaled by volume and, for mono voices, by the pan law, and the sum saturates to 16 bits.
// When a voice uses up a chunk its callback gets action 0 and may hand over the next chunk;
// without one the sample ends, its handle is freed and the callback gets action 2. For each
// voice the mixer notes how many of its bytes had been mixed at each ring position, so the
// played count follows the device's position in the ring; each fill drops the notes the
// device has passed, so a voice that plays for hours keeps no more than a ring's worth.
#include "platform/soundkit.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/dos_files.h"
#include "platform/soundkit_device.h"

namespace {
// ---------------------------------------------------------------- failures
struct CallFailure {
  int code = 0;
  int skip = 0;
  int times = 0;
};
CallFailure gFailures[int(SosCall::Count)];

// The error code the test controls ask this call to give, or 0.
int InjectedFailure(SosCall call) {
  CallFailure& f = gFailures[int(call)];
  if (f.code == 0) return 0;
  if (f.skip > 0) {
    --f.skip;
    return 0;
  }
  int code = f.code;
  if (f.times > 0 && --f.times == 0) f.code = 0;
  return code;
}

// ---------------------------------------------------------------- timer
constexpr int kMaxEvents = 16;
// Calls made up in one pump at the most; a longer gap (a stopped debugger) is skipped.
constexpr uint64_t kMaxCatchUp = 1000000;

struct TimerEvent {
  bool used;
  uint16_t rate;
  SosTimerRoutine routine;
  uint64_t startNs;
  uint64_t calls;
};
TimerEvent gEvents[kMaxEvents];
bool gTimerUp = false;
bool gRegisterFails = false;
bool gPumping = false;

// ---------------------------------------------------------------- driver files
constexpr char kDriverFile[] = "HMIDRV.386";
constexpr char kDetectFile[] = "HMIDET.386";

// True when `directory` ("" or null: the current one) holds `file`, in any letter case.
bool DirectoryHolds(const char* directory, const char* file) {
  std::string path = directory ? directory : "";
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += file;
  std::string found = HostPathNoCase(path.c_str());
  std::error_code ec;
  return !found.empty() && std::filesystem::is_regular_file(found, ec);
}

// ---------------------------------------------------------------- cards
constexpr int16_t kEnd = -1;
struct CardLists {
  uint32_t id;
  int16_t ports[kSosListMax + 1];
  int16_t irqs[kSosListMax + 1];
  int16_t dmas[kSosListMax + 1];
};
// The cards the kit drives, with the settings each may take.
const CardLists kCards[] = {
    {0xE000, {0x220, 0x240, kEnd}, {2, 3, 5, 7, kEnd}, {1, kEnd}},
    {0xE001, {0x220, 0x240, kEnd}, {2, 5, 7, 10, kEnd}, {0, 1, 3, kEnd}},
    {0xE002, {0x220, 0x240, kEnd}, {3, 5, 7, kEnd}, {1, 3, kEnd}},
    {0xE006, {0x388, kEnd}, {2, 3, 5, 7, 10, 11, 12, 15, kEnd}, {1, 3, 5, 6, 7, kEnd}},
    {0xE007, {0x388, kEnd}, {3, 4, 5, 7, 10, 11, 12, 15, kEnd}, {0, 1, 3, kEnd}},
    {0xE00C, {0x530, 0x604, 0xE80, 0xF40, kEnd}, {7, 9, 10, 11, kEnd}, {0, 1, 3, kEnd}},
    {0xE018, {0x220, 0x240, 0x260, 0x280, kEnd}, {2, 5, 7, 10, kEnd}, {0, 1, 3, 5, 6, 7, kEnd}},
    {0xE01A, {0x220, 0x230, 0x240, 0x250, kEnd}, {5, 7, 9, 10, kEnd}, {0, 1, 3, kEnd}},
    {0xE01E, {0x330, 0x340, 0x350, 0x360, kEnd}, {5, 7, 9, 10, kEnd}, {0, 1, 3, kEnd}},
    {0xE021, {0x330, 0x340, 0x350, 0x360, kEnd}, {3, 5, 7, 9, 10, kEnd}, {0, 1, 3, 5, 6, 7, kEnd}},
    {0xE024, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, kEnd}, {2, 3, 5, 7, 11, 12, 15, kEnd},
     {1, 3, 5, 6, 7, kEnd}},
    {0xE028, {0x210, 0x220, 0x230, 0x240, 0x250, 0x260, kEnd}, {2, 3, 5, 7, 11, 12, 15, kEnd},
     {1, 3, 5, 6, 7, kEnd}},
};
// The setup program's own id for a codec driven as the 0xE00C card.
constexpr uint32_t kCodecId = 0xE200;
constexpr uint32_t kCodecDrivenAs = 0xE00C;

const CardLists* FindCard(uint32_t id) {
  if (id == kCodecId) id = kCodecDrivenAs;
  for (const CardLists& c : kCards)
    if (c.id == id) return &c;
  return nullptr;
}

// Capabilities a test put in place of a card's own.
struct StoredCaps {
  SosCapabilities caps;
  int16_t ports[kSosListMax + 1];
  int16_t irqs[kSosListMax + 1];
  int16_t dmas[kSosListMax + 1];
};
std::map<uint32_t, StoredCaps> gCapsOverride;

void CopyList(const int16_t* from, int16_t* to) {
  int n = 0;
  while (from && n < kSosListMax && from[n] != kEnd) {
    to[n] = from[n];
    ++n;
  }
  to[n] = kEnd;
}

// The capabilities of a device id; false when the kit has no driver for it.
bool CapsOf(uint32_t id, SosCapabilities* caps) {
  auto it = gCapsOverride.find(id);
  if (it != gCapsOverride.end()) {
    *caps = it->second.caps;
    return true;
  }
  const CardLists* card = FindCard(id);
  if (!card) return false;
  *caps = SosCapabilities{id, 0, 2, 16, card->ports, card->irqs, card->dmas};
  return true;
}

// ---------------------------------------------------------------- detection
const std::vector<SosTestDevice> kDefaultDevices = {{0xE018, 0, {0x220, 5, 5, 0}}};
std::vector<SosTestDevice> gDevices = kDefaultDevices;
bool gDetectUp = false;
int gDetectNext = 0;   // index of the device FindNext gives
int gDetectFound = -1; // index of the device found last

int DetectAt(int index, SosCapabilities* caps, uint32_t* word) {
  if (index >= int(gDevices.size())) return kSosDriverNotFound;
  const SosTestDevice& d = gDevices[size_t(index)];
  if (!CapsOf(d.id, caps)) *caps = SosCapabilities{d.id, 0, 2, 16, nullptr, nullptr, nullptr};
  caps->wDeviceID = d.id;
  caps->wFlags = d.flags;
  if (word) *word = 0;
  gDetectFound = index;
  gDetectNext = index + 1;
  return kSosNoError;
}

// ---------------------------------------------------------------- driver and voices
constexpr int32_t kDriverHandle = 0;
constexpr uint32_t kMinRingFrames = 1024;
constexpr uint32_t kFullVolume = 0x7FFF;
constexpr uint32_t kPanCentre = 0x8000;
constexpr uint32_t kPanRight = 0x10000;
constexpr uint32_t kUnitStep = 0x10000;
// Chunks a voice may run through within one output frame (empty chunks handed over again
// and again); beyond that the sample ends.
constexpr int kMaxChunksPerFrame = 64;
// The device counts as lost when it has not pulled for this long with frames waiting.
constexpr uint64_t kDeviceStallNs = 250000000ull;
// A poll of the played count or of a sample's end lets the platform clock move on.
constexpr uint64_t kPollStepNs = 250000ull;

// Bytes of a voice mixed by the time the ring reached a position.
struct PlayMark {
  uint64_t ring;
  uint64_t bytes;
};

struct Voice {
  bool active = false;
  SosStartSample chunk{};
  bool hasNext = false;
  SosStartSample next{};
  uint64_t pos = 0;  // 16.16 frames into the chunk
  uint32_t volume = kFullVolume;
  uint32_t pan = kPanCentre;
  uint32_t step = kUnitStep;
  uint32_t channel = kSosChannelMono;
  uint32_t flags = kSosFlag16Bit;
  SosSampleCallback callback = nullptr;
  uint64_t bytesBefore = 0;  // bytes of the chunks already used up
  uint64_t endRing = 0;      // ring position at which the sample ended
  std::deque<PlayMark> marks;
};

struct Driver {
  bool systemUp = false;
  bool running = false;
  bool sdl = false;
  uint32_t deviceId = 0;
  std::vector<int16_t> ringFrames;
  KitRing ring{};
  uint64_t startNs = 0;
  uint64_t deviceFrames = 0;   // frames the device's clock has run through
  uint64_t lastSeenConsumed = 0;
  uint64_t lastMoveNs = 0;
  bool mixing = false;
  Voice voices[kSosVoiceCount];
  std::vector<int32_t> accum;
  bool capture = false;
  std::vector<int16_t> captured;
};
Driver gKit;

bool ValidSample(int32_t handle, int32_t sample) {
  return gKit.running && handle == kDriverHandle && sample >= 0 && sample < kSosVoiceCount;
}

bool IsStereo(const Voice& v) {
  return v.channel == kSosChannelStereo || (v.flags & kSosFlagStereo) != 0;
}

uint32_t BytesPerFrame(const Voice& v) {
  uint32_t bytes = (v.flags & kSosFlag16Bit) ? 2 : 1;
  return IsStereo(v) ? bytes * 2 : bytes;
}

uint64_t FramesDueOnClock(uint64_t now) {
  return uint64_t((unsigned __int128)(now - gKit.startNs) * kSosOutputRate / 1000000000u);
}

// Lets the device take the frames it has played. The caller holds the device lock.
void ConsumeLocked() {
  KitRing& r = gKit.ring;
  uint64_t now = ClockNowNs();
  uint64_t due = FramesDueOnClock(now);
  uint64_t elapsed = due - gKit.deviceFrames;
  gKit.deviceFrames = due;
  bool onClock = !gKit.sdl;
  if (gKit.sdl) {
    if (r.consumed != gKit.lastSeenConsumed || r.mixed == r.consumed) {
      gKit.lastSeenConsumed = r.consumed;
      gKit.lastMoveNs = now;
    } else if (!KitDevicePlaying() || now - gKit.lastMoveNs > kDeviceStallNs) {
      onClock = true;
    }
  }
  if (!onClock) return;
  uint64_t n = std::min(elapsed, r.mixed - r.consumed);
  if (gKit.capture) {
    for (uint64_t i = 0; i < n; ++i) {
      uint64_t at = (r.consumed + i) % r.capacity;
      gKit.captured.push_back(r.frames[2 * at]);
      gKit.captured.push_back(r.frames[2 * at + 1]);
    }
  }
  r.consumed += n;
  gKit.lastSeenConsumed = r.consumed;
}

uint64_t ConsumedNow() {
  KitDeviceLock();
  ConsumeLocked();
  uint64_t c = gKit.ring.consumed;
  KitDeviceUnlock();
  return c;
}

// The source frame `index` of the voice's chunk as left and right values.
void SourceFrame(const Voice& v, uint32_t index, int32_t* left, int32_t* right) {
  const uint8_t* p = v.chunk.lpSamplePtr + size_t(index) * BytesPerFrame(v);
  auto one = [&](const uint8_t* q) -> int32_t {
    if (v.flags & kSosFlag16Bit) return int16_t(uint16_t(q[0] | (q[1] << 8)));
    return (int32_t(q[0]) - 0x80) * 256;
  };
  *left = one(p);
  *right = IsStereo(v) ? one(p + ((v.flags & kSosFlag16Bit) ? 2 : 1)) : *left;
}

uint32_t ChunkFrames(const Voice& v) {
  if (!v.chunk.lpSamplePtr) return 0;
  return v.chunk.dwSampleSize / BytesPerFrame(v);
}

void TakeSettings(Voice& v, const SosStartSample& s) {
  v.flags = s.wSampleFlags;
  v.channel = s.wChannel;
  v.volume = (s.wSampleFlags & kSosFlagVolume) ? std::min(s.wVolume, kFullVolume) : kFullVolume;
  v.pan = (s.wSampleFlags & kSosFlagPan) ? std::min(s.wSamplePanLocation, kPanRight) : kPanCentre;
  v.step = (s.wSampleFlags & kSosFlagPitch) ? s.dwSamplePitchAdd : kUnitStep;
  v.callback = s.lpCallback;
}

// Ends the voice's sample at ring position `ring` and tells its owner.
void EndVoice(int handle, uint64_t ring) {
  Voice& v = gKit.voices[handle];
  v.active = false;
  v.endRing = ring;
  if (v.callback) v.callback(kDriverHandle, kSosActionSampleDone, handle);
}

// Mixes `count` frames of one voice into the accumulator, starting at ring position `base`.
void MixVoice(int handle, uint32_t count, uint64_t base) {
  Voice& v = gKit.voices[handle];
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t frames = ChunkFrames(v);
    int chunks = 0;
    while ((v.pos >> 16) >= frames) {
      // The chunk is used up: hand over to the next one, or end.
      v.bytesBefore += v.chunk.dwSampleSize;
      v.pos -= uint64_t(frames) << 16;
      v.hasNext = false;
      if (v.callback) v.callback(kDriverHandle, kSosActionChunkDone, handle);
      if (!v.active) return;  // stopped from its callback
      if (!v.hasNext || ++chunks > kMaxChunksPerFrame) {
        EndVoice(handle, base + i);
        return;
      }
      v.chunk = v.next;
      v.hasNext = false;
      frames = ChunkFrames(v);
    }
    uint32_t index = uint32_t(v.pos >> 16);
    int32_t l0, r0;
    SourceFrame(v, index, &l0, &r0);
    int32_t l = l0, r = r0;
    uint32_t frac = uint32_t(v.pos & 0xFFFF);
    if (frac != 0 && index + 1 < frames) {
      int32_t l1, r1;
      SourceFrame(v, index + 1, &l1, &r1);
      l = l0 + int32_t((int64_t(l1 - l0) * frac) >> 16);
      r = r0 + int32_t((int64_t(r1 - r0) * frac) >> 16);
    }
    int64_t gainL = v.volume, gainR = v.volume;
    int64_t scale = kFullVolume;
    if (!IsStereo(v)) {
      gainL *= std::min<int64_t>(kPanCentre, int64_t(kPanRight) - v.pan);
      gainR *= std::min<int64_t>(kPanCentre, v.pan);
      scale *= kPanCentre;
    }
    gKit.accum[2 * i] += int32_t(l * gainL / scale);
    gKit.accum[2 * i + 1] += int32_t(r * gainR / scale);
    v.pos += v.step;
  }
}

int16_t Saturate(int32_t x) { return int16_t(std::clamp(x, -32768, 32767)); }

uint64_t VoiceBytesMixed(const Voice& v) {
  uint64_t inChunk = std::min<uint64_t>(v.pos >> 16, ChunkFrames(v)) * BytesPerFrame(v);
  return v.bytesBefore + inChunk;
}

// Drops the marks the device has passed, keeping the last one behind it: the marks a voice
// keeps then span no more than the ring's unplayed frames.
void DropPassedMarks(Voice& v, uint64_t consumed) {
  while (v.marks.size() > 1 && v.marks[1].ring <= consumed) v.marks.pop_front();
}

// The driver's fill handler: takes what the device played and mixes into the free ring.
void KitFill() {
  if (!gKit.running || gKit.mixing) return;
  gKit.mixing = true;
  KitRing& r = gKit.ring;
  KitDeviceLock();
  ConsumeLocked();
  uint64_t base = r.mixed;
  uint64_t consumed = r.consumed;
  uint32_t count = uint32_t(r.capacity - (r.mixed - r.consumed));
  KitDeviceUnlock();
  if (count > 0) {
    gKit.accum.assign(size_t(count) * 2, 0);
    for (int h = 0; h < kSosVoiceCount; ++h) {
      Voice& v = gKit.voices[h];
      if (!v.active) continue;
      DropPassedMarks(v, consumed);
      if (v.marks.empty()) v.marks.push_back({base, VoiceBytesMixed(v)});
      MixVoice(h, count, base);
      if (v.active) v.marks.push_back({base + count, VoiceBytesMixed(v)});
      else v.marks.push_back({v.endRing, v.bytesBefore});
    }
    KitDeviceLock();
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t at = (base + i) % r.capacity;
      r.frames[2 * at] = Saturate(gKit.accum[2 * i]);
      r.frames[2 * at + 1] = Saturate(gKit.accum[2 * i + 1]);
    }
    r.mixed = base + count;
    KitDeviceUnlock();
  }
  gKit.mixing = false;
}

void ResetVoice(Voice& v) { v = Voice{}; }
}  // namespace

// ================================================================= timer services

int sosTIMERInitSystem(uint16_t, uint16_t) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::TIMERInitSystem)) return e;
  gTimerUp = true;
  return kSosNoError;
}

int sosTIMERUnInitSystem(uint16_t) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::TIMERUnInitSystem)) return e;
  for (auto& e : gEvents) e.used = false;
  gTimerUp = false;
  return kSosNoError;
}

int sosTIMERRegisterEvent(uint16_t rate, SosTimerRoutine routine, int32_t* handle) {
  SosTimerPump();
  if (gRegisterFails) return kSosNoFreeEvent;
  if (int e = InjectedFailure(SosCall::TIMERRegisterEvent)) return e;
  if (rate == 0 || !routine || !handle) return kSosInvalidParameter;
  for (int i = 0; i < kMaxEvents; ++i) {
    if (!gEvents[i].used) {
      gEvents[i] = {true, rate, routine, ClockNowNs(), 0};
      *handle = i;
      return kSosNoError;
    }
  }
  return kSosNoFreeEvent;
}

int sosTIMERRemoveEvent(int32_t handle) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::TIMERRemoveEvent)) return e;
  if (handle < 0 || handle >= kMaxEvents || !gEvents[handle].used) return kSosInvalidHandle;
  gEvents[handle].used = false;
  return kSosNoError;
}

void sosTIMERHandler() { SosTimerPump(); }

void SosTimerPump() {
  if (gPumping) return;
  gPumping = true;
  uint64_t now = ClockNowNs();
  for (auto& e : gEvents) {
    if (!e.used) continue;
    unsigned __int128 due = (unsigned __int128)(now - e.startNs) * e.rate / 1000000000u;
    uint64_t owed = uint64_t(due) - e.calls;
    if (owed > kMaxCatchUp) {
      e.calls += owed - kMaxCatchUp;
      owed = kMaxCatchUp;
    }
    for (uint64_t i = 0; i < owed && e.used; ++i) {
      ++e.calls;
      e.routine();
    }
  }
  gPumping = false;
}

// ================================================================= digital system

int sosDIGIInitSystem(const char* directory, uint32_t) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::DIGIInitSystem)) return e;
  if (!DirectoryHolds(directory, kDriverFile)) return kSosDriverFileMissing;
  gKit.systemUp = true;
  return kSosNoError;
}

int sosDIGIUnInitSystem() {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::DIGIUnInitSystem)) return e;
  if (gKit.running) sosDIGIUnInitDriver(kDriverHandle, 1, 1);
  gKit.systemUp = false;
  return kSosNoError;
}

int sosDIGIInitDriver(uint32_t deviceId, SosHardware* hardware, SosInitDriver* init,
                      int32_t* handle) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::DIGIInitDriver)) return e;
  if (!hardware || !init || !handle) return kSosInvalidParameter;
  if (!gKit.systemUp) return kSosNotInitialized;
  if (gKit.running) return kSosAlreadyInitialized;
  SosCapabilities caps;
  if (deviceId == 0 || !CapsOf(deviceId, &caps)) return kSosDriverNotFound;

  uint32_t frames = std::max(init->wBufferSize / 4, kMinRingFrames);
  gKit.ringFrames.assign(size_t(frames) * 2, 0);
  gKit.ring = KitRing{gKit.ringFrames.data(), frames, 0, 0};
  gKit.sdl = PlatformBackend() == Backend::Sdl;
  if (gKit.sdl && !KitDeviceOpen(&gKit.ring)) return kSosDeviceNotResponding;
  for (Voice& v : gKit.voices) ResetVoice(v);
  gKit.deviceId = deviceId;
  gKit.startNs = ClockNowNs();
  gKit.deviceFrames = 0;
  gKit.lastSeenConsumed = 0;
  gKit.lastMoveNs = gKit.startNs;
  gKit.running = true;
  init->lpFillHandler = KitFill;
  *handle = kDriverHandle;
  return kSosNoError;
}

int sosDIGIUnInitDriver(int32_t handle, uint32_t, uint32_t) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::DIGIUnInitDriver)) return e;
  if (!gKit.running || handle != kDriverHandle) return kSosInvalidHandle;
  if (gKit.sdl) KitDeviceClose();
  gKit.running = false;
  for (Voice& v : gKit.voices) ResetVoice(v);
  return kSosNoError;
}

int sosDIGIGetDeviceCaps(int32_t handle, SosCapabilities* caps) {
  SosTimerPump();
  if (!gKit.running || handle != kDriverHandle) return kSosInvalidHandle;
  if (!caps) return kSosInvalidParameter;
  CapsOf(gKit.deviceId, caps);
  return kSosNoError;
}

// ================================================================= samples

int32_t sosDIGIStartSample(int32_t handle, SosStartSample* sample) {
  SosTimerPump();
  if (!gKit.running || handle != kDriverHandle || !sample) return -1;
  if (InjectedFailure(SosCall::DIGIStartSample)) return -1;
  for (int h = 0; h < kSosVoiceCount; ++h) {
    Voice& v = gKit.voices[h];
    if (v.active) continue;
    ResetVoice(v);
    v.active = true;
    v.chunk = *sample;
    TakeSettings(v, *sample);
    return h;
  }
  return -1;
}

int sosDIGIContinueSample(int32_t handle, int32_t sample, SosStartSample* next) {
  SosTimerPump();
  if (!ValidSample(handle, sample) || !next) return kSosInvalidHandle;
  Voice& v = gKit.voices[sample];
  if (!v.active) return kSosInvalidHandle;
  v.next = *next;
  v.hasNext = true;
  return kSosNoError;
}

int sosDIGIStopSample(int32_t handle, int32_t sample) {
  SosTimerPump();
  if (!ValidSample(handle, sample)) return kSosInvalidHandle;
  Voice& v = gKit.voices[sample];
  if (!v.active) return kSosInvalidHandle;
  v.active = false;
  v.endRing = gKit.ring.mixed;
  return kSosNoError;
}

int sosDIGISampleDone(int32_t handle, int32_t sample) {
  ClockSleepNs(kPollStepNs);
  SosTimerPump();
  if (!ValidSample(handle, sample)) return 1;
  const Voice& v = gKit.voices[sample];
  if (v.active) return 0;
  return ConsumedNow() >= v.endRing ? 1 : 0;
}

int sosDIGISetSampleVolume(int32_t handle, int32_t sample, uint32_t volume) {
  SosTimerPump();
  if (!ValidSample(handle, sample)) return kSosInvalidHandle;
  gKit.voices[sample].volume = std::min(volume, kFullVolume);
  return kSosNoError;
}

int sosDIGISetPanLocation(int32_t handle, int32_t sample, uint32_t pan) {
  SosTimerPump();
  if (!ValidSample(handle, sample)) return kSosInvalidHandle;
  gKit.voices[sample].pan = std::min(pan, kPanRight);
  return kSosNoError;
}

int sosDIGISetPitch(int32_t handle, int32_t sample, uint32_t step) {
  SosTimerPump();
  if (!ValidSample(handle, sample)) return kSosInvalidHandle;
  gKit.voices[sample].step = step;
  return kSosNoError;
}

int sosDIGISetChannel(int32_t handle, int32_t sample, uint32_t channel) {
  SosTimerPump();
  if (!ValidSample(handle, sample)) return kSosInvalidHandle;
  gKit.voices[sample].channel = channel;
  return kSosNoError;
}

uint32_t KitSamplePlayed(int32_t handle, int32_t sample) {
  ClockSleepNs(kPollStepNs);
  SosTimerPump();
  if (!ValidSample(handle, sample)) return 0;
  Voice& v = gKit.voices[sample];
  uint64_t consumed = ConsumedNow();
  // Between two marks the count grows evenly with the frames played.
  DropPassedMarks(v, consumed);
  if (v.marks.empty()) return 0;
  if (v.marks.size() == 1 || consumed <= v.marks[0].ring) return uint32_t(v.marks[0].bytes);
  const PlayMark& a = v.marks[0];
  const PlayMark& b = v.marks[1];
  uint64_t span = b.ring - a.ring;
  uint64_t part = span ? (b.bytes - a.bytes) * (consumed - a.ring) / span : 0;
  return uint32_t(a.bytes + part);
}

// ================================================================= detection

int sosDIGIDetectInit(const char* directory) {
  SosTimerPump();
  if (int e = InjectedFailure(SosCall::DetectInit)) return e;
  if (!DirectoryHolds(directory, kDetectFile)) return kSosDetectFileMissing;
  gDetectUp = true;
  gDetectNext = 0;
  gDetectFound = -1;
  return kSosNoError;
}

int sosDIGIDetectUnInit() {
  SosTimerPump();
  if (!gDetectUp) return kSosNotInitialized;
  gDetectUp = false;
  return kSosNoError;
}

int sosDIGIDetectFindFirst(SosCapabilities* caps, uint32_t* word) {
  SosTimerPump();
  if (!gDetectUp) return kSosNotInitialized;
  if (int e = InjectedFailure(SosCall::DetectFindFirst)) return e;
  if (!caps) return kSosInvalidParameter;
  return DetectAt(0, caps, word);
}

int sosDIGIDetectFindNext(SosCapabilities* caps, uint32_t* word) {
  SosTimerPump();
  if (!gDetectUp) return kSosNotInitialized;
  if (int e = InjectedFailure(SosCall::DetectFindNext)) return e;
  if (!caps) return kSosInvalidParameter;
  return DetectAt(gDetectNext, caps, word);
}

int sosDIGIDetectGetSettings(SosHardware* hardware) {
  SosTimerPump();
  if (!gDetectUp) return kSosNotInitialized;
  if (int e = InjectedFailure(SosCall::DetectGetSettings)) return e;
  if (!hardware) return kSosInvalidParameter;
  if (gDetectFound < 0 || gDetectFound >= int(gDevices.size())) return kSosDriverNotFound;
  *hardware = gDevices[size_t(gDetectFound)].settings;
  return kSosNoError;
}

int sosDIGIDetectGetCaps(uint32_t deviceId, SosCapabilities* caps) {
  SosTimerPump();
  if (!gDetectUp) return kSosNotInitialized;
  if (int e = InjectedFailure(SosCall::DetectGetCaps)) return e;
  if (!caps) return kSosInvalidParameter;
  if (!CapsOf(deviceId, caps)) return kSosDriverNotFound;
  caps->wDeviceID = deviceId;
  return kSosNoError;
}

const char* sosGetErrorString(int code) {
  static const char* const kTexts[] = {
      "No Error",
      "Unknown Error",
      "Invalid Parameter",
      "System Not Initialized",
      "Already Initialized",
      "Invalid Handle",
      "No Free Timer Event",
      "Driver Not Found",
      "Device Not Responding",
      "Driver File Not Found",
      "Detection File Not Found",
  };
  if (code < 0 || code >= int(sizeof(kTexts) / sizeof(kTexts[0]))) return "Unknown Error";
  return kTexts[code];
}

// ================================================================= test controls

void SosTimerSetRegisterFails(bool fail) { gRegisterFails = fail; }

void SosTestFailCall(SosCall call, int code, int skip, int times) {
  if (call >= SosCall::Count) return;
  gFailures[int(call)] = CallFailure{code, skip, times};
}

void SosTestSetDevices(const std::vector<SosTestDevice>& devices) { gDevices = devices; }

void SosTestSetCaps(uint32_t deviceId, const SosCapabilities& caps) {
  StoredCaps& s = gCapsOverride[deviceId];
  s.caps = caps;
  CopyList(caps.lpPortList, s.ports);
  CopyList(caps.lpIRQList, s.irqs);
  CopyList(caps.lpDMAList, s.dmas);
  s.caps.lpPortList = s.ports;
  s.caps.lpIRQList = s.irqs;
  s.caps.lpDMAList = s.dmas;
}

void SosCaptureOutput(bool on) {
  gKit.capture = on;
  if (!on) gKit.captured.clear();
}

std::vector<int16_t> SosTakeCapturedOutput() {
  if (gKit.running) ConsumedNow();
  std::vector<int16_t> out;
  out.swap(gKit.captured);
  return out;
}

void SosTestReset() {
  for (CallFailure& f : gFailures) f = CallFailure{};
  gRegisterFails = false;
  gDevices = kDefaultDevices;
  gCapsOverride.clear();
  gKit.capture = false;
  gKit.captured.clear();
}
