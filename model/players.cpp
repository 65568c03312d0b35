// Seven records in seat order. A record arrives by id from a game description record or a
// game file's chunks, in any order, so registration refuses only ids outside 0..6 and the
// player count is the highest id registered plus one. Every per-seat table is indexed only
// after its seat has been checked; command records come from other machines and are checked
// the same way before they touch anything.
#include "model/players.h"

#include <cstring>

#include "engine/byte_order.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/model_text.h"

namespace {
// Slot i holds the record registered with id i; slots never registered keep id 255 from
// ResetPlayers.
PlayerRecord gPlayers[kPlayerSeats];
// Highest registered id plus one, not the number of records: registering only id 3 gives 4, with
// slots 0..2 still free.
uint8_t gPlayerCount = 0;
// Indexed by seat directly, whether or not that seat has a registered record.
PlayerEconomy gEconomy[kPlayerSeats];
int32_t gEconomyTrailer[2];
uint8_t gAdviceFlags[kPlayerSeats][kAdviceRowBytes];
StartPoint gStartPositions[kPlayerSeats];

// Offsets of the 61-byte record.
constexpr int32_t kOffTurnStatus = 0;
// Each offset is the previous one plus the width of the field before it: the 31-byte name from 1
// ends at 31, so the seat value starts at 32; the modifiers fill 39..42, the abilities 43..50, and
// the last 16-bit field ends at byte 60, giving 61 bytes.
constexpr int32_t kOffName = 1;
constexpr int32_t kOffSeatValue = 32;
constexpr int32_t kOffId = 36;
constexpr int32_t kOffType = 37;
constexpr int32_t kOffNation = 38;
constexpr int32_t kOffModifiers = 39;
constexpr int32_t kOffAbilities = 43;
constexpr int32_t kOffZoom = 51;
constexpr int32_t kOffViewX = 55;
constexpr int32_t kOffViewY = 57;
constexpr int32_t kOffIndependence = 59;

// Command records: header, then the body.
constexpr int32_t kNameCommandSize = kCommandHeaderSize + kCmdNameField;        // 34
// The body of every command starts straight after the header, so each size is the header plus its
// body width.
constexpr int32_t kValueCommandSize = kCommandHeaderSize + 4;                   // 8
constexpr int32_t kAdviceCommandSize = kCommandHeaderSize + kAdviceRowBytes;    // 104
constexpr int32_t kCommandBody = kCommandHeaderSize;

// Seats are 0..6; every per-seat table index in this file goes through this check first.
bool IsSeat(int32_t player) { return player >= 0 && player < kPlayerSeats; }

bool IsAdviceFlag(int32_t flag) { return flag >= 0 && flag < kAdviceFlagCount; }

// Sets or clears one flag in a row without checking either index, so callers check row and flag
// first. Flag 13 is bit 5 of byte 1; the highest flag, 523, lands in byte 65.
void WriteFlag(int32_t row, int32_t flag, int32_t on) {
  uint8_t& byte = gAdviceFlags[row][flag / 8];
  const uint8_t bit = uint8_t(1u << (flag % 8));
  byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

// The seat of a record's player byte, or -1 when it names no seat.
int32_t RecordSeat(const uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  return IsSeat(player) ? player : -1;
}
}  // namespace

int32_t DecodePlayerRecord(const uint8_t* bytes, int32_t size, PlayerRecord* out) {
  // The fields are built in a local and copied to out only at the end, so a null or short input
  // leaves out untouched.
  if (!bytes || size < kPlayerRecordSize) return 1;
  PlayerRecord r{};
  r.turnStatus = bytes[kOffTurnStatus];
  std::memcpy(r.name, bytes + kOffName, kPlayerNameSize);
  // The last name byte is forced to zero, so a name field stored without a terminator still yields
  // at most 30 characters.
  r.name[kPlayerNameSize - 1] = 0;
  r.seatValue = GetLeS32(bytes + kOffSeatValue);
  r.id = bytes[kOffId];
  r.type = bytes[kOffType];
  r.nation = bytes[kOffNation];
  // Modifiers are signed bytes: a stored 254 reads as -2.
  r.colonyModifier = int8_t(bytes[kOffModifiers]);
  r.explorationModifier = int8_t(bytes[kOffModifiers + 1]);
  r.combatModifier = int8_t(bytes[kOffModifiers + 2]);
  r.diplomacyModifier = int8_t(bytes[kOffModifiers + 3]);
  std::memcpy(r.abilities, bytes + kOffAbilities, kPlayerAbilities);
  r.mapZoom = GetLeS32(bytes + kOffZoom);
  r.viewX = int16_t(GetLe16(bytes + kOffViewX));
  r.viewY = int16_t(GetLe16(bytes + kOffViewY));
  r.independence = int16_t(GetLe16(bytes + kOffIndependence));
  *out = r;
  return 0;
}

void EncodePlayerRecord(const PlayerRecord& r, uint8_t out[kPlayerRecordSize]) {
  // Zeroing first gives fixed bytes for every position before the fields are written over it, all
  // multi-byte values little-endian.
  std::memset(out, 0, kPlayerRecordSize);
  out[kOffTurnStatus] = r.turnStatus;
  std::memcpy(out + kOffName, r.name, kPlayerNameSize);
  // The terminator is forced here too, whatever the struct's name array holds.
  out[kOffName + kPlayerNameSize - 1] = 0;
  PutLe32(out + kOffSeatValue, uint32_t(r.seatValue));
  out[kOffId] = r.id;
  out[kOffType] = r.type;
  out[kOffNation] = r.nation;
  out[kOffModifiers] = uint8_t(r.colonyModifier);
  out[kOffModifiers + 1] = uint8_t(r.explorationModifier);
  out[kOffModifiers + 2] = uint8_t(r.combatModifier);
  out[kOffModifiers + 3] = uint8_t(r.diplomacyModifier);
  std::memcpy(out + kOffAbilities, r.abilities, kPlayerAbilities);
  PutLe32(out + kOffZoom, uint32_t(r.mapZoom));
  PutLe16(out + kOffViewX, uint16_t(r.viewX));
  PutLe16(out + kOffViewY, uint16_t(r.viewY));
  PutLe16(out + kOffIndependence, uint16_t(r.independence));
}

int32_t RegisterPlayer(const PlayerRecord* record) {
  // A null record or an id outside 0..6 is refused without touching any state; a later record with
  // the same id overwrites the earlier one.
  if (!record || !IsSeat(record->id)) return -1;
  const int32_t id = record->id;
  gPlayers[id] = *record;
  gPlayers[id].name[kPlayerNameSize - 1] = 0;
  // The count only rises, so registering ids out of order still ends at the highest plus one: ids
  // 4 then 1 give 5.
  if (gPlayerCount < id + 1) gPlayerCount = uint8_t(id + 1);
  return id;
}

PlayerRecord* FindPlayer(int32_t id) {
  // The loop compares stored ids, so with only id 3 registered, FindPlayer(1) scans slots 0..3,
  // meets id 255 in slot 1 and returns null.
  if (!IsSeat(id)) return nullptr;  // free slots carry id 255 and must not be found
  for (int32_t i = 0; i < gPlayerCount; ++i)
    if (gPlayers[i].id == id) return &gPlayers[i];
  return nullptr;
}

bool IsSysSeatName(const char* name) { return name && std::strncmp(name, "Sys.", 4) == 0; }

const char* GetPlayerName(int32_t player) {
  // Owners 10 and 11 are answered from the model strings before any seat lookup; any other
  // non-seat value yields null.
  if (player == kNativeVillageOwner) return ModelString(MakeStringId("NNNM"));
  if (player == kMotherCountryOwner) return ModelString(MakeStringId("MCNM"));
  const PlayerRecord* record = FindPlayer(player);
  return record ? record->name : nullptr;
}

int32_t GetPlayerCount() { return gPlayerCount; }

void ResetPlayers() {
  // Every slot gets a zeroed record and id 255, so FindPlayer finds nothing until records are
  // registered again.
  for (PlayerRecord& record : gPlayers) {
    record = PlayerRecord{};
    record.id = kFreePlayerId;
  }
  gPlayerCount = 0;
}

int32_t PlayerNation(int32_t player) {
  if (!IsSeat(player)) return -1;
  const PlayerRecord* record = FindPlayer(player);
  return record ? record->nation : -1;
}

PlayerEconomy* GetPlayerEconomy(int32_t seat) { return IsSeat(seat) ? &gEconomy[seat] : nullptr; }

int32_t* GetEconomyTrailer() { return gEconomyTrailer; }

void ClearPlayerEconomies() {
  for (PlayerEconomy& economy : gEconomy) economy = PlayerEconomy{};
  gEconomyTrailer[0] = gEconomyTrailer[1] = 0;
}

int32_t FindPlayerFeature(int32_t player, uint8_t key) {
  if (!IsSeat(player)) return -1;
  // Returns the first matching slot; searching for key 0 finds the first empty slot.
  for (int32_t slot = 0; slot < kFeatureSlots; ++slot)
    if (gEconomy[player].featureKey[slot] == key) return slot;
  return -1;
}

int32_t AddPlayerFeature(int32_t player, uint8_t key, int32_t value) {
  // Key 0 marks an empty slot, so this finds the first free one and also rejects a non-seat. The
  // key is not checked for an existing entry: adding it twice fills two slots, and
  // FindPlayerFeature returns the lower one.
  const int32_t slot = FindPlayerFeature(player, 0);
  if (slot < 0) return -1;
  gEconomy[player].featureKey[slot] = key;
  gEconomy[player].featureValue[slot] = value;
  return slot;
}

uint8_t* GetAdviceFlagBlock() { return &gAdviceFlags[0][0]; }

int32_t LocalAdviceRow() {
  // Outside the in-game screen, or while the host reports a process state, the local machine reads
  // row 0; a current player outside 0..6 also falls back to row 0.
  if (CurrentSetupScreen() != kSetupScreenInGame || Host().GetProcessState()) return 0;
  const int32_t seat = Host().GetCurrentPlayer();
  return IsSeat(seat) ? seat : 0;
}

void SetAdviceSeenLocal(int32_t flag, int32_t on) {
  if (IsAdviceFlag(flag)) WriteFlag(LocalAdviceRow(), flag, on);
}

void SetAdviceSeen(int32_t player, int32_t flag, int32_t on) {
  if (IsSeat(player) && IsAdviceFlag(flag)) WriteFlag(player, flag, on);
}

int32_t IsAdviceSeen(int32_t flag) { return IsPlayerAdviceSeen(LocalAdviceRow(), flag); }

int32_t IsPlayerAdviceSeen(int32_t player, int32_t flag) {
  if (!IsSeat(player) || !IsAdviceFlag(flag)) return 0;
  // Invalid seats or flags read as 0.
  return (gAdviceFlags[player][flag / 8] >> (flag % 8)) & 1;
}

void ClearAdviceFlags() { std::memset(gAdviceFlags, 0, sizeof gAdviceFlags); }

StartPoint* GetStartPositions() { return gStartPositions; }

// Command 41: +4 the name, 30 bytes, zero-filled. A longer name keeps its first 29 characters.
int32_t IssuePlayerName(int32_t player, const char* name) {
  // The record starts zeroed, so the name field is zero-filled behind the text and a null name
  // sends an empty field.
  uint8_t record[kNameCommandSize] = {};
  SetCommandHeader(record, kCmdPlayerName, player);
  if (name) {
    const size_t length = std::strlen(name);
    // At most 29 characters are copied: a 40-character name sends its first 29, and byte 29 of the
    // field stays 0 as the terminator.
    std::memcpy(record + kCommandBody, name, length < kCmdNameField - 1 ? length : kCmdNameField - 1);
  }
  return QueueCommand(record);
}

int32_t OnPlayerName(int32_t /*phase*/, uint8_t* record) {
  const int32_t seat = RecordSeat(record);
  // A record whose seat has no registered record is refused with -1.
  PlayerRecord* player = seat < 0 ? nullptr : FindPlayer(seat);
  if (!player) return -1;
  std::memset(player->name, 0, sizeof player->name);
  // All 30 field bytes go into the 31-byte name after it was zeroed, so its last byte stays 0 even
  // when the sender filled the field.
  std::memcpy(player->name, record + kCommandBody, kCmdNameField);
  return 0;
}

// Command 48: +4 the control value (32-bit). Phase 2 hands the seat to the computer (value
// nonzero) or takes it out of the game (0).
int32_t IssueControlType(int32_t player, int32_t value) {
  uint8_t record[kValueCommandSize] = {};
  SetCommandHeader(record, kCmdControlType, player);
  PutLe32(record + kCommandBody, uint32_t(value));
  return QueueCommand(record);
}

int32_t OnControlType(int32_t phase, uint8_t* record) {
  const int32_t seat = RecordSeat(record);
  PlayerRecord* player = seat < 0 ? nullptr : FindPlayer(seat);
  // Only the turn-update phase applies the change; other phases return -1 and leave the record
  // alone.
  if (!player || phase != kPhaseTurnUpdate) return -1;
  // Any nonzero value gives computer and 0 gives out; this command never makes a seat human.
  player->type = GetLeS32(record + kCommandBody) ? kPlayerComputer : kPlayerOut;
  return 0;
}

// Command 43: +4 the contract state (32-bit).
int32_t IssueSetContractState(int32_t /*phase*/, char* /*text*/, int32_t player, int32_t value) {
  uint8_t record[kValueCommandSize] = {};
  SetCommandHeader(record, kCmdSetContractState, player);
  PutLe32(record + kCommandBody, uint32_t(value));
  return QueueCommand(record);
}

int32_t OnSetContractState(int32_t /*phase*/, uint8_t* record) {
  const int32_t seat = RecordSeat(record);
  // Only the seat is checked: the contract state is stored in that seat's economy even when no
  // record is registered for it.
  if (seat < 0) return -1;
  gEconomy[seat].contractState = GetLeS32(record + kCommandBody);
  return 0;
}

// Command 35: +4 the seat's 100 bytes of advice flags. Only the latest travels with the turn.
int32_t IssueAdviceFlags(int32_t player) {
  if (!IsSeat(player)) return -1;
  // Queued advice-flag commands are removed first, so only this latest row is sent.
  RemoveCommandsOfKind(kCmdAdviceFlags);
  uint8_t record[kAdviceCommandSize] = {};
  SetCommandHeader(record, kCmdAdviceFlags, player);
  std::memcpy(record + kCommandBody, gAdviceFlags[player], kAdviceRowBytes);
  return QueueCommand(record);
}

int32_t OnAdviceFlags(int32_t phase, uint8_t* record) {
  const int32_t seat = RecordSeat(record);
  // Applied only in the apply phase; the received row replaces the seat's whole row.
  if (seat < 0 || phase != kPhaseApply) return -1;
  std::memcpy(gAdviceFlags[seat], record + kCommandBody, kAdviceRowBytes);
  return 0;
}

namespace {
// Every record starts free, as after a model reset.
struct PlayersStart {
  // Runs during static initialisation, so the slots carry id 255 before anything is registered.
  PlayersStart() { ResetPlayers(); }
} gPlayersStart;
}  // namespace

namespace {
uint8_t gSeatColours[kPlayerSeats] = {};
}  // namespace

uint8_t* GetSeatColours() { return gSeatColours; }

void PackGameVars(uint8_t out[kGameVarsSize]) {
  for (int32_t i = 0; i < kPlayerSeats; ++i) {
    // Seat i's x sits at byte 4i and y at 4i+2, the colours follow at 28+i: seat 2 uses bytes 8,
    // 10 and 30, and seat 6's colour at 34 is the last of the 35.
    PutLe16(out + 4 * i, uint16_t(gStartPositions[i].x));
    PutLe16(out + 4 * i + 2, uint16_t(gStartPositions[i].y));
    out[4 * kPlayerSeats + i] = gSeatColours[i];
  }
}

void UnpackGameVars(const uint8_t in[kGameVarsSize]) {
  for (int32_t i = 0; i < kPlayerSeats; ++i) {
    // Reads the same layout back, the coordinates as signed 16-bit values.
    gStartPositions[i] = StartPoint{GetLeS16(in + 4 * i), GetLeS16(in + 4 * i + 2)};
    gSeatColours[i] = in[4 * kPlayerSeats + i];
  }
}

void ClearGameVars() {
  for (StartPoint& p : gStartPositions) p = StartPoint{};
  std::memset(gSeatColours, 0, sizeof gSeatColours);
}
