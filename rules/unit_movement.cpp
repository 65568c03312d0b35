// Container chains are walked at most as many steps as there are things, so a cycle (only
// possible in damaged data) ends the walk.
//
// Headings reach the shared game: the automatic wall walk steers by a unit's heading, and
// computer-run seats move on every machine. So the heading table is a constant array (made
// once from the arctangent, rounded to the nearest step) and never computed at run time.
// Positions and points are integer arithmetic in a fixed order for the same reason.
#include "rules/unit_movement.h"

#include <cstdlib>

#include "engine/startup.h"
#include "engine/strings.h"
#include "model/building.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/unit_commands.h"
#include "rules/combat.h"
#include "rules/host.h"
#include "rules/map_sites.h"
#include "rules/native_attacks.h"
#include "rules/routes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

Rect NewlySeenRect = {0, 0, 0, 0};
ThingId DiscoveringUnitId = kNoThing;

namespace {
constexpr int32_t kImpassable = 200;
constexpr int32_t kOffEdgeCost = 201;
constexpr int32_t kEdgeLow = 4, kEdgeHigh = 252;      // cells a unit may stand on
constexpr int32_t kRevealLow = 2, kRevealHigh = 253;  // cells a unit may reveal
constexpr int32_t kStepLength = 5;                    // world units per step
constexpr int32_t kMargin = 50;                       // class 0 keeps clear of impassable cells
constexpr int32_t kMarginLow = 51, kMarginHigh = 77;
constexpr int32_t kMarginFar = kWorldUnitsPerCell - kMargin;
constexpr int32_t kExploreSize = 6;
constexpr int32_t kFractionMask = 0xffff;
constexpr int32_t kHeadingSide = 64;
constexpr int32_t kQuarterTurn = 64;

// Row a, column b: the angle of (a, b) from the x axis in 64ths of a quarter turn.
constexpr uint8_t kHeadings[kHeadingSide][kHeadingSide] = {
    {0, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
     63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
     63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63,
     63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63},
    {0, 31, 44, 50, 53, 55, 56, 57, 58, 59, 59, 59, 60, 60, 60, 60,
     60, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 62, 62, 62, 62, 62,
     62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62,
     62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62},
    {0, 19, 31, 39, 44, 48, 50, 52, 53, 54, 55, 56, 56, 57, 57, 58,
     58, 58, 59, 59, 59, 59, 59, 60, 60, 60, 60, 60, 60, 60, 60, 60,
     60, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61,
     61, 61, 61, 61, 61, 61, 62, 62, 62, 62, 62, 62, 62, 62, 62, 62},
    {0, 13, 24, 31, 37, 41, 44, 47, 49, 50, 51, 52, 53, 54, 55, 55,
     56, 56, 56, 57, 57, 57, 58, 58, 58, 58, 58, 59, 59, 59, 59, 59,
     59, 59, 59, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60,
     60, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61, 61},
    {0, 10, 19, 26, 31, 36, 39, 42, 44, 46, 48, 49, 50, 51, 52, 53,
     53, 54, 54, 55, 55, 55, 56, 56, 56, 57, 57, 57, 57, 58, 58, 58,
     58, 58, 58, 58, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 60, 60,
     60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60},
    {0, 8, 15, 22, 27, 31, 35, 38, 41, 43, 44, 46, 47, 48, 49, 50,
     51, 52, 52, 53, 53, 54, 54, 54, 55, 55, 55, 56, 56, 56, 56, 57,
     57, 57, 57, 57, 57, 58, 58, 58, 58, 58, 58, 58, 58, 59, 59, 59,
     59, 59, 59, 59, 59, 59, 59, 59, 59, 59, 60, 60, 60, 60, 60, 60},
    {0, 7, 13, 19, 24, 28, 31, 35, 37, 39, 41, 43, 44, 46, 47, 48,
     49, 49, 50, 51, 51, 52, 52, 53, 53, 54, 54, 54, 55, 55, 55, 55,
     56, 56, 56, 56, 56, 57, 57, 57, 57, 57, 57, 57, 58, 58, 58, 58,
     58, 58, 58, 58, 58, 58, 59, 59, 59, 59, 59, 59, 59, 59, 59, 59},
    {0, 6, 11, 16, 21, 25, 28, 31, 34, 36, 39, 40, 42, 43, 44, 45,
     46, 47, 48, 49, 49, 50, 51, 51, 52, 52, 52, 53, 53, 54, 54, 54,
     54, 55, 55, 55, 55, 56, 56, 56, 56, 56, 56, 57, 57, 57, 57, 57,
     57, 57, 57, 58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 58, 59},
    {0, 5, 10, 14, 19, 22, 26, 29, 31, 34, 36, 38, 39, 41, 42, 43,
     44, 45, 46, 47, 48, 48, 49, 50, 50, 51, 51, 51, 52, 52, 53, 53,
     53, 53, 54, 54, 54, 54, 55, 55, 55, 55, 55, 56, 56, 56, 56, 56,
     56, 57, 57, 57, 57, 57, 57, 57, 57, 57, 58, 58, 58, 58, 58, 58},
    {0, 4, 9, 13, 17, 20, 24, 27, 29, 31, 34, 35, 37, 39, 40, 41,
     42, 43, 44, 45, 46, 47, 47, 48, 49, 49, 50, 50, 51, 51, 51, 52,
     52, 52, 53, 53, 53, 53, 54, 54, 54, 54, 55, 55, 55, 55, 55, 55,
     56, 56, 56, 56, 56, 56, 56, 56, 57, 57, 57, 57, 57, 57, 57, 57},
    {0, 4, 8, 12, 15, 19, 22, 24, 27, 29, 31, 33, 35, 37, 38, 39,
     41, 42, 43, 44, 44, 45, 46, 47, 47, 48, 48, 49, 49, 50, 50, 50,
     51, 51, 52, 52, 52, 52, 53, 53, 53, 53, 54, 54, 54, 54, 54, 55,
     55, 55, 55, 55, 55, 56, 56, 56, 56, 56, 56, 56, 56, 56, 57, 57},
    {0, 4, 7, 11, 14, 17, 20, 23, 25, 28, 30, 31, 33, 35, 36, 38,
     39, 40, 41, 42, 43, 44, 44, 45, 46, 46, 47, 47, 48, 48, 49, 49,
     50, 50, 50, 51, 51, 51, 52, 52, 52, 52, 53, 53, 53, 53, 54, 54,
     54, 54, 54, 54, 55, 55, 55, 55, 55, 55, 55, 56, 56, 56, 56, 56},
    {0, 3, 7, 10, 13, 16, 19, 21, 24, 26, 28, 30, 31, 33, 35, 36,
     37, 38, 39, 40, 41, 42, 43, 44, 44, 45, 46, 46, 47, 47, 48, 48,
     49, 49, 49, 50, 50, 50, 51, 51, 51, 52, 52, 52, 52, 53, 53, 53,
     53, 53, 54, 54, 54, 54, 54, 54, 55, 55, 55, 55, 55, 55, 55, 55},
    {0, 3, 6, 9, 12, 15, 17, 20, 22, 24, 26, 28, 30, 31, 33, 34,
     36, 37, 38, 39, 40, 41, 42, 42, 43, 44, 44, 45, 46, 46, 47, 47,
     48, 48, 48, 49, 49, 49, 50, 50, 50, 51, 51, 51, 51, 52, 52, 52,
     52, 53, 53, 53, 53, 53, 54, 54, 54, 54, 54, 54, 54, 55, 55, 55},
    {0, 3, 6, 8, 11, 14, 16, 19, 21, 23, 25, 27, 28, 30, 31, 33,
     34, 35, 36, 38, 39, 39, 40, 41, 42, 43, 43, 44, 44, 45, 45, 46,
     46, 47, 47, 48, 48, 48, 49, 49, 49, 50, 50, 50, 51, 51, 51, 51,
     52, 52, 52, 52, 52, 53, 53, 53, 53, 53, 54, 54, 54, 54, 54, 54},
    {0, 3, 5, 8, 10, 13, 15, 18, 20, 22, 24, 25, 27, 29, 30, 31,
     33, 34, 35, 36, 37, 38, 39, 40, 41, 41, 42, 43, 43, 44, 44, 45,
     45, 46, 46, 47, 47, 48, 48, 48, 49, 49, 49, 50, 50, 50, 50, 51,
     51, 51, 51, 52, 52, 52, 52, 52, 53, 53, 53, 53, 53, 53, 53, 54},
    {0, 3, 5, 7, 10, 12, 14, 17, 19, 21, 22, 24, 26, 27, 29, 30,
     31, 33, 34, 35, 36, 37, 38, 39, 39, 40, 41, 42, 42, 43, 43, 44,
     44, 45, 45, 46, 46, 47, 47, 47, 48, 48, 48, 49, 49, 49, 50, 50,
     50, 50, 51, 51, 51, 51, 51, 52, 52, 52, 52, 52, 53, 53, 53, 53},
    {0, 2, 5, 7, 9, 11, 14, 16, 18, 20, 21, 23, 25, 26, 28, 29,
     30, 31, 33, 34, 35, 36, 37, 37, 38, 39, 40, 40, 41, 42, 42, 43,
     43, 44, 44, 45, 45, 46, 46, 47, 47, 47, 48, 48, 48, 49, 49, 49,
     49, 50, 50, 50, 50, 51, 51, 51, 51, 51, 52, 52, 52, 52, 52, 52},
    {0, 2, 4, 7, 9, 11, 13, 15, 17, 19, 20, 22, 24, 25, 27, 28,
     29, 30, 31, 33, 34, 35, 35, 36, 37, 38, 39, 39, 40, 41, 41, 42,
     42, 43, 43, 44, 44, 45, 45, 46, 46, 46, 47, 47, 47, 48, 48, 48,
     49, 49, 49, 49, 50, 50, 50, 50, 51, 51, 51, 51, 51, 51, 52, 52},
    {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 19, 21, 23, 24, 25, 27,
     28, 29, 30, 31, 33, 34, 34, 35, 36, 37, 38, 38, 39, 40, 40, 41,
     42, 42, 43, 43, 44, 44, 44, 45, 45, 46, 46, 46, 47, 47, 47, 48,
     48, 48, 48, 49, 49, 49, 49, 50, 50, 50, 50, 51, 51, 51, 51, 51},
    {0, 2, 4, 6, 8, 10, 12, 14, 15, 17, 19, 20, 22, 23, 24, 26,
     27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 37, 38, 39, 39, 40,
     41, 41, 42, 42, 43, 43, 44, 44, 44, 45, 45, 46, 46, 46, 47, 47,
     47, 47, 48, 48, 48, 49, 49, 49, 49, 49, 50, 50, 50, 50, 50, 51},
    {0, 2, 4, 6, 8, 9, 11, 13, 15, 16, 18, 19, 21, 22, 24, 25,
     26, 27, 28, 29, 31, 31, 32, 33, 34, 35, 36, 36, 37, 38, 39, 39,
     40, 40, 41, 41, 42, 42, 43, 43, 44, 44, 44, 45, 45, 45, 46, 46,
     46, 47, 47, 47, 48, 48, 48, 48, 49, 49, 49, 49, 49, 50, 50, 50},
    {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 20, 21, 23, 24,
     25, 26, 28, 29, 30, 31, 31, 32, 33, 34, 35, 36, 36, 37, 38, 38,
     39, 39, 40, 40, 41, 41, 42, 42, 43, 43, 44, 44, 44, 45, 45, 45,
     46, 46, 46, 47, 47, 47, 47, 48, 48, 48, 48, 49, 49, 49, 49, 50},
    {0, 2, 3, 5, 7, 9, 10, 12, 13, 15, 16, 18, 19, 21, 22, 23,
     24, 26, 27, 28, 29, 30, 31, 31, 32, 33, 34, 35, 35, 36, 37, 37,
     38, 39, 39, 40, 40, 41, 41, 42, 42, 42, 43, 43, 44, 44, 44, 45,
     45, 45, 46, 46, 46, 47, 47, 47, 47, 48, 48, 48, 48, 49, 49, 49},
    {0, 2, 3, 5, 7, 8, 10, 11, 13, 14, 16, 17, 19, 20, 21, 22,
     24, 25, 26, 27, 28, 29, 30, 31, 31, 32, 33, 34, 35, 35, 36, 37,
     37, 38, 38, 39, 39, 40, 40, 41, 41, 42, 42, 43, 43, 43, 44, 44,
     44, 45, 45, 45, 46, 46, 46, 46, 47, 47, 47, 48, 48, 48, 48, 48},
    {0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18, 19, 20, 22,
     23, 24, 25, 26, 27, 28, 29, 30, 31, 31, 32, 33, 34, 34, 35, 36,
     36, 37, 38, 38, 39, 39, 40, 40, 41, 41, 41, 42, 42, 43, 43, 43,
     44, 44, 44, 45, 45, 45, 46, 46, 46, 46, 47, 47, 47, 47, 48, 48},
    {0, 2, 3, 5, 6, 8, 9, 11, 12, 13, 15, 16, 17, 19, 20, 21,
     22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 31, 32, 33, 34, 34, 35,
     36, 36, 37, 37, 38, 38, 39, 39, 40, 40, 41, 41, 42, 42, 42, 43,
     43, 43, 44, 44, 44, 45, 45, 45, 46, 46, 46, 46, 47, 47, 47, 47},
    {0, 1, 3, 4, 6, 7, 9, 10, 12, 13, 14, 16, 17, 18, 19, 20,
     21, 23, 24, 25, 26, 27, 27, 28, 29, 30, 31, 31, 32, 33, 34, 34,
     35, 35, 36, 37, 37, 38, 38, 39, 39, 40, 40, 41, 41, 41, 42, 42,
     42, 43, 43, 43, 44, 44, 44, 45, 45, 45, 46, 46, 46, 46, 47, 47},
    {0, 1, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 19, 20,
     21, 22, 23, 24, 25, 26, 27, 28, 28, 29, 30, 31, 31, 32, 33, 34,
     34, 35, 35, 36, 36, 37, 38, 38, 39, 39, 39, 40, 40, 41, 41, 41,
     42, 42, 43, 43, 43, 44, 44, 44, 44, 45, 45, 45, 45, 46, 46, 46},
    {0, 1, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 18, 19,
     20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 29, 30, 31, 31, 32, 33,
     33, 34, 35, 35, 36, 36, 37, 37, 38, 38, 39, 39, 40, 40, 40, 41,
     41, 42, 42, 42, 43, 43, 43, 44, 44, 44, 44, 45, 45, 45, 45, 46},
    {0, 1, 3, 4, 5, 7, 8, 9, 10, 12, 13, 14, 15, 16, 18, 19,
     20, 21, 22, 23, 24, 24, 25, 26, 27, 28, 29, 29, 30, 31, 31, 32,
     33, 33, 34, 35, 35, 36, 36, 37, 37, 38, 38, 39, 39, 39, 40, 40,
     41, 41, 41, 42, 42, 42, 43, 43, 43, 44, 44, 44, 44, 45, 45, 45},
    {0, 1, 3, 4, 5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18,
     19, 20, 21, 22, 23, 24, 25, 26, 26, 27, 28, 29, 29, 30, 31, 31,
     32, 33, 33, 34, 34, 35, 36, 36, 37, 37, 37, 38, 38, 39, 39, 40,
     40, 40, 41, 41, 41, 42, 42, 42, 43, 43, 43, 44, 44, 44, 44, 45},
    {0, 1, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 17, 18,
     19, 20, 21, 21, 22, 23, 24, 25, 26, 27, 27, 28, 29, 30, 30, 31,
     31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37, 38, 38, 39, 39,
     39, 40, 40, 41, 41, 41, 42, 42, 42, 42, 43, 43, 43, 44, 44, 44},
    {0, 1, 2, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17,
     18, 19, 20, 21, 22, 23, 24, 24, 25, 26, 27, 28, 28, 29, 30, 30,
     31, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37, 38, 38, 38,
     39, 39, 40, 40, 40, 41, 41, 41, 42, 42, 42, 43, 43, 43, 43, 44},
    {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17,
     18, 19, 20, 20, 21, 22, 23, 24, 25, 25, 26, 27, 28, 28, 29, 30,
     30, 31, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 37, 37, 37, 38,
     38, 39, 39, 39, 40, 40, 40, 41, 41, 41, 42, 42, 42, 43, 43, 43},
    {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
     17, 18, 19, 20, 21, 22, 23, 23, 24, 25, 26, 26, 27, 28, 28, 29,
     30, 30, 31, 31, 32, 33, 33, 34, 34, 35, 35, 36, 36, 36, 37, 37,
     38, 38, 39, 39, 39, 40, 40, 40, 41, 41, 41, 42, 42, 42, 42, 43},
    {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
     17, 18, 19, 19, 20, 21, 22, 23, 24, 24, 25, 26, 27, 27, 28, 29,
     29, 30, 30, 31, 31, 32, 33, 33, 34, 34, 35, 35, 35, 36, 36, 37,
     37, 38, 38, 38, 39, 39, 39, 40, 40, 40, 41, 41, 41, 42, 42, 42},
    {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 15,
     16, 17, 18, 19, 20, 21, 22, 22, 23, 24, 25, 25, 26, 27, 27, 28,
     29, 29, 30, 30, 31, 31, 32, 33, 33, 34, 34, 35, 35, 35, 36, 36,
     37, 37, 37, 38, 38, 39, 39, 39, 40, 40, 40, 41, 41, 41, 41, 42},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 19, 20, 21, 22, 23, 23, 24, 25, 25, 26, 27, 27,
     28, 29, 29, 30, 30, 31, 31, 32, 33, 33, 34, 34, 34, 35, 35, 36,
     36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 40, 40, 40, 41, 41, 41},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
     16, 16, 17, 18, 19, 20, 21, 21, 22, 23, 24, 24, 25, 26, 26, 27,
     28, 28, 29, 29, 30, 30, 31, 31, 32, 33, 33, 33, 34, 34, 35, 35,
     36, 36, 36, 37, 37, 38, 38, 38, 39, 39, 39, 40, 40, 40, 40, 41},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14,
     15, 16, 17, 18, 19, 19, 20, 21, 22, 22, 23, 24, 24, 25, 26, 26,
     27, 28, 28, 29, 29, 30, 30, 31, 31, 32, 32, 33, 33, 34, 34, 35,
     35, 36, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 40, 40, 40},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 12, 13, 14,
     15, 16, 17, 17, 18, 19, 20, 21, 21, 22, 23, 23, 24, 25, 25, 26,
     27, 27, 28, 28, 29, 29, 30, 30, 31, 31, 32, 32, 33, 33, 34, 34,
     35, 35, 35, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39, 39, 40, 40},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 13, 14,
     15, 15, 16, 17, 18, 19, 19, 20, 21, 22, 22, 23, 24, 24, 25, 26,
     26, 27, 27, 28, 28, 29, 29, 30, 31, 31, 31, 32, 32, 33, 33, 34,
     34, 35, 35, 35, 36, 36, 36, 37, 37, 38, 38, 38, 39, 39, 39, 39},
    {0, 1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 13,
     14, 15, 16, 17, 17, 18, 19, 20, 20, 21, 22, 22, 23, 24, 24, 25,
     26, 26, 27, 27, 28, 28, 29, 30, 30, 31, 31, 31, 32, 32, 33, 33,
     34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 38, 39, 39},
    {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 12, 13,
     14, 15, 16, 16, 17, 18, 19, 19, 20, 21, 21, 22, 23, 23, 24, 25,
     25, 26, 26, 27, 28, 28, 29, 29, 30, 30, 31, 31, 31, 32, 32, 33,
     33, 34, 34, 34, 35, 35, 36, 36, 36, 37, 37, 37, 38, 38, 38, 39},
    {0, 1, 2, 3, 4, 4, 5, 6, 7, 8, 9, 10, 10, 11, 12, 13,
     14, 14, 15, 16, 17, 18, 18, 19, 20, 20, 21, 22, 22, 23, 24, 24,
     25, 25, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31, 31, 32, 32,
     33, 33, 34, 34, 34, 35, 35, 35, 36, 36, 37, 37, 37, 38, 38, 38},
    {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13,
     13, 14, 15, 16, 16, 17, 18, 19, 19, 20, 21, 21, 22, 23, 23, 24,
     24, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31, 31, 32,
     32, 33, 33, 34, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37, 38},
    {0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 12, 12,
     13, 14, 15, 15, 16, 17, 18, 18, 19, 20, 20, 21, 22, 22, 23, 23,
     24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31, 31,
     32, 32, 33, 33, 34, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37, 37},
    {0, 1, 2, 3, 3, 4, 5, 6, 7, 7, 8, 9, 10, 11, 11, 12,
     13, 14, 14, 15, 16, 17, 17, 18, 19, 19, 20, 21, 21, 22, 22, 23,
     24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31,
     31, 32, 32, 33, 33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 37, 37},
    {0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10, 10, 11, 12,
     13, 13, 14, 15, 16, 16, 17, 18, 18, 19, 20, 20, 21, 21, 22, 23,
     23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31,
     31, 31, 32, 32, 33, 33, 33, 34, 34, 35, 35, 35, 36, 36, 36, 36},
    {0, 1, 2, 2, 3, 4, 5, 6, 6, 7, 8, 9, 9, 10, 11, 12,
     12, 13, 14, 15, 15, 16, 17, 17, 18, 19, 19, 20, 20, 21, 22, 22,
     23, 23, 24, 24, 25, 26, 26, 27, 27, 28, 28, 28, 29, 29, 30, 30,
     31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 34, 35, 35, 35, 36, 36},
    {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 9, 9, 10, 11, 11,
     12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 20, 20, 21, 21, 22,
     22, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 29, 30,
     30, 31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 34, 35, 35, 35, 36},
    {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 11, 11,
     12, 13, 13, 14, 15, 15, 16, 17, 17, 18, 19, 19, 20, 20, 21, 22,
     22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 29,
     30, 30, 31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 34, 35, 35, 35},
    {0, 1, 2, 2, 3, 4, 5, 5, 6, 7, 7, 8, 9, 10, 10, 11,
     12, 12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 19, 20, 21, 21,
     22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29,
     30, 30, 30, 31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 34, 35, 35},
    {0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 9, 10, 11,
     12, 12, 13, 14, 14, 15, 16, 16, 17, 17, 18, 19, 19, 20, 20, 21,
     21, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 27, 28, 28, 29,
     29, 30, 30, 30, 31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 34, 35},
    {0, 1, 1, 2, 3, 4, 4, 5, 6, 7, 7, 8, 9, 9, 10, 11,
     11, 12, 13, 13, 14, 15, 15, 16, 17, 17, 18, 18, 19, 19, 20, 21,
     21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28, 28,
     29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 33, 33, 33, 34, 34, 34},
    {0, 1, 1, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10,
     11, 12, 12, 13, 14, 14, 15, 16, 16, 17, 17, 18, 19, 19, 20, 20,
     21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27, 28, 28,
     28, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 33, 33, 33, 34, 34},
    {0, 1, 1, 2, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 10, 10,
     11, 12, 12, 13, 14, 14, 15, 15, 16, 17, 17, 18, 18, 19, 19, 20,
     21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26, 27, 27, 28,
     28, 28, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 33, 33, 33, 34},
    {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 8, 8, 9, 9, 10,
     11, 11, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 19, 19, 20,
     20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 26, 27, 27,
     28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 33, 33, 33},
    {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10,
     11, 11, 12, 12, 13, 14, 14, 15, 15, 16, 17, 17, 18, 18, 19, 19,
     20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 26, 26, 27, 27,
     27, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 32, 33},
    {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 9, 9, 10,
     10, 11, 12, 12, 13, 14, 14, 15, 15, 16, 16, 17, 18, 18, 19, 19,
     20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 24, 25, 25, 26, 26, 27,
     27, 27, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32, 32},
    {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8, 8, 9, 10,
     10, 11, 12, 12, 13, 13, 14, 14, 15, 16, 16, 17, 17, 18, 18, 19,
     19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 25, 25, 25, 26, 26,
     27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 30, 31, 31, 31, 32, 32},
    {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10,
     10, 11, 11, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 18, 18, 19,
     19, 20, 20, 21, 21, 22, 22, 23, 23, 23, 24, 24, 25, 25, 26, 26,
     26, 27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 31, 31, 31, 31, 32},
    {0, 1, 1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 8, 8, 9, 9,
     10, 11, 11, 12, 12, 13, 13, 14, 15, 15, 16, 16, 17, 17, 18, 18,
     19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24, 24, 24, 25, 25, 26,
     26, 27, 27, 27, 28, 28, 28, 29, 29, 29, 30, 30, 31, 31, 31, 31},
};
}  // namespace

int32_t DirectionOf(int32_t dx, int32_t dy) {
  const int32_t sx = int16_t(dx), sy = int16_t(dy);
  int32_t a = std::abs(sx), b = std::abs(sy);
  while (a >= kHeadingSide || b >= kHeadingSide) {
    a >>= 1;
    b >>= 1;
  }
  const int32_t t = kHeadings[a][b];
  if (sx >= 0) return sy >= 0 ? t + kQuarterTurn : kQuarterTurn - 1 - t;
  return sy >= 0 ? 3 * kQuarterTurn - 1 - t : t + 3 * kQuarterTurn;
}

int32_t Unit::IsMilitaryUnit() {
  return unitClass >= kClassInfantry && unitClass <= kClassCavalry;
}

namespace {
int32_t CellOfFixed(int32_t fixed) { return WorldInt(fixed) / kWorldUnitsPerCell; }

int32_t ClassCost(int32_t moveClass, int32_t cellX, int32_t cellY) {
  return MoveCost(moveClass, GetMoveCostColumn(0, 0, GetCellTerrain(cellX, cellY)));
}

// Sets the integer part of a 16.16 coordinate, keeping the fraction.
int32_t WithInteger(int32_t fixed, int32_t integer) {
  return int32_t(uint32_t(integer) << 16) | (fixed & kFractionMask);
}

void AddSeenCell(int32_t x, int32_t y) {
  const Rect cell{int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
  RectUnion(&NewlySeenRect, &cell);
}

// Marks the 3 x 3 cells around a newly entered cell (and the footprints of buildings there)
// seen by the owner; true when any of them was new.
bool RevealAround(int32_t owner, int32_t cellX, int32_t cellY) {
  if (owner < 0 || owner >= kSeenSeats) FatalError(18, "Bad This Owned By\n");
  const uint8_t bit = uint8_t(1u << owner);
  bool any = false;
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      const int32_t x = cellX + dx, y = cellY + dy;
      if (x < kRevealLow || x > kRevealHigh || y < kRevealLow || y > kRevealHigh) continue;
      uint8_t* cell = GetCellRef(x, y);
      if (cell[kCellSeen] & bit) continue;
      cell[kCellSeen] |= bit;
      AddSeenCell(x, y);
      any = true;
      if (!(cell[kCellFlags] & kCellBuilt)) continue;
      Building* b = FindBuildingAtCell(x, y);
      int32_t width = 0, height = 0;
      if (!b || !BuildingFootprint(b->type, &width, &height)) continue;
      const int32_t bx = CellOfFixed(b->x), by = CellOfFixed(b->y);
      for (int32_t fy = by; fy < by + height; ++fy)
        for (int32_t fx = bx; fx < bx + width; ++fx)
          if (SetCellSeen(owner, fx, fy) == 0) AddSeenCell(fx, fy);
    }
  return any;
}
}  // namespace

int32_t UnitCellCost(Unit* unit, int32_t cellX, int32_t cellY) {
  if (cellX < kEdgeLow || cellX > kEdgeHigh || cellY < kEdgeLow || cellY > kEdgeHigh)
    return kOffEdgeCost;
  if (unit->GetOrder() == kOrderAutomatic && (GetCellRef(cellX, cellY)[kCellFlags] & kCellHostile))
    return kImpassable;
  return ClassCost(unit->GetMoveClass(), cellX, cellY);
}

bool IsStraightPathClear(Unit* unit) {
  const int32_t cdx = unit->targetX / kWorldUnitsPerCell - CellOfFixed(unit->x);
  const int32_t cdy = unit->targetY / kWorldUnitsPerCell - CellOfFixed(unit->y);
  const int64_t n = ISqrt64(uint64_t(int64_t(cdx) * cdx + int64_t(cdy) * cdy));
  for (int64_t i = 1; i <= n; ++i) {
    // In 64 bits: the 16.16 offset of a long line does not fit 32. Division truncates.
    const int64_t px = int64_t(unit->x) + (int64_t(cdx) * kWorldUnitsPerCell * 65536 * i) / n;
    const int64_t py = int64_t(unit->y) + (int64_t(cdy) * kWorldUnitsPerCell * 65536 * i) / n;
    const int32_t cx = int32_t((px >> 16) / kWorldUnitsPerCell);
    const int32_t cy = int32_t((py >> 16) / kWorldUnitsPerCell);
    if (UnitCellCost(unit, cx, cy) >= kImpassable) return false;
  }
  return true;
}

ThingId FindAcceptingColony(Unit* unit) { return FindHostileColony(unit, 0, 0); }

namespace {
// The offsets, in world units, around a position at which a thing set out onto the map may
// stand, nearest ring first; each one's cell is passable for the move class.
struct SpotCandidate {
  int32_t dx, dy;
};
constexpr int32_t kSpotCandidates = 18;
int32_t SpotCandidates(int32_t moveClass, int32_t wx, int32_t wy,
                       SpotCandidate out[kSpotCandidates]) {
  int32_t counted = 0;
  for (int32_t ring : {75, 150})
    for (int32_t ox = -ring; ox <= ring; ox += ring)
      for (int32_t oy = -ring; oy <= ring; oy += ring) {
        const int32_t px = wx + ox, py = wy + oy;
        if (px < 0 || py < 0) continue;
        const int32_t cx = px / kWorldUnitsPerCell, cy = py / kWorldUnitsPerCell;
        if (!IsOnMap(cx, cy) || ClassCost(moveClass, cx, cy) >= kImpassable) continue;
        out[counted++] = {ox, oy};
      }
  return counted;
}
}  // namespace

int32_t NudgeToFreeSpot(Thing* thing) {
  const int32_t moveClass = thing->kind == kKindUnit ? thing->GetMoveClass() : 1;
  const int32_t wx = WorldInt(thing->x), wy = WorldInt(thing->y);
  SpotCandidate candidates[kSpotCandidates];
  const int32_t counted = SpotCandidates(moveClass, wx, wy, candidates);
  if (counted == 0) return 0;
  SpotCandidate chosen = candidates[0];
  for (int32_t i = 0; i < counted; ++i) {
    const SpotCandidate& c = candidates[i];
    if (FindThingNear(wx + c.dx, wy + c.dy, 10) == kNoThing || (c.dx == 150 && c.dy == 150)) {
      chosen = c;
      break;
    }
  }
  thing->x = WithInteger(thing->x, wx + chosen.dx);
  thing->y = WithInteger(thing->y, wy + chosen.dy);
  if (thing->kind == kKindUnit) {
    auto* unit = static_cast<Unit*>(thing);
    unit->targetX = int16_t(wx + chosen.dx);
    unit->targetY = int16_t(wy + chosen.dy);
  }
  return 1;
}

bool HasSpotToSetOut(int32_t moveClass, int32_t worldX, int32_t worldY) {
  SpotCandidate candidates[kSpotCandidates];
  return SpotCandidates(moveClass, worldX, worldY, candidates) > 0;
}

int32_t Unit::AdvanceAlongRoute(int32_t budget) {
  NewlySeenRect = Rect{0, 0, 0, 0};
  if (movesLeft < 1) {
    SetTravellingFlag(0);
    return 0;
  }
  if (unitFlags & kUnitEngaged) {
    SetTravellingFlag(1);
    return 0;
  }
  if (AtTarget()) {
    if (GetOrder() == kOrderNone) SetTravellingFlag(0);
    return 1;
  }
  const ThingId ownId = GetId();
  const bool keepsMargin = GetMoveClass() == 0;
  int32_t step = kStepLength;
  while (!AtTarget() && movesLeft >= 1 && budget >= 1) {
    const int32_t oldCellX = CellOfFixed(x), oldCellY = CellOfFixed(y);
    int32_t cost = kImpassable, moveX = 0, moveY = 0;
    for (int32_t attempt = 0; attempt < 3; ++attempt) {
      const int32_t dx = attempt == 2 ? 0 : targetX - WorldInt(x);
      const int32_t dy = attempt == 1 ? 0 : targetY - WorldInt(y);
      const int32_t len = int32_t(ISqrt64(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)));
      if (len < step) step = len;
      moveX = len ? (step * 65536 / len) * dx : 0;
      moveY = len ? (step * 65536 / len) * dy : 0;
      const int32_t nx = WorldInt(x + moveX), ny = WorldInt(y + moveY);
      const int32_t cellX = nx / kWorldUnitsPerCell, cellY = ny / kWorldUnitsPerCell;
      cost = UnitCellCost(this, cellX, cellY);
      if (keepsMargin) {
        const int32_t rx = nx % kWorldUnitsPerCell, ry = ny % kWorldUnitsPerCell;
        const int32_t sideX = (rx < kMargin && dx <= 0) ? -1 : (rx > kMarginFar && dx >= 0) ? 1 : 0;
        const int32_t sideY = (ry < kMargin && dy <= 0) ? -1 : (ry > kMarginFar && dy >= 0) ? 1 : 0;
        if (sideX != 0 || sideY != 0) {
          const int32_t costX = sideX ? UnitCellCost(this, cellX + sideX, cellY) : 0;
          const int32_t costY = sideY ? UnitCellCost(this, cellX, cellY + sideY) : 0;
          if (costX >= kImpassable || costY >= kImpassable) cost = kImpassable;
          const int32_t ownX = CellOfFixed(x) * kWorldUnitsPerCell;
          const int32_t ownY = CellOfFixed(y) * kWorldUnitsPerCell;
          if (costX >= kImpassable)
            x = WithInteger(x, ownX + (sideX < 0 ? kMarginLow : kMarginHigh));
          if (costY >= kImpassable)
            y = WithInteger(y, ownY + (sideY < 0 ? kMarginLow : kMarginHigh));
        }
      }
      if (cost < kImpassable) break;
    }
    if (step == 0 || cost >= kImpassable || cost * step > movesLeft) {
      if (cost * step > movesLeft) {
        Host().RequestNextUnitCheck();
        movesLeft = 0;
        SetTravellingFlag(0);
        SetMoveTarget(WorldInt(x), WorldInt(y));
        return 0;
      }
      SetMoveTarget(WorldInt(x), WorldInt(y));
      RouteRecord* route = GetOrder() == kOrderFollowRoute ? FindRoute(kRouteOfUnit, ownId) : nullptr;
      if (route) {
        // Blocked on a route: plan again from here to its last point.
        const int32_t count = route->count > kRoutePoints ? kRoutePoints : route->count;
        const int32_t lastX = count ? route->points[count - 1][0] : route->goalX;
        const int32_t lastY = count ? route->points[count - 1][1] : route->goalY;
        const ThingId target = route->target;
        SetMoveTarget(WorldInt(x), WorldInt(y));
        PopOrder();
        IssueRouteClear(owner, ownId);
        MoveTo(target, lastX, lastY, 1, 1);
        return 2;
      }
      const int32_t cellX = CellOfFixed(x), cellY = CellOfFixed(y);
      if (IsOnMap(cellX, cellY) && (GetCellRef(cellX, cellY)[kCellFlags] & kCellHostile))
        GetCellRef(cellX, cellY)[kCellFlags] &= uint8_t(~kCellHostile);
      else
        SetTravellingFlag(0);
      break;
    }
    x += moveX;
    y += moveY;
    Host().RequestNextUnitCheck();
    movesLeft -= cost * step;
    budget -= cost * step;
    const int32_t cellX = CellOfFixed(x), cellY = CellOfFixed(y);
    if (cellX == oldCellX && cellY == oldCellY) continue;
    if (RevealAround(owner, cellX, cellY)) {
      DiscoveringUnitId = ownId;
      uint8_t record[kExploreSize] = {};
      SetCommandHeader(record, kCmdExplore, owner);
      record[4] = uint8_t(cellX);
      record[5] = uint8_t(cellY);
      QueueCommand(record);
      RulesHooks().RefreshMapMarkers();
    }
    const ThingId place = FindAcceptingColony(this);
    if (place != kNoThing) StartEncounter(ownId, place);
    if ((unitFlags & kUnitHasOrders) && GetOrder() == kOrderFollowRoute) {
      const RouteRecord* route = FindRoute(kRouteOfUnit, ownId);
      Thing* target = route && route->target != kNoThing ? FindThing(route->target) : nullptr;
      if (target && (CellOfFixed(target->x) != route->goalX || CellOfFixed(target->y) != route->goalY)) {
        // The thing followed has moved: plan toward where it stands now.
        MoveToDefault(route->target, CellOfFixed(target->x), CellOfFixed(target->y));
        SetMoveTarget(WorldInt(x), WorldInt(y));
      }
    }
  }
  if (budget > movesLeft) {
    Host().RequestNextUnitCheck();
    movesLeft = 0;
    SetTravellingFlag(0);
    return 0;
  }
  return 2;
}

int32_t Unit::MoveTo(ThingId target, int32_t cellX, int32_t cellY, int32_t freshSearch,
                     int32_t allowUnseen) {
  const int32_t order = GetOrder();
  if (order == 1 || order == 2) return order;
  const ThingId ownId = GetId();
  char text[kIssueTextSize];
  if (MoveIntoContainer(1, text, owner, target, ownId) == kMoveDone)
    return MoveIntoContainer(2, text, owner, target, ownId);
  const int32_t ownX = CellOfFixed(x), ownY = CellOfFixed(y);
  const bool hostile = (GetCellByte(kCellFlags, ownX, ownY) > 0 &&
                        (GetCellByte(kCellFlags, ownX, ownY) & kCellHostile)) ||
                       (GetCellByte(kCellFlags, cellX, cellY) > 0 &&
                        (GetCellByte(kCellFlags, cellX, cellY) & kCellHostile));
  if (hostile)
    return ApplyMoveUnit(2, text, owner, ownId, cellX * kWorldUnitsPerCell + 64,
                         cellY * kWorldUnitsPerCell + 64);
  SetTravellingFlag(1);
  PushOrder(kOrderFollowRoute);
  PathRequest(kRouteOfUnit, allowUnseen, freshSearch, owner, ownId, target, GetMoveClass(), ownX,
              ownY, cellX, cellY);
  return PathSearchStep();
}

int32_t Unit::MoveToDefault(ThingId target, int32_t cellX, int32_t cellY) {
  return MoveTo(target, cellX, cellY, 1, 1);
}

int32_t Unit::RouteCostTo(Thing* other) {
  if (!other) return -1;
  const ThingId key = NewThingId(owner);
  const int32_t moveClass = GetMoveClass();
  PathRequest(kRouteOfUnit, 0, 0, owner, key, kNoThing, moveClass, CellOfFixed(x), CellOfFixed(y),
              CellOfFixed(other->x), CellOfFixed(other->y));
  for (;;) {
    const int32_t state = PathRequestState(key);
    if (state == kPathFound || state == kPathFailed) break;
    if (PathSearchStep() == 0) break;
  }
  // The fresh key names no unit, so the found route stays with the path finder: it never
  // enters the table nor travels.
  return PathRequestState(key) == kPathFound ? RouteCost(moveClass, key) : -1;
}

int32_t Unit::CallRouteCostTo(Thing* other) { return RouteCostTo(other); }

int32_t CountUnitKindsInto(Thing* thing, ThingId id, int32_t* infantry, int32_t* cavalry,
                           int32_t* artillery) {
  if (!thing) return 0;
  if (thing->kind == kKindUnit) {
    const int32_t c = thing->GetType();
    if (c == kClassInfantry && infantry) ++*infantry;
    if (c == kClassCavalry && cavalry) ++*cavalry;
    if (c == kClassArtillery && artillery) ++*artillery;
  }
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    if (e.thing && e.thing != thing && e.thing->container == id && e.thing->kind == kKindUnit)
      CountUnitKindsInto(e.thing, e.id, infantry, cavalry, artillery);
  }
  return 0;
}

int32_t CountUnitKinds(Thing* thing, int32_t* infantry, int32_t* cavalry, int32_t* artillery) {
  int32_t counts[3] = {};
  if (thing) CountUnitKindsInto(thing, thing->GetId(), &counts[0], &counts[1], &counts[2]);
  if (infantry) *infantry = counts[0];
  if (cavalry) *cavalry = counts[1];
  if (artillery) *artillery = counts[2];
  return counts[0] + counts[1] + counts[2];
}

void RefreshThingsForTurn() {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || ThingListAt(i).id == kNoThing) continue;
    t->ResetMovePoints();
    if (t->kind != kKindUnit) continue;
    auto* unit = static_cast<Unit*>(t);
    if (unit->damage > 0) {
      Thing* outer = FindThing(unit->GetOutermostId());
      if (outer && outer != unit && outer->kind == kKindColony) --unit->damage;
    }
    if (unit->GetOrder() == kOrderAutomatic && !(unit->unitFlags & kUnitStaysAuto))
      unit->SetOrder(kOrderNone);
  }
}

int32_t GetUnitInfo(ThingId id, UnitInfo* info) {
  Unit* u = FindUnit(id);
  if (!u || !info) return -1;
  *info = UnitInfo{u->owner,
                   u->unitClass,
                   u->level,
                   u->container,
                   int16_t(WorldInt(u->x)),
                   int16_t(WorldInt(u->y)),
                   u->targetX,
                   u->targetY,
                   u->heading,
                   u->movesLeft,
                   UnitTypeMoveAllowance(u->owner, u->unitClass, u->level)};
  return 0;
}

int32_t* GetUnitMovesLeftRef(ThingId id) {
  Unit* u = FindUnit(id);
  return u ? &u->movesLeft : nullptr;
}

const char* const* LoadShipNameTexts() {
  static const char* texts[10] = {};
  static bool loaded = false;
  if (!loaded) {
    static constexpr StringId kIds[10] = {
        MakeStringId("LN0a"), MakeStringId("LN0b"), MakeStringId("LN0c"), MakeStringId("LN0d"),
        MakeStringId("LN0e"), MakeStringId("LN0f"), MakeStringId("LN0g"), MakeStringId("LN0h"),
        MakeStringId("LN0i"), MakeStringId("LN0j")};
    for (int32_t i = 0; i < 10; ++i) texts[i] = GetString(kIds[i]);
    loaded = true;
  }
  return texts;
}
