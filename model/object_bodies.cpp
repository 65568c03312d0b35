// The saved bodies of the game objects: the common head, then each class's fields in a fixed
// order and width (big-endian, model/save_stream.h). Write and Read of a class visit the same
// fields, so a body's count is the same for both; a subclass writes its base's body first.
// Name fields are written zero-filled behind their text, so equal models give equal bytes.
//
//   head (14): owner u8, container u32, x and y (32-bit 16.16, x first), kind u8
//   lot (35): owner again u8, the five amounts i32
//   colony (69): name[30], store id, population, spare count, housing placed, jobs placed
//                (i32), the four defence bytes, the flags byte
//   village (87): the colony body, full warriors, warriors A, B, 7 attitudes, 7 of the second
//                 row, the village flags
//   building (18): type, level, production detail, flags
//   training building (53): the building body, six modes, the ship mode, then the two groups
//                           of three i32 interleaved (A0 B0 A1 B1 A2 B2), the last amount i32
//   unit (59): name[30], class, level, target x and y as one 16-bit pair (x low), moves left
//              i32, waypoint, experience, damage, unit flags, orders
//   ship (65): the unit body, attribute 0 (stored minus 3), upgrade points, attributes 1..3,
//              ship level (signed)
#include <cstring>

#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/save_stream.h"
#include "model/thing.h"
#include "model/unit.h"

namespace {
int32_t SaveName(int32_t file, const char* name, int32_t width) {
  char padded[64];
  std::memcpy(padded, name, size_t(width));
  PadName(padded, width);
  return SaveBytes(file, padded, width);
}

template <class T, int N>
int32_t SaveByteArray(int32_t file, const T (&a)[N]) {
  return SaveBytes(file, a, N);
}
template <class T, int N>
int32_t LoadByteArray(int32_t file, T (&a)[N]) {
  return LoadBytes(file, a, N);
}
}  // namespace

int32_t Thing::Write(int32_t file) {
  const int32_t position[2] = {x, y};
  return SaveU8(file, owner) + SaveU32(file, uint32_t(container)) + SaveI32Pair(file, position) +
         SaveU8(file, kind);
}

int32_t Thing::Read(int32_t file) {
  uint8_t seat = owner;
  uint32_t holder = uint32_t(container);
  int32_t position[2] = {x, y};
  const int32_t n = LoadU8(file, &seat) + LoadU32(file, &holder) + LoadI32Pair(file, position) +
                    LoadU8(file, &kind);
  owner = seat;
  SetContainer(ThingId(holder));
  x = position[0];
  y = position[1];
  return n;
}

int32_t CommodityLot::Write(int32_t file) {
  int32_t n = Thing::Write(file) + SaveU8(file, owner);
  for (int32_t a : amount) n += SaveS32(file, a);
  return n;
}

int32_t CommodityLot::Read(int32_t file) {
  int32_t n = Thing::Read(file);
  uint8_t seat = owner;
  n += LoadU8(file, &seat);
  owner = seat;
  for (int32_t& a : amount) n += LoadS32(file, &a);
  return n;
}

int32_t Colony::Write(int32_t file) {
  return Thing::Write(file) + SaveName(file, name, kNameSize) + SaveS32(file, storeId) +
         SaveS32(file, population) + SaveS32(file, spareCount) + SaveS32(file, housingPlaced) +
         SaveS32(file, jobsPlaced) + SaveByteArray(file, defence) + SaveU8(file, colonyFlags);
}

int32_t Colony::Read(int32_t file) {
  const int32_t n = Thing::Read(file) + LoadByteArray(file, name) + LoadS32(file, &storeId) +
                    LoadS32(file, &population) + LoadS32(file, &spareCount) +
                    LoadS32(file, &housingPlaced) + LoadS32(file, &jobsPlaced) +
                    LoadByteArray(file, defence) + LoadU8(file, &colonyFlags);
  // The caches are not saved: they start empty.
  cityCenterCache = kNoThing;
  for (int32_t& levels : buildingLevels) levels = -1;
  return n;
}

int32_t Village::Write(int32_t file) {
  return Colony::Write(file) + SaveU8(file, fullWarriors) + SaveU8(file, warriorsA) +
         SaveU8(file, warriorsB) + SaveByteArray(file, attitude) + SaveByteArray(file, secondRow) +
         SaveU8(file, villageFlags);
}

int32_t Village::Read(int32_t file) {
  return Colony::Read(file) + LoadU8(file, &fullWarriors) + LoadU8(file, &warriorsA) +
         LoadU8(file, &warriorsB) + LoadByteArray(file, attitude) +
         LoadByteArray(file, secondRow) + LoadU8(file, &villageFlags);
}

int32_t Building::Write(int32_t file) {
  return Thing::Write(file) + SaveU8(file, type) + SaveU8(file, level) +
         SaveU8(file, productionDetail) + SaveU8(file, buildingFlags);
}

int32_t Building::Read(int32_t file) {
  return Thing::Read(file) + LoadU8(file, &type) + LoadU8(file, &level) +
         LoadU8(file, &productionDetail) + LoadU8(file, &buildingFlags);
}

int32_t TrainingBuilding::Write(int32_t file) {
  int32_t n = Building::Write(file) + SaveByteArray(file, modes) + SaveU8(file, shipMode);
  for (int32_t i = 0; i < kGroupSize; ++i) n += SaveS32(file, groupA[i]) + SaveS32(file, groupB[i]);
  return n + SaveS32(file, lastAmount);
}

int32_t TrainingBuilding::Read(int32_t file) {
  int32_t n = Building::Read(file) + LoadByteArray(file, modes) + LoadU8(file, &shipMode);
  for (int32_t i = 0; i < kGroupSize; ++i) n += LoadS32(file, &groupA[i]) + LoadS32(file, &groupB[i]);
  return n + LoadS32(file, &lastAmount);
}

int32_t Unit::Write(int32_t file) {
  const int32_t target = int32_t(uint32_t(uint16_t(targetX)) | uint32_t(uint16_t(targetY)) << 16);
  return Thing::Write(file) + SaveName(file, name, kNameSize) + SaveU8(file, unitClass) +
         SaveU8(file, level) + SaveI16Pair(file, target) + SaveS32(file, movesLeft) +
         SaveU8(file, waypoint) + SaveU8(file, experience) + SaveU8(file, damage) +
         SaveU8(file, unitFlags) + SaveU8(file, orders);
}

int32_t Unit::Read(int32_t file) {
  int32_t target = int32_t(uint32_t(uint16_t(targetX)) | uint32_t(uint16_t(targetY)) << 16);
  const int32_t n = Thing::Read(file) + LoadByteArray(file, name) + LoadU8(file, &unitClass) +
                    LoadU8(file, &level) + LoadI16Pair(file, &target) +
                    LoadS32(file, &movesLeft) + LoadU8(file, &waypoint) +
                    LoadU8(file, &experience) + LoadU8(file, &damage) + LoadU8(file, &unitFlags) +
                    LoadU8(file, &orders);
  targetX = int16_t(uint16_t(uint32_t(target)));
  targetY = int16_t(uint16_t(uint32_t(target) >> 16));
  return n;
}

int32_t Ship::Write(int32_t file) {
  return Unit::Write(file) + SaveU8(file, attributes[0]) + SaveU8(file, upgradePoints) +
         SaveU8(file, attributes[1]) + SaveU8(file, attributes[2]) + SaveU8(file, attributes[3]) +
         SaveS8(file, shipLevel);
}

int32_t Ship::Read(int32_t file) {
  return Unit::Read(file) + LoadU8(file, &attributes[0]) + LoadU8(file, &upgradePoints) +
         LoadU8(file, &attributes[1]) + LoadU8(file, &attributes[2]) +
         LoadU8(file, &attributes[3]) + LoadS8(file, &shipLevel);
}
