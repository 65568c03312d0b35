// Units' routes: the route table that the path finder fills (one route per key) and the
// command that changes it.
//
// RouteRecord, 212 bytes, the body of command 27 (CmdRoute, 216 bytes with its head):
//   0 points[100] (x, y) cell pairs | 200 u8 count | 201 u8 kind (0 free, 1 a unit's route)
//   202 i32 key (the unit's id) | 206 i32 target thing or -1 | 210 u8 goal x | 211 u8 goal y
#pragma once
#include <cstdint>

#include "model/thing.h"

constexpr int32_t kRouteSlots = 100;
constexpr int32_t kRoutePoints = 100;
constexpr uint8_t kRouteFree = 0;
constexpr uint8_t kRouteOfUnit = 1;
constexpr int32_t kRouteRecordSize = 212;
constexpr int32_t kRouteCommandSize = 216;

struct RouteRecord {
  uint8_t points[kRoutePoints][2];  // cell x, cell y
  uint8_t count;                    // points in use, 0..100
  uint8_t kind;
  ThingId key;
  ThingId target;
  uint8_t goalX;
  uint8_t goalY;
};

// The table of 100 routes.
RouteRecord* GetRouteTable();
// Marks every slot free.
void ClearRouteTable();
// The first route of the kind whose key matches, or null.
RouteRecord* FindRoute(uint8_t kind, ThingId key);
// Queues a clearing record (count 0, kind 0) for the key. Returns -1.
int32_t IssueRouteClear(int32_t player, ThingId key);

// The state of the path request with this key: 1 queued, 2 queued again, 3 found, 4 failed;
// 0 when there is none.
int32_t PathRequestState(ThingId key);

// Frees every route in use (kind 0, key -1) unless its key names a unit with a current order
// and its has-orders flag set.
void ClearStaleRoutes();
// Forgets the path finder's requests (no effect until the path finder is built).
void ResetPathFinder();
