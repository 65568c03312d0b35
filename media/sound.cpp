// The sound layer.
//
// Start-up reads the card's settings, finds the driver file, starts the kit's digital and
// timer systems and the driver, and registers the driver's fill handler (40 a second) and
// SndTick (100 a second), which then drives the time base.
//
// A channel's block holds six start records and six buffers. The ring's handshake is the
// record's dwSampleSize: the main loop (SndRefill) fills a buffer only while its size is 0
// and then stores the decoded size; the sample callback zeroes the size of the buffer the
// driver has finished and hands the next full one over. Each buffer takes 16384 delta codes
// into its upper half and decodes them in place into 16-bit samples from its start.
#include "media/sound.h"

#include <cstring>
#include <string>

#include "engine/datalib.h"
#include "engine/frame_step.h"
#include "engine/handle_file.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/startup.h"
#include "engine/stream.h"
#include "engine/timebase.h"
#include "media/delta_table.h"
#include "media/movie_audio.h"
#include "platform/clock.h"

int32_t SndTickEvent = -1;
int32_t SndDriverHandle = -1;
int32_t SndFillEvent = -1;
SosHardware SndHardware{};
SosCapabilities SndCaps{};
int32_t SndStereoReverse = 0;

SoundChannel* SndChannelList = nullptr;
SoundChannel* SndHandleTable[kSndHandleCount] = {};

namespace {
constexpr uint16_t kSndTickRate = 100;
constexpr uint16_t kFillRate = 40;
constexpr uint16_t kTimerRateWord = 0xFF00;
constexpr uint32_t kDriverBufferSize = 0x4000;
constexpr uint32_t kDriverParam = 19;
constexpr char kConfigFile[] = "tarvelon.cfg";
constexpr char kDriverFile[] = "HMIDRV.386";
constexpr char kCurrentDir[] = ".\\";
constexpr int32_t kConfigBytes = 1023;
constexpr int32_t kMinRamForSound = 150000;
constexpr int32_t kMaxSlowFrames = 5;
constexpr int32_t kFadeAllMs = 2000;
constexpr uint32_t kMaxFadeStep = 10;
constexpr uint32_t kPanRight = 0x10000;
constexpr uint32_t kUnitStep = 0x10000;
constexpr int32_t kSoundTag = 0;
constexpr uint64_t kShutdownNapNs = 1000000;
constexpr int32_t kRecordBytes = int32_t(sizeof(SosStartSample));
constexpr int32_t kBlockBytes = kSndBufferCount * (kRecordBytes + kSndBufferBytes);

// The tick state, locked as one region while the layer runs.
struct TickState {
  uint32_t marker;
};
TickState gTickMarker{};

// The five configuration keys, in the order they are tried.
constexpr const char* kConfigKeys[] = {"DigiDeviceID", "DigiPort", "DigiIrq", "DigiDma",
                                       "StereoReverse"};
constexpr int kConfigKeyCount = 5;

// A byte that belongs to a line: from 32 up, below 0x80 (a tab ends a line).
bool IsLineByte(uint8_t b) { return b >= 0x20 && b < 0x80; }

bool IsHexDigit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  return ch - 'A' + 10;
}

// Reads a value from text[p, end): "0x" and hexadecimal digits, else a decimal number with
// leading blanks and a sign; false when neither reads. Nothing past `end` is looked at.
bool ReadConfigValue(const char* text, size_t p, size_t end, int32_t* value) {
  if (p + 2 < end && text[p] == '0' && text[p + 1] == 'x' && IsHexDigit(text[p + 2])) {
    uint32_t v = 0;
    for (size_t i = p + 2; i < end && IsHexDigit(text[i]); ++i) v = v * 16 + uint32_t(HexValue(text[i]));
    *value = int32_t(v);
    return true;
  }
  size_t i = p;
  while (i < end && text[i] == ' ') ++i;
  bool negative = false;
  if (i < end && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  if (i >= end || text[i] < '0' || text[i] > '9') return false;
  uint32_t v = 0;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + uint32_t(text[i] - '0');
  *value = negative ? int32_t(0u - v) : int32_t(v);
  return true;
}

bool IsStereo(const SoundChannel* c) { return c->mode == kSndModeStereo; }

uint8_t* BufferOf(SoundChannel* c, int i) {
  return c->block + kSndBufferCount * kRecordBytes + i * kSndBufferBytes;
}

// Closes the channel's file, frees its block and the record.
void DestroyChannel(SoundChannel* c) {
  if (c->file) SndFileClose(c->file);
  if (c->block) {
    for (int i = 0; i < kSndBufferCount; ++i) SndRecord(c, i)->lpSamplePtr = nullptr;
    UnlockRegion(c->block, uint32_t(kBlockBytes));
    MemFree(c->block);
  }
  delete c;
}

}  // namespace

int32_t SndDecodeCodes(SoundChannel* c, uint8_t* out, const uint8_t* in, int32_t codes) {
  auto put = [&](int32_t index, int16_t v) {
    out[2 * index] = uint8_t(uint16_t(v) & 0xFF);
    out[2 * index + 1] = uint8_t(uint16_t(v) >> 8);
  };
  if (IsStereo(c)) {
    int32_t pairs = codes / 2;
    for (int32_t i = 0; i < pairs; ++i) {
      uint8_t l = in[2 * i], r = in[2 * i + 1];
      c->leftValue = SndDeltaStep(c->leftValue, l);
      c->rightValue = SndDeltaStep(c->rightValue, r);
      put(2 * i, c->leftValue);
      put(2 * i + 1, c->rightValue);
    }
    return pairs * 4;
  }
  for (int32_t i = 0; i < codes; ++i) {
    c->leftValue = SndDeltaStep(c->leftValue, in[i]);
    put(i, c->leftValue);
  }
  return codes * 2;
}

// ================================================================= start and stop

void SndTick() { SndTicks = SndTicks + 1; }

bool SndIsOn() { return SndDriverHandle != -1 && SndFillEvent != -1; }

int SndReadConfig(const char* fileName) {
  int fd = FileOpen(fileName, kFileRead);
  if (fd < 0) return 1;
  char text[kConfigBytes + 1];
  int32_t got = FileRead(fd, text, kConfigBytes);
  FileClose(fd);
  if (got < 0) got = 0;
  text[got] = 0;
  size_t end = std::strlen(text);

  int32_t values[kConfigKeyCount] = {-1, -1, -1, -1, -1};
  size_t p = 0;
  while (p < end) {
    size_t lineEnd = p;
    while (lineEnd < end && IsLineByte(uint8_t(text[lineEnd]))) ++lineEnd;
    for (int k = 0; k < kConfigKeyCount; ++k) {
      size_t len = std::strlen(kConfigKeys[k]);
      if (p + len > lineEnd || std::strncmp(text + p, kConfigKeys[k], len) != 0) continue;
      p += len;
      // The character after the key (meant to be "="); never past the end of the text.
      if (p < end) ++p;
      // A value that does not read leaves the one an earlier line gave (the setup program's
      // own line stays good whatever a hand-written line after it holds).
      if (p <= lineEnd) ReadConfigValue(text, p, lineEnd, &values[k]);
    }
    p = lineEnd;
    while (p < end && !IsLineByte(uint8_t(text[p]))) ++p;
  }
  SndCaps.wDeviceID = uint32_t(values[0]);
  SndHardware.wPort = uint32_t(values[1]);
  SndHardware.wIRQ = uint32_t(values[2]);
  SndHardware.wDMA = uint32_t(values[3]);
  SndStereoReverse = values[4];
  return 0;
}

int SndLoadDriver() {
  std::string dir;
  if (FileExists((std::string(kCurrentDir) + kDriverFile).c_str())) {
    dir = kCurrentDir;
  } else if (FileExists((DataPath + kDriverFile).c_str())) {
    dir = DataPath;
  } else {
    ConsolePrintf("No Sound Drivers Found ... ");
    return 1;
  }
  if (sosDIGIInitSystem(dir.c_str(), 0) != 0) return 1;
  if (sosTIMERInitSystem(kTimerRateWord, 0) != 0) return 2;

  SndDriverHandle = -1;
  SndFillEvent = -1;
  if (SndCaps.wDeviceID != 0) {
    SosInitDriver init{};
    init.wBufferSize = kDriverBufferSize;
    init.wAllocateBuffer = 1;
    init.wSampleRate = kSosOutputRate;
    init.wParam = kDriverParam;
    init.wTimerID = 0;
    int32_t handle = -1;
    if (sosDIGIInitDriver(SndCaps.wDeviceID, &SndHardware, &init, &handle) == 0) {
      SndDriverHandle = handle;
      if (sosTIMERRegisterEvent(kFillRate, init.lpFillHandler, &SndFillEvent) != 0)
        SndFillEvent = -1;
    }
  }

  if (sosTIMERRegisterEvent(kSndTickRate, SndTick, &SndTickEvent) != 0) {
    SndTickEvent = -1;
    return 5;
  }
  // Switch the time base to the tick without a jump.
  Now();
  SndTickRate = kSndTickRate;
  ClearNowLastSource();
  Now();
  return 0;
}

int SndUnloadDriver() {
  if (SndFillEvent != -1) {
    if (sosTIMERRemoveEvent(SndFillEvent) != 0) return 1;
    SndFillEvent = -1;
  }
  if (SndTickEvent != -1) {
    if (sosTIMERRemoveEvent(SndTickEvent) != 0) return 1;
    SndTickEvent = -1;
  }
  if (SndTickRate != 0) {
    Now();
    SndTickRate = 0;
    ClearNowLastSource();
  }
  if (sosTIMERUnInitSystem(0) != 0) return 2;
  if (SndDriverHandle != -1) {
    if (sosDIGIUnInitDriver(SndDriverHandle, 1, 1) != 0) return 3;
    SndDriverHandle = -1;
  }
  if (sosDIGIUnInitSystem() != 0) return 4;
  return 0;
}

int SndInit() {
  LockRegion(&gTickMarker, sizeof gTickMarker);
  LockRegion(const_cast<uint32_t*>(&SndTicks), sizeof SndTicks);
  SndDriverHandle = -1;
  SndFillEvent = -1;
  SndCaps.wDeviceID = 0;
  SndReadConfig(kConfigFile);
  SndLoadDriver();
  SetMovieSoundDriver(SndDriverHandle);
  return SndDriverHandle == -1 ? 1 : 0;
}

int SndShutdown() {
  SndFadeAll();
  uint32_t deadline = BiosTicks() + 3 * BiosTicksPerSecond();
  while (SndChannelList) {
    if (BiosTicks() >= deadline) break;
    SndUpdate();
    if (SndChannelList) ClockSleepNs(kShutdownNapNs);
  }
  // What did not fade out in time (a channel already silent has nothing to fade) goes with the
  // driver, so that the next start finds no channel of this one.
  while (SoundChannel* c = SndChannelList) {
    SndStop(c);
    SndChannelList = c->next;
    DestroyChannel(c);
  }
  // The movie player forgets the driver with it: a movie after the shutdown plays silent.
  ClearMovieSoundDriver();
  int result = SndUnloadDriver();
  UnlockRegion(const_cast<uint32_t*>(&SndTicks), sizeof SndTicks);
  UnlockRegion(&gTickMarker, sizeof gTickMarker);
  return result;
}

// ================================================================= channels

SosStartSample* SndRecord(SoundChannel* c, int i) {
  return reinterpret_cast<SosStartSample*>(c->block + i * kRecordBytes);
}

bool SndIsAllowed() {
  int mode = GetGameMode();
  switch (GetOption(kOptSound)) {
    case 1: return mode == 4;
    case 2: return mode == 5;
    case 3:
    case 4: return true;
    default: return false;
  }
}

int SndCountChannels() {
  int n = 0;
  for (SoundChannel* c = SndChannelList; c; c = c->next) ++n;
  return n;
}

SoundChannel* SndNewChannel() {
  if (!SndIsOn() || SndCountChannels() >= kSndMaxChannels || !SndIsAllowed() ||
      gSlowFrameCount > kMaxSlowFrames || RamAvailable() < kMinRamForSound)
    return nullptr;
  auto* block = static_cast<uint8_t*>(MemAlloc(kBlockBytes, kSoundTag));
  if (!block) return nullptr;
  LockRegion(block, uint32_t(kBlockBytes));
  auto* c = new SoundChannel{};
  c->block = block;
  c->bufferCount = kSndBufferCount;
  c->sampleHandle = -1;
  c->mode = -1;
  c->volume = kSndFullVolume;
  c->fresh = true;
  for (int i = 0; i < kSndBufferCount; ++i) {
    SosStartSample* r = SndRecord(c, i);
    *r = SosStartSample{};
    r->lpSamplePtr = BufferOf(c, i);
    r->wVolume = uint32_t(c->volume);
    r->lpCallback = SndSampleCallback;
    r->wSampleFlags = kSosFlag16Bit;
    r->dwSamplePitchAdd = kUnitStep;
    r->wSamplePanLocation = 0x8000;
  }
  c->next = SndChannelList;
  SndChannelList = c;
  SndSetMode(c, kSndModeMono);
  return c;
}

int SndSetMode(SoundChannel* c, int32_t mode) {
  if (!SndIsOn() || !c) return 1;
  if (mode == c->mode) return 0;
  c->mode = mode;
  uint32_t channel = mode == kSndModeStereo ? kSosChannelStereo : kSosChannelMono;
  for (int i = 0; i < kSndBufferCount; ++i) {
    SosStartSample* r = SndRecord(c, i);
    r->wChannel = channel;
    if (mode == kSndModeStereo) r->wSampleFlags &= ~kSosFlagPan;
  }
  if (c->sampleHandle != -1) sosDIGISetChannel(SndDriverHandle, c->sampleHandle, channel);
  return 0;
}

int SndOpen(SoundChannel* c, const char* name) {
  if (!SndIsOn() || !c || c->file) return 1;
  std::string fileName = std::string(name) + (IsStereo(c) ? ".SCP" : ".MCP");
  if (fileName.size() + 1 > size_t(kSndNameMax)) return 1;
  c->file = SndFileOpen(fileName.c_str(), kSndFileBinaryRead);
  if (!c->file) return 1;
  c->deltaCoded = 1;
  c->leftValue = 0;
  c->rightValue = 0;
  c->passRead = false;
  SndRefill(c);
  return 0;
}

int SndRefill(SoundChannel* c) {
  if (!c->block || !c->file) return 2;
  while (c->file) {
    SosStartSample* r = SndRecord(c, c->fillPosition);
    if (r->dwSampleSize != 0) break;
    uint8_t* buffer = r->lpSamplePtr;
    if (!buffer) return 3;
    int32_t got = SndFileRead(c->file, buffer + kSndCodeBytes, kSndCodeBytes);
    int32_t decoded = SndDecodeCodes(c, buffer, buffer + kSndCodeBytes, got);
    if (decoded > 0) {
      c->passRead = true;
      r->dwSampleSize = uint32_t(decoded);
      c->fillPosition = (c->fillPosition + 1) % c->bufferCount;
    }
    if (c->file->position < c->file->size) continue;
    // At the end of the file: loop, or close and let the ring drain. A pass that decoded
    // nothing ends the looping too, so an empty file cannot keep the loop busy.
    if (c->loops == 0 || !c->passRead) {
      SndFileClose(c->file);
      c->file = nullptr;
      break;
    }
    SndFileSeek(c->file, 0, 0);
    c->leftValue = 0;
    c->rightValue = 0;
    c->passRead = false;
    if (c->loops != -1) --c->loops;
  }
  return 0;
}

int SndStart(SoundChannel* c) {
  if (!c) return 1;
  c->fresh = false;
  if (!SndIsOn() || c->sampleHandle != -1) return 1;
  if (!c->block) return 2;
  SosStartSample* first = SndRecord(c, c->playPosition);
  if (first->dwSampleSize == 0) return 3;
  int32_t handle = sosDIGIStartSample(SndDriverHandle, first);
  if (handle < 0 || handle >= kSndHandleCount) return 4;
  SndHandleTable[handle] = c;
  c->sampleHandle = handle;
  return 0;
}

int SndStop(SoundChannel* c) {
  if (!SndIsOn() || !c || c->sampleHandle == -1) return 1;
  if (c->sampleHandle >= 0 && c->sampleHandle < kSndHandleCount)
    SndHandleTable[c->sampleHandle] = nullptr;
  sosDIGIStopSample(SndDriverHandle, c->sampleHandle);
  c->sampleHandle = -1;
  return 0;
}

int SndIsPlaying(const SoundChannel* c) { return c && c->sampleHandle != -1; }

int SndSetVolume(SoundChannel* c, int32_t volume) {
  if (!SndIsOn() || !c) return 1;
  c->volume = volume;
  if (c->sampleHandle != -1)
    sosDIGISetSampleVolume(SndDriverHandle, c->sampleHandle, uint32_t(volume));
  for (int i = 0; i < kSndBufferCount; ++i) {
    SosStartSample* r = SndRecord(c, i);
    r->wVolume = uint32_t(volume);
    r->wSampleFlags |= kSosFlagVolume;
  }
  return 0;
}

int32_t SndGetVolume(const SoundChannel* c) { return c->volume; }

int SndFade(SoundChannel* c, int32_t target, int32_t ms) {
  if (!c || target == c->volume) return 0;
  c->fadeTick = SndTicks;
  c->fadeTarget = target;
  int64_t span = int64_t(ms) * SndTickRate;
  int64_t rate = span != 0 ? int64_t(target - c->volume) * 1000 / span : 0;
  c->fadeRate = int32_t(rate);
  if (rate == 0) SndSetVolume(c, target);
  return 0;
}

int32_t SndFadeRate(const SoundChannel* c) { return c->fadeRate; }

int SndSetPan(SoundChannel* c, uint32_t pan) {
  if (!SndIsOn() || !c) return 1;
  if (IsStereo(c)) return 0;
  if (pan > kPanRight) pan = kPanRight;
  if (SndStereoReverse) pan = kPanRight - pan;
  if (c->sampleHandle != -1) sosDIGISetPanLocation(SndDriverHandle, c->sampleHandle, pan);
  for (int i = 0; i < kSndBufferCount; ++i) {
    SosStartSample* r = SndRecord(c, i);
    r->wSamplePanLocation = pan;
    r->wSampleFlags |= kSosFlagPan;
  }
  return 0;
}

int SndSetRate(SoundChannel* c, uint32_t step) {
  if (!SndIsOn() || !c) return 1;
  if (c->sampleHandle != -1) sosDIGISetPitch(SndDriverHandle, c->sampleHandle, step);
  for (int i = 0; i < kSndBufferCount; ++i) {
    SosStartSample* r = SndRecord(c, i);
    r->dwSamplePitchAdd = step;
    r->wSampleFlags |= kSosFlagPitch;
  }
  return 0;
}

int SndSetLoops(SoundChannel* c, int32_t loops) {
  c->loops = loops;
  return 0;
}

int32_t SndSetTag(SoundChannel* c, int32_t tag) { return c->tag = tag; }
int32_t SndGetTag(const SoundChannel* c) { return c->tag; }

void SndSampleCallback(int32_t driver, int32_t action, int32_t sample) {
  if (sample < 0 || sample >= kSndHandleCount) return;
  SoundChannel* c = SndHandleTable[sample];
  if (!c || !SndIsOn()) return;
  if (action == kSosActionChunkDone) {
    SndRecord(c, c->playPosition)->dwSampleSize = 0;
    c->playPosition = (c->playPosition + 1) % c->bufferCount;
    SosStartSample* next = SndRecord(c, c->playPosition);
    if (next->dwSampleSize != 0) sosDIGIContinueSample(driver, sample, next);
  } else if (action == kSosActionSampleDone) {
    SndHandleTable[sample] = nullptr;
    c->sampleHandle = -1;
  }
}

int SndUpdate() {
  SosTimerPump();
  SoundChannel** link = &SndChannelList;
  while (SoundChannel* c = *link) {
    if (c->sampleHandle == -1) {
      // A channel its caller is still preparing survives one update.
      if (c->fresh) {
        c->fresh = false;
        link = &c->next;
        continue;
      }
      *link = c->next;
      DestroyChannel(c);
      continue;
    }
    uint32_t now = SndTicks;
    if (c->file) SndRefill(c);
    if (c->fadeRate != 0 && now != c->fadeTick) {
      uint32_t elapsed = now - c->fadeTick;
      if (elapsed > kMaxFadeStep) elapsed = kMaxFadeStep;
      int32_t v = c->volume + c->fadeRate * int32_t(elapsed);
      c->fadeTick = now;
      int32_t target = c->fadeTarget;
      if ((v >= target && target > c->volume) || (v <= target && target < c->volume)) {
        v = target;
        c->fadeRate = 0;
        if (target == 0) SndStop(c);
      }
      SndSetVolume(c, v);
    }
    link = &c->next;
  }
  return 0;
}

int SndFadeAll() {
  for (SoundChannel* c = SndChannelList; c; c = c->next) SndFade(c, 0, kFadeAllMs);
  return 0;
}

SoundChannel* SndFindTag(int32_t tag) {
  for (SoundChannel* c = SndChannelList; c; c = c->next)
    if (c->tag == tag) return c;
  return nullptr;
}

int SndCheckAllowed() {
  if (!SndIsAllowed()) SndFadeAll();
  return 0;
}

// ================================================================= sound files

Stream* SndFileOpen(const char* name, int mode) {
  if (mode != kSndFileBinaryRead) return nullptr;
  return StreamOpen(name, "rb", StreamBufferSize, 1);
}

int32_t SndFileRead(Stream* s, void* buffer, int32_t count) {
  if (!s || count <= 0 || s->position < 0) return 0;
  int32_t left = s->size - s->position;
  if (count > left) count = left;
  if (count <= 0) return 0;
  return StreamRead(s, buffer, count, NoDebugName);
}

int32_t SndFileSeek(Stream* s, int32_t offset, int origin) {
  if (!s) return -1;
  StreamSeek(s, offset, origin);
  return s->position;
}

int SndFileClose(Stream* s) {
  if (s) StreamClose(s);
  return 0;
}
