// The diplomacy model: for every ordered pair of seats a relation record (level -1 no contact,
// 0 the worst .. 8 the best, with its treaty proposal and spy missions), for every seat its
// mother country (attitude, demands, anger, independence, commonwealth), and six nations whose
// mutual sympathy wanders from turn to turn. The model is static for the whole run; a new game
// resets it (DipNewGame) and loading a game reads it back from "DIPn" and "MOTH".
//
// Saved forms are little-endian. A relation record: active, level, previous level, reason,
// turn stamp (1 byte each; version 11 has two more bytes here), toll, regard, turns since
// change (i16 each), a treaty flag byte and the 16 treaty bytes when it is 1, a u16 mission
// count and 14 bytes per mission.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/strings.h"

constexpr int32_t kDipSeats = 7;
constexpr int32_t kNationCount = 6;
constexpr int32_t kNativeNationIndex = 5;
constexpr int32_t kNoContact = -1;
constexpr int32_t kTopLevel = 8;
constexpr int32_t kRestoreLevel = 10;  // the restore proposal
constexpr int32_t kRelationsVersion = 12;
constexpr int32_t kMaxDemands = 10;

// Mother-country states.
constexpr int16_t kMotherColony = 0;
constexpr int16_t kMotherIndependent = 1;
constexpr int16_t kMotherCommonwealth = 2;

// Treaty states (byte 13) and answers (byte 15).
constexpr uint8_t kTreatyAsking = 0;
constexpr uint8_t kTreatyOneSided = 1;
constexpr uint8_t kTreatyRefused = 2;
constexpr uint8_t kTreatyAgreed = 3;
constexpr uint8_t kTreatySentBack = 4;
constexpr uint8_t kAnswerOpen = 0;
constexpr uint8_t kAnswerNew = 1;
constexpr uint8_t kAnswerAnswered = 2;

// The 16 treaty bytes, as they travel in command 19 and in the saved relation.
struct Treaty {
  uint8_t from;    // the proposing seat (255 unset)
  uint8_t to;      // the other seat, or the player count for the mother country
  int8_t level;    // 0..8, or 10 the restore proposal
  uint8_t terms[10];  // carried unchanged
  uint8_t state;
  uint8_t prevState;
  uint8_t answer;
};
static_assert(sizeof(Treaty) == 16);

// A spy mission (14 bytes saved; the first 12 as command 22 carries them).
struct SpyMission {
  uint8_t target = 0;
  int32_t colony = 0;
  uint8_t reserved[4] = {};
  uint8_t cost = 0;
  uint8_t kind = 0;  // 0 espionage, 1 sabotage
  uint8_t code = 0;  // the target code
  int32_t owner = 0;
  uint8_t state = 0;
};

class RelationRecord {
 public:
  RelationRecord() = default;
  RelationRecord(RelationRecord&&) = default;
  RelationRecord& operator=(RelationRecord&&) = default;
  virtual ~RelationRecord() = default;
  // The level's name.
  virtual StringId RelationLevelText() const;

  uint8_t active = 1;
  int8_t level = kNoContact;
  int8_t prevLevel = kNoContact;
  uint8_t reason = 0;
  uint8_t stamp = 0;
  int16_t toll = 0;
  std::unique_ptr<Treaty> treaty;
  std::vector<SpyMission> missions;
  int16_t regard = 0;
  int16_t turnsSinceChange = 0;
};

struct DemandItem {
  int16_t good = 0;
  int16_t amount = 0;
};

class MotherCountryRelation : public RelationRecord {
 public:
  MotherCountryRelation() {
    level = prevLevel = kTopLevel;
    regard = 90;
  }
  StringId RelationLevelText() const override;  // MotherLevelText

  int16_t attitude = 90;
  std::vector<DemandItem> demands;
  int16_t demandRate = 5;
  int16_t flagWord = 1;
  int16_t state = kMotherColony;
  int16_t anger = 0;
};

struct NationValue {
  double value;
  double drift;
};
static_assert(sizeof(NationValue) == 16);

// Accessors. DipRelation(a, b): a toward b, or a's mother country when b is the player count;
// any other pair gives the spare record, cleared anew on every such call.
RelationRecord* DipRelation(int32_t a, int32_t b);
// Whether (a, b) names a record of its own (two different seats, or a seat and the count).
bool DipIsRelationPair(int32_t a, int32_t b);
RelationRecord* DipSpareRelation();
bool DipHasContact(int32_t a, int32_t b);
int32_t RelationLevel(const RelationRecord* r);
int32_t RelationPrevLevel(const RelationRecord* r);
int32_t RelationActive(const RelationRecord* r);
int32_t RelationSetting(const RelationRecord* r);
Treaty* RelationTreaty(const RelationRecord* r);
int32_t GetRelationReason(const RelationRecord* r);
void SetRelationFlagTo(RelationRecord* r, int32_t value);
void DipSetRegard(RelationRecord* r, int32_t value);
void SetRelationTreaty(RelationRecord* r, std::unique_ptr<Treaty> treaty);

// Treaties.
RelationRecord* DipTreatyRelation(const Treaty* t);
int32_t DipTreatyState(const Treaty* t);
int32_t DipTreatyAnswer(const Treaty* t);
// The proposed level; 8 for anything above 8 (the restore proposal among them).
int32_t DipTreatyLevel(const Treaty* t);
void SetTreatyTarget(Treaty* t, int32_t player);
void CopyTreaty(const Treaty* source, Treaty* destination);
// The treaty b has made to a while its answer is open, else null.
Treaty* DipIncomingProposal(int32_t a, int32_t b);
void ClearTreaty(Treaty* t);
Treaty DipTreatyInit();
Treaty DipTreatyInitFrom(int32_t player);

// Level names: 'DPL1' + level for -1..8, 'DPLx' otherwise; toward the mother country (the
// player argument equals the player count) 'DPM1' + level; the restore proposal 'Sn86'.
StringId DipLevelName(int32_t level);
StringId DipLevelNameFor(int32_t player, int32_t level);

// Changing relations.
void DipSetLevel(RelationRecord* r, int32_t level, int32_t reason);
void AgeRelation(RelationRecord* r);
void DropRelationTreaty(RelationRecord* r);
void StepTreatyAnswer(Treaty* t);
Treaty* DipExpireTreaty(RelationRecord* r);
void ResetTreatyForAnswer(Treaty* t);
// An attack by a's side on b's turns a's proposal to b into a one-sided lowering.
void DipProposalFor(int32_t a, int32_t b);
void ClearRelationRecord(RelationRecord* r);
void ResetRelationRecord(RelationRecord* r);

// Saved forms over a byte sink or source (see DipStream below).
class DipWriter;
class DipReader;
int32_t WriteRelationRecord(const RelationRecord& r, DipWriter& w);
// Reads into the record (reset first); false when the source ends early.
bool ReadRelationRecord(RelationRecord* r, DipReader& in, int32_t version);

// Commands 19, 20, 28: issue functions and handlers.
int32_t IssueTreatyProposal(int32_t player, int32_t withdraw, const Treaty& treaty);
int32_t IssueSetRelationFlag(int32_t player, int32_t other, int32_t value);
int32_t IssueSetRelationSetting(int32_t player, int32_t other, int32_t toll);
int32_t OnTreatyProposal(int32_t phase, uint8_t* record);
int32_t OnSetRelationFlag(int32_t phase, uint8_t* record);
int32_t OnSetRelationSetting(int32_t phase, uint8_t* record);

// Mother country and nations.
MotherCountryRelation* DipMotherRelation(int32_t player);
int32_t DipMotherAttitude(int32_t player);
int32_t DipMotherState(int32_t player);
int32_t DipMotherFlag(int32_t player);
std::vector<DemandItem>* DipDemandList(int32_t player);
void DipSetMotherFlag(int32_t player, int32_t value);
int32_t DipCanBreakWithMother(int32_t player);
// The seat of one of the seven mother records, -1 for another record.
int32_t FindMotherRecordIndex(const RelationRecord* r);
bool DipIsIndependent(int32_t player);
NationValue* DipNationValues();  // the six nations
void ClearMotherRelation(MotherCountryRelation* m);
void ResetMotherRelation(MotherCountryRelation* m);
void MotherEnterState1(MotherCountryRelation* m);
void MotherEnterState2(MotherCountryRelation* m);
void DipSetMotherState1(int32_t player);
void DipSetMotherState2(int32_t player);
void SetMotherAttitudeFromLevel(MotherCountryRelation* m);
void DipAddAnger(int32_t player, int32_t amount, int32_t unused = 0);
void DipNewDemand(int32_t player, int32_t rate);
void DipMotherLevelStep(MotherCountryRelation* m);
int32_t DipDriftToNation(MotherCountryRelation* m, int32_t a, int32_t b);
void DipMergeDemands(MotherCountryRelation* m);
void DipUpdateTurn();
void DipInitMothers();
int32_t DipNationRelationLevel(int32_t nationA, int32_t nationB);
// mode 1 checks, mode 2 pays; 1 when the whole amount is (or could be) paid. A negative amount
// gives its opposite back to the seat's first colony (the refund of a withdrawn order).
int32_t PayGoodsFromColonies(int32_t mode, char* text, int32_t player, int32_t good,
                             int32_t amount, int32_t* stock = nullptr);
class Colony;
Colony* FindFirstColony(int32_t player);
double RandomBetween(double low, double high);
int32_t WriteMotherRelation(const MotherCountryRelation& m, DipWriter& w);
bool ReadMotherRelation(MotherCountryRelation* m, DipReader& in);

// Commands 25 and 26.
int32_t IssuePayDemand(int32_t player, int32_t index, int32_t amount);
int32_t IssueSetMotherFlag(int32_t player, int32_t value);
int32_t OnPayDemand(int32_t phase, uint8_t* record);
int32_t OnSetMotherFlag(int32_t phase, uint8_t* record);

// The turn.
void DipNewGame();
// Resets every relation and mother record and zeroes the nations (no draws; DipNewGame then
// draws the nations).
void DipResetRelations();
void DipProcessTurn();
int32_t DipRulesFlag();
void DipFirstContact(int32_t a, int32_t b, int32_t reporter, int32_t placeId);
int32_t DipDriftRelation(int32_t a, int32_t b, int32_t firstContact);
void ScoreRelation(int32_t a, int32_t b, const RelationRecord* r);
void ScoreLevelChange(int32_t player, int32_t oldLevel, int32_t newLevel);

// Chunk bodies: writers return their byte count (only counting for the handle -1); readers
// return what they read, or -1 to refuse the file (then nothing is changed).
int32_t DipWriteRelationsChunk(int32_t handle);
int32_t DipReadRelationsChunk(int32_t handle);
int32_t DipWriteMotherChunk(int32_t handle);
int32_t DipReadMotherChunk(int32_t handle);
int32_t DipReadOldChunk(int32_t handle);
// The same readers over a body of a known length.
int32_t DipReadRelationsBody(int32_t handle, int32_t length);
int32_t DipReadMotherBody(int32_t handle, int32_t length);
int32_t DipReadOldBody(int32_t handle, int32_t length);

// Level of a toward b and of the seat toward its mother country (the rest of the game's view).
int32_t RelationLevel(int32_t a, int32_t b);
int32_t MotherRelationLevel(int32_t seat);

// Byte sink and source of the saved forms: a writer moves bytes to a handle (or only counts
// for -1); a reader takes at most `length` bytes from a handle and fails beyond them.
class DipWriter {
 public:
  explicit DipWriter(int32_t handle) : handle_(handle) {}
  void Bytes(const void* data, int32_t n);
  void U8(uint8_t v) { Bytes(&v, 1); }
  void S16(int16_t v);
  void U16(uint16_t v) { S16(int16_t(v)); }
  void S32(int32_t v);
  void F64(double v);
  int32_t count() const { return count_; }
  bool ok() const { return ok_; }

 private:
  int32_t handle_;
  int32_t count_ = 0;
  bool ok_ = true;
};

class DipReader {
 public:
  DipReader(int32_t handle, int32_t length) : handle_(handle), left_(length) {}
  bool Bytes(void* data, int32_t n);
  bool U8(uint8_t* v) { return Bytes(v, 1); }
  bool S16(int16_t* v);
  bool U16(uint16_t* v);
  bool S32(int32_t* v);
  bool F64(double* v);
  int32_t consumed() const { return used_; }
  int32_t left() const { return left_; }
  int32_t handle() const { return handle_; }
  void Consume(int32_t n) {
    used_ += n;
    left_ -= n;
  }

 private:
  int32_t handle_;
  int32_t left_;
  int32_t used_ = 0;
};
