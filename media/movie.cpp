// The movie player's driver: file header, chunks, the record dispatch, the frame clock and the
// growable buffers.
#include "media/movie.h"

#include <cstdio>
#include <cstring>

#include "media/movie_audio.h"
#include "media/movie_blit.h"
#include "media/movie_decoders.h"
#include "media/movie_screen.h"
#include "media/movie_video.h"
#include "platform/ports.h"
#include "platform/soundkit.h"

// Counts of timer channel 2 relative to the next frame's deadline: MovieFrameTicks is negative,
// and a frame is due when the clock reaches 0.
int32_t MovieClock = 0;
int32_t MovieFrameTicks = 0;
int16_t gMovieModeCode = 0;
// While false, screen-mode records are ignored.
bool gMovieMayChooseMode = true;
// When set, a frame record with no palette change is counted as dropped instead of drawn.
bool gMovieFrameLate = false;
bool gMovieDroppedLast = false;

namespace {

// The one player state; only one movie plays at a time.
struct Player {
  bool prepared = false;
  bool paused = false;
  // Points into io, so it is invalid after the next read; the change and opcode maps point into it
  // too.
  uint8_t* chunk = nullptr;  // data of the current chunk
  uint32_t chunkLen = 0;
  uint32_t next = 0;         // offset of the next record
  // Its low 16 bits are the next chunk's length.
  uint32_t nextHeader = 0;   // header of the chunk after this one
  int32_t file = 0;
  int32_t x = -1, y = -1;
  uint32_t trackMask = 1;
  uint32_t shown = 0, dropped = 0;
  MovieBytes changeMap{nullptr, 0};
  MovieBytes opcodeMap{nullptr, 0};
  MovieAllocFn alloc = nullptr;
  MovieFreeFn free = nullptr;
  MovieReadFn read = nullptr;
  MoviePollFn poll = nullptr;
  MovieBuffer io;
  uint32_t screenFlags = 0;
  uint32_t stretch = 4;
  bool autoPages = false;
  // Frame clock.
  uint16_t lastCount = 0xFFFF;
  // -1 while no frame clock runs; the clock functions then return at once.
  int32_t timerEvent = -1;
} P;

// Little-endian reads.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; }

// ---- frame clock on timer channel 2 ----

uint16_t ReadChannel2() {
  // Latches channel 2's count so that the two byte reads (low, then high) belong together.
  PortOut(kPortTimerCommand, 0x80);  // latch channel 2
  uint8_t lo = PortIn(kPortTimerChannel2);
  uint8_t hi = PortIn(kPortTimerChannel2);
  return uint16_t(lo | hi << 8);
}

void ClockRoutine() {
  uint16_t count = ReadChannel2();
  // The channel counts down, so elapsed counts are last minus now, wrapping at 16 bits. Example:
  // last 5, now 0xFFF0, gives 21.
  MovieClock += int32_t(uint16_t(P.lastCount - count));
  P.lastCount = count;
}

void StartChannel2() {
  // Every read of the count runs the kit's timer, so its events run while the player waits.
  PortSetCountReadHook(SosTimerPump);
  uint8_t ctl = PortIn(kPortSystemControl);
  // Enables the channel's gate (bit 0) and clears bit 1, then programs channel 2 with a reload of
  // 0 so that the count runs through the full 16 bits.
  PortOut(kPortSystemControl, uint8_t((ctl | 1) & ~2));
  PortOut(kPortTimerCommand, 0xB4);
  PortOut(kPortTimerChannel2, 0);
  PortOut(kPortTimerChannel2, 0);
  PortOut(kPortSystemControl, uint8_t(PortIn(kPortSystemControl) | 1));
  P.lastCount = 0xFFFF;
}

void EndMovie() {
  // Runs before the event is removed; with no event, FinishMovieFrame would return at once instead
  // of waiting out the frame.
  FinishMovieFrame();
  if (P.timerEvent != -1) {
    sosTIMERRemoveEvent(P.timerEvent);
    P.timerEvent = -1;
  }
  StopMovieSample();
  P.prepared = false;
}

// ---- reading ----

uint8_t* ReadMovieBytes(uint32_t n) {
  // Every read reuses the same io buffer, so the previous chunk's data is overwritten.
  uint8_t* p = GrowMovieBuffer(&P.io, n);
  if (!p || !P.read) return nullptr;
  // The reader must return 1 on success.
  if (P.read(P.file, p, n) != 1) return nullptr;
  return p;
}

int ReadNextMovieChunk() {
  uint32_t len = P.nextHeader & 0xFFFF;
  // A chunk is read together with the next chunk's 4-byte header. Example: header 0x00030120 gives
  // length 288, so 292 bytes are read and the next header is at offset 288.
  uint8_t* p = ReadMovieBytes(len + 4);
  if (!p) return kMovieIoError;
  P.chunk = p;
  P.chunkLen = len;
  P.next = 0;
  P.nextHeader = U32(p + len);
  // The maps pointed into the old chunk.
  P.changeMap = {nullptr, 0};
  P.opcodeMap = {nullptr, 0};
  return 0;
}

// The fit test after opcode 5.
int FitTest() {
  // The frame width on screen, rounded down to a multiple of 16. Example: 320 row bytes give 320
  // at stretch 4 and 1280 / 3 = 426, rounded to 416, at stretch 3. Negative positions count as 0.
  uint32_t width = ((MovieVideo.RowBytes * 4 / P.stretch) & ~15u);
  if (MovieVideo.HiColour) width /= 2;
  int64_t x = P.x < 0 ? 0 : P.x;
  int64_t y = P.y < 0 ? 0 : P.y;
  if (width + x > MovieScreen.Width) return kMovieTooSmall;
  if (y + MovieVideo.BufferLines > MovieScreen.Height) return kMovieTooSmall;
  if (MovieVideo.HiColour && !MovieScreen.HiColourScreen) return kMovieTooSmall;
  return 0;
}

int ScreenModeRecord(const uint8_t* d, uint32_t len) {
  if (len < 6) return kMovieInvalid;
  if (!gMovieMayChooseMode) return 0;
  int32_t code = int16_t(U16(d + 4));
  // With screen flags set but bit 2 clear, 0x8000 flips the mode code's top bit.
  if (P.screenFlags != 0 && !(P.screenFlags & 4)) code += 0x8000;
  int16_t code16 = int16_t(code);
  // The mode is set only when it changes; auto pages then puts page 1 at the full screen height.
  if (code16 != gMovieModeCode) {
    if (!SetMovieScreenMode(code16)) return kMovieModeError;
    if (P.autoPages) SetMoviePages(0, MovieScreen.FullHeight, 0);
  }
  gMovieModeCode = code16;
  gMovieMayChooseMode = true;
  return 0;
}

// The region header of a video-data record: column, row, width, height and the flags byte.
struct FrameHeader {
  uint32_t left, top, width, height;
  bool swap;
};
bool ReadFrameHeader(const uint8_t* d, uint32_t len, FrameHeader* h) {
  if (len < 14) return false;
  *h = {U16(d + 4), U16(d + 6), U16(d + 8), U16(d + 10), (d[12] & 1) != 0};
  return true;
}

int ShowFrameRecord(const uint8_t* d, uint32_t len, uint8_t version) {
  if (len < 4 || (version >= 1 && len < 6)) return kMovieInvalid;
  uint32_t first = U16(d), count = U16(d + 2);
  uint32_t flags = version >= 1 ? U16(d + 4) : 0;
  // Paging is on when page 1's line is nonzero.
  bool paging = gMoviePageLine[1] != 0;
  bool palette = !MovieScreen.HiColourScreen;
  ++P.shown;
  if (!paging && count != 0) {
    // Without paging, a palette change is blacked out before the whole frame is drawn and uploaded
    // after it (below), so the new colours appear with the finished frame. With a change map, the
    // colours go up before the changed blocks are shown.
    if (!P.changeMap.data) BlackOutMoviePalette(first, count);
    else if (palette) UploadMoviePalette(first, count);
  }
  if (P.changeMap.data) {
    if (!ShowMovieChangedBlocks(P.x, P.y, P.changeMap.data, P.changeMap.len))
      return kMovieInvalid;
  } else if (gMovieFrameLate && count == 0) {
    ++P.dropped;
    gMovieDroppedLast = true;
  } else {
    ShowMovieFrame(P.x, P.y, flags);
  }
  if (!paging && count != 0 && !P.changeMap.data && palette) UploadMoviePalette(first, count);
  // With paging, the display start moves to the current page's line; when the palette changes, the
  // switch is bracketed by retrace waits and the colours follow it.
  if (paging) {
    if (count != 0) {
      WaitRetrace(1);
      WaitRetrace(0);
    }
    VesaSetDisplayStart(0, gMoviePageLine[gMoviePage]);
    if (count != 0) WaitRetrace(1);
    if (palette) UploadMoviePalette(first, count);
  }
  return 0;
}

// Runs one record; 1 when the step goes on with the next record, else the step's result.
int Dispatch(uint8_t op, uint8_t version, const uint8_t* d, uint32_t len) {
  // Results: 1 runs the next record, 0 ends the step after a shown frame, anything else ends the
  // movie.
  switch (op) {
    case kMovEnd: return kMovieEnded;
    case kMovEndChunk: {
      int r = ReadNextMovieChunk();
      return r ? r : 1;
    }
    case kMovTimer: {
      if (len < 6) return kMovieInvalid;
      int32_t period = MovieFramePeriod(U32(d), U16(d + 4));
      // The period must be negative and its size within kMovieMaxPeriod.
      if (period >= 0 || -int64_t(period) > kMovieMaxPeriod) return kMovieInvalid;
      // A running clock first finishes its frame and carries the time over before its event is
      // replaced.
      if (P.timerEvent != -1) {
        WaitMovieClock(0);
        MovieClock += MovieFrameTicks;
        sosTIMERRemoveEvent(P.timerEvent);
        P.timerEvent = -1;
      }
      MovieFrameTicks = period;
      MovieClock = 0;
      if (sosTIMERRegisterEvent(kMovieClockEventRate, ClockRoutine, &P.timerEvent) != 0) {
        P.timerEvent = -1;
        return kMovieTimerError;
      }
      StartChannel2();
      // The first frame falls due one period after the clock starts.
      MovieClock = MovieFrameTicks;
      return 1;
    }
    case kMovAudioBuffers: {
      // Version 1 widens the minimum length to 32 bits and adds the compression flag (bit 2).
      uint32_t need = version >= 1 ? 10 : 8;
      if (len < need) return kMovieInvalid;
      uint16_t flags = U16(d + 2);
      uint32_t rate = U16(d + 4);
      uint32_t minLen = version >= 1 ? U32(d + 6) : U16(d + 6);
      bool compressed = version >= 1 && (flags & 4);
      if (!SetupMovieAudio(minLen, flags & 1, rate, (flags & 2) != 0, compressed))
        return kMovieSoundError;
      return 1;
    }
    case kMovAudioStep: MovieAudioStep(); return 1;
    case kMovVideoBuffers: {
      if (len < 4 || (version >= 1 && len < 6) || (version >= 2 && len < 8))
        return kMovieInvalid;
      uint32_t cols = U16(d), rows = U16(d + 2);
      uint32_t fields = version >= 1 ? U16(d + 4) : 1;
      uint32_t sixteen = version >= 2 ? U16(d + 6) : 0;
      // Fields 1..255, at least two columns and one row.
      if (fields == 0 || fields > 255 || cols < 2 || rows == 0) return kMovieInvalid;
      if (!InitMovieVideoBuffers(cols, rows, fields, sixteen)) return kMovieVideoError;
      int r = FitTest();
      return r ? r : 1;
    }
    case kMovOffsetFrame:
    case kMovChangedOffsetFrame:
    case kMovBlockFrame: {
      FrameHeader h;
      if (!ReadFrameHeader(d, len, &h)) return kMovieInvalid;
      if (op == kMovBlockFrame && version < 3) return kMovieInvalid;
      if (op == kMovBlockFrame && MovieVideo.HiColour && P.screenFlags != 0)
        return kMovieInvalid;
      if (!MovieVideo.Current) return kMovieInvalid;
      // The record's swap flag swaps the two video buffers before decoding.
      if (h.swap) SwapMovieVideoBuffers();
      // The 14-byte region header is followed by the coded data.
      MovieBytes data{d + 14, len - 14};
      bool ok;
      if (op == kMovOffsetFrame) {
        ok = DecodeOffsetFrame(data, h.left, h.top, h.width, h.height);
      } else if (op == kMovChangedOffsetFrame) {
        ok = DecodeChangedOffsetFrame(P.changeMap, P.opcodeMap, data, h.left, h.top, h.width,
                                      h.height);
      } else if (MovieVideo.HiColour) {
        ok = DecodeBlockFrame16(P.opcodeMap, data, h.left, h.top, h.width, h.height);
      } else if ((P.screenFlags & 3) == 1 || (P.screenFlags & 3) == 2) {
        ok = DecodeBlockFrameHalf(P.opcodeMap, data, h.left, h.top, h.width, h.height);
      } else {
        ok = DecodeBlockFrame(P.opcodeMap, data, h.left, h.top, h.width, h.height);
      }
      if (!ok) return kMovieInvalid;
      return 1;
    }
    case kMovShowFrame: {
      int r = ShowFrameRecord(d, len, version);
      // A shown frame ends the step, so StepMovie advances one frame per call.
      return r ? r : 0;
    }
    case kMovAudioData:
    case kMovAudioSilence: {
      if (len < 6) return kMovieInvalid;
      // Records of tracks other than the chosen one are skipped. Silence queues n samples with no
      // data.
      if (!(U16(d + 2) & P.trackMask)) return 1;
      uint32_t n = U16(d + 4);
      if (op == kMovAudioSilence) {
        return QueueMovieAudio(nullptr, 0, n) ? 1 : kMovieInvalid;
      }
      return QueueMovieAudio(d + 6, len - 6, n) ? 1 : kMovieInvalid;
    }
    case kMovScreenMode: {
      int r = ScreenModeRecord(d, len);
      return r ? r : 1;
    }
    case kMovGradient:
      if (len < 6 || !MakeMovieGradient(d)) return kMovieInvalid;
      BuildMovieColourTable();
      return 1;
    case kMovPalette: {
      if (len < 4) return kMovieInvalid;
      uint32_t first = U16(d), count = U16(d + 2);
      // Entries first..first + count - 1, three bytes each, must fit within the palette and the
      // record.
      if (first + count > 256 || 4 + count * 3 > len) return kMovieInvalid;
      SetMoviePaletteEntries(d + 4, first, count);
      BuildMovieColourTable();
      return 1;
    }
    case kMovPackedPalette:
      if (UnpackMoviePalette(d, len) < 0) return kMovieInvalid;
      BuildMovieColourTable();
      return 1;
    // Kept for the frame records that follow in this chunk; reading the next chunk clears them.
    case kMovChangeMap: P.changeMap = {d, len}; return 1;
    case kMovOpcodeMap: P.opcodeMap = {d, len}; return 1;
    default: return 1;  // later opcodes are skipped
  }
}

}  // namespace

// ---- buffers ----

uint8_t* GrowMovieBuffer(MovieBuffer* b, uint32_t n) {
  // A buffer large enough is reused as it is.
  if (b->data && b->size >= n) return b->data;
  if (!P.alloc) return nullptr;
  // The old buffer goes first (only an owned one is freed); if the allocation then fails, the
  // buffer is left empty.
  FreeMovieBuffer(b);
  // 100 spare bytes are allocated but size records n. Example: n = 292 allocates 392.
  uint64_t want = uint64_t(n) + 100;
  if (want > kMovieMaxBuffer) return nullptr;
  auto* p = static_cast<uint8_t*>(P.alloc(uint32_t(want)));
  if (!p) return nullptr;
  b->data = p;
  b->size = n;
  b->owned = true;
  return p;
}

void FreeMovieBuffer(MovieBuffer* b) {
  // Buffers the application supplied are dropped without being freed.
  if (b->owned && b->data && P.free) P.free(b->data);
  b->data = nullptr;
  b->size = 0;
  b->owned = false;
}

// Memory needs no locking on this machine; the flag is kept for the buffer's owner.
void SetMovieBufferLock(MovieBuffer* b, bool lock) { b->locked = lock; }

// ---- frame clock ----

bool MovieClockRuns() { return P.timerEvent != -1; }

int32_t ReadMovieClock() {
  // Between timer events, the counts since the last ClockRoutine are added without updating
  // lastCount.
  if (P.timerEvent == -1) return MovieClock;
  uint16_t count = ReadChannel2();
  return MovieClock + int32_t(uint16_t(P.lastCount - count));
}

// Busy-waits until the clock reaches w and returns how far past it the clock was; 0 with no clock.
int32_t WaitMovieClock(int32_t w) {
  if (P.timerEvent == -1) return 0;
  int32_t now;
  while ((now = ReadMovieClock()) < w) {
  }
  return now - w;
}

void SetMovieClock(int32_t v) {
  if (P.timerEvent == -1) {
    MovieClock = v;
    return;
  }
  uint16_t count = ReadChannel2();
  // Subtracts the pending counts so that a read right away gives v.
  MovieClock = v - int32_t(uint16_t(P.lastCount - count));
}

void FinishMovieFrame() {
  if (P.timerEvent == -1) return;
  WaitMovieClock(0);
  // The next deadline is one period after the last one, not after now, so a late frame does not
  // push later frames back.
  MovieClock += MovieFrameTicks;
}

int32_t MovieFramePeriod(uint32_t microseconds, uint32_t ticks) {
  // Example: 8380 microseconds and 2 ticks give -(10000 x 2) = -20000.
  return -int32_t(uint32_t(microseconds * 10000u / 8380u) * ticks);
}

// ---- application interface ----

void SetMovieMemory(MovieAllocFn alloc, MovieFreeFn free) {
  P.alloc = alloc;
  P.free = free;
}
void SetMovieReader(MovieReadFn read) { P.read = read; }
void SetMoviePoll(MoviePollFn poll) { P.poll = poll; }

int PrepMovie(int32_t file, int32_t x, int32_t y, int32_t track) {
  if (P.prepared) EndMovie();
  P.file = file;
  P.x = x;
  P.y = y;
  // Only the track's low five bits count: track 33 selects bit 1.
  P.trackMask = 1u << (uint32_t(track) & 31);
  uint8_t* h = ReadMovieBytes(30);
  if (!h) return kMovieInvalid;
  // The 30-byte header holds the signature, header size (20), version (22), a check word equal to
  // 0x1233 minus the version (24) and the first chunk's header (26).
  if (std::strcmp(reinterpret_cast<const char*>(h), kMovieSignature) != 0 ||
      U16(h + 20) != kMovieHeaderSize || U16(h + 22) != kMovieVersion ||
      U16(h + 24) != uint16_t(0x1233 - U16(h + 22)))
    return kMovieInvalid;
  P.nextHeader = U32(h + 26);
  if (ReadNextMovieChunk() != 0) return kMovieIoError;
  P.paused = false;
  P.shown = P.dropped = 0;
  gMovieFrameLate = gMovieDroppedLast = false;
  P.prepared = true;
  return 0;
}

int StepMovie() {
  if (!P.prepared) return kMovieNotPrepared;
  if (P.paused) {
    ResumeMovieAudio();
    P.paused = false;
  }
  for (;;) {
    // A chunk that runs out before an end record is an invalid file.
    if (P.next + 4 > P.chunkLen) {
      EndMovie();
      return kMovieInvalid;
    }
    const uint8_t* r = P.chunk + P.next;
    uint32_t len = U16(r);
    uint8_t op = r[2], version = r[3];
    // The record's length must fit in what is left of the chunk.
    if (len > P.chunkLen - P.next - 4) {
      EndMovie();
      return kMovieInvalid;
    }
    P.next += 4 + len;
    int res = Dispatch(op, version, r + 4, len);
    if (res == 1) continue;
    // Every ending result, kMovieEnded included, closes the movie here.
    if (res != 0) EndMovie();
    return res;
  }
}

int PlayMovie(int32_t file, int32_t x, int32_t y, int32_t track) {
  int r = PrepMovie(file, x, y, track);
  if (r != 0) return r;
  for (;;) {
    r = StepMovie();
    if (r != 0) break;
    int poll = -1;
    bool pausedHere = false;
    // The poll returns -1 to hold: audio pauses once and the frame clock keeps running. 0 goes on
    // to the next frame; any other value ends playback with that value.
    while (P.poll && (poll = P.poll()) == -1) {
      if (!pausedHere) {
        PauseMovieAudio();
        P.paused = true;
        pausedHere = true;
      }
      FinishMovieFrame();
    }
    if (!P.poll) poll = 0;
    if (poll != 0) {
      r = poll;
      break;
    }
  }
  if (P.prepared) EndMovie();
  // The movie's end is reported as kMovieDone.
  return r == kMovieEnded ? kMovieDone : r;
}

void StopMovie() {
  if (P.prepared) EndMovie();
}

// The next StepMovie resumes the audio.
int PauseMovie() {
  PauseMovieAudio();
  P.paused = true;
  FinishMovieFrame();
  return 0;
}

void FreeMovieBuffers() {
  FreeMovieBuffer(&P.io);
  FreeMovieAudioBuffer();
  ReleaseMovieVideoBuffers();
}

const char* MovieErrorText(int code) {
  if (code >= 2) return "Movie aborted with special code";
  switch (code) {
    case 1: return "Movie aborted";
    case 0:
    case -1: return "Movie completed normally";
    case -2: return "File I/O error or Unable to allocate I/O buffers";
    case -3: return "Unable to create timer";
    case -4: return "Unable to allocate sound buffers";
    case -5: return "Unable to allocate video buffers";
    case -6: return "Insufficient screen resolution for movie";
    case -7: return "Unable to setup graphics mode used by movie";
    case -8: return "Invalid movie file";
    case -9: return "Incorrect screen color mode";
    case -10: return "StepMovie() without PrepMovie()";
    default: return "Unknown movie error code";
  }
}

void GetMovieFrameCounts(uint32_t* shown, uint32_t* dropped) {
  if (shown) *shown = P.shown;
  if (dropped) *dropped = P.dropped;
}

void SetMovieIOBuffer(void* p, uint32_t size) {
  if (!p) return;
  FreeMovieBuffer(&P.io);
  // Not owned, so the player never frees it; a read needing more room replaces it with an
  // allocated buffer.
  P.io = {static_cast<uint8_t*>(p), size, false, false};
}
void FreeMovieIOBuffer() { FreeMovieBuffer(&P.io); }

void SetMovieVideoMemory(void* p1, void* p2, uint32_t size) {
  void* ps[2] = {p1, p2};
  for (int i = 0; i < 2; ++i) {
    // A null pointer leaves that buffer as it is.
    if (!ps[i]) continue;
    MovieBuffer* b = MovieVideoBuffer(i);
    FreeMovieBuffer(b);
    *b = {static_cast<uint8_t*>(ps[i]), size, false, false};
  }
}

void SetMovieScreenFlags(uint32_t flags) {
  // Any other value is ignored.
  if (flags == 0 || flags == 1 || flags == 2 || flags == 5 || flags == 6) P.screenFlags = flags;
}
uint32_t MovieScreenFlags() { return P.screenFlags; }
// Only 3 and 4 are kept; any other divisor becomes 4.
void SetMovieStretch(uint32_t divisor) { P.stretch = divisor == 3 ? 3 : 4; }
uint32_t MovieStretch() { return P.stretch; }

void SetMoviePages(uint32_t line0, uint32_t line1, uint32_t page) {
  gMoviePageLine[0] = line0;
  gMoviePageLine[1] = line1;
  gMoviePage = page & 1;
}
void GetMoviePages(uint32_t* current, uint32_t* other) {
  if (current) *current = gMoviePageLine[gMoviePage];
  if (other) *other = gMoviePageLine[1 - gMoviePage];
}
void SetMovieAutoPages(int on) { P.autoPages = on != 0; }

void OpenMovieLog() { std::fputs("Logging support disabled.\n", stdout); }
