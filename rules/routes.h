// Units' routes: the route table that the path finder fills (one route per key), the command
// that changes it, and the path finder itself.
//
// RouteRecord, 212 bytes, the body of command 27 (CmdRoute, 216 bytes with its head):
//   0 points[100] (x, y) cell pairs | 200 u8 count | 201 u8 kind (0 free, 1 a unit's route)
//   202 i32 key (the unit's id) | 206 i32 target thing or -1 | 210 u8 goal x | 211 u8 goal y
//
// The path finder is one time-sliced search: requests wait in a ring of 100 slots; every
// PathSearchStep call does at most one request set-up, six flood waves or one trace. The flood
// grows a square window of the map (at most 254 cells) from the goal outward with the costs of
// the movement-cost table; the trace walks from the start down the cost gradient and records
// the bends. A found route of a unit is issued as command 27; one whose key names no unit of
// the request's owner (a cost query) stays with the finder for RouteCost and never travels.
#pragma once
#include <cstdint>

#include "model/thing.h"
#include "model/unit.h"

constexpr int32_t kRouteSlots = 100;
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

// Path request states.
constexpr int32_t kPathQueued = 1;
constexpr int32_t kPathRetry = 2;
constexpr int32_t kPathFound = 3;
constexpr int32_t kPathFailed = 4;

constexpr int32_t kPathRequestSlots = 100;
constexpr int32_t kPathGridSide = 255;
constexpr int32_t kPathMaxWindow = 254;
constexpr int32_t kFloodQueueSize = 1000;
constexpr int32_t kFloodWavesPerStep = 6;
constexpr int32_t kTraceIterations = 499;

struct PathRequestSlot {
  int32_t state;
  int32_t kind;
  ThingId key;  // -1: the slot is invalid
  ThingId target;
  int32_t owner;
  int32_t allowUnseen;
  int32_t startX, startY;
  int32_t goalX, goalY;
  int32_t moveClass;
  int32_t freshSearch;
};

struct PathFinder {
  uint16_t grid[kPathGridSide * kPathGridSide];  // index column * 255 + row
  int32_t windowSize;
  int32_t allowUnseen;
  int32_t freshSearch;
  uint8_t floodCells[kFloodQueueSize][2];
  uint8_t floodStates[kFloodQueueSize];  // 0 done, 1 entered this wave, 2 to expand
  int32_t floodWrite, floodRead;
  PathRequestSlot requests[kPathRequestSlots];
  int32_t ringWrite;
  int32_t ringCurrent;
  uint8_t idle;
  int32_t startX, startY;
  int32_t originX, originY;
  int32_t floodClass;
  int32_t owner, kind;
  ThingId key, target;
  int32_t windowLeft, windowTop;
  // The last route found for a key that names no unit of the request's owner (a cost query):
  // kept here for RouteCost, never issued.
  RouteRecord traced;
  // A flood that a drain step ended as soon as its route was known (floodCut), and the changes
  // the trace made to the grid since (+(i + 1) for an increment of grid[i], -(i + 1) for a
  // decrement): the rest of the flood runs, under those changes, before the grid serves again.
  uint8_t floodCut;
  int32_t traceChanges[2 * kTraceIterations + 8];
  int32_t traceChangeCount;
};

// The model's one finder (for tests and the benchmarks to look into).
PathFinder& GetPathFinder();
// Empties the request ring: called at model start and at the start of every turn.
void PathFinderInit();
// Queues a request: 1, or 0 when the ring is full. A target thing that exists gives the goal.
int32_t PathRequest(int32_t kind, int32_t allowUnseen, int32_t freshSearch, int32_t owner,
                    ThingId key, ThingId target, int32_t moveClass, int32_t startX,
                    int32_t startY, int32_t goalX, int32_t goalY);
// The state of the path request with this key: 1 queued, 2 queued again, 3 found, 4 failed;
// 0 when there is none.
int32_t PathRequestState(ThingId key);
// Whether any request is queued (state 1 or 2): when none is, no key's state is 1 or 2.
bool PathRequestsPending();

// Frees every route in use (kind 0, key -1) unless its key names a unit with a current order
// and its has-orders flag set.
void ClearStaleRoutes();
// Forgets the path finder's requests.
void ResetPathFinder();
// One slice of work: 0 when there was nothing to do, 1 otherwise.
int32_t PathSearchStep();
// The step of a caller that steps the finder until it is idle, or until its own request is
// settled, with nothing else happening in between (a computer seat's unit pass, a route-cost
// query): the same slice, but a flood ends as soon as the values the trace reads can no longer
// change, so the route is the one the whole flood gives; the rest of the flood is run only if
// a later request reuses it.
int32_t PathDrainStep();
// The step the map screen's unit pass makes once per pass.
int32_t PathUnitPassStep();
// The step the idle hooks make: only for a human seat and outside turn processing, so that
// routes of computer-run seats never depend on how fast a machine is.
int32_t PathIdleStep();

// The movement-cost column of a step (dx, dy) onto a cell with this terrain byte; -1 for
// terrain that has no column.
int32_t GetMoveCostColumn(int32_t dx, int32_t dy, int32_t terrain);
// The cost of the stored route with the key, else of the finder's last cost-query route with
// the key; -1 when there is neither.
int32_t RouteCost(int32_t moveClass, ThingId key);
// Tolls along the stored route with the key: the colonies and villages of other seats (owners
// 0..6) whose radius the route crosses, in the order first met, each take their toll
// percentage toward the player of what is left of the amount. amounts[owner] gets each share
// (every entry is zeroed first), things[owner] the colony met; the result is the sum of the
// shares, 0 when no route has the key.
int32_t ScanRouteEncounters(int32_t amounts[7], ThingId things[7], int32_t player, ThingId key,
                            int32_t amount);

// The issue function of command 27 (phase 2 acts): a route with points is queued; a clearing
// record removes a command 27 of the key still queued (and clears the slot here) or else is
// queued itself. Returns 0.
int32_t IssueRoute(int32_t phase, char* text, int32_t player, const RouteRecord* route);
// Issues a clearing record for the key. Returns -1.
int32_t IssueRouteClear(int32_t player, ThingId key);
// The handler of command 27, acting in phase 1: 1 done, 0 in phase 2 or when no slot is free,
// -1 refused. A route with points must be keyed to a unit or ship of the record's seat (a
// clearing record also to a key that names nothing), and a seat takes a free slot only while
// every other seat in the game still finds its reserve of kRouteSeatReserve slots free.
int32_t OnRoute(int32_t phase, uint8_t* record);
constexpr int32_t kRouteSeatReserve = 4;
// Reads and writes the 212-byte body of command 27.
void ReadRouteRecord(const uint8_t* body, RouteRecord* route);
void WriteRouteRecord(const RouteRecord& route, uint8_t* body);
