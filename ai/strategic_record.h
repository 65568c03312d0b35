// The computer player's memory of the other seats: a personality of five values taken from its
// nation, and for every seat a base attitude, a hostility and a trust (0..100) that battles and
// trade agreements move. The record also names the seat the computer is playing, which the
// rest of the computer player takes as "the computer player". One record exists; it travels
// in the seat's saved state (the stream form below) between the seat's turns.
//
// Stream form, little-endian: reserved word (4), two reserved halves (2 + 2); from format
// version 2 on, the five personality values (4 each) and for each seat 0..6 its base
// attitude, hostility and trust (2 each).
#pragma once
#include <cstdint>

struct AiStream;

constexpr int32_t kPersonalityValues = 5;
constexpr int32_t kRecordSeats = 7;

struct StrategicRecord {
  uint32_t reserved = 0;
  int32_t player = 0;
  int16_t reservedHalves[2] = {};
  int32_t personality[kPersonalityValues] = {};
  int16_t baseAttitude[kRecordSeats] = {};
  int16_t hostility[kRecordSeats] = {};
  int16_t trust[kRecordSeats] = {};
};

// The one record.
StrategicRecord& GetStrategicRecord();

// Player 0, reserved halves 0, personality {0, 50, 50, 100, 50}, every seat's base attitude
// 75, hostility 0 and trust 50; the reserved word keeps its value.
void ResetStrategicRecord(StrategicRecord* record);
void WriteStrategicRecord(const StrategicRecord* record, AiStream* stream);
// Reads the reserved fields, and the rest only when the stream's version is 2 or more. A
// personality value outside 0..100 leaves the record's personality as it was; hostility and
// trust read outside 0..100 are held to it.
void ReadStrategicRecord(StrategicRecord* record, AiStream* stream);
// Whether the record's player is of the natives' nation.
bool IsNativeComputerPlayer(const StrategicRecord* record);

// Once per turn of the computer seat, after its diplomacy ran: a personality still at its reset
// value is loaded from the player's nation (nations 0..5); battle reports against the player
// raise the attacker's hostility and lower its trust; the player's accepted trade agreements
// move the partner's trust; every other seat's hostility decays.
void UpdateAttitudes(StrategicRecord* record);

// News items and messages that the update reads.
constexpr int32_t kNewsBattleReport = 100301;
constexpr int32_t kMsgAgreementAccepted = 37002;
