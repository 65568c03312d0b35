// Auto battles (two computer sides, no screen) must end the same on every machine: for a
// table of fixture records and seeds, the log of battle actions, the written-back record bytes
// and the main generator's state are pinned by recorded values, and they hold in a process of
// their own, after other battles in the same process, with one step a frame among unrelated
// local work, and with the local options set differently. The recorded values change only
// with a deliberate change of the battle rules or the AI:
//   make battle-golden   (U5_WRITE_BATTLE_GOLDEN=1 test_mapview --gtest_filter='AutoBattleGolden.Every*')
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ai/battle_ai.h"
#include "engine/crc32.h"
#include "engine/objects.h"
#include "engine/options.h"
#include "engine/pool.h"
#include "engine/random.h"
#include "mapview/battle_screen.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "tests/support/golden_lines.h"
#include "tests/support/harness.h"
#include "tests/support/host_relays.h"

namespace {

struct Fixture {
  const char* name;
  BattleRecord record;
};

ArmyEntry E(uint8_t cls, int8_t strength, int32_t unit = 1) { return ArmyEntry{unit, cls, strength, 0}; }

BattleRecord Base(uint8_t kind, uint8_t nationA, uint8_t nationB, uint8_t playerB) {
  BattleRecord r{};
  r.status = kBattlePending;
  r.battleKind = kind;
  r.a.nation = nationA;
  r.b.nation = nationB;
  r.a.player = 1;
  r.b.player = playerB;
  r.a.thingId = r.b.thingId = -1;
  r.a.control = r.b.control = kControlComputer;
  return r;
}

void Add(BattleSide& side, std::initializer_list<ArmyEntry> entries) {
  for (const ArmyEntry& e : entries) side.army[side.armyCount++] = e;
}

std::vector<Fixture> Fixtures() {
  std::vector<Fixture> f;
  {
    BattleRecord r = Base(0, 1, 2, 2);
    Add(r.a, {E(0, 3), E(0, 3), E(5, 3)});
    Add(r.b, {E(0, 3), E(0, 3), E(0, 2)});
    f.push_back({"small-kind0", r});
  }
  {
    BattleRecord r = Base(1, 3, 4, 4);
    Add(r.a, {E(0, 3), E(0, 3), E(4, 2), E(5, 4)});
    Add(r.b, {E(6, 2), E(6, 2), E(0, 3)});
    r.a.extraActions = 1;
    f.push_back({"small-kind1", r});
  }
  {
    BattleRecord r = Base(1, 0, 2, 2);
    for (int32_t i = 0; i < 30; ++i) Add(r.a, {E(i % 5 == 0 ? 5 : i % 7 == 0 ? 4 : 0, int8_t(2 + i % 3))});
    for (int32_t i = 0; i < 30; ++i) Add(r.b, {E(i % 4 == 0 ? 5 : i % 9 == 0 ? 4 : 6, int8_t(2 + i % 4))});
    r.a.levels[0] = 1;
    r.b.levels[3] = 1;
    f.push_back({"full-armies", r});
  }
  {
    BattleRecord r = Base(0, 2, kNativeSideNation, 10);
    Add(r.a, {E(0, 3), E(0, 3), E(5, 3), E(4, 2)});
    Add(r.b, {E(0, 3, -1), E(0, 3, -1), E(0, 2, -1), E(0x80, 3, -1), E(0x85, 2, -1)});
    f.push_back({"natives-allies", r});
  }
  {
    BattleRecord r = Base(0, 1, 3, 3);
    Add(r.a, {E(0, 3), E(0, 3), E(0, 3), E(5, 3), E(5, 3)});
    Add(r.b, {E(0, 1)});
    f.push_back({"give-up", r});
  }
  {
    BattleRecord r = Base(0, 4, kNativeSideNation, 10);
    Add(r.a, {E(0, 1)});
    Add(r.b, {E(0, 3, -1), E(0, 3, -1), E(5, 3, -1), E(0, 3, -1)});
    f.push_back({"wiped-out", r});
  }
  return f;
}

constexpr uint32_t kSeeds[] = {1, 77, 4242};
constexpr int32_t kDecisionLimit = 20000;

struct Outcome {
  int32_t result = 0;
  int32_t turns = 0;
  int32_t decisions = 0;
  uint32_t actionsCrc = 0;
  int32_t actions = 0;
  uint32_t recordCrc = 0;
  RandomState main{};
};

// Folds every battle action the rules tell into the outcome, while it lives.
class ActionLog : public RulesHostRelay {
 public:
  explicit ActionLog(Outcome* outcome) : outcome_(outcome) {}
  void NoteBattleAction(int32_t kind, int32_t a, int32_t b) override {
    uint8_t bytes[kBattleActionMsgSize];
    PackBattleActionMsg(BattleActionMsg{kind, a, b}, bytes);
    outcome_->actionsCrc = Crc32Update(outcome_->actionsCrc, bytes, kBattleActionMsgSize);
    ++outcome_->actions;
  }

 private:
  Outcome* outcome_;
};

void IdleObject(DisplayObject*) { NextRandom(&gSecondRandom); }

// Fights one auto battle; `between` runs between two steps (unrelated local work).
Outcome Fight(const BattleRecord& record, uint32_t seed, void (*between)() = nullptr) {
  Outcome o;
  BattleRecordsInit();
  PackBattle(record, GetBattleRecord(3));
  SeedRandom(&gMainRandom, seed);
  auto log = std::make_unique<ActionLog>(&o);
  BeginBattle(3);
  EXPECT_EQ(BattleRunState(), kBattleAuto);
  while (o.decisions < kDecisionLimit) {
    ++o.decisions;
    if (AdvanceBattle() != 0) break;
    if (between) between();
  }
  o.result = BattleResult();
  o.turns = BattleTurn();
  EndBattle();
  log.reset();
  o.recordCrc = Crc32Update(0, GetBattleRecord(3), kBattleRecordSize);
  o.main = gMainRandom;
  return o;
}

std::string Line(const char* name, uint32_t seed, const Outcome& o) {
  char line[200];
  std::snprintf(line, sizeof line, "%s %u result=%02x turns=%d decisions=%d actions=%d/%08x record=%08x main=%08x:%08x",
                name, seed, o.result, o.turns, o.decisions, o.actions, o.actionsCrc, o.recordCrc, o.main.w0,
                o.main.w1);
  return line;
}

std::string GoldenPath() { return SourceDir() + "/tests/mapview/auto_battle_golden.txt"; }

std::vector<std::string> ReadGolden() { return ReadGoldenLines(GoldenPath()); }

std::vector<std::string> FightAll(void (*between)() = nullptr) {
  std::vector<std::string> got;
  for (const Fixture& f : Fixtures())
    for (const uint32_t seed : kSeeds) got.push_back(Line(f.name, seed, Fight(f.record, seed, between)));
  return got;
}

void ExpectGolden(const std::vector<std::string>& got) {
  const std::vector<std::string> want = ReadGolden();
  ASSERT_EQ(want.size(), got.size()) << "no recorded values: run make battle-golden";
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "case " << i;
}

TEST(AutoBattleGolden, EveryFixtureGivesItsRecordedOutcome) {
  const std::vector<std::string> got = FightAll();
  if (std::getenv("U5_WRITE_BATTLE_GOLDEN")) {
    std::ofstream out(GoldenPath());
    out << "# fixture seed result turns decisions actions/crc record-crc main-generator\n";
    for (const std::string& line : got) out << line << '\n';
    GTEST_SKIP() << "rewrote " << GoldenPath();
  }
  ExpectGolden(got);
  // The table shows real fighting: a side wiped out, a give-up and damages written back.
  bool wiped = false, gaveUp = false;
  for (const std::string& line : got) {
    unsigned result = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + line.find("result="), "result=%x", &result), 1) << line;
    wiped = wiped || (result & (kSide0Gone | kSide1Gone)) != 0;
    gaveUp = gaveUp || result == 0x12 || result == 0x21;
  }
  EXPECT_TRUE(wiped);
  EXPECT_TRUE(gaveUp);
}

// A second process compares with the same values (each case runs in its own process).
TEST(AutoBattleGolden, ASecondProcessGivesTheSameOutcomes) { ExpectGolden(FightAll()); }

void UnrelatedFrameWork() {
  for (int i = 0; i < 5; ++i) NextRandom(&gSecondRandom);
  DisplayObject* o = CreateObject(IdleObject);
  RunObjectProcesses();
  if (o) DestroyObject(o);
  RunObjectProcesses();
}

TEST(AutoBattleGolden, OneStepAFrameAmongOtherWorkGivesTheSameOutcomes) {
  PoolInit();
  ASSERT_EQ(ObjectsInit(), 0);
  ExpectGolden(FightAll(UnrelatedFrameWork));
  ObjectsShutdown();
  PoolShutdown();
}

TEST(AutoBattleGolden, TheLocalOptionsChangeNothing) {
  SetOption(kOptBlood, 0);
  SetOption(kOptAnimations, 0);
  SetOption(kOptLanguage, 2);
  SetOption(kOptFinalZoom, 1);
  ExpectGolden(FightAll());
}

// Battles fought earlier in the process leave nothing behind: fighting the whole table twice
// gives the recorded values the second time too.
TEST(AutoBattleGolden, EarlierBattlesInTheProcessChangeNothing) {
  FightAll();
  ExpectGolden(FightAll());
}

TEST(AutoBattleGolden, EveryBattleEndsWithinABoundedNumberOfDecisions) {
  const std::vector<Fixture> fixtures = Fixtures();
  for (const Fixture& f : fixtures) {
    int32_t most = 0;
    for (uint32_t seed = 1; seed <= 1000; ++seed) {
      const Outcome o = Fight(f.record, seed * 2654435761u);
      ASSERT_NE(o.result, 0) << f.name << " seed " << seed;
      most = std::max(most, o.decisions);
    }
    EXPECT_LT(most, 2000) << f.name;
  }
}

}  // namespace
