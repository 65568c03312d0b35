// Questions about connected regions of the map: how large a land mass is, whether one cell can
// be reached from another over land or over explored cells, which unexplored cell an explorer
// can reach, whether a cell's water leads to the open sea, which water ships reach from a cell.
//
// Every query is a scan-line seed fill (SpanFill) steered by two callbacks, but a ship's search
// for unexplored water, which goes breadth first: "inside" says whether the fill may enter a
// cell, "set" records it. The fill keeps no memory of its own; the callbacks (and the breadth-
// first search) mark the cells they enter in the shared bitmap VisitedCells, which every query
// but MarkLandMass clears first. Cells are passed packed as y << 16 | x.
//
// Terrain classes (low three bits of the terrain byte): 1 is the open sea; ships cross the
// classes 0, 2 and 3, land units the classes 3 and above (class 3 belongs to both).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using PackedCell = int32_t;

constexpr PackedCell PackCell(int32_t x, int32_t y) { return (y << 16) | (x & 0xffff); }
constexpr int32_t PackedX(PackedCell c) { return int16_t(c & 0xffff); }
constexpr int32_t PackedY(PackedCell c) { return int16_t(uint32_t(c) >> 16); }
// No cell: both halves -1.
constexpr PackedCell NoCell = PackCell(-1, -1);

// One bit per cell: bit (x mod 8) of byte (x / 8) * 256 + y.
constexpr int32_t kVisitedBytes = 8192;
extern uint8_t VisitedCells[kVisitedBytes];
void ClearVisitedCells();
inline bool IsVisited(const uint8_t* bits, int32_t x, int32_t y) {
  return (bits[(x >> 3) * 256 + y] >> (x & 7)) & 1;
}
inline void MarkVisited(int32_t x, int32_t y) {
  VisitedCells[(x >> 3) * 256 + y] = uint8_t(VisitedCells[(x >> 3) * 256 + y] | (1u << (x & 7)));
}

// The segment stack of the fill: a row, its left and right column and the direction in which
// the next row lies. It grows as needed, so a ragged region is always filled completely.
struct FillSegment {
  int16_t y;
  int16_t left;
  int16_t right;
  int16_t dy;
};

// The most segments the last fill held at once (its stack's high-water mark).
inline std::size_t gLastFillPeakSegments = 0;

// Fills the region around (x, y) within the window (both corners inclusive), calling set on
// every cell that inside accepts, row segment by row segment in the stack's order. The seed is
// not tested on its own: when it is not inside, the fill still looks at the cell below it.
// A seed whose column lies outside the window fills nothing. Returns 0.
template <class Inside, class Set>
int32_t SpanFill(int32_t x, int32_t y, PackedCell windowMin, PackedCell windowMax, Inside&& inside,
                 Set&& set) {
  const int32_t minX = PackedX(windowMin), minY = PackedY(windowMin);
  const int32_t maxX = PackedX(windowMax), maxY = PackedY(windowMax);
  if (x < minX || x > maxX) return 0;
  std::vector<FillSegment> stack;
  stack.reserve(64);
  auto push = [&](int32_t row, int32_t left, int32_t right, int32_t dy) {
    if (row + dy < minY || row + dy > maxY) return;
    stack.push_back({int16_t(row), int16_t(left), int16_t(right), int16_t(dy)});
    if (stack.size() > gLastFillPeakSegments) gLastFillPeakSegments = stack.size();
  };
  gLastFillPeakSegments = 0;
  push(y, x, x, 1);
  push(y + 1, x, x, -1);
  while (!stack.empty()) {
    const FillSegment s = stack.back();
    stack.pop_back();
    const int32_t x1 = s.left, x2 = s.right, dy = s.dy;
    const int32_t row = s.y + dy;
    int32_t cx = x1;
    while (cx >= minX && inside(cx, row)) {
      set(cx, row);
      --cx;
    }
    int32_t left = 0;
    bool skip = cx >= x1;
    if (!skip) {
      left = cx + 1;
      if (left < x1) push(row, left, x1 - 1, -dy);
      cx = x1 + 1;
    }
    do {
      if (!skip) {
        while (cx <= maxX && inside(cx, row)) {
          set(cx, row);
          ++cx;
        }
        push(row, left, cx - 1, dy);
        if (cx > x2 + 1) push(row, x2 + 1, cx - 1, -dy);
      }
      skip = false;
      for (++cx; cx <= x2 && !inside(cx, row); ++cx) {
      }
      left = cx;
    } while (cx <= x2);
  }
  return 0;
}

// A computer player's turn asks the same region questions again and again: between
// BeginRegionMemo and EndRegionMemo, IsUnreachableOverLand answers from land masses numbered
// once, IsReachableWithinExplored from the seen regions it has filled while no seen bit was set
// (gSeenBitsSet), and FindUnexploredCell remembers the regions where it found nothing left to
// see. The answers are the fill's own; only VisitedCells is left as it was when a query is
// answered from the memo. The memo is forgotten whenever a cell's passage changes
// (NoteCellPassageChange).
void BeginRegionMemo();
void EndRegionMemo();
// Tells the memo that which cells a unit may enter has changed (a hostile flag set or cleared,
// the cell block handed out for writing).
void NoteCellPassageChange();
// Clears the cell's hostile flag (a unit has stepped onto it); nothing off the map.
void ClearCellHostile(int32_t x, int32_t y);

// A cell that the playing seat has not seen and that the explorer may enter, reached over seen
// passable cells within columns and rows 4 to 251; 0 when there is none. For a ship (sea
// nonzero): the open-sea cell nearest the seed in steps, so that its route stays short. On foot:
// the first cell of land of class 3 or more outside hostile native territory that the fill meets.
PackedCell FindUnexploredCell(int32_t x, int32_t y, int32_t sea);
// Cells of the land mass (class 3 or more; without hostile native territory when avoidHostile is
// nonzero) around the cell; a nonzero limit stops the count at the limit.
int32_t LandMassSize(int32_t x, int32_t y, int32_t limit, int32_t avoidHostile);
// 1 when the fill over land from `from` never looks at `to`, else 0.
int32_t IsUnreachableOverLand(PackedCell from, PackedCell to);
// Marks the land mass of the cell in VisitedCells without clearing it first, so that successive
// calls mark several land masses; cells already marked are not entered again.
void MarkLandMass(PackedCell cell);
// 1 when a path over cells the seat has seen joins the cells: over classes 0 to 3 when sea is
// nonzero, else over classes 3 and above. The target itself must be such a cell.
int32_t IsReachableWithinExplored(PackedCell from, PackedCell to, int32_t seat, int32_t sea);
// 1 for an open-sea cell, or when the water around the cell (for a land cell: the water that
// begins right below it) meets the open sea; else 0.
int32_t IsCoastalLand(PackedCell cell);
// Marks every cell of classes 0 to 3 connected to the cell, seen or not, and copies the bitmap
// (kVisitedBytes) into out when out is given: the water ships can reach from there.
void BuildReachMap(int32_t seat, PackedCell from, uint8_t* out);
// The cell's bit of a reach map (nonzero when marked); 1 without a map.
int32_t InReachMap(int32_t x, int32_t y, const uint8_t* bitmap);
