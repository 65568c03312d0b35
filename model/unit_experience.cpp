// Experience and ship levels after a battle. Every draw comes from the main generator; the
// level divisor T(L) = |L| x L x 10 + 200 is taken as an unsigned 32-bit number, so a ship at
// level -5 (T = -50) divides by a huge number and almost never rises.
#include <algorithm>
#include <string>

#include "engine/random.h"
#include "model/colony.h"
#include "model/message_lists.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

namespace {
constexpr int32_t kMsgShipUpgrade = 5043;
constexpr int32_t kMsgPromotion = 5020;
constexpr int32_t kMsgShipRose = 5018;
constexpr int32_t kMsgShipFell = 5019;
constexpr int32_t kMaxExperience = 255;
constexpr int32_t kShipLevelTop = 10;
constexpr int32_t kShipLevelBottom = -5;
constexpr int32_t kNativeLikeNation = 5;
constexpr int32_t kPromotionThreshold[2][4] = {{4, 7, 12, 17}, {3, 6, 10, 15}};
// Where a promoted unit stands, for its message.
constexpr int32_t kPlaceShip = 1, kPlaceLeader = 2, kPlaceColony = 3, kPlaceElsewhere = 4;

// The largest k >= 0 with 5k + 3k(k - 1)/2 <= x: thresholds 0, 5, 13, 24, 38, 55, ...
int32_t ExperienceGrade(int32_t x) {
  int32_t k = 0;
  while (5 * (k + 1) + 3 * (k + 1) * k / 2 <= x) ++k;
  return k;
}

int32_t Saturated(int32_t v) { return std::clamp(v, 0, kMaxExperience); }

int64_t LevelDivisor(int32_t level) { return int64_t(std::abs(level)) * level * 10 + 200; }
uint32_t DrawBelow(int64_t divisor) { return NextRandom(&gMainRandom) % uint32_t(divisor); }

}  // namespace

void Unit::AddCombatExperience(int32_t won, int32_t amount) {
  if (won) amount = amount * 150 / 100;
  if (unitClass == kClassShip) {
    Ship* ship = dynamic_cast<Ship*>(this);
    if (!ship) return;
    const int32_t gained = ExperienceGrade(Saturated(experience + amount)) -
                           ExperienceGrade(experience);
    if (gained > 0) {
      ship->upgradePoints = uint8_t(std::min(255, ship->upgradePoints + gained));
      PostSeatMessage(owner, kMsgShipUpgrade, {gained, GetId()}, {name});
    }
    experience = uint8_t(Saturated(experience + amount));
    return;
  }
  if (level < 1 || level > 4) return;
  experience = uint8_t(Saturated(experience + amount + (won ? 1 : 0)));
  const int32_t t = kPromotionThreshold[PlayerNation(owner) == kNativeLikeNation][level - 1];
  if (NextRandom(&gMainRandom) % uint32_t(t) >= experience) return;
  experience = 0;
  ++level;
  ++damage;
  int32_t place = kPlaceElsewhere;
  std::string where = " ";
  Thing* outer = LookupThing(GetOutermostId());
  if (outer && outer->kind == kKindUnit && outer->GetType() == kClassShip) {
    place = kPlaceShip;
  } else if (outer && outer->kind == kKindUnit && outer->GetType() == kClassLeader) {
    place = kPlaceLeader;
  } else if (outer && outer->kind == kKindColony) {
    place = kPlaceColony;
  }
  if (place != kPlaceElsewhere) where = outer->GetName();
  PostSeatMessage(owner, kMsgPromotion, {unitClass, place, level}, {where});
}

void Ship::AdjustShipLevel(int32_t won, int32_t enemy, int32_t own) {
  if (own == 0) return;
  int64_t ratio = int64_t(enemy) * 100 / own;
  const int32_t start = shipLevel;
  int32_t lvl = start;
  if (won) {
    uint32_t r = DrawBelow(LevelDivisor(lvl));
    while (int64_t(r) < ratio && lvl < kShipLevelTop) {
      ++lvl;
      ratio -= r;
      r = DrawBelow(LevelDivisor(lvl));
    }
    shipLevel = int8_t(lvl);
    if (lvl > start) PostSeatMessage(owner, kMsgShipRose, {lvl - start, lvl}, {name});
    return;
  }
  int64_t t = LevelDivisor(start);
  while (lvl > kShipLevelBottom) {
    const int32_t t32 = int32_t(uint32_t(t));  // 32-bit arithmetic, as the divisor is
    if (t32 == 0) break;                        // a divisor of 0 ends the fall without a draw
    const uint32_t r = DrawBelow(t32);
    if (t32 <= 0 || ratio >= int64_t(r)) break;
    --lvl;
    t = LevelDivisor(lvl) - int64_t(start - lvl) * ratio;
  }
  shipLevel = int8_t(lvl);
  if (lvl < start) PostSeatMessage(owner, kMsgShipFell, {start - lvl, lvl}, {name});
}
