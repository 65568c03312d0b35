// The US layout of the main key block: each row of keys gives its characters, unshifted and
// shifted, from the row's first scan code on. The space bar lies outside the rows.
#pragma once
#include <cstdint>

struct UsKeyRow {
  uint8_t firstScan;
  const char* plain;
  const char* shifted;
};
inline constexpr UsKeyRow kUsKeyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};
constexpr uint8_t kUsScanSpace = 0x39;
