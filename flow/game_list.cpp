// Placeholder until the game list is built: no games are listed, so there is nothing to
// store, forget, ask for or hand over.
#include "flow/game_list.h"

#include <cstdio>
#include <vector>

#include "flow/game_info.h"
#include "flow/scenario_file.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"

void OnGameInfoMsg(int32_t, const uint8_t*, int32_t) {}
void OnGameInfoRequestMsg(int32_t, const uint8_t*, int32_t) {}
void OnGameRemovedMsg(int32_t, const uint8_t*, int32_t) {}
void RemoveNodeGames(int32_t) {}
void RequestGameList(int32_t) {}
void TakeOverListedGame(int32_t, uint32_t) {}
const char* FindListedGameName(uint32_t) { return nullptr; }
void LoadGameList() {}
int32_t ShowGameConflictBox() { return 0; }

namespace {
constexpr int32_t kListMax = 30;
std::vector<GameInfo> gList;
int32_t gCurrent = -1;  // index of CurrentGame
int32_t gConflictState = 0;
uint32_t gConflictId = 0;
}  // namespace

uint32_t CurrentListedGameId() { return CurrentGame() ? CurrentGame()->gameId : 0; }
int32_t ListedGameCount() { return int32_t(gList.size()); }
GameInfo* ListedGameAt(int32_t index) {
  return index >= 0 && index < ListedGameCount() ? &gList[size_t(index)] : nullptr;
}
GameInfo* FindListedGame(uint32_t id) {
  for (GameInfo& g : gList)
    if (g.gameId == id) return &g;
  return nullptr;
}
GameInfo* CurrentGame() { return ListedGameAt(gCurrent); }
void SetCurrentGame(GameInfo* info) { gCurrent = info ? int32_t(info - gList.data()) : -1; }
int32_t MergeListedGame(const GameInfo* info) {
  if (!info) return 0;
  const bool listed = IsGameListed(info->gameId) != 0;
  return AddListedGame(info) != 0 || listed ? 1 : 0;
}
int32_t AddListedGame(const GameInfo* info) {
  if (!info) return 0;
  if (GameInfo* g = FindListedGame(info->gameId)) {
    *g = *info;
    return 0;
  }
  if (ListedGameCount() >= kListMax) return 0;
  gList.reserve(kListMax);
  gList.push_back(*info);
  return 1;
}
int32_t IsGameListed(uint32_t id) { return FindListedGame(id) ? 1 : 0; }
void BroadcastCurrentGame() {}
void NoteGameConflict(uint32_t gameId, uint32_t ourCrc, uint32_t theirCrc) {
  if (gConflictState != 0) return;
  gConflictState = ourCrc < theirCrc ? 1 : 2;
  gConflictId = gameId;
}
int32_t GameConflictState() { return gConflictState; }
uint32_t GameConflictId() { return gConflictId; }
void ClearGameList() {
  gList.clear();
  gCurrent = -1;
}
int32_t IsNationFree(int32_t nation) {
  const GameInfo* g = CurrentGame();
  if (!g) return 1;
  for (int32_t i = 0; i < g->seatCount && i < kMaxSeats; ++i)
    if (g->seats[i].nation == nation) return 0;
  return 1;
}
int32_t AddSeatToGame(GameInfo* info, const PlayerSeat* seat) {
  if (!info || !seat || info->turn != 0 || info->seatCount >= kMaxSeats ||
      info->seatCount >= info->settings.humanPlayers)
    return 1;
  info->seats[info->seatCount] = *seat;
  info->seats[info->seatCount].playerId = uint8_t(info->seatCount);
  ++info->seatCount;
  return 0;
}
void SendGameInfo(int32_t, const GameInfo*) {}

void DeleteListedGameFiles(uint32_t id) {
  char name[16];
  for (const char* ext : {"mu5", "gu5", "tu5"}) {
    std::snprintf(name, sizeof name, "%08lx.%s", static_cast<unsigned long>(id), ext);
    std::remove(name);
  }
  GameInfo* g = FindListedGame(id);
  if (!g || g == CurrentGame()) return;
  const uint32_t current = CurrentListedGameId();
  gList.erase(gList.begin() + (g - gList.data()));
  SetCurrentGame(FindListedGame(current));
}
