// One MemAlloc block holds the record and its buffer. A read is served from the window when it
// can be; otherwise the part inside the window is copied, and the rest is either read straight
// into the destination (more than a buffer) or refilled into the buffer from the handle. The
// window only ever covers bytes that a refill really delivered.
#include "engine/stream.h"

#include <cstdint>
#include <cstring>

#include "engine/datalib.h"
#include "engine/memory.h"
#include "engine/startup.h"

namespace {
constexpr int kFatalShortRead = 301;
constexpr int32_t kStreamTag = 0;
const char kGetCharDebugName[] = "GetChar";
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;

// Positions come from callers' arithmetic on file offsets; they saturate rather than wrap.
int32_t ClampPosition(int64_t position) {
  if (position > INT32_MAX) return INT32_MAX;
  if (position < INT32_MIN) return INT32_MIN;
  return int32_t(position);
}

bool InWindow(const Stream* s, int32_t position) {
  return s->bufferStart != kStreamNothingBuffered && position >= s->bufferStart &&
         int64_t(position) < int64_t(s->bufferStart) + s->buffered;
}
}  // namespace

Stream* StreamOpen(const char* name, const char* mode, uint32_t bufferSize, int mayFail) {
  int handle = VXFOpen(name, mode, mayFail);
  if (!handle) return nullptr;
  auto* s = static_cast<Stream*>(MemAlloc(int32_t(sizeof(Stream) + bufferSize), kStreamTag));
  s->bufferStart = kStreamNothingBuffered;
  s->position = 0;
  s->size = DataSize(handle);
  s->handle = uint8_t(handle);
  s->bufferSize = bufferSize;
  s->buffered = 0;
  s->buffer = bufferSize ? reinterpret_cast<uint8_t*>(s + 1) : nullptr;
  return s;
}

int32_t StreamRead(Stream* s, void* destination, int32_t n, const char* debugName) {
  if (!s || n <= 0) return 0;
  uint8_t* dst = static_cast<uint8_t*>(destination);
  int32_t delivered = 0;
  if (s->position < 0) {
    // Before the start of the data: there is nothing real to deliver.
  } else if (s->bufferSize == 0) {
    DataSeek(s->handle, s->position);
    delivered = DataRead(dst, n, s->handle, debugName);
  } else {
    int32_t remaining = n;
    if (InWindow(s, s->position)) {
      int32_t offset = s->position - s->bufferStart;
      int32_t inWindow = s->buffered - offset;
      if (n <= inWindow) {
        std::memcpy(dst, s->buffer + offset, size_t(n));
        s->position += n;
        return n;
      }
      std::memcpy(dst, s->buffer + offset, size_t(inWindow));
      delivered = inWindow;
      remaining -= inWindow;
      DataSeek(s->handle, s->bufferStart + s->buffered);
    } else {
      DataSeek(s->handle, s->position);
    }
    if (remaining > int32_t(s->bufferSize)) {
      delivered += DataRead(dst + delivered, remaining, s->handle, debugName);
    } else {
      s->bufferStart = DataTell(s->handle);
      int64_t want = int64_t(s->size) - s->bufferStart;
      if (want > int64_t(s->bufferSize)) want = s->bufferSize;
      if (want < 0) want = 0;
      s->buffered = want > 0 ? DataRead(s->buffer, int32_t(want), s->handle, debugName) : 0;
      int32_t take = remaining < s->buffered ? remaining : s->buffered;
      std::memcpy(dst + delivered, s->buffer, size_t(take));
      delivered += take;
    }
  }
  if (delivered < n) {
    std::memset(dst + delivered, 0, size_t(n - delivered));
    if (debugName) FatalError(kFatalShortRead, debugName);
  }
  s->position = ClampPosition(int64_t(s->position) + n);
  return delivered;
}

int32_t StreamWrite(Stream* s, const void* source, int32_t n, const char*) {
  if (!s || n <= 0) return 0;
  DataSeek(s->handle, s->position);
  DataWrite(source, n, s->handle);
  s->bufferStart = kStreamNothingBuffered;
  s->buffered = 0;
  s->position = ClampPosition(int64_t(s->position) + n);
  return n;
}

void StreamSeek(Stream* s, int32_t offset, int origin) {
  if (!s) return;
  switch (origin) {
    case 0: s->position = offset; break;
    case 1: s->position = ClampPosition(int64_t(s->position) + offset); break;
    case 2: s->position = ClampPosition(int64_t(s->size) - offset); break;
    default: break;
  }
}

bool StreamEof(const Stream* s) { return !s || s->position >= s->size; }

int GetChar(Stream* s) {
  if (StreamEof(s)) return -1;
  uint8_t c;
  StreamRead(s, &c, 1, kGetCharDebugName);
  return c;
}

char* StreamGets(Stream* s, char* buffer, int32_t n) {
  int32_t stored = 0;
  while (stored < n) {
    int c = GetChar(s);
    if (c < 0) break;
    if (c == kCarriageReturn) continue;
    buffer[stored++] = char(c);
    if (c == kLineFeed) break;
  }
  buffer[stored] = 0;
  return buffer;
}

void StreamClose(Stream* s) {
  if (!s) return;
  DataClose(s->handle);
  MemFree(s);
}
