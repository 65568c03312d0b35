// Start positions are drawn from the main random generator, three draws per attempt in a
// fixed order, seats in seat order, so every machine picks the same starts. One budget of
// failed attempts is shared by all seats; as it runs down the required distance between
// starts shrinks, and once it is spent the last candidate is taken as it is, so the search
// always ends with a start for every seat.
//
// The advisor's checks read the world through the thing list and show advice through the host.
#include "model/seat_checks.h"

#include "engine/random.h"
#include "model/colony.h"
#include "model/commodity_lot.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/int_sqrt.h"
#include "model/map_cells.h"
#include "model/message_lists.h"
#include "model/model_state.h"
#include "model/model_text.h"
#include "model/players.h"
#include "model/site_table.h"
#include "model/thing_classes.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"

int32_t gForcedAdvice = 0;

namespace {
constexpr int32_t kDirDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kDirDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
enum Direction : int32_t { kN, kNE, kE, kSE, kS, kSW, kW, kNW };
// The three directions that point into the map from each edge.
constexpr int32_t kFromEast[3] = {kNW, kW, kSW};
constexpr int32_t kFromSouth[3] = {kNW, kN, kNE};
constexpr int32_t kFromWest[3] = {kNE, kE, kSE};
constexpr int32_t kFromNorth[3] = {kSE, kS, kSW};

constexpr uint32_t kEdgeDraw = 460;
constexpr uint32_t kEdgeSplit = 230;
constexpr int32_t kFarEdge = 250;
constexpr int32_t kNearEdge = 5;
constexpr int32_t kWalkLow = 2;     // the walk stays within 3..250
constexpr int32_t kWalkHigh = 251;
constexpr uint8_t kClassWater = 1;
constexpr uint8_t kClassHighland = 6;
constexpr uint8_t kVariantMask = 0x38;
constexpr uint8_t kVariantHigh = 0x30;  // variant 6
constexpr int32_t kFullWorld = 256;

constexpr int32_t kScenarioTutorial = 1;

int32_t TerrainClassAt(int32_t x, int32_t y) {
  const int32_t t = GetCellTerrain(x, y);
  return t < 0 ? kClassHighland : (t & kTerrainClassMask);  // beyond the map reads as highland
}

// The distance an earlier start must keep, by how many tries are left: three quarters below
// 1000, half of that again (three eighths) below 500, nothing below 100.
int32_t StartDistanceLimit(int32_t base, int32_t budget) {
  if (budget < 100) return 0;
  if (budget < 500) return base * 3 / 8;
  if (budget < 1000) return base * 3 / 4;
  return base;
}

bool FarFromEarlierStarts(int32_t seatIndex, int32_t x, int32_t y, int32_t budget) {
  const StartPoint* starts = GetStartPositions();
  for (int32_t earlier = 0; earlier < seatIndex; ++earlier) {
    const PlayerRecord* record = FindPlayer(earlier);
    if (!record) continue;
    const int32_t base = record->nation == kNativeNation ? kNativeStartDistance : kStartDistance;
    const int32_t d = IntDistance(x - starts[earlier].x / kWorldUnitsPerCell,
                                  y - starts[earlier].y / kWorldUnitsPerCell);
    if (d < StartDistanceLimit(base, budget)) return false;
  }
  return true;
}

bool OwnsColonyOrSettler(int32_t seat) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->owner != seat) continue;
    if (t->kind == kKindColony || (t->kind == kKindUnit && t->GetType() == kClassSettler)) return true;
  }
  return false;
}

int32_t CountFederatedVillages() {
  int32_t count = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindColony && t->owner == kNativeVillageOwner &&
        (static_cast<Village*>(t)->villageFlags & 1))
      ++count;
  }
  return count;
}

bool Show(int32_t topic) {
  Host().ShowAdvice(topic);
  return true;
}

// Reminders of the tutorial: at these turns the primary text becomes 162, 163 or 164.
struct Reminder {
  int32_t primary;
  int32_t turns[3];
};
constexpr Reminder kReminders[] = {
    {149, {5, 8, 10}}, {150, {14, 16, 18}}, {151, {25, 28, 30}}, {152, {35, 38, 40}}};
constexpr int32_t kReminderTopics[3] = {162, 163, 164};

constexpr int32_t kStepLanded = 149, kStepNamed = 150, kStepColony = 151, kStepLevel2 = 152;
constexpr int32_t kPraiseAfterReport = 3;
// The turns after the first that each bring the tutorial's word.
constexpr int32_t kFirstWordTurn = 2, kLastWordTurn = 5;

bool TutorialChecks(int32_t seat) {
  constexpr int32_t kNone = -1;
  // Each step past the landing has its report (the primary) and its word of praise (the
  // secondary, three topics on); a colony makes the earlier reminders count again.
  int32_t primary = TutorialStep(seat);
  int32_t secondary = primary == kStepLanded ? kNone : primary + kPraiseAfterReport;
  if (primary >= kStepColony) {
    SetAdviceSeenLocal(162, 0);
    SetAdviceSeenLocal(163, 0);
  }
  bool rivals = false;
  for (int32_t other = 0; other < kPlayerSeats; ++other)
    rivals |= other != seat && OwnsColonyOrSettler(other);
  if (!rivals && secondary == 155) {
    gForcedAdvice = 1;
    secondary = 156;
    primary = kNone;
  }
  if (!gForcedAdvice) {
    const int32_t turn = GetTurnCounter();
    // Each of the first turns after the landing has its word: the step's report when it has not
    // been read (the landing's is read on the first turn), else the first reminder with the task.
    const bool reportDue = primary == kStepNamed || primary == kStepColony;
    if (turn >= kFirstWordTurn && turn <= kLastWordTurn && primary != kNone &&
        (!reportDue || IsAdviceSeen(primary))) {
      SetAdviceSeenLocal(kReminderTopics[0], 0);
      primary = kReminderTopics[0];
    }
    for (const Reminder& r : kReminders) {
      if (r.primary != primary) continue;
      for (int32_t k = 0; k < 3; ++k) {
        if (turn != r.turns[k]) continue;
        primary = kReminderTopics[k];
        if (k == 2) gForcedAdvice = 1;
      }
    }
  }
  bool shown = false;
  if (primary != kNone && ((primary != 149 && primary != 152) || gForcedAdvice) &&
      (!IsAdviceSeen(primary) || gForcedAdvice))
    shown |= Show(primary);
  if (secondary != kNone && (!IsAdviceSeen(secondary) || gForcedAdvice)) shown |= Show(secondary);
  return shown;
}
}  // namespace

int32_t TutorialStep(int32_t seat) {
  if (OwnsColony(seat, 2)) return kStepLevel2;
  if (OwnsColony(seat, 0)) return kStepColony;
  return CountSitesNamedBy(seat) > 2 ? kStepNamed : kStepLanded;
}

bool OwnsColony(int32_t seat, int32_t minimumLevel) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindColony || t->owner != seat) continue;
    if (minimumLevel <= 0 || t->GetLevel() >= minimumLevel) return true;
  }
  return false;
}

bool OwnsUnitOfClass(int32_t seat, int32_t unitClass) {
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (t && t->kind == kKindUnit && t->owner == seat && t->GetType() == unitClass) return true;
  }
  return false;
}

int32_t FindCoastalStart(int32_t* x, int32_t* y, int32_t direction, int32_t native) {
  const int32_t dx = kDirDx[direction & 7], dy = kDirDy[direction & 7];
  int32_t cx = *x, cy = *y;
  int32_t waterX = -1, waterY = -1;
  auto inside = [](int32_t v) { return v > kWalkLow && v < kWalkHigh; };
  while (inside(cx) && inside(cy) && TerrainClassAt(cx, cy) == kClassWater) {
    waterX = cx;
    waterY = cy;
    cx += dx;
    cy += dy;
  }
  // No coast within the walk, or land at the very first cell: no water to start on.
  if (!inside(cx) || !inside(cy) || waterX < 0) return 0;
  bool highland = false;
  for (int32_t lx = cx, ly = cy; lx > kWalkLow && ly > kWalkLow; lx += dx, ly += dy) {
    const int32_t t = GetCellTerrain(lx, ly);
    if (TerrainClassAt(lx, ly) == kClassHighland) {
      highland = true;
      break;
    }
    if ((t & kTerrainClassMask) == kClassWater || (t & kVariantMask) == kVariantHigh) break;
  }
  int32_t w = LiveSettings().worldSize;
  if (w <= 0 || w > kFullWorld) w = kFullWorld;
  const int32_t a = (kFullWorld - w * 59 / 100) * 2;
  const int32_t b = w * 10 / kFullWorld;
  const bool onSide = native ? cx + cy < a - b : cx + cy > a + b;
  if (!onSide) return 0;
  *x = waterX;
  *y = waterY;
  return highland ? 1 : 0;
}

void SearchStartArea() {
  StartPoint* starts = GetStartPositions();
  int32_t budget = kStartSearchBudget;
  for (int32_t seat = 0; seat < GetPlayerCount(); ++seat) {
    const PlayerRecord* record = FindPlayer(seat);
    if (!record) continue;
    const bool native = record->nation == kNativeNation;
    int32_t x = 0, y = 0;
    for (;;) {
      NextRandom(&gMainRandom);  // drawn and not used
      const uint32_t v = NextRandom(&gMainRandom) % kEdgeDraw;
      const uint32_t pick = NextRandom(&gMainRandom) % 3;
      const int32_t* directions;
      if (!native && v < kEdgeSplit) {
        x = kFarEdge, y = int32_t(v) + 10, directions = kFromEast;
      } else if (!native) {
        x = int32_t(v) - 220, y = kFarEdge, directions = kFromSouth;
      } else if (v < kEdgeSplit) {
        x = kNearEdge, y = int32_t(v) + 20, directions = kFromWest;
      } else {
        x = int32_t(v) - 220, y = kNearEdge, directions = kFromNorth;
      }
      if (FindCoastalStart(&x, &y, directions[pick], native) &&
          FarFromEarlierStarts(seat, x, y, budget))
        break;
      if (--budget < 0) break;  // spent: the last candidate stands
    }
    starts[seat].x = int16_t(x * kWorldUnitsPerCell + kWorldUnitsPerCell / 2);
    starts[seat].y = int16_t(y * kWorldUnitsPerCell + kWorldUnitsPerCell / 2);
  }
}

int32_t LocalPlayerTurnChecks() {
  const int32_t seat = Host().GetCurrentPlayer();
  const PlayerRecord* record = FindPlayer(seat);
  if (!record || record->type != kPlayerHuman) return 0;
  const LiveGameSettings& settings = LiveSettings();
  const int32_t turn = GetTurnCounter();
  switch (settings.scenario) {
    case kScenarioTutorial:
      return TutorialChecks(seat) ? 1 : 0;
    case 3:
      return CountFederatedVillages() >= 15 ? Show(411) : 0;
    case 4: {
      if (turn < 20) return 0;
      int32_t owners = 0, last = -1;
      for (int32_t s = 0; s < kPlayerSeats; ++s)
        if (OwnsColony(s, 0)) ++owners, last = s;
      if (owners != 1) return 0;
      const PlayerRecord* lastRecord = FindPlayer(last);
      return Show(lastRecord && lastRecord->type == kPlayerHuman ? 413 : 414);
    }
    case 5:
      return turn >= 100 ? Show(415) : 0;
    case 2:
      return settings.turnLimit > 0 && turn >= settings.turnLimit ? Show(417) : 0;
    case 0: {
      if (turn < 8) return 0;
      int32_t holders = 0;
      bool humanHolds = false, selfHolds = false;
      for (int32_t s = 0; s < kPlayerSeats; ++s) {
        if (!OwnsColonyOrSettler(s)) continue;
        ++holders;
        const PlayerRecord* r = FindPlayer(s);
        humanHolds |= r && r->type == kPlayerHuman;
        selfHolds |= s == seat;
      }
      if (!selfHolds) return Show(humanHolds ? 422 : 423);
      int32_t registered = 0;
      for (int32_t s = 0; s < kPlayerSeats; ++s) registered += FindPlayer(s) ? 1 : 0;
      if (holders == 1 && registered > 1) return Show(424);
      return 0;
    }
    default:
      return 0;
  }
}
