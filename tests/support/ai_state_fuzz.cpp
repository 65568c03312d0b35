// The game lives until AiStateFuzzEnd; before every input its game and turn files and its list
// record are put back as they were once the game was made, and the seat's turn is loaded from
// them, so no input sees what an earlier one left behind.
#include "tests/support/ai_state_fuzz.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "ai/ai_driver.h"
#include "ai/ai_state.h"
#include "ai/diplomacy_ai.h"
#include "ai/strategic_record.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/turn_process.h"
#include "model/message_lists.h"
#include "rules/agreements.h"
#include "tests/support/small_game.h"

namespace {
constexpr uint32_t kFuzzGameId = 0x41495354;
constexpr int32_t kSeats = 3;
constexpr int32_t kSeat = 1;     // the seat whose state the input is
constexpr int32_t kPartner = 2;  // the seat of the battle and the agreement
constexpr int32_t kAgreementId = 4242;
constexpr int32_t kStepLimit = 1000000;

std::string FileOf(const char* extension) { return SmallGameFile(kFuzzGameId, extension); }

struct FuzzGame {
  std::string game, turn;
  GameInfo record{};

  // Two turns processed, every seat playing the second, so the game file holds each seat's
  // state as its turn left it.
  FuzzGame() {
    ListSmallComputerGame(kFuzzGameId, "Fuzz", kSeats, 64, 77, 3);
    ProcessSmallGameTurn();
    for (int32_t seat = 0; seat < kSeats; ++seat) {
      ProcessPlayerTurn(seat);
      for (int32_t n = 0; n < kStepLimit && PlayComputerTurnStep(seat) != 0; ++n) {
      }
    }
    ProcessSmallGameTurn();
    game = ReadWholeFile(FileOf(".GU5"));
    turn = ReadWholeFile(FileOf(".TU5"));
    record = *CurrentGame();
  }

  // The seat's turn loaded from the game as made.
  bool LoadTurn() {
    ResetTurnProcess();
    WriteWholeFile(FileOf(".GU5"), game);
    WriteWholeFile(FileOf(".TU5"), turn);
    *CurrentGame() = record;
    ApplyGameInfo(&record, 1);
    return LoadPlayerTurn(kSeat) == 0;
  }
  // ...with the input as the seat's saved state and the diplomacy flag set, so that decoding it
  // runs the attitude update, which finds a battle report and an accepted agreement.
  bool Load(const uint8_t* data, size_t size) {
    if (!LoadTurn()) return false;
    AiStateBlock* block = GetAiStateBlock(kSeat);
    const size_t n = std::min(size, sizeof block->data);
    std::memset(block->data, 0, sizeof block->data);
    if (n > 0) std::memcpy(block->data, data, n);
    block->length = int32_t(n);
    TradeAgreement pact{};
    pact.id = kAgreementId;
    pact.type = 1;
    pact.playerA = kSeat;
    pact.playerB = kPartner;
    pact.flags = kAgreementAccepted;
    InsertAgreement(GetAgreementList(), pact);
    MessageListAppend(GetPlayerMessageList(kSeat), new MessageRecord{nullptr, kMsgAgreementAccepted, {kAgreementId}, {}});
    MessageListAppend(GetNewsList(), new MessageRecord{nullptr, kNewsBattleReport, {kPartner, kSeat}, {}});
    RunDiplomacyAiForCurrentPlayer(kSeat);
    return true;
  }
};

FuzzGame* gGame = nullptr;

FuzzGame& Game() {
  if (!gGame) gGame = new FuzzGame;
  return *gGame;
}
}  // namespace

void AiStateFuzzEnd() {
  if (!gGame) return;
  delete gGame;
  gGame = nullptr;
  EndSmallGame();
}

int AiStateFuzzDecode(const uint8_t* data, size_t size) {
  FuzzGame& g = Game();
  if (!g.Load(data, size)) return -1;
  LoadAiStateForPlayer(kSeat);
  SendAiStateMessage(kSeat);
  EndAiTurnCleanup(kSeat);
  return 1;
}

int AiStateFuzzPlay(const uint8_t* data, size_t size) {
  FuzzGame& g = Game();
  if (!g.Load(data, size)) return -1;
  LoadAiStateForPlayer(kSeat);
  StartAiTurn(kSeat);
  int32_t n = 0;
  while (n < kStepLimit && PlayComputerTurnStep(kSeat) != 0) ++n;
  EndAiTurnCleanup(kSeat);
  return n < kStepLimit ? 1 : 0;
}

std::vector<uint8_t> AiStateFuzzSeed() {
  FuzzGame& g = Game();
  if (!g.LoadTurn()) return {};
  const AiStateBlock* block = GetAiStateBlock(kSeat);
  const size_t n = size_t(std::clamp<int32_t>(block->length, 0, int32_t(sizeof block->data)));
  std::vector<uint8_t> seed(block->data, block->data + n);
  EndAiTurnCleanup(kSeat);  // the turn's load built goals and node trees
  return seed;
}
