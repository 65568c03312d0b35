// Lots and their two commands. The issuers check the amounts against the 16-bit fields of the
// records before anything is queued or reserved; the handlers copy the record's fields into
// the lot field by field.
#include "model/commodity_lot.h"

#include "engine/guarded.h"
#include "engine/byte_order.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/record_checks.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"

namespace {
// Record offsets shared by both commands.
constexpr int32_t kLotIdOffset = 4;
// In both kinds the container id follows the 4-byte lot id, and then x and y come as signed 16-bit
// integer world units.
constexpr int32_t kLotContainerOffset = 8;
constexpr int32_t kLotXOffset = 12;
constexpr int32_t kLotYOffset = 14;
// Command 12.
constexpr int32_t kCreateAmountOffset = 16;
// Command 11.
constexpr int32_t kUpdateOwnerOffset = 16;
// Kind 11 puts its owner byte at +16, which pushes the five amounts to odd offsets +17..+26. They
// are therefore written and read through the byte-wise Le16 helpers.
constexpr int32_t kUpdateAmountOffset = 17;
constexpr int32_t kAmountBytes = 2;
constexpr int32_t kGoldLoadDivisor = 10;
// The owner travels in the 8-bit player byte, so an owner above this value cannot be encoded.
constexpr int32_t kMaxOwnerByte = 0xff;

const StringId kAmountRefused = MakeStringId("Acm1");
const StringId kOwnerRefused = MakeStringId("Acm2");

void WriteRefusal(char* text, StringId id) {
  if (text) CheckedStrCpy(text, size_t(kLotIssueTextSize), ModelString(id), __FILE__, __LINE__);
}

// Whether every amount fits the records' unsigned 16-bit fields.
bool AmountsFit(const int32_t (&amount)[kCommodityCount]) {
  for (int32_t a : amount)
    if (a < 0 || a > kMaxLotCommandAmount) return false;
  return true;
}

// The 16.16 value with its integer half replaced and its fraction kept.
int32_t WithIntegerHalf(int32_t fixed, int16_t whole) {
  // The integer half is taken as unsigned 16 bits and shifted up, while the low 16 bits of fixed
  // are kept. For example, fixed 0x00038000 (3.5) with whole -2 gives 0xFFFE8000, which is -1.5.
  return int32_t((uint32_t(uint16_t(whole)) << 16) | (uint32_t(fixed) & 0xffffu));
}

CommodityLot* FindLot(ThingId id) {
  Thing* t = FindThing(id);
  if (!t || t->kind != kKindLot) return nullptr;
  return dynamic_cast<CommodityLot*>(t);
}
}  // namespace

CommodityLot::CommodityLot() = default;

const char* CommodityLot::GetTypeName() { return ModelString(MakeStringId("Acml")); }

int32_t CommodityLot::GetLoad() {
  // The load is summed in 64 bits so the amounts cannot overflow, then clamped. With gold 25,
  // metal 3, crops 4 and the rest 0, (25 + 9) / 10 = 3 and the load is 10. Gold -5 gives (-5 + 9)
  // / 10 = 0, because division truncates toward zero.
  int64_t load = (int64_t(amount[kGold]) + kGoldLoadDivisor - 1) / kGoldLoadDivisor;
  for (int32_t c = kMetal; c < kCommodityCount; ++c) load += amount[c];
  if (load > INT32_MAX) return INT32_MAX;
  if (load < INT32_MIN) return INT32_MIN;
  return int32_t(load);
}

int32_t CommodityLot::GetStock(int32_t commodity) {
  if (commodity < 0 || commodity >= kCommodityCount) return 0;
  return amount[commodity];
}

int32_t CommodityLot::Destroy() {
  // GetId is read before the object is destroyed; after DestroyThingObject the lot must not be
  // touched.
  UnregisterThing(GetId());
  DestroyThingObject(this, kDestroyFreeSlot);
  return 0;
}

int32_t GetLotInfo(ThingId lotId, LotInfo* out) {
  CommodityLot* lot = FindLot(lotId);
  if (!lot || !out) return -1;
  out->owner = lot->owner;
  out->container = lot->container;
  out->x = int16_t(WorldInt(lot->x));
  out->y = int16_t(WorldInt(lot->y));
  for (int32_t c = 0; c < kCommodityCount; ++c) out->amount[c] = lot->amount[c];
  return 0;
}

ThingId IssueCreateLot(int32_t phase, char* text, const LotInfo& info) {
  // Both tests run before any branch. When both fail, the owner refusal takes the text. Phase 1
  // returns only the verdict, so owner 300 in phase 1 gives 1 with the owner text.
  const bool ownerFits = info.owner >= 0 && info.owner <= kMaxOwnerByte;
  const bool amountsFit = AmountsFit(info.amount);
  if (!ownerFits) WriteRefusal(text, kOwnerRefused);
  else if (!amountsFit) WriteRefusal(text, kAmountRefused);
  if (phase == kPhaseApply) return ownerFits && amountsFit ? 0 : 1;
  if (!ownerFits || !amountsFit) return kNoThing;

  // The id is reserved only after the checks pass, so a refused description spends none of the
  // owner's counter.
  const ThingId id = NewThingId(info.owner);
  uint8_t record[kCmdCreateLotSize] = {};
  SetCommandHeader(record, kCmdCreateLot, info.owner);
  PutLe32(record + kLotIdOffset, uint32_t(id));
  PutLe32(record + kLotContainerOffset, uint32_t(info.container));
  PutLe16(record + kLotXOffset, uint16_t(info.x));
  PutLe16(record + kLotYOffset, uint16_t(info.y));
  for (int32_t c = 0; c < kCommodityCount; ++c)
    PutLe16(record + kCreateAmountOffset + c * kAmountBytes, uint16_t(info.amount[c]));
  // QueueCommand runs OnCreateLot in phase 1, where it does nothing, so no lot exists yet when
  // this returns.
  return QueueCommand(record) == kQueued ? id : kNoThing;
}

int32_t IssueUpdateLot(int32_t phase, char* text, ThingId lotId) {
  CommodityLot* lot = FindLot(lotId);
  if (!lot) return -1;
  // The lot's present amounts are checked because the record copies them unchanged.
  if (!AmountsFit(lot->amount)) {
    WriteRefusal(text, kAmountRefused);
    return 1;
  }
  if (phase == kPhaseApply) return 0;

  uint8_t record[kCmdUpdateLotSize] = {};
  SetCommandHeader(record, kCmdUpdateLot, lot->owner);
  PutLe32(record + kLotIdOffset, uint32_t(lotId));
  PutLe32(record + kLotContainerOffset, uint32_t(lot->container));
  PutLe16(record + kLotXOffset, uint16_t(WorldInt(lot->x)));
  PutLe16(record + kLotYOffset, uint16_t(WorldInt(lot->y)));
  // The owner goes into both the player byte and +16. UpdateLotFieldsFit refuses a record where
  // the two differ.
  record[kUpdateOwnerOffset] = lot->owner;
  for (int32_t c = 0; c < kCommodityCount; ++c)
    PutLe16(record + kUpdateAmountOffset + c * kAmountBytes, uint16_t(lot->amount[c]));
  return QueueCommand(record) == kQueued ? 0 : 1;
}

bool CreateLotFieldsFit(const uint8_t* record) {
  // The player byte is read unsigned here, unlike in CommandPlayerOf, so owners 128..255 reach
  // IsThingOwner as positive values.
  const int32_t owner = record[kCommandPlayerOffset];
  return IsThingOwner(owner) && IsIdOfOwnerRange(GetLeS32(record + kLotIdOffset), owner) &&
         IsWorldPointOnMap(int16_t(GetLe16(record + kLotXOffset)),
                           int16_t(GetLe16(record + kLotYOffset)));
}

bool UpdateLotFieldsFit(const uint8_t* record) {
  return record[kCommandPlayerOffset] == record[kUpdateOwnerOffset] &&
         IsWorldPointOnMap(int16_t(GetLe16(record + kLotXOffset)),
                           int16_t(GetLe16(record + kLotYOffset)));
}

int32_t OnCreateLot(int32_t phase, uint8_t* record) {
  // The handler does nothing in phase 1, so queueing and replaying create no lot; only the turn
  // update does.
  if (phase != kPhaseTurnUpdate) return -1;
  if (!CreateLotFieldsFit(record)) return -1;
  const int32_t owner = record[kCommandPlayerOffset];
  const ThingId wanted = GetLeS32(record + kLotIdOffset);
  if (!IsFitContainer(GetLeS32(record + kLotContainerOffset), wanted, owner, kNoThing)) return -1;
  CommodityLot* lot = NewThing<CommodityLot>();
  if (!lot) return -1;
  // When registration fails, the unregistered object is freed here so its pool slot is not lost.
  if (RegisterThing(lot, wanted, kKindLot) == kNoThing) {
    DestroyThingObject(lot, kDestroyFreeSlot);
    return -1;
  }
  lot->owner = uint8_t(owner);
  lot->SetContainer(GetLeS32(record + kLotContainerOffset));
  lot->x = WithIntegerHalf(0, int16_t(GetLe16(record + kLotXOffset)));
  lot->y = WithIntegerHalf(0, int16_t(GetLe16(record + kLotYOffset)));
  for (int32_t c = 0; c < kCommodityCount; ++c)
    lot->amount[c] = GetLe16(record + kCreateAmountOffset + c * kAmountBytes);
  return 0;
}

int32_t OnUpdateLot(int32_t phase, uint8_t* record) {
  // The handler acts in phase 1, so it runs when the record is queued and again when the queue is
  // replayed.
  if (phase != kPhaseApply || !UpdateLotFieldsFit(record)) return -1;
  const ThingId lotId = GetLeS32(record + kLotIdOffset);
  CommodityLot* lot = FindLot(lotId);
  if (!lot) return -1;
  // Only a seat that owns the lot overwrites it, and no record hands a lot to another owner.
  const int32_t player = record[kCommandPlayerOffset];
  // The player byte is read unsigned, so non-seat issuers 7..255 fail the seat test rather than
  // passing as negatives.
  if (player >= kPlayerSeats || player != lot->owner || record[kUpdateOwnerOffset] != lot->owner)
    return -1;
  const ThingId container = GetLeS32(record + kLotContainerOffset);
  // The lot's present container is passed as allowed, so a record may keep that container even
  // where the other container tests would refuse it.
  if (!IsFitContainer(container, lotId, lot->owner, lot->container)) return -1;
  // A store changes only through its colony's commands.
  if (IsColonyStore(lot, lotId)) return -1;
  lot->SetContainer(container);
  // The lot's own fraction is kept and only the integer half is replaced, because the record
  // carries whole units.
  lot->x = WithIntegerHalf(lot->x, int16_t(GetLe16(record + kLotXOffset)));
  lot->y = WithIntegerHalf(lot->y, int16_t(GetLe16(record + kLotYOffset)));
  for (int32_t c = 0; c < kCommodityCount; ++c)
    lot->amount[c] = GetLe16(record + kUpdateAmountOffset + c * kAmountBytes);
  return 0;
}
