// Data streams: buffered readers (and rarely writers) over data handles, so a loose file and
// a library entry read alike. A stream keeps its own position and touches the handle only when
// a read leaves its buffered window; seeking is free until the next read.
#pragma once
#include <cstdint>

constexpr int32_t kStreamNothingBuffered = INT32_MIN;
constexpr int32_t StreamBufferSize = 4096;   // the usual buffer size
constexpr int RequiredFile = 0;              // may-fail flag: a missing file is fatal
constexpr const char* NoDebugName = nullptr; // reads whose short count is not fatal

struct Stream {
  int32_t bufferStart;  // stream position of the first buffered byte, or kStreamNothingBuffered
  int32_t position;     // next byte to read or write
  int32_t size;         // size of the file or entry when opened
  uint8_t handle;       // data handle 1..29
  uint32_t bufferSize;  // 0 = unbuffered
  int32_t buffered;     // bytes the last refill delivered: the window is [start, start + buffered)
  uint8_t* buffer;
};

// Opens a stream over VXFOpen(name, mode, mayFail); null when the file cannot be opened and
// mayFail is set.
Stream* StreamOpen(const char* name, const char* mode, uint32_t bufferSize, int mayFail);
// Reads n bytes at the position and advances it by n. Bytes beyond the data (or before its
// start) read as 0 and make a short read, which is fatal error 301 only when a debug name is
// given. Returns the real bytes delivered. Positions saturate at the 32-bit limits.
int32_t StreamRead(Stream* s, void* destination, int32_t n, const char* debugName);
// Writes n bytes at the position straight through to the handle; forgets the window.
int32_t StreamWrite(Stream* s, const void* source, int32_t n, const char* debugName);
// origin 0: position = offset; 1: position += offset; 2: position = size - offset (counting
// back from the end). Any other origin does nothing. No I/O.
void StreamSeek(Stream* s, int32_t offset, int origin);
bool StreamEof(const Stream* s);
// The next byte 0..255, or -1 at the end.
int GetChar(Stream* s);
// Reads one line: CR is skipped, LF is stored and ends the line, and at most n bytes besides
// the final LF are stored; the buffer must hold n + 1 bytes. At the end: an empty text.
char* StreamGets(Stream* s, char* buffer, int32_t n);
void StreamClose(Stream* s);
