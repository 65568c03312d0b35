// Trade agreements: lasting or one-time arrangements of a colony with the mother country, the
// native villages, another colony of its seat, or another seat. An agreement costs its paying
// side goods when it is made or renewed and delivers shipments at every end-of-turn update.
//
// `TradeAgreement`, 25 bytes, little-endian, no gaps (also the body of command 44):
//   +0 i32 id | +4 u8 type | +5 u8 player A (the proposer) | +6 i32 thing A, the proposer's
//   colony | +10 u8 check result | +11 u8 player B | +12 i32 thing B: the receiving colony of an
//   internal agreement, or the colony player B names in its answer (-1 until then)
//   +16 i16 amount A | +18 u8 good A | +19 i16 amount B | +21 u8 good B | +22 u8 flags
//   +23 i16 transit turns of its shipments
// Commands (after the 4-byte head): 44 propose (29) +4 the agreement | 45 cancel (8) +4 id |
// 46 answer (16) +4 id, +8 thing B, +12 accept (nonzero) or decline.
//
// "FTRD" chunk body, big-endian: i32 count, then per agreement in list order id i32, type u8,
// player A u8, thing A u32, check result u8, player B u8, thing B u32, amount A u16, good A u8,
// amount B u16, good B u8, flags u8, transit turns u16.
#pragma once
#include <cstdint>

class Thing;

#pragma pack(push, 1)
struct TradeAgreement {
  int32_t id;
  uint8_t type;
  uint8_t playerA;
  int32_t thingA;
  uint8_t checkResult;
  uint8_t playerB;
  int32_t thingB;
  int16_t amountA;
  uint8_t goodA;
  int16_t amountB;
  uint8_t goodB;
  uint8_t flags;
  int16_t transitTurns;
};
#pragma pack(pop)
static_assert(sizeof(TradeAgreement) == 25);

// Types.
enum TradeAgreementType : uint8_t {
  tradeMotherBuy = 0,      // colony A pays amount B of good B; the mother country sends A
  tradeMotherSell = 1,     // colony A gives amount A of good A; the mother country sends B
  tradeNativeTrade = 2,    // colony A gives A of good A and receives B of good B at once
  tradeTributeGive = 3,    // player A's colony gives A of good A to player B
  tradeTributeDemand = 4,  // player B's colony gives A of good A to player A
  tradeTributeBarter = 5,  // both give: A of good A, B of good B
  tradeInternal = 6,       // colony A sends A of good A to thing B, a colony of its seat
  tradePlayerPact = 7,     // both send A of good A; the amount grows every delivery
};
constexpr int32_t kAgreementTypes = 8;

// Flags.
constexpr uint8_t kAgreementStanding = 0x01;
constexpr uint8_t kAgreementFailed = 0x02;
constexpr uint8_t kAgreementAwaiting = 0x04;
constexpr uint8_t kAgreementAccepted = 0x08;
constexpr uint8_t kAgreementSettled = 0x10;
constexpr uint8_t kAgreementUnanswered = 0x20;
constexpr uint8_t kAgreementDelivered = 0x40;
constexpr uint8_t kAgreementDeliveredAgain = 0x80;

constexpr int32_t kAgreementRoom = 300;
constexpr int32_t kMaxAgreements = 299;
constexpr int32_t kNewAgreementSize = 29;
constexpr int32_t kCancelAgreementSize = 8;
constexpr int32_t kAgreementAnswerSize = 16;

struct AgreementList {
  int32_t count;
  TradeAgreement records[kAgreementRoom];
};

// The game's list.
AgreementList* GetAgreementList();

// List operations.
void ClearAgreements(AgreementList* list);
int32_t GetAgreementCount(const AgreementList* list);
int32_t CopyAgreement(const AgreementList* list, int32_t index, TradeAgreement* out);
int32_t CopyAgreementOf(const AgreementList* list, int32_t agreementId, TradeAgreement* out);
int32_t FindAgreement(const AgreementList* list, int32_t agreementId);
int32_t GetAgreementId(const AgreementList* list, int32_t index);
// At the front: 1, or 0 when 299 agreements exist.
int32_t InsertAgreement(AgreementList* list, const TradeAgreement& record);
int32_t RemoveAgreement(AgreementList* list, int32_t index);
void RemoveAgreementById(AgreementList* list, int32_t agreementId);
void SetAgreementPartnerThing(AgreementList* list, int32_t index, int32_t thingId);
int32_t SetAgreementFlags(AgreementList* list, int32_t index, uint8_t bits, int32_t on);
// 1 while a command 44 carrying the agreement is still queued.
int32_t IsAgreementProposalQueued(const AgreementList* list, int32_t agreementId);
int32_t IsAgreementProposalQueuedAt(const AgreementList* list, int32_t index);

// The "FTRD" body of the game's list: bytes written (the handle -1 only counts), bytes read,
// or kRefuseChunk for a count outside 0..299 or a good outside 0..4.
int32_t WriteAgreementsChunk(int32_t handle);
int32_t ReadAgreementsChunk(int32_t handle);

// Commands. IssueNewAgreement gives the record a new id of the player's counter and, for types
// 3, 4, 5 and 7, the awaiting flag, and queues command 44: 1, or 0 when 299 agreements exist.
int32_t IssueNewAgreement(AgreementList* list, int32_t player, TradeAgreement* record);
int32_t ProposeAgreement(AgreementList* list, int32_t player, TradeAgreement* record);
// Phase 1: the proposer pays and the agreement is inserted; an agreement the proposer cannot
// pay is not inserted.
int32_t OnNewAgreement(int32_t phase, uint8_t* record);
// Takes back a proposal still queued (refunding the current player) or queues command 45:
// 1, or 0 for a bad index / an unknown id.
int32_t IssueCancelAgreement(AgreementList* list, int32_t index);
int32_t IssueCancelAgreementOf(AgreementList* list, int32_t agreementId);
// Phase 1: refunds the cancelling party unless the agreement failed, and removes it.
int32_t OnCancelAgreement(int32_t phase, uint8_t* record);
// Queues command 46 for player B: 1, or 0 when there is no such agreement.
int32_t IssueAgreementAnswer(AgreementList* list, int32_t agreementId, int32_t thingB,
                             int32_t accept);
// Phase 1: an acceptance makes the answerer pay (failing that, it counts as a decline); a
// decline of an accepted agreement refunds it.
int32_t OnAgreementAnswer(int32_t phase, uint8_t* record);

// Per turn: deliveries, then settling and renewal; the end-of-turn consistency check; the
// changed flag of every native trade agreement's colony.
void UpdateAgreements(AgreementList* list);
void CheckAgreements(AgreementList* list);
void MarkNativeTradeThingsChanged(AgreementList* list);

// Applies (+1) or reverts (-1) one party's payment: 1 done, 0 not.
int32_t ApplyAgreementEffect(int32_t sign, int32_t player, const TradeAgreement& record);
// Adds the delivery shipments of the record; a pact then grows its amount A.
void DeliverAgreement(TradeAgreement& record);
int32_t AgreementAmountGrowth(const TradeAgreement& record);

// Capacity queries.
int32_t GetTradeCapacityTotal(const AgreementList* list, int32_t thingId);
int32_t GetFreeTradeCapacity(const AgreementList* list, int32_t thingId);
int32_t GetFreeTradeCapacityOf(const AgreementList* list, Thing* thing);
int32_t CountAgreementsUsing(const AgreementList* list, Thing* thing);
int32_t GetTradeCapacityOf(const AgreementList* list, int32_t thingId, int32_t good);
int32_t AgreementInvolves(const AgreementList* list, int32_t index, int32_t thingId);
int32_t AgreementBindsIndex(const AgreementList* list, int32_t index, int32_t thingId);
int32_t AgreementBindsOtherSide(const AgreementList* list, int32_t index, int32_t thingId);
