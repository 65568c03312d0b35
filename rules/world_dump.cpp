/*
 * Builds a world from a seed and records fingerprints of each stage, so that two runs can be
 * checked for the same result. Generation steps the map generator and, at each change of its
 * state, stores a CRC of the cells and the count of random draws under the state just left. It
 * then runs the feature, site and village passes and fingerprints their tables. The site and thing
 * CRCs serialise fields one by one, so padding and byte order do not affect them. Two writers save
 * the map as a shaded terrain PNG or as a raw cell dump.
 */
#include "rules/world_dump.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/crc32.h"
#include "engine/random.h"
#include "model/map_cells.h"
#include "model/thing_store.h"
#include "model/tutorial_file.h"
#include "platform/png.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"

namespace {

// A CRC of the whole cell array, started from 0.
uint32_t CellsCrc() { return Crc32Update(0, gMapCells, kMapBytes); }

// Least significant byte first. For example, 0x01020304 is written as 04 03 02 01.
void AddLe32(std::vector<uint8_t>* out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

struct Rgb {
  uint8_t r, g, b;
};

// Water and highland classes each have one colour. Other terrain is coloured by its variant, and
// an unknown variant is black.
Rgb TerrainColour(int32_t terrain) {
  switch (terrain & kTerrainClassMask) {
    case kClassOcean: return {20, 40, 120};
    case kClassInland: return {40, 90, 190};
    case kClassRiver: return {70, 150, 230};
    case kClassHighland: return {120, 90, 60};
    default: break;
  }
  switch (terrain & kVariantMask) {
    case kVariantNearWater: return {60, 150, 60};
    case kVariantMiddle: return {120, 160, 60};
    case kVariantFar: return {170, 150, 90};
    case kVariantCold: return {200, 210, 220};
    case kVariantHigh: return {140, 130, 120};
    default: return {0, 0, 0};
  }
}

}  // namespace

uint32_t SiteTableCrc() {
  const SiteTable& t = GetSiteTable();
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < t.count; ++i) {
    const SiteRecord& s = t.sites[i];
    bytes.push_back(s.type);
    bytes.push_back(s.namer);
    AddLe32(&bytes, uint32_t(s.value));
    bytes.insert(bytes.end(), s.name, s.name + kSiteNameSize);
    AddLe32(&bytes, uint32_t(s.count));
    bytes.insert(bytes.end(), s.x, s.x + kSiteCells);
    bytes.insert(bytes.end(), s.y, s.y + kSiteCells);
  }
  // The count comes after the records, so a table with no sites still gives a CRC of its count.
  AddLe32(&bytes, uint32_t(t.count));
  return Crc32Update(0, bytes.data(), int32_t(bytes.size()));
}

uint32_t ThingListCrc() {
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    const ThingListEntry& e = ThingListAt(i);
    // Empty entries are skipped, so freed slots do not change the CRC.
    if (!e.thing) continue;
    AddLe32(&bytes, uint32_t(e.id));
    bytes.push_back(e.thing->kind);
    bytes.push_back(e.thing->owner);
    AddLe32(&bytes, uint32_t(e.thing->x));
    AddLe32(&bytes, uint32_t(e.thing->y));
  }
  return Crc32Update(0, bytes.data(), int32_t(bytes.size()));
}

void GenerateWorld(uint32_t seed, WorldTrace* trace, WorldStepHook hook, void* context) {
  WorldTrace local{};
  // With no trace given the results go into a local copy and are lost. Either way the trace starts
  // zeroed.
  WorldTrace& tr = trace ? *trace : local;
  tr = WorldTrace{};
  SeedRandom(&gMainRandom, seed);
  // Draws are counted from this point, so seeding does not count.
  const uint64_t start = MainRandomDraws();
  ClearMap();
  MapGenStart();
  int32_t lastState = GetMapGen().state;
  for (;;) {
    const int32_t done = MapGenStep();
    ++tr.steps;
    const int32_t state = GetMapGen().state;
    if (state != lastState || done) {
      // The finishing step is stored under kGenFinish. A state change is stored under the state
      // just left, and only states 1..kGenFinish are kept.
      const int32_t finished = done ? kGenFinish : lastState;
      if (finished >= 1 && finished <= kGenFinish) {
        tr.stateCrc[finished] = CellsCrc();
        tr.stateDraws[finished] = MainRandomDraws() - start;
      }
      lastState = state;
    }
    if (done) break;
    // The hook runs between steps, never after the last one.
    if (hook) hook(context);
  }
  tr.cellsCrc = CellsCrc();
  // The site table is emptied before the feature passes, so its CRC covers only this run's sites.
  GetSiteTable().count = 0;
  FindHeightFeatures();
  FindRegionFeatures();
  FindRiverFeatures();
  PlaceSites();
  CentreFeatureLabels();
  tr.sitesCrc = SiteTableCrc();
  PlaceNativeVillages();
  tr.thingsCrc = ThingListCrc();
  tr.draws = MainRandomDraws() - start;
}

int32_t WriteWorldImage(const char* path) {
  std::vector<uint8_t> rgb(size_t(kMapSide) * kMapSide * 3);
  for (int32_t y = 0; y < kMapSide; ++y) {
    for (int32_t x = 0; x < kMapSide; ++x) {
      const Rgb c = TerrainColour(GetCellTerrain(x, y));
      // A percentage brightness. For example, height 10 gives 100, which leaves the colour
      // unchanged, while height 63 gives 259, so green 160 becomes 414 and is clamped to 255.
      const int32_t shade = 70 + GetCellHeight(x, y) * 3;  // heights 0..63 after recoding
      uint8_t* p = &rgb[(size_t(y) * kMapSide + x) * 3];
      p[0] = uint8_t(std::min(255, c.r * shade / 100));
      p[1] = uint8_t(std::min(255, c.g * shade / 100));
      p[2] = uint8_t(std::min(255, c.b * shade / 100));
    }
  }
  auto mark = [&](int32_t x, int32_t y, Rgb c) {
    if (!IsOnMap(x, y)) return;
    uint8_t* p = &rgb[(size_t(y) * kMapSide + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  };
  const SiteTable& sites = GetSiteTable();
  for (int32_t i = 0; i < sites.count; ++i) {
    const SiteRecord& s = sites.sites[i];
    if (s.type == kSitePeak) mark(s.x[0], s.y[0], {255, 255, 255});
    // Only each site's first cell is marked: white for a peak, magenta for a placed site.
    if (s.type >= kFirstPlacedSite) mark(s.x[0], s.y[0], {230, 0, 230});
  }
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony) continue;
    const int32_t cx = WorldInt(t->x) / kWorldUnitsPerCell, cy = WorldInt(t->y) / kWorldUnitsPerCell;
    // Each colony is marked as 2 x 2 cells from its own cell, going right and down. Bit 0 of d
    // picks x and bit 1 picks y.
    for (int32_t d = 0; d < 4; ++d) mark(cx + (d & 1), cy + (d >> 1), {230, 20, 20});
  }
  return PngWriteRgb(path, kMapSide, kMapSide, rgb.data()) == 0 ? 0 : 1;
}

int32_t WriteMapDump(const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 1;
  std::vector<uint8_t> bytes;
  bytes.reserve(kMapDumpSize);
  // x is the outer loop, so the dump is ordered column by column. Each cell is four bytes: seen,
  // flags, height, terrain.
  for (int32_t x = kMapDumpFirstCell; x < kMapDumpFirstCell + kMapDumpSide; ++x) {
    for (int32_t y = kMapDumpFirstCell; y < kMapDumpFirstCell + kMapDumpSide; ++y) {
      const uint8_t* c = GetCellRef(x, y);
      bytes.push_back(c[kCellSeen]);
      bytes.push_back(c[kCellFlags]);
      bytes.push_back(c[kCellHeight]);
      bytes.push_back(c[kCellTerrain]);
    }
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The result is 1 when the file fails to open, the write is short, or the close fails; otherwise
  // 0.
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
