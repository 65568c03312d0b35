// A turn of attacks of both kinds, replayed from a saved game by a fresh process and saved
// again: the saved file must be the same, byte for byte, whatever the language of the machine
// and the build. The golden changes only with a deliberate change of the combat rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ai/ai_state.h"
#include "engine/crc32.h"
#include "engine/datalib.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "flow/game_file.h"
#include "flow/scenario_record.h"
#include "model/model_state.h"
#include "model/trade_offers.h"
#include "rules/battle_setup.h"
#include "rules/combat.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "rules/turn_update.h"
#include "tests/flow/new_game_tables.h"
#include "tests/model/founding_fixture.h"
#include "tests/rules/saved_game_fixture.h"

namespace {
class BattleGolden : public SavedGameTest {
 protected:
  static constexpr uint32_t kBattleCrc = 2955618369;

  ScratchDir scratch_;

  static void ClearTables() { SavedGameTest::ClearTables("Skirmish", 30); }
  Unit* Troop(int32_t owner, int32_t n, int32_t cls, int32_t level, int32_t cellX, int32_t cellY,
              ThingId container = kNoThing) {
    Unit* u = AddUnitOf(IdOf(owner, n), cls, level, Cell(cellX), Cell(cellY), container, owner);
    u->movesLeft = 40;
    return u;
  }

  // The game before the turn: leaders, troops, ships with passengers, a defended colony with
  // militia and ships, a village, and a colony the mother country occupies.
  void BuildGame() {
    ClearTables();
    LiveSettings() = GameSettings{};
    LiveSettings().gameType = 4;
    LiveSettings().movement = 1;
    LiveSettings().difficulty = 3;
    SetVersion(kSaveVersion);
    SetSaveSerial(0x0badbeef);
    SetTurnCounter(30);
    SeedRandom(&gMainRandom, 424242);
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 200 + seat);
    for (int32_t dy = -kSeenRadius; dy <= kSeenRadius; ++dy)
      for (int32_t dx = -kSeenRadius; dx <= kSeenRadius; ++dx)
        for (int32_t seat : {0, 1, 2}) SetCellSeen(seat, kSite + dx, kSite + dy);
    for (int32_t i = 0; i < 7; ++i) {
      GetPlayerEconomy(0)->skillLevel[i] = uint8_t(i % 3);
      GetPlayerEconomy(1)->skillLevel[i] = uint8_t(1 + i % 2);
    }
    AddPlayerFeature(2, kFeatureNativeFederation, 10);

    Unit* leader = Troop(0, 1, kClassLeader, 3, kSite, kSite);
    std::strcpy(leader->name, "Edric Hale");
    Troop(0, 2, kClassInfantry, 2, kSite, kSite, leader->GetId());
    Troop(0, 3, kClassCavalry, 1, kSite, kSite, leader->GetId());
    Troop(0, 4, kClassInfantry, 1, kSite + 2, kSite);
    Ship* ship = AddShip(IdOf(0, 5), 2, Cell(kSite + 8), Cell(kSite), 0);
    std::strcpy(ship->name, "Grey Gull");
    ship->attributes[0] = 3;
    ship->attributes[3] = 2;
    ship->movesLeft = 2000;
    Troop(0, 6, kClassInfantry, 2, kSite + 8, kSite, ship->GetId());
    Troop(0, 7, kClassArtillery, 1, kSite + 8, kSite, ship->GetId());
    Troop(0, 8, kClassInfantry, 1, kSite - 15, kSite);  // far from everything
    Colony* held = AddStandingColony(IdOf(0, 20), 0, kSite - 6, kSite + 6, 1, {100, 0, 0, 50, 20});
    std::strcpy(held->name, "Lowmarsh");
    held->colonyFlags = kColonyRaided;
    Troop(0, 9, kClassCavalry, 2, kSite - 5, kSite + 5);

    Unit* rivalLeader = Troop(1, 1, kClassLeader, 2, kSite + 1, kSite);
    std::strcpy(rivalLeader->name, "Oswin Marr");
    Troop(1, 2, kClassCavalry, 2, kSite + 1, kSite, rivalLeader->GetId());
    Troop(1, 3, kClassInfantry, 1, kSite + 3, kSite);
    Colony* fort = AddStandingColony(IdOf(1, 20), 1, kSite + 10, kSite, 2, {400, 30, 20, 90, 60});
    std::strcpy(fort->name, "Eastwatch");
    fort->defence[0] = 3;
    fort->defence[1] = 1;
    fort->defence[3] = 12;
    Ship* guard = AddShip(IdOf(1, 5), 1, Cell(kSite + 10), Cell(kSite), 1);
    std::strcpy(guard->name, "Tern");
    guard->SetContainer(fort->GetId());
    guard->attributes[0] = 2;
    Troop(1, 6, kClassInfantry, 3, kSite + 10, kSite, guard->GetId());
    for (int32_t n = 7; n < 12; ++n) Troop(1, n, kClassInfantry + n % 3, 1 + n % 3, kSite + 10, kSite, fort->GetId());

    Village* v = Add<Village>(kKindColony, IdOf(6, 1), kNativeOwner, Cell(kSite + 12), Cell(kSite + 4));
    std::strcpy(v->name, "Reedmoor");
    v->storeId = IdOf(6, 2);
    Add<CommodityLot>(kKindLot, IdOf(6, 2), kNativeOwner, Cell(kSite + 12), Cell(kSite + 4), v->GetId());
    v->fullWarriors = 30;
    v->warriorsA = 20;
    v->warriorsB = 10;
    v->attitude[0] = 150;
    v->attitude[1] = 40;
    v->attitude[2] = 130;
    Troop(2, 1, kClassInfantry, 2, kSite + 12, kSite + 6);
  }

  // Seat 0 and the natives issue their attacks; every machine rebuilds the game from its file,
  // replays the queue, sets the battles up and saves. Returns the saved file's CRC-32.
  uint32_t PlayAndSave(int32_t language) {
    UseGameStrings(language);
    BuildGame();
    EXPECT_EQ(Save("before.gu5"), 0);
    struct Order {
      int32_t seat, kind, attacker, target;
    };
    const Order orders[] = {
        {0, 2, IdOf(0, 1), IdOf(1, 1)},    // a leader duel
        {0, 2, IdOf(0, 4), IdOf(1, 3)},    // troops against troops
        {0, 2, IdOf(0, 6), IdOf(1, 20)},   // an assault from a ship: its outermost attacks
        {0, 2, IdOf(0, 8), IdOf(1, 3)},    // out of range by the time it runs
        {0, 2, IdOf(0, 9), IdOf(0, 20)},   // liberating its own occupied colony
        {1, 2, IdOf(6, 1), IdOf(1, 20)},   // the natives' war party, under the attacked seat
        {2, 1, IdOf(2, 1), IdOf(6, 1)},    // federating the village
    };
    for (const Order& o : orders) IssueAttack(nullptr, kPhaseTurnUpdate, nullptr, o.seat, o.kind, o.attacker, o.target);
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    const std::vector<uint8_t> turn(buffer, buffer + *used);

    ClearTables();
    EXPECT_EQ(Load("before.gu5"), 0);
    GetCommandBuffer(&buffer, &used);
    std::memcpy(buffer, turn.data(), turn.size());
    *used = int32_t(turn.size());
    RunCommands(kPhaseApply);
    RunCommands(kPhaseTurnUpdate);
    int32_t pending = 0;
    for (int32_t i = 0; i < kBattleSlots; ++i) {
      if (GetBattleState(i) != kBattlePending) continue;
      ++pending;
      BattleRecord b{};
      EXPECT_TRUE(UnpackBattle(GetBattleRecord(i), &b));
      SetupBattle(b);
      PackBattle(b, GetBattleRecord(i));
    }
    EXPECT_EQ(pending, 5);
    EXPECT_EQ(Save("after.gu5"), 0);
    return Crc32File("after.gu5");
  }
};

TEST_F(BattleGolden, EnglishMachineSavesTheRecordedGame) {
  const uint32_t crc = PlayAndSave(kLanguageEnglish);
  EXPECT_EQ(crc, kBattleCrc) << crc;
}
TEST_F(BattleGolden, FrenchMachineSavesTheRecordedGame) {
  EXPECT_EQ(PlayAndSave(kLanguageFrench), kBattleCrc);
}
TEST_F(BattleGolden, GermanMachineSavesTheRecordedGame) {
  EXPECT_EQ(PlayAndSave(kLanguageGerman), kBattleCrc);
}
}  // namespace
