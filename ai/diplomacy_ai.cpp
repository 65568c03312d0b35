// Step 1 walks the seat's demand list and stops at the first demand of which nothing can be
// paid. Step 2 visits every contacted seat in seat order: answer its waiting proposal, send
// back an own treaty the other side returned, and perhaps propose one level better.
#include "ai/diplomacy_ai.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/message_lists.h"
#include "model/players.h"
#include "rules/diplomacy.h"

namespace {
// The seat whose diplomacy ran last. It is set before that seat's diplomacy runs, so it is already
// in place while its commands are built.
int32_t gFlagSeat = -1;

// Byte offset of the little-endian demand index in a command 25 record, after kind, seat and the
// two-byte turn stamp.
constexpr int32_t kDemandIndexOffset = 4;
constexpr int32_t kDemandPayMinLevel = 2;  // the mother relation must be above this
// Regard is kept between 0 and this; each treaty level is worth kRegardPerLevel regard.
constexpr int32_t kRegardTop = 100;
constexpr int32_t kRegardPerLevel = 10;
constexpr int32_t kAcceptRegardGain = 10;
// Proposals are made only below this level, so a proposed level is at most 6.
constexpr int32_t kProposeBelowLevel = 6;
constexpr int32_t kEagerLevel = 2;
// A relation must have stayed unchanged for more than this many turns before this seat proposes a
// better one.
constexpr int32_t kRelationSettledTurns = 2;
constexpr uint32_t kDrawRange = 100;

// Builds a command 19 record for the treaty in a local buffer and queues it.
void QueueTreaty(int32_t seat, const Treaty* treaty) {
  uint8_t record[kTreatyCommandSize];
  BuildTreatyCommand(record, seat, treaty);
  QueueCommand(record);
}

// Demands are paid only if the seat is not independent and its mother relation level is above 2. A
// human seat also needs its mother flag.
void PayDemands(int32_t seat) {
  if (DipMotherState(seat) == kMotherIndependent) return;
  const MotherCountryRelation* mother = DipMotherRelation(seat);
  if (!mother || mother->level <= kDemandPayMinLevel) return;
  if (!Host().IsComputerPlayer(seat) && !DipMotherFlag(seat)) return;
  const std::vector<DemandItem>* demands = DipDemandList(seat);
  if (!demands) return;
  for (size_t i = 0; i < demands->size(); ++i) {
    const DemandItem d = (*demands)[i];
    // A demand that already has a queued command 25 is skipped, so a second run in the same turn
    // does not pay it again.
    if (DipFindTributeOrder(seat, int32_t(i))) continue;
    int32_t stock = 0;
    PayGoodsFromColonies(1, nullptr, seat, d.good, d.amount, &stock);
    // The stock figure from PayGoodsFromColonies bounds the payment: a demand of 50 with 30 in
    // stock pays 30.
    const int32_t payable = std::min<int32_t>(d.amount, stock);
    // The walk stops at the first demand with nothing to pay, and the demands after it wait for a
    // later run.
    if (payable <= 0) return;
    IssuePayDemand(seat, int32_t(i), payable);
  }
}

void AnswerAndPropose(int32_t seat, int32_t other) {
  RelationRecord* rel = DipRelation(seat, other);
  const RelationRecord* back = DipRelation(other, seat);
  const int32_t prev = rel->prevLevel;
  int32_t regard = rel->regard;
  if (const Treaty* incoming = DipIncomingProposal(seat, other)) {
    const int32_t level = DipTreatyLevel(incoming);
    // A proposal is accepted only if it is better than the previous level. Example: prev 3,
    // proposed 4 is accepted and adds 10 regard.
    if (level > prev) {
      PostSeatMessage(seat, kMsgTreatyAccepted, {other, level});
      Treaty answer = *incoming;
      answer.state = kTreatyAgreed;
      QueueTreaty(seat, &answer);
      regard += kAcceptRegardGain;
    } else {
      PostSeatMessage(seat, kMsgTreatyDeclined, {other, level});
      // With no earlier contact, regard starts at level × 10. Otherwise it drops 10 per level
      // below prev: prev 4, level 2, regard 50 gives 30.
      regard = prev == kNoContact ? level * kRegardPerLevel
                                  : regard - (prev - level) * kRegardPerLevel;
    }
    regard = std::clamp(regard, 0, kRegardTop);
  }
  // If the other side answered this seat's own treaty by sending it back, a copy marked refused is
  // queued.
  if (const Treaty* own = rel->treaty.get();
      own && own->answer == kAnswerAnswered && own->state == kTreatySentBack) {
    Treaty again = *own;
    again.state = kTreatyRefused;
    QueueTreaty(seat, &again);
  }
  const int32_t level = rel->level;
  // The draw is taken on every call, whatever the outcome, so the main generator advances exactly
  // once per contacted seat.
  const uint32_t r = RandomRange(&gMainRandom, kDrawRange) + 1;
  // At level 2 or below an odd draw is enough. Otherwise regard must exceed the draw and the draw
  // must leave 3 mod 4: regard 60 with r = 23 qualifies.
  const bool likes = (level <= kEagerLevel && (r & 1)) || (regard > int32_t(r) && r % 4 == 3);
  // The other side's relation must have changed at least one turn ago. The proposal asks for
  // exactly one level above the current one.
  if (rel->turnsSinceChange > kRelationSettledTurns && back->turnsSinceChange > 0 &&
      level < kProposeBelowLevel && likes) {
    Treaty proposal = DipTreatyInitFrom(seat);
    proposal.to = uint8_t(other);
    proposal.level = int8_t(level + 1);
    QueueTreaty(seat, &proposal);
  }
  // Regard is written back even without an incoming proposal; it is then unchanged.
  DipSetRegard(rel, regard);
}

// A seat under a mother country decides treaties only when the rules flag is set. The seats walked
// are bounded by both the player count and kDipSeats.
void DecideTreaties(int32_t seat) {
  if (!Host().IsComputerPlayer(seat)) return;
  if (DipMotherState(seat) != kMotherIndependent && !DipRulesFlag()) return;
  const int32_t count = std::min(GetPlayerCount(), kDipSeats);
  for (int32_t other = 0; other < count; ++other)
    if (other != seat && DipHasContact(seat, other)) AnswerAndPropose(seat, other);
}
}  // namespace

void RunDiplomacyAiForCurrentPlayer(int32_t seat) {
  gFlagSeat = seat;
  RunDiplomacyAi(seat);
}

int32_t RunDiplomacyAi(int32_t seat) {
  // An out-of-range seat returns before anything is paid or queued.
  if (seat < 0 || seat >= kDipSeats) return 0;
  PayDemands(seat);
  DecideTreaties(seat);
  return 0;
}

int32_t DiplomacyFlagSeat() { return gFlagSeat; }
void ClearDiplomacyFlag() { gFlagSeat = -1; }

// Walks the queued commands until NextCommand returns null. An empty or missing buffer finds
// nothing.
bool DipFindTributeOrder(int32_t seat, int32_t demandIndex) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (!buffer || !used || *used <= 0) return false;
  for (uint8_t* r = buffer; r; r = NextCommand(r))
    if (CommandKindOf(r) == kCmdPayDemand && CommandPlayerOf(r) == seat &&
        GetLeS16(r + kDemandIndexOffset) == demandIndex)
      return true;
  return false;
}

void BuildTreatyCommand(uint8_t* buffer, int32_t seat, const Treaty* treaty) {
  // The whole 21 bytes are zeroed first, so the byte between the header and the treaty body is 0.
  std::memset(buffer, 0, kTreatyCommandSize);
  SetCommandHeader(buffer, kCmdTreatyProposal, seat);
  const Treaty body = treaty ? *treaty : DipTreatyInitFrom(seat);
  std::memcpy(buffer + kTreatyCommandBody, &body, sizeof body);
}
