// The planner's trade decisions, answers to agreements, training investments and ship upgrades.
#include <gtest/gtest.h>

#include "ai/colony_trade.h"
#include "engine/random.h"
#include "model/colony_commands.h"
#include "model/command_table.h"
#include "model/model_state.h"
#include "model/unit_commands.h"
#include "rules/training.h"
#include "tests/ai/colony_planner_fixture.h"

namespace {

constexpr int32_t kAnswerKind = 46;
constexpr int32_t kProposeKind = 44;
constexpr int32_t kChatKind = 49;

class ColonyTradeTest : public ColonyPlannerTest {
 protected:
  void TearDown() override {
    EndColonyPlan();
    ColonyPlannerTest::TearDown();
  }
  // An agreement of seat 1 waiting for seat 0's answer.
  static int32_t Awaiting(uint8_t type, int32_t goodA, int32_t amountA, int32_t goodB,
                          int32_t amountB, int32_t id = 7) {
    TradeAgreement a{};
    a.id = id;
    a.type = type;
    a.playerA = 1;
    a.thingA = 900;
    a.playerB = 0;
    a.thingB = -1;
    a.goodA = uint8_t(goodA);
    a.amountA = int16_t(amountA);
    a.goodB = uint8_t(goodB);
    a.amountB = int16_t(amountB);
    a.flags = kAgreementAwaiting;
    InsertAgreement(GetAgreementList(), a);
    return id;
  }
  struct Answered {
    int32_t id, thing, accept;
  };
  static std::vector<Answered> Answers() {
    std::vector<Answered> out;
    for (const Record& r : Queued(kAnswerKind)) out.push_back({r.I32(4), r.I32(8), r.I32(12)});
    return out;
  }
  static std::vector<int32_t> Remarks() {
    std::vector<int32_t> out;
    for (const Record& r : Queued(kChatKind)) {
      EXPECT_EQ(r.I32(4), 1);  // to the proposer
      out.push_back(r.I32(8));
    }
    return out;
  }
};

TEST_F(ColonyTradeTest, BartersAreWeighedByWorth) {
  struct Case {
    const char* what;
    int32_t needed;
    int32_t goodB, amountB;  // what the colony gives
    int32_t accept;          // -1: not answered
    int32_t remark;
  } cases[] = {
      // 10 Metal are worth 100: the colony gives up to 119 Gold for them.
      {"worth 119", kMetal, kGold, 119, 1, 39007},
      {"worth 120", kMetal, kGold, 120, 0, 39004},
      // 4 Goods are worth 120 as well.
      {"goods worth 120", kMetal, kGoods, 4, 0, 39004},
      {"crops are never given", kMetal, kCrops, 5, -1, 0},
      {"another good than the needed one", kWood, kGold, 50, -1, 0},
      // Without a needed good the barter must cost below 70 %.
      {"no need, worth 69", -1, kGold, 69, 1, 39006},
      {"no need, worth 70", -1, kGold, 70, 0, 39004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAgreements(GetAgreementList());
    CommandQueueShutdown();
    CommandQueueInit();
    Colony* colony = FindThing(kColonyId) ? static_cast<Colony*>(FindThing(kColonyId))
                                          : MakeColony(1, {600, 0, 60, 0, 0});
    const int32_t id = Awaiting(tradeTributeBarter, kMetal, 10, c.goodB, c.amountB);
    BeginColonyPlan(colony);
    EXPECT_EQ(ai::CheckAgreements(c.needed, 10), c.accept >= 0 ? 1 : 0);
    const auto answers = Answers();
    if (c.accept < 0) {
      EXPECT_TRUE(answers.empty());
      EXPECT_TRUE(Remarks().empty());
      continue;
    }
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, id);
    EXPECT_EQ(answers[0].thing, kColonyId);
    EXPECT_EQ(answers[0].accept, c.accept);
    EXPECT_EQ(Remarks(), std::vector<int32_t>{c.remark});
  }
}

TEST_F(ColonyTradeTest, GiftsAndPactsAreTakenAndOnlyTheComputerAnswers) {
  Colony* colony = MakeColony(1, {600});
  Awaiting(tradeTributeGive, kGold, 50, kGold, 0, 3);
  BeginColonyPlan(colony);
  EXPECT_EQ(ai::CheckAgreements(-1, 0), 1);
  ASSERT_EQ(Answers().size(), 1u);
  EXPECT_EQ(Answers()[0].accept, 1);
  // A person's colony is not answered for.
  ClearAgreements(GetAgreementList());
  CommandQueueShutdown();
  CommandQueueInit();
  SetHumanSeat(0);
  Awaiting(tradePlayerPact, kGold, 50, kGold, 50, 4);
  BeginColonyPlan(colony);
  EXPECT_EQ(ai::CheckAgreements(-1, 0), 0);
  EXPECT_TRUE(Answers().empty());
}

TEST_F(ColonyTradeTest, TheColonyStepDeclinesWhatIsStillWaiting) {
  MakeColony(1, {600});
  Awaiting(tradeTributeDemand, kGold, 50, kGold, 0, 11);
  Awaiting(tradeTributeBarter, kMetal, 1, kGold, 5000, 12);
  Awaiting(tradeMotherBuy, kMetal, 1, kGold, 5, 13);
  TradeAgreement answered{};
  answered.id = 14;
  answered.playerA = 1;
  answered.playerB = 0;
  answered.type = tradeTributeBarter;
  InsertAgreement(GetAgreementList(), answered);  // not waiting
  SetLastPlannedColony(kColonyId);
  answerAgreementsAI();
  const auto answers = Answers();
  ASSERT_EQ(answers.size(), 3u);
  // The list keeps the newest first.
  EXPECT_EQ(answers[0].id, 13);
  EXPECT_EQ(answers[1].id, 12);
  EXPECT_EQ(answers[2].id, 11);
  for (const Answered& a : answers) {
    EXPECT_EQ(a.accept, 0);
    EXPECT_EQ(a.thing, kColonyId);
  }
  EXPECT_EQ(Remarks(), (std::vector<int32_t>{39001, 39001, 39008}));
}

TEST_F(ColonyTradeTest, NativeSeatsNeverTradeWithAMotherCountry) {
  SetComputerSeat(0, kNativeNation);
  Colony* colony = MakeColony(2, {5000, 200, 200, 200, 200});
  AddBuilding(colony, 110, kTradingPostType, 2, kSite - 3, kSite);
  BeginColonyPlan(colony);
  EXPECT_EQ(TradeSurplus(kGold, 300, kMetal, 50), 0);
  EXPECT_EQ(TradeSurplus(kMetal, 30, kGold, -1), 0);
  EXPECT_EQ(ProposeMarketTrade(kMetal, 10, 1), 0);
  EXPECT_EQ(ProposeMarketTrade(kMetal, 10, 0), 0);
  EXPECT_TRUE(Queued(kProposeKind).empty());
}

TEST_F(ColonyTradeTest, OneNativeTradeATurn) {
  Colony* colony = MakeColony(1, {500, 0, 0, 100, 0});
  auto* village = builders::MakeColony<Village>(300, kNativeOwner, kSite + 8, kSite);
  village->attitude[0] = 150;
  BeginColonyPlan(colony);
  ASSERT_GT(colony->CountTradingVillages(), 0);
  GetColonyPlan().tradeAllowed = false;  // no barters with seats
  EXPECT_EQ(TradeDeficit(kCrops, 20, kWood, 50), 1);
  const auto proposals = Queued(kProposeKind);
  ASSERT_EQ(proposals.size(), 1u);
  EXPECT_EQ(proposals[0].bytes[4 + 4], tradeNativeTrade);
  EXPECT_TRUE(colony->flags & kThingChangedByTrade);
  EXPECT_EQ(TradeDeficit(kCrops, 20, kWood, 50), 0);
  EXPECT_EQ(Queued(kProposeKind).size(), 1u);
}

TEST_F(ColonyTradeTest, TradeDeficitDrawsOncePerCallWhileSeatsMayBeAsked) {
  Colony* colony = MakeColony(1, {500, 0, 0, 100, 0});
  BeginColonyPlan(colony);
  SeedRandom(&gMainRandom, 12345);
  const uint64_t before = MainRandomDraws();
  // Seat 1 is not in contact, so the first draw that asks for a partner ends the asking.
  int32_t calls = 0;
  while (GetColonyPlan().tradeAllowed && calls < 100) {
    TradeDeficit(kCrops, 20, kWood, 50);
    ++calls;
  }
  EXPECT_EQ(MainRandomDraws() - before, uint64_t(calls));
  TradeDeficit(kCrops, 20, kWood, 50);
  EXPECT_EQ(MainRandomDraws() - before, uint64_t(calls));
  // Nothing is drawn for calls that cannot trade at all.
  GetColonyPlan().tradeAllowed = true;
  TradeDeficit(kCrops, 0, kWood, 50);
  TradeDeficit(kCrops, 20, kCrops, 50);
  TradeDeficit(kCrops, 20, -1, 50);
  EXPECT_EQ(MainRandomDraws() - before, uint64_t(calls));
}

TEST_F(ColonyTradeTest, TransfersFromTheLargestColony) {
  Colony* colony = MakeColony(2, {100});
  Colony* largest = MakeColony(3, {0, 40, 40, 8, 0}, 0, 200, kSite + 15);
  RebuildAiNodeTrees(0, 0);
  AiNode* largestNode = FindNodeById(OwnRootNode(), 200);
  BeginColonyPlan(colony);
  // Level 2 with few goods: by the turn counter mod 3 (Metal, Goods, Wood).
  struct Pick {
    int32_t turn;
    int32_t good;
    int32_t amount;
  } picks[] = {{3, kMetal, 10}, {4, kGoods, 10}, {5, kWood, 1}};
  for (const Pick& p : picks) {
    CommandQueueShutdown();
    CommandQueueInit();
    SetTurnCounter(p.turn);
    EXPECT_EQ(ProposeColonyTransfer(largestNode), 1) << p.turn;
    const auto proposals = Queued(kProposeKind);
    ASSERT_EQ(proposals.size(), 1u);
    const Record& r = proposals[0];
    EXPECT_EQ(r.bytes[4 + 4], tradeInternal);
    EXPECT_EQ(r.I32(4 + 6), 200);       // thing A: the largest colony
    EXPECT_EQ(r.I32(4 + 12), kColonyId);  // thing B: this one
    EXPECT_EQ(r.I16(4 + 16), p.amount);
    EXPECT_EQ(r.bytes[4 + 18], p.good);
    ClearAgreements(GetAgreementList());
  }
  // Many goods: Wood on odd turns, Metal on even ones; the largest colony's 8 Wood give 1.
  GetColonyPlan().budget[kGoods] = 21;
  CommandQueueShutdown();
  CommandQueueInit();
  SetTurnCounter(7);
  EXPECT_EQ(ProposeColonyTransfer(largestNode), 1);
  ASSERT_EQ(Queued(kProposeKind).size(), 1u);
  EXPECT_EQ(Queued(kProposeKind)[0].bytes[4 + 18], kWood);
  // 3 Wood or fewer give no positive amount: nothing is proposed.
  largest->GetStore()->amount[kWood] = 3;
  CommandQueueShutdown();
  CommandQueueInit();
  EXPECT_EQ(ProposeColonyTransfer(largestNode), 0);
  EXPECT_TRUE(Queued(kProposeKind).empty());
}

TEST_F(ColonyTradeTest, TargetsOfLargeStocksAreComputedWide) {
  Colony* colony = MakeColony(2, {});
  BeginColonyPlan(colony);
  ColonyPlan& p = GetColonyPlan();
  struct Case {
    int32_t budget[kCommodityCount];
    int32_t projection[kCommodityCount];
    int32_t development;
  } cases[] = {
      {{9000000, 9000000, 9000000, 9000000, 9000000}, {0, 0, 0, 0, 0}, 250},
      {{20000, 500, 300, 0, 10}, {100, -50, 3, 7, -200}, 399},
      {{0, 0, 0, 0, 0}, {-30, 0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    std::memcpy(p.budget, c.budget, sizeof p.budget);
    std::memcpy(p.projection, c.projection, sizeof p.projection);
    p.development = c.development;
    // The reference, in 128 bits.
    __int128 h[kCommodityCount], lowest = 0, total = 0;
    for (int32_t k = 0; k < kCommodityCount; ++k) {
      h[k] = __int128(c.projection[k]) * 50 + __int128(c.budget[k]) * 50;
      if (k == kGold) h[k] /= 5;
      if (h[k] < lowest) lowest = h[k];
    }
    for (int32_t k = 0; k < kCommodityCount; ++k) total += h[k] -= lowest;
    const int32_t s = c.development / 100, f = c.development % 100;
    __int128 sum = 0, sumNext = 0;
    for (int32_t k = 0; k < kCommodityCount; ++k) {
      sum += p.share[s][k];
      sumNext += p.share[s + 1][k];
    }
    int64_t targets[kCommodityCount], holdings[kCommodityCount];
    CommodityTargets(targets, holdings);
    for (int32_t k = 0; k < kCommodityCount; ++k) {
      const __int128 t =
          (p.share[s][k] * (100 - f) * total / sum + f * total * p.share[s + 1][k] / sumNext) / 100;
      EXPECT_EQ(holdings[k], int64_t(h[k])) << k;
      EXPECT_EQ(targets[k], int64_t(t)) << k;
    }
  }
}

TEST_F(ColonyTradeTest, RanksBreakTiesByTheSmallerIndexAndSurplusComesFromTheLastRanks) {
  Colony* colony = MakeColony(2, {});
  BeginColonyPlan(colony);
  ColonyPlan& p = GetColonyPlan();
  // Nothing held, no Crops need: every need is 0, so the ranks follow the index.
  p.populationChange = 0;
  std::fill(std::begin(p.budget), std::end(p.budget), 0);
  std::fill(std::begin(p.projection), std::end(p.projection), 0);
  for (int32_t rank = 0; rank < kCommodityCount; ++rank) EXPECT_EQ(RankCommodity(rank, nullptr), rank);
  EXPECT_EQ(RankCommodity(5, nullptr), -1);
  // Ranks 3 and 4 are Wood and Crops: Crops is never a surplus, so Wood.
  int32_t amount = -1;
  p.budget[kWood] = 0;
  EXPECT_EQ(SurplusCommodity(0, &amount), kWood);
  EXPECT_EQ(amount, 0);
  // Large Gold and Metal holdings need least; a Crops need of 30 ranks third.
  p.budget[kGold] = 50000;
  p.budget[kMetal] = 9000;
  p.projection[kCrops] = -10;
  const int32_t expected[kCommodityCount] = {kWood, kGoods, kCrops, kMetal, kGold};
  for (int32_t rank = 0; rank < kCommodityCount; ++rank)
    EXPECT_EQ(RankCommodity(rank, nullptr), expected[rank]) << rank;
  EXPECT_EQ(RankCommodity(2, &amount), kCrops);
  EXPECT_EQ(amount, 30);
  // Of the fourth and fifth ranks the fourth wins: half its budget.
  EXPECT_EQ(SurplusCommodity(0, &amount), kMetal);
  EXPECT_EQ(amount, 4500);
  // Only Gold held: it ranks last, behind Crops (never a surplus); the flag leaves it out.
  std::fill(std::begin(p.budget), std::end(p.budget), 0);
  std::fill(std::begin(p.projection), std::end(p.projection), 0);
  p.budget[kGold] = 50000;
  EXPECT_EQ(RankCommodity(3, nullptr), kCrops);
  EXPECT_EQ(RankCommodity(4, nullptr), kGold);
  EXPECT_EQ(SurplusCommodity(0, &amount), kGold);
  EXPECT_EQ(amount, 25000);
  EXPECT_EQ(SurplusCommodity(1, &amount), -1);
}

TEST_F(ColonyTradeTest, TrainingInvestsWhatTheNextLevelLacks) {
  Colony* colony = MakeColony(2, {});
  AddBuilding(colony, 110, kTrainingType, 1, kSite - 4, kSite);
  // Only the first artillery skill can still rise.
  PlayerEconomy* e = GetPlayerEconomy(0);
  for (int32_t i = 0; i < kSkillCount; ++i) e->skillLevel[i] = 9;
  e->skillLevel[1] = 2;
  const int32_t missing = TrainingCost(1, 0, kClassArtillery) - GetTrainingPointsA(0, kClassArtillery);
  ASSERT_GT(missing, 3000);
  BeginColonyPlan(colony);
  struct Case {
    int32_t budget;
    int32_t invested;
  } cases[] = {
      {missing + 5000, missing},  // what the level lacks
      {missing, missing},
      {missing - 1, missing - 1 - 3000},  // a smaller budget keeps 3,000
      {3000, 0},                          // nothing left to invest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.budget);
    CommandQueueShutdown();
    CommandQueueInit();
    GetColonyPlan().trainingDone = false;
    EXPECT_EQ(AdjustTraining(c.budget), c.invested > 0 ? 1 : 0);
    const auto posted = Queued(kCmdTrainingSettings);
    if (c.invested == 0) {
      EXPECT_TRUE(posted.empty());
      EXPECT_FALSE(GetColonyPlan().trainingDone);
      continue;
    }
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].I32(4), 110);
    EXPECT_EQ(posted[0].bytes[8 + 1], 0);           // the first artillery skill trains
    EXPECT_EQ(posted[0].I32(8 + 7 + 4), c.invested);  // with the investment
    EXPECT_TRUE(GetColonyPlan().trainingDone);
  }
  // A native seat never trains artillery.
  SetComputerSeat(0, kNativeNation);
  EXPECT_EQ(TrainingCost(1, 0, kClassArtillery), -1);
}

TEST_F(ColonyTradeTest, FiveThousandGoldAgainstEightThousandMissingInvestsTwoThousand) {
  Colony* colony = MakeColony(2, {});
  AddBuilding(colony, 110, kTrainingType, 1, kSite - 4, kSite);
  // Every skill but the second infantry skill is at its top level; that one lacks 8,000.
  PlayerEconomy* e = GetPlayerEconomy(0);
  for (int32_t i = 0; i < kSkillCount; ++i) e->skillLevel[i] = 9;
  e->skillLevel[3] = 4;
  e->skillPoints[3] = TrainingCost(0, 0, kClassInfantry) - 8000;
  ASSERT_EQ(TrainingCost(0, 0, kClassInfantry) - GetTrainingPointsB(0, kClassInfantry), 8000);
  BeginColonyPlan(colony);
  EXPECT_EQ(AdjustTraining(5000), 1);
  const auto posted = Queued(kCmdTrainingSettings);
  ASSERT_EQ(posted.size(), 1u);
  const uint8_t* settings = posted[0].bytes.data() + 8;
  // Modes: every one off (2) but the second infantry skill (slot 3), which trains once (0).
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(settings[i], i == 3 ? 0 : 2) << i;
  for (int32_t i = 0; i < 7; ++i) {
    const uint8_t* a = settings + 7 + 4 * i;
    EXPECT_EQ(int32_t(a[0] | a[1] << 8 | a[2] << 16 | a[3] << 24), i == 3 ? 2000 : 0) << i;
  }
}

TEST_F(ColonyTradeTest, ShipUpgradePoints) {
  struct Case {
    const char* what;
    uint8_t stored[4];
    int32_t points;
    uint8_t shown[4];  // -> as command 39 carries them
    int32_t left;
  } cases[] = {
      // a0 3 (15), a1 5 (10), a2 0, a3 0: a2, a3, then a1; 0 left.
      {"new ship", {0, 5, 0, 0}, 7, {3, 6, 1, 1}, 0},
      // The capacity at 250 with 255 points: it stops at 255, the rest goes elsewhere.
      {"capacity near the top", {50, 250, 20, 20}, 255, {102, 255, 20, 20}, 0},
      // Every attribute at its top: nothing can be raised.
      {"all at the top", {252, 255, 255, 255}, 200, {0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandQueueShutdown();
    CommandQueueInit();
    Ship* ship = ShipAt(700, kSite, kSite);
    std::memcpy(ship->attributes, c.stored, 4);
    ship->upgradePoints = uint8_t(c.points);
    EXPECT_EQ(spendShipUpgradePoints(ship), c.left >= 0 ? 1 : 0);
    const auto posted = Queued(kCmdShipAttributes);
    if (c.left < 0) {
      EXPECT_TRUE(posted.empty());
    } else {
      ASSERT_EQ(posted.size(), 1u);
      EXPECT_EQ(posted[0].I16(8), c.left);
      for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(posted[0].bytes[10 + i], c.shown[i]) << i;
    }
    DestroyThingObject(UnregisterThing(700), kDestroyFreeSlot);
  }
  // The estimate follows the same rule: 7 points on (3, 5) raise the capacity once.
  EXPECT_EQ(planShipUpgrade(5, 3, 7), 6);
  // Enough points raise everything to 255 and no further.
  EXPECT_EQ(planShipUpgrade(250, 3, 100000), 255);
}

}  // namespace
