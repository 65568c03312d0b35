/*
 * Checks the colony and building commands a seat issues: upgrading, demolishing, abandoning a
 * colony, training settings, and the export and automatic flags. In kPhaseApply an Issue function
 * fills a text buffer and returns 0 for allowed or 1 for refused, without queueing. In
 * kPhaseTurnUpdate it queues a command record and applies the record's immediate effects. For
 * upgrades, demolitions and abandonments, issuing the same command again takes the first back.
 * RunCommands runs the queued records, hand-built records fed to the On handlers show what they
 * ignore, and the replay tests rerun a copied queue from a rebuilt world, expecting identical
 * snapshots.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "model/command_table.h"
#include "rules/move_commands.h"
#include "tests/model/founding_fixture.h"

namespace {

class ColonyCommandsTest : public FoundingTest {
 protected:
  // kCenter is the id under which the tests find the city center that AddStandingColony makes for
  // kColony.
  const ThingId kColony = IdOf(0, 10);
  const ThingId kCenter = IdOf(0, 12);
  const ThingId kFarmId = IdOf(0, 20);

  // Seat 0's colony at the site with a city center at a level and a level-1 farm beside it.
  Colony* MakeColony(int32_t centerLevel, std::initializer_list<int32_t> stock = {5000, 5000, 5000, 5000, 5000}) {
    Colony* colony = AddStandingColony(kColony, 0, kSite, kSite, centerLevel, stock);
    // The level-1 farm's cells start two columns east of the site on the same row. The demolition
    // test marks a 2x2 block there.
    AddBuilding(kFarmId, colony, kFarm, 1, Cell(kSite + 2), Cell(kSite));
    return colony;
  }
  std::string CheckUpgrade(ThingId id, int32_t* result, int32_t player = 0) {
    // The buffer starts empty, so a refusal that writes no text comes back as "".
    char text[kIssueTextSize] = "";
    *result = IssueUpgradeBuilding(kPhaseApply, text, player, id);
    return text;
  }
  std::string CheckDemolish(ThingId id, int32_t* result) {
    char text[kIssueTextSize] = "";
    *result = IssueDemolishBuilding(kPhaseApply, text, 0, id);
    return text;
  }
  std::string CheckAbandon(ThingId id, int32_t* result) {
    char text[kIssueTextSize] = "";
    *result = IssueAbandonColony(kPhaseApply, text, 0, id);
    return text;
  }
  static int32_t CountQueued(uint8_t kind) {
    int32_t n = 0;
    // Records are counted by kind, since a test may leave several kinds queued.
    for (int32_t k : QueuedKinds()) n += k == kind ? 1 : 0;
    return n;
  }
};

TEST_F(ColonyCommandsTest, UpgradeCheckRefusesWithOneTextPerReason) {
  struct Case {
    const char* name;
    std::function<ThingId()> setup;  // returns the building to upgrade
    const char* text;
  };
  const Case cases[] = {
      {"a training ground",
       [this] {
         Colony* c = MakeColony(2);
         auto* b = Add<TrainingBuilding>(kKindBuilding, IdOf(0, 30), 0, 0, 0, c->GetId());
         // A training ground made with Add gets its type and level set by hand. Refusing to
         // upgrade it gives the "PS10" text.
         b->type = uint8_t(kTraining);
         b->level = 1;
         return b->GetId();
       },
       "PS10"},
      {"under construction", [this] { MakeColony(2); BuildingAt(kFarmId)->level = 0; return kFarmId; }, "CB1a"},
      {"a city center at the top", [this] { MakeColony(4); return kCenter; }, "Aub1"},
      {"as high as the city center", [this] { MakeColony(1); return kFarmId; }, "CB1b"},
      {"to be demolished",
       [this] {
         MakeColony(2);
         BuildingAt(kFarmId)->buildingFlags = kBuildingDemolishQueued;
         return kFarmId;
       },
       "CB1c"},
      {"producing a unit",
       [this] {
         MakeColony(2);
         // Both 0x30 and kBuildingUpgradedThisTurn give the same refusal text, "CB1d".
         BuildingAt(kFarmId)->buildingFlags = 0x30;
         return kFarmId;
       },
       "CB1d"},
      {"upgraded in this turn update",
       [this] {
         MakeColony(2);
         BuildingAt(kFarmId)->buildingFlags = kBuildingUpgradedThisTurn;
         return kFarmId;
       },
       "CB1d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and SetUp rebuild the world between cases, since every case reuses the same ids.
    TearDown();
    SetUp();
    const ThingId id = c.setup();
    int32_t result = -1;
    EXPECT_EQ(CheckUpgrade(id, &result), TextOf(c.text));
    EXPECT_EQ(result, 1);
  }
}

TEST_F(ColonyCommandsTest, UpgradeCheckExplainsTheCostOrTheShortfall) {
  Colony* colony = MakeColony(2);
  int32_t result = -1;
  const std::string allowed = CheckUpgrade(kFarmId, &result);
  EXPECT_EQ(result, 0);
  // Only the prefix is compared, because the idle count after it is not pinned. A level-1 farm
  // going to level 2 costs 120 Gold and 60 Wood here.
  EXPECT_EQ(allowed.rfind("Upgrade cost: 120 Gold, 60 Wood. Jobs added: 6, idle: ", 0), 0u) << allowed;
  StoreOf(colony)->amount[kWood] = 50;
  // With 50 Wood against a cost of 60, the text reports 60-50=10 short. Gold is still enough, so
  // it is not listed.
  const std::string refused = CheckUpgrade(kFarmId, &result);
  EXPECT_EQ(result, 1);
  // What is short stands in place of the cost.
  EXPECT_EQ(refused.rfind("Short of 10 Wood. Jobs added: 6, idle: ", 0), 0u) << refused;
  // Seat 1 does not own the farm, so it is refused with no text at all.
  EXPECT_EQ(CheckUpgrade(kFarmId, &result, 1), "");  // another seat's building
  EXPECT_EQ(result, 1);
}

TEST_F(ColonyCommandsTest, AColonyWithoutItsStoreRefusesUpgradesWithoutText) {
  Colony* colony = MakeColony(2);
  // Without its store, the colony is refused in every phase. The check writes no text, the
  // turn-update issue returns -1 and queues nothing, and CanAffordBuilding answers 0 and empties
  // the buffer it was given.
  StoreOf(colony)->Destroy();
  int32_t result = -1;
  EXPECT_EQ(CheckUpgrade(kFarmId, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), -1);
  EXPECT_TRUE(Queued().empty());
  char text[kIssueTextSize] = "untouched";
  EXPECT_EQ(CanAffordBuilding(text, kFarm, 2, kColony), 0);
  EXPECT_EQ(std::string(text), "");
}

TEST_F(ColonyCommandsTest, TheCityCenterRisesToLevelFourAndNativesStopAtTwo) {
  // A center at level 3 may still rise to 4, while level 4 was refused above with "Aub1".
  MakeColony(3);
  int32_t result = -1;
  CheckUpgrade(kCenter, &result);
  EXPECT_EQ(result, 0);

  // A native seat's colony at level 3 still refuses a level-2 building and its own city center
  // with "CB29". Only the level-1 mine may rise.
  AddSeat(2, kNativeNation, kPlayerHuman);
  Colony* native = AddStandingColony(IdOf(2, 10), 2, kSite + 10, kSite, 3, {5000, 5000, 5000, 5000, 5000});
  Building* low = AddBuilding(IdOf(2, 20), native, kGoldMine, 1, Cell(kSite + 12), Cell(kSite));
  Building* high = AddBuilding(IdOf(2, 21), native, kGoldMine, 2, Cell(kSite + 12), Cell(kSite + 3));
  CheckUpgrade(low->GetId(), &result, 2);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(CheckUpgrade(high->GetId(), &result, 2), Text("CB29"));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(CheckUpgrade(IdOf(2, 12), &result, 2), Text("CB29"));  // whatever the type
}

TEST_F(ColonyCommandsTest, AnUpgradePostedTwiceLeavesTheStoreAsItWas) {
  Colony* colony = MakeColony(2);
  Building* farm = BuildingAt(kFarmId);
  // Issuing takes the cost at once: indices 0 and 3 drop from 5000 to 4880 and 4940, which is 120
  // Gold and 60 Wood. It also sets the waiting flag and queues one record.
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), 0);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{4880, 5000, 5000, 4940, 5000}));
  EXPECT_TRUE(farm->buildingFlags & kBuildingUpgradeWaiting);
  EXPECT_EQ(CountQueued(kCmdUpgradeBuilding), 1);

  // The same issue again refunds the cost, clears the flag and removes the record.
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), 0);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{5000, 5000, 5000, 5000, 5000}));
  EXPECT_FALSE(farm->buildingFlags & kBuildingUpgradeWaiting);
  EXPECT_TRUE(Queued().empty());

  // Once the turn update runs, the farm is level 2 and marked as upgraded this turn. Any further
  // upgrade that turn returns -1.
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), 0);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(farm->level, 2);
  EXPECT_EQ(farm->buildingFlags, kBuildingUpgradedThisTurn);
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), -1);  // busy this turn
}

TEST_F(ColonyCommandsTest, TheUpgradeHandlerTakesOnlyTheNextLevelFromTheOwner) {
  Colony* colony = MakeColony(2);
  // The record holds the header with kind and player, the building id as little-endian 32 bits at
  // offset 4, and the target level at byte 8.
  uint8_t record[kUpgradeBuildingSize] = {};
  SetCommandHeader(record, kCmdUpgradeBuilding, 0);
  PutLe32(record + 4, uint32_t(kFarmId));
  // Level 3 is skipped in both phases, because the farm is at level 1.
  record[8] = 3;  // skips level 2
  OnUpgradeBuilding(kPhaseApply, record);
  OnUpgradeBuilding(kPhaseTurnUpdate, record);
  record[8] = 2;
  // Level 2 is right, but player byte 1 is not the owner, so this is ignored too. The farm, its
  // flags and the store stay as they were.
  record[kCommandPlayerOffset] = 1;
  OnUpgradeBuilding(kPhaseApply, record);
  OnUpgradeBuilding(kPhaseTurnUpdate, record);
  EXPECT_EQ(BuildingAt(kFarmId)->level, 1);
  EXPECT_EQ(BuildingAt(kFarmId)->buildingFlags, 0);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{5000, 5000, 5000, 5000, 5000}));
}

TEST_F(ColonyCommandsTest, DemolitionCheckRefusesWithOneTextPerReason) {
  struct Case {
    const char* name;
    ThingId building;
    uint8_t level, flags;
    const char* text;
  };
  const Case cases[] = {
      {"the city center", IdOf(0, 12), 1, 0, "CB2a"},
      {"under construction", IdOf(0, 20), 0, 0, "CB1f"},
      {"an upgrade waiting", IdOf(0, 20), 1, kBuildingUpgradeWaiting, "CB20"},
      {"producing a unit", IdOf(0, 20), 1, 0x40, "CB21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    MakeColony(2);
    BuildingAt(c.building)->level = c.level;
    BuildingAt(c.building)->buildingFlags = c.flags;
    int32_t result = -1;
    EXPECT_EQ(CheckDemolish(c.building, &result), TextOf(c.text));
    EXPECT_EQ(result, 1);
  }
}

TEST_F(ColonyCommandsTest, DemolitionTogglesFreelyAndRefundsThreeQuartersInTheTurnUpdate) {
  Colony* colony = MakeColony(2);
  Building* farm = BuildingAt(kFarmId);
  // The farm's 2x2 cells are marked built, so the demolition can be seen clearing them.
  for (int32_t dx = 0; dx < 2; ++dx)
    for (int32_t dy = 0; dy < 2; ++dy) SetCellBuilt(kSite + 2 + dx, kSite + dy);
  int32_t result = -1;
  // The refund is 45 Gold and 22 Wood. That is three quarters of 60 and 30 rounded down, as the
  // test name states.
  EXPECT_EQ(CheckDemolish(kFarmId, &result), "Demolishing it returns 45 Gold, 22 Wood.");
  EXPECT_EQ(result, 0);

  // A demolition costs nothing when queued. A second issue clears the flag and the record, and the
  // store is untouched.
  EXPECT_EQ(IssueDemolishBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), 0);
  EXPECT_TRUE(farm->buildingFlags & kBuildingDemolishQueued);
  EXPECT_EQ(IssueDemolishBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), 0);
  EXPECT_FALSE(farm->buildingFlags & kBuildingDemolishQueued);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{5000, 5000, 5000, 5000, 5000}));

  IssueDemolishBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId);
  // Only the turn update removes the farm, credits the refund (5045 and 5022) and clears its
  // footprint.
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(FindThing(kFarmId), nullptr);
  EXPECT_EQ(Amounts(StoreOf(colony)), (std::vector<int32_t>{5045, 5000, 5000, 5022, 5000}));
  EXPECT_FALSE(IsCellBuilt(kSite + 3, kSite + 1));
}

TEST_F(ColonyCommandsTest, TheDemolitionHandlerLeavesTheCityCenterAndForeignBuildings) {
  MakeColony(2);
  uint8_t record[kDemolishBuildingSize] = {};
  SetCommandHeader(record, kCmdDemolishBuilding, 0);
  PutLe32(record + 4, uint32_t(kCenter));
  // The handler leaves the city center standing, and the colony stays at level 2.
  OnDemolishBuilding(kPhaseApply, record);
  OnDemolishBuilding(kPhaseTurnUpdate, record);
  EXPECT_NE(FindThing(kCenter), nullptr);
  EXPECT_EQ(ColonyAt(kColony)->GetLevel(), 2);
  PutLe32(record + 4, uint32_t(kFarmId));
  // A record from seat 1 for seat 0's farm neither demolishes it nor sets its queued flag.
  record[kCommandPlayerOffset] = 1;
  OnDemolishBuilding(kPhaseApply, record);
  OnDemolishBuilding(kPhaseTurnUpdate, record);
  EXPECT_NE(FindThing(kFarmId), nullptr);
  EXPECT_EQ(BuildingAt(kFarmId)->buildingFlags, 0);
}

// A colony founded in this turn by a settler, with its city center and a farm placed.
struct Founded {
  // The ids returned by Found and by the two IssuePlaceBuilding calls.
  ThingId colony, center, farm;
};

class AbandonTest : public ColonyCommandsTest {
 protected:
  const ThingId kSettler = IdOf(0, 50);
  const ThingId kCargo = IdOf(0, 51);

  // extra gold and wood go into the new colony's store before anything is placed, for a store
  // made at the founding that could not pay for both buildings.
  Founded FoundAndBuild(int32_t extra = 0) {
    Founded f{};
    f.colony = Found(0, kSettler, "Haven");
    // ColonyAt is checked, so the extra amount is skipped if founding made no colony.
    if (Colony* colony = ColonyAt(f.colony)) {
      StoreOf(colony)->amount[kGold] += extra;
      StoreOf(colony)->amount[kWood] += extra;
    }
    f.center = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, f.colony, kCityCenter, kSite, kSite, 0);
    f.farm = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, f.colony, kFarm, kSite + 2, kSite, 0);
    return f;
  }
};

TEST_F(AbandonTest, AbandoningASameTurnColonyGivesTheSettlerBackItsCargoAndMoves) {
  founding_.currentPlayer = 0;
  Unit* settler = AddSettler(kSettler);
  settler->orders = kOrderAutomatic;
  // The cargo lot goes from {200,20,30,100,50} to {90,20,30,50,50}: founding and the two
  // placements took 110 Gold and 50 Wood from it.
  CommodityLot* cargo = AddCargo(kCargo, settler, {200, 20, 30, 100, 50});
  Unit* guard = AddUnitOf(IdOf(0, 52), kClassInfantry, 0, Cell(kSite), Cell(kSite));
  const Founded f = FoundAndBuild();
  guard->SetContainer(f.colony);
  EXPECT_EQ(Amounts(cargo), (std::vector<int32_t>{90, 20, 30, 50, 50}));
  // Founding and each placement queue one record, in the order issued.
  EXPECT_EQ(QueuedKinds(), (std::vector<int32_t>{kCmdFoundColony, kCmdPlaceBuilding, kCmdPlaceBuilding}));

  int32_t result = -1;
  EXPECT_EQ(CheckAbandon(f.colony, &result), "");
  EXPECT_EQ(result, 0);
  // Abandoning a colony founded this turn removes all three records. It gives the cargo back in
  // full, frees the settler with 77 moves and no flags or orders, and puts the guard out.
  EXPECT_EQ(IssueAbandonColony(kPhaseTurnUpdate, nullptr, 0, f.colony), kAbandonDone);

  EXPECT_EQ(FindThing(f.colony), nullptr);
  EXPECT_EQ(FindThing(f.center), nullptr);
  EXPECT_EQ(FindThing(f.farm), nullptr);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(FindThing(kCargo), cargo);
  EXPECT_EQ(cargo->container, kSettler);
  EXPECT_EQ(Amounts(cargo), (std::vector<int32_t>{200, 20, 30, 100, 50}));
  EXPECT_EQ(settler->container, kNoThing);
  EXPECT_EQ(settler->movesLeft, 77);
  EXPECT_EQ(settler->unitFlags, 0);
  EXPECT_EQ(settler->GetOrder(), kOrderNone);
  EXPECT_EQ(guard->container, kNoThing);
  for (int32_t dx = 0; dx < 4; ++dx) EXPECT_FALSE(IsCellBuilt(kSite + dx, kSite));
  // founding_.calls logs the fixture's callbacks. Each removed building gets a "message <id> 3"
  // entry.
  for (ThingId id : {f.center, f.farm})
    EXPECT_NE(std::find(founding_.calls.begin(), founding_.calls.end(), "message " + std::to_string(id) + " 3"),
              founding_.calls.end());

  // The settler can found again.
  EXPECT_EQ(CheckFound(0, kSettler, kSite, kSite, &result), Text("CB03"));
}

TEST_F(AbandonTest, ASettlerWithoutCargoGetsNoGoodsBack) {
  founding_.currentPlayer = 0;
  AddSettler(kSettler);
  // Twenty extra Gold and Wood let the store pay for both buildings without cargo.
  const Founded f = FoundAndBuild(20);
  ASSERT_NE(FindThing(f.farm), nullptr);
  const ThingId store = ColonyAt(f.colony)->storeId;
  EXPECT_EQ(IssueAbandonColony(kPhaseTurnUpdate, nullptr, 0, f.colony), kAbandonDone);
  EXPECT_EQ(FindThing(store), nullptr);
  // The store goes with the colony, leaving only the settler among all things.
  EXPECT_EQ(GetThingCount(), 1);  // the settler alone
  EXPECT_TRUE(Queued().empty());
}

TEST_F(AbandonTest, AColonyOfLevelOneOrMoreIsNotAbandoned) {
  Colony* colony = MakeColony(1);
  int32_t result = -1;
  EXPECT_EQ(CheckAbandon(kColony, &result), Text("CB2b"));
  EXPECT_EQ(result, 1);
  const std::string before = Snapshot();
  // Posted without the check, the record stays queued and does nothing; posting again takes
  // it back.
  EXPECT_EQ(IssueAbandonColony(kPhaseTurnUpdate, nullptr, 0, kColony), kAbandonDone);
  EXPECT_EQ(CountQueued(kCmdAbandonColony), 1);
  EXPECT_TRUE(colony->flags & kThingAbandonQueued);
  EXPECT_EQ(IssueAbandonColony(kPhaseTurnUpdate, nullptr, 0, kColony), kAbandonDone);
  EXPECT_TRUE(Queued().empty());
  // After the second issue removes the record, the snapshot matches the one taken before, so the
  // queued record changed nothing while it stood.
  EXPECT_EQ(Snapshot(), before);

  // A population of 41 gives "CB01", and an unknown id gives "CB00".
  colony->population = 41;
  EXPECT_EQ(CheckAbandon(kColony, &result), Text("CB01"));
  EXPECT_EQ(CheckAbandon(IdOf(0, 99), &result), Text("CB00"));
  EXPECT_EQ(result, 1);
}

TEST_F(AbandonTest, AnInconsistentQueueChangesNothing) {
  AddSettler(kSettler);
  const Founded f = FoundAndBuild(20);
  ASSERT_NE(FindThing(f.farm), nullptr);
  // Dropping the farm's placing record leaves a queue that no longer matches the colony's
  // buildings.
  for (uint8_t* r : Queued())
    if (CommandKindOf(r) == kCmdPlaceBuilding && GetLeS32(r + kPlaceIdOffset) == f.farm) {
      RemoveCommand(r);
      break;
    }
  uint8_t record[kAbandonColonySize] = {};
  SetCommandHeader(record, kCmdAbandonColony, 0);
  PutLe32(record + 4, uint32_t(f.colony));
  QueueCommandFirst(record);  // runs AbandonColony, which finds no placing record for the farm
  const std::string before = Snapshot();
  // AbandonColony reports kAbandonInconsistent and leaves the snapshot and the city center as they
  // were.
  EXPECT_EQ(AbandonColony(f.colony), kAbandonInconsistent);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_NE(ColonyAt(f.colony)->FindCityCenter(), nullptr);
}

TEST_F(ColonyCommandsTest, TrainingSettingsReplaceTheQueuedOnes) {
  Colony* colony = MakeColony(2);
  auto* training = Add<TrainingBuilding>(kKindBuilding, IdOf(0, 30), 0, 0, 0, colony->GetId());
  // Two sets of settings a seat may send: modes 0..2, amounts within the training levels.
  uint8_t first[kTrainingBytes] = {};
  uint8_t second[kTrainingBytes] = {};
  TrainingBuilding values;
  // Two different encodings: modes cycle through 0..2 shifted by the pass, and group amounts and
  // lastAmount differ by one between passes.
  for (int32_t pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < TrainingBuilding::kTrainingModes; ++i) values.modes[i] = uint8_t((i + pass) % 3);
    values.shipMode = uint8_t(pass);
    for (int32_t i = 0; i < TrainingBuilding::kGroupSize; ++i) {
      values.groupA[i] = 100 * (i + 1) + pass;
      values.groupB[i] = 1000 * (i + 1) + pass;
    }
    values.lastAmount = 999999 - pass;
    EncodeTrainingSettings(values, pass == 0 ? first : second);
  }
  // The apply-phase issue queues nothing, so the turn-update one leaves exactly one record. The
  // building then encodes back to `second`.
  IssueTrainingSettings(kPhaseApply, nullptr, 0, training->GetId(), first);
  IssueTrainingSettings(kPhaseTurnUpdate, nullptr, 0, training->GetId(), second);
  EXPECT_EQ(CountQueued(kCmdTrainingSettings), 1);
  uint8_t stored[kTrainingBytes];
  EncodeTrainingSettings(*training, stored);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + kTrainingBytes), std::vector<uint8_t>(second, second + kTrainingBytes));

  uint8_t record[kTrainingSettingsSize] = {};
  // A record from seat 1 with all-zero settings leaves seat 0's building as it was.
  SetCommandHeader(record, kCmdTrainingSettings, 1);  // another seat's
  PutLe32(record + 4, uint32_t(training->GetId()));
  OnTrainingSettings(kPhaseApply, record);
  EncodeTrainingSettings(*training, stored);
  EXPECT_EQ(std::vector<uint8_t>(stored, stored + kTrainingBytes), std::vector<uint8_t>(second, second + kTrainingBytes));
}

TEST_F(ColonyCommandsTest, ExportAndAutomaticFlagsFollowTheLastCommand) {
  Colony* colony = MakeColony(2);
  // In kPhaseApply the command only checks and queues nothing.
  IssueSetColonyExport(kPhaseApply, nullptr, 0, kColony, 1);
  EXPECT_TRUE(Queued().empty());
  // A nonzero value such as 5 sets the export flag.
  IssueSetColonyExport(kPhaseTurnUpdate, nullptr, 0, kColony, 5);
  EXPECT_EQ(colony->colonyFlags, kColonyExport);
  IssueSetColonyAutomatic(kPhaseTurnUpdate, nullptr, 0, kColony, 1);
  // Setting automatic also sets kColonyPlanning, and clearing automatic leaves planning set.
  EXPECT_EQ(colony->colonyFlags, kColonyExport | kColonyPlanning | kColonyAutomatic);
  IssueSetColonyAutomatic(kPhaseTurnUpdate, nullptr, 0, kColony, 0);
  IssueSetColonyExport(kPhaseTurnUpdate, nullptr, 0, kColony, 0);
  EXPECT_EQ(colony->colonyFlags, kColonyPlanning);
  // Seat 1 does not own the colony, so its command changes nothing.
  IssueSetColonyExport(kPhaseTurnUpdate, nullptr, 1, kColony, 1);  // not seat 1's colony
  EXPECT_EQ(colony->colonyFlags, kColonyPlanning);
}

// Turn processing rebuilds every seat's turn from the previous game by replaying the queued
// commands; the replay must make the same model as playing the turn did.
class ReplayTest : public ColonyCommandsTest {
 protected:
  // The world at the start of the turn: two settlers (one with cargo) and a standing colony
  // with a farm and a training ground.
  void MakeWorld() {
    ClearMap();
    // Every cell within kSeenRadius of the site is marked seen by seat 0.
    for (int32_t dy = -kSeenRadius; dy <= kSeenRadius; ++dy)
      for (int32_t dx = -kSeenRadius; dx <= kSeenRadius; ++dx) SetCellSeen(0, kSite + dx, kSite + dy);
    // Fixed id counters make things created during the turn get the same ids when replayed.
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 100 + seat);
    Colony* colony = AddStandingColony(kColony, 0, kSite - 10, kSite, 2, {5000, 5000, 5000, 5000, 5000});
    AddBuilding(kFarmId, colony, kFarm, 1, Cell(kSite - 8), Cell(kSite));
    AddBuilding(IdOf(0, 21), colony, kFarm, 1, Cell(kSite - 8), Cell(kSite + 2));
    Add<TrainingBuilding>(kKindBuilding, IdOf(0, 30), 0, Cell(kSite - 12), Cell(kSite), kColony);
    Unit* a = AddSettler(IdOf(0, 50), kSite, kSite);
    AddCargo(IdOf(0, 51), a, {300, 10, 10, 100, 60});
    AddSettler(IdOf(0, 52), kSite + 10, kSite);
  }
  void ClearWorld() {
    // Each thing's object is destroyed with its slot freed before the store is reset, so MakeWorld
    // can reuse the same ids.
    for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ResetThingStore();
  }
  // The queued records of the turn.
  static std::vector<uint8_t> TakeQueue() {
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    // Only the used part of the buffer, bytes 0 to *used, is the turn.
    return std::vector<uint8_t>(buffer, buffer + *used);
  }
  // Every machine starts from the game saved before the turn and replays the turn's records.
  void ReplayFromTheStart(const std::vector<uint8_t>& turn) {
    ClearWorld();
    ClearCommandQueue();
    // currentPlayer is -1 while replaying, as no seat is playing.
    founding_.currentPlayer = -1;
    MakeWorld();
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    // The records are copied back in and *used is restored before RunCommands replays them in
    // kPhaseApply.
    std::memcpy(buffer, turn.data(), turn.size());
    *used = int32_t(turn.size());
    RunCommands(kPhaseApply);
  }
};

TEST_F(ReplayTest, ReplayingASeatsCommandsGivesTheModelOfItsPlay) {
  MakeWorld();
  founding_.currentPlayer = 0;
  // The turn founds Alpha with a center and a farm. It founds Beta with a center and abandons it,
  // upgrades the farm, upgrades farm 21 and takes that back before demolishing it, and sends
  // training settings, export and automatic.
  const ThingId a = Found(0, IdOf(0, 50), "Alpha");
  IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, a, kCityCenter, kSite, kSite, 0);
  IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, a, kFarm, kSite + 2, kSite, 0);
  const ThingId b = Found(0, IdOf(0, 52), "Beta", kSite + 10, kSite);
  IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, b, kCityCenter, kSite + 10, kSite, 0);
  EXPECT_EQ(IssueAbandonColony(kPhaseTurnUpdate, nullptr, 0, b), kAbandonDone);
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, kFarmId), 0);
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 21)), 0);
  EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 21)), 0);  // taken back
  IssueDemolishBuilding(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 21));
  // Only the first eight bytes are given, and the rest stay zero.
  uint8_t settings[kTrainingBytes] = {1, 0, 2, 0, 1, 0, 2, 5};
  IssueTrainingSettings(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 30), settings);
  IssueSetColonyExport(kPhaseTurnUpdate, nullptr, 0, kColony, 1);
  IssueSetColonyAutomatic(kPhaseTurnUpdate, nullptr, 0, kColony, 1);
  ReissuePlayerState(0);
  const std::string played = Snapshot();
  EXPECT_NE(played.find("'Alpha'"), std::string::npos);
  EXPECT_EQ(played.find("'Beta'"), std::string::npos);

  // The queue is copied before the turn update runs it.
  const std::vector<uint8_t> turn = TakeQueue();
  RunCommands(kPhaseTurnUpdate);
  const std::string updated = Snapshot();

  // The replay must match the played snapshot, and running the turn update after it must match the
  // updated one.
  ReplayFromTheStart(turn);
  EXPECT_EQ(Snapshot(), played);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(Snapshot(), updated);
}

}  // namespace

namespace {
TEST_F(ReplayTest, ALotMovedDuringTheTurnIsReplayedToItsPlace) {
  MakeWorld();
  founding_.currentPlayer = 0;
  const ThingId settler = IdOf(0, 50), cargo = IdOf(0, 51);
  // The cargo is put down beside its settler, then taken aboard again and put down once more.
  ASSERT_EQ(MoveIntoContainer(kPhaseTurnUpdate, nullptr, 0, kNoThing, cargo), kMoveDone);
  ASSERT_EQ(MoveIntoContainer(kPhaseTurnUpdate, nullptr, 0, settler, cargo), kMoveDone);
  ASSERT_EQ(MoveIntoContainer(kPhaseTurnUpdate, nullptr, 0, kNoThing, cargo), kMoveDone);
  EXPECT_EQ(FindThing(cargo)->container, kNoThing);
  int32_t overwrites = 0;
  // Byte 0 of a record holds its kind, as this count reads it. Three moves of the lot leave a
  // single kCmdUpdateLot record.
  for (uint8_t* r : Queued()) overwrites += r[0] == kCmdUpdateLot;
  EXPECT_EQ(overwrites, 1) << "only the last move of the lot travels";
  const std::string played = Snapshot();

  // Replaying that one record must put the lot on the ground as the played turn left it.
  ReplayFromTheStart(TakeQueue());
  EXPECT_EQ(Snapshot(), played);
}
}  // namespace
