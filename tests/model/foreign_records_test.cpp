// Records from other machines: a game of three seats receives records of seat 1 that a normal
// game never sends (random kinds and bytes, and well-formed records with one field forged), and
// after each one the model must still hold together and no other seat's things may change.
#include <cinttypes>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ai/ai_state.h"
#include "engine/byte_order.h"
#include "model/command_block.h"
#include "model/command_table.h"
#include "model/record_checks.h"
#include "model/unit_production.h"
#include "tests/model/founding_fixture.h"

namespace {

// Seat 1 sends every record in these tests. Three seats are built, so both seat 0 and seat 2 are
// watched for changes.
constexpr int32_t kIssuer = 1;
constexpr int32_t kSeats = 3;

using Record = std::vector<uint8_t>;

std::string Hex(const Record& r) {
  std::string out;
  char byte[4];
  for (uint8_t b : r) {
    std::snprintf(byte, sizeof byte, "%02x ", b);
    out += byte;
  }
  return out;
}

// The fixture extends FoundingTest with a human seat 2 and overwrites two rows of the unit table.
// It then builds an identical set of things for every seat, so that forged records have real
// targets both inside and outside the issuer's seat.
class ForeignRecordsTest : public FoundingTest {
 protected:
  static constexpr int32_t kShipRow = 2;
  static constexpr int32_t kLeaderRow = 3;

  // The things of one seat, by role.
  struct SeatThings {
    // Each id records a role that the forgery cases aim at: the colony with its store and center,
    // two buildings, a settler, a ship carrying a soldier, a wagon carrying a cargo lot, and a
    // soldier held in the colony.
    ThingId colony, store, center, farm, training, settler, ship, shipSoldier, wagon, cargo,
        colonySoldier;
  };

  void SetUp() override {
    FoundingTest::SetUp();
    AddSeat(2, 0, kPlayerHuman);
    SetUnitRow(kShipRow, {kClassShip, 1, kTradingPost, {20, 0, 0, 20, 0, 0}, 10, 0, 1, 4});
    SetUnitRow(kLeaderRow, {kClassLeader, 0, kCityCenter, {10, 0, 0, 0, 0, 1}, 10, 500, 1, 2});
    for (int32_t seat = 0; seat < kSeats; ++seat) seats_[seat] = BuildSeat(seat);
  }

  // A seat's ids start at IdOf(seat, 100). The colony takes base, and its store and center are
  // taken as base + 1 and base + 2. Colonies sit 50 cells apart in x: 40 for seat 0, 90 for seat 1
  // and 140 for seat 2. The counter ends at 1000, above every id built here.
  SeatThings BuildSeat(int32_t seat) {
    SeatThings s{};
    const ThingId base = IdOf(seat, 100);
    const int32_t cx = 40 + 50 * seat, cy = 60;
    Colony* colony = AddStandingColony(base, seat, cx, cy, 1, {500, 500, 500, 500, 500});
    s.colony = base;
    s.store = base + 1;
    s.center = base + 2;
    s.farm = AddBuilding(base + 3, colony, kFarm, 1, Cell(cx + 2), Cell(cy))->GetId();
    auto* training = Add<TrainingBuilding>(kKindBuilding, base + 4, seat, Cell(cx), Cell(cy + 2),
                                           base);
    training->type = uint8_t(kTraining);
    training->level = 1;
    s.training = base + 4;
    s.settler = AddSettler(base + 10, cx + 5, cy + 5, seat)->GetId();
    Ship* ship = AddShip(base + 11, 1, Cell(cx - 5), Cell(cy), seat);
    s.ship = ship->GetId();
    // The soldier's container is the ship, which gives the forger a passenger with which to build
    // container loops.
    s.shipSoldier =
        AddUnitOf(base + 12, kClassInfantry, 0, Cell(cx - 5), Cell(cy), s.ship, seat)->GetId();
    Unit* wagon = AddUnitOf(base + 13, kClassLeader, 0, Cell(cx + 3), Cell(cy + 6), kNoThing, seat);
    s.wagon = wagon->GetId();
    // The cargo lot is held by the wagon, so lot records have an own container to point at.
    s.cargo = AddCargo(base + 14, wagon, {30, 20, 10, 5, 1})->GetId();
    s.colonySoldier =
        AddUnitOf(base + 15, kClassInfantry, 0, Cell(cx), Cell(cy), s.colony, seat)->GetId();
    SetIdCounter(seat, 1000);
    return s;
  }

  // Every invariant of the model; an empty text when all hold.
  static std::string Broken() {
    // Broken returns at once when an entry has no thing or is registered as -1, since later checks
    // would dereference it. Other failures accumulate, so one report names every broken rule.
    std::ostringstream why;
    const int32_t count = GetThingCount();
    std::map<ThingId, int32_t> ids;
    std::map<int32_t, ThingId> slots;
    for (int32_t i = 0; i < count; ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (!e.thing) return "a list entry without a thing";
      if (e.id == kNoThing) return "a thing registered as -1";
      if (!ids.emplace(e.id, i).second) why << "id " << e.id << " twice; ";
      if (FindThing(e.id) != e.thing) why << "lookup of " << e.id << " disagrees; ";
      const int32_t slot = ThingSlotIndex(e.thing);
      if (slot < 0 || !IsThingSlotInUse(slot)) why << "thing " << e.id << " not in a used slot; ";
      if (!slots.emplace(slot, e.id).second) why << "slot " << slot << " holds two things; ";
      if (!IsThingOwner(e.thing->owner)) why << "thing " << e.id << " owned by " << int(e.thing->owner) << "; ";
      ThingId c = e.thing->container;
      // A chain that is not a loop visits at most count holders, so more steps than count means
      // the walk is going round a loop.
      for (int32_t steps = 0; c != kNoThing; ++steps) {
        Thing* holder = FindThing(c);
        if (!holder) {
          why << "thing " << e.id << " held by missing " << c << "; ";
          break;
        }
        if (steps > count) {
          why << "thing " << e.id << " in a container loop; ";
          break;
        }
        c = holder->container;
      }
      if (auto* lot = dynamic_cast<CommodityLot*>(e.thing))
        for (int32_t a : lot->amount)
          if (a < 0) why << "lot " << e.id << " below zero; ";
      if (auto* colony = dynamic_cast<Colony*>(e.thing)) {
        if (colony->population < 0) why << "colony " << e.id << " population below zero; ";
        Thing* store = FindThing(colony->storeId);
        if (!store || store->kind != kKindLot || store->container != e.id)
          why << "colony " << e.id << " without its store; ";
      }
    }
    // Every registered thing occupies one used slot, so the number of used slots must equal the
    // list's count.
    if (CountThingSlotsInUse() != count) why << "pool and list disagree; ";
    return why.str();
  }

  // Every thing of the other seats with all its fields, and the other seats' own state; with
  // everyone, the issuer's too.
  static std::string Others(bool everyone = false) {
    // Lines are collected in a map keyed by id, so the text is in id order whatever the list
    // order. Two snapshots therefore compare equal exactly when no watched field changed.
    std::ostringstream out;
    std::map<ThingId, std::string> things;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      Thing* t = e.thing;
      // Without everyone, the issuer's own things are skipped, since its records are allowed to
      // change them.
      if (t->owner == kIssuer && !everyone) continue;
      std::ostringstream line;
      line << int(t->kind) << " o" << int(t->owner) << " c" << t->container << " @" << t->x << ","
           << t->y << " f" << int(t->flags) << " v" << int(t->viewFlags);
      if (auto* lot = dynamic_cast<CommodityLot*>(t))
        for (int32_t a : lot->amount) line << " " << a;
      if (auto* u = dynamic_cast<Unit*>(t)) {
        line << " '" << std::string(u->name, strnlen(u->name, sizeof u->name)) << "' m"
             << u->movesLeft << " w" << int(u->waypoint) << " t" << u->targetX << ","
             << u->targetY << " cl" << int(u->unitClass) << " l" << int(u->level) << " uf"
             << int(u->unitFlags) << " or" << int(u->orders);
      }
      if (auto* s = dynamic_cast<Ship*>(t))
        line << " up" << int(s->upgradePoints) << " a" << int(s->attributes[0]) << ","
             << int(s->attributes[1]) << "," << int(s->attributes[2]) << ","
             << int(s->attributes[3]) << " sl" << int(s->shipLevel);
      if (auto* b = dynamic_cast<Building*>(t))
        line << " t" << int(b->type) << " l" << int(b->level) << " bf" << int(b->buildingFlags)
             << " pd" << int(b->productionDetail);
      if (auto* tb = dynamic_cast<TrainingBuilding*>(t)) {
        uint8_t bytes[kTrainingBytes];
        EncodeTrainingSettings(*tb, bytes);
        for (uint8_t v : bytes) line << " " << int(v);
      }
      if (auto* c = dynamic_cast<Colony*>(t))
        line << " '" << c->name << "' s" << c->storeId << " p" << c->population << " h"
             << c->housingPlaced << " j" << c->jobsPlaced << " cf" << int(c->colonyFlags);
      things[e.id] = line.str();
    }
    for (const auto& [id, line] : things) out << id << ": " << line << "\n";
    // Each seat's counter, turn time, encoded player record, contract state, advice row and AI
    // state length go into the text, so changes outside things are caught too.
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) {
      if (seat == kIssuer && !everyone) continue;
      out << "seat " << seat << " counter " << GetIdCounter(seat) << " time "
          << GetSeatTurnSeconds(seat);
      if (PlayerRecord* p = FindPlayer(seat)) {
        uint8_t bytes[kPlayerRecordSize];
        EncodePlayerRecord(*p, bytes);
        for (uint8_t b : bytes) out << " " << int(b);
      }
      if (PlayerEconomy* e = GetPlayerEconomy(seat)) out << " cs" << e->contractState;
      const uint8_t* advice = GetAdviceFlagBlock() + seat * kAdviceRowBytes;
      for (int32_t i = 0; i < kAdviceRowBytes; ++i) out << " " << int(advice[i]);
      if (AiStateBlock* ai = GetAiStateBlock(seat)) out << " ai" << ai->length;
      out << "\n";
    }
    return out.str();
  }

  SeatThings seats_[kSeats];
};

// Builds seat 1's records: well-formed ones from the present model, and forged ones with one
// field changed to a value a normal game never sends.
class RecordForger {
 public:
  // A fixed seed drives mt19937, so each seed reproduces the same stream of records and a failure
  // can be replayed.
  explicit RecordForger(uint32_t seed) : random_(seed) {}

  // One record in five is random bytes. Of the well-formed ones, three in four get one of their
  // recorded fields forged, when they recorded any.
  Record Next() {
    if (Roll(5) == 0) return RandomBytes();
    Record r = WellFormed();
    if (Roll(4) != 0 && !fields_.empty()) Forge(&r, fields_[Roll(uint32_t(fields_.size()))]);
    return r;
  }

 private:
  enum class Field { kId, kContainer, kAmount16, kValue32, kByte, kPoint };
  struct FieldAt {
    int32_t offset;
    Field what;
  };

  // Roll(0) answers 0 instead of taking a remainder by zero.
  uint32_t Roll(uint32_t n) { return n == 0 ? 0 : uint32_t(random_() % n); }

  // Registered things, of the issuer or not, of a kind (0: any).
  std::vector<ThingId> Things(bool own, uint8_t kind = 0) {
    std::vector<ThingId> ids;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if ((e.thing->owner == kIssuer) == own && (kind == 0 || e.thing->kind == kind))
        ids.push_back(e.id);
    }
    return ids;
  }
  // Pick returns kNoThing when nothing matches. Well-formed records can therefore name no thing,
  // and the handlers must cope with that.
  ThingId Pick(bool own, uint8_t kind) {
    std::vector<ThingId> ids = Things(own, kind);
    return ids.empty() ? kNoThing : ids[Roll(uint32_t(ids.size()))];
  }
  // Fresh ids lie in the issuer's range from 5000 upward, one higher on each call. The first is (1
  // << 24) + 5000.
  ThingId FreshId() { return (kIssuer << 24) + 5000 + int32_t(fresh_++); }

  // The record's size comes from the command table. Clearing fields_ here means only fields
  // written through the Put helpers after this call can be forged.
  Record Start(uint8_t kind) {
    Record r(size_t(GetCommandKindEntry(kind)->size), 0);
    SetCommandHeader(r.data(), kind, kIssuer);
    fields_.clear();
    return r;
  }
  // Each Put helper records the field's offset and type, so Forge can later overwrite exactly one
  // of them.
  void Put32(Record* r, int32_t offset, int32_t v, Field what) {
    PutLe32(r->data() + offset, uint32_t(v));
    fields_.push_back({offset, what});
  }
  void Put16(Record* r, int32_t offset, int32_t v, Field what) {
    PutLe16(r->data() + offset, uint16_t(v));
    fields_.push_back({offset, what});
  }
  // A point is two 16-bit values, x then y, each a whole random cell times kWorldUnitsPerCell.
  void PutPoint(Record* r, int32_t offset) {
    Put16(r, offset, int32_t(Roll(256)) * kWorldUnitsPerCell, Field::kPoint);
    Put16(r, offset + 2, int32_t(Roll(256)) * kWorldUnitsPerCell, Field::kPoint);
  }

  // The kind ranges up to kCommandKindCount + 3, so some kinds have no table entry and get an
  // 8-byte body. Only the kind and player bytes are fixed. A kind-33 record is resized to its
  // header plus the length it declares, so its size and length agree.
  Record RandomBytes() {
    const uint8_t kind = uint8_t(Roll(kCommandKindCount + 4));
    const CommandKindEntry* entry = GetCommandKindEntry(kind);
    Record r(entry ? size_t(entry->size) : 8, 0);
    for (uint8_t& b : r) b = uint8_t(Roll(256));
    r[0] = kind;
    r[1] = uint8_t(kIssuer);
    if (kind == kCmdAiState) {
      const int32_t length = int32_t(Roll(200));
      r.resize(size_t(kAiStateHeaderSize + length), 7);
      PutLe32(r.data() + kAiStateLengthOffset, uint32_t(length));
    }
    // Random records record no fields, so Next never forges them.
    fields_.clear();
    return r;
  }

  // Roll(16) picks one of cases 0 to 12, or the default in the remaining three sixteenths.
  Record WellFormed() {
    switch (Roll(16)) {
      case 0: {  // found a colony with an own settler
        Record r = Start(kCmdFoundColony);
        std::memcpy(r.data() + kFoundNameOffset, "Forged", 6);
        Put32(&r, kFoundColonyOffset, FreshId(), Field::kId);
        Put32(&r, kFoundStoreOffset, FreshId(), Field::kId);
        Put32(&r, kFoundUnitOffset, Pick(true, kKindUnit), Field::kId);
        Put32(&r, kFoundMovesOffset, 10, Field::kValue32);
        PutPoint(&r, kFoundXOffset);
        return r;
      }
      case 1: {  // place a building
        Record r = Start(kCmdPlaceBuilding);
        Put32(&r, kPlaceColonyOffset, Pick(true, kKindColony), Field::kId);
        const int32_t types[] = {kCropsType, kGoldType, kTradingPostType, kTrainingType};
        Put16(&r, kPlaceTypeOffset, types[Roll(4)], Field::kAmount16);
        Put32(&r, kPlaceIdOffset, FreshId(), Field::kId);
        PutPoint(&r, kPlaceXOffset);
        return r;
      }
      case 2: {  // build a unit, at a building or arriving without one
        Record r = Start(kCmdBuildUnit);
        Put16(&r, 4, Roll(2) ? kClassInfantry : kClassLeader, Field::kAmount16);
        Put16(&r, 6, 0, Field::kAmount16);
        PutPoint(&r, 8);
        Put32(&r, 12, FreshId(), Field::kId);
        Put32(&r, 16, Roll(2) ? Pick(true, kKindBuilding) : kNoThing, Field::kId);
        // The container is either an own colony or none, whether or not a building is named.
        Put32(&r, 20, Roll(2) ? Pick(true, kKindColony) : kNoThing, Field::kContainer);
        return r;
      }
      case 3: {  // a unit's state
        Record r = Start(kCmdUnitState);
        const ThingId unit = Pick(true, kKindUnit);
        Put32(&r, 4, unit, Field::kId);
        PutPoint(&r, 8);
        PutPoint(&r, 12);
        const ThingId holders[] = {kNoThing, Pick(true, kKindColony), Pick(true, kKindUnit)};
        Put32(&r, 16, holders[Roll(3)], Field::kContainer);
        Put32(&r, 20, int32_t(Roll(100)), Field::kValue32);
        r[24] = uint8_t(Roll(5));
        // The kUnitRemove bit is cleared, so a well-formed state never carries it. Only a forged
        // byte can set it.
        r[25] = uint8_t(Roll(256) & ~kUnitRemove);
        r[29] = uint8_t(Roll(8));
        fields_.push_back({24, Field::kByte});
        fields_.push_back({25, Field::kByte});
        return r;
      }
      case 4: {  // overwrite an own lot
        Record r = Start(kCmdUpdateLot);
        const ThingId lot = Pick(true, kKindLot);
        Thing* t = FindThing(lot);
        Put32(&r, 4, lot, Field::kId);
        Put32(&r, 8, t ? t->container : kNoThing, Field::kContainer);
        PutPoint(&r, 12);
        r[16] = uint8_t(kIssuer);
        fields_.push_back({16, Field::kByte});
        for (int32_t c = 0; c < kCommodityCount; ++c) Put16(&r, 17 + 2 * c, int32_t(Roll(400)), Field::kAmount16);
        return r;
      }
      case 5: {  // create a lot
        Record r = Start(kCmdCreateLot);
        Put32(&r, 4, FreshId(), Field::kId);
        Put32(&r, 8, Roll(2) ? Pick(true, kKindUnit) : Pick(true, kKindColony), Field::kContainer);
        PutPoint(&r, 12);
        for (int32_t c = 0; c < kCommodityCount; ++c) Put16(&r, 16 + 2 * c, int32_t(Roll(400)), Field::kAmount16);
        return r;
      }
      case 6: {  // upgrade or demolish a building
        const bool upgrade = Roll(2) != 0;
        Record r = Start(upgrade ? kCmdUpgradeBuilding : kCmdDemolishBuilding);
        const ThingId b = Pick(true, kKindBuilding);
        Put32(&r, 4, b, Field::kId);
        if (upgrade) {
          Thing* t = FindThing(b);
          // The upgrade asks for one level above the building's present level, or 1 when the pick
          // found none.
          r[8] = uint8_t(t ? t->GetLevel() + 1 : 1);
          fields_.push_back({8, Field::kByte});
        }
        return r;
      }
      case 7: {  // abandon, export, automatic
        const uint8_t kinds[] = {kCmdAbandonColony, kCmdSetColonyExport, kCmdSetColonyAutomatic};
        Record r = Start(kinds[Roll(3)]);
        Put32(&r, 4, Pick(true, kKindColony), Field::kId);
        // Only kinds whose records are longer than 8 bytes get the flag byte at offset 8.
        if (r.size() > 8) r[8] = uint8_t(Roll(2));
        return r;
      }
      case 8: {  // renames and ship attributes
        const bool attributes = Roll(2) != 0;
        Record r = Start(attributes ? kCmdShipAttributes : kCmdRenameUnit);
        Put32(&r, 4, Pick(true, kKindUnit), Field::kId);
        if (attributes) {
          Put16(&r, 8, int32_t(Roll(20)), Field::kAmount16);
          for (int32_t i = 0; i < 4; ++i) r[10 + i] = uint8_t(Roll(6));
        } else {
          std::memcpy(r.data() + 8, "Renamed", 7);
        }
        return r;
      }
      case 9: {  // training settings
        Record r = Start(kCmdTrainingSettings);
        Put32(&r, 4, Pick(true, kKindBuilding), Field::kId);
        for (int32_t i = 8; i < int32_t(r.size()); ++i) r[size_t(i)] = uint8_t(Roll(3));
        return r;
      }
      case 10: {  // build a ship
        Record r = Start(kCmdBuildShip);
        std::memcpy(r.data() + 4, "Forged", 6);
        Put16(&r, 34, 1, Field::kAmount16);
        PutPoint(&r, 36);
        Put32(&r, 40, FreshId(), Field::kId);
        Put32(&r, 44, Roll(2) ? Pick(true, kKindBuilding) : kNoThing, Field::kId);
        Put32(&r, 48, kNoThing, Field::kContainer);
        Put32(&r, 52, int32_t(Roll(5)), Field::kValue32);
        return r;
      }
      case 11: {  // the seat's own values
        const uint8_t kinds[] = {kCmdSetIdCounter, kCmdSetTurnTime, kCmdSetMapView,
                                 kCmdSetContractState, kCmdExplore};
        const uint8_t kind = kinds[Roll(5)];
        Record r = Start(kind);
        if (kind == kCmdExplore) {
          r[4] = uint8_t(Roll(256));
          r[5] = uint8_t(Roll(256));
        } else {
          // A well-formed id counter record resends the present counter. Only a forgery moves it
          // to another value.
          Put32(&r, 4, kind == kCmdSetIdCounter ? GetIdCounter(kIssuer) : int32_t(Roll(50)), Field::kValue32);
        }
        return r;
      }
      case 12: {  // names, advice, control type
        const uint8_t kinds[] = {kCmdPlayerName, kCmdAdviceFlags, kCmdControlType};
        Record r = Start(kinds[Roll(3)]);
        for (size_t i = 4; i < r.size(); ++i) r[i] = uint8_t('a' + Roll(26));
        // Control type's value is overwritten with 1 and recorded, so it can be forged like any
        // other value.
        if (r[0] == kCmdControlType) Put32(&r, 4, 1, Field::kValue32);
        return r;
      }
      // Half the time the container is another seat's unit, which aims the record at boarding a
      // foreign ship or wagon.
      default: {  // a unit state that puts a unit into a ship, the forger's favourite
        Record r = Start(kCmdUnitState);
        Put32(&r, 4, Pick(true, kKindUnit), Field::kId);
        PutPoint(&r, 8);
        PutPoint(&r, 12);
        Put32(&r, 16, Pick(Roll(2) != 0, kKindUnit), Field::kContainer);
        return r;
      }
    }
  }

  // One field of a well-formed record changed to a value no normal game sends.
  void Forge(Record* r, const FieldAt& f) {
    uint8_t* at = r->data() + f.offset;
    switch (f.what) {
      case Field::kId:
      case Field::kContainer: {
        // The record's own subject is read from offset 4, where these records carry the id they
        // act on. Naming it again as a container makes the thing hold itself.
        const ThingId self = GetLeS32(r->data() + 4);
        // The choices cover: no thing; another seat's thing, colony or unit; an own thing; ids in
        // seat 0's and seat 2's ranges that were never built; an id of seat 3; the largest id; and
        // a random one.
        std::vector<ThingId> choices = {kNoThing,
                                        Pick(false, 0),
                                        Pick(true, 0),
                                        Pick(false, kKindColony),
                                        Pick(false, kKindUnit),
                                        self,
                                        (0 << 24) + 5000 + int32_t(Roll(100)),
                                        (2 << 24) + 5000 + int32_t(Roll(100)),
                                        (3 << 24) + 1,
                                        INT32_MAX,
                                        int32_t(random_())};
        // A unit's cargo or passenger as its container: a loop.
        for (int32_t i = 0; i < GetThingCount(); ++i)
          if (ThingListAt(i).thing->container == self) choices.push_back(ThingListAt(i).id);
        PutLe32(at, uint32_t(choices[Roll(uint32_t(choices.size()))]));
        break;
      }
      case Field::kAmount16: {
        // The values are the edges of a 16-bit field: zero, one, the largest and smallest signed
        // halves, all ones, and a random value.
        const uint16_t values[] = {0, 1, 0x7fff, 0x8000, 0xffff, uint16_t(random_())};
        PutLe16(at, values[Roll(6)]);
        break;
      }
      case Field::kValue32: {
        // 0xffffff and 0x1000000 sit on either side of the largest value that fits in the 24 bits
        // below an id's seat byte.
        const int32_t values[] = {INT32_MIN, -1, 0, 0xffffff, 0x1000000, INT32_MAX};
        PutLe32(at, uint32_t(values[Roll(6)]));
        break;
      }
      case Field::kByte:
        *at = uint8_t(random_());
        break;
      case Field::kPoint: {
        // Points take the extremes of a 16-bit coordinate, including 0x8000 and 0xffff, which read
        // as negative if signed.
        const uint16_t values[] = {0, 0x7fff, 0x8000, 0xffff};
        PutLe16(at, values[Roll(4)]);
        break;
      }
    }
  }

  std::mt19937 random_;
  // fields_ holds the forgeable fields of the last record built, in the order they were written.
  std::vector<FieldAt> fields_;
  // fresh_ only grows, so no two FreshId calls in one forger give the same id.
  uint32_t fresh_ = 0;
};

// Kinds whose handlers act although the block validator refuses them: a ship's rename renames
// only the sender's own ship.
bool ActsThoughRefused(uint8_t kind) { return kind == kCmdRenameShip; }

// Each seed sends 5000 records. The queued ones run as a turn every 40 records, and every 16th
// accepted record is watched for an immediate change.
TEST_F(ForeignRecordsTest, TheModelHoldsTogetherUnderRandomAndForgedRecords) {
  constexpr int32_t kRecordsPerSeed = 5000;
  constexpr int32_t kRecordsPerTurn = 40;
  constexpr int32_t kWatchEvery = 16;
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Every seed starts from the same three seats.
    for (int32_t i = GetThingCount() - 1; i >= 0; --i) {
      Thing* t = ThingListAt(i).thing;
      UnregisterThing(ThingListAt(i).id);
      DestroyThingObject(t, kDestroyFreeSlot);
    }
    ResetThingStore();
    ClearCommandQueue();
    ClearMap();
    for (int32_t seat = 0; seat < kSeats; ++seat) seats_[seat] = BuildSeat(seat);
    ASSERT_EQ(Broken(), "");
    // The snapshot of seats 0 and 2 is taken once. No record or turn of this seed may change it.
    const std::string others = Others();

    RecordForger forger(seed);
    std::vector<Record> turn;
    // How much the records did, so the run is known to reach the handlers' acting paths.
    int32_t refusedInBlocks = 0, acted = 0;
    const int32_t startCount = GetThingCount();
    for (int32_t n = 0; n < kRecordsPerSeed; ++n) {
      Record r = forger.Next();
      // The validator judges the record as a block sent by the issuer. Refused records of a known
      // kind are not queued. Instead both handler phases run directly, and nothing anywhere, the
      // issuer's things included, may change.
      const int32_t verdict =
          ValidateCommandBlock(r.data(), int32_t(r.size()), kIssuer, nullptr, 0);
      // Kinds at or above kCommandKindCount have no handler row, so they take the queueing path.
      if (verdict != kBlockValid && r[0] < kCommandKindCount && !ActsThoughRefused(r[0])) {
        // What the validator refuses, the handlers refuse on their own.
        const std::string before = Others(true);
        RunCommandHandler(kPhaseApply, r.data());
        RunCommandHandler(kPhaseTurnUpdate, r.data());
        ASSERT_EQ(Others(true), before) << "refused in a block but acted on: " << Hex(r);
        ++refusedInBlocks;
      } else {
        // A sample of the accepted records is watched for acting at once.
        const bool watched = n % kWatchEvery == 0;
        const std::string before = watched ? Others(true) : std::string();
        // Queueing runs the handler's first phase on the copy at once, so a watched record can
        // show a change before the turn runs.
        QueueCommand(r.data());
        if (watched && Others(true) != before) ++acted;
        turn.push_back(r);
      }
      std::string broken = Broken();
      // Invariants and the other seats are checked after every single record, so a failure names
      // the record that caused it.
      ASSERT_EQ(broken, "") << "after record " << n << ": " << Hex(r);
      ASSERT_EQ(Others(), others) << "another seat changed by: " << Hex(r);
      // A turn runs when 40 records are waiting or the seed's last record is reached, so no queued
      // record is left unrun.
      if (turn.size() == size_t(kRecordsPerTurn) || n + 1 == kRecordsPerSeed) {
        RunCommands(kPhaseTurnUpdate);
        ClearCommandQueue();
        broken = Broken();
        std::string records;
        for (const Record& t : turn) records += Hex(t) + "\n";
        ASSERT_EQ(broken, "") << "after the turn update of:\n" << records;
        ASSERT_EQ(Others(), others) << "another seat changed by the turn update of:\n"
                                    << records;
        turn.clear();
      }
    }
    // The floors prove that the stream reached both paths. More than 250 records were refused in
    // blocks and checked, and more than 31 watched records acted at once. The thing count grew, so
    // some creations succeeded.
    EXPECT_GT(refusedInBlocks, kRecordsPerSeed / 20);
    EXPECT_GT(acted, kRecordsPerSeed / kWatchEvery / 10);
    EXPECT_GT(GetThingCount(), startCount) << "records created things";
  }
}
}  // namespace

namespace {
// One forged record each: the handler's answer, and a model left exactly as it was.
TEST_F(ForeignRecordsTest, ForgeriesAreRefusedAndChangeNothing) {
  const SeatThings& me = seats_[kIssuer];
  const SeatThings& other = seats_[2];
  const ThingId fresh = IdOf(kIssuer, 2000);
  // A lot of seat 1 with every field as its issuer would send it.
  auto createLot = [&](ThingId id, ThingId container) {
    Record r(kCmdCreateLotSize, 0);
    SetCommandHeader(r.data(), kCmdCreateLot, kIssuer);
    PutLe32(r.data() + 4, uint32_t(id));
    PutLe32(r.data() + 8, uint32_t(container));
    PutLe16(r.data() + 12, 640);
    PutLe16(r.data() + 14, 640);
    PutLe16(r.data() + 16, 5);
    return r;
  };
  // The header player and the owner byte are separate arguments, so either can be forged alone.
  auto updateLot = [&](int32_t player, ThingId lot, ThingId container, int32_t owner) {
    Record r(kCmdUpdateLotSize, 0);
    SetCommandHeader(r.data(), kCmdUpdateLot, player);
    PutLe32(r.data() + 4, uint32_t(lot));
    PutLe32(r.data() + 8, uint32_t(container));
    r[16] = uint8_t(owner);
    return r;
  };
  // x defaults to 640, and the waypoint byte sits at 24. The defaults give a record that changes
  // only the container.
  auto unitState = [&](ThingId unit, ThingId container, int32_t x = 640, int32_t waypoint = 0) {
    Record r(kUnitStateSize, 0);
    SetCommandHeader(r.data(), kCmdUnitState, kIssuer);
    PutLe32(r.data() + 4, uint32_t(unit));
    PutLe16(r.data() + 8, uint16_t(x));
    PutLe16(r.data() + 10, 640);
    PutLe32(r.data() + 16, uint32_t(container));
    r[24] = uint8_t(waypoint);
    return r;
  };
  auto buildUnit = [&](ThingId id, ThingId building, ThingId container) {
    Record r(kBuildUnitSize, 0);
    SetCommandHeader(r.data(), kCmdBuildUnit, kIssuer);
    PutLe16(r.data() + 4, kClassInfantry);
    PutLe16(r.data() + 8, 640);
    PutLe16(r.data() + 10, 640);
    PutLe32(r.data() + 12, uint32_t(id));
    PutLe32(r.data() + 16, uint32_t(building));
    PutLe32(r.data() + 20, uint32_t(container));
    return r;
  };
  auto buildShip = [&](ThingId id) {
    Record r(kBuildShipSize, 0);
    SetCommandHeader(r.data(), kCmdBuildShip, kIssuer);
    PutLe16(r.data() + 34, 1);
    PutLe32(r.data() + 40, uint32_t(id));
    PutLe32(r.data() + 44, uint32_t(kNoThing));
    PutLe32(r.data() + 48, uint32_t(kNoThing));
    return r;
  };
  auto found = [&](ThingId colony, ThingId store, ThingId unit) {
    Record r(kFoundColonySize, 0);
    SetCommandHeader(r.data(), kCmdFoundColony, kIssuer);
    PutLe32(r.data() + kFoundColonyOffset, uint32_t(colony));
    PutLe32(r.data() + kFoundStoreOffset, uint32_t(store));
    PutLe32(r.data() + kFoundUnitOffset, uint32_t(unit));
    PutLe16(r.data() + kFoundXOffset, uint16_t(Cell(kSite)));
    PutLe16(r.data() + kFoundYOffset, uint16_t(Cell(kSite)));
    return r;
  };
  auto place = [&](ThingId colony, ThingId id, int32_t type) {
    Record r(kPlaceBuildingSize, 0);
    SetCommandHeader(r.data(), kCmdPlaceBuilding, kIssuer);
    PutLe32(r.data() + kPlaceColonyOffset, uint32_t(colony));
    PutLe16(r.data() + kPlaceTypeOffset, uint16_t(type));
    PutLe32(r.data() + kPlaceIdOffset, uint32_t(id));
    PutLe16(r.data() + kPlaceXOffset, uint16_t(Cell(92)));
    PutLe16(r.data() + kPlaceYOffset, uint16_t(Cell(62)));
    return r;
  };
  auto value = [&](uint8_t kind, int32_t v) {
    Record r(size_t(GetCommandKindEntry(kind)->size), 0);
    SetCommandHeader(r.data(), kind, kIssuer);
    PutLe32(r.data() + 4, uint32_t(v));
    return r;
  };
  auto onThing = [&](uint8_t kind, ThingId id, uint8_t byte = 0) {
    Record r(size_t(GetCommandKindEntry(kind)->size), 0);
    SetCommandHeader(r.data(), kind, kIssuer);
    PutLe32(r.data() + 4, uint32_t(id));
    if (r.size() > 8) r[8] = byte;
    return r;
  };

  struct Case {
    const char* what;
    Record record;
    int32_t phase;
    int32_t result;
  };
  // Every case expects -1 except the last, which returns 0 yet must still leave the model exactly
  // as it was.
  const Case cases[] = {
      {"a lot under the id -1", createLot(kNoThing, me.wagon), kPhaseTurnUpdate, -1},
      {"a colony under the id -1", found(kNoThing, fresh, kNoThing), kPhaseApply, -1},
      {"a new store under the id -1", found(fresh, kNoThing, kNoThing), kPhaseApply, -1},
      {"a building under the id -1", place(me.colony, kNoThing, kFarm), kPhaseApply, -1},
      {"a unit under the id -1", buildUnit(kNoThing, kNoThing, kNoThing), kPhaseTurnUpdate, -1},
      {"a ship under the id -1", buildShip(kNoThing), kPhaseTurnUpdate, -1},
      {"a lot in seat 2's range", createLot(IdOf(2, 2000), me.wagon), kPhaseTurnUpdate, -1},
      {"a lot in seat 0's range", createLot(IdOf(0, 2000), me.wagon), kPhaseTurnUpdate, -1},
      {"a unit in seat 2's range", buildUnit(IdOf(2, 2000), kNoThing, kNoThing),
       kPhaseTurnUpdate, -1},
      {"a ship in seat 6's range", buildShip(IdOf(6, 2000)), kPhaseTurnUpdate, -1},
      {"a colony in seat 2's range", found(IdOf(2, 2000), fresh, kNoThing), kPhaseApply, -1},
      {"a new store in seat 2's range", found(fresh, IdOf(2, 2000), kNoThing), kPhaseApply, -1},
      {"a store the same id as its colony", found(fresh, fresh, kNoThing), kPhaseApply, -1},
      {"a building in seat 2's range", place(me.colony, IdOf(2, 2000), kFarm), kPhaseApply, -1},
      {"a founding unit that does not exist", found(fresh, fresh + 1, IdOf(kIssuer, 999)),
       kPhaseApply, -1},
      {"another seat's colony store as the new store", found(fresh, other.store, me.settler),
       kPhaseApply, -1},
      {"a lot into another seat's wagon", createLot(fresh, other.wagon), kPhaseTurnUpdate, -1},
      {"a lot into a building", createLot(fresh, me.farm), kPhaseTurnUpdate, -1},
      {"a lot into a thing that does not exist", createLot(fresh, IdOf(kIssuer, 999)),
       kPhaseTurnUpdate, -1},
      {"a unit into another seat's colony", buildUnit(fresh, kNoThing, other.colony),
       kPhaseTurnUpdate, -1},
      {"a unit off the map", [&] {
         Record r = buildUnit(fresh, kNoThing, kNoThing);
         PutLe16(r.data() + 8, 0xffff);
         return r;
       }(), kPhaseTurnUpdate, -1},
      {"a unit into another seat's ship", unitState(me.colonySoldier, other.ship), kPhaseApply,
       -1},
      {"a unit into its own passenger", unitState(me.ship, me.shipSoldier), kPhaseApply, -1},
      {"a unit into itself", unitState(me.ship, me.ship), kPhaseApply, -1},
      {"a unit into a building", unitState(me.colonySoldier, me.farm), kPhaseApply, -1},
      {"a unit into a lot", unitState(me.colonySoldier, me.cargo), kPhaseApply, -1},
      {"a unit into a thing that does not exist", unitState(me.ship, IdOf(kIssuer, 999)),
       kPhaseApply, -1},
      {"a unit off the map", unitState(me.ship, kNoThing, -1), kPhaseApply, -1},
      {"a waypoint past the route", unitState(me.ship, kNoThing, 640, 100), kPhaseApply, -1},
      {"another seat's unit", unitState(other.ship, kNoThing), kPhaseApply, -1},
      {"a lot overwritten by another seat", updateLot(kIssuer, other.cargo, other.wagon, kIssuer),
       kPhaseApply, -1},
      {"a lot handed to another owner", updateLot(kIssuer, me.cargo, me.wagon, 2), kPhaseApply,
       -1},
      {"a lot of seat 1 sent as seat 2", updateLot(2, me.cargo, me.wagon, 2), kPhaseApply, -1},
      {"a lot into another seat's colony", updateLot(kIssuer, me.cargo, other.colony, kIssuer),
       kPhaseApply, -1},
      {"a colony's store taken out of it", updateLot(kIssuer, me.store, me.wagon, kIssuer),
       kPhaseApply, -1},
      {"a lot into a lot", updateLot(kIssuer, me.cargo, me.store, kIssuer), kPhaseApply, -1},
      {"an id counter of 2^24", value(kCmdSetIdCounter, 0x1000000), kPhaseApply, -1},
      {"an id counter of 0", value(kCmdSetIdCounter, 0), kPhaseApply, -1},
      {"an id counter of -1", value(kCmdSetIdCounter, -1), kPhaseApply, -1},
      {"a negative turn time", value(kCmdSetTurnTime, -1), kPhaseApply, -1},
      {"a unit moved through the queue", [&] {
         Record r(kMoveUnitSize, 0);
         SetCommandHeader(r.data(), kCmdMoveUnit, kIssuer);
         PutLe32(r.data() + 4, uint32_t(me.wagon));
         PutLe16(r.data() + 8, 100);
         PutLe16(r.data() + 10, 100);
         return r;
       }(), kPhaseApply, -1},
      {"a building in another seat's colony", place(other.colony, fresh, kFarm), kPhaseApply, -1},
      {"another seat's building upgraded", onThing(kCmdUpgradeBuilding, other.farm, 2),
       kPhaseApply, -1},
      {"another seat's building demolished", onThing(kCmdDemolishBuilding, other.farm),
       kPhaseTurnUpdate, -1},
      {"another seat's colony abandoned", onThing(kCmdAbandonColony, other.colony), kPhaseApply,
       -1},
      {"another seat's export flag", onThing(kCmdSetColonyExport, other.colony, 1), kPhaseApply,
       -1},
      {"another seat's automatic flag", onThing(kCmdSetColonyAutomatic, other.colony, 1),
       kPhaseApply, -1},
      {"another seat's training settings", onThing(kCmdTrainingSettings, other.training, 1),
       kPhaseApply, -1},
      {"a settler released that never founded", found(me.colony, fresh, me.settler),
       kPhaseTurnUpdate, 0},
  };
  for (const Case& c : cases) {
    // The fixture's snapshot plus every seat's things and state form the baseline. The handler
    // runs on a copy, so its writes never touch the case's own record.
    const std::string before = Snapshot() + Others(true);
    std::vector<uint8_t> copy = c.record;
    EXPECT_EQ(RunCommandHandler(c.phase, copy.data()), c.result) << c.what;
    EXPECT_EQ(Snapshot() + Others(true), before) << c.what;
  }
}

// The refused -1 leaves no entry behind: the next thing gets a slot and an entry of its own.
TEST_F(ForeignRecordsTest, ARefusedIdLeavesNoEntryBehind) {
  // A create under the id -1 must add neither a list entry nor a used slot. The next valid create
  // then adds exactly one of each, and the invariants hold.
  const int32_t count = GetThingCount();
  const int32_t slots = CountThingSlotsInUse();
  Record bad(kCmdCreateLotSize, 0);
  SetCommandHeader(bad.data(), kCmdCreateLot, kIssuer);
  PutLe32(bad.data() + 4, uint32_t(kNoThing));
  PutLe32(bad.data() + 8, uint32_t(kNoThing));
  EXPECT_EQ(OnCreateLot(kPhaseTurnUpdate, bad.data()), -1);
  EXPECT_EQ(GetThingCount(), count);
  EXPECT_EQ(CountThingSlotsInUse(), slots);

  Record good = bad;
  PutLe32(good.data() + 4, uint32_t(IdOf(kIssuer, 3000)));
  EXPECT_EQ(OnCreateLot(kPhaseTurnUpdate, good.data()), 0);
  EXPECT_EQ(GetThingCount(), count + 1);
  EXPECT_EQ(CountThingSlotsInUse(), slots + 1);
  EXPECT_EQ(Broken(), "");
}

// The edges of the ranges a record may use: each is accepted exactly up to its limit.
TEST_F(ForeignRecordsTest, RangesAreAcceptedUpToTheirLimits) {
  // 0xffffff is the largest counter accepted, and the next id it yields is still in seat 1's
  // range. The lower edge is 1, and the previous test refuses 0, -1 and 0x1000000.
  const SeatThings& me = seats_[kIssuer];
  uint8_t counter[kSetIdCounterSize] = {};
  SetCommandHeader(counter, kCmdSetIdCounter, kIssuer);
  PutLe32(counter + 4, 0xffffff);
  EXPECT_EQ(OnSetIdCounter(kPhaseApply, counter), 0);
  EXPECT_EQ(NewThingId(kIssuer), IdOf(kIssuer, 0xffffff)) << "still seat 1's range";
  PutLe32(counter + 4, 1);
  EXPECT_EQ(OnSetIdCounter(kPhaseApply, counter), 0);
  EXPECT_EQ(GetIdCounter(kIssuer), 1);

  uint8_t time[kSetTurnTimeSize] = {};
  SetCommandHeader(time, kCmdSetTurnTime, kIssuer);
  EXPECT_EQ(OnSetTurnTime(kPhaseApply, time), 0);
  // A turn time of 0 is accepted, while -1 was refused.
  EXPECT_EQ(GetSeatTurnSeconds(kIssuer), 0);

  // A waypoint of 99, the last point of a route, and the map's last world unit.
  uint8_t state[kUnitStateSize] = {};
  SetCommandHeader(state, kCmdUnitState, kIssuer);
  PutLe32(state + 4, uint32_t(me.wagon));
  // x of 32767 is the largest non-negative 16-bit coordinate, where the previous test refused -1.
  PutLe16(state + 8, 32767);
  PutLe16(state + 10, 0);
  PutLe32(state + 16, uint32_t(kNoThing));
  // Waypoint 99 is accepted, while 100 was refused as past the route.
  state[24] = 99;
  EXPECT_EQ(OnUnitState(kPhaseApply, state), 0);
  EXPECT_EQ(FindUnit(me.wagon)->waypoint, 99);

  // A unit already in another seat's colony keeps it as its container.
  Unit* guest = FindUnit(me.shipSoldier);
  // The soldier is placed in seat 2's colony before the record. A state that names the container
  // the unit already has is accepted, though moving in from elsewhere is refused.
  guest->SetContainer(seats_[2].colony);
  PutLe32(state + 4, uint32_t(me.shipSoldier));
  PutLe32(state + 16, uint32_t(seats_[2].colony));
  state[24] = 0;
  EXPECT_EQ(OnUnitState(kPhaseApply, state), 0);
  EXPECT_EQ(guest->container, seats_[2].colony);
}

// A building whose costs exactly empty the store is placed; one unit of gold more is refused.
TEST_F(ForeignRecordsTest, APaymentThatExactlyEmptiesTheStoreIsAccepted) {
  const SeatThings& me = seats_[kIssuer];
  CommodityLot* store = dynamic_cast<CommodityLot*>(FindThing(me.store));
  ASSERT_NE(store, nullptr);
  // The farm costs 60 gold and 30 wood. The store is first given exactly that, less one gold, so
  // 59 gold is refused and no building is registered. With the gold restored, the handler returns
  // the new id and the store ends at all zeros.
  const int32_t farmCost[kCommodityCount] = {60, 0, 0, 30, 0};
  for (int32_t c = 0; c < kCommodityCount; ++c) store->amount[c] = farmCost[c];
  store->amount[kGold] -= 1;
  uint8_t record[kPlaceBuildingSize] = {};
  SetCommandHeader(record, kCmdPlaceBuilding, kIssuer);
  PutLe32(record + kPlaceColonyOffset, uint32_t(me.colony));
  PutLe16(record + kPlaceTypeOffset, uint16_t(kFarm));
  PutLe32(record + kPlaceIdOffset, uint32_t(IdOf(kIssuer, 3000)));
  PutLe16(record + kPlaceXOffset, uint16_t(Cell(92)));
  PutLe16(record + kPlaceYOffset, uint16_t(Cell(62)));
  EXPECT_EQ(OnPlaceBuilding(kPhaseApply, record), -1);
  EXPECT_EQ(FindThing(IdOf(kIssuer, 3000)), nullptr);
  store->amount[kGold] += 1;
  EXPECT_EQ(OnPlaceBuilding(kPhaseApply, record), IdOf(kIssuer, 3000));
  EXPECT_EQ(Amounts(store), (std::vector<int32_t>{0, 0, 0, 0, 0}));
}

// Abandoning a colony founded this turn lets out every lot it held besides its store.
TEST_F(ForeignRecordsTest, AbandoningLetsOutTheLotsInTheColony) {
  const SeatThings& me = seats_[kIssuer];
  Unit* settler = FindUnit(me.settler);
  settler->x = Cell(kSite) << 16;
  settler->y = Cell(kSite) << 16;
  // Every cell within kSeenRadius of the site is marked seen by seat 1 before the settler founds
  // there.
  for (int32_t dy = -kSeenRadius; dy <= kSeenRadius; ++dy)
    for (int32_t dx = -kSeenRadius; dx <= kSeenRadius; ++dx) SetCellSeen(kIssuer, kSite + dx, kSite + dy);
  const ThingId colonyId = Found(kIssuer, me.settler, "Brief");
  ASSERT_NE(colonyId, kNoThing);
  CommodityLot* dropped = AddCargo(IdOf(kIssuer, 3000), settler, {1, 2, 3, 4, 5});
  // The lot is moved from the settler into the new colony, so the colony holds a lot besides its
  // store.
  dropped->SetContainer(colonyId);
  // Abandoning must remove the colony and leave the dropped lot with no container. Pointing at a
  // destroyed holder would fail Broken.
  ASSERT_EQ(IssueAbandonColony(kPhaseTurnUpdate, nullptr, kIssuer, colonyId), kAbandonDone);
  EXPECT_EQ(FindThing(colonyId), nullptr);
  EXPECT_EQ(dropped->container, kNoThing);
  EXPECT_EQ(Broken(), "");
}
}  // namespace
