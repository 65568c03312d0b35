// Guarded memory and string operations. Every block copy, fill and string copy of the program
// goes through these wrappers, which test the pointers and the size against plausibility
// bounds first and stop the program at the call site (named by file and line) when a test
// fails. The string forms take the destination's capacity and truncate to fit.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uintptr_t kLowestBadAddress = 256;                  // addresses <= this are refused
constexpr uintptr_t kHighestUserAddress = 0x00007FFFFFFFFFFFull;  // top of user space
constexpr int64_t kMaxPlausibleSize = 7000000;              // sizes must be below this
constexpr int64_t kMaxPlausibleTextLength = 25000;          // texts must be shorter than this

bool IsPlausiblePointer(uintptr_t address);
bool IsPlausibleSize(int64_t n);

// Overlap-safe copy of n bytes (as if through a temporary buffer); returns dst.
void* CheckedCopy(void* dst, const void* src, int64_t n, const char* file, int line);
// Copy of n bytes between areas meant to be apart; also overlap-safe here. Returns dst.
void* CheckedMove(void* dst, const void* src, int64_t n, const char* file, int line);
// Sets n bytes to `value`; returns dst.
void* CheckedFill(void* dst, int value, int64_t n, const char* file, int line);

// Copies src into dst, whose capacity is `cap` bytes including the terminator; a longer text
// is cut. Returns dst.
char* CheckedStrCpy(char* dst, size_t cap, const char* src, const char* file, int line);
// Appends src to the text in dst (capacity `cap`), cutting what does not fit. Returns dst.
char* CheckedStrCat(char* dst, size_t cap, const char* src, const char* file, int line);

template <size_t N>
char* CheckedStrCpy(char (&dst)[N], const char* src, const char* file, int line) {
  return CheckedStrCpy(dst, N, src, file, line);
}
template <size_t N>
char* CheckedStrCat(char (&dst)[N], const char* src, const char* file, int line) {
  return CheckedStrCat(dst, N, src, file, line);
}
