// The movie player's audio stream.
#include "media/movie_audio.h"

#include <algorithm>
#include <cstring>

#include "media/delta_table.h"
#include "media/movie.h"

namespace {

struct Piece {
  uint8_t* data;
  uint32_t len;
};

struct Audio {
  int32_t driver = -1;
  uint32_t volume = 0x7FFF;
  int32_t sample = -1;     // the sample the callback feeds
  int32_t kitSample = -1;  // the sample the kit plays until it reports its end
  bool done = true;
  bool paused = false;
  bool stereo = false, sixteen = false, compressed = false;
  SosStartSample start{};
  MovieBuffer buffer;
  uint32_t writeOffset = 0;
  Piece queue[kMovieAudioQueue] = {};
  int write = 0, play = 0, clock = 0;
  int pending = 0;
  uint32_t due = 0, finished = 0, current = 0, lead = 0;
  bool leadTaken = false;
} A;

// Wraps the ring index, so with 60 slots index 59 is followed by 0.
int NextIndex(int i) { return i + 1 == kMovieAudioQueue ? 0 : i + 1; }

// Reads a little-endian 16-bit word.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void PutSample(uint8_t* out, int16_t v) {
  out[0] = uint8_t(uint16_t(v));
  out[1] = uint8_t(uint16_t(v) >> 8);
}

// n is the number of bytes produced. The first `channels` 16-bit words are raw starting samples,
// and every later input byte is a delta that SndDeltaStep applies to its channel's running value.
// Mono with n = 8 gives 4 samples from 2 raw bytes plus 3 delta bytes.
void DecodeCompressed(const uint8_t* in, uint8_t* out, uint32_t n, int channels) {
  int16_t run[2] = {0, 0};
  uint32_t samples = n / 2;
  for (int c = 0; c < channels; ++c) {
    run[c] = int16_t(U16(in));
    in += 2;
    PutSample(out, run[c]);
    out += 2;
  }
  // Starts after the raw samples. i % channels alternates left and right in stereo, so each
  // channel keeps its own running value.
  for (uint32_t i = uint32_t(channels); i < samples; ++i) {
    int c = int(i % uint32_t(channels));
    run[c] = SndDeltaStep(run[c], *in++);
    PutSample(out, run[c]);
    out += 2;
  }
}

}  // namespace

void SetMovieSoundDriver(int32_t driver) { A.driver = driver; }
void ClearMovieSoundDriver() { A.driver = -1; }
int32_t MovieSoundDriver() { return A.driver; }

uint32_t SetMovieVolume(uint32_t volume) {
  uint32_t old = A.volume;
  A.volume = std::min<uint32_t>(volume, 0x7FFF);
  return old;
}

int SetupMovieAudio(uint32_t minLength, bool stereo, uint32_t rate, bool sixteen,
                    bool compressed) {
  // Without a driver the record succeeds and no state changes.
  if (A.driver == -1) return 1;
  // The running frame period is finished and any playing sample stopped before the start record
  // and buffer are rebuilt.
  FinishMovieFrame();
  StopMovieSample();
  A.stereo = stereo;
  A.sixteen = sixteen;
  A.compressed = compressed;
  bool playStereo = stereo;
  if (stereo) {
    SosCapabilities caps{};
    // A device reporting zero channels plays stereo data as mono at twice the rate, so interleaved
    // pairs come out as consecutive samples; 22050 stereo becomes 44100 mono.
    if (sosDIGIGetDeviceCaps(A.driver, &caps) == 0 && caps.wChannels == 0) {
      rate *= 2;
      playStereo = false;
    }
  }
  A.start = SosStartSample{};
  A.start.wLoopCount = 0;
  A.start.wChannel = playStereo ? kSosChannelStereo : kSosChannelMono;
  A.start.wVolume = A.volume;
  A.start.lpCallback = MovieSampleCallback;
  A.start.wSampleID = kMovieSampleId;
  A.start.wSamplePort = 0;
  A.start.wSampleFlags = (sixteen ? kSosFlag16Bit : kSosFlag8Bit) | (playStereo ? kSosFlagStereo : 0);
  if (A.volume != 0x7FFF) A.start.wSampleFlags |= kSosFlagVolume;
  if (rate != kSosOutputRate) {
    A.start.wSampleFlags |= kSosFlagPitch;
    // 16.16 fixed-point step: a rate half of kSosOutputRate gives 0x8000.
    A.start.dwSamplePitchAdd = uint32_t(uint64_t(rate) * 65536 / kSosOutputRate);
  }
  // The buffer is 1.5 times minLength (4000 gives 6000). The sum is formed in 64 bits, so a huge
  // minLength is rejected rather than wrapped.
  uint64_t size = uint64_t(minLength) + minLength / 2;
  if (size > kMovieMaxBuffer || !GrowMovieBuffer(&A.buffer, uint32_t(size))) return 0;
  SetMovieBufferLock(&A.buffer, true);
  A.write = A.play = A.clock = 0;
  A.pending = 0;
  A.due = A.finished = A.current = A.lead = 0;
  A.leadTaken = false;
  A.writeOffset = 0;
  A.paused = false;
  // done is true so that the first frame step may start a sample.
  A.done = true;
  return 1;
}

bool QueueMovieAudio(const uint8_t* data, uint32_t have, uint32_t n) {
  if (A.driver == -1) return true;
  if (data) {
    if (A.compressed && A.sixteen) {
      uint32_t channels = A.stereo ? 2 : 1;
      if (n < 2 * channels) return false;
      // A compressed piece needs one raw word per channel plus one byte per remaining sample.
      // Stereo with n = 100 needs 4 + (50 - 2) = 52 bytes.
      if (2 * channels + (n / 2 - channels) > have) return false;
    } else if (n > have) {
      return false;
    }
  }
  if (n > A.buffer.size) return false;
  if (n == 0) return true;
  // One slot stays empty so that write == clock means empty.
  if (NextIndex(A.write) == A.clock) return true;  // full: the piece is dropped
  A.paused = false;
  // Pieces are never split: one that would run past the buffer end starts again at offset 0.
  if (A.writeOffset + n > A.buffer.size) A.writeOffset = 0;
  uint8_t* out = A.buffer.data + A.writeOffset;
  if (!data) {
    // Silence is 0 for signed 16-bit data and 0x80 for unsigned 8-bit data.
    std::memset(out, A.sixteen ? 0 : 0x80, n);
  } else if (A.compressed && A.sixteen) {
    DecodeCompressed(data, out, n, A.stereo ? 2 : 1);
  } else {
    std::memcpy(out, data, n);
  }
  A.queue[A.write] = {out, n};
  A.write = NextIndex(A.write);
  ++A.pending;
  A.writeOffset += n;
  return true;
}

void MovieAudioStep() {
  if (MovieClockRuns()) {
    // MovieFrameTicks is negative, so adding it starts the next period. A wait that overshot by
    // more than half a period marks the frame late, unless the previous frame was dropped.
    int32_t over = WaitMovieClock(MovieFrameTicks / 4);
    MovieClock += MovieFrameTicks;
    gMovieFrameLate = false;
    if (int64_t(over) > -int64_t(MovieFrameTicks) / 2 && !gMovieDroppedLast)
      gMovieFrameLate = true;
    gMovieDroppedLast = false;
  }
  if (A.driver == -1) return;
  // The length of the first queued piece is taken once per set-up and used as slack in both sound
  // comparisons below.
  if (!A.leadTaken && A.pending > 0) {
    A.lead = A.queue[A.play].len;
    A.leadTaken = true;
  }
  // Sound behind: wait for it.
  bool waited = false;
  // Busy-waits while the sample callback advances the played count; afterwards the clock is
  // restarted so pictures follow sound.
  while (A.sample != -1 && MovieAudioPlayed(A.driver) + A.finished + A.lead < A.due) {
    waited = true;
  }
  if (waited) SetMovieClock(MovieFrameTicks + MovieFrameTicks / 4);
  // Sound ahead: let it drain.
  if (A.sample != -1 && A.finished + MovieAudioPlayed(A.driver) > A.due + A.lead) A.sample = -1;
  // Restart.
  if (A.done && A.sample == -1 && A.pending > 0 && A.finished + A.current <= A.due) {
    const Piece& p = A.queue[A.play];
    A.start.lpSamplePtr = p.data;
    A.start.dwSampleSize = p.len;
    // Bytes of the ended sample move into finished because the played count restarts at zero for
    // the new sample: finished 0 and current 1000 become finished 1000 and current the new length.
    A.finished += A.current;
    A.current = p.len;
    A.play = NextIndex(A.play);
    --A.pending;
    A.done = false;
    int32_t h = sosDIGIStartSample(A.driver, &A.start);
    if (h < 0) {
      // Refused: the next frame step tries again with the next piece.
      A.sample = -1;
      A.done = true;
    } else {
      A.sample = h;
      A.kitSample = h;
      // Spins until the kit has played something, so the frame clock starts together with the
      // sound.
      while (A.sample != -1 && !A.done && MovieAudioPlayed(A.driver) == 0) {
      }
      SetMovieClock(MovieFrameTicks);
    }
  }
  // Each frame step adds one queued piece's length to the bytes due.
  if (A.clock != A.write) {
    A.due += A.queue[A.clock].len;
    A.clock = NextIndex(A.clock);
  }
}

void MovieSampleCallback(int32_t driver, int32_t action, int32_t sample) {
  (void)sample;
  // Chains the next queued piece onto the same sample. When the player is paused, the queue is
  // empty or the step dropped the handle, the sample is left to end.
  if (action == kSosActionChunkDone) {
    if (!A.paused && A.pending > 0 && A.sample != -1) {
      const Piece& p = A.queue[A.play];
      A.start.lpSamplePtr = p.data;
      A.start.dwSampleSize = p.len;
      A.current += p.len;
      A.play = NextIndex(A.play);
      --A.pending;
      sosDIGIContinueSample(driver, A.sample, &A.start);
    } else {
      A.sample = -1;
    }
  } else if (action == kSosActionSampleDone) {
    // Only this report sets done, which lets the frame step start a new sample.
    A.done = true;
    A.sample = -1;
    A.kitSample = -1;
  }
}

void StopMovieSample() {
  // Uses kitSample because sample may already be -1 after a drain while the kit still plays.
  if (A.kitSample != -1 && A.driver != -1) sosDIGIStopSample(A.driver, A.kitSample);
  A.sample = -1;
  A.kitSample = -1;
  A.done = true;
}

void PauseMovieAudio() {
  if (A.driver != -1) A.paused = true;
}
void ResumeMovieAudio() {
  if (A.driver != -1) A.paused = false;
}

// The start record and the queued pieces point into the buffer: they go with it, so that no
// later movie (one without sound among them) finds the last movie's sound.
void FreeMovieAudioBuffer() {
  FreeMovieBuffer(&A.buffer);
  A.start = SosStartSample{};
  for (Piece& p : A.queue) p = Piece{};
  A.write = A.play = A.clock = 0;
  A.pending = 0;
}

uint32_t MovieAudioPlayed(int32_t driver) {
  if (A.sample == -1) return 0;
  return KitSamplePlayed(driver, A.sample);
}

const SosStartSample& MovieStartRecord() { return A.start; }
