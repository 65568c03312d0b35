// The turn fields are 16-bit; writers store any value and readers see it sign-extended.
#include "model/model_state.h"

#include <cstring>

#include "model/game_settings.h"

namespace {
// gState is the only instance; value-initialising it zeroes every field and leaves the name empty.
struct ModelState {
  char name[kGameNameSize];
  // Stored truncated to 16 bits: SetTurnCounter(70000) keeps 4464, and SetTurnCounter(40000) reads
  // back as -25536.
  uint16_t turnCounter;
  uint16_t turnNumber;
  uint32_t crc;
  // Truncated to 8 bits, so SetGamePhase(300) keeps 44.
  int8_t phase;
  uint32_t serial;
  int32_t version;
};
ModelState gState{};
}  // namespace

void SetTurnCounter(int32_t value) { gState.turnCounter = uint16_t(value); }
int32_t GetTurnCounter() { return int16_t(gState.turnCounter); }
void SetTurnNumber(int32_t value) { gState.turnNumber = uint16_t(value); }
int32_t GetTurnNumber() { return int16_t(gState.turnNumber); }
void SetGamePhase(int32_t value) { gState.phase = int8_t(value); }
int32_t GetGamePhase() { return gState.phase; }
int32_t IsGameOver() { return GetGamePhase() == kGamePhaseOver ? 1 : 0; }
void SetSaveSerial(uint32_t value) { gState.serial = value; }
uint32_t GetSaveSerial() { return gState.serial; }
void SetVersion(int32_t value) { gState.version = value; }
int32_t GetVersion() { return gState.version; }
void SetGameCrc(uint32_t value) { gState.crc = value; }
uint32_t GetGameCrc() { return gState.crc; }

void SetGameName(const char* name) {
  if (!name) return;
  size_t length = std::strlen(name);
  // Only a name long enough to have a fourth character from the end can lose an extension.
  if (length >= 4 && name[length - 4] == '.') length -= 4;
  // "SAVE.SAV" has length 8 with a period at index 4, so "SAVE" is stored. Any result of 31
  // characters or more returns here and keeps the old name.
  if (length >= size_t(kGameNameSize)) return;
  // Zeroing first supplies the terminator, which the memcpy of length characters leaves out.
  std::memset(gState.name, 0, sizeof(gState.name));
  std::memcpy(gState.name, name, length);
}

const char* GetGameName() { return gState.name; }

// Both the pointer and the block calls work on the one live settings copy, so a change through the
// pointer shows in the next packed block.
GameSettings* GetGameSettings() { return &LiveSettings(); }
void SetGameSettings(const uint8_t* block) { UnpackGameSettings(block, &LiveSettings()); }
void GetGameSettingsBlock(uint8_t* out) { PackGameSettings(LiveSettings(), out); }

// The live settings are not touched.
void ClearModelState() { gState = ModelState{}; }
