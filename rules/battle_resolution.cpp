// Weights and odds are integers; divisions truncate toward zero as C++ gives them.
#include "rules/battle_resolution.h"

#include <algorithm>

#include "engine/random.h"
#include "model/players.h"

namespace {
// Three weights out of 12 for the outcome kinds, by the plan of the side with the initiative
// (row) and the other side's (column).
constexpr int32_t kPlanWeights[3][3][3] = {
    {{10, 1, 1}, {7, 4, 1}, {7, 1, 4}},
    {{5, 7, 0}, {2, 10, 0}, {2, 7, 3}},
    {{5, 0, 7}, {2, 3, 7}, {2, 0, 10}},
};
// Indexed by the clamped r + score (0..9): 0..1 give plan 2, 2..6 plan 0, and 7..9 plan 1.
constexpr uint8_t kComputerPlans[10] = {2, 2, 0, 0, 0, 0, 0, 1, 1, 1};
// Caps a fight to the end. If both sides still stand after 100 exchanges, the loser's current is
// not -1, so the result is 2.
constexpr int32_t kMaxExchanges = 100;
constexpr int32_t kKillScorePerLevel = 10;
constexpr uint8_t kNationWithBonus = 0;

// Every call advances gMainRandom, so adding, removing or reordering a draw changes every later
// outcome.
uint32_t Range(uint32_t n) { return RandomRange(&gMainRandom, n); }
bool HasFeature(int32_t player, uint8_t key) { return FindPlayerFeature(player, key) >= 0; }

void AddMilitaryScore(int32_t player, int32_t points) {
  if (PlayerEconomy* e = GetPlayerEconomy(player)) e->combatTerm += points;
}

// Gives 0, 1 or 2: one point for the nation checked here and one for the leader feature.
int32_t Bonus(int32_t player) {
  return (PlayerNation(player) == kNationWithBonus ? 1 : 0) +
         (HasFeature(player, kFeatureLeaderBonus) ? 1 : 0);
}

// One exchange of blows at odds p for W; a brief clash never lets a blow kill.
void Exchange(Combatant* w, Combatant* l, int32_t p, bool briefClash) {
  // Makes two independent rolls: the loser is hit with chance p percent, and the winner with 100 -
  // p. RollCasualties caps a loss at current + 1, so reaching -1 means killed. In a brief clash,
  // such a loss is cut by one, leaving that side at 0.
  int32_t lossL = 0, lossW = 0;
  if (int32_t(Range(100)) < p) lossL = RollCasualties(*l, *w);
  if (int32_t(Range(100)) < 100 - p) lossW = RollCasualties(*w, *l);
  if (briefClash) {
    if (l->current - lossL == -1) --lossL;
    if (w->current - lossW == -1) --lossW;
  }
  // Runs before the currents are lowered, so it tests current - loss. A kill credits the killer's
  // owner with 10 points per level of the victim.
  auto mark = [](Combatant* side, Combatant* other, int32_t loss) {
    if (side->current - loss == -1) {
      side->state = kCombatantKilled;
      AddMilitaryScore(other->player, kKillScorePerLevel * side->level);
    } else if (loss > 0) {
      side->state = kCombatantWounded;
    }
  };
  // The loser is marked before the winner, and both can be killed in the same exchange.
  mark(l, w, lossL);
  mark(w, l, lossW);
  l->current -= lossL;
  w->current -= lossW;
}

// Worked example: with bonus 1, level 5 and current 5 against bonus 0, level 4 and current 2, the
// sum is (10 - 10 - 0 - 0 + 20) = 20. 20 / 3 truncates to 6, giving 56, which is then held within
// 5..95.
int32_t ExchangeOdds(const Combatant& w, const Combatant& l, int32_t base) {
  const int32_t p = (10 * w.bonus - 10 * (w.level - l.level) - 10 * l.bonus -
                     10 * (w.level - w.current) + 10 * (l.level - l.current)) / 3 + base;
  return std::clamp(p, 5, 95);
}

// The weight is infantry plus half the cavalry. The total adds 4 per level and 4 per point of
// current strength, and current can already be -1.
int32_t TroopTotal(const Combatant& c, int32_t* w) {
  *w = c.infantry + c.cavalry / 2;
  return *w + 4 * c.level + 4 * c.current;
}

// Bounds the losses to the sum of troop levels carried, and never below 0.
int32_t LimitLosses(const Combatant& c, int32_t losses) {
  return std::clamp(losses, 0, std::max(0, c.infantry + c.cavalry + c.artillery));
}
}  // namespace

// Power is the bonus plus the level, minus half the damage taken so far. For example, bonus 1,
// level 4 and current 2 give 1 + 4 - 1 = 4. A roll that hits the maximum may draw a second amount
// on top. Anything above the victim's current becomes current + 1, the kill value.
int32_t RollCasualties(const Combatant& victim, const Combatant& hitter) {
  const int32_t power = hitter.bonus + hitter.level - (hitter.level - hitter.current) / 2;
  if (power < 1) return 0;
  int32_t loss = int32_t(Range(uint32_t(power + 1)));
  if (loss == power && Range(uint32_t(7 - hitter.current)) == 0)
    loss += int32_t(Range(uint32_t(power + 1)));
  return loss > victim.current ? victim.current + 1 : loss;
}

// The score favours the side with more strength, level and troops. Features shift it up or down,
// and the random 0..9 draw is added before the table lookup.
int32_t ChooseBattlePlan(const Combatant& o, const Combatant& s) {
  const int32_t r = int32_t(Range(10));
  int32_t score = (s.strength - o.strength) + (s.level - o.level) / 2 - s.artillery / 4;
  if (HasFeature(s.player, kFeatureColonyLevels)) score -= 2;
  if (HasFeature(s.player, kFeatureCautiousPlans)) score -= 1;
  score += s.infantry / 6 + s.cavalry / 12;
  if (HasFeature(s.player, kFeatureLeaderBonus)) score += 2;
  if (HasFeature(s.player, kFeatureTroopPlans)) score += 1;
  if (HasFeature(s.player, kFeatureBoldPlans)) score += 1;
  return kComputerPlans[std::clamp(r + score, 0, 9)];
}

void ResolveBattle(Combatant* a, Combatant* b) {
  // Both currents restart at full strength, so a record can be resolved again.
  a->current = a->strength;
  b->current = b->strength;
  // Only the second combatant's plan 3 is replaced; the first's plan is used as given.
  if (b->plan == kPlanChosenByOdds) b->plan = uint8_t(ChooseBattlePlan(*a, *b));
  a->bonus = Bonus(a->player);
  b->bonus = Bonus(b->player);
  // Gives the attacker's chance of taking the initiative. When both strengths are 0 or less it is
  // 50, and it is held within 5..95 before the draw is compared with <=.
  int32_t odds = 50 - 10 * (a->level - b->level) + 10 * a->bonus - 10 * b->bonus -
                 10 * (a->level - a->strength) + 10 * (b->level - b->strength);
  if (a->strength <= 0 && b->strength <= 0) odds = 50;
  odds = std::clamp(odds, 5, 95);
  a->initiative = int32_t(Range(100)) <= odds ? 1 : 2;
  Combatant* w = a->initiative == 1 ? a : b;
  Combatant* l = a->initiative == 1 ? b : a;
  w->state = l->state = kCombatantUnharmed;
  w->troopLosses = l->troopLosses = 0;
  // Plans above 2 use the last row or column. For example, initiative plan 0 against plan 1 uses
  // {7, 4, 1}: r 0..6 fights to the end, 7..10 skirmishes, and 11 is a brief clash.
  const int32_t r = int32_t(Range(12));
  const int32_t* t = kPlanWeights[std::min<int32_t>(w->plan, 2)][std::min<int32_t>(l->plan, 2)];
  // The outcome kind is stored on the first combatant even when the second has the initiative.
  a->outcomeKind = r < t[0] ? kFightToTheEnd : r < t[0] + t[1] ? kSkirmish : kBriefClash;

  if (a->outcomeKind == kFightToTheEnd) {
    for (int32_t i = 0; i < kMaxExchanges && w->current >= 0 && l->current >= 0; ++i)
      Exchange(w, l, ExchangeOdds(*w, *l, 50), false);
    // Result 1 means the side with the initiative prevailed, judged by whether the other side
    // reached -1.
    a->result = l->current == -1 ? 1 : 2;
  } else if (a->outcomeKind == kSkirmish) {
    // In a skirmish, plan 1 costs the initiative side 10 points of odds, and the other side's plan
    // 1 gives those 10 back.
    const int32_t base = 50 - (w->plan == 1 ? 10 : 0) + (l->plan == 1 ? 10 : 0);
    for (int32_t i = 0; i < 2 && w->current >= 0 && l->current >= 0; ++i)
      Exchange(w, l, ExchangeOdds(*w, *l, base), false);
    int32_t ww = 0, lw = 0;
    const int32_t wTotal = TroopTotal(*w, &ww);
    const int32_t lTotal = TroopTotal(*l, &lw);
    // One draw over both totals decides the prevailing side and scales its troop losses. For
    // example, with wTotal 30, weight 10 and roll 12, the losses are 12 * 10 / 30 = 4.
    const int32_t roll = int32_t(Range(uint32_t(wTotal + lTotal)));
    if (roll < wTotal) {
      a->result = 1;
      if (l->state != kCombatantKilled) l->state = kCombatantCaptured;
      w->troopLosses = wTotal ? LimitLosses(*w, roll * ww / wTotal) : 0;
    } else {
      a->result = 2;
      if (w->state != kCombatantKilled) w->state = kCombatantCaptured;
      // Mirrors the winning case: roll runs wTotal..total-1, so total - 1 - roll runs 0..lTotal-1
      // and scales the other side's losses the same way.
      l->troopLosses = lTotal ? LimitLosses(*l, (wTotal + lTotal - 1 - roll) * lw / lTotal) : 0;
    }
  } else {
    // A brief clash always gives result 1 and has a single exchange in which no blow can kill.
    a->result = 1;
    Exchange(w, l, ExchangeOdds(*w, *l, 50), true);
  }
}
