// Reading: the first 1,023 bytes are split into lines at control characters (tab excepted);
// each line is matched against the keys in option order, by prefix and with regard to case,
// and its value parsed as 0x-hex or decimal, or as a quoted text. Values that later serve as
// indices or divisors ("Sound", "Port", "IRQ", "Baud") are checked and fall back to their
// defaults. Writing goes to a temporary file that replaces the old one only when complete.
#include "engine/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/dos_name.h"
#include "engine/frame_step.h"
#include "engine/guarded.h"
#include "engine/handle_file.h"
#include "engine/host.h"
#include "engine/strings.h"

namespace {
struct OptionDef {
  const char* key;
  int32_t defaultValue;
};

const OptionDef kOptions[kOptionCount] = {
    {"DigiDeviceID", -1}, {"DigiPort", -1},       {"DigiIrq", -1},
    {"DigiDma", -1},      {"StereoReverse", 0},   {"Language", 0},
    {"EnhanceVideo", 1},  {"Sound", 4},           {"Animations", 1},
    {"End Turn Prompt", 1}, {"Blood", 0},         {"Paper During Process", 0},
    {"FinalZoom", 1},     {"AutoMap", 0},         {"Port", -1},
    {"IRQ", -1},          {"Baud", 115200},       {"PhonNumber", -1},
    {"InitString", -1},
};
const char kDefaultInitString[] = "X4V1E1 S0=0 S7=66";
const char kTemporaryName[] = "tarvelon.tmp";
constexpr int kMapScreenMode = 4;
constexpr int32_t kBaudRates[] = {115200, 57600, 19200, 14400, 9600, 4800, 2400};
constexpr int32_t kSoundMax = 4;
constexpr int32_t kPortMax = 3;
constexpr int32_t kIrqMin = 3;
constexpr int32_t kIrqMax = 15;
constexpr size_t kLineMax = kOptionsReadMax;

int32_t gValues[kOptionCount];
char gTexts[2][kOptionTextSize];
int32_t gChanged = 0;

bool IsTextOption(int index) { return index == kOptPhonNumber || index == kOptInitString; }
char* TextOf(int index) { return gTexts[index - kOptPhonNumber]; }

void SetDefaults() {
  for (int i = 0; i < kOptionCount; ++i) gValues[i] = kOptions[i].defaultValue;
  gTexts[0][0] = 0;
  CheckedStrCpy(gTexts[1], kDefaultInitString, __FILE__, __LINE__);
}

// "0x" and hex digits, else an optionally signed decimal number. False when neither.
bool ParseNumber(const char* text, int32_t* value) {
  long long v = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && std::isxdigit(uint8_t(text[2]))) {
    // Hexadecimal digits are a 32-bit unsigned value stored as signed: 0xffffffff is -1.
    unsigned long long u = std::strtoull(text + 2, nullptr, 16);
    *value = int32_t(uint32_t(u > UINT32_MAX ? UINT32_MAX : u));
    return true;
  } else {
    const char* digits = text + ((text[0] == '-' || text[0] == '+') ? 1 : 0);
    if (!std::isdigit(uint8_t(*digits))) return false;
    v = std::strtoll(text, nullptr, 10);
  }
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  *value = int32_t(v);
  return true;
}

// Values that other parts use as indices or divisors must lie in their ranges.
bool ValueAllowed(int index, int32_t v) {
  switch (index) {
    case kOptSound: return v >= 0 && v <= kSoundMax;
    case kOptPort: return v >= -1 && v <= kPortMax;
    case kOptIrq: return v == -1 || (v >= kIrqMin && v <= kIrqMax);
    case kOptBaud:
      for (int32_t rate : kBaudRates)
        if (v == rate) return true;
      return false;
    default: return true;
  }
}

void ParseLine(const char* line) {
  for (int i = 0; i < kOptionCount; ++i) {
    size_t keyLength = std::strlen(kOptions[i].key);
    if (std::strncmp(line, kOptions[i].key, keyLength) != 0) continue;
    // The value starts one character (the separator) after the key.
    const char* value = line + keyLength;
    if (*value) ++value;
    if (IsTextOption(i)) {
      size_t n = std::strlen(value);
      if (n >= 2 && value[0] == '"' && value[n - 1] == '"') {
        std::string text(value + 1, n - 2);
        SetOptionString(i, text.c_str());
      }
    } else {
      int32_t v;
      if (ParseNumber(value, &v)) SetOption(i, ValueAllowed(i, v) ? v : kOptions[i].defaultValue);
    }
    return;
  }
}
}  // namespace

int OptionsInit() {
  SetDefaults();
  gChanged = 0;
  return ReadOptionsFile();
}

int OptionsShutdown() {
  if (WriteOptionsFile() == 0) gChanged = 0;
  return 0;
}

int32_t GetOption(int index) {
  if (index < 0 || index >= kOptionCount || IsTextOption(index)) return 0;
  return gValues[index];
}

int32_t SetOption(int index, int32_t value) {
  if (index < 0 || index >= kOptionCount || IsTextOption(index)) return 0;
  if (index == kOptAnimations && GetGameMode() == kMapScreenMode && !EngineHooks().MapAnimSpritesLoaded())
    value = 0;
  if (gValues[index] != value) {
    gValues[index] = value;
    gChanged = 1;
  }
  if (index == kOptSound) EngineHooks().SoundOptionChanged();
  return value;
}

const char* GetOptionString(int index) { return IsTextOption(index) ? TextOf(index) : nullptr; }

int SetOptionString(int index, const char* text) {
  if (!IsTextOption(index)) return 0;
  CheckedStrCpy(TextOf(index), kOptionTextSize, text ? text : "", __FILE__, __LINE__);
  gChanged = 1;
  return 1;
}

int ReadOptionsFile() {
  int fd = FileOpen(kOptionsFileName, kFileRead);
  if (fd < 0) {
    gChanged = 1;
    return 1;
  }
  char data[kOptionsReadMax + 1];
  int32_t n = FileRead(fd, data, kOptionsReadMax);
  FileClose(fd);
  data[n < 0 ? 0 : n] = 0;

  const char* p = data;
  while (*p) {
    const char* end = p;
    while (*end && !(uint8_t(*end) < ' ' && *end != '\t')) ++end;
    char line[kLineMax + 1];
    size_t length = size_t(end - p) < kLineMax ? size_t(end - p) : kLineMax;
    std::memcpy(line, p, length);
    line[length] = 0;
    if (length > 0) ParseLine(line);
    p = end;
    while (*p && uint8_t(*p) < ' ' && *p != '\t') ++p;
  }
  gChanged = 0;

  int32_t language = gValues[kOptLanguage];
  TextLanguage = language == kLanguageFrench || language == kLanguageGerman ? language : kLanguageEnglish;
  if (gValues[kOptEnhanceVideo] == kEnglishVideoValue)
    TextLanguage = kLanguageEnglish;
  else
    gValues[kOptBlood] = 0;
  return 0;
}

int WriteOptionsFile() {
  if (!gChanged) return 0;
  int fd = FileOpen(kTemporaryName, kFileWrite);
  if (fd < 0) return 1;
  bool ok = true;
  for (int i = 0; i < kOptionCount; ++i) {
    char line[kOptionTextSize + 64];
    int n;
    if (IsTextOption(i))
      n = std::snprintf(line, sizeof line, "%s=\"%s\"%c%c", kOptions[i].key, TextOf(i), '\r', '\n');
    else
      n = std::snprintf(line, sizeof line, "%s=%d%c%c", kOptions[i].key, GetOption(i), '\r', '\n');
    if (FileWrite(fd, line, n) != n) ok = false;
  }
  if (FileClose(fd) != 0) ok = false;
  std::string temporary = DosResolve(kTemporaryName);
  if (!ok || std::rename(temporary.c_str(), DosResolve(kOptionsFileName).c_str()) != 0) {
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}

int32_t OptionsChanged() { return gChanged; }
