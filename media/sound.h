// The sound layer: the "Sound" start-up row (the card's settings from "tarvelon.cfg", the
// driver, the 100-per-second tick that becomes the time base's clock) and the sound channels
// that stream the delta-coded sound files (".SCP" stereo, ".MCP" mono) through a ring of six
// buffers into the kit's driver, with volume, fades, pan, pitch, loops and a caller's tag.
//
// The layer counts as on while both the driver handle and its fill event are set; every
// channel operation refuses (1 or null) while it is off. Callers never free a channel: one
// whose sample has ended goes at the next SndUpdate, so channels are found again by tag.
#pragma once
#include <cstdint>

#include "engine/timebase.h"
#include "platform/soundkit.h"

struct Stream;

// ---- start and stop ----

extern int32_t SndTickEvent;          // the kit's event handle of SndTick; -1 when none
extern int32_t SndDriverHandle;       // -1 while no driver runs
extern int32_t SndFillEvent;          // the event handle of the driver's fill handler; -1 none
extern SosHardware SndHardware;       // port, IRQ, DMA from the configuration
extern SosCapabilities SndCaps;       // wDeviceID holds the configured device id (0: none)
extern int32_t SndStereoReverse;      // nonzero swaps left and right in every pan

void SndTick();
// The "Sound" row: 0 when a digital driver runs, 1 when none does.
int SndInit();
// Fades everything out, waits for the channels (at most 54 BIOS ticks) and unloads; returns
// the result of SndUnloadDriver.
int SndShutdown();
// Reads the five sound keys of a configuration file: 0 read, 1 the file does not open.
int SndReadConfig(const char* fileName);
// 0 done (with or without a driver); 1 no driver file or the digital system did not start;
// 2 the timer system did not start; 5 the tick event was refused.
int SndLoadDriver();
// 0 done; 1 an event was not removed; 2 the timer system, 3 the driver, 4 the digital system
// did not stop. Stops at the first failure.
int SndUnloadDriver();
bool SndIsOn();

// ---- channels ----

constexpr int kSndBufferCount = 6;
constexpr int32_t kSndBufferBytes = 32768;  // decoded 16-bit samples
constexpr int32_t kSndCodeBytes = 16384;    // delta codes read into the upper half
constexpr int kSndMaxChannels = 8;
constexpr int kSndHandleCount = 10;
constexpr int32_t kSndModeStereo = 1;
constexpr int32_t kSndModeMono = 2;
constexpr int32_t kSndFullVolume = 0x7FFF;
constexpr int kSndNameMax = 80;  // name, extension and terminating zero

struct SoundChannel {
  uint8_t* block;         // the six start records, then the six buffers; null when none
  int32_t bufferCount;    // 6
  int32_t fillPosition;   // next buffer to fill (main loop only)
  int32_t playPosition;   // buffer the driver plays (sample callback only)
  int32_t sampleHandle;   // -1 while not playing
  Stream* file;           // the open sound stream, or null
  int32_t loops;          // further passes; -1 for ever
  int32_t mode;           // kSndModeStereo or kSndModeMono
  int32_t volume;         // 0..0x7FFF
  uint32_t fadeTick;      // SndTicks at the fade's last step
  int32_t fadeRate;       // volume units a tick; 0 = no fade
  int32_t fadeTarget;
  uint16_t deltaCoded;    // set by SndOpen
  int16_t leftValue;      // running values of the decoder
  int16_t rightValue;
  int32_t tag;            // the caller's
  SoundChannel* next;     // next of SndChannelList
  bool fresh;             // created and not yet handed to SndStart
  bool passRead;          // the current pass over the file has decoded something
};

extern SoundChannel* SndChannelList;  // newest first
extern SoundChannel* SndHandleTable[kSndHandleCount];

SoundChannel* SndNewChannel();
int SndSetMode(SoundChannel* c, int32_t mode);
int SndOpen(SoundChannel* c, const char* name);
int SndStart(SoundChannel* c);
int SndStop(SoundChannel* c);
int SndIsPlaying(const SoundChannel* c);
int SndSetVolume(SoundChannel* c, int32_t volume);
int32_t SndGetVolume(const SoundChannel* c);
int SndFade(SoundChannel* c, int32_t target, int32_t ms);
int32_t SndFadeRate(const SoundChannel* c);
int SndSetPan(SoundChannel* c, uint32_t pan);
int SndSetRate(SoundChannel* c, uint32_t step);
int SndSetLoops(SoundChannel* c, int32_t loops);
int32_t SndSetTag(SoundChannel* c, int32_t tag);
int32_t SndGetTag(const SoundChannel* c);
// The start record of buffer i of a channel's block.
SosStartSample* SndRecord(SoundChannel* c, int i);
// Decodes delta codes at `in` into 16-bit samples at `out` with the channel's running values
// (stereo pairs by its mode; an odd last code of a stereo run is left). `out` may be the
// codes' offset below `in`: each code is read before its samples are written. Returns the
// decoded bytes.
int32_t SndDecodeCodes(SoundChannel* c, uint8_t* out, const uint8_t* in, int32_t codes);
// Refills the free buffers: 0, 2 no block or no file, 3 a record without a buffer.
int SndRefill(SoundChannel* c);
void SndSampleCallback(int32_t driver, int32_t action, int32_t sample);

// One step of every channel: refill, fades, and the removal of ended channels. Returns 0.
int SndUpdate();
// Fades every live channel to silence over 2000 ms.
int SndFadeAll();
SoundChannel* SndFindTag(int32_t tag);
int SndCountChannels();
// Whether new sounds may start now, from the option "Sound" and the screen mode.
bool SndIsAllowed();
// Fades every channel out when the option "Sound" does not allow sound in the current screen
// mode; called after the option changes.
int SndCheckAllowed();

// Sound files over the engine's streams, in the manner of plain file handles. Only mode 512
// (reading without text translation) opens; the read never passes the end.
constexpr int kSndFileBinaryRead = 512;
Stream* SndFileOpen(const char* name, int mode);
int32_t SndFileRead(Stream* s, void* buffer, int32_t count);
int32_t SndFileSeek(Stream* s, int32_t offset, int origin);
int SndFileClose(Stream* s);
