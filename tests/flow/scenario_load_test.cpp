// Scenario loading into a game description record, and the ship arrivals of a running game:
// what each seat receives at its start and when, the leaders' draws, and the announcements.
#include "flow/scenario_load.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/random.h"
#include "flow/scenario_record.h"
#include "model/commodity_lot.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/random_names.h"
#include "model/unit.h"
#include "rules/turn_update.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/posted_messages.h"
#include "tests/support/window_fixture.h"

namespace {

// A template of two seats: a human and a computer, or both human.
std::string Template(int humans, const char* early) {
  // The text has one settings line, an `EarlyDiplomacy` value copied in as given, two player
  // lines, and one European and one native ship list. Each list holds a single level-1 ship due on
  // turn 1 that carries nothing.
  std::string t =
      "ScenarioText: 1 Language: German ScenarioName: \"Harbour Bay\" ScenarioDescription: \"\" "
      "GameOverWinText: \"\" GameOverLostText: \"\" NoColoniesLostText: \"\" SoleSurvivor: \"\"\n"
      "ScenarioSetting: HumanPlayers: " + std::to_string(humans) + " ComputerPlayers: " +
      std::to_string(2 - humans) +
      " Difficulty: 1 MaxNumTurns: 50 WinningScore: 900 NativeTribes: 12 NativeDisposition: 2"
      " LandSeeds: 40 WaterSeeds: 9 ResourceAvail: 2 Movement: 0 WorldSize: 200"
      " StartingSeed: 321\nEarlyDiplomacy: " + early + "\nPlayerInfo: 2\n";
  // Each row is isComputer, name and nation. Bo is a computer seat unless both seats are human.
  const char* seats[2][3] = {{"0", "Ann", "Spain"}, {humans == 2 ? "0" : "1", "Bo", "Native"}};
  for (auto& s : seats)
    t += std::string("Player: isComputer: ") + s[0] + " Name: \"" + s[1] + "\" Nation: " + s[2] +
         " Abilities: Ability: MiserAbility Ability: AdmiralAbility Ability: NoAbility"
         " Ability: NoAbility ColonyMod: 1 ExplorationMod: 2 CombatMod: 3 DiplomacyMod: 4"
         " Independence: Independent\n";
  t += "EuropeanShipInfo: 1 Ship: ShipLevel: 1 ShipTurn: 1 ShipContents: NumLeaders: 0"
       " NumExplorers: 0 NumSettlers: 0\n"
       "NativeShipInfo: 1 Ship: ShipLevel: 1 ShipTurn: 1 ShipContents: NumLeaders: 0"
       " NumExplorers: 0 NumSettlers: 0\n";
  return t;
}

// Fixture for loading template files; `TearDown` clears the scenario record so a template loaded
// by one test is not seen by the next.
class LoadScenarioTest : public WindowFixture {
 protected:
  void TearDown() override {
    ClearScenarioRecord();
    WindowFixture::TearDown();
  }
  ScratchDir scratch_;
};

// Filling the record with 0x5a first means any field `LoadScenario` leaves unwritten would still
// read 0x5a. The zeros and defaults expected below therefore show that every field is set. With
// one human and `EarlyDiplomacy` TRUE the record gets `gameType` 3 and flags 1; with two humans
// and FALSE it gets 4 and 0.
TEST_F(LoadScenarioTest, TheRecordTakesTheTemplateOnAZeroedStart) {
  for (int humans : {1, 2}) {
    SCOPED_TRACE(humans);
    std::ofstream("t.bu5") << Template(humans, humans == 1 ? "TRUE" : "FALSE");
    GameInfo info;
    std::memset(&info, 0x5a, sizeof info);  // what a template or panel loaded before left
    ASSERT_EQ(LoadScenario("t.bu5", &info), 0);
    EXPECT_STREQ(info.name, "Harbour Bay");
    EXPECT_EQ(info.settings.gameType, humans == 1 ? 3 : 4);
    EXPECT_EQ(info.settings.humanPlayers, humans);
    EXPECT_EQ(info.settings.computerPlayers, 2 - humans);
    EXPECT_EQ(info.phase, 2);
    EXPECT_EQ(info.version, 110);
    EXPECT_EQ(info.turn, 0);
    EXPECT_EQ(info.owner, 0);
    EXPECT_EQ(info.gameId, 0u);
    EXPECT_EQ(info.crc, 0u);
    EXPECT_EQ(info.settings.scenario, 0);
    EXPECT_EQ(info.settings.flags, humans == 1 ? 1 : 0);
    EXPECT_EQ(info.settings.reserved, 0);
    EXPECT_EQ(info.settings.timerBonus, 1);
    EXPECT_EQ(info.settings.worldSize, 200);
    EXPECT_EQ(info.settings.startingSeed, 321);
    ASSERT_EQ(info.seatCount, 2);
    const PlayerSeat& bo = info.seats[1];
    EXPECT_STREQ(bo.name, "Bo");
    EXPECT_EQ(bo.nation, 5);
    EXPECT_EQ(bo.type, humans == 2 ? kPlayerHuman : kPlayerComputer);
    EXPECT_EQ(bo.playerId, 1);
    EXPECT_EQ(bo.turnStatus, 3);
    EXPECT_EQ(bo.password, 0);
    EXPECT_EQ(bo.mapZoom, -1);
    EXPECT_EQ(bo.independence, 1);
    EXPECT_EQ(bo.diplomacyModifier, 4);
    // `MiserAbility` and `AdmiralAbility` read as 1 and 10. The two `NoAbility` entries and the
    // unused slots stay 0.
    const uint8_t abilities[kSeatAbilities] = {1, 10, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bo.abilities, abilities, kSeatAbilities), 0);
    // Seats past the template's two must equal a value-initialised seat byte for byte, so none of
    // the 0x5a fill is left in them.
    const PlayerSeat empty{};
    for (int i = 2; i < kGameInfoSeats; ++i)
      EXPECT_EQ(std::memcmp(&info.seats[i], &empty, sizeof empty), 0) << i;
  }
}

// "MAYBE" is neither TRUE nor FALSE, so loading returns 1. The byte comparison with the copy shows
// a failed load writes nothing into the record, and an error window opens instead.
TEST_F(LoadScenarioTest, AFailedTemplateLeavesTheRecordUntouched) {
  std::ofstream("t.bu5") << Template(1, "MAYBE");
  GameInfo info;
  std::memset(&info, 0x5a, sizeof info);
  GameInfo before;
  std::memcpy(&before, &info, sizeof info);
  EXPECT_EQ(LoadScenario("t.bu5", &info), 1);
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  EXPECT_NE(WinFirstWindow(), nullptr);  // the error box
}

// Arrivals over a started model: seat 0 European (Spain), seat 1 native, each with its start.
class ArrivalTest : public WorldTest {
 protected:
  // Seat 0 is nation 4 and human, seat 1 is nation 5 and a computer. The record has a turn-1
  // European arrival with a level-3 leader and a settler, a turn-5 European arrival with neither,
  // and a turn-1 native arrival with a level-1 leader.
  void SetUp() override {
    WorldTest::SetUp();
    ResetWorld();
    ResetPlayers();
    ClearPostedMessages();
    ClearScenarioRecord();
    AddSeat(0, 4, kPlayerHuman);
    AddSeat(1, 5, kPlayerComputer);
    GetStartPositions()[0] = {1000, 1200};
    GetStartPositions()[1] = {3000, 3400};
    ScenarioRecord& r = GetScenarioRecord();
    r.europeanCount = 2;
    r.european[0] = Arrival(2, 1, 1, 3, true);
    r.european[1] = Arrival(3, 5, 0, 1, false);
    r.nativeCount = 1;
    r.native[0] = Arrival(1, 1, 1, 1, false);
  }
  void TearDown() override {
    ClearScenarioRecord();
    WorldTest::TearDown();
  }
  // Registers a zeroed player record carrying only id, nation and type.
  static void AddSeat(int32_t seat, int32_t nation, uint8_t type) {
    PlayerRecord p{};
    p.id = uint8_t(seat);
    p.nation = uint8_t(nation);
    p.type = type;
    RegisterPlayer(&p);
  }
  // A vessel of the level with leaders of the level (an infantry and a cavalry each), one
  // explorer of level 2, and with settlers one settler of level 1 carrying goods.
  static ScenarioShip Arrival(int level, int turn, int leaders, int leaderLevel, bool settlers) {
    ScenarioShip s{};
    s.level = int8_t(level);
    s.turn = turn;
    s.leaderCount = leaders;
    for (int i = 0; i < leaders; ++i) {
      ScenarioLeader& l = s.leaders[i];
      // The -2 and 7 reappear on the landed leader as `shipLevel` and `attributes[3]`. The two
      // unit kinds come with levels 2 and 4.
      l = ScenarioLeader{int8_t(leaderLevel), -2, 7, 2, {kScenarioInfantry, kScenarioCavalry}, {2, 4}};
    }
    s.explorerCount = 1;
    s.explorers[0] = 2;
    if (settlers) {
      s.settlerCount = 1;
      // The five amounts come back unchanged as the settler's lot, shown as "lot in 2: 100 2 3 4
      // 5".
      s.settlers[0] = ScenarioSettler{1, {100, 2, 3, 4, 5}};
    }
    return s;
  }

  // The seat's units as "class:level@container" lines with the container's class, in list
  // order, and the lots as "lot in class:amounts".
  static std::vector<std::string> Received(int32_t seat) {
    std::vector<std::string> out;
    // A container id with no thing behind it means the thing stands on the map. A container that
    // is not a unit reads "?".
    auto classOf = [](ThingId id) -> std::string {
      Thing* t = FindThing(id);
      if (!t) return "map";
      if (auto* u = dynamic_cast<Unit*>(t)) return std::to_string(u->unitClass);
      return "?";
    };
    const StartPoint start = GetStartPositions()[seat];
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (!t || t->owner != seat) continue;
      // Positions are compared in whole world units through `WorldInt`. Anything off the seat's
      // start gets " elsewhere", so the expected lists also check placement.
      const bool atStart = WorldInt(t->x) == start.x && WorldInt(t->y) == start.y;
      if (auto* u = dynamic_cast<Unit*>(t)) {
        out.push_back(std::to_string(u->unitClass) + ":" + std::to_string(u->level) + "@" +
                      classOf(u->container) + (atStart ? "" : " elsewhere"));
      } else if (auto* lot = dynamic_cast<CommodityLot*>(t)) {
        std::string s = "lot in " + classOf(lot->container) + ":";
        for (int32_t a : lot->amount) s += " " + std::to_string(a);
        out.push_back(s);
      }
    }
    return out;
  }
};

// Placing with turn 0 brings the turn-1 arrivals. For seat 0, the level-2 vessel (class 0) stands
// on the map and holds the level-3 leader (class 6). The leader holds infantry (3:2) and cavalry
// (5:4), and the vessel also holds the settler with its lot and the level-2 explorer. The turn-5
// arrival does not come, and each seat's view is moved to its start.
TEST_F(ArrivalTest, TurnOneArrivalsComeToEachSeatsOwnStart) {
  PlaceScenarioShips(0, 0);
  PlaceScenarioShips(1, 0);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(Received(0), (std::vector<std::string>{"0:2@map", "6:3@0", "3:2@6", "5:4@6", "2:1@0",
                                                   "lot in 2: 100 2 3 4 5", "1:2@0"}));
  // The native seat gets the native arrival only.
  EXPECT_EQ(Received(1),
            (std::vector<std::string>{"0:1@map", "6:1@0", "3:2@6", "5:4@6", "1:2@0"}));
  EXPECT_EQ(FindPlayer(0)->viewX, 1000);
  EXPECT_EQ(FindPlayer(0)->viewY, 1200);
  EXPECT_EQ(FindPlayer(1)->viewX, 3000);
  EXPECT_TRUE(PostedMessages().empty());
}

// `PlaceScenarioShips(seat, t)` brings the arrivals due on turn t+1. Only t=4 brings the turn-5
// arrival's vessel and explorer, two things. `ResetWorld` in each round keeps counts from adding
// up.
TEST_F(ArrivalTest, AnArrivalIsDueOnlyInTheTransitionToItsTurn) {
  GetScenarioRecord().native[0].turn = 0;  // never comes
  struct Case {
    int32_t turn;
    size_t seat0, seat1;
  };
  // The turn-5 arrival (vessel, explorer, nothing else) comes from turn 4 only; the native
  // arrival of turn 0 from none.
  for (const Case& c : {Case{1, 0, 0}, Case{3, 0, 0}, Case{4, 2, 0}, Case{5, 0, 0}, Case{6, 0, 0}}) {
    SCOPED_TRACE(c.turn);
    ResetWorld();
    PlaceScenarioShips(0, c.turn);
    PlaceScenarioShips(1, c.turn);
    RunCommands(kPhaseTurnUpdate);
    EXPECT_EQ(Received(0).size(), c.seat0);
    EXPECT_EQ(Received(1).size(), c.seat1);
  }
}

// Per leader, the first value is `RandomRange(bound)`+level+3 and the second is
// `RandomRange(level+1)`+level+6. The name is drawn from the state left after those two draws. For
// example, at level 3 the first lies in 6..8 and the second in 9..12.
TEST_F(ArrivalTest, EachLeaderDrawsItsTwoValuesThenItsName) {
  struct Case {
    int level;
    int bound;
  };
  for (const Case& c : {Case{1, 2}, Case{3, 3}, Case{5, 4}}) {
    SCOPED_TRACE(c.level);
    GetScenarioRecord().european[0] = Arrival(1, 1, 1, c.level, false);
    SeedRandom(&gMainRandom, 4242);
    std::set<int> firsts, seconds;
    for (int round = 0; round < 60; ++round) {
      ResetWorld();
      // A copy replays the draws so the prediction does not advance `gMainRandom`. The name is
      // taken with the copied state swapped in, and the real state is then restored.
      RandomState replay = gMainRandom;
      const int first = int(RandomRange(&replay, uint32_t(c.bound))) + c.level + 3;
      const int second = int(RandomRange(&replay, uint32_t(c.level + 1))) + c.level + 6;
      RandomState named = replay;
      RandomState saved = gMainRandom;
      gMainRandom = named;
      const std::string name = GetRandomName(33);  // Spain's ships
      gMainRandom = saved;
      const uint64_t before = MainRandomDraws();
      PlaceScenarioShips(0, 0);
      EXPECT_EQ(MainRandomDraws() - before, 3u);  // no name was taken
      RunCommands(kPhaseTurnUpdate);
      Ship* leader = nullptr;
      for (int32_t i = 0; i < GetThingCount() && !leader; ++i)
        leader = dynamic_cast<Ship*>(ThingListAt(i).thing);
      ASSERT_NE(leader, nullptr);
      // The ship stores the first value less `Ship::kFirstAttributeBias`.
      EXPECT_EQ(leader->attributes[0] + Ship::kFirstAttributeBias, first);
      EXPECT_EQ(leader->attributes[1], second);
      EXPECT_EQ(leader->attributes[3], 7);   // the second attribute
      EXPECT_EQ(leader->shipLevel, -2);      // the first attribute
      EXPECT_EQ(leader->GetName(), name);
      firsts.insert(first - c.level - 3);
      seconds.insert(second - c.level - 6);
    }
    // Over 60 seeded rounds every first value 0..bound-1 turns up, and the second reaches its
    // maximum, the level.
    EXPECT_EQ(firsts.size(), size_t(c.bound));
    EXPECT_EQ(*firsts.rbegin(), c.bound - 1);
    EXPECT_EQ(*seconds.rbegin(), c.level);
  }
}

// At counter 0, seat 0's settler arrival posts 5104 and the native arrival without settlers posts
// 5105. At counter 4, seat 0's turn-5 arrival posts 5105. Announcing places nothing and leaves the
// view at the start.
TEST_F(ArrivalTest, AnnouncementsTellSettlersFromOtherArrivals) {
  SetTurnCounter(0);
  AnnounceScenarioShips(0);
  AnnounceScenarioShips(1);
  SetTurnCounter(4);
  AnnounceScenarioShips(0);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_TRUE(Received(0).empty());  // announcing creates nothing
  std::vector<std::pair<int32_t, int32_t>> posts;
  for (const PostedMessage& m : PostedMessages()) posts.push_back({m.seat, m.id});
  EXPECT_EQ(posts, (std::vector<std::pair<int32_t, int32_t>>{{0, 5104}, {0, 5105}, {1, 5105}}));
  EXPECT_EQ(FindPlayer(0)->viewX, 1000);
}

// Template number 1 suppresses every announcement, yet placing still lands all seven things of
// seat 0's turn-1 arrival.
TEST_F(ArrivalTest, TheTutorialAnnouncesNothingButItsShipsStillCome) {
  LiveSettings().scenario = 1;
  SetTurnCounter(0);
  AnnounceScenarioShips(0);
  EXPECT_TRUE(PostedMessages().empty());
  PlaceScenarioShips(0, 0);
  RunCommands(kPhaseTurnUpdate);
  EXPECT_EQ(Received(0).size(), 7u);
}

}  // namespace
