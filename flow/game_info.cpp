// Field-by-field conversion of the game description record; the settings block uses the one
// pack and unpack pair that the "GSET" chunk uses.
#include "flow/game_info.h"

#include <cstdio>
#include <cstring>

#include "engine/byte_order.h"
#include "model/model_state.h"
#include "rules/turn_update.h"

namespace {
// Copies at most size-1 characters into a zeroed field, so the stored name is always terminated
// and followed by zeros; a 40-character name keeps its first 30.
void PutName(uint8_t* out, const char* name, int32_t size) {
  const size_t length = strnlen(name, size_t(size - 1));
  std::memset(out, 0, size_t(size));
  std::memcpy(out, name, length);
}
// The field's last byte is forced to 0, so a stored name without a terminator comes back as its
// first size-1 characters.
void GetName(const uint8_t* in, char* name, int32_t size) {
  std::memcpy(name, in, size_t(size));
  name[size - 1] = 0;
}
}  // namespace

// The seat counts are checked only against 6 from above; the world size must lie in 0..256.
bool CheckGameSettings(const GameSettings& s) {
  return s.humanPlayers <= kMaxSideCount && s.computerPlayers <= kMaxSideCount && s.worldSize >= 0 &&
         s.worldSize <= kMaxWorldSize;
}

// The name fills bytes 0..30, so the password starts at 31; signed fields are stored as their
// two's-complement bits.
void PackPlayerSeat(const PlayerSeat& s, uint8_t out[kPlayerSeatSize]) {
  PutName(out, s.name, kSeatNameSize);
  PutLe32(out + 31, uint32_t(s.password));
  out[35] = s.playerId;
  out[36] = s.turnStatus;
  out[37] = s.nation;
  out[38] = s.type;
  out[39] = uint8_t(s.colonyModifier);
  out[40] = uint8_t(s.explorationModifier);
  out[41] = uint8_t(s.combatModifier);
  out[42] = uint8_t(s.diplomacyModifier);
  std::memcpy(out + 43, s.abilities, kSeatAbilities);
  PutLe16(out + 51, uint16_t(s.mapZoom));
  PutLe16(out + 53, uint16_t(s.centreX));
  PutLe16(out + 55, uint16_t(s.centreY));
  out[57] = s.independence;
}

// Signed fields are sign-extended back: a modifier byte 0xFE becomes -2 and a zoom of FF FF
// becomes -1.
void UnpackPlayerSeat(const uint8_t in[kPlayerSeatSize], PlayerSeat* s) {
  GetName(in, s->name, kSeatNameSize);
  s->password = GetLeS32(in + 31);
  s->playerId = in[35];
  s->turnStatus = in[36];
  s->nation = in[37];
  s->type = in[38];
  s->colonyModifier = int8_t(in[39]);
  s->explorationModifier = int8_t(in[40]);
  s->combatModifier = int8_t(in[41]);
  s->diplomacyModifier = int8_t(in[42]);
  std::memcpy(s->abilities, in + 43, kSeatAbilities);
  s->mapZoom = GetLeS16(in + 51);
  s->centreX = GetLeS16(in + 53);
  s->centreY = GetLeS16(in + 55);
  s->independence = in[57];
}

// Seat i starts at 113 + 58 * i, so seat 6 runs from 461 to 518 and the record fills exactly 519
// bytes.
void PackGameInfo(const GameInfo& g, uint8_t out[kGameInfoSize]) {
  PutName(out, g.name, kGameInfoNameSize);
  PutLe32(out + 31, uint32_t(g.owner));
  PutLe32(out + 35, g.gameId);
  PutLe32(out + 39, uint32_t(g.turn));
  PutLe32(out + 43, g.crc);
  PutLe16(out + 47, uint16_t(g.phase));
  PutLe32(out + 49, uint32_t(g.version));
  PackGameSettings(g.settings, out + kGameInfoSettingsOffset);
  PutLe32(out + kGameInfoSeatCountOffset, uint32_t(g.seatCount));
  for (int32_t i = 0; i < kGameInfoSeats; ++i)
    PackPlayerSeat(g.seats[i], out + kGameInfoSeatsOffset + kPlayerSeatSize * i);
}

// All seven seats are read whatever the stored seat count says.
void UnpackGameInfo(const uint8_t in[kGameInfoSize], GameInfo* g) {
  GetName(in, g->name, kGameInfoNameSize);
  g->owner = GetLeS32(in + 31);
  g->gameId = GetLe32(in + 35);
  g->turn = GetLeS32(in + 39);
  g->crc = GetLe32(in + 43);
  g->phase = GetLeS16(in + 47);
  g->version = GetLeS32(in + 49);
  UnpackGameSettings(in + kGameInfoSettingsOffset, &g->settings);
  g->seatCount = GetLeS32(in + kGameInfoSeatCountOffset);
  for (int32_t i = 0; i < kGameInfoSeats; ++i)
    UnpackPlayerSeat(in + kGameInfoSeatsOffset + kPlayerSeatSize * i, &g->seats[i]);
}

void SeatToPlayerRecord(const PlayerSeat& s, PlayerRecord* r) {
  // The static_assert ties the field sizes together so each single memcpy fits both sides; the
  // name is terminated again on the copy.
  static_assert(kSeatNameSize == kPlayerNameSize && kSeatAbilities == kPlayerAbilities);
  std::memcpy(r->name, s.name, kPlayerNameSize);
  r->name[kPlayerNameSize - 1] = 0;
  r->seatValue = s.password;
  r->id = s.playerId;
  r->turnStatus = s.turnStatus;
  r->nation = s.nation;
  r->type = s.type;
  r->colonyModifier = s.colonyModifier;
  r->explorationModifier = s.explorationModifier;
  r->combatModifier = s.combatModifier;
  r->diplomacyModifier = s.diplomacyModifier;
  std::memcpy(r->abilities, s.abilities, kPlayerAbilities);
  r->mapZoom = s.mapZoom;
  r->viewX = s.centreX;
  r->viewY = s.centreY;
  r->independence = s.independence;
}

void PlayerRecordToSeat(const PlayerRecord& r, PlayerSeat* s) {
  std::memcpy(s->name, r.name, kSeatNameSize);
  s->name[kSeatNameSize - 1] = 0;
  s->password = r.seatValue;
  s->playerId = r.id;
  s->turnStatus = r.turnStatus;
  s->nation = r.nation;
  s->type = r.type;
  s->colonyModifier = r.colonyModifier;
  s->explorationModifier = r.explorationModifier;
  s->combatModifier = r.combatModifier;
  s->diplomacyModifier = r.diplomacyModifier;
  std::memcpy(s->abilities, r.abilities, kSeatAbilities);
  // Only the zoom's low 16 bits survive: a record zoom of 0x10002 becomes 2.
  s->mapZoom = int16_t(uint16_t(uint32_t(r.mapZoom) & 0xffff));
  s->centreX = r.viewX;
  s->centreY = r.viewY;
  s->independence = uint8_t(r.independence & 0xff);
}

uint32_t CurrentGameId() { return GetSaveSerial(); }

void BuildGameInfoRecord(GameInfo* g) {
  // Zeroing first leaves every seat past the count, and any seat whose player is not found, all
  // zeros.
  std::memset(g, 0, sizeof *g);
  std::snprintf(g->name, sizeof g->name, "%s", GetGameName());
  g->owner = 0;
  g->gameId = GetSaveSerial();
  g->turn = GetTurnNumber();
  g->crc = GetGameCrc();
  g->phase = int16_t(GetGamePhase());
  g->version = GetVersion();
  g->settings = LiveSettings();
  const int32_t count = GetPlayerCount();
  // The player count is clamped into 0..7: nine players give seven seats, a negative count none.
  g->seatCount = count < 0 ? 0 : count > kGameInfoSeats ? kGameInfoSeats : count;
  for (int32_t i = 0; i < g->seatCount; ++i)
    if (const PlayerRecord* p = FindPlayer(i)) PlayerRecordToSeat(*p, &g->seats[i]);
}

void BuildGameInfo(uint8_t out[kGameInfoSize]) {
  GameInfo g;
  BuildGameInfoRecord(&g);
  PackGameInfo(g, out);
}

void ApplyGameInfo(const GameInfo* info, int32_t reset) {
  // Every game field is applied before the seat count is checked, so an out-of-range count still
  // changes the name, settings, turn and the rest.
  if (reset) ResetGameModel();
  SetGameName(info->name);
  SetSaveSerial(info->gameId);
  LiveSettings() = info->settings;
  SetTurnCounter(info->turn);
  SetTurnNumber(info->turn);
  SetGamePhase(info->phase);
  SetGameCrc(info->crc);
  SetVersion(info->version);
  if (info->seatCount < 0 || info->seatCount > kGameInfoSeats) return;
  for (int32_t i = 0; i < info->seatCount; ++i) {
    PlayerRecord record{};
    SeatToPlayerRecord(info->seats[i], &record);
    // The result of each registration is ignored.
    RegisterPlayer(&record);
  }
}
