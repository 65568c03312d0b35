// A game open at this machine for tests of what reads the open game's type: a listed game
// description record made current, as the set-up screens leave it when a game starts.
#pragma once
#include <cstdint>

#include "flow/game_info.h"
#include "flow/game_list.h"

constexpr uint32_t kOpenTestGameId = 0x00000A11;

// Lists a game of the type (or updates the listed one) and makes it the current game.
inline void OpenGameOfType(int32_t type) {
  GameInfo info{};
  info.gameId = kOpenTestGameId;
  info.turn = 1;
  info.settings.gameType = type;
  AddListedGame(&info);
  SetCurrentGame(FindListedGame(kOpenTestGameId));
}

// Closes and forgets the game, so no game is open.
inline void CloseOpenGame() {
  SetCurrentGame(nullptr);
  RemoveListedGame(kOpenTestGameId);
}
