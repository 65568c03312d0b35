// The game description record and the seat record it holds. Every game a machine knows of is
// described by one GameInfo; it travels in turn files and between machines exactly in the byte
// layout below, so it is written and read field by field.
//
// GameInfo, 519 bytes, little-endian:
//   0 name[31] | 31 i32 owner | 35 u32 game id | 39 i32 turn | 43 u32 crc | 47 i16 phase
//   49 i32 version | 53 GameSettings[56] | 109 i32 seat count | 113 PlayerSeat[58] x 7
// PlayerSeat, 58 bytes:
//   0 name[31] | 31 i32 password | 35 u8 player id | 36 u8 turn status | 37 u8 nation
//   38 u8 type | 39..42 i8 colony, exploration, combat, diplomacy modifiers | 43 u8 abilities[8]
//   51 i16 map zoom | 53 i16 map centre x | 55 i16 map centre y | 57 u8 independence
#pragma once
#include <cstdint>

#include "model/game_settings.h"
#include "model/players.h"

constexpr int32_t kGameInfoSize = 519;
constexpr int32_t kPlayerSeatSize = 58;
constexpr int32_t kGameInfoSeats = 7;
constexpr int32_t kGameInfoNameSize = 31;  // at most 30 characters and the terminator
constexpr int32_t kSeatNameSize = 31;
constexpr int32_t kSeatAbilities = 8;
constexpr int32_t kGameInfoSettingsOffset = 53;
constexpr int32_t kGameInfoSeatCountOffset = 109;
constexpr int32_t kGameInfoSeatsOffset = 113;
// The settings' world size: the side of the used square in cells, 0 for the whole map.
constexpr int32_t kMaxWorldSize = 256;
// The most human or the most computer seats a game's settings may name.
constexpr int32_t kMaxSideCount = 6;
// The game type of a game with several human seats (kGameTypeLocal: one).
constexpr int32_t kGameTypeNetwork = 4;

constexpr int32_t kMaxSeats = kGameInfoSeats;
// Seat types and turn states of a PlayerSeat.
constexpr uint8_t kSeatClosed = 1;
constexpr uint8_t kSeatHuman = 2;
constexpr uint8_t kSeatComputer = 3;
constexpr uint8_t kTurnWaiting = 2;
constexpr uint8_t kTurnHandedIn = 3;

struct PlayerSeat {
  char name[kSeatNameSize];
  int32_t password;
  uint8_t playerId;    // the seat's index
  uint8_t turnStatus;  // 2 not yet handed in, 3 handed in
  uint8_t nation;      // 0..4 the European nations, 5 the natives
  uint8_t type;        // 1 closed, 2 human, 3 computer
  int8_t colonyModifier;
  int8_t explorationModifier;
  int8_t combatModifier;
  int8_t diplomacyModifier;
  uint8_t abilities[kSeatAbilities];
  int16_t mapZoom;
  int16_t centreX;  // where the seat's map view opens, world units
  int16_t centreY;
  uint8_t independence;  // 0 not independent, 1 independent, 2 commonwealth
};

// The seat's modifiers by index: 0 colony, 1 exploration, 2 combat, 3 diplomacy.
inline int8_t* SeatModifier(PlayerSeat* seat, int32_t which) {
  switch (which) {
    case 0: return &seat->colonyModifier;
    case 1: return &seat->explorationModifier;
    case 2: return &seat->combatModifier;
    default: return &seat->diplomacyModifier;
  }
}

struct GameInfo {
  char name[kGameInfoNameSize];
  int32_t owner;  // the node holding the game's files; 0 this machine
  uint32_t gameId;
  int32_t turn;
  uint32_t crc;
  int16_t phase;
  int32_t version;
  GameSettings settings;
  int32_t seatCount;  // 0..7
  PlayerSeat seats[kGameInfoSeats];
};

// The settings a record or a saved game may carry: at most 6 human and 6 computer seats and a
// world size of 0 to 256.
bool CheckGameSettings(const GameSettings& settings);

void PackPlayerSeat(const PlayerSeat& seat, uint8_t out[kPlayerSeatSize]);
// Every name comes back terminated within its field.
void UnpackPlayerSeat(const uint8_t in[kPlayerSeatSize], PlayerSeat* seat);
void PackGameInfo(const GameInfo& info, uint8_t out[kGameInfoSize]);
void UnpackGameInfo(const uint8_t in[kGameInfoSize], GameInfo* info);

// The seat as the model's player record (applied: the zoom sign-extended, the independence's
// high byte 0), and the seat built from a record (the zoom's and the independence's low bits).
void SeatToPlayerRecord(const PlayerSeat& seat, PlayerRecord* record);
void PlayerRecordToSeat(const PlayerRecord& record, PlayerSeat* seat);

// The running game's id: the model's save serial.
uint32_t CurrentGameId();
// The record of the running game, from the model: name, id, settings, turn, phase, saved-game
// CRC, version, owner 0, and seat i from the player record whose id is i.
void BuildGameInfo(uint8_t out[kGameInfoSize]);
void BuildGameInfoRecord(GameInfo* out);
// Gives the model the record's name, id, settings, turn (counter and number), phase, CRC and
// version, and registers one player per seat in seat order; with reset the model is reset
// first. A seat count outside 0..7 registers no player.
void ApplyGameInfo(const GameInfo* info, int32_t reset);
