// The immediate fight of a leader (a class-0 unit that carries troops) against its target,
// settled without the combat screen: who takes the initiative, how the fight goes (to the end,
// a skirmish that ends with a leader captured, or a brief clash), the blows and the losses of
// the troops inside. Every draw comes from the main generator.
#pragma once
#include <cstdint>

// Combatant states.
constexpr uint8_t kCombatantKilled = 0;
constexpr uint8_t kCombatantCaptured = 1;
constexpr uint8_t kCombatantUnharmed = 2;
constexpr uint8_t kCombatantWounded = 3;
// Outcome kinds.
constexpr uint8_t kFightToTheEnd = 0;
constexpr uint8_t kSkirmish = 1;
constexpr uint8_t kBriefClash = 2;
// A plan of 3 lets ChooseBattlePlan choose.
constexpr uint8_t kPlanChosenByOdds = 3;

// Feature keys the battle rules read besides kFeatureColonyLevels (3), which makes an attack
// cost, and kFeatureNativeFederation (12) (model/players.h).
constexpr uint8_t kFeatureBoldPlans = 6;
constexpr uint8_t kFeatureTroopPlans = 7;
constexpr uint8_t kFeatureCautiousPlans = 9;
constexpr uint8_t kFeatureLeaderBonus = 10;

struct Combatant {
  int32_t player = 0;
  int32_t level = 0;
  int32_t strength = 0;   // level - damage
  int32_t infantry = 0;   // levels of the troops carried, by class
  int32_t cavalry = 0;
  int32_t artillery = 0;
  int32_t troopLosses = 0;  // out: losses to spread over the troops inside
  int32_t current = 0;      // out: strength left; -1 killed
  int32_t bonus = 0;        // out
  uint8_t plan = 0;         // 0..2, or kPlanChosenByOdds
  uint8_t state = 0;        // out
  uint8_t outcomeKind = 0;  // out, first combatant only
  int32_t initiative = 0;   // out, first only: 1 the first took it, 2 the second
  int32_t result = 0;       // out, first only: 1 the side with the initiative prevails, else 2
};

// Completes both records; first is the attacker. The killer's owner gains military score.
void ResolveBattle(Combatant* first, Combatant* second);
// Points of strength the victim loses in one blow of the hitter (at most its current + 1).
int32_t RollCasualties(const Combatant& victim, const Combatant& hitter);
// The plan 0..2 the computer chooses for self against the opponent.
int32_t ChooseBattlePlan(const Combatant& opponent, const Combatant& self);
