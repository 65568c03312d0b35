// Whole worlds against recorded checksums: every machine must grow the same world from the
// same seed and settings, whatever the compiler, its optimisation and the frame slicing. The
// recorded values live in world_golden.txt; they change only by the deliberate command
//   U5_WRITE_WORLD_GOLDEN=1 test_rules --gtest_filter='WorldGolden*'
// (make world-golden), which rewrites the file from this build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/objects.h"
#include "engine/pool.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/golden_lines.h"

namespace {

struct GoldenCase {
  uint32_t seed;
  WorldSettings settings;
};

const GoldenCase kCases[] = {
    {1, {10, 50, 256, 0, 2, 1, 40}}, {2, {5, 10, 256, 0, 0, 0, 20}},
    {3, {20, 100, 100, 0, 1, 2, 10}}, {4, {10, 50, 0, 1, 3, 1, 30}},
    {5, {8, 30, -5, 0, 3, 0, 15}},   {6, {15, 60, 256, 1, 2, 2, 50}},
};

std::string GoldenPath() { return SourceDir() + "/tests/rules/world_golden.txt"; }

// One line per case: the case, then the finished checksums, then per state its CRC and draws.
std::string TraceLine(const GoldenCase& c, const WorldTrace& t) {
  std::ostringstream o;
  const WorldSettings& w = c.settings;
  o << c.seed << ' ' << w.water << ' ' << w.land << ' ' << w.size << ' ' << w.scenario << ' '
    << w.resources << ' ' << w.disposition << ' ' << w.tribes << " |" << std::hex;
  o << ' ' << t.cellsCrc << ' ' << t.sitesCrc << ' ' << t.thingsCrc << std::dec << ' ' << t.draws
    << ' ' << t.steps << " |";
  for (int s = 1; s <= kGenFinish; ++s)
    o << ' ' << std::hex << t.stateCrc[s] << std::dec << ':' << t.stateDraws[s];
  return o.str();
}

std::vector<std::string> ReadGolden() { return ReadGoldenLines(GoldenPath()); }

class WorldGolden : public WorldTest {};

TEST_F(WorldGolden, EveryCaseGivesItsRecordedChecksumsAfterEachState) {
  std::vector<std::string> got;
  for (const GoldenCase& c : kCases) {
    ResetWorld();
    ApplyWorldSettings(c.settings);
    WorldTrace trace{};
    GenerateWorld(c.seed, &trace);
    got.push_back(TraceLine(c, trace));
  }
  if (std::getenv("U5_WRITE_WORLD_GOLDEN")) {
    std::ofstream out(GoldenPath());
    out << "# seed water land size template resources disposition tribes | cells sites things"
           " draws steps | per state crc:draws\n";
    for (const std::string& line : got) out << line << '\n';
    GTEST_SKIP() << "rewrote " << GoldenPath();
  }
  const std::vector<std::string> want = ReadGolden();
  ASSERT_EQ(want.size(), got.size()) << "no recorded values: run make world-golden";
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "case " << i;
}

// World B after world A in one process equals world B alone (the recorded line of B).
TEST_F(WorldGolden, AWorldDoesNotDependOnTheWorldBeforeIt) {
  const std::vector<std::string> want = ReadGolden();
  ASSERT_EQ(want.size(), std::size(kCases));
  for (size_t before : {size_t(5), size_t(3)}) {
    ApplyWorldSettings(kCases[before].settings);
    GenerateWorld(kCases[before].seed, nullptr);
    ResetWorld();
    ApplyWorldSettings(kCases[1].settings);
    WorldTrace trace{};
    GenerateWorld(kCases[1].seed, &trace);
    EXPECT_EQ(TraceLine(kCases[1], trace), want[1]) << "after case " << before;
    ResetWorld();
  }
}

struct FrameWork {
  int32_t frames = 0;
  uint64_t mainDraws = 0;  // taken from the main generator by the work itself
};

void IdleObject(DisplayObject*) { NextRandom(&gSecondRandom); }

// Between two generator steps a frame does unrelated local work.
void UnrelatedFrameWork(void* context) {
  FrameWork* w = static_cast<FrameWork*>(context);
  const uint64_t before = MainRandomDraws();
  for (int i = 0; i < 7; ++i) NextRandom(&gSecondRandom);
  if (w->frames++ % 3 == 0) CreateObject(IdleObject);
  RunObjectProcesses();
  w->mainDraws += MainRandomDraws() - before;
}

// One step a frame with other work in between gives the same world as a tight loop, and the
// work between the steps never draws from the main generator.
TEST_F(WorldGolden, FrameSlicingWithOtherWorkGivesTheSameWorld) {
  const std::vector<std::string> want = ReadGolden();
  ASSERT_EQ(want.size(), std::size(kCases));
  PoolInit();
  ASSERT_EQ(ObjectsInit(), 0);
  FrameWork work;
  ApplyWorldSettings(kCases[0].settings);
  WorldTrace trace{};
  GenerateWorld(kCases[0].seed, &trace, UnrelatedFrameWork, &work);
  EXPECT_GT(work.frames, 100);
  EXPECT_EQ(work.mainDraws, 0u);
  EXPECT_EQ(TraceLine(kCases[0], trace), want[0]);
  ObjectsShutdown();
  PoolShutdown();
}

}  // namespace
