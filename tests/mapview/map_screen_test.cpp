// The map screen's mode, entry and unit pass.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "dialogs/advisor.h"

#include "engine/timebase.h"
#include "flow/scores.h"
#include "model/model_state.h"
#include "model/seat_checks.h"
#include "rules/combat.h"
#include "rules/unit_movement.h"
#include "tests/mapview/map_screen_fixture.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/host_relays.h"

namespace {

TEST_F(MapScreenTest, FirstEntryZoomsToFiveOnTheLastOwnUnitInListOrder) {
  AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  AddUnitOf(0x1000001, 1, 1, 90 * 128, 90 * 128, kNoThing, 1);  // another seat's, later in the list
  AddUnitOf(0x101, 1, 1, 70 * 128 + 64, 60 * 128 + 64);
  AddUnitOf(0x1000002, 1, 1, 20 * 128, 20 * 128, kNoThing, 1);
  Enter();
  EXPECT_EQ(GetGameMode(), kMapScreenMode);
  EXPECT_EQ(MapZoomLevel(), 5);
  const int16_t* centre = MapCentrePoint();
  EXPECT_NEAR(centre[0], 70 * 128 + 64, 8);
  EXPECT_NEAR(centre[1], 60 * 128 + 64, 8);
}

TEST_F(MapScreenTest, ASeatWithoutUnitsKeepsTheOriginAndAStoredViewIsRestored) {
  SetMapZoomLevel(5);
  MapSetOrigin(123, 45);
  Enter();
  EXPECT_EQ(MapOriginX(), 123);
  EXPECT_EQ(MapOriginY(), 45);
  SetGameMode(0, 0);
  PlayerRecord* p = FindPlayer(0);
  p->mapZoom = 3;
  p->viewX = 100 * 128;
  p->viewY = 80 * 128;
  Enter();
  EXPECT_EQ(MapZoomLevel(), 3);
  EXPECT_NEAR(MapCentrePoint()[0], 100 * 128, 32);
  EXPECT_NEAR(MapCentrePoint()[1], 80 * 128, 32);
}

TEST_F(MapScreenTest, EnteringTwiceCreatesEachSpriteOnce) {
  SeeAll(0);
  AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  AddUnitOf(0x1000001, 1, 1, 41 * 128 + 64, 50 * 128 + 64, kNoThing, 1);
  Enter();
  Frame();
  Frame();
  EXPECT_EQ(CountObjectsOfKind(kUnitSpriteKind), 2);
  Enter();  // the same mode again: leave, then enter
  Frame();
  Frame();
  EXPECT_EQ(CountObjectsOfKind(kUnitSpriteKind), 2);
  EXPECT_NE(FindThingObject(0x100), nullptr);
  EXPECT_NE(FindThingObject(0x1000001), nullptr);
}

TEST_F(MapScreenTest, ForeignUnitsGetSpritesOnlyOnceTheirCellIsSeen) {
  AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  AddUnitOf(0x1000001, 1, 1, 60 * 128 + 64, 50 * 128 + 64, kNoThing, 1);
  SetCellSeen(0, 40, 50);
  Enter();
  Frame();
  EXPECT_NE(FindThingObject(0x100), nullptr);
  EXPECT_EQ(FindThingObject(0x1000001), nullptr);
  SetCellSeen(0, 60, 50);
  Frame();
  EXPECT_NE(FindThingObject(0x1000001), nullptr);
}

// A unit told to walk east; true when it moved after a number of frames.
struct WalkCase {
  const char* name;
  uint8_t type;
  uint8_t shift;
  bool pressKey;
  bool moves;
  int32_t budget;
};

TEST_F(MapScreenTest, HumanSeatsWaitForTheFirstInputAndBudgetsFollowSeatAndShift) {
  const WalkCase cases[] = {
      {"Seat", kPlayerHuman, 0, false, false, kStepBudget},
      {"Seat", kPlayerHuman, 0, true, true, kStepBudget},
      {"Seat", kPlayerHuman, kShiftLeft, true, true, kFastStepBudget},
      {"Sys.Seat", kPlayerHuman, 0, false, true, kFastStepBudget},
  };
  SeeAll(0);
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pressKey ? " key" : "") + (c.shift ? " shift" : ""));
    SetSeatName(0, c.name, c.type);
    for (int32_t i = 0; i < GetThingCount(); ++i) DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ResetThingStore();
    Unit* u = WalkingEast();
    Enter();
    UnitStepBudget = -1;
    KbdSetShiftFlags(c.shift);
    if (c.pressKey) gGameMode.key('z', 0, 0);  // any key starts the turn clock
    const int32_t x0 = u->x;
    for (int i = 0; i < 3; ++i) Frame();
    KbdSetShiftFlags(0);
    EXPECT_EQ(u->x != x0, c.moves);
    if (c.moves) {
      EXPECT_EQ(UnitStepBudget, c.budget);
    }
    SetGameMode(0, 0);
  }
}

TEST_F(MapScreenTest, WithoutAnimationTheBudgetIs300AndNoSpritesAreMade) {
  SeeAll(0);
  AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  MapStepUnits(0);
  EXPECT_EQ(UnitStepBudget, kFastStepBudget);
  EXPECT_EQ(CountObjectsOfKind(kUnitSpriteKind), 0);
  EXPECT_EQ(FindThing(0x100)->viewFlags & 1, 0);
}

TEST_F(MapScreenTest, AModalWindowStopsUnitsAndTheComputerButNotTheSprites) {
  SeeAll(0);
  Unit* u = WalkingEast();
  Enter();
  StartTurnClock();
  Window* modal = WinNewWindow(100, 100, 50, 50, 215, 0, nullptr);
  WinMakeModal(modal);
  ASSERT_NE(WinModalWindow(), nullptr);
  const int32_t x0 = u->x;
  const int64_t steps = aiTurns_->steps;
  Frame();
  EXPECT_EQ(u->x, x0);
  EXPECT_EQ(aiTurns_->steps, steps);
  EXPECT_NE(FindThingObject(0x100), nullptr);
}

TEST_F(MapScreenTest, AComputerSeatWithPathWorkLeftStepsNothing) {
  SeeAll(0);
  SetSeatName(0, "Robot", kPlayerComputer);
  Unit* u = AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  u->movesLeft = 1000;
  // A request far away keeps the finder busy for more than one step.
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(4, x, y);
  MoveToDefault(u, kNoThing, 200, 200);
  const int32_t x0 = u->x;
  const int64_t steps = aiTurns_->steps;
  gSkipFrameWait = 0;
  EXPECT_EQ(MapStepUnits(0), 1);
  EXPECT_EQ(u->x, x0);
  EXPECT_EQ(aiTurns_->steps, steps);
  EXPECT_EQ(gSkipFrameWait, 1);
}

TEST_F(MapScreenTest, AfterTheGameEndsEverythingIsSeenAndThePassDoesNothing) {
  SetGamePhase(kGamePhaseOver);
  Unit* u = AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  u->movesLeft = 1000;
  Enter();
  EXPECT_GT(IsCellSeen(0, 200, 10), 0);
  EXPECT_GT(IsCellSeen(0, 0, 255), 0);
  EXPECT_EQ(UiWindowsShowing(GetString(MakeStringId("EN13"))), 1) << "the final scores show";
  EXPECT_EQ(MapStepUnits(1), 0);
  EXPECT_EQ(CountObjectsOfKind(kUnitSpriteKind), 0);
  SetGamePhase(0);
}

// Counts the credits the map view asks for.
class CreditsCounter : public MapviewHostRelay {
 public:
  void LoadCredits() override { ++loads; }
  int32_t loads = 0;
};

// The credits would rise behind the final scores: they start once the player closes them.
TEST_F(MapScreenTest, TheCreditsRiseOnceTheFinalScoresAreClosed) {
  SetGamePhase(kGamePhaseOver);
  CreditsCounter counter;
  Enter();
  Window* scores = nullptr;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    if (UiFindByText(w, GetString(MakeStringId("EN13")))) scores = w;
  ASSERT_NE(scores, nullptr);
  EXPECT_EQ(counter.loads, 0);
  scores->Close();
  WinProcessCloseRequests();
  EXPECT_EQ(counter.loads, 1);
  EXPECT_EQ(UiWindowsShowing(GetString(MakeStringId("EN13"))), 0);
  SetGamePhase(0);
}

// Counts the unit passes the map view tells its host.
class PassCounter : public MapviewHostRelay {
 public:
  void NoteUnitPass() override {
    ++passes;
    MapviewHostRelay::NoteUnitPass();
  }
  int32_t passes = 0;
};

TEST_F(MapScreenTest, EveryUnitPassIsToldOnceAlsoOneThatFindsTheGameOver) {
  AddUnitOf(0x100, 1, 1, 40 * 128 + 64, 50 * 128 + 64);
  PassCounter counter;
  MapStepUnits(0);
  MapStepUnits(1);
  EXPECT_EQ(counter.passes, 2);
  SetGamePhase(kGamePhaseOver);
  EXPECT_EQ(MapStepUnits(1), 0);
  EXPECT_EQ(counter.passes, 3);
  SetGamePhase(0);
}

TEST_F(MapScreenTest, RevealedCellsBecomeTheSpritesTerrainRefresh) {
  for (int32_t y = 0; y < kMapSide; ++y)
    for (int32_t x = 0; x < kMapSide; ++x) SetCellTerrain(4, x, y);
  SetCellSeen(0, 40, 50);
  WalkingEast();
  Enter();
  StartTurnClock();
  Frame();  // the sprite comes first
  DisplayObject* sprite = FindThingObject(0x100);
  ASSERT_NE(sprite, nullptr);
  bool refreshed = false;
  for (int i = 0; i < 20 && !refreshed; ++i) {
    MapStepUnits(1);
    refreshed = !RectIsEmpty(sprite->terrainRefresh);
    if (refreshed) {
      EXPECT_EQ(sprite->terrainRefresh.x1, NewlySeenRect.x1);
      EXPECT_EQ(sprite->terrainRefresh.y2, NewlySeenRect.y2);
    }
  }
  EXPECT_TRUE(refreshed);
}

TEST_F(MapScreenTest, ABuildingRevealedByAnAttackGetsItsObjectAndTerrainAtOnce) {
  SetBuildingRow(0, 0, 1, 2, 3);
  Colony* colony = AddColony(0x300, 1, 50 * 128, 50 * 128);
  AddBuilding(0x310, colony, 0, 1, 50 * 128, 50 * 128);
  Enter();
  MapScrollToCell(50, 50);
  Frame();
  EXPECT_EQ(FindThingObject(0x310), nullptr) << "its cells are not seen yet";
  RevealThingTo(0, colony);
  DisplayObject* o = FindThingObject(0x310);
  ASSERT_NE(o, nullptr) << "before any frame";
  EXPECT_EQ(o->kind, kBuildingSpriteKind);
  const Rect footprint = o->terrainRefresh;
  EXPECT_EQ(footprint.x1, 50);
  EXPECT_EQ(footprint.y1, 50);
  EXPECT_EQ(footprint.x2, 52);
  EXPECT_EQ(footprint.y2, 53);
  Frame();
  EXPECT_TRUE(RectIsEmpty(o->terrainRefresh)) << "the frame redrew the footprint's terrain";
  EXPECT_EQ(CountObjectsOfKind(kBuildingSpriteKind), 1) << "the decoration step adds no second one";
}

TEST_F(MapScreenTest, ThePaletteCyclesThreeTimesASecondAtAnyFrameRate) {
  Enter();
  for (int fps : {5, 20, 60}) {
    SCOPED_TRACE(fps);
    uint8_t before[18];
    int changes = 0;
    uint8_t now[18];
    ReadDacPalette(before, 240, 6);
    for (int f = 0; f < 2 * fps; ++f) {
      AdvanceClockMs(uint64_t(1000 / fps));
      CycleMapPalette();
      ReadDacPalette(now, 240, 6);
      if (std::memcmp(before, now, 18) != 0) {
        ++changes;
        std::memcpy(before, now, 18);
      }
    }
    EXPECT_NEAR(changes, 6, 1);
  }
}

TEST_F(MapScreenTest, MapPulseRunsUpAndDownEvery64Frames) {
  Enter();
  std::vector<int> seen;
  for (int f = 0; f < 66; ++f) {
    Frame();
    seen.push_back(MapPulse);
  }
  const int first = seen[0];
  ASSERT_EQ(first % 4, 0);
  int peak = 0;
  for (size_t i = 1; i < seen.size(); ++i) {
    EXPECT_EQ(std::abs(seen[i] - seen[i - 1]), 4) << i;
    peak = std::max(peak, seen[i]);
  }
  EXPECT_EQ(peak, 128);
  EXPECT_EQ(seen[64], seen[0]);
  EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 0);
}

TEST_F(MapScreenTest, EntryRunsTheChecksAndStartsAComputerRunSeat) {
  SetSeatName(0, "Sys.Anna", kPlayerHuman);
  LiveSettings().scenario = 7;
  MapAmbienceCounters().censusRow = 100;
  Enter();
  EXPECT_EQ(AiTurnState(), kAiPlanning) << "the computer plays the seat";
  EXPECT_EQ(LastAdviceTopic(), 4);  // the first turn's messages: only the advice
  EXPECT_FALSE(IsTurnClockRunning());
  EXPECT_EQ(MapAmbienceCounters().censusRow, 0) << "the census restarts";
  EXPECT_NE(WinFindWindow(kControlBarId), nullptr);
  SetGameMode(0, 0);
  EXPECT_EQ(WinFindWindow(kControlBarId), nullptr);
  EXPECT_EQ(TargetClickArmed, 0);
}

// Outside the tutorial the turn's start forces its own advice only: from the second turn on,
// when the checks show nothing, the next request (the status panel's first opening) finds the
// advice neither forced nor on, and no window opens.
TEST_F(MapScreenTest, TheTurnStartsForcingEndsWithItsOwnRequests) {
  LiveSettings().scenario = 0;
  SetTurnCounter(2);
  Enter();
  EXPECT_EQ(gForcedAdvice, 0);
  ShowAdvice(5);
  EXPECT_EQ(WinFindWindow(kAdviceWindowId), nullptr);
  EXPECT_EQ(LastAdviceForced(), 0);
}

}  // namespace

// The editor opens on seat 0's view point; a new scenario's seat 0 has none yet, so it opens
// on the seat's start position, or on the map's centre when no start was chosen. No turn's
// welcome advice opens over it.
TEST_F(MapScreenTest, TheEditorOpensOnTheLandWithoutTheTurnsAdvice) {
  constexpr int32_t kCentre = kMapSide * kWorldUnitsPerCell / 2;
  const struct {
    const char* name;
    int16_t viewX, viewY;
    int16_t startX, startY;
    int32_t zoom;
    int32_t wantX, wantY;
  } cases[] = {
      {"stored view", 90 * 128, 70 * 128, 200 * 128, 40 * 128, 3, 90 * 128, 70 * 128},
      {"start position", 0, 0, 200 * 128, 40 * 128, -1, 200 * 128, 40 * 128},
      {"start position, zoom kept", 0, 0, 200 * 128, 40 * 128, 3, 200 * 128, 40 * 128},
      {"map centre", 0, 0, 0, 0, -1, kCentre, kCentre},
  };
  SetScenarioEditMode(1);
  SetTurnCounter(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerRecord* p = FindPlayer(0);
    p->viewX = c.viewX;
    p->viewY = c.viewY;
    p->mapZoom = c.zoom;
    GetStartPositions()[0] = {c.startX, c.startY};
    SetGameMode(kMapScreenMode, 0);
    EXPECT_NEAR(MapCentrePoint()[0], c.wantX, 32);
    EXPECT_NEAR(MapCentrePoint()[1], c.wantY, 32);
    EXPECT_EQ(WinFindWindow(kAdviceWindowId), nullptr);
    SetGameMode(0, 0);
  }
  ClearGameVars();
  SetScenarioEditMode(0);
}

namespace {

constexpr int32_t kEdgeX = 40 * 128 + 126;  // just west of the edge of cells 40 and 41

class UnitPassTest : public MapScreenTest {
 protected:
  // Seat `owner`'s unit at kEdgeX, so its first step enters an unseen cell, sent `cells`
  // to the east (0: it stands at its target, with nothing to do).
  Unit* NearEdge(ThingId id, int32_t owner, int32_t cellY, int32_t cells) {
    SetUnitRow(0, {1, 1, 0, {}, 1000, 0, 0, 0});
    Unit* u = AddUnitOf(id, 1, 1, kEdgeX, cellY * 128 + 64, kNoThing, owner);
    u->movesLeft = 1000;
    u->SetMoveTarget(kEdgeX + cells * 128, cellY * 128 + 64);
    return u;
  }
};

std::vector<uint8_t> Bytes(const Unit* u) {
  const auto* p = reinterpret_cast<const uint8_t*>(u);
  return std::vector<uint8_t>(p, p + sizeof(Unit));
}

TEST_F(UnitPassTest, APassLeavesIdleUnitsAloneAndStepsThemOnceTheyGetWork) {
  Unit* idle = NearEdge(0x100, 0, 50, 0);
  Colony* colony = AddColony(0x300, 0, 40 * 128, 52 * 128);
  Unit* boarded = NearEdge(0x101, 0, 52, 3);
  boarded->SetContainer(colony->GetId());
  Unit* foreign = NearEdge(0x1000001, 1, 54, 3);
  const std::vector<uint8_t> idleBefore = Bytes(idle), boardedBefore = Bytes(boarded);
  const int32_t foreignX = foreign->x;
  EXPECT_EQ(MapStepUnits(0), 1) << "a unit of the seat stands at its target";
  EXPECT_EQ(Bytes(idle), idleBefore);
  EXPECT_EQ(Bytes(boarded), boardedBefore);
  EXPECT_EQ(foreign->x, foreignX) << "another seat's unit waits for its own seat";

  // Work given between passes: a target, leaving the carrier, a change of owner.
  idle->SetMoveTarget(WorldInt(idle->x) + 3 * 128, WorldInt(idle->y));
  boarded->SetContainer(kNoThing);
  foreign->owner = 0;
  EXPECT_EQ(MapStepUnits(0), 2);
  EXPECT_GT(WorldInt(idle->x), kEdgeX);
  EXPECT_GT(WorldInt(boarded->x), kEdgeX);
  EXPECT_GT(foreign->x, foreignX);
}

// Runs a change of the thing list while the first walker's step reveals its first new cells.
class ListChangeDuringStep : public RulesHostRelay {
 public:
  explicit ListChangeDuringStep(std::function<void()> change) : change_(std::move(change)) {}
  void RefreshMapMarkers() override {
    if (change_) std::exchange(change_, nullptr)();
    RulesHostRelay::RefreshMapMarkers();
  }

 private:
  std::function<void()> change_;
};

TEST_F(UnitPassTest, ThingsRemovedOrAddedDuringAStepLeaveEveryOtherUnitSteppedOnce) {
  struct Case {
    const char* name;
    ThingId removed;  // taken off the list by the first walker's step (-1 none)
    bool adds;        // that step registers a further walker of the seat
  } cases[] = {
      {"the stepping unit", 0x100, false},
      {"a unit before it", 0x1000001, false},
      {"a unit after it", 0x101, false},
      {"none, one added", kNoThing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ResetThingStore();
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) GetCellRef(x, y)[kCellSeen] = 0;
    NearEdge(0x1000001, 1, 40, 3);  // another seat's, first in the list
    std::vector<Unit*> walkers;
    for (int32_t k = 0; k < 3; ++k) walkers.push_back(NearEdge(0x100 + k, 0, 50 + 4 * k, 3));
    Thing* taken = nullptr;
    ListChangeDuringStep change([&] {
      if (c.removed != kNoThing) taken = UnregisterThing(c.removed);
      if (c.adds) walkers.push_back(NearEdge(0x103, 0, 62, 3));
    });
    EXPECT_EQ(MapStepUnits(0), 2);
    // Every walker left in the list made exactly the one step of the pass.
    const int32_t stepped = WorldInt(walkers[0]->x) - kEdgeX;
    EXPECT_GT(stepped, 0);
    for (Unit* w : walkers) {
      if (w == taken) continue;
      EXPECT_EQ(WorldInt(w->x) - kEdgeX, stepped) << std::hex << w->GetId();
    }
    if (taken) DestroyThingObject(taken, kDestroyFreeSlot);
  }
}

}  // namespace
