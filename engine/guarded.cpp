// A failed plausibility test is a programming error: the wrapper copies nothing, names the
// call site on stderr and aborts without running any shutdown.
#include "engine/guarded.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Flushes stderr before abort, because abort runs no exit handlers that would flush it; a null
// file name prints as "?".
[[noreturn]] void Stop(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s at %s:%d\n", what, file ? file : "?", line);
  std::fflush(stderr);
  std::abort();
}

void RequirePointer(const void* p, const char* file, int line) {
  if (!IsPlausiblePointer(reinterpret_cast<uintptr_t>(p))) Stop("Bad pointer", file, line);
}

void RequireSize(int64_t n, const char* file, int line) {
  if (!IsPlausibleSize(n)) Stop("Bad size", file, line);
}

// Tests the source pointer before measuring it, then its length.
void RequireText(const char* src, const char* file, int line) {
  RequirePointer(src, file, line);
  // The scan is bounded, so a source with no terminator is read for at most
  // kMaxPlausibleTextLength bytes; a result equal to that bound means no terminator turned up in
  // time.
  size_t len = strnlen(src, size_t(kMaxPlausibleTextLength));
  if (int64_t(len) >= kMaxPlausibleTextLength) Stop("Bad text length", file, line);
}
}  // namespace

bool IsPlausiblePointer(uintptr_t address) {
  return address > kLowestBadAddress && address <= kHighestUserAddress;
}

bool IsPlausibleSize(int64_t n) { return n >= 0 && n < kMaxPlausibleSize; }

// The source is tested only when bytes will move, so a copy of zero bytes passes even with a null
// source; memmove keeps overlapping areas correct.
void* CheckedCopy(void* dst, const void* src, int64_t n, const char* file, int line) {
  RequirePointer(dst, file, line);
  RequireSize(n, file, line);
  if (n > 0) {
    RequirePointer(src, file, line);
    std::memmove(dst, src, size_t(n));
  }
  return dst;
}

void* CheckedMove(void* dst, const void* src, int64_t n, const char* file, int line) {
  return CheckedCopy(dst, src, n, file, line);
}

// The size is tested before the pointer, so a call with both bad stops with "Bad size".
void* CheckedFill(void* dst, int value, int64_t n, const char* file, int line) {
  RequireSize(n, file, line);
  RequirePointer(dst, file, line);
  if (n > 0) std::memset(dst, value, size_t(n));
  return dst;
}

char* CheckedStrCpy(char* dst, size_t cap, const char* src, const char* file, int line) {
  RequireText(src, file, line);
  RequirePointer(dst, file, line);
  // With no room at all, nothing is written, not even a terminator.
  if (cap == 0) return dst;
  size_t len = std::strlen(src);
  // The text is cut to leave room for the terminator: with cap 8 and a 10-character source, 7
  // characters are copied and dst[7] ends the text.
  if (len >= cap) len = cap - 1;
  std::memmove(dst, src, len);
  dst[len] = 0;
  return dst;
}

char* CheckedStrCat(char* dst, size_t cap, const char* src, const char* file, int line) {
  RequireText(src, file, line);
  RequirePointer(dst, file, line);
  // The current length is counted no further than cap. If dst has no terminator within cap, it is
  // returned unchanged. With cap 16 and 10 characters used, the copy gets capacity 6, so at most 5
  // characters are appended.
  size_t used = strnlen(dst, cap);
  if (used >= cap) return dst;
  CheckedStrCpy(dst + used, cap - used, src, file, line);
  return dst;
}
