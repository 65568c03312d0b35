// Game description records for tests that process whole turns of a small game.
#pragma once
#include <cstdint>
#include <cstdio>

#include "flow/game_file.h"
#include "flow/game_info.h"

// A network game of `seats` computer seats, none handed in: seat i is "Seat i+1" of nation i.
inline GameInfo ComputerGameRecord(uint32_t id, const char* name, int32_t seats) {
  GameInfo info{};
  std::snprintf(info.name, sizeof info.name, "%s", name);
  info.gameId = id;
  info.version = GetSaveVersion();
  info.seatCount = seats;
  info.settings.gameType = kGameTypeNetwork;
  for (int32_t i = 0; i < seats; ++i) {
    PlayerSeat& s = info.seats[i];
    std::snprintf(s.name, sizeof s.name, "Seat %d", int(i + 1));
    s.playerId = uint8_t(i);
    s.nation = uint8_t(i);
    s.type = kSeatComputer;
    s.turnStatus = kTurnWaiting;
  }
  return info;
}
