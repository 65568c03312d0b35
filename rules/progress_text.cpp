/*
 * Holds the progress line in one fixed buffer that each set overwrites.
 */
#include "rules/progress_text.h"

#include <cstring>

namespace {
constexpr int kProgressTextSize = 80;
char gProgressText[kProgressTextSize];
}  // namespace

void SetProgressText(const char* text) {
  std::strncpy(gProgressText, text ? text : "", kProgressTextSize - 1);
  // strncpy leaves no terminator when the text reaches 79 characters.
  gProgressText[kProgressTextSize - 1] = '\0';
}

const char* GetProgressText() { return gProgressText; }
