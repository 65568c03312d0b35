// The diplomacy of a seat's turn start, read back from the command queue as (kind, seat, bytes)
// with the main generator seeded so that the draws are known.
#include "ai/diplomacy_ai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/byte_order.h"
#include "engine/random.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "tests/rules/diplomacy_fixture.h"

namespace {

// One command read back from the queue: its kind, the seat that issued it, and every byte of the
// record from its start up to GetCommandSize, header included.
struct QueuedRecord {
  int32_t kind;
  int32_t seat;
  std::vector<uint8_t> bytes;
};

// Four seats, 0 to 3, all computer players, with negotiation allowed and the turn-start flag
// cleared, so each test starts with no seat having run its diplomacy.
class DiplomacyAiTest : public DiplomacyTest {
 protected:
  void SetUp() override {
    DiplomacyTest::SetUp();
    for (int32_t seat = 0; seat < 4; ++seat) AddSeat(seat, seat, kPlayerComputer);
    LiveSettings().flags = 1;  // the scenario lets computer seats negotiate
    ClearDiplomacyFlag();      // no turn start has run the computer's diplomacy yet
  }

  // Reads the whole queue in order by following NextCommand from the buffer's start until it
  // yields null.
  static std::vector<QueuedRecord> Queue() {
    std::vector<QueuedRecord> out;
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    // An empty queue returns at once, so the buffer's start is never parsed as a record when
    // nothing is queued.
    if (*used == 0) return out;
    for (uint8_t* r = buffer; r; r = NextCommand(r))
      out.push_back({CommandKindOf(r), CommandPlayerOf(r),
                     std::vector<uint8_t>(r, r + GetCommandSize(r))});
    return out;
  }
  // The treaty carried by a queued command 19.
  static Treaty TreatyOf(const QueuedRecord& r) {
    // A treaty command is 21 bytes: the header, a zero byte at offset 4, then the treaty copied
    // from offset 5 onward.
    Treaty t;
    EXPECT_EQ(r.bytes.size(), 21u);
    EXPECT_EQ(r.bytes[4], 0);
    std::memcpy(&t, r.bytes.data() + 5, sizeof t);
    return t;
  }
  // Seeds the main generator with the first seed whose first draw (1..100) fits.
  static uint32_t SeedFor(const std::function<bool(uint32_t)>& fits) {
    // Each seed is tried on a separate probe state, so gMainRandom is untouched until a seed fits.
    for (uint32_t seed = 1;; ++seed) {
      RandomState probe;
      SeedRandom(&probe, seed);
      // RandomRange(100) + 1 maps the first draw into 1..100, the same range the rule under test
      // compares against.
      const uint32_t r = RandomRange(&probe, 100) + 1;
      if (fits(r)) {
        // Reseeding the main generator with the probe's seed makes the AI's first draw equal the r
        // returned here.
        SeedRandom(&gMainRandom, seed);
        return r;
      }
    }
  }
  // Seat 0 toward seat 1 at a level, both relations aged.
  static RelationRecord* Pair(int32_t level, int32_t turns = 3, int32_t backTurns = 1) {
    // Puts seats 0 and 1 in contact at the level, then ages both directions. The defaults of 3 and
    // 1 are the ages at which ProposalRule's cases still propose. It returns seat 0's record so
    // callers can set its regard or previous level.
    Meet(0, 1, level);
    RelationRecord* rel = DipRelation(0, 1);
    rel->turnsSinceChange = int16_t(turns);
    DipRelation(1, 0)->turnsSinceChange = int16_t(backTurns);
    return rel;
  }
};

// The table shows the rule: levels 0 and 2 propose on an odd draw, and levels 3 and 5 only on a
// draw of 4n+3 with regard above the draw. Levels 6 and 7 never propose. A proposal also needs
// seat 0's change at least 3 turns old and seat 1's at least 1.
TEST_F(DiplomacyAiTest, ProposalRule) {
  struct Case {
    const char* name;
    int32_t level;
    std::function<bool(uint32_t)> draw;
    int32_t regard;  // -1: one above the draw; -2: the draw itself
    int32_t turns, backTurns;
    bool proposes;
  };
  // Draw filters for SeedFor: odd or even, and remainders 3 or 1 modulo 4.
  auto odd = [](uint32_t r) { return r % 2 == 1; };
  auto even = [](uint32_t r) { return r % 2 == 0; };
  auto three = [](uint32_t r) { return r % 4 == 3; };
  auto one = [](uint32_t r) { return r % 4 == 1; };
  const Case cases[] = {
      {"level 2, odd draw", 2, odd, 0, 3, 1, true},
      {"level 0, odd draw", 0, odd, 0, 3, 1, true},
      {"level 2, even draw", 2, even, 100, 3, 1, false},
      {"level 3, a draw of 4n+1", 3, one, 100, 3, 1, false},
      {"level 3, regard above a draw of 4n+3", 3, three, -1, 3, 1, true},
      {"level 3, regard equal to the draw", 3, three, -2, 3, 1, false},
      {"level 5, regard above a draw of 4n+3", 5, three, -1, 3, 1, true},
      {"level 6 never", 6, three, 100, 3, 1, false},
      {"level 7 never", 7, three, 100, 9, 9, false},
      {"too recent a change", 2, odd, 100, 2, 1, false},
      {"the other side's change too recent", 2, odd, 100, 3, 0, false},
  };
  for (const Case& c : cases) {
    ClearCommandQueue();
    RelationRecord* rel = Pair(c.level, c.turns, c.backTurns);
    const uint32_t r = SeedFor(c.draw);
    // Turns the regard code into a value: with a draw of 7, -1 gives regard 8 (a proposal at level
    // 3), -2 gives 7 (no proposal), and any other code is used as it stands.
    rel->regard = int16_t(c.regard == -1 ? int32_t(r) + 1 : c.regard == -2 ? int32_t(r) : c.regard);
    RunDiplomacyAi(0);
    const std::vector<QueuedRecord> q = Queue();
    // The draw is printed with the case name, so a failure shows which seed's value broke the
    // rule.
    ASSERT_EQ(q.size(), c.proposes ? 1u : 0u) << c.name << " (draw " << r << ")";
    if (!c.proposes) continue;
    EXPECT_EQ(q[0].kind, kCmdTreatyProposal);
    EXPECT_EQ(q[0].seat, 0);
    const Treaty t = TreatyOf(q[0]);
    EXPECT_EQ(t.from, 0) << c.name;
    EXPECT_EQ(t.to, 1) << c.name;
    // A proposal always asks for one level above the current one, e.g. level 2 leads to a treaty
    // at level 3.
    EXPECT_EQ(t.level, c.level + 1) << c.name;
    EXPECT_EQ(t.state, kTreatyAsking) << c.name;
    EXPECT_EQ(t.answer, kAnswerNew) << c.name;
  }
}

// The table shows how regard moves. Accepting adds 10, capped at 100 (95 becomes 100). Declining a
// worse offer costs 10 per level, floored at 0 (5 down to 2 takes 50 to 20). Declining an equal
// offer leaves regard unchanged.
TEST_F(DiplomacyAiTest, IncomingProposalIsAcceptedOrDeclined) {
  struct Case {
    const char* name;
    int32_t offered, prev, regard;
    bool accepts;
    int32_t regardAfter;
  } const cases[] = {
      {"better than before", 4, 3, 50, true, 60},
      {"better, regard at the top", 4, 3, 95, true, 100},
      {"better than no contact", 0, -1, 0, true, 10},
      {"the same level", 3, 3, 50, false, 50},
      {"worse by three", 2, 5, 50, false, 20},
      {"worse, regard at the bottom", 2, 5, 20, false, 0},
      {"after no contact, only the level counts", -1, -1, 70, false, 0},
      {"restore proposals count as level 8", 10, 8, 40, false, 40},
  };
  for (const Case& c : cases) {
    ClearCommandQueue();
    ClearPostedMessages();
    // Ages of 0 and 0 fail the proposal's age check, so the only queued command can be the answer
    // to seat 1's offer.
    RelationRecord* rel = Pair(3, 0, 0);  // no proposal of its own
    rel->prevLevel = int8_t(c.prev);
    rel->regard = int16_t(c.regard);
    Propose(1, 0, c.offered, kTreatyAsking, kAnswerOpen);
    // The offer is copied before the run so the answer can be compared with it byte for byte, with
    // only the state changed.
    const Treaty offer = *DipRelation(1, 0)->treaty;
    RunDiplomacyAi(0);
    const std::vector<QueuedRecord> q = Queue();
    // Messages show at most level 8, so the restore proposal at level 10 is reported as 8. Against
    // a previous level of 8 it is not better, and it is declined.
    const int32_t shown = c.offered > 8 ? 8 : c.offered;
    if (c.accepts) {
      ASSERT_EQ(q.size(), 1u) << c.name;
      Treaty expected = offer;
      expected.state = kTreatyAgreed;
      const Treaty sent = TreatyOf(q[0]);
      // Comparing the whole struct checks that accepting changes nothing but the state.
      EXPECT_EQ(std::memcmp(&sent, &expected, sizeof sent), 0) << c.name;
      ASSERT_EQ(PostsTo(0, kMsgTreatyAccepted).size(), 1u) << c.name;
      EXPECT_EQ(PostsTo(0, kMsgTreatyAccepted)[0].ints, (std::vector<int32_t>{1, shown}));
      EXPECT_TRUE(PostsTo(0, kMsgTreatyDeclined).empty()) << c.name;
    } else {
      EXPECT_TRUE(q.empty()) << c.name;
      ASSERT_EQ(PostsTo(0, kMsgTreatyDeclined).size(), 1u) << c.name;
      EXPECT_EQ(PostsTo(0, kMsgTreatyDeclined)[0].ints, (std::vector<int32_t>{1, shown}));
      EXPECT_TRUE(PostsTo(0, kMsgTreatyAccepted).empty()) << c.name;
    }
    EXPECT_EQ(rel->regard, c.regardAfter) << c.name;
  }
}

// Seat 0's own treaty, sent back with an answer, is queued again with state Refused and every
// other byte unchanged.
TEST_F(DiplomacyAiTest, ReturnedOwnTreatyIsSentAgainAsRefused) {
  Pair(3, 0, 0);
  Propose(0, 1, 5, kTreatySentBack, kAnswerAnswered);
  RunDiplomacyAi(0);
  std::vector<QueuedRecord> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  Treaty expected = *DipRelation(0, 1)->treaty;
  expected.state = kTreatyRefused;
  const Treaty sent = TreatyOf(q[0]);
  EXPECT_EQ(std::memcmp(&sent, &expected, sizeof sent), 0);

  // A sent-back treaty with no answer yet, or an agreed one, queues nothing.
  for (auto [state, answer] : {std::pair{kTreatySentBack, kAnswerNew},
                               std::pair{kTreatyAgreed, kAnswerAnswered}}) {
    ClearCommandQueue();
    Propose(0, 1, 5, state, answer);
    RunDiplomacyAi(0);
    EXPECT_TRUE(Queue().empty()) << int(state) << " " << int(answer);
  }
}

// One draw per contacted seat in seat order, and none when the treaty step does not run.
TEST_F(DiplomacyAiTest, DrawsOnePerContactedSeat) {
  // Seats 1 and 3 are contacted at level 2 and aged to pass the proposal checks. Seat 2 is never
  // met and takes no draw.
  Meet(0, 1, 2);
  Meet(0, 3, 2);
  for (int32_t other : {1, 3}) {
    DipRelation(0, other)->turnsSinceChange = 3;
    DipRelation(other, 0)->turnsSinceChange = 1;
  }
  // The first draw proposes to seat 1, the second does not propose to seat 3.
  for (uint32_t seed = 1;; ++seed) {
    RandomState probe;
    SeedRandom(&probe, seed);
    const uint32_t first = RandomRange(&probe, 100) + 1;
    const uint32_t second = RandomRange(&probe, 100) + 1;
    if (first % 2 == 1 && second % 2 == 0) {
      SeedRandom(&gMainRandom, seed);
      break;
    }
  }
  uint64_t before = MainRandomDraws();
  RunDiplomacyAi(0);
  // One draw per contacted seat: two here, whether or not each draw leads to a proposal.
  EXPECT_EQ(MainRandomDraws() - before, 2u);
  std::vector<QueuedRecord> q = Queue();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(TreatyOf(q[0]).to, 1);

  struct Case {
    const char* name;
    std::function<void()> arrange;
  } const quiet[] = {
      {"a human seat", [] { FindPlayer(0)->type = kPlayerHuman; }},
      {"no negotiation rule while a colony", [] { LiveSettings().flags = 0; }},
  };
  for (const Case& c : quiet) {
    // Each case first restores a computer seat with negotiation allowed, because the previous
    // case's arrange changed one of them.
    FindPlayer(0)->type = kPlayerComputer;
    LiveSettings().flags = 1;
    ClearCommandQueue();
    c.arrange();
    before = MainRandomDraws();
    RunDiplomacyAi(0);
    EXPECT_EQ(MainRandomDraws() - before, 0u) << c.name;
    EXPECT_TRUE(Queue().empty()) << c.name;
  }
  // An independent seat negotiates without the rule.
  FindPlayer(0)->type = kPlayerComputer;
  LiveSettings().flags = 0;
  // An independent seat takes its two draws even with the flags cleared.
  DipMotherRelation(0)->state = kMotherIndependent;
  before = MainRandomDraws();
  RunDiplomacyAi(0);
  EXPECT_EQ(MainRandomDraws() - before, 2u);
}

// Seat 0 holds one colony with 300 gold in its store, and treaty decisions are turned off, so only
// demand payments reach the queue.
class DemandPaymentTest : public DiplomacyAiTest {
 protected:
  void SetUp() override {
    DiplomacyAiTest::SetUp();
    LiveSettings().flags = 0;  // no treaty decisions in these tests
    colony_ = MakeColony(IdOf(0, 1), 0, 20, 20);
    AddToColonyStore(colony_, kGold, 300);
  }
  static void Demand(int32_t good, int32_t amount) {
    // Appends to seat 0's demand list. A demand's position in this list is the index its payment
    // command carries.
    DipDemandList(0)->push_back({int16_t(good), int16_t(amount)});
  }
  // The (index, amount) of every queued command 25.
  static std::vector<std::pair<int32_t, int32_t>> Payments() {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const QueuedRecord& r : Queue()) {
      EXPECT_EQ(r.kind, kCmdPayDemand);
      EXPECT_EQ(r.seat, 0);
      EXPECT_EQ(r.bytes.size(), 8u);
      out.push_back({GetLeS16(r.bytes.data() + 4), GetLeS16(r.bytes.data() + 6)});
    }
    return out;
  }
  Colony* colony_ = nullptr;
};

using PayList = std::vector<std::pair<int32_t, int32_t>>;

// With 300 gold: 100 is paid in full, then 200 of the 500, emptying the store. The wood demand
// finds nothing to pay it and stops the pass, so the 10 gold at index 3 is never paid.
TEST_F(DemandPaymentTest, PaysUntilTheFirstDemandThatNothingPays) {
  Demand(kGold, 100);
  Demand(kGold, 500);
  Demand(kWood, 50);
  Demand(kGold, 10);
  RunDiplomacyAi(0);
  // A queued payment is taken from the store at once, so the second finds 200 left.
  EXPECT_EQ(Payments(), (PayList{{0, 100}, {1, 200}}));
  EXPECT_EQ(StoreOf(colony_)->amount[kGold], 0);
  EXPECT_EQ(DiplomacyFlagSeat(), -1);  // only the turn-start entry sets the flag
}

TEST_F(DemandPaymentTest, QueuedPaymentsAreSkipped) {
  Demand(kGold, 100);
  Demand(kGold, 40);
  // Index 0 is queued by hand first, so the run adds only index 1.
  ASSERT_EQ(IssuePayDemand(0, 0, 100), 0);
  RunDiplomacyAi(0);
  EXPECT_EQ(Payments(), (PayList{{0, 100}, {1, 40}}));
  RunDiplomacyAi(0);  // both queued now
  EXPECT_EQ(Payments().size(), 2u);
  // Another seat's payment of the same index, or a command of another kind, does not count.
  ClearCommandQueue();
  // A hand-built pay-demand record for seat 1, index 0. The lookup must match both the seat and
  // the index.
  uint8_t other[8] = {};
  SetCommandHeader(other, kCmdPayDemand, 1);
  PutLe16(other + 4, 0);
  ASSERT_EQ(QueueCommand(other), 0);
  EXPECT_FALSE(DipFindTributeOrder(0, 0));
  EXPECT_TRUE(DipFindTributeOrder(1, 0));
  EXPECT_FALSE(DipFindTributeOrder(1, 1));
}

// The table shows the payers: computer and commonwealth seats pay, and human seats pay only with
// the flag word set. Independent seats never pay, and a mother-country level of 2 stops payment
// while 3 allows it.
TEST_F(DemandPaymentTest, WhoPays) {
  struct Case {
    const char* name;
    uint8_t type;
    int32_t flag, state, motherLevel;
    bool pays;
  } const cases[] = {
      {"computer seat", kPlayerComputer, 0, kMotherColony, 8, true},
      {"human seat without the payment flag", kPlayerHuman, 0, kMotherColony, 8, false},
      {"human seat with the payment flag", kPlayerHuman, 1, kMotherColony, 8, true},
      {"independent seat", kPlayerComputer, 1, kMotherIndependent, 8, false},
      {"commonwealth seat", kPlayerComputer, 0, kMotherCommonwealth, 8, true},
      {"mother country at level 2", kPlayerComputer, 1, kMotherColony, 2, false},
      {"mother country at level 3", kPlayerComputer, 1, kMotherColony, 3, true},
  };
  Demand(kGold, 100);
  for (const Case& c : cases) {
    ClearCommandQueue();
    // The store is refilled to 300 each case, so an earlier payment cannot leave too little for a
    // later one.
    StoreOf(colony_)->amount[kGold] = 300;
    FindPlayer(0)->type = c.type;
    DipMotherRelation(0)->flagWord = int16_t(c.flag);
    DipMotherRelation(0)->state = int16_t(c.state);
    DipMotherRelation(0)->level = int8_t(c.motherLevel);
    RunDiplomacyAi(0);
    EXPECT_EQ(Payments(), (c.pays ? PayList{{0, 100}} : PayList{})) << c.name;
  }
}

// A human seat pays with its flag set but makes no treaty decisions, however the rules stand.
TEST_F(DemandPaymentTest, HumanSeatPaysButNeverDecidesOnTreaties) {
  Demand(kGold, 100);
  FindPlayer(0)->type = kPlayerHuman;
  DipMotherRelation(0)->flagWord = 1;
  LiveSettings().flags = 1;
  // A level-2 contact plus an open offer from seat 1, which a computer seat would answer. No draws
  // and no posts show the human seat ignores both.
  Pair(2);
  Propose(1, 0, 4, kTreatyAsking, kAnswerOpen);
  const uint64_t before = MainRandomDraws();
  RunDiplomacyAi(0);
  EXPECT_EQ(Payments(), (PayList{{0, 100}}));
  EXPECT_EQ(MainRandomDraws(), before);
  EXPECT_TRUE(PostedMessages().empty());
}

// The flag names the seat whose turn start ran it, a human seat included, so a later computer
// seat does not take it for its own.
TEST_F(DiplomacyAiTest, DiplomacyFlagRemembersItsSeat) {
  // Seat 2 is human, yet running its turn start still stores its number in the flag.
  FindPlayer(2)->type = kPlayerHuman;
  EXPECT_EQ(DiplomacyFlagSeat(), -1);
  RunDiplomacyAiForCurrentPlayer(2);
  EXPECT_EQ(DiplomacyFlagSeat(), 2);
  RunDiplomacyAiForCurrentPlayer(3);
  EXPECT_EQ(DiplomacyFlagSeat(), 3);
  ClearDiplomacyFlag();
  EXPECT_EQ(DiplomacyFlagSeat(), -1);
}

}  // namespace
