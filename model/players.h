// The seats: one record per seat (up to seven), each seat's economy and score record, the
// advice flags that remember which advisor texts a seat has seen, the start positions, and the
// seat commands (name 41, control type 48, contract state 43, advice flags 35).
//
// PlayerRecord on disk (the body of a "PLYR" chunk), 61 bytes, little-endian:
//   0 u8 turn status | 1 name[31] | 32 i32 seat value | 36 u8 id (255 free) | 37 u8 type
//   38 u8 nation | 39..42 i8 colony, exploration, combat, diplomacy modifiers
//   43 u8 abilities[8] | 51 i32 map zoom | 55 i16 view x | 57 i16 view y | 59 i16 independence
#pragma once
#include <cstdint>

constexpr int32_t kPlayerSeats = 7;
constexpr int32_t kPlayerRecordSize = 61;
constexpr int32_t kPlayerNameSize = 31;  // the record's name field, zero-terminated
constexpr uint8_t kFreePlayerId = 255;
constexpr int32_t kPlayerAbilities = 8;

// PlayerRecord::type.
constexpr uint8_t kPlayerOut = 1;
constexpr uint8_t kPlayerHuman = 2;
constexpr uint8_t kPlayerComputer = 3;

// Owners without a seat record.
constexpr int32_t kNativeVillageOwner = 10;
constexpr int32_t kMotherCountryOwner = 11;

struct PlayerRecord {
  uint8_t turnStatus;  // 2 waiting for the seat's turn, 3 handed in
  char name[kPlayerNameSize];
  int32_t seatValue;   // carried over from the game description record
  uint8_t id;          // seat 0..6, kFreePlayerId for a free slot
  uint8_t type;        // kPlayerOut, kPlayerHuman, kPlayerComputer
  uint8_t nation;      // 0..8; 5 the natives
  int8_t colonyModifier;
  int8_t explorationModifier;
  int8_t combatModifier;
  int8_t diplomacyModifier;
  uint8_t abilities[kPlayerAbilities];
  int32_t mapZoom;
  int16_t viewX;       // map view centre, world units
  int16_t viewY;
  int16_t independence;  // 0..2
};

// Field-by-field conversion of the 61-byte record. Decode returns 0, or 1 when fewer than 61
// bytes are given.
int32_t DecodePlayerRecord(const uint8_t* bytes, int32_t size, PlayerRecord* out);
void EncodePlayerRecord(const PlayerRecord& record, uint8_t out[kPlayerRecordSize]);

constexpr int32_t kFeatureSlots = 8;
constexpr int32_t kSkillCount = 7;
constexpr int32_t kScorePercentages = 4;

// Feature keys used by the seat checks and the turn update.
constexpr uint8_t kFeatureGoldHeld = 1;
constexpr uint8_t kFeaturePopulation = 2;
constexpr uint8_t kFeatureColonyLevels = 3;
constexpr uint8_t kFeatureNativeFriendship = 8;
constexpr uint8_t kFeatureNativeFederation = 12;
constexpr uint8_t kFeatureSoleSurvivor = 14;

// A seat's economy and score record (115 bytes in the "SCOR" chunk).
struct PlayerEconomy {
  int32_t colonyTerm;
  int32_t exploredLand;  // land cells this seat was the first to see
  int32_t combatTerm;
  int32_t diplomacyTerm;
  int32_t turnTimeTerm;
  int8_t percent[kScorePercentages];  // one for each of the first four terms
  uint8_t featureKey[kFeatureSlots];  // 0 = empty slot
  uint8_t featureByte[kFeatureSlots];
  int32_t featureValue[kFeatureSlots];
  uint8_t skillLevel[kSkillCount];
  int32_t skillPoints[kSkillCount];
  int32_t contractState;
  int32_t tradeValue;    // kept for the trade rules
};

// Seat records.
// Registers a record in the slot named by its id. Returns the id, or -1 (nothing changed)
// for an id outside 0..6.
int32_t RegisterPlayer(const PlayerRecord* record);
// The first of the first player-count slots whose id is the given one; null for an id outside
// 0..6 (free slots carry id 255).
PlayerRecord* FindPlayer(int32_t id);
// 'NNNM' for owner 10, 'MCNM' for owner 11, else the seat's name; null for an unknown seat.
const char* GetPlayerName(int32_t player);
// Whether the seat's name marks a seat handed to the computer ("Sys.").
bool IsSysSeatName(const char* name);
// Highest registered id plus one.
int32_t GetPlayerCount();
// Marks the seven records free (id 255) and sets the player count to 0.
void ResetPlayers();
// The nation of a seat's record, or -1 when the seat has none.
int32_t PlayerNation(int32_t player);

// The record of a seat 0..6, or null for any other value.
PlayerEconomy* GetPlayerEconomy(int32_t seat);
// The two values saved after the seven economy records.
int32_t* GetEconomyTrailer();
// Zeroes the seven economy records and the trailer.
void ClearPlayerEconomies();

// Features.
// The slot 0..7 holding the key, or -1 (also for a player outside 0..6).
int32_t FindPlayerFeature(int32_t player, uint8_t key);
// Puts the key into the first empty slot with its value; returns the slot, or -1 when the
// player is not a seat or no slot is free.
int32_t AddPlayerFeature(int32_t player, uint8_t key, int32_t value);

// Advice flags: one row of 100 bytes per seat; flag n is bit n % 8 of byte n / 8.
constexpr int32_t kAdviceRowBytes = 100;
constexpr int32_t kAdviceFlagCount = 524;  // flags 0..523
constexpr int32_t kAdviceBlockSize = kPlayerSeats * kAdviceRowBytes;

// The 700 bytes, seat by seat (the tutorial progress file and the "TUST" chunk).
uint8_t* GetAdviceFlagBlock();
// The row the local machine reads: the playing seat's while a game runs on the map screen and
// no turn is processed, else row 0.
int32_t LocalAdviceRow();
void SetAdviceSeenLocal(int32_t flag, int32_t on);
void SetAdviceSeen(int32_t player, int32_t flag, int32_t on);
int32_t IsAdviceSeen(int32_t flag);
int32_t IsPlayerAdviceSeen(int32_t player, int32_t flag);
void ClearAdviceFlags();

// Start positions in world units, one per seat (part of the game variables block).
struct StartPoint {
  int16_t x;
  int16_t y;
};
StartPoint* GetStartPositions();

// Seat commands (kinds in model/command_table.h): name 41, control type 48, contract state 43,
// advice flags 35. The issuers queue a record for the seat and return the queue's result; the
// handlers take (phase, record) and ignore a record whose player byte is not a seat 0..6.
constexpr int32_t kCmdNameField = 30;  // the name field of command 41

int32_t IssuePlayerName(int32_t player, const char* name);
int32_t IssueControlType(int32_t player, int32_t value);
int32_t IssueSetContractState(int32_t phase, char* text, int32_t player, int32_t value);
int32_t IssueAdviceFlags(int32_t player);
int32_t OnPlayerName(int32_t phase, uint8_t* record);
int32_t OnControlType(int32_t phase, uint8_t* record);
int32_t OnSetContractState(int32_t phase, uint8_t* record);
int32_t OnAdviceFlags(int32_t phase, uint8_t* record);
// The seven seats' colour indices, kept beside the start positions: together they make the
// 35-byte game variables block ("GVAR"): seven {i16 x, i16 y} start points, then the seven
// colours, little-endian.
uint8_t* GetSeatColours();
constexpr int32_t kGameVarsSize = 35;
void PackGameVars(uint8_t out[kGameVarsSize]);
void UnpackGameVars(const uint8_t in[kGameVarsSize]);
// Zeroes the start positions and the colours.
void ClearGameVars();
