// A colony's turn: what its population eats and how it grows or shrinks, and what its
// buildings produce and consume. Production serves the buildings in thing-list order while the
// stock covers their upkeep, then cuts the output in proportion to unfilled jobs, taking one
// unit at a time from the commodity with the largest weighted share. Nothing here changes a
// building: a building upgraded in this turn update is simply asked for its old level's
// output and upkeep.
#include <algorithm>
#include <iterator>

#include "engine/compose.h"
#include "engine/guarded.h"
#include "model/colony.h"
#include "model/colony_orders.h"
#include "model/commodity_lot.h"
#include "model/model_text.h"
#include "model/site_table.h"

namespace {
constexpr int32_t kPercent = 100;
constexpr int32_t kPeoplePerCrop = 100;  // a colony eats population / 100 + 1 crops
constexpr int32_t kStarvationFactor = 10;
constexpr int32_t kBaseGrowth = 8;
constexpr int32_t kGrowthPerLevel = 10;
constexpr int32_t kEvictionStep = 10;

const StringId kStarvingText = MakeStringId("CB24");
const StringId kGrowingText = MakeStringId("CB25");
const StringId kGrowthBonusText = MakeStringId("CB26");
const StringId kOvercrowdedText = MakeStringId("CB27");
const StringId kHousingFullText = MakeStringId("CB28");

// Weights of the output cut, and the commodities whose upkeep a goods unit not made returns.
constexpr int32_t kCutWeight[kCommodityCount] = {10, 100, 100, 100, 50};
constexpr int32_t kGoodsInputs[] = {kMetal, kWood, kCrops};
constexpr int32_t kGoldPerLoad = 10;

void WriteText(char* text, StringId id) {
  if (text) CheckedStrCpy(text, size_t(kColonyTextSize), ModelString(id), __FILE__, __LINE__);
}

int32_t ClampToInt32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Holds a colony's per-type level sums for the length of a production pass, in which no level
// changes, so that every producer's rank bonus reads them without another walk.
class LevelSumsHeld {
 public:
  explicit LevelSumsHeld(Colony* colony) : colony_(colony) {
    int32_t sums[Colony::kBuildingTypeCount];
    colony->GetAllBuildingLevels(sums);
    std::copy(std::begin(sums), std::end(sums), colony->buildingLevels);
  }
  ~LevelSumsHeld() {
    std::fill(std::begin(colony_->buildingLevels), std::end(colony_->buildingLevels), -1);
  }
  LevelSumsHeld(const LevelSumsHeld&) = delete;
  LevelSumsHeld& operator=(const LevelSumsHeld&) = delete;

 private:
  Colony* colony_;
};
}  // namespace

int32_t Colony::ComputePopulationChange(int32_t* crops, char* text) {
  int32_t noCrops = 0;
  if (!crops) crops = &noCrops;
  const int32_t p = population;
  const int32_t eat = p / kPeoplePerCrop + 1;
  const int64_t rest = int64_t(*crops) - eat;
  int32_t change = 0;
  if (rest < 0) {
    WriteText(text, kStarvingText);
    change = ClampToInt32(kStarvationFactor * rest);
    *crops = 0;
  } else {
    WriteText(text, kGrowingText);
    const int32_t growth = kBaseGrowth + SiteBonusType27(owner);
    change = ClampToInt32(int64_t(p) * growth / kPercent);
    *crops -= eat;
  }

  int32_t bonus = 0;
  ForEachBuilding([&](Building* b) {
    if (b->type == kGrowthType) bonus += b->GetGrowthBonus() + kGrowthPerLevel * b->level;
  });
  const bool wasGrowing = change > 0;
  change += bonus;
  if (wasGrowing && bonus != 0 && text)
    xsprintf(text, size_t(kColonyTextSize), ModelString(kGrowthBonusText), bonus);

  const int32_t housing = GetHousing();
  const int32_t people = p + GetUnitPopulation();
  if (people > housing) {
    change = -((people - housing + kEvictionStep - 1) / kEvictionStep);
    WriteText(text, kOvercrowdedText);
  } else if (change > 0 && change + people > housing) {
    WriteText(text, kHousingFullText);
    change = housing - people;
  }
  if (p + change < 0) change = -p;
  return change;
}

void Colony::ComputeProduction(CommodityLot* stock, CommodityLot* upkeep, CommodityLot* output) {
  if (!stock || !upkeep || !output) return;
  std::fill(std::begin(upkeep->amount), std::end(upkeep->amount), 0);
  std::fill(std::begin(output->amount), std::end(output->amount), 0);
  const int32_t jobs = GetJobs();
  if (jobs <= 0) return;
  const int32_t workers = std::clamp(population, 0, jobs);

  LevelSumsHeld held(this);
  int64_t paid[kCommodityCount] = {};
  int64_t made[kCommodityCount] = {};
  ForEachBuilding([&](Building* b) {
    // Upgraded in this turn update: this turn still works at the old level.
    const int32_t level =
        std::max(0, b->level - ((b->buildingFlags & kBuildingUpgradedThisTurn) ? 1 : 0));
    int32_t cost[kCommodityCount];
    for (int32_t c = 0; c < kCommodityCount; ++c) {
      cost[c] = b->UpkeepAtLevel(c, level);
      if (int64_t(stock->amount[c]) - (paid[c] + cost[c]) < 0) return;
    }
    for (int32_t c = 0; c < kCommodityCount; ++c) {
      paid[c] += cost[c];
      made[c] += b->OutputX100AtLevel(c, level);
    }
  });
  for (int64_t& m : made) m /= kPercent;

  const int64_t total = made[kGold] / kGoldPerLoad + made[kMetal] + made[kGoods] + made[kWood] +
                        made[kCrops];
  const int64_t cut = total - total * workers / jobs;
  if (total > 0) {
    for (int64_t n = 0; n < cut; ++n) {
      int32_t pick = kGold;
      int64_t heaviest = made[kGold] * kCutWeight[kGold] / total;
      for (int32_t c = kGold + 1; c < kCommodityCount; ++c) {
        const int64_t weight = made[c] * kCutWeight[c] / total;
        if (weight > heaviest) {
          heaviest = weight;
          pick = c;
        }
      }
      made[pick] = std::max<int64_t>(0, made[pick] - 1);
      if (pick == kGoods)
        for (int32_t input : kGoodsInputs)
          if (paid[input] > 0) --paid[input];
    }
  }
  for (int32_t c = 0; c < kCommodityCount; ++c) {
    upkeep->amount[c] = ClampToInt32(paid[c]);
    output->amount[c] = ClampToInt32(made[c]);
  }
}
