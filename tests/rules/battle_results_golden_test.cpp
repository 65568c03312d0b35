// A turn's fought and cancelled battles, as the tactical battle leaves them in the saved game,
// applied in table order by a fresh process and saved again: the saved file must be the same,
// byte for byte, whatever the language of the machine. The golden changes only with a
// deliberate change of the battle results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "flow/game_file.h"
#include "model/model_state.h"
#include "rules/battle_records.h"
#include "rules/battle_results.h"
#include "rules/diplomacy.h"
#include "rules/shipments.h"
#include "rules/turn_update.h"
#include "tests/flow/new_game_tables.h"
#include "tests/model/founding_fixture.h"
#include "tests/rules/saved_game_fixture.h"
#include "tests/support/posted_messages.h"

namespace {
class BattleResultsGolden : public SavedGameTest {
 protected:
  static constexpr uint32_t kResultsCrc = 4189491849u;

  ScratchDir scratch_;
  std::vector<uint32_t> statuses_;  // of the records in slot order

  static void ClearTables() { SavedGameTest::ClearTables("Aftermath", 40); }
  Unit* Troop(int32_t owner, int32_t n, int32_t cls, int32_t level, int32_t cellX, int32_t cellY,
              ThingId container = kNoThing) {
    Unit* u = AddUnitOf(IdOf(owner, n), cls, level, Cell(cellX), Cell(cellY), container, owner);
    u->unitFlags = kUnitEngaged;
    return u;
  }
  static ArmyEntry E(ThingId id, int32_t cls, int32_t strength, int32_t damage) {
    return {id, uint8_t(cls), int8_t(strength), int8_t(damage)};
  }
  static void Side(BattleSide& s, int32_t player, ThingId thing, const char* name,
                   std::initializer_list<ArmyEntry> army, uint8_t flags = 0) {
    s.player = uint8_t(player);
    s.thingId = thing;
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.outcomeFlags = flags;
    for (const ArmyEntry& e : army) {
      s.initialStrength += e.strength;
      s.army[s.armyCount++] = e;
    }
  }
  void Fought(uint32_t status, int32_t kind, uint16_t turns, BattleRecord& r) {
    statuses_.push_back(status);
    r.status = int32_t(status);
    r.a.attackKind = uint8_t(kind);
    r.battleTurns = turns;
    AddBattle(r);
  }

  // The world after the turn's battles were fought, with their records as the tactical
  // battle wrote them back.
  void BuildGame() {
    ClearTables();
    LiveSettings() = GameSettings{};
    LiveSettings().gameType = 4;
    LiveSettings().movement = 1;
    LiveSettings().difficulty = 2;
    SetVersion(kSaveVersion);
    SetSaveSerial(0x0c0ffee0);
    SetTurnCounter(40);
    SeedRandom(&gMainRandom, 515151);
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 300 + seat);
    AddPlayerFeature(2, kFeatureNativeFederation, 10);

    Colony* home = AddStandingColony(IdOf(0, 20), 0, kSite - 10, kSite, 2, {50, 5, 5, 5, 5});
    std::strcpy(home->name, "Westhold");
    Colony* fort = AddStandingColony(IdOf(1, 20), 1, kSite + 10, kSite, 2, {400, 30, 20, 90, 60});
    std::strcpy(fort->name, "Eastwatch");
    AddBuilding(IdOf(1, 23), fort, kDefenceType, 2, Cell(kSite + 11), Cell(kSite));
    AddBuilding(IdOf(1, 24), fort, kCropsType, 3, Cell(kSite + 12), Cell(kSite));
    fort->defence[0] = 3;
    fort->defence[1] = 2;
    Troop(1, 30, kClassInfantry, 1, kSite + 10, kSite, fort->GetId());
    Colony* mill = AddStandingColony(IdOf(1, 40), 1, kSite + 10, kSite + 10, 1, {20, 0, 0, 10, 0});
    std::strcpy(mill->name, "Millbrook");
    Troop(1, 45, kClassInfantry, 2, kSite + 10, kSite + 10, mill->GetId());
    Colony* held = AddStandingColony(IdOf(0, 50), 0, kSite, kSite + 12, 1, {30, 0, 0, 0, 0});
    std::strcpy(held->name, "Lowmarsh");
    held->colonyFlags = kColonyRaided;
    Colony* raided = AddStandingColony(IdOf(1, 60), 1, kSite + 20, kSite + 20, 3, {0, 0, 0, 0, 0});
    std::strcpy(raided->name, "Southgate");
    Ship* guard = AddShip(IdOf(1, 65), 1, Cell(kSite + 20), Cell(kSite + 20), 1);
    guard->SetContainer(raided->GetId());
    std::strcpy(guard->name, "Tern");

    Village* v = Add<Village>(kKindColony, IdOf(6, 1), kNativeOwner, Cell(kSite + 4), Cell(kSite + 14));
    std::strcpy(v->name, "Reedmoor");
    v->storeId = IdOf(6, 2);
    Add<CommodityLot>(kKindLot, IdOf(6, 2), kNativeOwner, Cell(kSite + 4), Cell(kSite + 14), v->GetId());
    v->fullWarriors = 30;
    v->warriorsA = 20;
    v->warriorsB = 10;
    for (uint8_t& a : v->attitude) a = 100;
    v->attitude[0] = 130;
    v->attitude[2] = 90;

    Unit* leader = Troop(0, 1, kClassLeader, 3, kSite + 8, kSite);
    std::strcpy(leader->name, "Edric Hale");
    Unit* inf = Troop(0, 2, kClassInfantry, 2, kSite + 8, kSite, leader->GetId());
    Unit* cav = Troop(0, 3, kClassCavalry, 1, kSite + 8, kSite, leader->GetId());
    Ship* ship = AddShip(IdOf(0, 5), 2, Cell(kSite + 30), Cell(kSite), 0);
    std::strcpy(ship->name, "Grey Gull");
    ship->unitFlags = kUnitEngaged;
    Ship* rivalShip = AddShip(IdOf(1, 5), 1, Cell(kSite + 31), Cell(kSite), 1);
    std::strcpy(rivalShip->name, "Kestrel");
    rivalShip->unitFlags = kUnitEngaged;
    Unit* raider = Troop(0, 7, kClassLeader, 2, kSite + 9, kSite + 10);
    std::strcpy(raider->name, "Ada Voss");
    Unit* freer = Troop(0, 8, kClassLeader, 1, kSite, kSite + 11);
    std::strcpy(freer->name, "Tobin Reed");
    Unit* envoy = Troop(2, 1, kClassLeader, 2, kSite + 4, kSite + 13);
    std::strcpy(envoy->name, "Sela");
    Unit* scout = Troop(0, 9, kClassInfantry, 1, kSite + 1, kSite + 14);

    ClearBattleRecords();
    statuses_.clear();
    BattleRecord r{};
    // A won assault on a defended colony: loot, demolition, razing.
    Side(r.a, 0, leader->GetId(), "Edric Hale",
         {E(leader->GetId(), kClassLeader, 4, 1), E(inf->GetId(), kClassInfantry, 3, 2),
          E(cav->GetId(), kClassCavalry, 2, 2)});
    Side(r.b, 1, fort->GetId(), "Eastwatch",
         {E(-1, kClassInfantry, 1, 1), E(-1, kClassInfantry, 1, 1), E(-1, kClassInfantry, 2, 2),
          E(IdOf(1, 30), kClassInfantry, 2, 2)});
    Fought(kBattleAWon, 2, 14, r);
    // A failed capture of a colony whose defenders kept their ground.
    r = BattleRecord{};
    Side(r.a, 0, raider->GetId(), "Ada Voss", {E(raider->GetId(), kClassLeader, 3, 3)});
    Side(r.b, 1, mill->GetId(), "Millbrook", {E(IdOf(1, 45), kClassInfantry, 3, 1)}, 0);
    Fought(kBattleBWon, 1, 9, r);
    // Ships at sea: the rival's ship sinks.
    r = BattleRecord{};
    Side(r.a, 0, ship->GetId(), "Grey Gull", {E(ship->GetId(), kClassShip, 3, 1)}, 1);
    Side(r.b, 1, rivalShip->GetId(), "Kestrel", {E(rivalShip->GetId(), kClassShip, 2, 2)});
    Fought(kBattleAWon, 2, 4, r);
    // The mother country's raid on a colony of a seat that broke with it.
    r = BattleRecord{};
    Side(r.a, kSideMotherCountry, kNoThing, "", {E(-1, kClassInfantry, 4, 4), E(-1, kClassCavalry, 4, 0)});
    Side(r.b, 1, raided->GetId(), "Southgate", {E(-1, kClassInfantry, 1, 1)});
    Fought(kBattleAWon, 2, 6, r);
    // A liberation of an own occupied colony.
    r = BattleRecord{};
    Side(r.a, 0, freer->GetId(), "Tobin Reed", {E(freer->GetId(), kClassLeader, 2, 1)});
    Side(r.b, kSideMotherCountry, held->GetId(), "Lowmarsh", {E(-1, kClassInfantry, 4, 4)});
    Fought(kBattleAWon, 1, 5, r);
    // A federation: a won capture of the village by the federation seat.
    r = BattleRecord{};
    Side(r.a, 2, envoy->GetId(), "Sela", {E(envoy->GetId(), kClassLeader, 3, 0)});
    Side(r.b, kNativeOwner, v->GetId(), "Reedmoor", {E(-1, kClassInfantry, 2, 2), E(-1, kClassCavalry, 2, 0)});
    Fought(kBattleAWon, 1, 3, r);
    // An undecided assault by a native war party.
    r = BattleRecord{};
    Side(r.a, kNativeOwner, v->GetId(), "Reedmoor", {E(-1, kClassInfantry, 2, 1), E(-1, kClassCavalry, 1, 1)});
    Side(r.b, 0, home->GetId(), "Westhold", {E(-1, kClassArtillery, 2, 1)});
    Fought(kBattleUndecided, 2, 30, r);
    // A cancelled battle.
    r = BattleRecord{};
    Side(r.a, 0, scout->GetId(), "Scout", {});
    Side(r.b, kNativeOwner, v->GetId(), "Reedmoor", {});
    Fought(kBattleCancelled, 2, 0, r);
  }

  uint32_t ApplyAndSave(int32_t language) {
    UseGameStrings(language);
    BuildGame();
    EXPECT_EQ(Save("fought.gu5"), 0);
    ClearTables();
    EXPECT_EQ(Load("fought.gu5"), 0);
    // A loaded record keeps its contents but not its status, which the battle phase holds.
    ClearPostedMessages();
    for (int32_t i = 0; i < int32_t(statuses_.size()); ++i) {
      SetBattleState(i, statuses_[size_t(i)]);
      ApplyBattle(nullptr, i);
    }
    EXPECT_GE(PostedMessages().size(), 15u);
    // What the battles did: the fort razed, the rival ship sunk, a colony occupied and one
    // freed, the village federated.
    EXPECT_EQ(FindThing(IdOf(1, 20)), nullptr);
    EXPECT_EQ(FindThing(IdOf(1, 5)), nullptr);
    auto* raided = static_cast<Colony*>(FindThing(IdOf(1, 60)));
    auto* held = static_cast<Colony*>(FindThing(IdOf(0, 50)));
    auto* village = dynamic_cast<Village*>(FindThing(IdOf(6, 1)));
    EXPECT_TRUE(raided && (raided->colonyFlags & kColonyRaided));
    EXPECT_TRUE(held && !(held->colonyFlags & kColonyRaided) && held->owner == 0);
    EXPECT_TRUE(village && (village->villageFlags & kVillageFederated));
    EXPECT_EQ(Save("applied.gu5"), 0);
    return Crc32File("applied.gu5");
  }
};

TEST_F(BattleResultsGolden, EnglishMachineSavesTheAppliedBattles) {
  const uint32_t crc = ApplyAndSave(kLanguageEnglish);
  EXPECT_EQ(crc, kResultsCrc) << crc;
}
TEST_F(BattleResultsGolden, GermanMachineSavesTheAppliedBattles) {
  EXPECT_EQ(ApplyAndSave(kLanguageGerman), kResultsCrc);
}
}  // namespace
