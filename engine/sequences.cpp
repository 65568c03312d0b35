// The file is read whole and each sequence measured in place before anything is kept: its
// frames must lie inside the file and its table cost must fit the budget, else it stays out.
// Kept sequences are flattened into one array of frames and one of entries, so looking up a
// frame is two index steps.
#include "engine/sequences.h"

#include <cstddef>
#include <vector>

#include "engine/byte_order.h"
#include "engine/stream.h"

namespace {
constexpr int32_t kHeaderBytes = 12;
constexpr int32_t kFrameCountAt = 10;
constexpr int32_t kEntryBytes = 8;
constexpr int32_t kIndexBytes = 4 * kSequenceCount;     // 2,596
constexpr int32_t kFullTableMark = 248999;              // bytes used beyond this take nothing more
constexpr int32_t kSequenceHead = 2;                    // the frame count
constexpr int32_t kFramePointer = 4;

struct Frame {
  uint32_t firstEntry;
  uint8_t count;
};
struct Sequence {
  bool loaded;
  int16_t frames;
  uint32_t firstFrame;
};

bool gTable = false;
Sequence gSequences[kSequenceCount];
std::vector<Frame> gFrames;
std::vector<SequenceEntry> gEntries;

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return GetLe32(b.data() + at);
}
int16_t S16(const std::vector<uint8_t>& b, size_t at) { return GetLeS16(b.data() + at); }

void Clear() {
  for (Sequence& s : gSequences) s = Sequence{false, 0, 0};
  gFrames.clear();
  gEntries.clear();
}

// Measures sequence at `offset`: its table cost, or -1 when its bytes leave the file.
int64_t Measure(const std::vector<uint8_t>& file, uint64_t offset) {
  const uint64_t size = file.size();
  if (offset + kHeaderBytes > size) return -1;
  int frames = file[offset + kFrameCountAt];
  uint64_t at = offset + kHeaderBytes;
  int64_t cost = kSequenceHead + int64_t(kFramePointer) * frames;
  for (int f = 0; f < frames; ++f) {
    if (at + 1 > size) return -1;
    uint64_t k = file[at];
    uint64_t bytes = 1 + k * kEntryBytes;
    if (at + bytes > size) return -1;
    at += bytes;
    cost += int64_t(bytes);
  }
  return cost;
}

void Keep(const std::vector<uint8_t>& file, int number, uint64_t offset) {
  Sequence& s = gSequences[number];
  s.loaded = true;
  s.frames = file[offset + kFrameCountAt];
  s.firstFrame = uint32_t(gFrames.size());
  size_t at = size_t(offset) + kHeaderBytes;
  for (int f = 0; f < s.frames; ++f) {
    uint8_t k = file[at++];
    gFrames.push_back(Frame{uint32_t(gEntries.size()), k});
    for (int e = 0; e < k; ++e, at += kEntryBytes)
      gEntries.push_back(SequenceEntry{U32(file, at), S16(file, at + 4), S16(file, at + 6)});
  }
}
}  // namespace

int SequencesInit() {
  if (!gTable) {
    gTable = true;
    Clear();
  }
  ReadSequenceFile(kSequenceFileName);
  return 0;
}

void SequencesShutdown() {
  Clear();
  gFrames.shrink_to_fit();
  gEntries.shrink_to_fit();
  gTable = false;
}

int ReadSequenceFile(const char* name) {
  if (!gTable) return 1;
  Stream* s = StreamOpen(name, "rb", StreamBufferSize, RequiredFile);
  if (!s) return 1;
  std::vector<uint8_t> file(size_t(s->size > 0 ? s->size : 0));
  int32_t got = file.empty() ? 0 : StreamRead(s, file.data(), int32_t(file.size()), NoDebugName);
  StreamClose(s);
  file.resize(size_t(got));
  Clear();
  if (file.size() < 4) return 0;
  uint64_t index = U32(file, 0);
  if (index + kIndexBytes > file.size()) return 0;
  int64_t used = kIndexBytes;
  for (int n = 1; n < kSequenceCount; ++n) {
    if (used > kFullTableMark) break;
    uint64_t offset = U32(file, size_t(index) + 4 * size_t(n));
    int64_t cost = Measure(file, offset);
    if (cost < 0 || used + cost > kSequenceTableBytes) continue;
    Keep(file, n, offset);
    used += cost;
  }
  return 0;
}

int SequenceFrameCount(SequenceId sequence) {
  if (!gTable || sequence < 1 || sequence >= kSequenceCount) return 0;
  return gSequences[sequence].loaded ? gSequences[sequence].frames : 0;
}

int GetSequenceFrame(SequenceId sequence, int frame, int* count, const SequenceEntry** entries,
                     int* originX, int* originY) {
  if (count) *count = 0;
  if (entries) *entries = nullptr;
  if (originX) *originX = 0;
  if (originY) *originY = 0;
  if (frame < 0 || frame >= SequenceFrameCount(sequence)) return 1;
  const Frame& f = gFrames[gSequences[sequence].firstFrame + uint32_t(frame)];
  if (count) *count = f.count;
  if (entries) *entries = gEntries.data() + f.firstEntry;
  if (originX) *originX = kSequenceOriginX;
  if (originY) *originY = kSequenceOriginY;
  return 0;
}

int ReturnZero(SequenceId, int) { return 0; }
