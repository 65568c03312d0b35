// The options as a test found them, put back when it ends: a fixture that sets options holds
// one, so that the next test in the same process finds the options it would find alone.
#pragma once
#include <array>
#include <string>

#include "engine/options.h"

class KeptOptions {
 public:
  KeptOptions() {
    for (int i = 0; i < kOptionCount; ++i) {
      values_[size_t(i)] = GetOption(i);
      if (const char* text = GetOptionString(i)) texts_[size_t(i)] = text;
    }
  }
  ~KeptOptions() {
    // Only what changed is set again: setting "Sound" also tells the sound layer.
    for (int i = 0; i < kOptionCount; ++i) {
      if (const char* text = GetOptionString(i)) {
        if (texts_[size_t(i)] != text) SetOptionString(i, texts_[size_t(i)].c_str());
      } else if (GetOption(i) != values_[size_t(i)]) {
        SetOption(i, values_[size_t(i)]);
      }
    }
  }
  KeptOptions(const KeptOptions&) = delete;
  KeptOptions& operator=(const KeptOptions&) = delete;

 private:
  std::array<int32_t, kOptionCount> values_{};
  std::array<std::string, kOptionCount> texts_{};
};
