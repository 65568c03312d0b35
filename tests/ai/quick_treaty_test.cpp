// The quick treaty that a computer seat with a strong economy proposes to its mother country at
// the end of its colony step: only when its colonies' summed output exceeds 10,000, its
// strength exceeds 50 x (difficulty + 1) and no proposal of its own is queued yet.
#include <gtest/gtest.h>

#include "ai/colony_planning.h"
#include "ai/world_model.h"
#include "dialogs/diplomacy_dialog.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/unit.h"
#include "tests/ai/colony_planner_fixture.h"

namespace {

class QuickTreatyTest : public ColonyPlannerTest {
 protected:
  void TearDown() override {
    EndColonyPlan();
    ColonyPlannerTest::TearDown();
  }
  static int32_t Strength() {
    int32_t sum = 0;
    for (AiNode* n = OwnRootNode()->firstChild; n; n = n->nextSibling) sum += TotalStrength(n);
    return sum;
  }
  static int32_t OwnProposals() {
    int32_t n = 0;
    for (const Record& r : Queued(kCmdTreatyProposal)) n += r.player == 0;
    return n;
  }
};

struct QuickTreatyRow {
  const char* name;
  int32_t difficulty;
  int32_t producers;     // level-4 producers of 2,000 output each
  int32_t aboveLimit;    // the strength less the limit
  bool pending;          // a quick treaty of the seat's own already queued
  int32_t proposalsAfter;
};

TEST_F(QuickTreatyTest, ProposedOnlyAboveTheOutputAndTheLimitAndOnce) {
  constexpr int32_t kOutputEach = 2000;
  const QuickTreatyRow rows[] = {
      {"output of 10,000 is not enough", 0, 5, 1, false, 0},
      {"output above 10,000 and strength above the limit", 0, 6, 1, false, 1},
      {"strength at the limit of difficulty 0", 0, 6, 0, false, 0},
      {"strength above the limit of difficulty 1", 1, 6, 1, false, 1},
      {"strength at the limit of difficulty 1", 1, 6, 0, false, 0},
      {"strength at the limit of difficulty 4", 4, 6, 0, false, 0},
      {"strength above the limit of difficulty 4", 4, 6, 1, false, 1},
      {"one already pending is left alone", 0, 6, 1, true, 1},
  };
  for (const QuickTreatyRow& row : rows) {
    SCOPED_TRACE(row.name);
    ClearThings();
    CommandQueueShutdown();
    CommandQueueInit();
    LiveSettings().difficulty = row.difficulty;
    Colony* colony = MakeColony(4, {2000, 0, 0, 500, 500});
    // One-cell producers of metal, goods and wood, each making 5 x 4 at the neutral yield.
    constexpr int32_t kTypes[] = {kMetalType, kGoodsType, kWoodType};
    for (int32_t i = 0; i < row.producers; ++i)
      AddBuilding(colony, 200 + i, kTypes[i % 3], 4, kSite + 3 + i, kSite + 3);
    RebuildAiNodeTrees(0, 0);
    const int32_t soldiers = QuickTreatyLimit(row.difficulty) + row.aboveLimit - Strength();
    ASSERT_GT(soldiers, 0);
    for (int32_t i = 0; i < soldiers; ++i)
      builders::AddUnitOf(300 + i, kClassInfantry, 1, kSite * kWorldUnitsPerCell + 64,
                          kSite * kWorldUnitsPerCell + 64, kColonyId);
    RebuildAiNodeTrees(0, 0);
    ASSERT_EQ(Strength(), QuickTreatyLimit(row.difficulty) + row.aboveLimit);
    if (row.pending) DipQuickProposal1();
    ASSERT_EQ(OwnProposals(), row.pending ? 1 : 0);

    RunColonyStep();
    EXPECT_EQ(LastColonyStepOutput(), row.producers * kOutputEach);
    EXPECT_EQ(OwnProposals(), row.proposalsAfter);
    EndColonyPlan();
  }
}

}  // namespace
