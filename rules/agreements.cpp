// The agreement list and its rules. The list keeps its order (new agreements at the front), so
// every machine delivers in the same order and takes the same shipment slots.
//
// Every payment is one side's: the proposer pays when its command 44 runs in phase 1 (when
// queued, and again when turn processing replays the turn), the answerer when it accepts, and
// each side again at every renewal of a standing agreement. An agreement whose proposer cannot
// pay is never inserted, and an acceptance the answerer cannot pay counts as a decline, so no
// delivery and no refund is ever made for a payment that did not happen.
#include "rules/agreements.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"
#include "model/colony.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/commodity_lot.h"
#include "model/host.h"
#include "model/players.h"
#include "model/save_chunks.h"
#include "model/save_stream.h"
#include "model/thing_store.h"
#include "rules/diplomacy.h"
#include "rules/host.h"
#include "rules/shipments.h"
#include "rules/trade_rules.h"

namespace {
// Where the command body starts; a command 44 carries a raw copy of a TradeAgreement here, and
// cancel and answer commands carry the agreement id here.
constexpr int32_t kBodyOffset = kCommandHeaderSize;
// The answer command's colony and accept fields are written and read at these offsets from the
// start of the record, not from kBodyOffset.
constexpr int32_t kAnswerThingOffset = 8;
constexpr int32_t kAnswerAcceptOffset = 12;
// Gold is counted in tens: a pact in gold grows ten times as fast, and a thing's trade capacity in
// gold is ten times its trade volume.
constexpr int32_t kGoldPactFactor = 10;
constexpr int32_t kPactRelationLevel = 5;      // a pact lasts while the relation is this good
constexpr int32_t kMotherTradeLevel = 2;      // mother-country trade ends at this level or below
// A player holding this feature keeps mother-country trade whatever the relation with the mother
// country.
constexpr uint8_t kFeatureFreeMotherTrade = 11;

// The one list that the command handlers, the turn update and the save chunk work on; the
// list-taking functions also accept other lists.
AgreementList gList;

// Empties the list during static initialisation, so it starts with a count of 0 before any command
// or load touches it.
struct ListInit {
  ListInit() { ClearAgreements(&gList); }
} gListInit;

bool GoodInRange(int32_t good) { return good >= 0 && good < kCommodityCount; }
// Agreements with a second seat: they wait for an answer, carry the accepted and settled flags,
// and may need both sides to pay.
bool IsTwoParty(int32_t type) {
  return type == tradeTributeGive || type == tradeTributeDemand || type == tradeTributeBarter ||
         type == tradePlayerPact;
}
bool IsTribute(int32_t type) {
  return type == tradeTributeGive || type == tradeTributeDemand || type == tradeTributeBarter;
}
// Standing agreements whose renewal only player A pays for, at colony thingA.
bool IsOneSidedRenewal(int32_t type) {
  return type == tradeMotherBuy || type == tradeMotherSell || type == tradeNativeTrade ||
         type == tradeInternal;
}
bool IsSeat(int32_t player) { return player >= 0 && player < kSeatCount; }

// Keeps a pact amount within the 16-bit field, e.g. 32760 plus a growth of 20 gives 32767.
int32_t Clamp16(int32_t v) { return std::clamp(v, int32_t(INT16_MIN), int32_t(INT16_MAX)); }

// To pay x of good g: applying needs the store to hold x; reverting gives it back unchecked.
int32_t Pay(int32_t colonyId, int32_t good, int32_t x, int32_t sign) {
  // A missing store or bad good index pays nothing and returns 0 for either sign.
  CommodityLot* store = FindColonyStore(colonyId);
  if (!store || !GoodInRange(good)) return 0;
  // Only a debit is checked: a store of 5 asked for 8 returns 0 and is left at 5, so a failed
  // payment leaves no trace to undo.
  if (sign > 0 && store->amount[good] < x) return 0;
  store->amount[good] -= sign * x;
  return 1;
}

// The first queued command 44 carrying the agreement id, or null.
uint8_t* FindQueuedProposal(int32_t agreementId) {
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // An empty buffer returns null at once; otherwise NextCommand walks the records until it returns
  // null.
  if (!buffer || !used || *used == 0) return nullptr;
  for (uint8_t* record = buffer; record; record = NextCommand(record))
    if (CommandKindOf(record) == kCmdNewAgreement && GetLeS32(record + kBodyOffset) == agreementId)
      return record;
  return nullptr;
}

// The body is the agreement's bytes copied by IssueNewAgreement, so the struct layout is the
// command layout.
TradeAgreement ReadBody(const uint8_t* record) {
  TradeAgreement a;
  std::memcpy(&a, record + kBodyOffset, sizeof(a));
  return a;
}

// Colony `id` when it belongs to the player.
Colony* OwnColony(int32_t id, int32_t player) {
  Colony* colony = FindTradeColony(id);
  return colony && colony->owner == player ? colony : nullptr;
}

// A command 44 that a trade agreement window could have issued.
bool ProposalFits(const TradeAgreement& a, int32_t player) {
  // Rejects a command that names a bad type or good, a negative amount, another player as
  // proposer, or a colony the proposer does not own.
  if (a.type >= kAgreementTypes || !GoodInRange(a.goodA) || !GoodInRange(a.goodB)) return false;
  if (a.amountA < 0 || a.amountB < 0 || a.playerA != player) return false;
  if (!OwnColony(a.thingA, player)) return false;
  // The window never makes a tribute standing; a standing one that was declined would be
  // refunded once at the decline and again at its cancel.
  if (IsTribute(a.type) && (a.flags & kAgreementStanding)) return false;
  // A two-party agreement must name a real seat other than the proposer.
  return !IsTwoParty(a.type) || (IsSeat(a.playerB) && a.playerB != a.playerA);
}

// A demand is paid by the answerer and a pact costs nothing, so their proposals are inserted even
// when the proposer's payment returns 0.
bool ProposerPays(int32_t type) { return type != tradeTributeDemand && type != tradePlayerPact; }
bool AnswererPays(int32_t type) {
  return type == tradeTributeDemand || type == tradeTributeBarter;
}

// Renews a standing agreement for its next delivery; marks it failed when a side cannot pay.
void Renew(TradeAgreement& a) {
  // Both sides pay in turn; if B cannot pay, A's payment is given back, so a failed renewal leaves
  // both stores as they were.
  if (IsTwoParty(a.type)) {
    if (!(a.flags & kAgreementAccepted)) return;  // a declined one delivers nothing to pay for
    if (!ApplyAgreementEffect(1, a.playerA, a)) {
      a.flags |= kAgreementFailed;
    } else if (!ApplyAgreementEffect(1, a.playerB, a)) {
      a.flags |= kAgreementFailed;
      ApplyAgreementEffect(-1, a.playerA, a);
    }
  } else if (a.type == tradeNativeTrade) {
    Colony* colony = FindTradeColony(a.thingA);
    // Without a colony nothing is paid and the agreement is not marked failed.
    if (!colony) return;
    // A native trade also fails when the colony cannot take amountB of goodB this turn.
    if (a.amountB > GetTradeCapacity(colony, a.goodB) || !ApplyAgreementEffect(1, a.playerA, a))
      a.flags |= kAgreementFailed;
  } else if (!ApplyAgreementEffect(1, a.playerA, a)) {
    a.flags |= kAgreementFailed;
  }
}

bool Exists(int32_t thingId) { return FindThing(thingId) != nullptr; }

// Whether the end-of-turn check removes the agreement.
bool IsStale(const TradeAgreement& a) {
  // Any agreement whose proposing colony is gone is dropped.
  if (!Exists(a.thingA)) return true;
  // The type range tradeTributeGive to tradePlayerPact also drops a tribute or pact whose
  // answering colony was set and has since vanished.
  if (a.type >= tradeTributeGive && a.type <= tradePlayerPact && a.thingB != kNoThing &&
      !Exists(a.thingB))
    return true;
  if (a.type == tradePlayerPact && RelationLevel(a.playerA, a.playerB) < kPactRelationLevel)
    return true;
  // Mother-country trade ends only when the player lacks the feature and the relation is at most
  // 2.
  return (a.type == tradeMotherBuy || a.type == tradeMotherSell) &&
         FindPlayerFeature(a.playerA, kFeatureFreeMotherTrade) < 0 &&
         MotherRelationLevel(a.playerA) <= kMotherTradeLevel;
}

// 1 only when the queue took the command.
int32_t Queue(uint8_t* record) { return QueueCommand(record) == kQueued ? 1 : 0; }
}  // namespace

AgreementList* GetAgreementList() { return &gList; }

// Zeroes the count and every record, so unused slots read as zero.
void ClearAgreements(AgreementList* list) { std::memset(list, 0, sizeof(*list)); }

int32_t GetAgreementCount(const AgreementList* list) { return list->count; }

int32_t CopyAgreement(const AgreementList* list, int32_t index, TradeAgreement* out) {
  if (index < 0 || index >= list->count) return 0;
  *out = list->records[index];
  return 1;
}

int32_t CopyAgreementOf(const AgreementList* list, int32_t agreementId, TradeAgreement* out) {
  return CopyAgreement(list, FindAgreement(list, agreementId), out);
}

int32_t FindAgreement(const AgreementList* list, int32_t agreementId) {
  for (int32_t i = 0; i < list->count; ++i)
    if (list->records[i].id == agreementId) return i;
  return -1;
}

int32_t GetAgreementId(const AgreementList* list, int32_t index) {
  return index >= 0 && index < list->count ? list->records[index].id : -1;
}

int32_t InsertAgreement(AgreementList* list, const TradeAgreement& record) {
  if (list->count >= kMaxAgreements) return 0;
  // Shifts every record up one slot to put the new one at the front, e.g. with 3 records, slots
  // 0-2 move to 1-3; a full list returns 0 and keeps its records.
  std::memmove(&list->records[1], &list->records[0], sizeof(TradeAgreement) * list->count);
  list->records[0] = record;
  ++list->count;
  return 1;
}

int32_t RemoveAgreement(AgreementList* list, int32_t index) {
  if (index < 0 || index >= list->count) return 0;
  // Closes the gap and zeroes the freed last slot, e.g. removing index 1 of 4 moves slots 2 and 3
  // down and clears slot 3; a bad index (such as -1 from FindAgreement) returns 0.
  std::memmove(&list->records[index], &list->records[index + 1],
               sizeof(TradeAgreement) * (list->count - index - 1));
  --list->count;
  std::memset(&list->records[list->count], 0, sizeof(TradeAgreement));
  return 1;
}

void RemoveAgreementById(AgreementList* list, int32_t agreementId) {
  RemoveAgreement(list, FindAgreement(list, agreementId));
}

void SetAgreementPartnerThing(AgreementList* list, int32_t index, int32_t thingId) {
  if (index >= 0 && index < list->count) list->records[index].thingB = thingId;
}

int32_t SetAgreementFlags(AgreementList* list, int32_t index, uint8_t bits, int32_t on) {
  if (index < 0 || index >= list->count) return 0;
  uint8_t& flags = list->records[index].flags;
  flags = on ? uint8_t(flags | bits) : uint8_t(flags & ~bits);
  return 1;
}

// Looks in the command queue, not in the list, so the list argument is unused.
int32_t IsAgreementProposalQueued(const AgreementList* /*list*/, int32_t agreementId) {
  return FindQueuedProposal(agreementId) ? 1 : 0;
}

int32_t IsAgreementProposalQueuedAt(const AgreementList* list, int32_t index) {
  if (index < 0 || index >= list->count) return 0;
  return IsAgreementProposalQueued(list, list->records[index].id);
}

int32_t WriteAgreementsChunk(int32_t handle) {
  // Writes the count, then each record's fields in a fixed order and width that
  // ReadAgreementsChunk reads back; amounts and transit turns are stored as 16 bits. The result
  // sums what each save call returns.
  int32_t n = SaveS32(handle, gList.count);
  for (int32_t i = 0; i < gList.count; ++i) {
    const TradeAgreement& a = gList.records[i];
    n += SaveS32(handle, a.id);
    n += SaveU8(handle, a.type);
    n += SaveU8(handle, a.playerA);
    n += SaveU32(handle, uint32_t(a.thingA));
    n += SaveU8(handle, a.checkResult);
    n += SaveU8(handle, a.playerB);
    n += SaveU32(handle, uint32_t(a.thingB));
    n += SaveU16(handle, uint16_t(a.amountA));
    n += SaveU8(handle, a.goodA);
    n += SaveU16(handle, uint16_t(a.amountB));
    n += SaveU8(handle, a.goodB);
    n += SaveU8(handle, a.flags);
    n += SaveU16(handle, uint16_t(a.transitTurns));
  }
  return n;
}

int32_t ReadAgreementsChunk(int32_t handle) {
  // Clearing first means a refused chunk leaves the list empty.
  ClearAgreements(&gList);
  int32_t count = 0;
  int32_t n = LoadS32(handle, &count);
  // A count outside 0 to kMaxAgreements refuses the chunk before any record is read.
  if (count < 0 || count > kMaxAgreements) return kRefuseChunk;
  for (int32_t i = 0; i < count; ++i) {
    TradeAgreement& a = gList.records[i];
    int32_t id = 0;
    uint32_t thingA = 0, thingB = 0;
    uint16_t amountA = 0, amountB = 0, transit = 0;
    uint8_t type = 0, playerA = 0, check = 0, playerB = 0, goodA = 0, goodB = 0, flags = 0;
    n += LoadS32(handle, &id);
    n += LoadU8(handle, &type);
    n += LoadU8(handle, &playerA);
    n += LoadU32(handle, &thingA);
    n += LoadU8(handle, &check);
    n += LoadU8(handle, &playerB);
    n += LoadU32(handle, &thingB);
    n += LoadU16(handle, &amountA);
    n += LoadU8(handle, &goodA);
    n += LoadU16(handle, &amountB);
    n += LoadU8(handle, &goodB);
    n += LoadU8(handle, &flags);
    n += LoadU16(handle, &transit);
    a.id = id;
    a.type = type;
    a.playerA = playerA;
    a.checkResult = check;
    a.playerB = playerB;
    a.goodA = goodA;
    a.goodB = goodB;
    a.flags = flags;
    a.thingA = int32_t(thingA);
    a.thingB = int32_t(thingB);
    a.amountA = int16_t(amountA);
    a.amountB = int16_t(amountB);
    a.transitTurns = int16_t(transit);
    // One bad good index refuses the whole chunk and empties the list again.
    if (!GoodInRange(a.goodA) || !GoodInRange(a.goodB)) {
      ClearAgreements(&gList);
      return kRefuseChunk;
    }
  }
  // The count is set only after every record has been read and checked.
  gList.count = count;
  return n;
}

int32_t IssueNewAgreement(AgreementList* list, int32_t player, TradeAgreement* record) {
  // Requires room for one more beyond the new agreement.
  if (list->count + 1 >= kAgreementRoom) return 0;
  // The caller's record receives the new id and, for two parties, the awaiting flag, so it can
  // find the agreement later.
  record->id = NewThingId(player);
  if (IsTwoParty(record->type)) record->flags |= kAgreementAwaiting;
  uint8_t command[kNewAgreementSize] = {};
  SetCommandHeader(command, kCmdNewAgreement, player);
  std::memcpy(command + kBodyOffset, record, sizeof(*record));
  // Only queues the command; the agreement enters the list when OnNewAgreement applies it.
  return Queue(command);
}

int32_t ProposeAgreement(AgreementList* list, int32_t player, TradeAgreement* record) {
  return IssueNewAgreement(list, player, record);
}

int32_t OnNewAgreement(int32_t phase, uint8_t* record) {
  // Only the apply phase acts; every phase returns 0.
  if (phase != kPhaseApply) return 0;
  const TradeAgreement a = ReadBody(record);
  const int32_t player = CommandPlayerOf(record);
  // A full list drops the proposal before any payment is taken.
  if (!ProposalFits(a, player) || gList.count >= kMaxAgreements) return 0;
  if (!ApplyAgreementEffect(1, player, a) && ProposerPays(a.type)) return 0;
  InsertAgreement(&gList, a);
  return 0;
}

int32_t IssueCancelAgreement(AgreementList* list, int32_t index) {
  if (index < 0 || index >= list->count) return 0;
  const TradeAgreement a = list->records[index];
  const int32_t current = Host().GetCurrentPlayer();
  // A proposal still in the queue is taken back locally: its command is removed, the current
  // player's payment refunded and the record dropped, with no cancel command sent.
  if (uint8_t* queued = FindQueuedProposal(a.id)) {
    RemoveCommand(queued);
    ApplyAgreementEffect(-1, current, a);
    RemoveAgreement(list, index);
    return 1;
  }
  uint8_t command[kCancelAgreementSize] = {};
  // The cancel is issued as player B only when B is the current player; otherwise it goes out as
  // player A.
  SetCommandHeader(command, kCmdCancelAgreement, a.playerB == current ? a.playerB : a.playerA);
  PutLe32(command + kBodyOffset, uint32_t(a.id));
  // Returns 1 whether or not the queue took the command.
  Queue(command);
  return 1;
}

int32_t IssueCancelAgreementOf(AgreementList* list, int32_t agreementId) {
  return IssueCancelAgreement(list, FindAgreement(list, agreementId));
}

int32_t OnCancelAgreement(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return 0;
  const int32_t index = FindAgreement(&gList, GetLeS32(record + kBodyOffset));
  if (index < 0) return 0;
  const TradeAgreement a = gList.records[index];
  const int32_t player = CommandPlayerOf(record);
  // Only player A, or player B of a two-party agreement, may cancel.
  if (player != a.playerA && !(IsTwoParty(a.type) && player == a.playerB)) return 0;
  // A failed agreement's last payment was not taken or was already refunded, so only a standing
  // paid one is refunded to the canceller.
  if (!(a.flags & kAgreementFailed)) ApplyAgreementEffect(-1, player, a);
  RemoveAgreement(&gList, index);
  return 0;
}

int32_t IssueAgreementAnswer(AgreementList* list, int32_t agreementId, int32_t thingB,
                             int32_t accept) {
  const int32_t index = FindAgreement(list, agreementId);
  if (index < 0) return 0;
  uint8_t command[kAgreementAnswerSize] = {};
  // The answer is issued as the agreement's player B, the only seat OnAgreementAnswer accepts it
  // from.
  SetCommandHeader(command, kCmdAgreementAnswer, list->records[index].playerB);
  PutLe32(command + kBodyOffset, uint32_t(agreementId));
  PutLe32(command + kAnswerThingOffset, uint32_t(thingB));
  PutLe32(command + kAnswerAcceptOffset, uint32_t(accept));
  Queue(command);
  return 1;
}

int32_t OnAgreementAnswer(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return 0;
  const int32_t index = FindAgreement(&gList, GetLeS32(record + kBodyOffset));
  if (index < 0) return 0;
  TradeAgreement& a = gList.records[index];
  const int32_t player = CommandPlayerOf(record);
  const int32_t thingB = GetLeS32(record + kAnswerThingOffset);
  // The answer must come from player B and name a colony that B owns.
  if (player != a.playerB || !OwnColony(thingB, player)) return 0;
  // Any valid answer clears awaiting and settled, so the update treats it as fresh and the
  // answering colony becomes thingB.
  a.flags &= uint8_t(~(kAgreementAwaiting | kAgreementSettled));
  a.thingB = thingB;
  const bool accept = GetLeS32(record + kAnswerAcceptOffset) != 0;
  if (accept && !(a.flags & kAgreementAccepted)) {
    // If B must pay and cannot, the flag stays clear and the acceptance counts as a decline.
    if (ApplyAgreementEffect(1, player, a) || !AnswererPays(a.type)) a.flags |= kAgreementAccepted;
  } else if (!accept && (a.flags & kAgreementAccepted)) {
    ApplyAgreementEffect(-1, player, a);
    a.flags &= uint8_t(~kAgreementAccepted);
  }
  return 0;
}

void UpdateAgreements(AgreementList* list) {
  for (int32_t i = 0; i < list->count;) {  // deliveries
    TradeAgreement& a = list->records[i];
    // Failed and awaiting agreements deliver nothing; an awaiting two-party one is marked
    // unanswered at its first update and removed with A's refund at its second.
    if (a.flags & (kAgreementFailed | kAgreementAwaiting)) {
      if (IsTwoParty(a.type) && (a.flags & kAgreementAwaiting)) {
        if (a.flags & kAgreementUnanswered) {
          ApplyAgreementEffect(-1, a.playerA, a);
          RemoveAgreement(list, i);
          continue;
        }
        a.flags |= kAgreementUnanswered;
      }
    } else if (!IsTwoParty(a.type)) {
      DeliverAgreement(a);
    } else if (a.flags & kAgreementAccepted) {
      // A one-off accepted agreement delivers once, before it is settled; a standing one delivers
      // every turn.
      if ((a.flags & kAgreementStanding) || !(a.flags & kAgreementSettled)) DeliverAgreement(a);
      a.flags |= (a.flags & kAgreementDelivered) ? kAgreementDeliveredAgain : kAgreementDelivered;
    } else if ((a.type == tradeTributeGive || a.type == tradeTributeBarter) &&
               !(a.flags & kAgreementSettled) &&
               ((a.flags & kAgreementStanding) || !(a.flags & kAgreementDelivered))) {
      ApplyAgreementEffect(-1, a.playerA, a);  // what it paid was never delivered
    }
    ++i;
  }
  for (int32_t i = 0; i < list->count;) {  // settling and renewal
    TradeAgreement& a = list->records[i];
    const bool awaiting = a.flags & kAgreementAwaiting;
    // A one-off two-party agreement stays one more update as settled so later checks still see it;
    // any other one-off is removed after its delivery.
    if (!(a.flags & kAgreementStanding) && !awaiting) {
      if (IsTwoParty(a.type) && !(a.flags & kAgreementSettled)) {
        a.flags |= kAgreementSettled;
      } else {
        RemoveAgreement(list, i);
        continue;
      }
    } else {
      // Standing agreements renew here only after this turn's deliveries, so their payment buys
      // the next delivery.
      if (IsTwoParty(a.type) && !awaiting) a.flags |= kAgreementSettled;
      if (!(a.flags & kAgreementFailed) && !awaiting) Renew(a);
    }
    ++i;
  }
  RulesHooks().PostContractMessages();
}

void CheckAgreements(AgreementList* list) {
  for (int32_t i = 0; i < list->count;) {
    // Stale agreements are removed without refund; the index stays put after a removal because the
    // next record moves into it.
    if (IsStale(list->records[i]))
      RemoveAgreement(list, i);
    else
      ++i;
  }
}

void MarkNativeTradeThingsChanged(AgreementList* list) {
  for (int32_t i = 0; i < list->count; ++i) {
    const TradeAgreement& a = list->records[i];
    if (a.type != tradeNativeTrade) continue;
    if (Thing* t = FindThing(a.thingA)) t->flags |= kThingChangedByTrade;
  }
}

int32_t ApplyAgreementEffect(int32_t sign, int32_t player, const TradeAgreement& a) {
  // Any sign other than 1 or -1 changes nothing and returns 0.
  if (sign != 1 && sign != -1) return 0;
  switch (a.type) {
    case tradeMotherBuy:
      // Mother-country buying pays goodB from colony thingA and receives goodA by shipment;
      // selling pays goodA and receives goodB.
      return Pay(a.thingA, a.goodB, a.amountB, sign);
    case tradeMotherSell:
    case tradeInternal:
      return Pay(a.thingA, a.goodA, a.amountA, sign);
    case tradeNativeTrade: {
      Colony* colony = FindTradeColony(a.thingA);
      CommodityLot* store = FindColonyStore(a.thingA);
      // A native trade pays goodA and, in the same step, credits goodB directly to the store; a
      // refund reverses both.
      if (!store || !GoodInRange(a.goodB) || !Pay(a.thingA, a.goodA, a.amountA, sign)) return 0;
      store->amount[a.goodB] += sign * a.amountB;
      if (sign > 0)
        colony->flags |= kThingChangedByTrade;
      else
        colony->flags &= uint8_t(~kThingChangedByTrade);
      return 1;
    }
    case tradeTributeGive:
    case tradeTributeDemand:
    case tradeTributeBarter:
      // In a tribute, A pays goodA from thingA except in a demand; B pays goodA from thingB in a
      // demand and goodB in a barter, and B pays nothing in a gift.
      if (player == a.playerA) {
        if (a.type == tradeTributeDemand) return 0;
        return Pay(a.thingA, a.goodA, a.amountA, sign);
      }
      if (a.type == tradeTributeDemand) return Pay(a.thingB, a.goodA, a.amountA, sign);
      if (a.type == tradeTributeBarter) return Pay(a.thingB, a.goodB, a.amountB, sign);
      return 0;
    case tradePlayerPact:
      // A pact costs nothing, so paying it always succeeds.
      return 1;
    default:
      return 0;
  }
}

void DeliverAgreement(TradeAgreement& a) {
  // Each shipment arrives after the agreement's transit turns.
  const int32_t t = a.transitTurns;
  const auto fromMother = [&](int32_t good, int32_t amount) {
    AddShipment(kShipMarket, a.id, t, good, amount, kMotherCountryPlayer, a.playerA, kNoThing,
                a.thingA);
  };
  const auto aToB = [&](int32_t good, int32_t amount) {
    AddShipment(kShipBetweenSeats, a.id, t, good, amount, a.playerA, a.playerB, a.thingA, a.thingB);
  };
  const auto bToA = [&](int32_t good, int32_t amount) {
    AddShipment(kShipBetweenSeats, a.id, t, good, amount, a.playerB, a.playerA, a.thingB, a.thingA);
  };
  switch (a.type) {
    case tradeMotherBuy:
      fromMother(a.goodA, a.amountA);
      break;
    case tradeMotherSell:
      fromMother(a.goodB, a.amountB);
      break;
    case tradeTributeGive:
      aToB(a.goodA, a.amountA);
      break;
    case tradeTributeDemand:
      bToA(a.goodA, a.amountA);
      break;
    case tradeTributeBarter:
      aToB(a.goodA, a.amountA);
      bToA(a.goodB, a.amountB);
      break;
    case tradeInternal:  // between two colonies of player A
      AddShipment(kShipOwnGoods, a.id, t, a.goodA, a.amountA, a.playerA, a.playerA, a.thingA,
                  a.thingB);
      break;
    case tradePlayerPact:
      // A pact ships the same good and amount both ways, then grows the amount for its next
      // delivery.
      aToB(a.goodA, a.amountA);
      bToA(a.goodA, a.amountA);
      a.amountA = int16_t(Clamp16(a.amountA + AgreementAmountGrowth(a)));
      break;
    default:
      break;
  }
}

int32_t AgreementAmountGrowth(const TradeAgreement& a) {
  Thing* thingA = FindThing(a.thingA);
  Thing* thingB = FindThing(a.thingB);
  // The growth limit is the smaller size value of the two things for the pact's good; a missing
  // thing gives 0, which stops growth.
  const int32_t cap = thingA && thingB ? std::min(thingB->GetSizeValue(a.goodA),
                                                  thingA->GetSizeValue(a.goodA))
                                       : 0;
  if (a.amountA >= cap) return 0;
  // About a tenth of the amount, rounded, plus one: 45 gives (450 + 50) / 100 + 1 = 6, or 60 in
  // gold, then limited to the cap.
  int32_t growth = (a.amountA * 10 + 50) / 100 + 1;
  if (a.goodA == kGold) growth *= kGoldPactFactor;
  return std::min(growth, cap);
}

int32_t GetTradeCapacityTotal(const AgreementList* /*list*/, int32_t thingId) {
  Thing* t = FindThing(thingId);
  return t ? t->GetTradeCapacity() : 0;
}

int32_t GetFreeTradeCapacity(const AgreementList* list, int32_t thingId) {
  return GetFreeTradeCapacityOf(list, FindThing(thingId));
}

int32_t GetFreeTradeCapacityOf(const AgreementList* list, Thing* thing) {
  if (!thing) return 0;
  // Each agreement counted by CountAgreementsUsing takes one unit of the thing's capacity.
  return thing->GetTradeCapacity() - CountAgreementsUsing(list, thing);
}

int32_t CountAgreementsUsing(const AgreementList* list, Thing* thing) {
  if (!thing) return 0;
  const ThingId id = thing->GetId();
  int32_t n = 0;
  for (int32_t i = 0; i < list->count; ++i)
    if (list->records[i].type != tradeNativeTrade && AgreementInvolves(list, i, id)) ++n;
  return n;
}

int32_t GetTradeCapacityOf(const AgreementList* /*list*/, int32_t thingId, int32_t good) {
  Thing* t = FindThing(thingId);
  if (!t || good < 0 || good > kCommodityCount) return 0;
  return t->GetTradeVolume() * (good == kGold ? kGoldPactFactor : 1);
}

// Non-tribute agreements count for either thing. A tribute counts while its proposal is queued;
// once accepted, for the answering colony until settled, or for both while standing; unaccepted,
// only for the proposing colony while awaiting.
int32_t AgreementInvolves(const AgreementList* list, int32_t index, int32_t thingId) {
  if (index < 0 || index >= list->count) return 0;
  const TradeAgreement& a = list->records[index];
  if (a.thingA != thingId && a.thingB != thingId) return 0;
  if (!IsTribute(a.type)) return 1;
  if (IsAgreementProposalQueued(list, a.id)) return 1;
  if (a.flags & kAgreementAccepted)
    return (a.thingB == thingId && !(a.flags & kAgreementSettled)) ||
                   (a.flags & kAgreementStanding)
               ? 1
               : 0;
  return a.thingA == thingId && (a.flags & kAgreementAwaiting) ? 1 : 0;
}

int32_t AgreementBindsIndex(const AgreementList* list, int32_t index, int32_t thingId) {
  if (index < 0 || index >= list->count) return 0;
  const TradeAgreement& a = list->records[index];
  // A queued proposal binds any thing passed in, except an internal transfer, which binds only its
  // source colony.
  if (IsAgreementProposalQueued(list, a.id))
    return a.type == tradeInternal ? a.thingA == thingId : 1;
  // Otherwise only a standing agreement that player A renews alone binds, and only its colony
  // thingA.
  return (a.flags & kAgreementStanding) && IsOneSidedRenewal(a.type) && a.thingA == thingId;
}

int32_t AgreementBindsOtherSide(const AgreementList* list, int32_t index, int32_t thingId) {
  if (index < 0 || index >= list->count) return 0;
  const TradeAgreement& a = list->records[index];
  // A queued proposal binds a receiving side only as the destination of an internal transfer.
  if (IsAgreementProposalQueued(list, a.id)) return a.type == tradeInternal && a.thingB == thingId;
  if (!(a.flags & kAgreementStanding)) return 0;
  if (IsTwoParty(a.type))
    return (a.flags & kAgreementSettled) && (a.thingA == thingId || a.thingB == thingId);
  return a.type == tradeInternal && a.thingB == thingId;
}
