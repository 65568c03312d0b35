// Applying fought and cancelled battles: reports, captures, razing, loot, militia, liberation
// and the mother country's raids.
#include <gtest/gtest.h>

#include <functional>

#include "dialogs/news_state.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/players.h"
#include "tests/rules/battle_results_fixture.h"

namespace {

using Posts = std::vector<PostedMessage>;

// Runs all four combinations of whether each side's thing id still leads to its unit. The id seat
// 0 receives is 5013 while A is still named and 5014 once it is not. The id seat 1 receives is
// 5015 or 5016 in the same way for B.
TEST_F(BattleResultsTest, CancelledBattleFreesBothSidesAndReportsOnceToEach) {
  struct Case {
    bool aThere, bThere;
    int32_t toA, toB;
  };
  // Each row gives presence of A, presence of B, then the message ids expected at seat 0 and at
  // seat 1.
  const Case cases[] = {{true, true, 5013, 5015}, {false, true, 5014, 5015},
                        {true, false, 5013, 5016}, {false, false, 5014, 5016}};
  for (const Case& c : cases) {
    ClearPostedMessages();
    Unit* a = Troop(IdOf(0, 10), 0, kClassInfantry, 1);
    Unit* b = Troop(IdOf(1, 10), 1, kClassInfantry, 1);
    // Both units start engaged and A carries order 4, so the checks below can tell whether Apply
    // released a side or left it untouched.
    a->unitFlags = b->unitFlags = kUnitEngaged;
    a->SetOrder(4);
    BattleRecord r = Record(kBattleCancelled, 2, a, 0, b, 1);
    // Pointing a side at an id that was never created leaves the real unit out of the record, so
    // its engaged flag and order must survive Apply.
    if (!c.aThere) r.a.thingId = IdOf(0, 99);
    if (!c.bThere) r.b.thingId = IdOf(1, 99);
    Apply(r);
    // Both messages are expected to carry the same pair of texts, whichever seat receives them.
    const std::vector<std::string> names = {NationSide(0), NationSide(2)};
    const Posts& all = PostedMessages();
    // Streaming c.toA labels the failing row, since the four iterations share the same assertions.
    ASSERT_EQ(all.size(), 2u) << c.toA;  // no news item for a cancelled battle
    EXPECT_EQ(all[0].seat, 0);
    EXPECT_EQ(all[0].id, c.toA);
    EXPECT_EQ(all[1].seat, 1);
    EXPECT_EQ(all[1].id, c.toB);
    for (const PostedMessage& m : all) {
      EXPECT_EQ(m.texts, names);
      // The second int is B's id as the record holds it, so in the absent-B rows it is the
      // replacement id, not the unit's own.
      EXPECT_EQ(m.ints, (std::vector<int32_t>{0, r.b.thingId}));
    }
    // The sides the record still names are free again.
    EXPECT_EQ(a->unitFlags & kUnitEngaged, c.aThere ? 0 : kUnitEngaged);
    EXPECT_EQ(b->unitFlags & kUnitEngaged, c.bThere ? 0 : kUnitEngaged);
    EXPECT_EQ(a->GetOrder(), c.aThere ? 0 : 4);
    // The next row creates units with the same ids again, so both are unregistered and destroyed
    // before the loop goes on.
    UnregisterThing(a->GetId());
    DestroyThingObject(a, kDestroyFreeSlot);
    UnregisterThing(b->GetId());
    DestroyThingObject(b, kDestroyFreeSlot);
  }
}

// Runs the same won capture of a native village twice, once with player 0 holding the federation
// feature at value 5. Things and economies are wiped between runs so the feature does not carry
// over.
TEST_F(BattleResultsTest, WonCaptureOfAVillageFederatesOnlyWithTheFederationFeature) {
  for (bool federation : {false, true}) {
    ClearPostedMessages();
    DeleteAllThings();
    ClearPlayerEconomies();
    if (federation) AddPlayerFeature(0, kFeatureNativeFederation, 5);
    Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2);
    // The village id differs between the two runs (30 and 31), even though everything is deleted
    // first.
    Village* v = MakeVillage(IdOf(6, 30 + federation), 10, 10, 3, 2);
    // Player 0, the winner, starts at attitude 150 and player 1 at 100, so a rise or a fall on
    // either side is visible.
    v->attitude[0] = 150;
    v->attitude[1] = 100;
    BattleRecord r = Record(kBattleAWon, 1, leader, 0, v, kNativeOwner);
    SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 0)});
    Apply(r);
    if (!federation) {
      // 150 - 100 at the village itself, then a tenth of that once more.
      EXPECT_EQ(v->attitude[0], 40);
      // Without federation the loser's attitude, the flags and the warrior counts stay where the
      // village was made.
      EXPECT_EQ(v->attitude[1], 100);
      EXPECT_EQ(v->villageFlags, 0);
      EXPECT_EQ(v->warriorsA, 3);
      EXPECT_EQ(v->fullWarriors, 5);
    } else {
      // With the feature, the winner's attitude rises from 150 to 190 and player 1's falls from
      // 100 to 40. The warrior counts are twice the 3 and 5 of the plain case.
      EXPECT_EQ(v->villageFlags, kVillageFederated | kVillageRegrowTwo);
      EXPECT_EQ(v->attitude[0], 190);
      EXPECT_EQ(v->attitude[1], 40);
      EXPECT_EQ(v->warriorsA, 6);  // doubled once, though the attitude also fell below 60
      EXPECT_EQ(v->warriorsB, 4);
      EXPECT_EQ(v->fullWarriors, 10);
      // The feature's value for player 0 goes from the 5 given above to 55.
      EXPECT_EQ(GetPlayerEconomy(0)->featureValue[FindPlayerFeature(0, kFeatureNativeFederation)], 55);
    }
  }
}

// A won battle of kind 1 hands the colony, its building and its store to player 0. The guard's
// entry shows 0 losses, so the guard survives and stays player 1's. The leader's entry of strength
// 3 with 1 loss becomes 1 point of damage.
TEST_F(BattleResultsTest, CapturedColonyPassesToTheWinnerWithWhatIsLeftInside) {
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  Building* farm = AddBuilding(colony, IdOf(1, 103), kCropsType, 2, 21, 20);
  Unit* guard = Troop(IdOf(1, 110), 1, kClassInfantry, 1, colony->GetId(), 20, 20);
  Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
  BattleRecord r = Record(kBattleAWon, 1, leader, 0, colony, 1);
  SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 1)});
  // The fourth Entry argument is the losses: 0 here means the guard gave up alive.
  SetArmy(r.b, {Entry(guard->GetId(), kClassInfantry, 2, 0)});  // gave up alive
  Apply(r);
  EXPECT_EQ(colony->owner, 0);
  EXPECT_EQ(farm->owner, 0);
  EXPECT_EQ(StoreOf(colony)->owner, 0);
  // The guard is taken out of the colony but not destroyed or handed over.
  EXPECT_EQ(guard->container, kNoThing);  // moved out, still its owner's
  EXPECT_EQ(guard->owner, 1);
  EXPECT_EQ(leader->damage, 1);
}

// The same kind of assault as the capture test, but with kind 2. The colony, its building and its
// store are gone afterwards, while the guard survives outside with damage equal to its 1 loss.
TEST_F(BattleResultsTest, RazedColonyAndItsContentsAreDestroyed) {
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  // The ids are copied before Apply because the objects behind them are destroyed; only Exists on
  // the saved ids can check them afterwards.
  const ThingId colonyId = colony->GetId(), storeId = colony->storeId;
  Building* farm = AddBuilding(colony, IdOf(1, 103), kCropsType, 1, 21, 20);
  const ThingId farmId = farm->GetId();
  Unit* guard = Troop(IdOf(1, 110), 1, kClassInfantry, 1, colonyId, 20, 20);
  Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
  BattleRecord r = Record(kBattleAWon, 2, leader, 0, colony, 1);
  SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 0)});
  SetArmy(r.b, {Entry(guard->GetId(), kClassInfantry, 2, 1)});
  Apply(r);
  EXPECT_FALSE(Exists(colonyId));
  EXPECT_FALSE(Exists(farmId));
  EXPECT_FALSE(Exists(storeId));
  // ASSERT, not EXPECT, because the next two lines dereference the guard.
  ASSERT_TRUE(Exists(guard->GetId()));
  EXPECT_EQ(guard->container, kNoThing);
  EXPECT_EQ(guard->damage, 1);
}

// Loot and building damage by the outcome of an assault on a colony holding 100 gold and 50
// wood and a level-2 gold mine.
TEST_F(BattleResultsTest, SpoilsFollowTheOutcomeOfTheAssault) {
  // Each row is an outcome and a length of assault. The expected loot budget spent, whether the
  // level-2 mine is demolished, and the destroyed count in the loot report, with -1 meaning no
  // report is posted.
  struct Case {
    uint32_t status;
    int32_t turns;
    int32_t takings;    // goods moved and gold steps: the loot budget spent
    bool mineGone;
    int32_t destroyed;  // in the report; -1: no report
  };
  const Case cases[] = {
      {kBattleBWon, 7, 0, false, -1},   // a failed assault of 7 turns takes and damages nothing
      {kBattleBWon, 16, 24, true, 1},   // 60 x 43% - 1 takings; HalfMinusFive(16) = 3 levels
      {kBattleUndecided, 20, 60, true, 1},  // as a won one, but the colony stands
      {kBattleAWon, 20, 60, true, 2},       // the colony itself counts as destroyed
  };
  for (const Case& c : cases) {
    // The trace label packs status and turns into one number, e.g. status s with 16 turns shows as
    // s*100+16.
    SCOPED_TRACE(c.status * 100 + c.turns);
    ClearPostedMessages();
    DeleteAllThings();
    // Reseeding before each row gives every case the same random sequence, so the takings stay
    // fixed.
    SeedRandom(&gMainRandom, 77);
    Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
    CommodityLot* store = StoreOf(colony);
    store->amount[kGold] = 100;
    store->amount[kWood] = 50;
    Building* mine = AddBuilding(colony, IdOf(1, 103), kGoldType, 2, 21, 20);
    const ThingId mineId = mine->GetId();
    Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
    BattleRecord r = Record(c.status, 2, leader, 0, colony, 1);
    r.battleTurns = uint16_t(c.turns);
    // The record is packed into battle slot 0 and only the spoils step is called on it. That is
    // why the colony still exists in the kBattleAWon row and its name can be read at the end.
    PackBattle(r, GetBattleRecord(0));
    ApplyBattleSpoils(0);
    // Gold is counted in steps of 10 and wood one by one, so their sum is the budget spent. E.g.
    // 20 gold and 4 wood taken make 2 + 4 = 6.
    const int32_t goldSteps = (100 - store->amount[kGold]) / 10;
    const int32_t wood = 50 - store->amount[kWood];
    EXPECT_EQ(goldSteps + wood, c.takings);
    // Gold only ever leaves the store in whole tens, so 100 minus a multiple of 10 stays divisible
    // by 10.
    EXPECT_EQ(store->amount[kGold] % 10, 0);
    EXPECT_EQ(Exists(mineId), !c.mineGone);
    if (!c.mineGone) {
      // When the mine survives, as in the short failed assault, its level is not reduced either.
      EXPECT_EQ(mine->level, 2);
    }
    const Posts loot = PostsTo(0, kMsgLoot);
    if (c.destroyed < 0) {
      EXPECT_TRUE(loot.empty());
      EXPECT_TRUE(PostsTo(1, kMsgLoot).empty());
      continue;
    }
    // A demolished building gives three quarters of its level-0 cost; gold taken is destroyed.
    std::vector<int32_t> goods = {0, 0, 0, 0, 0};
    // The expected goods are three quarters of the gold mine's level-0 cost for player 1, rounded
    // down by integer division, per commodity, plus the wood taken. Taken gold is destroyed and
    // not added. goods holds five entries.
    for (int32_t k = 0; k < kCommodityCount; ++k) goods[k] = BuildingTypeCost(1, kGoldType, 0, k) * 3 / 4;
    goods[kWood] += wood;
    ASSERT_EQ(loot.size(), 1u);
    // The winner's ints are a fixed code 26, the five goods, the destroyed count, then the class
    // of the winning unit. Its text is the leader's name.
    EXPECT_EQ(loot[0].ints, (std::vector<int32_t>{26, goods[0], goods[1], goods[2], goods[3], goods[4],
                                                  c.destroyed, kClassLeader}));
    EXPECT_EQ(loot[0].texts, (std::vector<std::string>{leader->GetName()}));
    const Posts lost = PostsTo(1, kMsgLoot);
    ASSERT_EQ(lost.size(), 1u);
    // The loser gets code 27 with the same goods and destroyed count but no class. Its text is the
    // colony's name.
    EXPECT_EQ(lost[0].ints, (std::vector<int32_t>{27, goods[0], goods[1], goods[2], goods[3], goods[4],
                                                  c.destroyed}));
    EXPECT_EQ(lost[0].texts, (std::vector<std::string>{colony->GetName()}));
  }
}

// A colony with 25 gold and a won raid of kind 2. The first spoils pass is checked for gold; a
// second pass on the same record, after metal is added, is checked for where the goods go.
TEST_F(BattleResultsTest, RaidedGoldIsDestroyedTenAtATimeAndLootGoesHome) {
  Colony* home = MakeColony(IdOf(0, 200), 0, 5, 5);
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  StoreOf(colony)->amount[kGold] = 25;  // a budget of two takings
  // With crops at 0 the store shown holds only gold, so the budget of two takings falls on gold.
  StoreOf(colony)->amount[kCrops] = 0;
  Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
  BattleRecord r = Record(kBattleAWon, 2, leader, 0, colony, 1);
  PackBattle(r, GetBattleRecord(0));
  ApplyBattleSpoils(0);
  // Two takings of 10 from 25 leave 5; the remainder below 10 is not touched.
  EXPECT_EQ(StoreOf(colony)->amount[kGold], 5);
  // The colony itself counts as destroyed; no gold was carried off.
  const Posts loot = PostsTo(0, kMsgLoot);
  ASSERT_EQ(loot.size(), 1u);
  EXPECT_EQ(loot[0].ints[1], 0);

  // Goods taken travel to the attacker's nearest colony.
  ClearPostedMessages();
  // The second pass reuses battle slot 0 as already packed, with 3 metal now in the store.
  StoreOf(colony)->amount[kMetal] = 3;
  ApplyBattleSpoils(0);
  int32_t shipped = 0;
  // Every non-free shipment of metal is summed and must head for home, player 0's only colony,
  // which is therefore its nearest.
  for (int32_t i = 0; i < kShipmentSlots; ++i) {
    const Shipment* s = GetShipment(i);
    if (s->tag != kFreeShipment && s->good == kMetal) {
      shipped += s->amount;
      EXPECT_EQ(s->toColony, home->GetId());
    }
  }
  // All 3 metal taken is shipped, none of it lost or split elsewhere.
  EXPECT_EQ(shipped, 3);
}

// Entries with id -1 draw on the colony's own counts instead of a unit. From the table, each lost
// point lowers population by 10 (100 to 90 for one, to 80 for two). defence[0] and [1] count
// infantry of strength 1 and 2, and [2] and [3] artillery of strength 1 and 2. A strength-2 piece
// that ends at 1 moves one from the strength-2 count to the strength-1 count.
TEST_F(BattleResultsTest, MilitiaEntriesChangeTheColonyCounts) {
  struct Case {
    const char* what;
    ArmyEntry entry;
    int32_t population;
    uint8_t defence[4];
  };
  const Case cases[] = {
      {"strength-1 survivor", Entry(-1, kClassInfantry, 1, 0), 100, {2, 2, 2, 2}},
      {"strength-2 infantry ends at 1", Entry(-1, kClassInfantry, 2, 1), 90, {3, 1, 2, 2}},
      {"strength-2 artillery ends at 1", Entry(-1, kClassArtillery, 2, 1), 90, {2, 2, 3, 1}},
      {"strength-1 infantry dies", Entry(-1, kClassInfantry, 1, 1), 90, {1, 2, 2, 2}},
      {"strength-2 artillery dies", Entry(-1, kClassArtillery, 2, 2), 80, {2, 2, 2, 1}},
      {"an ally is no militia", Entry(-1, kArmyAllyBit | kClassInfantry, 2, 2), 100, {2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
    colony->population = 100;
    // Every count starts at 2 so a rise to 3 or a fall to 1 is visible.
    for (uint8_t& d : colony->defence) d = 2;
    BattleSide side{};
    side.player = 1;
    side.thingId = colony->GetId();
    SetArmy(side, {c.entry});
    ApplySideLosses(side);
    EXPECT_EQ(colony->population, c.population) << c.what;
    for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(colony->defence[k], c.defence[k]) << c.what << k;
    // The colony id is reused in the next row, so everything is deleted first.
    DeleteAllThings();
  }
  // Counts never fall below 0.
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  // Population 15 against 3 lost points: 3 x 10 = 30 would go negative, so it stops at 0.
  colony->population = 15;
  BattleSide side{};
  side.player = 1;
  side.thingId = colony->GetId();
  // The first entry dies at strength 2 and the second drops from 2 to 1; together they lower
  // defence[1] twice and raise defence[0] once, with the counts clamped at 0.
  SetArmy(side, {Entry(-1, kClassInfantry, 2, 2), Entry(-1, kClassInfantry, 2, 1)});
  // ApplySideLosses returns 0 for this side.
  EXPECT_EQ(ApplySideLosses(side), 0);
  EXPECT_EQ(colony->population, 0);
  EXPECT_EQ(colony->defence[0], 1);
  EXPECT_EQ(colony->defence[1], 0);
}

// The mother country holds a raided colony as side B and player 0 wins it with a kind-1 battle.
// The colony and its building pass to player 0, the raided flag is cleared, and the mother
// country's anger at player 0 grows.
TEST_F(BattleResultsTest, LiberatedColonyPassesToTheLiberator) {
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  colony->colonyFlags = kColonyRaided;
  Building* farm = AddBuilding(colony, IdOf(1, 103), kCropsType, 1, 21, 20);
  Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
  BattleRecord r = Record(kBattleAWon, 1, leader, 0, colony, kSideMotherCountry);
  // The side names written into the record come back unchanged as the report's texts.
  FitText("Fleet", r.a.name, kBattleNameSize);
  FitText("Port", r.b.name, kBattleNameSize);
  SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 0)});
  // B's two militia entries lose 4 and 2, the numbers the anger check below adds up.
  SetArmy(r.b, {Entry(-1, kClassInfantry, 4, 4), Entry(-1, kClassCavalry, 4, 2)});
  Apply(r);
  EXPECT_EQ(colony->owner, 0);
  EXPECT_EQ(colony->colonyFlags & kColonyRaided, 0);
  EXPECT_EQ(farm->owner, 0);
  // The winner receives one report with id 5001 holding the single case number 32.
  const Posts report = PostsTo(0, 5001);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].ints, (std::vector<int32_t>{32}));
  EXPECT_EQ(report[0].texts, (std::vector<std::string>{"Fleet", "Port"}));
  // The anger: B's losses (4 + 2) and the damage of its entries (6).
  EXPECT_EQ(DipMotherRelation(0)->anger, 12);
}

// The mother country attacks with no leading unit (nullptr) and wins a kind-2 battle. The colony
// is marked raided instead of changing hands, and the mother country's anger at player 1 ends at
// 5.
TEST_F(BattleResultsTest, SuccessfulRaidOccupiesTheColonyAndAngerFollows) {
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  Unit* guard = Troop(IdOf(1, 110), 1, kClassInfantry, 1, colony->GetId(), 20, 20);
  const ThingId guardId = guard->GetId();
  // The ship sits inside the colony, not in any battle entry, so it can only disappear along with
  // the garrison.
  const ThingId shipId = MakeShip(IdOf(1, 120), 1, colony->GetId())->GetId();
  BattleRecord r = Record(kBattleAWon, 2, nullptr, kSideMotherCountry, colony, 1);
  SetArmy(r.a, {Entry(-1, kClassInfantry, 4, 4), Entry(-1, kClassInfantry, 4, 1)});
  // The guard's entry loses its whole strength of 2, so the guard counts as dead.
  SetArmy(r.b, {Entry(guardId, kClassInfantry, 2, 2)});
  Apply(r);
  EXPECT_NE(colony->colonyFlags & kColonyRaided, 0);
  EXPECT_FALSE(Exists(guardId));
  EXPECT_FALSE(Exists(shipId));  // every unit inside goes with a dead garrison
  // The beaten seat receives one report with id 5002 and case number 1.
  const Posts report = PostsTo(1, 5002);
  ASSERT_EQ(report.size(), 1u);
  EXPECT_EQ(report[0].ints, (std::vector<int32_t>{1}));
  EXPECT_EQ(DipMotherRelation(1)->anger, 5);
}

// Each row presets player 1's first two feature keys and says in which slot kFeatureMotherBreak
// must end up. Counting every slot checks it is held exactly once, even when a key was already
// set.
TEST_F(BattleResultsTest, RepelledRaidTeachesTheStrongestShipAndGrantsTheBreakOnce) {
  struct Case {
    uint8_t keys[2];
    int32_t slotOf11;
  };
  const Case cases[] = {{{13, 0}, 0}, {{3, 0}, 1}, {{11, 13}, 0}};
  for (const Case& c : cases) {
    ClearPostedMessages();
    DeleteAllThings();
    ClearPlayerEconomies();
    PlayerEconomy* e = GetPlayerEconomy(1);
    e->featureKey[0] = c.keys[0];
    e->featureKey[1] = c.keys[1];
    DipMotherRelation(1)->state = 1;
    Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
    // The colony starts raided so the repelled raid can be seen clearing the flag.
    colony->colonyFlags = kColonyRaided;
    Ship* ship = MakeShip(IdOf(1, 120), 1, colony->GetId());
    BattleRecord r = Record(kBattleBWon, 2, nullptr, kSideMotherCountry, colony, 1);
    // A loses 4 + 2 = 6 and B loses 1; these are the numbers behind the ship's experience.
    SetArmy(r.a, {Entry(-1, kClassInfantry, 4, 4), Entry(-1, kClassInfantry, 4, 2)});
    SetArmy(r.b, {Entry(-1, kClassInfantry, 2, 1)});
    Apply(r);
    // Seat 1 hears of the won battle (5001) and also gets the liberation message.
    EXPECT_EQ(PostsTo(1, 5001).size(), 1u);
    EXPECT_EQ(PostsTo(1, kMsgLiberatedAfterBattle).size(), 1u);
    EXPECT_EQ(colony->colonyFlags & kColonyRaided, 0);
    // B's losses 1 + A's losses 6 / 2, and half as much again for the winner.
    EXPECT_EQ(ship->experience, 6);
    int32_t held = 0;
    for (int32_t slot = 0; slot < kFeatureSlots; ++slot) held += e->featureKey[slot] == kFeatureMotherBreak;
    EXPECT_EQ(held, 1);
    EXPECT_EQ(e->featureKey[c.slotOf11], kFeatureMotherBreak);
  }
}

// Who is told what after status 4 and 5: (seat, id, case) in posting order.
TEST_F(BattleResultsTest, ReportsFollowTheCaseTable) {
  // For each status, kind, pair of outcome flags and kind of target, the loser's seat gets id 5002
  // and the winner's seat gets 5001. Each carries one case number, followed by the news item.
  // Every row shares the same units, created once.
  Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
  Ship* ship = MakeShip(IdOf(1, 120), 1);
  Unit* foot = Troop(IdOf(1, 130), 1, kClassInfantry, 1);
  Village* village = MakeVillage(IdOf(6, 140), 30, 30);
  Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2);
  struct Post {
    int32_t seat, id, kase;
  };
  struct Case {
    uint32_t status;
    int32_t kind;
    uint8_t aFlag, bFlag;
    Thing* target;
    // first and second give the order in which the table lists the two posts; the check below
    // finds each by its seat.
    Post first, second;
  };
  const Case cases[] = {
      {kBattleAWon, 1, 0, 1, colony, {1, 5002, 2}, {0, 5001, 4}},
      {kBattleAWon, 1, 0, 1, ship, {1, 5002, 3}, {0, 5001, 5}},
      {kBattleAWon, 1, 0, 0, colony, {1, 5002, 6}, {0, 5001, 8}},
      {kBattleAWon, 1, 0, 0, foot, {1, 5002, 7}, {0, 5001, 9}},
      {kBattleAWon, 2, 0, 1, colony, {1, 5002, 10}, {0, 5001, 12}},
      {kBattleAWon, 2, 0, 1, ship, {1, 5002, 11}, {0, 5001, 13}},
      {kBattleAWon, 2, 0, 0, colony, {1, 5002, 14}, {0, 5001, 16}},
      {kBattleAWon, 2, 0, 0, ship, {1, 5002, 15}, {0, 5001, 17}},
      {kBattleAWon, 2, 0, 0, foot, {1, 5002, 15}, {0, 5001, 33}},
      {kBattleBWon, 2, 1, 0, colony, {0, 5002, 20}, {1, 5001, 18}},
      {kBattleBWon, 2, 1, 0, ship, {0, 5002, 21}, {1, 5001, 19}},
      {kBattleBWon, 2, 0, 1, colony, {0, 5002, 24}, {1, 5001, 22}},
      {kBattleBWon, 2, 0, 0, foot, {0, 5002, 25}, {1, 5001, 23}},
  };
  for (const Case& c : cases) {
    ClearPostedMessages();
    BattleRecord r = Record(c.status, c.kind, leader, 0, c.target, 1);
    r.a.outcomeFlags = c.aFlag;
    r.b.outcomeFlags = c.bFlag;
    // Side B's name is fixed so both reports can be checked for it as their first text.
    FitText("Side B", r.b.name, kBattleNameSize);
    PackBattle(r, GetBattleRecord(0));
    WriteBattleReport(0);
    const Posts& all = PostedMessages();
    ASSERT_EQ(all.size(), 3u);
    // One message in each side's list, then the news item.
    const PostedMessage& news = all.back();
    EXPECT_EQ(news.seat, -1);
    EXPECT_EQ(news.id, kNewsBattle);
    const bool isColony = c.target == colony;
    EXPECT_EQ(news.ints, (std::vector<int32_t>{0, 1, int32_t(c.status), isColony, c.kind, c.aFlag}));
    EXPECT_EQ(news.texts[0], isColony ? std::string(colony->GetName()) : TextRef("blnk"));
    // The newspaper reads it from the news list.
    const MessageRecord* item = GetNewsList()->tail;
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->id, kNewsBattle);
    EXPECT_EQ(item->ints, news.ints);
    EXPECT_EQ(item->texts, news.texts);
    for (int32_t k = 0; k < 2; ++k) {
      const Post& want = k == 0 ? c.first : c.second;
      // Reports are indexed by seat because seat 0's is posted before seat 1's, whichever of them
      // the table lists first.
      const PostedMessage& got = all[size_t(want.seat)];
      SCOPED_TRACE(want.kase);
      EXPECT_EQ(got.seat, want.seat);
      EXPECT_EQ(got.id, want.id);
      EXPECT_EQ(got.ints, (std::vector<int32_t>{want.kase}));
      ASSERT_EQ(got.texts.size(), 2u);
      EXPECT_EQ(got.texts[0], "Side B");
      // Case 33 expects a separate text as enemy; otherwise seat 0 sees NationSide(2) and seat 1
      // sees NationSide(0).
      const std::string enemy = want.kase == 33 ? TextRefOf(MakeStringId("Scna") + 2)
                                : want.seat == 0 ? NationSide(2) : NationSide(0);
      EXPECT_EQ(got.texts[1], enemy);
    }
  }
  // A native defender of a stormed village is named by 'PVP2'; status 6 gets the news alone.
  ClearPostedMessages();
  // A village owned by the natives is stormed with kind 2, giving the winner case 16.
  BattleRecord r = Record(kBattleAWon, 2, leader, 0, village, kNativeOwner);
  PackBattle(r, GetBattleRecord(0));
  WriteBattleReport(0);
  ASSERT_EQ(PostsTo(0, 5001).size(), 1u);
  EXPECT_EQ(PostsTo(0, 5001)[0].ints, (std::vector<int32_t>{16}));
  EXPECT_EQ(PostsTo(0, 5001)[0].texts[0], TextRef("PVP2"));
  ClearPostedMessages();
  // An undecided battle produces only the news item, with no report to either seat.
  r = Record(kBattleUndecided, 2, leader, 0, colony, 1);
  PackBattle(r, GetBattleRecord(0));
  WriteBattleReport(0);
  ASSERT_EQ(PostedMessages().size(), 1u);
  EXPECT_EQ(PostedMessages()[0].id, kNewsBattle);
}

// Every unit a battle costs a seat reaches that seat by its class, whether it fought, stood in
// the place that fell or rode in the beaten side's leader; survivors are not listed.
TEST_F(BattleResultsTest, EachSeatHearsWhichUnitsTheBattleCostItByClass) {
  // Each row builds its own battle in a lambda and lists, per seat, the (class, count) pairs
  // expected in that seat's single kMsgUnitsLost message. An empty list means no such message.
  struct Case {
    const char* name;
    std::function<BattleRecord()> setup;
    std::vector<int32_t> lostBy0, lostBy1;  // (class, count) pairs; empty: no message
  };
  const Case cases[] = {
      {"an explorer killed in the field",
       [this] {
         Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2);
         Unit* explorer = Troop(IdOf(1, 30), 1, kClassExplorer, 1);
         BattleRecord r = Record(kBattleAWon, 2, leader, 0, explorer, 1);
         SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 1)});
         SetArmy(r.b, {Entry(explorer->GetId(), kClassExplorer, 1, 1)});
         return r;
       },
       {}, {kClassExplorer, 1}},
      {"an explorer among the defenders of a colony that is stormed",
       [this] {
         Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
         Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
         Unit* guard = Troop(IdOf(1, 110), 1, kClassInfantry, 1, colony->GetId(), 20, 20);
         Unit* explorer = Troop(IdOf(1, 111), 1, kClassExplorer, 1, colony->GetId(), 20, 20);
         BattleRecord r = Record(kBattleAWon, 2, leader, 0, colony, 1);
         SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 0)});
         SetArmy(r.b, {Entry(guard->GetId(), kClassInfantry, 2, 1), Entry(explorer->GetId(), kClassExplorer, 1, 1)});
         return r;
       },
       {}, {kClassExplorer, 1}},
      {"a leader beaten off with the troops it carries",
       [this] {
         Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2);
         // These two infantry are carried by the leader (their container is its id), so they are
         // lost with it although they have no entry.
         Troop(IdOf(0, 21), 0, kClassInfantry, 1, leader->GetId());
         Troop(IdOf(0, 22), 0, kClassInfantry, 1, leader->GetId());
         Unit* foot = Troop(IdOf(1, 130), 1, kClassInfantry, 1);
         BattleRecord r = Record(kBattleBWon, 2, leader, 0, foot, 1);
         SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 3)});
         SetArmy(r.b, {Entry(foot->GetId(), kClassInfantry, 2, 1)});
         return r;
       },
       {kClassLeader, 1, kClassInfantry, 2}, {}},
      {"units in a captured colony's training hall, one carried by a leader, pass to the winner",
       [this] {
         Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
         Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
         Building* hall = AddBuilding(colony, IdOf(1, 103), kTrainingType, 1, 21, 20);
         Unit* guard = Troop(IdOf(1, 110), 1, kClassInfantry, 1, colony->GetId(), 20, 20);
         // The explorer stands in the training hall, not in the colony itself, yet is still lost
         // when the colony is captured.
         Troop(IdOf(1, 111), 1, kClassExplorer, 1, hall->GetId(), 21, 20);
         Unit* trainer = Troop(IdOf(1, 112), 1, kClassLeader, 1, hall->GetId(), 21, 20);
         // The cavalry is carried by the trainer, one level further down, and is listed too.
         Troop(IdOf(1, 113), 1, kClassCavalry, 1, trainer->GetId(), 21, 20);
         BattleRecord r = Record(kBattleAWon, 1, leader, 0, colony, 1);
         SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 0)});
         // The guard gives up with 0 losses, so it is not among the lost units.
         SetArmy(r.b, {Entry(guard->GetId(), kClassInfantry, 2, 0)});
         return r;
       },
       {}, {kClassLeader, 1, kClassExplorer, 1, kClassCavalry, 1}},
      {"a leader standing in a captured colony leaves it with the troops it carries",
       [this] {
         Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2, kNoThing, 18, 20);
         Colony* colony = MakeColony(IdOf(1, 100), 1, 20, 20);
         Unit* guard = Troop(IdOf(1, 110), 1, kClassInfantry, 1, colony->GetId(), 20, 20);
         // Unlike the trainer in the hall, this leader stands in the colony itself and, as the
         // empty expectation shows, costs seat 1 nothing.
         Unit* captain = Troop(IdOf(1, 112), 1, kClassLeader, 1, colony->GetId(), 20, 20);
         Troop(IdOf(1, 113), 1, kClassCavalry, 1, captain->GetId(), 20, 20);
         BattleRecord r = Record(kBattleAWon, 1, leader, 0, colony, 1);
         SetArmy(r.a, {Entry(leader->GetId(), kClassLeader, 3, 0)});
         SetArmy(r.b, {Entry(guard->GetId(), kClassInfantry, 2, 0)});
         return r;
       },
       {}, {}},
      {"a cancelled battle",
       [this] {
         Unit* leader = Troop(IdOf(0, 20), 0, kClassLeader, 2);
         Unit* foot = Troop(IdOf(1, 130), 1, kClassInfantry, 1);
         return Record(kBattleCancelled, 2, leader, 0, foot, 1);
       },
       {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is reset per row because every setup reuses the same ids; the lambdas capture
    // this to reach the fixture's helpers.
    TearDown();
    SetUp();
    ClearPostedMessages();
    // setup runs only after the reset, since it creates the things the record refers to.
    Apply(c.setup());
    for (int32_t seat : {0, 1}) {
      std::vector<std::vector<int32_t>> lost;
      for (const PostedMessage& m : PostedMessages())
        if (m.seat == seat && m.id == kMsgUnitsLost) lost.push_back(m.ints);
      const std::vector<int32_t>& want = seat == 0 ? c.lostBy0 : c.lostBy1;
      // At most one kMsgUnitsLost per seat is allowed: the collected list must be empty or equal
      // to exactly the wanted one.
      EXPECT_EQ(lost, want.empty() ? std::vector<std::vector<int32_t>>{} : std::vector<std::vector<int32_t>>{want})
          << "seat " << seat;
    }
  }
}

TEST_F(BattleResultsTest, SideNamesAndAdjectives) {
  Village* v = MakeVillage(IdOf(6, 140), 30, 30);
  std::snprintf(v->name, sizeof v->name, "Oakwater");
  // With relation state 1, seat 1 is named by its own player name, as the check for "Bree" shows.
  DipMotherRelation(1)->state = 1;
  std::snprintf(FindPlayer(1)->name, kPlayerNameSize, "Bree");
  // A native side with a village is named by a text that takes the village name; without a village
  // it gets a fixed text.
  EXPECT_EQ(GetSideName(kNativeOwner, v), TextRef("PVP1", {"Oakwater"}));
  EXPECT_EQ(GetSideName(kNativeOwner, nullptr), TextRef("Scnv"));
  EXPECT_EQ(GetSideName(kSideMotherCountry, nullptr), TextRef("PVP0"));
  EXPECT_EQ(GetSideName(0, nullptr), NationSide(0));
  EXPECT_EQ(GetSideName(1, nullptr), "Bree");  // independent: its own name
  // A seat with no player gives an empty name instead of failing.
  EXPECT_EQ(GetSideName(5, nullptr), "");      // no such seat
  EXPECT_EQ(GetSideAdjective(kNativeOwner), TextRef("Scnf"));
  EXPECT_EQ(GetSideAdjective(kSideMotherCountry), TextRef("PVP0"));
  EXPECT_EQ(GetSideAdjective(1), TextRefOf(MakeStringId("Scna") + 2));
}

}  // namespace
