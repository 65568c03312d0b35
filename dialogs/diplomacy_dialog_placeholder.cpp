/*
 * Queues a level-1, state-1 treaty from the playing seat to the seat numbered by the player count,
 * which the header takes as the mother country. If the seat already has its own proposal queued,
 * it passes withdraw flag 1 instead.
 */
#include "dialogs/diplomacy_dialog_placeholder.h"

#include "dialogs/diplomacy_proposal.h"
#include "model/host.h"
#include "model/players.h"
#include "rules/diplomacy.h"

int32_t DipQuickProposal1(Button* /*control*/, int32_t /*unused*/) {
  const int32_t seat = Host().GetCurrentPlayer();
  Treaty treaty{};
  treaty.from = uint8_t(seat);
  treaty.to = uint8_t(GetPlayerCount());
  treaty.level = 1;
  treaty.state = 1;
  IssueTreatyProposal(seat, DipFindOwnProposal(seat) ? 1 : 0, treaty);
  return 1;
}
