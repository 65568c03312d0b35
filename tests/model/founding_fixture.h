// Colonies founded and built through their commands: building rows for a town hall (2 x 2), a
// trading post (1 x 1), a farm (2 x 2), a gold mine (3 x 3) and a training ground (1 x 1) at
// every level, a settler row, a lowland map that seat 0 has seen around cell (100, 100), and a
// host that counts the interface calls and holds the editor's level.
#pragma once
#include <cstring>
#include <sstream>
#include <string>

#include "engine/crc32.h"
#include "engine/random.h"
#include "model/colony_commands.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/game_settings.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/terrain_yield.h"
#include "model/trade_offers.h"
#include "model/unit_commands.h"
#include "platform/keyboard.h"
#include "rules/battle_records.h"
#include "rules/map_generator.h"
#include "rules/map_sites.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "tests/model/unit_fixture.h"

// Test host that counts calls to RequestBuildingObjects and RequestNextUnitCheck, and returns
// editorLevel from GetEditorBuildingLevel. Tests read the counters after a command and set
// editorLevel beforehand.
class FoundingHost : public RecordingHost {
 public:
  int32_t buildingObjectRequests = 0;
  int32_t nextUnitChecks = 0;
  // Value returned by GetEditorBuildingLevel. It stays 0 unless a test sets it.
  int32_t editorLevel = 0;
  void RequestBuildingObjects() override { ++buildingObjectRequests; }
  void RequestNextUnitCheck() override { ++nextUnitChecks; }
  int32_t GetEditorBuildingLevel() override { return editorLevel; }
};

// Fixture for founding and placing colony buildings. SetUp installs founding_ as the model host,
// clears tribes and the map, marks a seen square for seat 0, and fills the unit and building rows
// that the Issue* helpers below rely on.
class FoundingTest : public UnitModelTest {
 protected:
  static constexpr int32_t kSettlerRow = 0;
  static constexpr int32_t kSoldierRow = 1;
  static constexpr int32_t kSite = 100;        // the cell most tests found on
  static constexpr int32_t kSeenRadius = 20;   // seat 0 has seen this far around it
  static constexpr int32_t kFarm = 2;
  static constexpr int32_t kGoldMine = 3;
  static constexpr int32_t kCityCenter = kCityCenterType;
  static constexpr int32_t kTradingPost = kTradingPostType;
  static constexpr int32_t kTraining = kTrainingType;
  // Settler costs: gold, metal, goods, wood, crops, population.
  static constexpr int32_t kSettlerCost[kCostIndexCount] = {100, 5, 7, 30, 40, 10};

  // The base SetUp must run first; SetModelHost then points the model at founding_ so that host
  // calls are counted here. Shift flags are cleared here and again in TearDown, so a test that
  // sets them leaves none behind.
  void SetUp() override {
    UnitModelTest::SetUp();
    SetModelHost(&founding_);
    KbdSetShiftFlags(0);
    ClearTribes();
    ClearMap();
    // With kSeenRadius 20, seat 0 has seen a 41 x 41 square of 1681 cells, from cell 80 to cell
    // 120 on both axes.
    for (int32_t dy = -kSeenRadius; dy <= kSeenRadius; ++dy)
      for (int32_t dx = -kSeenRadius; dx <= kSeenRadius; ++dx) SetCellSeen(0, kSite + dx, kSite + dy);
    // The cost array in this row must stay equal to kSettlerCost, because tests compare spent
    // stock against that constant.
    SetUnitRow(kSettlerRow, {kClassSettler, 0, 0, {100, 5, 7, 30, 40, 10}, 10, 0, 1, 0});
    SetUnitRow(kSoldierRow, {kClassInfantry, 0, 0, {10, 10, 0, 0, 0, 10}, 10, 0, 1, 0});
    // The loop includes kMaxBuildingLevel itself. For example, at level 3 the scale is 4, so the
    // city center row costs 200 in its first entry and 80 in its fourth, with housing 900 and jobs
    // 9. Level 0 keeps level 1's cost but has zero housing and jobs.
    for (int32_t level = 0; level <= kMaxBuildingLevel; ++level) {
      // Level 0 costs what level 1 costs; each level above costs twice the one below.
      const int32_t scale = level <= 1 ? 1 : 1 << (level - 1);
      SetRow(kCityCenter, level, 2, 2, {50 * scale, 0, 0, 20 * scale, 0}, 300 * level, 3 * level);
      SetRow(kTradingPost, level, 1, 1, {150 * scale, 0, 0, 60 * scale, 0}, 0, 0);
      SetRow(kFarm, level, 2, 2, {60 * scale, 0, 0, 30 * scale, 0}, 0, 6 * level);
      SetRow(kGoldMine, level, 3, 3, {100 * scale, 10 * scale, 0, 40 * scale, 0}, 0, 4 * level);
      SetRow(kTraining, level, 1, 1, {80 * scale, 0, 0, 0, 0}, 0, 2 * level);
    }
    // The native table gets a copy of the rows only once, after all levels are set. A later SetRow
    // changes gBuildingTypes but not this copy.
    for (int32_t i = 0; i < kBuildingTypeRows; ++i)
      gBuildingTypeTables[kNativeTable][i] = gBuildingTypes[i];
    RebuildTypeIndexes();
  }
  void TearDown() override {
    KbdSetShiftFlags(0);
    UnitModelTest::TearDown();
  }

  // Writes row type * kBuildingLevelCount + level. The cost list fills entries from index 0, and
  // entries past its end keep their old values. RebuildTypeIndexes runs on every call so that
  // lookups see the changed row at once.
  static void SetRow(int32_t type, int32_t level, int16_t width, int16_t height,
                     std::initializer_list<int32_t> cost, int32_t housing, int32_t jobs) {
    BuildingType& r = gBuildingTypes[type * kBuildingLevelCount + level];
    r.type = type;
    r.level = level;
    r.width = width;
    r.height = height;
    int32_t c = 0;
    for (int32_t amount : cost) r.cost[c++] = amount;
    r.housing = housing;
    r.jobs = jobs;
    RebuildTypeIndexes();
  }

  // The text of a string id held in a plain pointer, as the table tests name them.
  static std::string TextOf(const char* id) { return ColonyText(id); }

  // Converts a cell index to world units by multiplying by kWorldUnitsPerCell.
  static int32_t Cell(int32_t cell) { return cell * kWorldUnitsPerCell; }
  // The owner goes into bits 24 and up. For example, owner 2 with n 5 gives 33554437.
  static ThingId IdOf(int32_t owner, int32_t n) { return (owner << 24) + n; }

  // kNoThing as container puts the settler on the map rather than inside another thing. movesLeft
  // is set to 77 so tests can check it afterwards.
  Unit* AddSettler(ThingId id, int32_t cellX = kSite, int32_t cellY = kSite, int32_t owner = 0) {
    Unit* u = AddUnitOf(id, kClassSettler, 0, Cell(cellX), Cell(cellY), kNoThing, owner);
    u->movesLeft = 77;
    return u;
  }
  // The lot takes the unit's owner and cell position, and its container is the unit. Amounts fill
  // from index 0.
  CommodityLot* AddCargo(ThingId id, Unit* unit, std::initializer_list<int32_t> amounts) {
    CommodityLot* lot =
        Add<CommodityLot>(kKindLot, id, unit->owner, WorldInt(unit->x), WorldInt(unit->y), unit->GetId());
    int32_t c = 0;
    for (int32_t amount : amounts) lot->amount[c++] = amount;
    return lot;
  }
  // A standing colony at a cell with its store (id + 1) and a city center (id + 2) at a level.
  Colony* AddStandingColony(ThingId id, int32_t owner, int32_t cellX, int32_t cellY,
                            int32_t centerLevel, std::initializer_list<int32_t> stock) {
    Colony* c = AddColony(id, owner, Cell(cellX), Cell(cellY), 20, stock);
    // The center gets colony c and the colony's own cell.
    AddBuilding(id + 2, c, kCityCenter, centerLevel, Cell(cellX), Cell(cellY));
    return c;
  }

  // Founds through the posting phase; the name buffer may be cut in place.
  ThingId Found(int32_t player, ThingId unitId, const char* name, int32_t cellX = kSite,
                int32_t cellY = kSite) {
    // The zeroed 64-byte buffer and a copy of at most 63 bytes keep the name terminated even when
    // it is longer.
    char buffer[64] = {};
    std::strncpy(buffer, name, sizeof(buffer) - 1);
    return IssueFoundColony(kPhaseTurnUpdate, nullptr, player, unitId, buffer, cellX, cellY);
  }
  // Runs the apply phase with a text buffer. The returned string stays empty if the command writes
  // no text. The name is a writable array because the command takes a non-const pointer.
  std::string CheckFound(int32_t player, ThingId unitId, int32_t cellX, int32_t cellY,
                         int32_t* result) {
    char text[kIssueTextSize] = "";
    char name[] = "Name";
    *result = IssueFoundColony(kPhaseApply, text, player, unitId, name, cellX, cellY);
    return text;
  }
  std::string CheckPlace(int32_t player, ThingId colonyId, int32_t type, int32_t cellX,
                         int32_t cellY, int32_t* result, int32_t detail = 0) {
    char text[kIssueTextSize] = "";
    *result = IssuePlaceBuilding(kPhaseApply, text, player, colonyId, type, cellX, cellY, detail);
    return text;
  }

  // dynamic_cast yields null both for a null pointer and for a thing of another class.
  static Colony* ColonyAt(ThingId id) { return dynamic_cast<Colony*>(FindThing(id)); }
  static Building* BuildingAt(ThingId id) { return dynamic_cast<Building*>(FindThing(id)); }
  // Copies all kCommodityCount amounts into a vector so that EXPECT_EQ can compare them and print
  // them on failure.
  static std::vector<int32_t> Amounts(const CommodityLot* lot) {
    return std::vector<int32_t>(lot->amount, lot->amount + kCommodityCount);
  }

  // Every saved field of the model: each registered thing in list order with its class body,
  // the id counters, the map cells, the seats and their economies, the routes, offers,
  // shipments, battles, sites, turn times and the state record. Two models that print the same
  // save the same.
  static std::string Snapshot() {
    std::ostringstream out;
    // Writes one line per registered thing. The class checks below are separate ifs, not else-ifs,
    // so a thing that matches several classes prints each matching block in this order.
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      Thing* t = e.thing;
      out << e.id << " k" << int(t->kind) << " o" << int(t->owner) << " c" << t->container
          << " @" << t->x << "," << t->y << " f" << int(t->flags);
      if (auto* lot = dynamic_cast<CommodityLot*>(t))
        for (int32_t a : lot->amount) out << " " << a;
      if (auto* u = dynamic_cast<Unit*>(t))
        out << " '" << std::string(u->name, strnlen(u->name, Unit::kNameSize)) << "' uc"
            << int(u->unitClass) << " ul" << int(u->level) << " ->" << u->targetX << ","
            << u->targetY << " m" << u->movesLeft << " w" << int(u->waypoint) << " x"
            << int(u->experience) << " d" << int(u->damage) << " uf" << int(u->unitFlags)
            << " or" << int(u->orders);
      if (auto* sh = dynamic_cast<Ship*>(t)) {
        out << " up" << int(sh->upgradePoints) << " sl" << int(sh->shipLevel);
        for (uint8_t a : sh->attributes) out << " a" << int(a);
      }
      if (auto* b = dynamic_cast<Building*>(t))
        out << " t" << int(b->type) << " l" << int(b->level) << " pd" << int(b->productionDetail)
            << " bf" << int(b->buildingFlags);
      // Training settings are printed as their encoded bytes, so the print covers the encoded
      // form.
      if (auto* tb = dynamic_cast<TrainingBuilding*>(t)) {
        uint8_t bytes[kTrainingBytes];
        EncodeTrainingSettings(*tb, bytes);
        for (uint8_t v : bytes) out << " " << int(v);
      }
      if (auto* c = dynamic_cast<Colony*>(t)) {
        out << " '" << std::string(c->name, strnlen(c->name, Colony::kNameSize)) << "' s"
            << c->storeId << " p" << c->population << " sp" << c->spareCount << " h"
            << c->housingPlaced << " j" << c->jobsPlaced << " cf" << int(c->colonyFlags);
        for (uint8_t d : c->defence) out << " df" << int(d);
      }
      if (auto* v = dynamic_cast<Village*>(t)) {
        out << " fw" << int(v->fullWarriors) << " wa" << int(v->warriorsA) << " wb"
            << int(v->warriorsB) << " vf" << int(v->villageFlags);
        for (int32_t s = 0; s < kSeatCount; ++s)
          out << " at" << int(v->attitude[s]) << "/" << int(v->secondRow[s]);
      }
      out << "\n";
    }
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) out << GetIdCounter(seat) << " ";
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x)
        if (IsCellBuilt(x, y)) out << " b" << x << "," << y;
    uint8_t* map = nullptr;
    int32_t mapSize = 0;
    GetMapBuffer(&map, &mapSize);
    out << "\nmap " << Crc32Update(0, map, mapSize);
    for (int32_t seat = 0; seat < kPlayerSeats; ++seat) {
      PlayerRecord* r = FindPlayer(seat);
      // The bytes start zeroed, so a seat with no player record hashes a block of zeros.
      uint8_t bytes[kPlayerRecordSize] = {};
      if (r) EncodePlayerRecord(*r, bytes);
      out << "\nseat " << seat << " " << Crc32Update(0, bytes, kPlayerRecordSize);
      const PlayerEconomy& e = *GetPlayerEconomy(seat);
      out << " e" << e.colonyTerm << "," << e.exploredLand << "," << e.combatTerm << ","
          << e.diplomacyTerm << "," << e.turnTimeTerm << "," << e.contractState << ","
          << e.tradeValue;
      for (int8_t p : e.percent) out << " %" << int(p);
      for (int32_t f = 0; f < kFeatureSlots; ++f)
        out << " F" << int(e.featureKey[f]) << "/" << int(e.featureByte[f]) << "="
            << e.featureValue[f];
      for (int32_t k = 0; k < kSkillCount; ++k)
        out << " S" << int(e.skillLevel[k]) << "/" << e.skillPoints[k];
      out << " t" << GetSeatTurnSeconds(seat);
    }
    out << "\ntrailer " << GetEconomyTrailer()[0] << "," << GetEconomyTrailer()[1]
        << " avg " << GetAverageTurnTime() << " players " << GetPlayerCount();
    for (int32_t i = 0; i < kRouteSlots; ++i) {
      const RouteRecord& r = GetRouteTable()[i];
      out << "\nroute " << int(r.count) << " " << int(r.kind) << " " << r.key << " " << r.target
          << " " << int(r.goalX) << "," << int(r.goalY) << " "
          << Crc32Update(0, r.points, sizeof(r.points));
    }
    uint32_t crc = 0;
    // One CRC is chained across the offer, shipment and battle tables, so a single number stands
    // for all three.
    for (int32_t i = 0; i < kTradeOfferSlots; ++i) crc = Crc32Update(crc, GetTradeOffer(i), kTradeOfferSize);
    for (int32_t i = 0; i < kShipmentSlots; ++i) crc = Crc32Update(crc, GetShipment(i), sizeof(Shipment));
    for (int32_t i = 0; i < kBattleSlots; ++i) crc = Crc32Update(crc, GetBattleRecord(i), kBattleRecordSize);
    out << "\ntables " << crc << " advice " << Crc32Update(0, GetAdviceFlagBlock(), kAdviceBlockSize);
    const SiteTable& sites = GetSiteTable();
    out << "\nsites " << sites.count;
    // Sites whose type and count are both zero are left out of the print.
    for (const SiteRecord& s : sites.sites)
      if (s.type || s.count)
        out << " [" << int(s.type) << " " << int(s.namer) << " " << s.value << " '"
            << std::string(s.name, strnlen(s.name, kSiteNameSize)) << "' " << s.count << " "
            << Crc32Update(Crc32Update(0, s.x, kSiteCells), s.y, kSiteCells) << "]";
    uint8_t settings[kGameSettingsSize];
    GetGameSettingsBlock(settings);
    uint8_t vars[kGameVarsSize];
    PackGameVars(vars);
    out << "\nstate '" << GetGameName() << "' " << GetTurnCounter() << " " << GetTurnNumber()
        << " " << GetGamePhase() << " " << GetSaveSerial() << " " << GetVersion() << " "
        << Crc32Update(0, settings, kGameSettingsSize) << " " << Crc32Update(0, vars, kGameVarsSize);
    return out.str();
  }

  // The host lives as long as the fixture. SetUp hands its address to SetModelHost.
  FoundingHost founding_;
};
