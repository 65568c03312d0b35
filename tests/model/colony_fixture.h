// Colonies for the tests: building-type rows written straight into the tables, seats with a
// nation, and a colony with its store and city center standing on the map.
#pragma once
#include <cstdlib>
#include <string>

#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/terrain_yield.h"
#include "model_fixture.h"
#include "tests/support/harness.h"

class ColonyTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ResetPlayers();
    ClearPlayerEconomies();  // a new game's seats start with no gold, points or features
    SetResourcesSetting(2);  // sums unscaled
  }
  void TearDown() override {
    UnloadStrings();
    ModelTest::TearDown();
  }

  // The European row of a type and level (rows lie at type x 5 + level), 1 x 1 unless set.
  static BuildingType& Row(int32_t type, int32_t level) {
    BuildingType& r = gBuildingTypes[type * kBuildingLevelCount + level];
    r.type = type;
    r.level = level;
    if (r.width == 0) r.width = r.height = 1;
    RebuildTypeIndexes();
    return r;
  }
  // Every level of a type with one footprint.
  static void Footprint(int32_t type, int16_t width, int16_t height) {
    for (int32_t level = 0; level < kBuildingLevelCount; ++level) {
      BuildingType& r = Row(type, level);
      r.width = width;
      r.height = height;
    }
  }

  // Native seats and villages read the native table: the same rows.
  static void CopyRowsToNativeTable() {
    for (int32_t i = 0; i < kBuildingTypeRows; ++i)
      gBuildingTypeTables[kNativeTable][i] = gBuildingTypes[i];
    RebuildTypeIndexes();
  }

  static void AddSeat(int32_t seat, int32_t nation, uint8_t type = kPlayerHuman) {
    PlayerRecord r{};
    r.id = uint8_t(seat);
    r.type = type;
    r.nation = uint8_t(nation);
    RegisterPlayer(&r);
  }

  static ThingId IdOf(int32_t owner, int32_t n) { return (owner << 24) + n; }

  // A colony (or village) at a cell with its store (id + 1) and city center (id + 2).
  template <class C = Colony>
  C* MakeColony(ThingId id, int32_t owner, int32_t cellX, int32_t cellY, int32_t centerLevel = 1) {
    return builders::MakeColony<C>(id, owner, cellX, cellY, centerLevel);
  }
  Building* AddBuilding(Colony* colony, ThingId id, int32_t type, int32_t level, int32_t cellX,
                        int32_t cellY) {
    return builders::AddBuildingAt(colony, id, type, level, cellX, cellY);
  }
  static CommodityLot* StoreOf(Colony* colony) { return colony->GetStore(); }

  // The generated English string table, for tests that compare texts.
  void LoadStrings(int32_t language = kLanguageEnglish) {
    UnloadStrings();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    std::string console;
    SetConsoleSink(&console);
    ASSERT_EQ(DataLibraryInit(), 0);
    SetConsoleSink(nullptr);
    TextLanguage = language;
    ASSERT_EQ(StringsInit(), 0);
    stringsLoaded_ = true;
  }

  void UnloadStrings() {
    if (!stringsLoaded_) return;
    StringsShutdown();
    DataLibraryShutdown();
    ::unsetenv("U5DATA");
    stringsLoaded_ = false;
  }

  static std::string Text(const char (&id)[5]) { return ModelString(MakeStringId(id)); }
  // The string id of a four-character text held in a plain pointer.
  static StringId Sid(const char* id) {
    return StringId(uint8_t(id[0])) << 24 | StringId(uint8_t(id[1])) << 16 |
           StringId(uint8_t(id[2])) << 8 | StringId(uint8_t(id[3]));
  }

 private:
  bool stringsLoaded_ = false;
};
