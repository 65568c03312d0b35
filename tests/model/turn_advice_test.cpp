// The advisor's checks at the start of a human seat's turn, scenario by scenario, over colonies
// with their city centers, villages and settlers standing in the thing list.
#include <gtest/gtest.h>

#include <vector>

#include "colony_fixture.h"
#include "model/model_state.h"
#include "model/seat_checks.h"
#include "model/unit.h"
#include "tests/model/site_naming_helper.h"

namespace {
// Records each topic the advisor asks to show, in order, so a test can compare the whole sequence
// of advice; all other host calls are left to RecordingHost.
class AdviceHost : public RecordingHost {
 public:
  void ShowAdvice(int32_t topic) override { shown.push_back(topic); }
  std::vector<int32_t> shown;
};

// What Hold places for a seat: nothing, a colony made with 1 or 2 as its last argument, or a
// settler unit.
enum Holding { kNothing, kColony, kColonyLevel2, kSettler };

class TurnAdviceTest : public ColonyTest {
 protected:
  // Each test starts with seat 0 as the current player, no advice seen or forced, default live
  // settings, no sites named by any seat and the in-game setup screen, which TearDown sets back to
  // 0.
  void SetUp() override {
    ColonyTest::SetUp();
    SetModelHost(&advice_);
    advice_.currentPlayer = 0;
    ClearAdviceFlags();
    LiveSettings() = LiveGameSettings{};
    SetCurrentSetupScreen(kSetupScreenInGame);
    gForcedAdvice = 0;
    for (int32_t seat = 0; seat < kPlayerSeats; ++seat) SetSitesNamedBy(seat, 0);
  }
  void TearDown() override {
    SetCurrentSetupScreen(0);
    ColonyTest::TearDown();
  }
  // Destroys every thing and starts the list afresh.
  void ClearThings() {
    // Every listed thing is destroyed with its slot freed before ResetThingStore empties the list,
    // so a case can rebuild its holdings without ids left over from the case before.
    for (int32_t i = 0; i < GetThingCount(); ++i)
      DestroyThingObject(ThingListAt(i).thing, kDestroyFreeSlot);
    ResetThingStore();
  }
  void Hold(int32_t seat, Holding what) {
    // next_ is never reset inside a test, so each call takes a new id: 10, then 13, then 16 under
    // the seat. Colonies sit at x 20 for seat 0 and 40 for seat 1, y 40; a settler stands at 640,
    // 640.
    const ThingId id = IdOf(seat, 10 + 3 * next_++);
    if (what == kColony || what == kColonyLevel2)
      MakeColony(id, seat, 20 + seat * 20, 40, what == kColony ? 1 : 2);
    if (what == kSettler) AddUnit(id, 640, 640, kNoThing, seat)->unitClass = kClassSettler;
  }
  // Villages belong to kNativeVillageOwner and get villageFlags 1; in scenario 3, 14 of them give
  // no advice and 15 give topic 411.
  void FederatedVillages(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      Village* v = MakeColony<Village>(IdOf(6, 100 + 3 * i), kNativeVillageOwner, 10 + i * 5, 200);
      v->villageFlags = 1;
    }
  }
  // The checks must return 1 exactly when they showed something and 0 when they showed nothing.
  std::vector<int32_t> Check() {
    advice_.shown.clear();
    const int32_t result = LocalPlayerTurnChecks();
    EXPECT_EQ(result, advice_.shown.empty() ? 0 : 1);
    return advice_.shown;
  }

  AdviceHost advice_;
  int32_t next_ = 0;
};

using Topics = std::vector<int32_t>;

// Each case starts from scenario 1 on turn 22 with topics 162 and 163 already marked seen; only
// the two holdings change, and they decide both the topics shown and the forced-advice value left
// behind.
TEST_F(TurnAdviceTest, TutorialStepsFollowTheSeatsColonies) {
  struct Case {
    Holding self, rival;
    Topics shown;
    int32_t forced;
  } cases[] = {
      {kColony, kColony, {151, 154}, 0},
      {kColonyLevel2, kColony, {155}, 0},     // 152 is shown only when forced
      {kColonyLevel2, kSettler, {155}, 0},    // settlers count as a rival's progress
      {kColonyLevel2, kNothing, {156}, 1},    // the rival is gone: forced, no primary
  };
  for (const Case& c : cases) {
    ClearThings();
    ClearAdviceFlags();
    gForcedAdvice = 0;
    AddSeat(0, 0, kPlayerHuman);
    AddSeat(1, 1, kPlayerComputer);
    LiveSettings().scenario = 1;
    SetTurnCounter(22);
    SetAdviceSeenLocal(162, 1);
    SetAdviceSeenLocal(163, 1);
    Hold(0, c.self);
    Hold(1, c.rival);
    EXPECT_EQ(Check(), c.shown) << c.self << " " << c.rival;
    EXPECT_EQ(gForcedAdvice, c.forced) << c.self << " " << c.rival;
    // A colony makes the earlier reminders count again.
    EXPECT_EQ(IsAdviceSeen(162), 0);
    EXPECT_EQ(IsAdviceSeen(163), 0);
  }
}

// otherType is the player type of seat 1, federated the number of villages made; players are reset
// each case, so only seats 0 and 1 exist.
TEST_F(TurnAdviceTest, ScenarioGoalsByTurn) {
  struct Case {
    int32_t scenario, turn, turnLimit, federated;
    Holding self, other;
    uint8_t otherType;
    Topics shown;
  } cases[] = {
      {3, 50, 0, 14, kColony, kNothing, kPlayerComputer, {}},
      {3, 50, 0, 15, kColony, kNothing, kPlayerComputer, {411}},
      {4, 19, 0, 0, kColony, kNothing, kPlayerComputer, {}},
      {4, 20, 0, 0, kColony, kNothing, kPlayerComputer, {413}},  // the last colony is ours
      {4, 20, 0, 0, kNothing, kColony, kPlayerComputer, {414}},
      {4, 20, 0, 0, kNothing, kColony, kPlayerHuman, {413}},     // another human holds it
      {4, 20, 0, 0, kColony, kColony, kPlayerComputer, {}},
      {5, 99, 0, 0, kNothing, kNothing, kPlayerComputer, {}},
      {5, 100, 0, 0, kNothing, kNothing, kPlayerComputer, {415}},
      {2, 40, 0, 0, kColony, kNothing, kPlayerComputer, {}},     // no turn limit
      {2, 39, 40, 0, kColony, kNothing, kPlayerComputer, {}},
      {2, 40, 40, 0, kColony, kNothing, kPlayerComputer, {417}},
      {0, 7, 0, 0, kNothing, kColony, kPlayerComputer, {}},
      {0, 8, 0, 0, kNothing, kColony, kPlayerComputer, {423}},   // only computers hold land
      {0, 8, 0, 0, kNothing, kSettler, kPlayerHuman, {422}},
      {0, 8, 0, 0, kSettler, kNothing, kPlayerComputer, {424}},  // the last seat standing
      {0, 8, 0, 0, kColony, kSettler, kPlayerComputer, {}},
  };
  for (const Case& c : cases) {
    ClearThings();
    ResetPlayers();
    AddSeat(0, 0, kPlayerHuman);
    AddSeat(1, 1, c.otherType);
    LiveSettings().scenario = c.scenario;
    LiveSettings().turnLimit = c.turnLimit;
    SetTurnCounter(c.turn);
    FederatedVillages(c.federated);
    Hold(0, c.self);
    Hold(1, c.other);
    EXPECT_EQ(Check(), c.shown) << c.scenario << " turn " << c.turn;
  }
}

// At first only seat 0 is registered, so no rival seat exists; then the current player is a
// computer seat and finally -1, and neither hears anything even on scenario 5's turn 100.
TEST_F(TurnAdviceTest, SoleHolderWithoutRivalSeatsHearsNothing) {
  AddSeat(0, 0, kPlayerHuman);
  SetTurnCounter(30);
  Hold(0, kColony);
  EXPECT_EQ(Check(), Topics{});
  // Only a human playing seat is advised.
  advice_.currentPlayer = 1;
  AddSeat(1, 0, kPlayerComputer);
  LiveSettings().scenario = 5;
  SetTurnCounter(100);
  EXPECT_EQ(Check(), Topics{});
  advice_.currentPlayer = -1;
  EXPECT_EQ(Check(), Topics{});
}
}  // namespace
