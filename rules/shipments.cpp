// The shipment table: a fixed array walked in slot order, so every machine that runs the same
// steps on the same table picks the same slots and delivers in the same order.
#include "rules/shipments.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/debug.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/int_sqrt.h"
#include "model/thing_store.h"

namespace {
// Cells of straight distance a shipment covers per turn; both transit formulas divide by it and
// add 1, so 0 to 29 cells take 1 turn and 65 cells take 65 / 30 + 1 = 3.
constexpr int32_t kTransitCellsPerTurn = 30;

Shipment gShipments[kShipmentSlots];

// Scans from slot 0 upward and returns -1 when every slot is taken; AddShipment's slot choice, and
// so the save image, depends on this order.
int32_t LowestFreeSlot() {
  for (int32_t i = 0; i < kShipmentSlots; ++i)
    if (gShipments[i].tag == kFreeShipment) return i;
  return -1;
}

// A static object whose constructor marks every slot free before any other use; zero-initialized
// storage alone would leave tag 0, which reads as a shipment in use.
struct TableInit {
  TableInit() { ClearShipments(); }
} gTableInit;
}  // namespace

Shipment* GetShipment(int32_t slot) {
  return slot >= 0 && slot < kShipmentSlots ? &gShipments[slot] : nullptr;
}

// Byte 0 holds the kind, then the eight i32 fields in declared order at offsets 1, 5, ... 29,
// little-endian, 33 bytes in all.
void ShipmentToBytes(const Shipment& s, uint8_t out[kShipmentSize]) {
  out[0] = s.kind;
  const int32_t fields[] = {s.tag,        s.turnsLeft,  s.good,       s.amount,
                            s.fromPlayer, s.toPlayer,   s.fromColony, s.toColony};
  for (int32_t i = 0; i < 8; ++i) PutLe32(out + 1 + 4 * i, uint32_t(fields[i]));
}

void ShipmentFromBytes(const uint8_t in[kShipmentSize], Shipment* s) {
  s->kind = in[0];
  int32_t* fields[] = {&s->tag,        &s->turnsLeft, &s->good,       &s->amount,
                       &s->fromPlayer, &s->toPlayer,  &s->fromColony, &s->toColony};
  for (int32_t i = 0; i < 8; ++i) *fields[i] = GetLeS32(in + 1 + 4 * i);
}

void ClearShipments() {
  // Zeroing first also clears padding and every field, so a cleared table gives the same bytes on
  // every machine.
  std::memset(gShipments, 0, sizeof(gShipments));
  for (Shipment& s : gShipments) s.tag = kFreeShipment;
}

int32_t CountFreeShipments() {
  int32_t n = 0;
  for (const Shipment& s : gShipments) n += s.tag == kFreeShipment ? 1 : 0;
  return n;
}

Colony* FindTradeColony(int32_t colonyId) {
  Thing* t = FindThing(colonyId);
  return t && t->kind == kKindColony ? dynamic_cast<Colony*>(t) : nullptr;
}

CommodityLot* FindColonyStore(int32_t colonyId) {
  Colony* colony = FindTradeColony(colonyId);
  if (!colony) return nullptr;
  Thing* store = FindThing(colony->storeId);
  return store && store->kind == kKindLot ? static_cast<CommodityLot*>(store) : nullptr;
}

int32_t AddShipment(int32_t kind, int32_t tag, int32_t turns, int32_t good, int32_t amount,
                    int32_t fromPlayer, int32_t toPlayer, int32_t fromColony, int32_t toColony) {
  const int32_t slot = LowestFreeSlot();
  if (slot < 0) {
    DebugWriteLine("shipment table full: a shipment is lost");
    return 0;
  }
  Shipment& s = gShipments[slot];
  // Clears the whole slot, padding included, before the fields are set.
  std::memset(&s, 0, sizeof(s));
  s.kind = uint8_t(kind);
  s.tag = tag;
  s.turnsLeft = turns;
  s.good = good;
  s.amount = amount;
  s.fromPlayer = fromPlayer;
  s.toPlayer = toPlayer;
  s.fromColony = fromColony;
  s.toColony = toColony;
  return 1;
}

void DeliverShipments() {
  for (Shipment& s : gShipments) {
    if (s.tag == kFreeShipment) continue;
    // Freed without counting down or delivering.
    if (s.kind >= kDroppedKinds) {  // never delivered
      s.tag = kFreeShipment;
      continue;
    }
    // Counts down before testing: turns 1 arrives on the next pass; turns 0 goes to -1 and is
    // freed with nothing delivered.
    --s.turnsLeft;
    if (s.turnsLeft == 0) {
      CommodityLot* store = FindColonyStore(s.toColony);
      // A missing store or an out-of-range good still frees the slot, so those goods are lost.
      if (store && s.good >= 0 && s.good < kCommodityCount) store->amount[s.good] += s.amount;
      s.tag = kFreeShipment;
    }
    if (s.turnsLeft < 0) s.tag = kFreeShipment;
  }
}

void ShipToNearestColony(int32_t player, int32_t good, int32_t amount, int32_t cellX,
                         int32_t cellY) {
  // Gives up before the scan, since AddShipment could not store the result anyway.
  if (LowestFreeSlot() < 0) return;
  Thing* best = nullptr;
  ThingId bestId = kNoThing;
  int32_t bestDistance = 0;
  const int32_t count = GetThingCount();
  for (int32_t i = 0; i < count; ++i) {
    const ThingListEntry& e = ThingListAt(i);
    Thing* t = e.thing;
    if (!t || t->kind != kKindColony || t->owner != player) continue;
    const int32_t d = IntDistance(int64_t(WorldInt(t->x) / kWorldUnitsPerCell) - cellX,
                                  int64_t(WorldInt(t->y) / kWorldUnitsPerCell) - cellY);
    // The strict < keeps the first of equally near colonies in thing-list order.
    if (!best || d < bestDistance) {
      best = t;
      bestId = e.id;
      bestDistance = d;
    }
  }
  if (!best) return;
  // From no player and no colony, tag 0; for example, 45 cells away gives 45 / 30 + 1 = 2 turns.
  AddShipment(kShipOwnGoods, 0, bestDistance / kTransitCellsPerTurn + 1, good, amount,
              kNoPlayer, player, kNoThing, bestId);
}

int32_t ShipmentTurns(const Thing* from, const Thing* to) {
  const int32_t d = IntDistance(int64_t(WorldInt(to->x)) - WorldInt(from->x),
                                int64_t(WorldInt(to->y)) - WorldInt(from->y));
  // Measures in world units and converts to cells only afterward, unlike ShipToNearestColony,
  // which converts each coordinate to a cell first.
  return d / kWorldUnitsPerCell / kTransitCellsPerTurn + 1;
}
