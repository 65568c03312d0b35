// The record's reset, its stream form and the attitude update. The update walks the news list
// and the computer player's message list in list order; both are saved state and every step
// is integer arithmetic, so every machine comes to the same values.
#include "ai/strategic_record.h"

#include <algorithm>

#include "ai/ai_stream.h"
#include "model/message_lists.h"
#include "model/players.h"
#include "rules/agreements.h"

namespace {
StrategicRecord ResetRecord();
// Reset at program start.
StrategicRecord gRecord = ResetRecord();

constexpr int32_t kResetPersonality[kPersonalityValues] = {0, 50, 50, 100, 50};
constexpr int16_t kResetBaseAttitude = 75;
constexpr int16_t kResetTrust = 50;
constexpr int32_t kVersionWithPersonality = 2;
constexpr int32_t kNationRows = 6;
constexpr int32_t kNativeNation = 5;

// Personality by nation; column 0 scales the trust changes of agreements, 1 the hostility
// gained from battles, 4 the hostility decay; 2 and 3 travel with the record.
constexpr int32_t kNationPersonality[kNationRows][kPersonalityValues] = {
    {20, 50, 50, 5, 50}, {30, 30, 50, 0, 70}, {40, 70, 30, 20, 40},
    {10, 40, 25, 5, 40}, {50, 85, 70, 10, 20}, {25, 30, 80, 15, 60},
};

constexpr int32_t kAttitudeTop = 100;
constexpr int32_t kPersonalityTop = 100;
constexpr int32_t kBattleTrustLoss = 5;

int16_t Clamp(int32_t v) { return int16_t(std::clamp(v, 0, kAttitudeTop)); }

int32_t IntAt(const MessageRecord& m, size_t i) { return i < m.ints.size() ? m.ints[i] : -1; }

StrategicRecord ResetRecord() {
  StrategicRecord r;
  ResetStrategicRecord(&r);
  return r;
}
}  // namespace

StrategicRecord& GetStrategicRecord() { return gRecord; }

void ResetStrategicRecord(StrategicRecord* r) {
  r->player = 0;
  r->reservedHalves[0] = r->reservedHalves[1] = 0;
  std::copy(std::begin(kResetPersonality), std::end(kResetPersonality), r->personality);
  for (int32_t s = 0; s < kRecordSeats; ++s) {
    r->baseAttitude[s] = kResetBaseAttitude;
    r->hostility[s] = 0;
    r->trust[s] = kResetTrust;
  }
}

void WriteStrategicRecord(const StrategicRecord* r, AiStream* s) {
  StreamPutInt(s, int32_t(r->reserved));
  StreamPutShort(s, r->reservedHalves[0]);
  StreamPutShort(s, r->reservedHalves[1]);
  for (int32_t v : r->personality) StreamPutInt(s, v);
  for (int32_t seat = 0; seat < kRecordSeats; ++seat) {
    StreamPutShort(s, r->baseAttitude[seat]);
    StreamPutShort(s, r->hostility[seat]);
    StreamPutShort(s, r->trust[seat]);
  }
}

void ReadStrategicRecord(StrategicRecord* r, AiStream* s) {
  r->reserved = uint32_t(StreamGetInt(s));
  r->reservedHalves[0] = int16_t(StreamGetShort(s));
  r->reservedHalves[1] = int16_t(StreamGetShort(s));
  if (s->version < kVersionWithPersonality) return;
  // The state travels between machines in game and turn files: a personality value outside
  // 0..100 (no nation's row holds one) leaves the personality as it was, and hostility and
  // trust are held within their range.
  int32_t personality[kPersonalityValues];
  bool personalityInRange = true;
  for (int32_t& v : personality) {
    v = StreamGetInt(s);
    if (v < 0 || v > kPersonalityTop) personalityInRange = false;
  }
  if (personalityInRange) std::copy(std::begin(personality), std::end(personality), r->personality);
  for (int32_t seat = 0; seat < kRecordSeats; ++seat) {
    r->baseAttitude[seat] = int16_t(StreamGetShort(s));
    r->hostility[seat] = Clamp(int16_t(StreamGetShort(s)));
    r->trust[seat] = Clamp(int16_t(StreamGetShort(s)));
  }
}

bool IsNativeComputerPlayer(const StrategicRecord* r) {
  return PlayerNation(r->player) == kNativeNation;
}

void UpdateAttitudes(StrategicRecord* r) {
  const int32_t nation = PlayerNation(r->player);
  if (r->personality[0] == 0 && nation >= 0 && nation < kNationRows)
    std::copy(std::begin(kNationPersonality[nation]), std::end(kNationPersonality[nation]),
              r->personality);
  const int32_t seats = std::min(GetPlayerCount(), kRecordSeats);
  auto isSeat = [&](int32_t s) { return s >= 0 && s < seats; };
  for (const MessageRecord* m = GetNewsList()->head; m; m = MessageNext(m)) {
    if (m->id != kNewsBattleReport || IntAt(*m, 1) != r->player) continue;
    const int32_t s = IntAt(*m, 0);
    if (!isSeat(s)) continue;
    r->hostility[s] = Clamp(r->hostility[s] + r->personality[1] / 4);
    r->trust[s] = Clamp(r->trust[s] - kBattleTrustLoss);
  }
  const MessageList* own = GetPlayerMessageList(r->player);
  for (const MessageRecord* m = own ? own->head : nullptr; m; m = MessageNext(m)) {
    if (m->id != kMsgAgreementAccepted || m->ints.empty()) continue;
    TradeAgreement a;
    if (!CopyAgreementOf(GetAgreementList(), m->ints[0], &a) || (a.flags & kAgreementDeliveredAgain))
      continue;
    const int32_t p = a.playerB;
    if (!isSeat(p)) continue;
    const int32_t scale = 100 - r->personality[0];
    if (a.flags & kAgreementAccepted)
      r->trust[p] = Clamp(r->trust[p] + scale * 10 / 100);
    else
      r->trust[p] = Clamp(r->trust[p] - scale * 2 / 100);
  }
  for (int32_t s = 0; s < seats; ++s)
    if (s != r->player) r->hostility[s] = Clamp(r->hostility[s] - r->personality[4] / 10);
}
