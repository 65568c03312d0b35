// The scenario record of a running game: the parsed scenario that the game keeps in its saved
// files (5,016 bytes in its stream form). The scenario loader fills it; until it is built the
// record stays empty and only travels through the game files.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kScenarioNameSize = 30;
constexpr int32_t kScenarioTexts = 5;
constexpr int32_t kScenarioTextBlocks = 3;
constexpr int32_t kScenarioGameInfoSize = 519;
constexpr int32_t kScenarioShipsSize = 10 * 215;
constexpr int32_t kScenarioIndependence = 6;
constexpr int32_t kScenarioRecordSize = 5016;

struct ScenarioTextBlock {
  int8_t language;              // 0 English, 1 German, 2 Italian
  char name[kScenarioNameSize];
  // Description, win text, lost text, no-colonies text, sole-survivor text; empty = none.
  std::string texts[kScenarioTexts];
};

struct ScenarioRecord {
  ScenarioTextBlock blocks[kScenarioTextBlocks];
  uint8_t game[kScenarioGameInfoSize];      // the scenario's game description record
  uint8_t european[kScenarioShipsSize];     // ten ship arrivals of 215 bytes each
  uint8_t native[kScenarioShipsSize];
  int32_t earlyDiplomacy;
  int32_t reserved;
  int32_t independence[kScenarioIndependence];
  int32_t textCount;
  int32_t europeanCount;
  int32_t nativeCount;
};

// The running game's record.
ScenarioRecord& GetScenarioRecord();
// Empties every field.
void ClearScenarioRecord();
