// Attacks: the checks, the battle records they make, the leader duels, the spreading of troop
// losses and the reveal of things.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/command_table.h"
#include "model/unit_commands.h"
#include "rules/battle_records.h"
#include "rules/combat.h"
#include "rules/text_refs.h"
#include "tests/model/unit_fixture.h"
#include "tests/support/host_relays.h"
#include "tests/support/posted_messages.h"

namespace {
// Small seeds start the shift registers with small numbers; spread them over 32 bits.
uint32_t Spread(uint32_t seed) { return seed * 0x9E3779B9u; }
// Name references are ids counted from this one. The tests expect offset 1 for the ship of seat 3,
// a nation-1 seat, and offset 0 for seat 0's mother country.
constexpr uint32_t kNameBase = MakeStringId("SWN0");

class CombatTest : public UnitModelTest {
 protected:
  // Seats 2 and 3 join the base fixture's seats. Battle records and posted messages are cleared
  // and the generator is seeded, so each test sees only its own battles, messages and draws.
  void SetUp() override {
    UnitModelTest::SetUp();
    AddSeat(2, 5, kPlayerHuman);  // the nation that may capture villages
    AddSeat(3, 1, kPlayerHuman);
    ClearBattleRecords();
    ClearPostedMessages();
    SeedRandom(&gMainRandom, Spread(1));
  }
  Village* AddVillage(ThingId id, int32_t worldX, int32_t worldY, const char* name = "Reedmoor") {
    // The name is copied with strcpy, so it must fit the village's name field; the longest name
    // used here has 29 characters.
    Village* v = Add<Village>(kKindColony, id, kNativeOwner, worldX, worldY);
    std::strcpy(v->name, name);
    return v;
  }
  // Makes a level-2 unit at (worldX, 1000), optionally inside a container, named after its id so
  // messages can be matched by their text.
  Unit* Soldier(ThingId id, int32_t owner, int32_t worldX, int32_t cls = kClassInfantry,
                ThingId container = kNoThing) {
    Unit* u = AddUnitOf(id, cls, 2, worldX, 1000, container, owner);
    std::snprintf(u->name, sizeof(u->name), "Unit %d", int(id));
    return u;
  }
  // IssueAttack returns 0 when it accepts the order. Otherwise the refusal text it wrote into the
  // buffer is returned for comparison.
  static std::string Refuse(int32_t kind, ThingId a, ThingId t) {
    char text[kIssueTextSize] = {};
    if (IssueAttack(nullptr, 1, text, 0, kind, a, t) == 0) return "allowed";
    return text;
  }
  // Unpacks every battle slot that is not free, failing the test if a record does not unpack.
  static std::vector<BattleRecord> Pending() {
    std::vector<BattleRecord> out;
    for (int32_t i = 0; i < kBattleSlots; ++i)
      if (GetBattleState(i) != kBattleFree) {
        BattleRecord b{};
        EXPECT_TRUE(UnpackBattle(GetBattleRecord(i), &b));
        out.push_back(b);
      }
    return out;
  }
  // Runs an attack record through both phases as the seat's queue would.
  static int32_t Attack(int32_t seat, ThingId a, ThingId t, int32_t kind, int32_t rangeBase) {
    // After the header the record holds the attacker at byte 4, the target at 8, the range base at
    // 12 and the kind at 16, all little-endian.
    uint8_t r[kAttackCommandSize] = {};
    SetCommandHeader(r, kCmdAttack, seat);
    PutLe32(r + 4, uint32_t(a));
    PutLe32(r + 8, uint32_t(t));
    PutLe32(r + 12, uint32_t(rangeBase));
    PutLe32(r + 16, uint32_t(kind));
    // Phase 1 runs first and its result is dropped; only phase 2's result is returned.
    OnAttack(1, r);
    return OnAttack(2, r);
  }
};

// Each case passes every check before the one it names, so the expected texts show the order of
// the checks. Unit 17 stands 501 units away and unit 18 exactly 500, the reach of a range base of
// 0.
TEST_F(CombatTest, RefusalsComeInCheckOrder) {
  Unit* leader = Soldier(10, 1, 1000, kClassLeader);
  Unit* busy = Soldier(11, 0, 1000);
  busy->unitFlags |= kUnitEngaged;
  Unit* ordered = Soldier(12, 0, 1000);
  ordered->orders = 2;
  Unit* mine = Soldier(13, 0, 1000);
  Unit* fed = Soldier(14, 2, 1000);  // nation 5
  Unit* theirs = Soldier(15, 1, 1100);
  Colony* nationFive = AddColony(20, 2, 1000, 1100);
  Colony* other = AddColony(22, 1, 1000, 1100);
  Village* village = AddVillage(30, 1000, 1100);
  Village* federated = AddVillage(31, 1000, 1100);
  federated->villageFlags = kVillageFederated;
  Unit* myLeader = Soldier(16, 0, 1000, kClassLeader);
  Unit* far = Soldier(17, 1, 1501);
  Unit* nearEnough = Soldier(18, 1, 1500);
  struct Case {
    ThingId attacker, target;
    int32_t kind;
    std::string expected;
  };
  const Case cases[] = {
      {busy->GetId(), leader->GetId(), 2, Text("ATD3")},  // before the engaged test
      {busy->GetId(), theirs->GetId(), 2, Text("ATD4")},
      {ordered->GetId(), theirs->GetId(), 2, Text("ATD4")},
      {mine->GetId(), village->GetId(), 1, Text("ATHE")},
      {mine->GetId(), nationFive->GetId(), 1, Text("ATHF")},
      {fed->GetId(), other->GetId(), 1, Text("ATHE")},
      {mine->GetId(), theirs->GetId(), 1, Text("ATD5")},
      {fed->GetId(), village->GetId(), 1, Text("ATD5")},  // no feature 12 yet
      {mine->GetId(), far->GetId(), 2, Text("ATD6")},
      {myLeader->GetId(), theirs->GetId(), 2, Text("ATHG")},
      {mine->GetId(), nearEnough->GetId(), 2, "allowed"},  // 0 points reach 500
      {myLeader->GetId(), leader->GetId(), 2, "allowed"},
      {mine->GetId(), 999, 2, "allowed"},  // a missing thing is not refused here
  };
  for (const Case& c : cases) EXPECT_EQ(Refuse(c.kind, c.attacker, c.target), c.expected) << c.expected;
  // Once seat 2 has the federation feature it may attack a plain village, but not a federated one.
  AddPlayerFeature(2, kFeatureNativeFederation, 0);
  EXPECT_EQ(Refuse(1, fed->GetId(), federated->GetId()), Text("ATHH"));
  EXPECT_EQ(Refuse(1, fed->GetId(), village->GetId()), "allowed");
  // Makes sure the text exists, so the ATHH comparison above cannot pass by matching two missing
  // strings.
  EXPECT_NE(Text("ATHH"), kStringNotFound);
}

// The soldier is inside seat 0's colony, so the colony is the attacker. It reaches 7 cells of 128
// units each: 7 * 128 + 127 is still in reach, and 8 * 128 is not.
TEST_F(CombatTest, TheAttackersOuterContainerAndColonyReachAreUsed) {
  Colony* colony = AddColony(20, 0, 1000, 1000);
  Soldier(11, 0, 1000, kClassInfantry, colony->GetId());
  Soldier(12, 1, 1000 + 7 * 128 + 127);
  Soldier(13, 1, 1000 + 8 * 128);
  EXPECT_EQ(Refuse(2, 11, 12), "allowed");  // the colony attacks: 7 cells
  EXPECT_EQ(Refuse(2, 11, 13), Text("ATD6"));
}

// All three orders aim at 41, which is inside 40, and each queued record names 40. The unit's base
// is its own moves left, 3456, while the colony and the village use their fixed bases.
TEST_F(CombatTest, TheQueuedAttackCarriesTheRangeBase) {
  Unit* u = Soldier(10, 0, 1000);
  u->movesLeft = 3456;
  Colony* colony = AddColony(20, 0, 1000, 1000);
  Village* village = AddVillage(30, 1000, 1000);
  Soldier(40, 1, 1000);
  Soldier(41, 1, 1000, kClassInfantry, 40);
  IssueAttack(nullptr, 2, nullptr, 0, 2, u->GetId(), 41);
  IssueAttack(nullptr, 2, nullptr, 0, 2, colony->GetId(), 40);
  IssueAttack(nullptr, 2, nullptr, 1, 1, village->GetId(), 40);
  const auto records = Queued();
  ASSERT_EQ(records.size(), 3u);
  const int32_t bases[] = {3456, kOtherRangeBase, kVillageRangeBase};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(CommandKindOf(records[i]), kCmdAttack);
    EXPECT_EQ(GetLeS32(records[i] + 8), 40);  // the outermost target
    EXPECT_EQ(GetLeS32(records[i] + 12), bases[i]);
  }
  // Only the village's order used kind 1.
  EXPECT_EQ(GetLeS32(records[2] + 16), 1);
}

TEST_F(CombatTest, AnAttackMakesAPendingBattleWithFavouredLevels) {
  // Seat 0 gets skills 1 to 7 and seat 3 gets skills 10 to 16; only the first six of each reach
  // the levels.
  for (int32_t i = 0; i < 7; ++i) {
    GetPlayerEconomy(0)->skillLevel[i] = uint8_t(i + 1);
    GetPlayerEconomy(3)->skillLevel[i] = uint8_t(10 + i);
  }
  Unit* a = Soldier(10, 0, 1000);  // nation 0 favours cavalry
  Ship* s = AddShip(20, 3, 1200, 1000, 3);
  std::strcpy(s->name, "Grey Gull");
  s->attributes[3] = 4;
  s->shipLevel = -2;
  ASSERT_EQ(Attack(0, a->GetId(), s->GetId(), 2, 0), 1);
  EXPECT_NE(a->unitFlags & kUnitEngaged, 0);
  EXPECT_NE(s->unitFlags & kUnitEngaged, 0);
  const auto battles = Pending();
  ASSERT_EQ(battles.size(), 1u);
  const BattleRecord& b = battles[0];
  EXPECT_EQ(b.status, int32_t(kBattlePending));
  EXPECT_EQ(b.battleKind, 0);
  EXPECT_EQ(b.a.attackKind, 2);
  EXPECT_EQ(b.a.player, 0);
  EXPECT_EQ(b.b.player, 3);
  EXPECT_EQ(b.b.nation, 1);
  EXPECT_EQ(b.a.thingId, 10);
  EXPECT_EQ(b.b.thingId, 20);
  EXPECT_LT(b.battlefield, 3);
  // Side A's favoured levels add 2 to entry 2 and 1 to entry 5, so 3 becomes 5 and 6 becomes 7.
  // Side B takes entry 6 from the ship's attributes[3], which is 4, and entry 7 from its level,
  // -2, stored as a byte.
  const uint8_t levelsA[10] = {1, 2, 3 + 2, 4, 5, 6 + 1, 0, 0, 0, 0};
  const uint8_t levelsB[10] = {10, 11, 12, 13, 14, 15, 4, uint8_t(-2), 0, 0};
  EXPECT_EQ(std::memcmp(b.a.levels, levelsA, 10), 0);
  EXPECT_EQ(std::memcmp(b.b.levels, levelsB, 10), 0);
  EXPECT_EQ(std::string(b.a.name), TextRef("ATD1", {TextRef("Auld")}));  // language-neutral
  EXPECT_EQ(std::string(b.b.name), TextRef("ATHD", {"Grey Gull"}));
  EXPECT_EQ(std::string(b.b.title), TextRef("AT22", {TextRef("ATHD", {"Grey Gull"}), TextRefOf(kNameBase + 1)}));
}

// The range of a record is its base / 20 + 500 world units: a target exactly that far is
// fought, one unit farther is not.
TEST_F(CombatTest, ATargetExactlyAtTheRangeLimitIsFoughtAndOneUnitFartherIsNot) {
  // Every case uses a fresh pair of units with new ids and cleared records, so only this case's
  // battle can be counted.
  const struct Case {
    int32_t rangeBase, distance;
    bool fought;
  } cases[] = {{0, 500, true}, {0, 501, false}, {2000, 600, true}, {2000, 601, false}};
  ThingId id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    ClearBattleRecords();
    Unit* a = Soldier(id++, 0, 1000);
    Unit* t = Soldier(id++, 1, 1000 + c.distance);
    Attack(0, a->GetId(), t->GetId(), 2, c.rangeBase);
    EXPECT_EQ(Pending().size(), c.fought ? 1u : 0u);
  }
}

TEST_F(CombatTest, AttacksWithinOneOwnerOrOutOfRangeMakeNoBattle) {
  Unit* a = Soldier(10, 0, 1000);
  Unit* own = Soldier(11, 0, 1100);
  // An attack on one's own unit is accepted and returns 1, but it makes no battle.
  EXPECT_EQ(Attack(0, a->GetId(), own->GetId(), 2, 0), 1);
  EXPECT_TRUE(Pending().empty());
  Unit* far = Soldier(12, 1, 1600);
  // Clearing the flags and giving the unit orders shows that the out-of-range attack takes both
  // away again.
  a->unitFlags = 0;
  a->orders = 6;
  EXPECT_EQ(Attack(0, a->GetId(), far->GetId(), 2, 0), 1);
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(a->unitFlags & kUnitEngaged, 0);
  EXPECT_EQ(a->GetOrder(), 0);
  // The attacker's seat gets a single message, 5021. It carries both units' classes and, for each
  // side, a blank text followed by the text Seat.
  ASSERT_EQ(PostedMessages().size(), 1u);
  const PostedMessage m = PostedMessages()[0];
  EXPECT_EQ(m.seat, 0);
  EXPECT_EQ(m.id, 5021);
  EXPECT_EQ(m.ints, (std::vector<int32_t>{kClassInfantry, kClassInfantry}));
  EXPECT_EQ(m.texts, (std::vector<std::string>{Text("blnk"), "Seat", Text("blnk"), "Seat"}));
  // A village's range base reaches across the map; a target inside a container never.
  Village* v = AddVillage(30, 100, 100);
  Soldier(13, 1, 30000);
  // The village stands at (100, 100) and the target at (30000, 1000), far beyond a unit's reach,
  // yet the village's range base still makes a battle.
  EXPECT_EQ(Attack(1, v->GetId(), 13, 2, kVillageRangeBase), 1);
  EXPECT_EQ(Pending().size(), 1u);
}

// Seat 0 attacking its own raided colony fights the mother country in a battle of kind 1, titled
// with seat 0's name reference.
TEST_F(CombatTest, AttackingOnesOwnOccupiedColonyFightsTheMotherCountry) {
  Unit* a = Soldier(10, 0, 1000);
  Colony* c = AddColony(20, 0, 1100, 1000);
  std::strcpy(c->name, "Eastwatch");
  c->colonyFlags = kColonyRaided;
  Attack(0, a->GetId(), c->GetId(), 2, 0);
  const auto battles = Pending();
  ASSERT_EQ(battles.size(), 1u);
  EXPECT_EQ(battles[0].b.player, kSideMotherCountry);
  EXPECT_EQ(battles[0].battleKind, 1);
  EXPECT_EQ(std::string(battles[0].b.title), TextRef("SWN8", {TextRefOf(kNameBase + 0)}));
}

TEST_F(CombatTest, TitlesAndNamesKeepTheirMarkersAtTheLimits) {
  // Both names are 29 characters long, so the marked names and titles meet their length limits.
  const char* longName = "Abcdefghijklmnopqrstuvwxyzabc";  // 29 characters
  Village* v = AddVillage(30, 1000, 1000, longName);
  Colony* c = AddColony(20, 1, 1100, 1000);
  std::strcpy(c->name, longName);
  Attack(1, v->GetId(), c->GetId(), 2, kVillageRangeBase);
  const auto battles = Pending();
  ASSERT_EQ(battles.size(), 1u);
  const BattleRecord& b = battles[0];
  EXPECT_EQ(std::string(b.a.title), std::string(longName) + " " + TextRef("ATHA"));
  EXPECT_EQ(std::string(b.a.name), TextRef("ATHA"));
  const std::string name = b.b.name;
  EXPECT_LE(name.size(), 29u);
  // A reference starts with six characters of marker, id and separator and ends with the close
  // marker. After the cut to at most 29 characters, the resolved text is the long name cut to
  // name.size() - 7 characters: 6 for the start and 1 for the close.
  EXPECT_EQ(name.substr(0, 6), "\x01" "ATD1\x02");
  EXPECT_EQ(name.back(), kRefClose);
  EXPECT_EQ(ResolveText(name), std::string(longName).substr(0, name.size() - 7));
  EXPECT_LE(std::strlen(b.b.title), 59u);
}

TEST_F(CombatTest, OnlyTheAttackersSeatOrTheAttackedSeatForAVillageMayAttack) {
  Unit* a = Soldier(10, 0, 1000);
  Unit* t = Soldier(11, 1, 1100);
  // A seat may not order another seat's unit: the attack returns 0 and changes nothing.
  EXPECT_EQ(Attack(1, a->GetId(), t->GetId(), 2, 0), 0);  // seat 1 orders seat 0's unit
  EXPECT_EQ(a->unitFlags & kUnitEngaged, 0);
  EXPECT_TRUE(Pending().empty());
  Village* v = AddVillage(30, 1000, 1000);
  v->fullWarriors = 200;
  v->warriorsA = 130;
  v->warriorsB = 70;
  // Seat 1 holds the federation feature, and the village's attack goes ahead only when seat 1, the
  // owner of the target, orders it.
  AddPlayerFeature(1, kFeatureNativeFederation, 0);
  EXPECT_EQ(Attack(0, v->GetId(), t->GetId(), 2, kVillageRangeBase), 0);  // not seat 0's target
  EXPECT_EQ(Attack(1, v->GetId(), t->GetId(), 2, kVillageRangeBase), 1);
  EXPECT_EQ(v->fullWarriors, 255);  // doubled, saturating
  // 130 would become 260 and is held at 255, while 70 becomes 140.
  EXPECT_EQ(v->warriorsA, 255);
  EXPECT_EQ(v->warriorsB, 140);
  EXPECT_EQ(v->villageFlags & kVillageRegrowTwo, kVillageRegrowTwo);
  ASSERT_EQ(Pending().size(), 1u);
  EXPECT_EQ(Pending()[0].a.nation, kNativeSideNation);
  EXPECT_EQ(Pending()[0].a.colour, kNativeSideColour);
}

// A result record is built from slot 0 with one byte changed and sent through both phases. Both
// return 0, slot 0 stays byte for byte the same, and unit 10 still exists.
TEST_F(CombatTest, BattleResultsFromAnyQueueAreIgnored) {
  Unit* a = Soldier(10, 0, 1000);
  Soldier(11, 1, 1100);
  Attack(0, 10, 11, 2, 0);
  uint8_t before[kBattleRecordSize];
  std::memcpy(before, GetBattleRecord(0), kBattleRecordSize);
  static uint8_t result[kBattleResultCommandSize];
  SetCommandHeader(result, kCmdBattleResult, 0);
  std::memcpy(result + 4, before, kBattleRecordSize);
  result[4 + kBattleSideAOffset + 105 + 5] = 1;  // strength 1, damage 0 ... all dead otherwise
  for (int32_t phase : {1, 2}) EXPECT_EQ(OnBattleResult(phase, result), 0);
  EXPECT_EQ(std::memcmp(before, GetBattleRecord(0), kBattleRecordSize), 0);
  EXPECT_EQ(FindThing(10), a);
}

// The second reveal of thing 10 is not queued, but thing 11 still is, so exactly two records are
// queued.
TEST_F(CombatTest, ASecondRevealOfTheSameThingQueuesNothing) {
  Soldier(10, 1, 1000);
  Soldier(11, 1, 1000);
  IssueRevealThing(nullptr, 0, 10);
  IssueRevealThing(nullptr, 0, 10);
  IssueRevealThing(nullptr, 0, 11);
  EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{kCmdRevealThing, kCmdRevealThing}));
}

// The encounter's rules act before its window is asked for, and whether or not a window opens:
// the watch stands for the layers above and passes nothing on.
TEST_F(CombatTest, AnEncounterStopsTheUnitAndRevealsThePlaceBeforeItsWindow) {
  // Records the unit's moves and order, the attack context and the queued records at the moment
  // the window is asked for, so the test can see what the encounter did before it.
  struct WindowWatch : RulesHostRelay {
    int32_t windows = 0;
    int32_t movesLeft = -1, order = -1;
    AttackContext context{};
    std::vector<int32_t> queued;
    void OpenEncounterWindow(ThingId, ThingId) override {
      Unit* u = FindUnit(10);
      ++windows;
      movesLeft = u->movesLeft;
      order = u->GetOrder();
      context = GetAttackContext();
      queued = QueuedKinds();
    }
  } watch;
  AddVillage(100, 3000, 1000);
  Unit* u = Soldier(10, 1, 2800);
  u->SetHasOrders(1);
  u->SetOrder(kOrderAutomatic);
  u->movesLeft = 1500;
  // A full context is set beforehand so the test can see which parts the encounter replaces.
  GetAttackContext() = AttackContext{u, 7, 8, 1, 2};

  StartEncounter(10, 100);
  EXPECT_EQ(watch.windows, 1);
  // By the time the window opened, the unit had lost the encounter's move points and its automatic
  // order. The context's unit had been cleared and its attacker and target set, and a reveal had
  // been queued.
  EXPECT_EQ(watch.movesLeft, 1500 - kEncounterMovePoints);
  EXPECT_EQ(watch.order, kOrderNone);
  EXPECT_EQ(watch.context.unit, nullptr);
  EXPECT_EQ(watch.context.attacker, 10);
  EXPECT_EQ(watch.context.target, 100);
  EXPECT_EQ(watch.queued, (std::vector<int32_t>{kCmdRevealThing}));
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  // The reveal record belongs to the unit's seat, 1.
  EXPECT_EQ(CommandPlayerOf(buffer), 1);  // revealed to the unit's seat

  StartEncounter(10, 100);  // again: the points stop at 0 and the reveal is not queued twice
  EXPECT_EQ(watch.windows, 2);
  EXPECT_EQ(u->movesLeft, 0);
  EXPECT_EQ(watch.queued, (std::vector<int32_t>{kCmdRevealThing}));

  StartEncounter(11, 100);  // no such unit: nothing
  EXPECT_EQ(watch.windows, 2);
}

// The colony at (1280, 1280) is cell (10, 10). Revealing it marks cells x 10 to 11, y 10 to 12 for
// seat 0, the seat in the record header, and no cell for seat 1.
TEST_F(CombatTest, RevealingAColonyMarksItsBuildingSeen) {
  SetBuildingRow(0, 0, 1, 2, 3);
  RebuildTypeIndexes();
  Colony* c = AddColony(20, 1, 1280, 1280);
  Building* b = AddBuilding(25, c, 0, 1, 1280, 1280);
  (void)b;
  uint8_t record[kRevealCommandSize] = {};
  SetCommandHeader(record, kCmdRevealThing, 0);
  PutLe32(record + 4, 20);
  EXPECT_EQ(OnRevealThing(1, record), 1);
  for (int32_t y = 10; y < 13; ++y)
    for (int32_t x = 10; x < 12; ++x) EXPECT_NE(IsCellSeen(0, x, y), 0) << x << "," << y;
  EXPECT_EQ(IsCellSeen(0, 12, 10), 0);
  EXPECT_EQ(IsCellSeen(1, 10, 10), 0);
  // An unknown thing returns 0.
  PutLe32(record + 4, 99);
  EXPECT_EQ(OnRevealThing(1, record), 0);
}

class SpreadLossesTest : public CombatTest {};

// With the leader alone there is nothing to spread losses over, and with 0 losses nothing happens.
// No random numbers are drawn and no damage is done.
TEST_F(SpreadLossesTest, NothingHappensWithoutCandidatesOrLosses) {
  Unit* leader = Soldier(10, 0, 1000, kClassLeader);
  const uint64_t before = MainRandomDraws();
  SpreadLossesInContainer(leader->GetId(), 5);
  Unit* inside = Soldier(11, 0, 1000, kClassInfantry, 10);
  SpreadLossesInContainer(leader->GetId(), 0);
  EXPECT_EQ(MainRandomDraws(), before);
  EXPECT_EQ(inside->damage, 0);
  EXPECT_EQ(leader->damage, 0);
}

// Unit 12, with one hit left, caps the losses at one point. If it survives, its extra damage plus
// the first unit's damage totals 1; if it is destroyed, the first unit must be unhurt.
TEST_F(SpreadLossesTest, TheLastCandidateCapsTheLossesAndOthersAreDestroyed) {
  Soldier(10, 0, 1000, kClassLeader);
  Unit* first = Soldier(11, 0, 1000, kClassInfantry, 10);
  first->level = 5;
  Unit* last = Soldier(12, 0, 1000, kClassCavalry, 10);
  last->level = 1;
  last->damage = 1;  // one hit left: at most one point
  SpreadLossesInContainer(10, 9);
  EXPECT_EQ(first->damage + (FindThing(12) ? last->damage - 1 : 1), 1);
  // A settler picked is destroyed without using up a loss.
  Soldier(20, 0, 1000, kClassLeader);
  Soldier(21, 0, 1000, kClassSettler, 20);
  Unit* troop = Soldier(22, 0, 1000, kClassInfantry, 20);
  troop->level = 9;
  // Seeds are tried until the settler is picked. With one loss to spread, the settler is destroyed
  // and the leader stays.
  for (uint32_t seed = 1; seed < 50 && FindThing(21); ++seed) {
    SeedRandom(&gMainRandom, Spread(seed));
    SpreadLossesInContainer(20, 1);
  }
  EXPECT_EQ(FindThing(21), nullptr);
  EXPECT_NE(FindThing(20), nullptr);
}

// 120 level-9 units sit inside the leader. Only the first 100, ids 100 to 199, can be hit, and the
// losses total exactly 10.
TEST_F(SpreadLossesTest, OnlyAHundredCandidatesAreConsidered) {
  Soldier(10, 0, 1000, kClassLeader);
  for (ThingId id = 100; id < 220; ++id) Soldier(id, 0, 1000, kClassInfantry, 10)->level = 9;
  SpreadLossesInContainer(10, 10000);  // capped by the last candidate: 10 points
  int32_t total = 0;
  for (ThingId id = 100; id < 220; ++id) {
    const int32_t d = static_cast<Unit*>(FindThing(id))->damage;
    if (id >= 200) {
      EXPECT_EQ(d, 0);
    }
    total += d;
  }
  EXPECT_EQ(total, 10);
}

class DuelTest : public CombatTest {};

// The duel's two messages follow the states the world shows afterwards.
TEST_F(DuelTest, MessagesAndEffectsFollowTheStates) {
  // Expected ids (to X / to Y) by Y's state then X's, states 0 killed, 1 captured, 2 unharmed,
  // 3 wounded.
  const std::map<std::pair<int, int>, std::pair<int, int>> table = {
      {{0, 0}, {5033, 5033}}, {{0, 1}, {5034, 5031}}, {{0, 3}, {5029, 5030}}, {{0, 2}, {5029, 5030}},
      {{1, 0}, {5031, 5034}}, {{1, 1}, {5035, 5035}}, {{1, 3}, {5029, 5030}}, {{1, 2}, {5029, 5030}},
      {{2, 0}, {5036, 5029}}, {{2, 1}, {5036, 5029}}, {{2, 3}, {5039, 5038}}, {{2, 2}, {5032, 5038}},
      {{3, 0}, {5036, 5040}}, {{3, 1}, {5036, 5037}}, {{3, 3}, {5039, 5039}}, {{3, 2}, {5032, 5039}},
  };
  // Each seed rebuilds a leader duel: leader 10 of seat 0 (level 4, with one infantry) against
  // leader 20 of seat 3 (level 3, with one cavalry). Y's damage and the attack kind vary with the
  // seed. The outcome is read back from the world and must select both message ids from the table.
  std::set<std::pair<int, int>> seen;
  for (uint32_t seed = 1; seed < 160; ++seed) {
    ResetThingStore();
    ClearPostedMessages();
    Unit* x = Soldier(10, 0, 1000, kClassLeader);
    x->level = 4;
    Soldier(11, 0, 1000, kClassInfantry, 10)->level = 3;
    Unit* y = Soldier(20, 3, 1100, kClassLeader);
    y->level = 3;
    y->damage = uint8_t(seed % 2);
    Soldier(21, 3, 1100, kClassCavalry, 20)->level = 2;
    SeedRandom(&gMainRandom, Spread(seed));
    ASSERT_EQ(Attack(0, 10, 20, int32_t(seed % 3), 0), 1);
    // Gives 0 when the unit is gone, 1 when another seat owns it, 3 when its damage changed, and 2
    // when it is as before.
    auto state = [](ThingId id, int32_t owner, int32_t damage) {
      Unit* u = FindUnit(id);
      if (!u) return 0;
      if (u->owner != owner) return 1;
      return u->damage != damage ? 3 : 2;
    };
    const int xs = state(10, 0, 0), ys = state(20, 3, int32_t(seed % 2));
    ASSERT_EQ(PostedMessages().size(), 2u);
    EXPECT_EQ(PostedMessages()[0].seat, 0);
    EXPECT_EQ(PostedMessages()[1].seat, 3);
    const auto ids = table.at({ys, xs});
    EXPECT_EQ(PostedMessages()[0].id, ids.first) << "seed " << seed;
    EXPECT_EQ(PostedMessages()[1].id, ids.second) << "seed " << seed;
    EXPECT_EQ(PostedMessages()[0].ints.size(), 14u);
    EXPECT_EQ(PostedMessages()[0].texts, (std::vector<std::string>{"Unit 10", "Unit 20"}));
    if (xs == 1) {  // a captured leader loses its troops
      EXPECT_EQ(FindThing(11), nullptr);
    }
    if (ys == 1) {
      EXPECT_EQ(FindThing(21), nullptr);
    }
    if (xs == 0) {  // a killed one takes them along
      EXPECT_EQ(FindThing(11), nullptr);
    }
    EXPECT_TRUE(Pending().empty());
    seen.insert({ys, xs});
  }
  // At least four different outcome pairs must occur across the 159 seeds.
  EXPECT_GE(seen.size(), 4u);
}

TEST_F(DuelTest, ADuelWithinOneOwnerIsNotFought) {
  // Leaders of one seat, or a target that does not exist, give 0 and post no message.
  Soldier(10, 0, 1000, kClassLeader);
  Soldier(20, 0, 1100, kClassLeader);
  uint8_t r[kAttackCommandSize] = {};
  SetCommandHeader(r, kCmdAttack, 0);
  PutLe32(r + 4, 10);
  PutLe32(r + 8, 20);
  EXPECT_EQ(FightUnitBattle(r), 0);
  PutLe32(r + 8, 99);
  EXPECT_EQ(FightUnitBattle(r), 0);
  EXPECT_TRUE(PostedMessages().empty());
}
}  // namespace
