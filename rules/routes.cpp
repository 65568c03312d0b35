// The route table is a plain array; a slot with kind 0 is free. The path finder that fills it
// and the handler of command 27 come with the path-finding rules; until then no request is
// ever pending and clearing records change nothing when they run.
#include "rules/routes.h"

#include "engine/byte_order.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/unit.h"

namespace {
constexpr int32_t kRouteBodyOffset = kCommandHeaderSize;
constexpr int32_t kRouteKindOffset = kRouteBodyOffset + 201;
constexpr int32_t kRouteKeyOffset = kRouteBodyOffset + 202;

RouteRecord gRoutes[kRouteSlots] = {};
}  // namespace

RouteRecord* GetRouteTable() { return gRoutes; }

void ClearRouteTable() {
  for (RouteRecord& r : gRoutes) r = RouteRecord{};
}

RouteRecord* FindRoute(uint8_t kind, ThingId key) {
  for (RouteRecord& r : gRoutes)
    if (r.kind == kind && r.key == key) return &r;
  return nullptr;
}

int32_t IssueRouteClear(int32_t player, ThingId key) {
  uint8_t record[kRouteCommandSize] = {};
  SetCommandHeader(record, kCmdRoute, player);
  record[kRouteKindOffset] = kRouteFree;
  PutLe32(record + kRouteKeyOffset, uint32_t(key));
  QueueCommand(record);
  return -1;
}

int32_t PathRequestState(ThingId /*key*/) { return 0; }

void ClearStaleRoutes() {
  for (RouteRecord& r : gRoutes) {
    if (r.kind == kRouteFree) continue;
    const Unit* unit = FindUnit(r.key);
    if (unit && (unit->orders & 0x0f) != kOrderNone && (unit->unitFlags & kUnitHasOrders)) continue;
    r.kind = kRouteFree;
    r.key = kNoThing;
  }
}

void ResetPathFinder() {}
