/*
 * Applies a game description record to the model and builds one from the model, moving the
 * settings through the packed block and the settings getter; broadcasting the current game does
 * nothing.
 */
#include "flow/game_info_apply_placeholder.h"

#include "flow/game_info.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/turn_update.h"

void ApplyGameInfo(const GameInfo* info, int32_t reset) {
  // A null record changes nothing.
  if (!info) return;
  if (reset) ResetGameModel();
  SetGameName(info->name);
  SetSaveSerial(info->gameId);
  uint8_t settings[kGameSettingsSize];
  PackGameSettings(info->settings, settings);
  SetGameSettings(settings);
  SetTurnCounter(info->turn);
  SetTurnNumber(info->turn);
  SetGamePhase(info->phase);
  SetGameCrc(info->crc);
  SetVersion(info->version);
  // A count over seven registers the first seven seats; a negative count registers none.
  for (int32_t i = 0; i < info->seatCount && i < kGameInfoSeats; ++i) {
    PlayerRecord record{};
    SeatToPlayerRecord(info->seats[i], &record);
    RegisterPlayer(&record);
  }
}

void BuildGameInfoRecord(GameInfo* out) {
  *out = GameInfo{};
  const char* name = GetGameName();
  for (int32_t i = 0; name && name[i] && i < kGameInfoNameSize - 1; ++i) out->name[i] = name[i];
  out->gameId = GetSaveSerial();
  out->turn = GetTurnNumber();
  out->crc = GetGameCrc();
  out->phase = int16_t(GetGamePhase());
  out->version = GetVersion();
  out->settings = *GetGameSettings();
  // The player count is stored as given; the loop below fills at most seven seats.
  out->seatCount = GetPlayerCount();
  for (int32_t i = 0; i < out->seatCount && i < kGameInfoSeats; ++i)
    if (const PlayerRecord* record = FindPlayer(i)) PlayerRecordToSeat(*record, &out->seats[i]);
}

void BroadcastCurrentGame() {}
