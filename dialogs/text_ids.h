// The string id of a four-character text held in a string (tables of ids).
#pragma once
#include "engine/strings.h"

inline StringId TextId(const char* s) {
  return StringId(uint8_t(s[0])) << 24 | StringId(uint8_t(s[1])) << 16 | StringId(uint8_t(s[2])) << 8 |
         StringId(uint8_t(s[3]));
}
