// The running game's scenario record, its arrival layout and the checks that a record from a
// game file must pass.
#include "flow/scenario_record.h"

#include <algorithm>
#include <cstring>

#include "engine/byte_order.h"
#include "engine/strings.h"
#include "flow/game_list.h"

namespace {
// The one record the running game uses. GetScenarioRecord hands it out by reference and
// ClearScenarioRecord resets it in place, so every reader sees the same copy.
ScenarioRecord gScenario{};

// A leader and an arrival each begin with 30 bytes that the pack functions zero and the unpack
// functions skip.
constexpr int32_t kUnusedBytes = 30;
constexpr int32_t kLeaderSize = 64;
constexpr int32_t kSettlerSize = 11;
// The arrival's level byte sits at 30 and its 32-bit turn at 31..34, so the leaders start at 35.
// The explorers follow at 35 + 64 × 2 = 163, the settlers at 163 + 7 = 170 and the counts at 170 +
// 11 × 3 = 203. The three 4-byte counts end at 215, which the static_assert checks against
// kScenarioShipSize.
constexpr int32_t kShipLeadersOffset = 35;
constexpr int32_t kShipExplorersOffset = kShipLeadersOffset + kLeaderSize * kScenarioLeaders;
constexpr int32_t kShipSettlersOffset = kShipExplorersOffset + kScenarioExplorers;
constexpr int32_t kShipCountsOffset = kShipSettlersOffset + kSettlerSize * kScenarioSettlers;
static_assert(kShipCountsOffset + 12 == kScenarioShipSize);

// All 15 unit pairs are written whatever unitCount says. Unit i's code goes to 34 + 2i and its
// level to 35 + 2i, so the last pair ends at 34 + 30 = 64 and fills the leader exactly.
void PackLeader(const ScenarioLeader& l, uint8_t* out) {
  std::memset(out, 0, kUnusedBytes);
  out[30] = uint8_t(l.level);
  out[31] = uint8_t(l.firstAttribute);
  out[32] = uint8_t(l.secondAttribute);
  out[33] = uint8_t(l.unitCount);
  for (int32_t i = 0; i < kScenarioLeaderUnits; ++i) {
    out[34 + 2 * i] = uint8_t(l.unitCode[i]);
    out[35 + 2 * i] = uint8_t(l.unitLevel[i]);
  }
}
// Bytes come back signed: a stored 0xFC reads as -4, the low end of firstAttribute's range.
void UnpackLeader(const uint8_t* in, ScenarioLeader* l) {
  l->level = int8_t(in[30]);
  l->firstAttribute = int8_t(in[31]);
  l->secondAttribute = int8_t(in[32]);
  l->unitCount = int8_t(in[33]);
  for (int32_t i = 0; i < kScenarioLeaderUnits; ++i) {
    l->unitCode[i] = int8_t(in[34 + 2 * i]);
    l->unitLevel[i] = int8_t(in[35 + 2 * i]);
  }
}

bool InRange(int32_t value, int32_t min, int32_t max) { return value >= min && value <= max; }

// The template's ranges for the used parts of one arrival.
bool ValidShip(const ScenarioShip& s, bool native) {
  // Native arrivals allow levels 1..2 and European ones 1..4. The counts are checked before the
  // loops below use them as bounds, so no loop can index past its array.
  if (!InRange(s.level, 1, native ? 2 : 4) || !InRange(s.turn, 0, 300) ||
      !InRange(s.leaderCount, 0, kScenarioLeaders) ||
      !InRange(s.explorerCount, 0, kScenarioExplorers) ||
      !InRange(s.settlerCount, 0, kScenarioSettlers))
    return false;
  for (int32_t i = 0; i < s.leaderCount; ++i) {
    const ScenarioLeader& l = s.leaders[i];
    if (!InRange(l.level, 1, 5) || !InRange(l.firstAttribute, -4, 9) ||
        !InRange(l.secondAttribute, 0, 9) || !InRange(l.unitCount, 0, kScenarioLeaderUnits))
      return false;
    // Only the first unitCount units are checked; the slots past the count are left as they are.
    for (int32_t u = 0; u < l.unitCount; ++u)
      if (!InRange(l.unitCode[u], kScenarioInfantry, kScenarioArtillery) ||
          !InRange(l.unitLevel[u], 1, 5))
        return false;
  }
  for (int32_t i = 0; i < s.explorerCount; ++i)
    if (!InRange(s.explorers[i], 1, 5)) return false;
  for (int32_t i = 0; i < s.settlerCount; ++i) {
    if (!InRange(s.settlers[i].level, 1, 5)) return false;
    // The amounts are unsigned, so only the upper bound needs a test.
    for (uint16_t amount : s.settlers[i].amount)
      if (amount > 1000) return false;
  }
  return true;
}
}  // namespace

ScenarioRecord& GetScenarioRecord() { return gScenario; }

// Only French and German are picked out; any other program language, Italian included, looks for
// the English block. The wanted language is searched first and English second. For example, a
// German program whose record has only English and French blocks gets the English name. A block
// whose name has no terminator within its 30 bytes is passed over.
const char* ScenarioNameInLanguage(const ScenarioRecord& record) {
  const int8_t wanted = TextLanguage == kLanguageFrench   ? kScenarioFrench
                        : TextLanguage == kLanguageGerman ? kScenarioGerman
                                                          : kScenarioEnglish;
  // A textCount outside 0..3 is clamped, so the loop never leaves the three blocks.
  const int32_t count = std::clamp(record.textCount, 0, kScenarioTextBlocks);
  for (int8_t language : {wanted, kScenarioEnglish})
    for (int32_t i = 0; i < count; ++i)
      if (record.blocks[i].language == language && std::memchr(record.blocks[i].name, 0, kScenarioNameSize))
        return record.blocks[i].name;
  // The fallback when neither language has a usable block, including when textCount is 0.
  return record.game.name;
}

void ClearScenario(ScenarioRecord* record) { *record = ScenarioRecord{}; }
void ClearScenarioRecord() { ClearScenario(&gScenario); }

// The turn and the three counts go out little-endian. Every leader, explorer and settler slot is
// written, used or not. Each settler is a level byte followed by five 16-bit amounts: 1 + 10 = 11
// bytes.
void PackScenarioShip(const ScenarioShip& s, uint8_t out[kScenarioShipSize]) {
  std::memset(out, 0, kUnusedBytes);
  out[30] = uint8_t(s.level);
  PutLe32(out + 31, uint32_t(s.turn));
  for (int32_t i = 0; i < kScenarioLeaders; ++i)
    PackLeader(s.leaders[i], out + kShipLeadersOffset + kLeaderSize * i);
  for (int32_t i = 0; i < kScenarioExplorers; ++i)
    out[kShipExplorersOffset + i] = uint8_t(s.explorers[i]);
  for (int32_t i = 0; i < kScenarioSettlers; ++i) {
    uint8_t* p = out + kShipSettlersOffset + kSettlerSize * i;
    p[0] = uint8_t(s.settlers[i].level);
    for (int32_t g = 0; g < kScenarioGoods; ++g) PutLe16(p + 1 + 2 * g, s.settlers[i].amount[g]);
  }
  PutLe32(out + kShipCountsOffset, uint32_t(s.leaderCount));
  PutLe32(out + kShipCountsOffset + 4, uint32_t(s.explorerCount));
  PutLe32(out + kShipCountsOffset + 8, uint32_t(s.settlerCount));
}

// Nothing is range-checked here: values are taken as stored. IsValidScenarioRecord is what guards
// their later use as counts and indexes.
void UnpackScenarioShip(const uint8_t in[kScenarioShipSize], ScenarioShip* s) {
  s->level = int8_t(in[30]);
  s->turn = GetLeS32(in + 31);
  for (int32_t i = 0; i < kScenarioLeaders; ++i)
    UnpackLeader(in + kShipLeadersOffset + kLeaderSize * i, &s->leaders[i]);
  for (int32_t i = 0; i < kScenarioExplorers; ++i)
    s->explorers[i] = int8_t(in[kShipExplorersOffset + i]);
  for (int32_t i = 0; i < kScenarioSettlers; ++i) {
    const uint8_t* p = in + kShipSettlersOffset + kSettlerSize * i;
    s->settlers[i].level = int8_t(p[0]);
    for (int32_t g = 0; g < kScenarioGoods; ++g) s->settlers[i].amount[g] = GetLe16(p + 1 + 2 * g);
  }
  s->leaderCount = GetLeS32(in + kShipCountsOffset);
  s->explorerCount = GetLeS32(in + kShipCountsOffset + 4);
  s->settlerCount = GetLeS32(in + kShipCountsOffset + 8);
}

// Names are checked in all three blocks and in every seat, whatever the counts say, whereas
// arrivals are checked only up to their counts. CheckGameInfo is given the game description.
bool IsValidScenarioRecord(const ScenarioRecord& r) {
  if (!InRange(r.textCount, 0, kScenarioTextBlocks) ||
      !InRange(r.europeanCount, 0, kScenarioArrivals) ||
      !InRange(r.nativeCount, 0, kScenarioArrivals) ||
      !CheckGameInfo(r.game))
    return false;
  for (const ScenarioTextBlock& b : r.blocks)
    if (std::memchr(b.name, 0, kScenarioNameSize) == nullptr) return false;
  if (std::memchr(r.game.name, 0, kGameInfoNameSize) == nullptr) return false;
  for (const PlayerSeat& seat : r.game.seats)
    if (std::memchr(seat.name, 0, kSeatNameSize) == nullptr) return false;
  for (int32_t i = 0; i < r.europeanCount; ++i)
    if (!ValidShip(r.european[i], false)) return false;
  for (int32_t i = 0; i < r.nativeCount; ++i)
    if (!ValidShip(r.native[i], true)) return false;
  return true;
}
