// Relation records and treaties: the 7 x 7 relation matrix, the level rules, a treaty's life
// from proposal to removal, the saved relation record and commands 19, 20 and 28.
#include "rules/diplomacy.h"

#include <cstring>

#include "engine/byte_order.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/save_stream.h"

namespace {
// Relation of seat a toward seat b, indexed [a][b]; DipRelation never hands out the diagonal,
// since a equal to b falls to the spare record.
RelationRecord gRelations[kDipSeats][kDipSeats];
// Scratch record returned for any pair that DipRelation does not map; it is reset on each such
// call, so nothing written to it lasts past the next unmapped lookup.
RelationRecord gSpare;

// Byte offsets in the 21-byte command 19: the withdraw flag follows the 4-byte head, and the 16
// treaty bytes fill bytes 5 to 20.
constexpr int32_t kTreatyCommandWithdraw = 4;
constexpr int32_t kTreatyCommandBody = 5;
// Levels 0 to 2 count as hostile: entering them from a higher level stamps the turn, and
// DipProposalFor needs at least this level.
constexpr int32_t kHostileTop = 2;
// Bounds that the command 28 handler clamps the toll into.
constexpr int32_t kMinToll = 0;
constexpr int32_t kMaxToll = 100;

bool IsSeat(int32_t v) { return v >= 0 && v < kDipSeats; }
}  // namespace

// Used by DipRelation for a seat paired with the player count.
MotherCountryRelation* MotherRecordAt(int32_t seat);  // rules/diplomacy_mother.cpp

StringId RelationRecord::RelationLevelText() const { return DipLevelName(level); }

// Example with 4 players: (0, 4) is a pair (the mother country), (1, 3) is a pair, while (0, 0)
// and (7, 1) are not.
bool DipIsRelationPair(int32_t a, int32_t b) {
  if (!IsSeat(a)) return false;
  if (b == GetPlayerCount()) return true;
  return IsSeat(b) && a != b;
}

RelationRecord* DipSpareRelation() { return &gSpare; }

// The mother test must come first: with fewer than seven players the player count is itself below
// 7, so (a, count) would otherwise select gRelations[a][count].
RelationRecord* DipRelation(int32_t a, int32_t b) {
  if (IsSeat(a) && b == GetPlayerCount()) return MotherRecordAt(a);
  if (IsSeat(a) && IsSeat(b) && a != b) return &gRelations[a][b];
  // Every unmapped pair clears the spare record before returning it, so callers always read
  // default fields from it.
  ResetRelationRecord(&gSpare);
  return &gSpare;
}

// A seat always has contact with itself; otherwise contact means a level above -1, and an unmapped
// pair reads the freshly reset spare at -1, giving false.
bool DipHasContact(int32_t a, int32_t b) {
  return a == b || DipRelation(a, b)->level != kNoContact;
}

int32_t RelationLevel(const RelationRecord* r) { return r->level; }
int32_t RelationPrevLevel(const RelationRecord* r) { return r->prevLevel; }
int32_t RelationActive(const RelationRecord* r) { return r->active; }
int32_t RelationSetting(const RelationRecord* r) { return r->toll; }
Treaty* RelationTreaty(const RelationRecord* r) { return r->treaty.get(); }
int32_t GetRelationReason(const RelationRecord* r) { return r->reason; }
void SetRelationFlagTo(RelationRecord* r, int32_t value) { r->active = uint8_t(value); }
void DipSetRegard(RelationRecord* r, int32_t value) { r->regard = int16_t(value); }
void SetRelationTreaty(RelationRecord* r, std::unique_ptr<Treaty> treaty) {
  r->treaty = std::move(treaty);
}

int32_t RelationLevel(int32_t a, int32_t b) { return DipRelation(a, b)->level; }

RelationRecord* DipTreatyRelation(const Treaty* t) { return DipRelation(t->from, t->to); }
int32_t DipTreatyState(const Treaty* t) { return t->state; }
int32_t DipTreatyAnswer(const Treaty* t) { return t->answer; }
// Clamps only from above: a restore proposal of 10 reads as 8, while a cleared treaty's -1 passes
// through unchanged.
int32_t DipTreatyLevel(const Treaty* t) { return t->level > kTopLevel ? kTopLevel : t->level; }
void SetTreatyTarget(Treaty* t, int32_t player) { t->to = uint8_t(player); }
// Copies all 16 bytes, seats, state and answer included.
void CopyTreaty(const Treaty* source, Treaty* destination) {
  std::memcpy(destination, source, sizeof(Treaty));
}

// Looks up b's record toward a, that is the proposal b sent, and yields it only while its answer
// byte is open; a missing, new or answered treaty gives null.
Treaty* DipIncomingProposal(int32_t a, int32_t b) {
  if (!DipIsRelationPair(b, a)) return nullptr;
  Treaty* t = DipRelation(b, a)->treaty.get();
  return t && t->answer == kAnswerOpen ? t : nullptr;
}

// Zeroes terms and state, then marks both seats unset with 255, the level with -1 and the answer
// as new, so the next StepTreatyAnswer opens it.
void ClearTreaty(Treaty* t) {
  std::memset(t, 0, sizeof(Treaty));
  t->from = t->to = 255;
  t->level = -1;
  t->answer = kAnswerNew;
}

Treaty DipTreatyInit() {
  Treaty t;
  ClearTreaty(&t);
  return t;
}

Treaty DipTreatyInitFrom(int32_t player) {
  Treaty t = DipTreatyInit();
  t.from = uint8_t(player);
  return t;
}

// Levels -1 through 8 are offsets from the base id, so -1 lands one id below it; any other value
// gets the fallback id.
StringId DipLevelName(int32_t level) {
  if (level < kNoContact || level > kTopLevel) return MakeStringId("DPLx");
  return MakeStringId("DPL1") + StringId(level);
}

// The restore proposal is tested before the range check because 10 lies above the top level; a
// player argument equal to the player count switches to the mother-country id series.
StringId DipLevelNameFor(int32_t player, int32_t level) {
  if (level == kRestoreLevel) return MakeStringId("Sn86");
  if (level < kNoContact || level > kTopLevel) return MakeStringId("DPLx");
  if (player == GetPlayerCount()) return MakeStringId("DPM1") + StringId(level);
  return MakeStringId("DPL1") + StringId(level);
}

// Clamps to -1..8 and records the reason even when the level stays. Example: a record at 5 set to
// 1 stamps the current turn's low byte; a later move from 1 to 0 keeps that stamp, while moving to
// 6 or to -1 clears it.
void DipSetLevel(RelationRecord* r, int32_t level, int32_t reason) {
  if (level < kNoContact) level = kNoContact;
  if (level > kTopLevel) level = kTopLevel;
  r->reason = uint8_t(reason);
  if (level == r->level) return;
  if (level >= 0 && level <= kHostileTop && r->level > kHostileTop)
    r->stamp = uint8_t(GetTurnNumber());
  if (level > kHostileTop || level == kNoContact) r->stamp = 0;
  r->level = int8_t(level);
}

// Remembers the level for later comparison and counts turns without a treaty; any pending treaty
// holds the count at 0.
void AgeRelation(RelationRecord* r) {
  r->prevLevel = r->level;
  r->turnsSinceChange = r->treaty ? 0 : int16_t(r->turnsSinceChange + 1);
}

// Frees the proposal and restarts the turn count.
void DropRelationTreaty(RelationRecord* r) {
  r->treaty.reset();
  r->turnsSinceChange = 0;
}

// Saves the state, then advances the answer byte one step: new becomes open, answered with state
// sent back reopens, open becomes answered unless the state is asking or one-sided. Example: open
// with state agreed becomes answered; open with state asking stays open.
void StepTreatyAnswer(Treaty* t) {
  t->prevState = t->state;
  if (t->answer == kAnswerNew || (t->answer == kAnswerAnswered && t->state == kTreatySentBack))
    t->answer = kAnswerOpen;
  else if (t->answer == kAnswerOpen && t->state != kTreatyAsking && t->state != kTreatyOneSided)
    t->answer = kAnswerAnswered;
}

// Removes a treaty that has run its course, an open one-sided one or an answered one not sent
// back, and returns null then; any other treaty is returned as it stands.
Treaty* DipExpireTreaty(RelationRecord* r) {
  Treaty* t = r->treaty.get();
  if (!t) return nullptr;
  if ((t->answer == kAnswerOpen && t->state == kTreatyOneSided) ||
      (t->answer == kAnswerAnswered && t->state != kTreatySentBack)) {
    DropRelationTreaty(r);
    return nullptr;
  }
  return t;
}

void ResetTreatyForAnswer(Treaty* t) {
  const int32_t level = DipTreatyRelation(t)->level;
  // Derives the offered level from the current relation: 1 offers 0, 2 offers 1, any other level
  // offers 2.
  t->level = int8_t(level == 1 ? 0 : level == 2 ? 1 : 2);
  // The terms are cleared so that nothing of an earlier proposal travels with the one-sided offer.
  std::memset(t->terms, 0, sizeof t->terms);
  t->state = kTreatyOneSided;
  t->answer = kAnswerNew;
}

// Acts only on a real pair at level 2 or above; creates a treaty from a to b when none is pending,
// then rewrites it as a new one-sided offer. Example: level 5 yields an offer of 2, level 2 an
// offer of 1.
void DipProposalFor(int32_t a, int32_t b) {
  if (!DipIsRelationPair(a, b)) return;
  RelationRecord* r = DipRelation(a, b);
  if (r->level < kHostileTop) return;
  if (!r->treaty) {
    r->treaty = std::make_unique<Treaty>(DipTreatyInitFrom(a));
    SetTreatyTarget(r->treaty.get(), b);
  }
  ResetTreatyForAnswer(r->treaty.get());
}

// Restores the scalar fields to their defaults but leaves the treaty and missions in place;
// ResetRelationRecord clears those as well.
void ClearRelationRecord(RelationRecord* r) {
  r->active = 1;
  r->level = r->prevLevel = kNoContact;
  r->reason = r->stamp = 0;
  r->toll = 0;
  r->regard = 0;
  r->turnsSinceChange = 0;
}

void ResetRelationRecord(RelationRecord* r) {
  r->treaty.reset();
  r->missions.clear();
  ClearRelationRecord(r);
}

// Byte sink and source.
void DipWriter::Bytes(const void* data, int32_t n) {
  // count_ grows by n even when the write falls short, so the count is always the size of the full
  // form while ok_ records the failure.
  if (SaveBytes(handle_, data, n) != n) ok_ = false;
  count_ += n;
}
void DipWriter::S16(int16_t v) {
  uint8_t b[2];
  PutLe16(b, uint16_t(v));
  Bytes(b, 2);
}
void DipWriter::S32(int32_t v) {
  uint8_t b[4];
  PutLe32(b, uint32_t(v));
  Bytes(b, 4);
}
// Writes the double's bit pattern least significant byte first, whatever the host byte order.
void DipWriter::F64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
  Bytes(b, 8);
}

bool DipReader::Bytes(void* data, int32_t n) {
  // Refuses a read past the body's remaining length before touching the handle; a failed read
  // leaves the counters unchanged.
  if (n > left_) return false;
  if (LoadBytes(handle_, data, n) != n) return false;
  Consume(n);
  return true;
}
bool DipReader::S16(int16_t* v) {
  uint8_t b[2];
  if (!Bytes(b, 2)) return false;
  *v = GetLeS16(b);
  return true;
}
bool DipReader::U16(uint16_t* v) {
  uint8_t b[2];
  if (!Bytes(b, 2)) return false;
  *v = GetLe16(b);
  return true;
}
bool DipReader::S32(int32_t* v) {
  uint8_t b[4];
  if (!Bytes(b, 4)) return false;
  *v = GetLeS32(b);
  return true;
}
bool DipReader::F64(double* v) {
  uint8_t b[8];
  if (!Bytes(b, 8)) return false;
  uint64_t bits = 0;
  // Rebuilds the bit pattern in the same little-endian order F64 writes it.
  for (int i = 0; i < 8; ++i) bits |= uint64_t(b[i]) << (8 * i);
  std::memcpy(v, &bits, 8);
  return true;
}

namespace {
// Saved mission size: target 1, colony 4, reserved 4, then cost, kind, code, owner and state at 1
// byte each.
constexpr int32_t kMissionSavedSize = 14;

void WriteMission(const SpyMission& m, DipWriter& w) {
  w.U8(m.target);
  w.S32(m.colony);
  w.Bytes(m.reserved, 4);
  w.U8(m.cost);
  w.U8(m.kind);
  w.U8(m.code);
  // Only the owner's low byte is saved, so it reads back in the range 0 to 255.
  w.U8(uint8_t(m.owner));
  w.U8(m.state);
}

bool ReadMission(SpyMission* m, DipReader& in) {
  // Reads the whole 14-byte block in one call, then splits it; the colony id is a little-endian
  // i32 at byte 1.
  uint8_t b[kMissionSavedSize];
  if (!in.Bytes(b, kMissionSavedSize)) return false;
  m->target = b[0];
  m->colony = GetLeS32(b + 1);
  std::memcpy(m->reserved, b + 5, 4);
  m->cost = b[9];
  m->kind = b[10];
  m->code = b[11];
  m->owner = b[12];
  m->state = b[13];
  return true;
}
}  // namespace

// Returns the number of bytes this record added to the writer's count.
int32_t WriteRelationRecord(const RelationRecord& r, DipWriter& w) {
  const int32_t start = w.count();
  // Levels go out as raw bytes, so -1 is saved as 255 and reads back as -1 through int8_t.
  const uint8_t head[5] = {r.active, uint8_t(r.level), uint8_t(r.prevLevel), r.reason, r.stamp};
  w.Bytes(head, 5);
  w.S16(r.toll);
  w.S16(r.regard);
  w.S16(r.turnsSinceChange);
  w.U8(r.treaty ? 1 : 0);
  // Treaty holds only single bytes (16, checked by static_assert), so its memory image has no
  // padding or byte order to handle.
  if (r.treaty) w.Bytes(r.treaty.get(), sizeof(Treaty));
  w.U16(uint16_t(r.missions.size()));
  for (const SpyMission& m : r.missions) WriteMission(m, w);
  return w.count() - start;
}

// Resets first, so on a refused read every field not yet reached keeps its default.
bool ReadRelationRecord(RelationRecord* r, DipReader& in, int32_t version) {
  ResetRelationRecord(r);
  uint8_t head[5];
  if (!in.Bytes(head, 5)) return false;
  r->active = head[0];
  r->level = int8_t(head[1]);
  r->prevLevel = int8_t(head[2]);
  r->reason = head[3];
  r->stamp = head[4];
  // Forms older than version 12 carry two extra bytes after the stamp, read and dropped.
  if (version < kRelationsVersion) {
    uint8_t skip[2];
    if (!in.Bytes(skip, 2)) return false;
  }
  uint8_t hasTreaty = 0;
  if (!in.S16(&r->toll) || !in.S16(&r->regard) || !in.S16(&r->turnsSinceChange) ||
      !in.U8(&hasTreaty))
    return false;
  // Any flag value other than 1 means no treaty bytes follow.
  if (hasTreaty == 1) {
    auto t = std::make_unique<Treaty>();
    if (!in.Bytes(t.get(), sizeof(Treaty))) return false;
    r->treaty = std::move(t);
  }
  uint16_t count = 0;
  if (!in.U16(&count)) return false;
  // A count that runs past the body refuses it before anything is allocated.
  if (int32_t(count) * kMissionSavedSize > in.left()) return false;
  r->missions.resize(count);
  for (SpyMission& m : r->missions)
    if (!ReadMission(&m, in)) return false;
  return true;
}

// Commands.
int32_t IssueTreatyProposal(int32_t player, int32_t withdraw, const Treaty& treaty) {
  // 4-byte head, withdraw flag, then the 16 treaty bytes.
  uint8_t record[21] = {};
  SetCommandHeader(record, kCmdTreatyProposal, player);
  record[kTreatyCommandWithdraw] = uint8_t(withdraw ? 1 : 0);
  std::memcpy(record + kTreatyCommandBody, &treaty, sizeof(Treaty));
  return QueueCommand(record);
}

// Command 20 body: the other seat at byte 4 and the flag value at byte 5.
int32_t IssueSetRelationFlag(int32_t player, int32_t other, int32_t value) {
  uint8_t record[6] = {};
  SetCommandHeader(record, kCmdSetRelationFlag, player);
  record[4] = uint8_t(other);
  record[5] = uint8_t(value);
  return QueueCommand(record);
}

// Command 28 body: the other seat at byte 4 and the toll as a little-endian i16 at byte 5; the
// handler clamps it into 0..100.
int32_t IssueSetRelationSetting(int32_t player, int32_t other, int32_t toll) {
  uint8_t record[7] = {};
  SetCommandHeader(record, kCmdSetRelationSetting, player);
  record[4] = uint8_t(other);
  PutLe16(record + 5, uint16_t(int16_t(toll)));
  return QueueCommand(record);
}

// Acts in every phase. A withdrawal drops the pending treaty of (from, to); otherwise the sent
// treaty is copied whole, a record being created when absent. Example: seat 2 sending a treaty
// from 2 to 3 sets gRelations[2][3]'s treaty; seat 5 sending the same is refused.
int32_t OnTreatyProposal(int32_t /*phase*/, uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  Treaty t;
  std::memcpy(&t, record + kTreatyCommandBody, sizeof(Treaty));
  // Only the proposer or the other side may touch a proposal, and only of a real pair.
  if (!IsSeat(player) || (player != t.from && player != t.to)) return 0;
  if (!DipIsRelationPair(t.from, t.to)) return 0;
  // Levels -1 and 9 are refused; only 0..8 and the restore proposal pass.
  if (!((t.level >= 0 && t.level <= kTopLevel) || t.level == kRestoreLevel)) return 0;
  RelationRecord* r = DipRelation(t.from, t.to);
  if (record[kTreatyCommandWithdraw]) {
    r->treaty.reset();
    return 1;
  }
  if (!r->treaty) r->treaty = std::make_unique<Treaty>(DipTreatyInit());
  CopyTreaty(&t, r->treaty.get());
  return 1;
}

// Runs in every phase; any byte value is stored as the active flag.
int32_t OnSetRelationFlag(int32_t /*phase*/, uint8_t* record) {
  const int32_t player = CommandPlayerOf(record);
  const int32_t other = record[4];
  if (!DipIsRelationPair(player, other)) return 0;
  DipRelation(player, other)->active = record[5];
  return 1;
}

// Only the apply phase changes the record; any other phase returns 0.
int32_t OnSetRelationSetting(int32_t phase, uint8_t* record) {
  if (phase != kPhaseApply) return 0;
  const int32_t player = CommandPlayerOf(record);
  const int32_t other = record[4];
  if (!DipIsRelationPair(player, other)) return 0;
  // Example: a toll of -5 is stored as 0 and 250 as 100.
  int32_t toll = GetLeS16(record + 5);
  if (toll < kMinToll) toll = kMinToll;
  if (toll > kMaxToll) toll = kMaxToll;
  DipRelation(player, other)->toll = int16_t(toll);
  return 1;
}

// No range or pair check is made here; both indices must lie in 0..6.
RelationRecord* RelationAt(int32_t a, int32_t b) { return &gRelations[a][b]; }
