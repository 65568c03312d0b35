// The ".mve" movie player: a self-contained library with a small callback interface. The
// application supplies memory, file reading and a poll routine, names the sound driver
// (media/movie_audio.h) and calls PlayMovie. A file is a 26-byte header followed by chunks
// {16-bit length, 16-bit type}, each a run of records {16-bit length, opcode, version}; the
// player reads one chunk at a time together with the header of the chunk after it, so the
// last chunk is followed by a 4-byte chunk header. Every length read from the file is checked
// against its chunk before use: a record that does not fit ends the movie as an invalid file.
#pragma once
#include <cstdint>

// Signature, header size, version and check word of the file header.
inline constexpr char kMovieSignature[] = "Ostravine MVE File\x1A";
constexpr uint16_t kMovieHeaderSize = 26;
constexpr uint16_t kMovieVersion = 0x0100;
constexpr uint16_t kMovieCheck = 0x1233 - kMovieVersion;

// Opcodes of the records.
enum MovieOpcode : uint8_t {
  kMovEnd = 0,
  kMovEndChunk = 1,
  kMovTimer = 2,
  kMovAudioBuffers = 3,
  kMovAudioStep = 4,
  kMovVideoBuffers = 5,
  kMovOffsetFrame = 6,
  kMovShowFrame = 7,
  kMovAudioData = 8,
  kMovAudioSilence = 9,
  kMovScreenMode = 10,
  kMovGradient = 11,
  kMovPalette = 12,
  kMovPackedPalette = 13,
  kMovChangeMap = 14,
  kMovOpcodeMap = 15,
  kMovChangedOffsetFrame = 16,
  kMovBlockFrame = 17,
};

// Result codes of PlayMovie and StepMovie.
constexpr int kMovieAborted = 1;
constexpr int kMovieDone = 0;
constexpr int kMovieEnded = -1;
constexpr int kMovieIoError = -2;
constexpr int kMovieTimerError = -3;
constexpr int kMovieSoundError = -4;
constexpr int kMovieVideoError = -5;
constexpr int kMovieTooSmall = -6;
constexpr int kMovieModeError = -7;
constexpr int kMovieInvalid = -8;
constexpr int kMovieColourMode = -9;
constexpr int kMovieNotPrepared = -10;

using MovieAllocFn = void* (*)(uint32_t size);
using MovieFreeFn = void (*)(void* p);
// Reads exactly `count` bytes: 1 when it did, else 0.
using MovieReadFn = int (*)(int32_t file, void* buffer, uint32_t count);
// Between frames: -1 pause, 0 go on, anything else ends the movie with that code.
using MoviePollFn = int (*)();

// A growable buffer of the player.
struct MovieBuffer {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  bool owned = false;
  bool locked = false;
};

void SetMovieMemory(MovieAllocFn alloc, MovieFreeFn free);
void SetMovieReader(MovieReadFn read);
void SetMoviePoll(MoviePollFn poll);

int PrepMovie(int32_t file, int32_t x, int32_t y, int32_t track);
int StepMovie();
int PlayMovie(int32_t file, int32_t x, int32_t y, int32_t track);
void StopMovie();
int PauseMovie();
void FreeMovieBuffers();
const char* MovieErrorText(int code);
void GetMovieFrameCounts(uint32_t* shown, uint32_t* dropped);

// Optional settings.
void SetMovieIOBuffer(void* p, uint32_t size);
void FreeMovieIOBuffer();
void SetMovieVideoMemory(void* p1, void* p2, uint32_t size);
void SetMovieScreenFlags(uint32_t flags);  // 0, 1, 2, 5 or 6; other values are ignored
uint32_t MovieScreenFlags();
void SetMovieStretch(uint32_t divisor);  // 3 for a 3:4 stretch, else 4
uint32_t MovieStretch();
void SetMoviePages(uint32_t line0, uint32_t line1, uint32_t page);
void GetMoviePages(uint32_t* current, uint32_t* other);
void SetMovieAutoPages(int on);
void OpenMovieLog();

// The largest buffer the player asks for: a larger need ends the movie with its own code.
constexpr uint64_t kMovieMaxBuffer = 6000000;

// Growable buffers, shared with the audio and video parts of the player.
uint8_t* GrowMovieBuffer(MovieBuffer* b, uint32_t n);
void FreeMovieBuffer(MovieBuffer* b);
void SetMovieBufferLock(MovieBuffer* b, bool lock);

// The frame clock: timer ticks (1,193,182 a second) of timer channel 2, folded in by a kit
// timer event at 119 a second. MovieClock is negative while a frame period runs.
constexpr uint32_t kMovieTimerRate = 1193182;
constexpr uint32_t kMovieClockEventRate = 119;
// The longest frame period a movie may ask for (one second).
constexpr int64_t kMovieMaxPeriod = kMovieTimerRate;
extern int32_t MovieClock;
extern int32_t MovieFrameTicks;
bool MovieClockRuns();
int32_t ReadMovieClock();
// Spins until the clock reaches `w`; returns how far past `w` it went.
int32_t WaitMovieClock(int32_t w);
void SetMovieClock(int32_t v);
// Waits for the end of the running frame period and starts the next one.
void FinishMovieFrame();
// Opcode 2: the frame period in timer ticks (negative), as the file's numbers give it.
int32_t MovieFramePeriod(uint32_t microseconds, uint32_t ticks);

// Screen-mode memory shared with the mode code: the last code set by opcode 10 and the flag
// that lets the movie choose a mode.
extern int16_t gMovieModeCode;
extern bool gMovieMayChooseMode;

// The late mark of the audio step and the drop note of the show step.
extern bool gMovieFrameLate;
extern bool gMovieDroppedLast;
