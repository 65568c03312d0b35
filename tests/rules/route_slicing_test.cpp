// Routes on a generated world do not depend on how the finder's work is sliced: the unit pass
// steps it once per frame, idle hooks add steps only for a human seat outside turn processing.
#include <gtest/gtest.h>

#include <vector>

#include "app/frame.h"
#include "model/host.h"
#include "model/type_tables.h"
#include "rules/routes.h"
#include "rules/world_dump.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/harness.h"

namespace {
struct SeatHost : ModelHost {
  int32_t processState = 0;
  bool computer = false;
  int32_t GetCurrentPlayer() override { return 0; }
  int32_t GetProcessState() override { return processState; }
  int32_t IsComputerPlayer(int32_t) override { return computer; }
};

struct Arrival {
  ThingId key;
  int32_t frame;  // the frame in which the route was installed
  std::vector<uint8_t> bytes;
  bool operator==(const Arrival&) const = default;
};

class RouteSlicingTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    GenerateWorld(1234, nullptr);
    for (int32_t y = 0; y < kMapSide; ++y)
      for (int32_t x = 0; x < kMapSide; ++x) SetCellSeen(0, x, y);
    // Land cells for starts and goals, spread over the map.
    for (int32_t y = 20; y < 236 && cells_.size() < 12; y += 17)
      for (int32_t x = 20; x < 236 && cells_.size() < 12; x += 23)
        if ((GetCellTerrain(x, y) & kTerrainClassMask) != kTerrainOcean &&
            MoveCost(0, GetMoveCostColumn(0, 0, GetCellTerrain(x, y))) < 200)
          cells_.push_back({x, y});
    ASSERT_GE(cells_.size(), 6u);
    SetModelHost(&host_);
  }
  void TearDown() override {
    SetModelHost(nullptr);
    WorldTest::TearDown();
  }

  // The idle callback of a screen mode that steps the finder, counting the steps that worked.
  static int IdleHook(int32_t) {
    const int32_t worked = PathIdleStep();
    if (worked) ++idleWork_;
    return worked;
  }
  static inline int32_t idleWork_ = 0;

  // Files the requests, then plays frames: the unit pass's step, then idle steps (a fixed
  // number of them, or as the frame governor calls the mode's idle callback while it waits).
  std::vector<Arrival> Play(int32_t idleSteps, bool tightLoop, bool governed = false) {
    PathFinderInit();
    ClearRouteTable();
    ClearCommandQueue();
    for (size_t i = 0; i + 1 < cells_.size(); ++i)
      PathRequest(kRouteOfUnit, 1, 0, 0, ThingId(5000 + i), kNoThing, 0, cells_[i].first,
                  cells_[i].second, cells_[i + 1].first, cells_[i + 1].second);
    std::vector<Arrival> arrivals;
    std::vector<bool> seen(cells_.size(), false);
    for (int32_t frame = 0; frame < 5000; ++frame) {
      bool worked = PathUnitPassStep() != 0;
      if (tightLoop)
        while (PathSearchStep()) worked = true;
      for (int32_t i = 0; i < idleSteps; ++i) worked = PathIdleStep() != 0 || worked;
      if (governed) {
        const int32_t before = idleWork_;
        FrameGov();
        worked = worked || idleWork_ != before;
      }
      for (size_t i = 0; i + 1 < cells_.size(); ++i) {
        const int32_t s = PathRequestState(ThingId(5000 + i));
        if (seen[i] || (s != kPathFound && s != kPathFailed)) continue;
        seen[i] = true;
        std::vector<uint8_t> bytes(kRouteRecordSize, 0);
        if (const RouteRecord* r = FindRoute(kRouteOfUnit, ThingId(5000 + i)))
          WriteRouteRecord(*r, bytes.data());
        arrivals.push_back({ThingId(5000 + i), frame, bytes});
      }
      if (!worked) break;
    }
    return arrivals;
  }

  static std::vector<std::vector<uint8_t>> BytesOf(const std::vector<Arrival>& a) {
    std::vector<std::vector<uint8_t>> bytes;
    for (const Arrival& x : a) bytes.push_back(x.bytes);
    return bytes;
  }

  SeatHost host_;
  std::vector<std::pair<int32_t, int32_t>> cells_;
};

TEST_F(RouteSlicingTest, ComputerSeatRoutesIgnoreIdleSteps) {
  host_.computer = true;
  const std::vector<Arrival> perFrame = Play(0, false);
  ASSERT_EQ(perFrame.size(), cells_.size() - 1);
  EXPECT_EQ(Play(3, false), perFrame);  // idle hooks change nothing, not even the frame
  host_.computer = false;
  host_.processState = 2;  // turn processing: no idle stepping either
  EXPECT_EQ(Play(3, false), perFrame);
}

// The idle callback under the frame governor on the virtual clock: for a human seat the
// waiting frames finish the search, with the routes of one long run; for a computer seat the
// governor's idle passes change nothing.
TEST_F(RouteSlicingTest, IdleStepsUnderTheFrameGovernorGiveTheRoutesOfOneLongRun) {
  UseTestClock();
  gGovernorOff = 0;
  gGameMode = GameModeCallbacks{};
  gGameMode.idle = IdleHook;
  host_.computer = false;
  const std::vector<Arrival> longRun = Play(0, true);
  const std::vector<Arrival> governed = Play(0, false, true);
  ASSERT_EQ(governed.size(), cells_.size() - 1);
  EXPECT_EQ(BytesOf(governed), BytesOf(longRun));
  EXPECT_GT(idleWork_, 0);
  host_.computer = true;
  const std::vector<Arrival> perFrame = Play(0, false);
  idleWork_ = 0;
  EXPECT_EQ(Play(0, false, true), perFrame);
  EXPECT_EQ(idleWork_, 0);
  gGameMode = GameModeCallbacks{};
}

TEST_F(RouteSlicingTest, HumanSeatRoutesOnlyArriveSooner) {
  host_.computer = false;
  const std::vector<Arrival> perFrame = Play(0, false);
  const std::vector<Arrival> withIdle = Play(3, false);
  const std::vector<Arrival> tight = Play(0, true);
  EXPECT_EQ(BytesOf(withIdle), BytesOf(perFrame));
  EXPECT_EQ(BytesOf(tight), BytesOf(perFrame));
  ASSERT_EQ(withIdle.size(), perFrame.size());
  for (size_t i = 0; i < perFrame.size(); ++i) EXPECT_LE(withIdle[i].frame, perFrame[i].frame);
  EXPECT_LT(withIdle.back().frame, perFrame.back().frame);
}
}  // namespace
