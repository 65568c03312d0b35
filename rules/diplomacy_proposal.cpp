// A walk of the command queue: the proposal lives only there until the turn is processed.
#include "rules/diplomacy_proposal.h"

#include <cstring>

#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/players.h"
#include "rules/diplomacy.h"

namespace {
constexpr int32_t kTreatyBody = 5;  // behind the head and the withdraw byte
}  // namespace

int32_t DipFindOwnProposal(int32_t player) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || *used == 0) return 0;
  for (uint8_t* r = buffer; r; r = NextCommand(r)) {
    if (CommandKindOf(r) != kCmdTreatyProposal || CommandPlayerOf(r) != player) continue;
    Treaty t;
    std::memcpy(&t, r + kTreatyBody, sizeof t);
    if (t.from == player && t.to == GetPlayerCount()) return 1;
  }
  return 0;
}
