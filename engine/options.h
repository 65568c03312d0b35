// The options store: nineteen option values with their defaults, read from "tarvelon.cfg" by
// the "Options" row of the start-up table and written back at shutdown when anything changed
// (or the file was missing). Every other part reads them through GetOption.
//
// "tarvelon.cfg", plain text, one option a line: key '=' value. Numbers are decimal or "0x"
// hexadecimal (written in decimal); the two text options stand in double quotes. Lines are
// written ending in CR LF, in option order; at most the first 1,023 bytes are read.
#pragma once
#include <cstdint>

enum OptionId : int32_t {
  kOptDigiDeviceId = 0,
  kOptDigiPort = 1,
  kOptDigiIrq = 2,
  kOptDigiDma = 3,
  kOptStereoReverse = 4,
  kOptLanguage = 5,
  kOptEnhanceVideo = 6,
  kOptSound = 7,
  kOptAnimations = 8,
  kOptEndTurnPrompt = 9,
  kOptBlood = 10,
  kOptPaperDuringProcess = 11,
  kOptFinalZoom = 12,
  kOptAutoMap = 13,
  kOptPort = 14,
  kOptIrq = 15,
  kOptBaud = 16,
  kOptPhonNumber = 17,
  kOptInitString = 18,
  kOptionCount = 19,
};

constexpr char kOptionsFileName[] = "tarvelon.cfg";
constexpr int32_t kOptionsReadMax = 1023;
constexpr int32_t kOptionTextSize = 120;       // 119 characters and the terminator
constexpr int32_t kEnglishVideoValue = 317;    // "EnhanceVideo" value that forces English and allows "Blood"

// Sets the defaults and reads the file; 1 when it cannot be opened (not a required row).
int OptionsInit();
// Writes the file when an option changed since it was read, or it was missing. Once written
// nothing is left to write: a later shutdown without a new start (a fatal error's) writes
// nothing.
int OptionsShutdown();

// The value of options 0 to 16; 0 for 17, 18 and anything out of range.
int32_t GetOption(int index);
// Stores a value of options 0 to 16 and returns it (0 for other ids, nothing stored).
// "Animations" reads 0 on the map screen while the animation sprites are not loaded; "Sound"
// tells the sound layer afterwards.
int32_t SetOption(int index, int32_t value);
// The text of option 17 or 18; null for other ids.
const char* GetOptionString(int index);
// Copies text (cut to 119 characters) into option 17 or 18 and marks the options changed;
// returns 1, or 0 for other ids.
int SetOptionString(int index, const char* text);

// Reads "tarvelon.cfg": 0, or 1 when it cannot be opened (the defaults stay and the file
// will be written at shutdown).
int ReadOptionsFile();
// Writes "tarvelon.cfg" when the options changed, through a temporary file renamed over the
// old one. 0, or 1 when it could not be written (the old file is left as it was).
int WriteOptionsFile();
// Nonzero when an option changed since the file was read.
int32_t OptionsChanged();
