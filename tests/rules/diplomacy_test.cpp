/*
 * Checks the diplomacy rules one function at a time: the relation level setter, the lifetime of a
 * treaty, proposals drawn from a relation, level names, lookups of bad pairs, the command handlers
 * and their guards, mother-country state changes, demands, nation values and payment from
 * colonies. Most tests add seats with AddSeat, put two seats in contact with Meet, call one rules
 * function, and then read the records back through DipRelation and DipMotherRelation and the
 * posted messages. Table-driven tests give the inputs and the expected results in each row, and
 * each failure message prints the inputs so the broken row can be found. Command tests build their
 * byte records by hand: a header from SetCommandHeader, then fields at fixed offsets, with wider
 * values written little-endian.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/byte_order.h"
#include "model/command_table.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"
#include "tests/rules/diplomacy_fixture.h"

namespace {

// ---- relations and treaties ----

TEST_F(DiplomacyTest, SetLevelClampsAndStampsOnlyTheFallIntoTheHostileBand) {
  // Each row starts a relation at `from` with the stamp `stamp`, asks for level `to`, and gives
  // the level and stamp that should result.
  struct Case {
    int32_t from, stamp, to;
    int32_t wantLevel, wantStamp;
  };
  SetTurnNumber(300);  // stamps keep the low byte: 44
  // Read together, the rows give the rule. The level is clamped to -1..8. The stamp is written
  // only when the level falls into 0..2 from above it. The stamp is kept while the level stays in
  // that band, and it is cleared when the level rises out of it or is clamped below 0.
  const Case cases[] = {
      {4, 0, 12, 8, 0},   // clamped to 8
      {4, 7, -5, -1, 0},  // clamped to -1, stamp cleared
      {5, 0, 2, 2, 44},   // falls into 0..2: stamped
      {2, 9, 0, 0, 9},    // already hostile: not stamped again
      {1, 9, 3, 3, 0},    // rises out: cleared
      {6, 3, 6, 6, 3},    // same level: nothing but the reason
  };
  for (const Case& c : cases) {
    RelationRecord r;
    r.level = int8_t(c.from);
    // prevLevel is preset to 5 so the last check can show that DipSetLevel leaves it alone.
    r.prevLevel = 5;
    r.stamp = uint8_t(c.stamp);
    // The third argument is the reason, and every row expects it to be stored as 1 whatever
    // happens to the level.
    DipSetLevel(&r, c.to, 1);
    EXPECT_EQ(r.level, c.wantLevel) << c.from << "->" << c.to;
    EXPECT_EQ(r.stamp, c.wantStamp) << c.from << "->" << c.to;
    EXPECT_EQ(r.reason, 1);
    EXPECT_EQ(r.prevLevel, 5);  // only AgeRelation moves it
  }
}

// One processed turn of a relation's own treaty: expire, then step.
struct TurnView {
  // present is true when the treaty outlived expiry. answer is its answer after the step, or -1
  // once it is gone. takesEffect marks the two combinations of state and answer that the helper
  // treats as applying.
  bool present;
  int32_t answer;
  bool takesEffect;
};
// When DipExpireTreaty gives null, the treaty counts as gone and is not stepped. Otherwise
// StepTreatyAnswer advances its answer first, and the effect is judged on the stepped answer
// together with the state.
TurnView ProcessTreaty(RelationRecord* r) {
  Treaty* t = DipExpireTreaty(r);
  if (!t) return {false, -1, false};
  StepTreatyAnswer(t);
  const bool effect = (t->answer == kAnswerOpen && t->state == kTreatyOneSided) ||
                      (t->answer == kAnswerAnswered && t->state == kTreatyAgreed);
  return {true, t->answer, effect};
}

TEST_F(DiplomacyTest, EachTreatyStateLivesItsCourseOverThreeTurns) {
  struct Case {
    uint8_t state, answer;
    TurnView turns[3];
  };
  // The answers are compared as raw numbers. The one-sided row takes effect with answer 0 and the
  // agreed row with answer 2, so these rows depend on kAnswerOpen being 0 and kAnswerAnswered
  // being 2.
  const Case cases[] = {
      {kTreatyOneSided, kAnswerNew, {{true, 0, true}, {false, -1, false}, {false, -1, false}}},
      {kTreatyAsking, kAnswerNew, {{true, 0, false}, {true, 0, false}, {true, 0, false}}},
      {kTreatyRefused, kAnswerOpen, {{true, 2, false}, {false, -1, false}, {false, -1, false}}},
      {kTreatyAgreed, kAnswerOpen, {{true, 2, true}, {false, -1, false}, {false, -1, false}}},
      // Sent back: answered, then reopened for the proposer, then answered again.
      {kTreatySentBack, kAnswerOpen, {{true, 2, false}, {true, 0, false}, {true, 2, false}}},
  };
  for (const Case& c : cases) {
    RelationRecord r;
    // MakeTreaty takes from, to, level, state and answer in that order; here the treaty goes from
    // seat 0 to seat 1 at level 5.
    r.treaty = std::make_unique<Treaty>(MakeTreaty(0, 1, 5, c.state, c.answer));
    // The relation is not reset between the three turns, so each turn sees what the one before it
    // left behind.
    for (int turn = 0; turn < 3; ++turn) {
      const TurnView v = ProcessTreaty(&r);
      EXPECT_EQ(v.present, c.turns[turn].present) << int(c.state) << " turn " << turn;
      EXPECT_EQ(v.answer, c.turns[turn].answer) << int(c.state) << " turn " << turn;
      EXPECT_EQ(v.takesEffect, c.turns[turn].takesEffect) << int(c.state) << " turn " << turn;
    }
  }
}

TEST_F(DiplomacyTest, TreatyLevelReadsTheRestoreProposalAsTheTopLevel) {
  Treaty t = MakeTreaty(0, 1, kRestoreLevel, kTreatyOneSided, kAnswerNew);
  // The restore proposal is read as level 8, the top of the -1..8 range. An ordinary level such as
  // 3 is returned as stored.
  EXPECT_EQ(DipTreatyLevel(&t), 8);
  t.level = 3;
  EXPECT_EQ(DipTreatyLevel(&t), 3);
}

TEST_F(DiplomacyTest, AnAttackTurnsTheProposalIntoAOneSidedLowering) {
  AddSeat(0, 0);
  AddSeat(1, 1);
  Meet(0, 1, 1);
  DipProposalFor(0, 1);
  EXPECT_EQ(DipRelation(0, 1)->treaty, nullptr);  // below 2: nothing

  // At level 7 a new proposal appears: it goes from seat 0 to seat 1, is one-sided and new, and
  // lowers the relation to 2.
  Meet(0, 1, 7);
  DipProposalFor(0, 1);
  const Treaty* t = DipRelation(0, 1)->treaty.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->from, 0);
  EXPECT_EQ(t->to, 1);
  EXPECT_EQ(t->level, 2);
  EXPECT_EQ(t->state, kTreatyOneSided);
  EXPECT_EQ(t->answer, kAnswerNew);

  // An existing proposal is rewritten in place; from level 2 it lowers to 1.
  Meet(0, 1, 2);
  // A term is set to 9 first, so the check below shows that rewriting in place clears the old
  // terms.
  DipRelation(0, 1)->treaty->terms[0] = 9;
  DipProposalFor(0, 1);
  EXPECT_EQ(DipRelation(0, 1)->treaty->level, 1);
  EXPECT_EQ(DipRelation(0, 1)->treaty->terms[0], 0);
}

// DipLevelNameFor uses the DPL family for a seat and the DPM family for the mother country, which
// is player 2 here. A level L from -1 to 8 gives the digit L + 1, so level 3 toward the mother
// country gives DPM4. Level 10 gives Sn86 for both, and any other value gives DPLx. DipLevelName
// alone has no case for 10.
TEST_F(DiplomacyTest, LevelNamesByLevelAndPlayer) {
  AddSeat(0, 0);
  AddSeat(1, 1);  // player count 2: the mother country
  struct Case {
    int32_t player, level;
    const char* want;
  };
  const Case cases[] = {{1, -1, "DPL0"}, {1, 0, "DPL1"}, {1, 8, "DPL9"}, {2, -1, "DPM0"},
                        {2, 3, "DPM4"},  {2, 8, "DPM9"}, {1, 10, "Sn86"}, {2, 10, "Sn86"},
                        {1, 9, "DPLx"},  {1, -2, "DPLx"}};
  for (const Case& c : cases)
    EXPECT_EQ(DipLevelNameFor(c.player, c.level), Sid(c.want)) << c.player << " " << c.level;
  EXPECT_EQ(DipLevelName(10), Sid("DPLx"));
  EXPECT_EQ(DipLevelName(4), Sid("DPL5"));
  // Pair (0, 2) is the mother relation itself, so its level 2 names as DPM3 through
  // RelationLevelText.
  DipMotherRelation(0)->level = 2;
  EXPECT_EQ(DipRelation(0, 2)->RelationLevelText(), Sid("DPM3"));
  EXPECT_EQ(DipRelation(0, 1)->RelationLevelText(), Sid("DPL0"));
}

TEST_F(DiplomacyTest, BadPairsGetAFreshSpareRecord) {
  AddSeat(0, 0);
  AddSeat(1, 0);
  // A seat paired with itself gets the shared spare record.
  RelationRecord* spare = DipRelation(0, 0);
  EXPECT_EQ(spare, DipSpareRelation());
  // The spare record is dirtied here, and the next lookup shows that a bad pair hands it back
  // reset: level kNoContact and no missions. What one caller writes therefore does not reach the
  // next caller.
  spare->level = 5;
  spare->missions.push_back({});
  EXPECT_EQ(DipRelation(-1, 1)->level, kNoContact);
  EXPECT_TRUE(DipSpareRelation()->missions.empty());
  EXPECT_EQ(DipRelation(0, 2), DipMotherRelation(0));
  // With two seats, column 2 of a valid seat is its mother relation; a seat outside the table
  // falls back to the spare record.
  EXPECT_EQ(DipRelation(7, 2), DipSpareRelation());
}

// ---- commands and their guards ----

std::vector<uint8_t> TreatyRecord(int32_t seat, int32_t withdraw, const Treaty& t) {
  // The record is 21 bytes: a 4-byte header, the withdraw byte at offset 4, and then the first 16
  // bytes of the Treaty copied raw. The test therefore relies on those 16 bytes being the form the
  // handler reads.
  std::vector<uint8_t> r(21, 0);
  SetCommandHeader(r.data(), kCmdTreatyProposal, seat);
  r[4] = uint8_t(withdraw);
  std::memcpy(r.data() + 5, &t, 16);
  return r;
}

TEST_F(DiplomacyTest, TreatyProposalsAreStoredAndWithdrawnOnlyByTheirParties) {
  AddSeat(0, 0);
  AddSeat(1, 0);
  AddSeat(2, 0);
  Treaty t = MakeTreaty(0, 1, 6, kTreatyAsking, kAnswerNew);
  t.terms[3] = 77;  // terms travel unchanged
  auto record = TreatyRecord(0, 0, t);
  // The first argument of OnTreatyProposal is the phase. A stored proposal returns 1.
  EXPECT_EQ(OnTreatyProposal(1, record.data()), 1);
  ASSERT_NE(DipRelation(0, 1)->treaty, nullptr);
  // Comparing the whole 16 bytes shows that every field arrives byte for byte, including the
  // marked term.
  EXPECT_EQ(std::memcmp(DipRelation(0, 1)->treaty.get(), &t, 16), 0);

  // The other side answers by re-sending it.
  t.state = kTreatyAgreed;
  record = TreatyRecord(1, 0, t);
  // The record is re-sent by seat 1, the addressee, under phase 2. It replaces the stored state of
  // the same pair.
  EXPECT_EQ(OnTreatyProposal(2, record.data()), 1);
  EXPECT_EQ(DipRelation(0, 1)->treaty->state, kTreatyAgreed);

  struct Refused {
    const char* why;
    int32_t seat;
    int32_t from, to, level;
  };
  // Each bad record is refused with 0, both as a proposal and as a withdrawal. The checks after
  // the loop show that the agreed treaty survives and that the spare record gained no treaty.
  const Refused refused[] = {
      {"a third seat", 2, 0, 1, 3},   {"seat outside 0..6", 9, 0, 1, 3},
      {"a seat with itself", 0, 0, 0, 3}, {"a level of 9", 0, 0, 1, 9},
      {"a negative level", 0, 0, 1, -1},  {"a seat outside the matrix", 0, 0, 8, 3},
  };
  for (const Refused& r : refused) {
    Treaty bad = MakeTreaty(r.from, r.to, r.level, kTreatyOneSided, kAnswerNew);
    auto rec = TreatyRecord(r.seat, 0, bad);
    EXPECT_EQ(OnTreatyProposal(1, rec.data()), 0) << r.why;
    auto withdraw = TreatyRecord(r.seat, 1, bad);
    EXPECT_EQ(OnTreatyProposal(1, withdraw.data()), 0) << r.why;
  }
  EXPECT_EQ(DipRelation(0, 1)->treaty->state, kTreatyAgreed);
  EXPECT_EQ(DipRelation(0, 0), DipSpareRelation());
  EXPECT_EQ(DipSpareRelation()->treaty, nullptr);

  // A restore proposal toward the mother country is accepted; then withdrawn.
  Treaty restore = MakeTreaty(0, 3, kRestoreLevel, kTreatyOneSided, kAnswerNew);
  auto rec = TreatyRecord(0, 0, restore);
  EXPECT_EQ(OnTreatyProposal(1, rec.data()), 1);
  EXPECT_NE(DipMotherRelation(0)->treaty, nullptr);
  // The same record with the withdraw byte set to 1 removes the treaty.
  rec = TreatyRecord(0, 1, restore);
  EXPECT_EQ(OnTreatyProposal(1, rec.data()), 1);
  EXPECT_EQ(DipMotherRelation(0)->treaty, nullptr);
}

// The record holds the other seat at byte 4 and a signed 16-bit toll at byte 5. The toll is
// clamped to 0..100, so 250 gives 100 and -30 gives 0. A seat paired with itself, another seat of
// 5 and a sending seat of 8 are all refused.
TEST_F(DiplomacyTest, RelationFlagAndTollCommandsCheckTheirPair) {
  AddSeat(0, 0);
  AddSeat(1, 0);
  struct Case {
    int32_t seat, other, toll;
    int32_t wantToll;  // of 0 toward 1; -1 when the record is refused
  };
  const Case cases[] = {
      {0, 1, 40, 40}, {0, 1, 250, 100}, {0, 1, -30, 0},
      {0, 0, 40, -1}, {0, 5, 40, -1},   {8, 1, 40, -1},
  };
  for (const Case& c : cases) {
    // The toll is reset to 17 before each row, so a refused record shows up as an unchanged 17.
    DipRelation(0, 1)->toll = 17;
    uint8_t rec[7] = {};
    SetCommandHeader(rec, kCmdSetRelationSetting, c.seat);
    rec[4] = uint8_t(c.other);
    PutLe16(rec + 5, uint16_t(int16_t(c.toll)));
    OnSetRelationSetting(1, rec);
    EXPECT_EQ(DipRelation(0, 1)->toll, c.wantToll < 0 ? 17 : c.wantToll)
        << c.seat << " " << c.other << " " << c.toll;
  }
  uint8_t rec[7] = {};
  SetCommandHeader(rec, kCmdSetRelationSetting, 0);
  rec[4] = 1;
  PutLe16(rec + 5, 60);
  OnSetRelationSetting(2, rec);  // phase 2 does nothing
  EXPECT_EQ(DipRelation(0, 1)->toll, 17);

  // The flag record carries the other seat at byte 4 and the value at byte 5. Here phase 2 sets
  // the flag, unlike the setting command.
  uint8_t flag[6] = {};
  SetCommandHeader(flag, kCmdSetRelationFlag, 0);
  flag[4] = 2;  // the mother country (count 2)
  flag[5] = 0;
  OnSetRelationFlag(2, flag);
  EXPECT_EQ(DipMotherRelation(0)->active, 0);
  flag[4] = 0;  // itself: ignored
  // A seat naming itself returns 0, and the spare record's flag stays at 1.
  EXPECT_EQ(OnSetRelationFlag(1, flag), 0);
  EXPECT_EQ(DipSpareRelation()->active, 1);
}

// The rows run in order against the same colony and demands, so each row expects what the rows
// before it left. Each row sends the record in both phases, yet the first row takes only 5 gold in
// total, so a payment is made once across the two phases.
TEST_F(DiplomacyTest, PayDemandGuardsAndCapsAtWhatIsOwed) {
  AddSeat(0, 0);
  Colony* c = MakeColony(IdOf(0, 1), 0, 10, 10);
  AddToColonyStore(c, kGold, 100);
  DipMotherRelation(0)->demands = {{0, 30}, {0, 8}};
  struct Case {
    int32_t seat, index, amount;
    int32_t wantGold, wantFirst, wantSecond;
  };
  const Case cases[] = {
      {0, 1, 5, 95, 30, 3},   // pays 5 of 8
      {0, 1, 9, 92, 30, 0},   // only the 3 still owed
      {0, 1, 4, 92, 30, 0},   // nothing owed: nothing paid
      {0, -1, 5, 92, 30, 0},  // negative index
      {0, 0, -5, 92, 30, 0},  // negative amount
      {0, 0, 0, 92, 30, 0},   // zero amount
      {0, 2, 5, 92, 30, 0},   // past the end
      {9, 0, 5, 92, 30, 0},   // not a seat
  };
  for (const Case& k : cases) {
    uint8_t rec[8] = {};
    SetCommandHeader(rec, kCmdPayDemand, k.seat);
    // The demand index and the amount are signed 16-bit values at offsets 4 and 6. This is how the
    // negative rows reach the guards.
    PutLe16(rec + 4, uint16_t(int16_t(k.index)));
    PutLe16(rec + 6, uint16_t(int16_t(k.amount)));
    OnPayDemand(1, rec);
    OnPayDemand(2, rec);
    EXPECT_EQ(c->GetStock(kGold), k.wantGold) << k.index << " " << k.amount;
    EXPECT_EQ(DipMotherRelation(0)->demands[0].amount, k.wantFirst);
    EXPECT_EQ(DipMotherRelation(0)->demands[1].amount, k.wantSecond);
  }
  uint8_t flag[9] = {};
  SetCommandHeader(flag, kCmdSetMotherFlag, 0);
  // The value of the mother flag record sits at byte 8 of 9.
  flag[8] = 200;
  OnSetMotherFlag(2, flag);
  EXPECT_EQ(DipMotherFlag(0), 200);
}

// ---- mother country and nations ----

TEST_F(DiplomacyTest, AngerBreaksAwayAboveTheLimit) {
  struct Case {
    int16_t state;
    int32_t anger;
    bool independent;
  };
  // Difficulty 2: limit 120, in commonwealth 72.
  const Case cases[] = {{kMotherColony, 120, false}, {kMotherColony, 121, true},
                        {kMotherCommonwealth, 72, false}, {kMotherCommonwealth, 73, true}};
  for (const Case& c : cases) {
    // Each row starts from a fresh player table and a quiet new game, so anger and messages do not
    // carry over between rows.
    ResetPlayers();
    AddSeat(0, 0);
    DipNewGameQuiet();
    ClearPostedMessages();
    DipMotherRelation(0)->state = c.state;
    // The anger is added in two calls, so the limit is crossed by the final +1. The limit is
    // strict: 120 stays, 121 breaks away.
    DipAddAnger(0, c.anger - 1);
    DipAddAnger(0, 1);
    EXPECT_EQ(DipMotherState(0) == kMotherIndependent, c.independent) << c.anger;
    EXPECT_EQ(int32_t(PostsTo(0, 3019).size()), c.independent ? 1 : 0);
    EXPECT_EQ(CountPosts(100302), c.independent ? 1 : 0);
  }
  // Once independent, anger only grows (and saturates).
  DipAddAnger(0, 30000);
  // Two additions of 30000 saturate at 32767, the int16 maximum, and the second break does not
  // post 3019 again.
  DipAddAnger(0, 30000);
  EXPECT_EQ(DipMotherRelation(0)->anger, 32767);
  EXPECT_EQ(PostsTo(0, 3019).size(), 1u);
}

TEST_F(DiplomacyTest, IndependenceSetsEveryMetSeatToFour) {
  AddSeat(0, 0);
  AddSeat(1, 1, kPlayerComputer);
  AddSeat(2, 2);
  Meet(0, 1, 7);
  Meet(1, 2, 1);
  DipMotherRelation(0)->demands = {{0, 40}};
  // Independence resets the mother relation to level 4, prevLevel 8 and attitude 50, and clears
  // its demands. It moves both directions of every met pair to 4 and leaves unmet and uninvolved
  // pairs as they were.
  DipSetMotherState1(0);
  const MotherCountryRelation* m = DipMotherRelation(0);
  EXPECT_EQ(m->state, kMotherIndependent);
  EXPECT_EQ(m->level, 4);
  EXPECT_EQ(m->prevLevel, 8);
  EXPECT_EQ(m->attitude, 50);
  EXPECT_TRUE(m->demands.empty());
  EXPECT_EQ(DipRelation(0, 1)->level, 4);
  EXPECT_EQ(DipRelation(1, 0)->level, 4);
  EXPECT_EQ(DipRelation(0, 2)->level, kNoContact);  // not met
  EXPECT_EQ(DipRelation(1, 2)->level, 1);           // not involved
  // The seat going independent is human, so its own records lose their active flag. Seat 1's
  // record toward it keeps the flag.
  EXPECT_EQ(DipRelation(0, 1)->active, 0);          // a human seat's flags are cleared
  EXPECT_EQ(DipRelation(1, 0)->active, 1);
  DipSetMotherState1(1);                            // a computer seat keeps its flags
  EXPECT_EQ(DipRelation(1, 0)->active, 1);
}

TEST_F(DiplomacyTest, CommonwealthGrantsTheFeatureOnce) {
  AddSeat(0, 0);
  DipMotherRelation(0)->demands = {{0, 23}};
  DipMotherRelation(0)->flagWord = 0;
  DipSetMotherState2(0);
  EXPECT_EQ(DipMotherState(0), kMotherCommonwealth);
  EXPECT_EQ(DipMotherAttitude(0), 70);
  EXPECT_EQ(DipMotherFlag(0), 1);
  // The open demand of 23 is cut to 4, the attitude becomes 70 and the flag becomes 1.
  EXPECT_EQ(DipMotherRelation(0)->demands[0].amount, 4);
  // The commonwealth grants player feature 13 with the value 500 in a free slot.
  const int32_t slot = FindPlayerFeature(0, 13);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(GetPlayerEconomy(0)->featureValue[slot], 500);
  // A slot holding 11 before any empty one grants nothing.
  ClearPlayerEconomies();
  // After the economies are cleared, a key of 11 in the first slot is enough to stop the grant.
  GetPlayerEconomy(0)->featureKey[0] = 11;
  DipSetMotherState2(0);
  EXPECT_LT(FindPlayerFeature(0, 13), 0);
}

TEST_F(DiplomacyTest, DemandsFollowPopulationDifficultyAndState) {
  AddSeat(0, 0);
  LiveSettings().difficulty = 4;
  Colony* c = MakeColony(IdOf(0, 1), 0, 10, 10);
  // With no population there is no demand and no message.
  c->population = 0;
  DipNewDemand(0, 5);
  EXPECT_TRUE(DipMotherRelation(0)->demands.empty());
  EXPECT_TRUE(PostedMessages().empty());

  c->population = 400;
  DipNewDemand(0, 5);
  ASSERT_EQ(DipMotherRelation(0)->demands.size(), 1u);
  // At difficulty 4 and population 400 the demand is 7, and message 3004 carries {7, 0}.
  EXPECT_EQ(DipMotherRelation(0)->demands[0].amount, 7);
  ASSERT_EQ(PostsTo(0, 3004).size(), 1u);
  EXPECT_EQ(PostsTo(0, 3004)[0].ints, (std::vector<int32_t>{7, 0}));

  DipMotherRelation(0)->state = kMotherCommonwealth;
  DipNewDemand(0, 5);
  // The same call in commonwealth state asks for only 1.
  EXPECT_EQ(DipMotherRelation(0)->demands[1].amount, 1);
}

TEST_F(DiplomacyTest, MotherLevelRisesOneStepAndFallsAtOnce) {
  AddSeat(0, 0);
  MotherCountryRelation* m = DipMotherRelation(0);
  m->level = 2;
  m->attitude = 90;
  // From level 2 with attitude 90 the level rises by one step only, and message 3015 carries {1,
  // 3}.
  DipMotherLevelStep(m);
  EXPECT_EQ(m->level, 3);
  ASSERT_EQ(PostsTo(0, 3015).size(), 1u);
  EXPECT_EQ(PostsTo(0, 3015)[0].ints, (std::vector<int32_t>{1, 3}));
  m->level = 8;
  m->attitude = 0;
  DipMotherLevelStep(m);
  // With attitude 0 the level drops from 8 straight to 5 in one call, not one step at a time.
  EXPECT_EQ(m->level, 5);
  m->attitude = 90;  // (100 + 90) / 30 = 6: one step up only
  DipMotherLevelStep(m);
  EXPECT_EQ(m->level, 6);
}

TEST_F(DiplomacyTest, DemandsBeyondTenMergeIntoTheOldestRemaining) {
  MotherCountryRelation m;
  // The list holds twelve demands of 1..12 plus a paid zero at index 4, 13 in all. Dropping the
  // zero leaves 12, and the two oldest are then folded into the third: 1 + 2 + 3 = 6 at the front,
  // with 12 still last.
  for (int16_t n = 1; n <= 12; ++n) m.demands.push_back({0, n});
  m.demands.insert(m.demands.begin() + 4, DemandItem{0, 0});  // paid: dropped first
  DipMergeDemands(&m);
  ASSERT_EQ(m.demands.size(), 10u);
  EXPECT_EQ(m.demands[0].amount, 1 + 2 + 3);
  EXPECT_EQ(m.demands[9].amount, 12);

  MotherCountryRelation big;
  for (int n = 0; n < 12; ++n) big.demands.push_back({0, 30000});
  DipMergeDemands(&big);
  // Twelve demands of 30000 merge into a front entry capped at 32767 instead of overflowing.
  EXPECT_EQ(big.demands[0].amount, 32767);
}

TEST_F(DiplomacyTest, NationValuesBounceAtTheirEnds) {
  NationValue* v = DipNationValues();
  v[0] = {99.5, 1.0};
  v[1] = {0.5, -1.0};
  v[2] = {40.0, 1.5};
  // One update adds each drift to its value. At either end the value is clamped and the drift
  // reversed: 99.5 + 1 stops at 100 with drift -1, and 0.5 - 1 stops at 0 with drift 1. A value
  // inside the range, 40 + 1.5 = 41.5, keeps its drift.
  DipUpdateTurn();
  EXPECT_EQ(v[0].value, 100.0);
  EXPECT_EQ(v[0].drift, -1.0);
  EXPECT_EQ(v[1].value, 0.0);
  EXPECT_EQ(v[1].drift, 1.0);
  EXPECT_EQ(v[2].value, 41.5);
  EXPECT_EQ(v[2].drift, 1.5);
}

TEST_F(DiplomacyTest, NaturalLevelFollowsTheThresholds) {
  struct Case {
    double a, b;
    int32_t want;
  };
  // The rows read as the gap between the two values. A gap of 80 gives 0, while 79.9 and 63 (73 -
  // 10) give 1 and 62.9 gives 2. A gap of 3 gives 7, 2.9 and 0 give 8, and the row with 60 and 0
  // gives 2 with the larger value first.
  const Case cases[] = {{0, 80, 0}, {0, 79.9, 1}, {10, 73, 1}, {0, 62.9, 2}, {0, 48, 2},
                        {0, 35, 3}, {0, 24, 4},  {0, 15, 5},  {0, 8, 6},    {0, 3, 7},
                        {0, 2.9, 8}, {50, 50, 8}, {60, 0, 2}};
  for (const Case& c : cases) {
    DipNationValues()[0].value = c.a;
    DipNationValues()[1].value = c.b;
    EXPECT_EQ(DipNationRelationLevel(0, 1), c.want) << c.a << " " << c.b;
  }
  // Nation 6 is one past the six nations drawn at a new game, and it gives 4, as a negative index
  // does.
  EXPECT_EQ(DipNationRelationLevel(0, 6), 4);
  EXPECT_EQ(DipNationRelationLevel(-1, 1), 4);
}

TEST_F(DiplomacyTest, PaymentFromColoniesByModeAndSeatType) {
  AddSeat(0, 0, kPlayerComputer);
  AddSeat(1, 0, kPlayerHuman);
  Colony* a = MakeColony(IdOf(0, 1), 0, 10, 10);
  Colony* b = MakeColony(IdOf(0, 10), 0, 30, 30);
  Colony* h = MakeColony(IdOf(1, 1), 1, 50, 50);
  Colony* h2 = MakeColony(IdOf(1, 10), 1, 60, 60);
  for (Colony* c : {a, h}) AddToColonyStore(c, kGold, 30);
  for (Colony* c : {b, h2}) AddToColonyStore(c, kGold, 50);

  char text[200] = "";
  int32_t stock = -1;
  // In mode 1 only the first colony is tried, and its 30 gold cannot cover 60. The call fails,
  // reports the stock of 30, writes the DPIF text and takes nothing.
  EXPECT_EQ(PayGoodsFromColonies(1, text, 0, kGold, 60, &stock), 0);  // the first alone fails
  EXPECT_EQ(stock, 30);
  EXPECT_STREQ(text, ModelString(MakeStringId("DPIF")));
  EXPECT_EQ(a->GetStock(kGold), 30);
  // In mode 2 a computer seat pays from all its colonies: 30 from the first and 30 from the
  // second, leaving 20.
  EXPECT_EQ(PayGoodsFromColonies(2, nullptr, 0, kGold, 60), 1);  // the computer's others pay
  EXPECT_EQ(a->GetStock(kGold), 0);
  EXPECT_EQ(b->GetStock(kGold), 20);
  // A human seat in mode 2 pays only from its first colony. That colony gives up all 30, and the
  // call still fails because 60 is not covered.
  EXPECT_EQ(PayGoodsFromColonies(2, nullptr, 1, kGold, 60), 0);  // a human's first only
  EXPECT_EQ(h->GetStock(kGold), 0);
  EXPECT_EQ(h2->GetStock(kGold), 50);
  EXPECT_EQ(PayGoodsFromColonies(2, nullptr, 3, kGold, 10), 0);  // no colony
  // A store in debt gives nothing and receives nothing.
  AddToColonyStore(h, kGold, -5);
  // A store at -5 is left at -5, and the call fails.
  EXPECT_EQ(PayGoodsFromColonies(2, nullptr, 1, kGold, 10), 0);
  EXPECT_EQ(h->GetStock(kGold), -5);
}

TEST_F(DiplomacyTest, NewGameDrawsTheNationsAndSetsTheStates) {
  AddSeat(0, 0);
  AddSeat(1, 5);  // natives
  PlayerRecord r{};
  r.id = 2;
  r.type = kPlayerHuman;
  r.nation = 2;
  r.independence = 2;
  RegisterPlayer(&r);
  DipRelation(0, 1)->level = 5;
  SeedRandom(&gMainRandom, 99);
  const uint64_t before = MainRandomDraws();
  DipNewGame();
  // Three draws per nation, 18 in all, means six nations.
  EXPECT_EQ(MainRandomDraws() - before, 18u);  // value, drift and sign for each nation
  for (int n = 0; n < kNationCount; ++n) {
    const NationValue v = DipNationValues()[n];
    EXPECT_GE(v.value, 0.0);
    EXPECT_LE(v.value, 100.0);
    const double drift = v.drift < 0 ? -v.drift : v.drift;
    EXPECT_GE(drift, 0.5);
    EXPECT_LE(drift, 2.0);
  }
  EXPECT_EQ(DipRelation(0, 1)->level, kNoContact);
  EXPECT_EQ(DipMotherState(0), kMotherColony);
  // Seat 1 sits on nation 5, the natives, and starts independent. Seat 2 starts as a commonwealth
  // because its record has independence 2. The colony seat's mother relation starts at level 8
  // with regard 90.
  EXPECT_EQ(DipMotherState(1), kMotherIndependent);
  EXPECT_EQ(DipMotherState(2), kMotherCommonwealth);
  EXPECT_EQ(DipMotherRelation(0)->level, 8);
  EXPECT_EQ(DipMotherRelation(0)->regard, 90);
}

}  // namespace
