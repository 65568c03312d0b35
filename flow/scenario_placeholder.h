// The game description record and its seats, and the template loader. The scenario-templates
// issue builds them; until then the records are plain structs and loading a template gives a
// fixed default game (one human seat and three computer seats) and remembers the file name.
#pragma once
#include <cstdint>

#include "model/flow_state_placeholder.h"

constexpr int32_t kSeatNameSize = 31;  // 30 characters and the terminator
constexpr int32_t kMaxSeats = 7;
constexpr int32_t kSeatAbilities = 8;
constexpr uint8_t kSeatClosed = 1;
constexpr uint8_t kSeatHuman = 2;
constexpr uint8_t kSeatComputer = 3;
constexpr uint8_t kTurnWaiting = 2;
constexpr uint8_t kTurnHandedIn = 3;

struct PlayerSeat {
  char name[kSeatNameSize];
  int32_t password;
  uint8_t playerId;
  uint8_t turnStatus;
  uint8_t nation;
  uint8_t type;
  int8_t modifiers[4];  // colony, exploration, combat, diplomacy
  uint8_t abilities[kSeatAbilities];
  int16_t mapZoom;
  uint32_t mapCentre;
  uint8_t independence;
};

struct GameInfo {
  char name[kSeatNameSize];
  int32_t owner;
  uint32_t gameId;
  int32_t turn;
  uint32_t crc;
  int16_t phase;
  int32_t version;
  GameSettings settings;
  int32_t seatCount;
  PlayerSeat seats[kMaxSeats];
};

// 0 and the template's game in info, or 1 with info untouched.
int LoadScenario(const char* name, GameInfo* info);
// The file name LoadScenario was last given (for tests).
const char* LastLoadedScenario();

// The scenario record as far as the template list needs it.
struct ScenarioRecord {
  GameInfo info;
};
void ClearScenario(ScenarioRecord* record);
// 0 when the template was read whole (its game name in record->info.name), 1 otherwise.
int ReadScenarioFile(const char* name, ScenarioRecord* record, int quiet);
