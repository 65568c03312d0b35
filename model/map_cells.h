// The map cell store: 256 x 256 cells of four bytes, row by row (cell (x, y) at index
// y * 256 + x):
//   byte 0  terrain: low three bits the terrain class (1 ocean), bits 3..5 a variant
//   byte 1  low five bits the slope shape; 0x20 hostile native territory, 0x40 building
//           footprint, 0x80 map site
//   byte 2  height
//   byte 3  seen bits: bit s set when seat s (0..6) has seen the cell
// Accessors take cell coordinates; off the map (outside 0..255) they change nothing and answer
// -2. World positions convert to cells by dividing by 128, truncating toward zero.
#pragma once
#include <cstdint>

#include "model/host.h"

constexpr int32_t kMapSide = 256;
constexpr int32_t kCellBytes = 4;
constexpr int32_t kMapBytes = kMapSide * kMapSide * kCellBytes;  // the WMAP block
constexpr int32_t kOffMap = -2;

constexpr uint8_t kTerrainClassMask = 0x07;
constexpr uint8_t kTerrainOcean = 1;
constexpr uint8_t kClearedTerrain = 4;  // lowland
constexpr uint8_t kShapeMask = 0x1f;
constexpr uint8_t kCellHostile = 0x20;
constexpr uint8_t kCellBuilt = 0x40;
constexpr uint8_t kCellSite = 0x80;

// Byte offsets within a cell.
constexpr int32_t kCellTerrain = 0;
constexpr int32_t kCellFlags = 1;
constexpr int32_t kCellHeight = 2;
constexpr int32_t kCellSeen = 3;

// Seats with a seen bit.
constexpr int32_t kSeenSeats = 7;

// Makes the zero-filled cell block; MapCellsShutdown frees it.
void MapCellsInit();
void MapCellsShutdown();

extern uint8_t* gMapCells;

inline bool IsOnMap(int32_t x, int32_t y) {
  return uint32_t(x) < uint32_t(kMapSide) && uint32_t(y) < uint32_t(kMapSide);
}

int32_t WorldToCell(int32_t* x, int32_t* y);
int32_t CellToWorld(int32_t* x, int32_t* y);
// The cell block and its size, for the raw map block of the game files. Returns 0.
int32_t GetMapBuffer(uint8_t** buffer, int32_t* size);
// Every cell: terrain 4 (lowland), the other three bytes 0.
void ClearMap();

// No check: the caller keeps x and y within 0..255.
inline uint8_t* GetCellRef(int32_t x, int32_t y) {
  return gMapCells + (int32_t(y) * kMapSide + x) * kCellBytes;
}

// One byte of a cell, or -2 off the map.
inline int32_t GetCellByte(int32_t offset, int32_t x, int32_t y) {
  return IsOnMap(x, y) ? GetCellRef(x, y)[offset] : kOffMap;
}
inline int32_t SetCellByte(int32_t offset, int32_t value, int32_t x, int32_t y) {
  if (!IsOnMap(x, y)) return kOffMap;
  GetCellRef(x, y)[offset] = uint8_t(value);
  return 0;
}

inline int32_t GetCellTerrain(int32_t x, int32_t y) { return GetCellByte(kCellTerrain, x, y); }
inline int32_t SetCellTerrain(int32_t value, int32_t x, int32_t y) {
  return SetCellByte(kCellTerrain, value, x, y);
}
inline int32_t GetCellHeight(int32_t x, int32_t y) { return GetCellByte(kCellHeight, x, y); }
inline int32_t SetCellHeight(int32_t value, int32_t x, int32_t y) {
  return SetCellByte(kCellHeight, value, x, y);
}
inline int32_t GetCellShape(int32_t x, int32_t y) {
  return IsOnMap(x, y) ? GetCellRef(x, y)[kCellFlags] & kShapeMask : kOffMap;
}
// Sets the shape; the three flags of the byte stay.
inline int32_t SetCellShape(int32_t value, int32_t x, int32_t y) {
  if (!IsOnMap(x, y)) return kOffMap;
  uint8_t* c = GetCellRef(x, y);
  c[kCellFlags] = uint8_t((c[kCellFlags] & ~kShapeMask) | (value & kShapeMask));
  return 0;
}
// 0 or 0x40.
inline int32_t IsCellBuilt(int32_t x, int32_t y) {
  return IsOnMap(x, y) ? GetCellRef(x, y)[kCellFlags] & kCellBuilt : kOffMap;
}
// The footprint flag is set and cleared on rows 1..255 only; row 0 answers -2.
int32_t SetCellBuilt(int32_t x, int32_t y);
int32_t ClearCellBuilt(int32_t x, int32_t y);
// How many seen bits have been set, each counted when it goes from clear to set: answers about
// seen cells that the region queries keep hold while it stands still.
extern uint32_t gSeenBitsSet;
// Sets a seat's bit (1 << seat) in the cell's seen byte.
inline void SetSeenBit(uint8_t* cell, uint8_t bit) {
  if (cell[kCellSeen] & bit) return;
  cell[kCellSeen] = uint8_t(cell[kCellSeen] | bit);
  ++gSeenBitsSet;
}
// Marks the cell seen by a seat 0..6; another seat answers -2.
inline int32_t SetCellSeen(int32_t seat, int32_t x, int32_t y) {
  if (!IsOnMap(x, y) || uint32_t(seat) >= uint32_t(kSeenSeats)) return kOffMap;
  SetSeenBit(GetCellRef(x, y), uint8_t(1u << seat));
  return 0;
}
// -2 off the map; 1 for every seat while the scenario editor is active; otherwise the seat's
// bit (1 << seat when seen, not 1), 0 for a seat outside 0..6.
inline int32_t IsCellSeen(int32_t seat, int32_t x, int32_t y) {
  if (!IsOnMap(x, y)) return kOffMap;
  if (Host().IsScenarioEditMode()) return 1;
  if (uint32_t(seat) >= uint32_t(kSeenSeats)) return 0;
  return GetCellRef(x, y)[kCellSeen] & (1 << seat);
}
