#include "flow/scenario_placeholder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/stream.h"

namespace {
std::string gLast;
}  // namespace

int LoadScenario(const char* name, GameInfo* info) {
  gLast = name ? name : "";
  if (!info) return 1;
  *info = GameInfo{};
  std::snprintf(info->name, sizeof info->name, "%s", "New World");
  info->version = 110;
  info->phase = 2;
  GameSettings& s = info->settings;
  s.humanPlayers = 1;
  s.computerPlayers = 3;
  s.nativeTribes = 30;
  s.nativeDisposition = 1;
  s.landSeeds = 40;
  s.waterSeeds = 10;
  s.resources = 1;
  s.timerBonus = 1;
  s.movement = 1;
  s.difficulty = 1;
  // The multiplayer template is a network game for two humans.
  const bool multi = gLast == "multi.bu5";
  s.gameType = multi ? 4 : 3;
  if (multi) s.humanPlayers = 2;
  s.worldSize = 128;
  info->seatCount = 4;
  for (int32_t i = 0; i < info->seatCount; ++i) {
    PlayerSeat& seat = info->seats[i];
    std::snprintf(seat.name, sizeof seat.name, "Seat %d", int(i + 1));
    seat.playerId = uint8_t(i);
    seat.turnStatus = 3;
    seat.nation = uint8_t(i);
    seat.type = i < s.humanPlayers ? 2 : 3;
    seat.mapZoom = -1;
  }
  return 0;
}

const char* LastLoadedScenario() { return gLast.c_str(); }

void ClearScenario(ScenarioRecord* record) {
  if (record) *record = ScenarioRecord{};
}

// Until the reader exists: a file that opens and is not empty reads, and its game name is the
// file's name.
int ReadScenarioFile(const char* name, ScenarioRecord* record, int) {
  Stream* s = name ? StreamOpen(name, "rb", 0, 1) : nullptr;
  if (!s) return 1;
  const int32_t size = s->size;
  StreamClose(s);
  if (size <= 0) return 1;
  if (record) std::snprintf(record->info.name, sizeof record->info.name, "%s", name);
  return 0;
}
