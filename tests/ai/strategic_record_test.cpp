/*
 * Checks how a computer player's strategic record is written to and read back from an AiStream,
 * and how UpdateAttitudes changes it. The stream's leading short is the version that picks the
 * layout. Reading a saved state rejects or clamps values that are out of range. UpdateAttitudes
 * reads battle news and accepted-agreement messages and moves each seat's hostility and trust.
 * Every test starts from a reset record owned by seat 1 in a four-seat game of computer players.
 * The expected numbers follow from the nation-2 personality row {40, 70, 30, 20, 40}, which an
 * update loads into a record still holding the reset personality.
 */
#include "ai/strategic_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "ai/ai_stream.h"
#include "dialogs/message_lists.h"
#include "dialogs/news_state.h"
#include "engine/byte_order.h"
#include "rules/agreements.h"
#include "rules/trade_rules.h"
#include "tests/rules/diplomacy_fixture.h"

namespace {

// There are four computer seats, 0..3, with seat 1 of nation 2 and the others of nation 0; record_
// belongs to seat 1, so seats 0, 2 and 3 are the other seats its arrays are checked for.
class StrategicRecordTest : public DiplomacyTest {
 protected:
  void SetUp() override {
    DiplomacyTest::SetUp();
    // Every test starts with an empty agreement list; a test that needs an agreement inserts it
    // itself.
    ClearAgreements(GetAgreementList());
    for (int32_t seat = 0; seat < 4; ++seat) AddSeat(seat, seat == 1 ? 2 : 0, kPlayerComputer);
    ResetStrategicRecord(&record_);
    record_.player = 1;
  }
  // Inserts an agreement of type 1 between seat 1 and playerB with the given flags, and fails the
  // test unless the list reports exactly one insertion; it returns the id so a message can name
  // it.
  static int32_t AddAgreement(int32_t id, int32_t playerB, uint8_t flags) {
    TradeAgreement a{};
    a.id = id;
    a.type = 1;
    a.playerA = 1;
    a.playerB = uint8_t(playerB);
    a.flags = flags;
    EXPECT_EQ(InsertAgreement(GetAgreementList(), a), 1);
    return id;
  }
  StrategicRecord record_;
};

TEST_F(StrategicRecordTest, VersionTwoStreamLaysOutTheHead) {
  record_.reserved = 0x01020304;
  record_.reservedHalves[0] = 5;
  record_.reservedHalves[1] = -6;
  record_.personality[0] = 33;
  record_.baseAttitude[0] = 70;
  record_.hostility[0] = 12;
  record_.trust[0] = 90;
  record_.trust[6] = 44;
  std::array<uint8_t, 100> buffer{};
  AiStream s = OpenAiStream(buffer.data(), 100, 2);
  StreamPutShort(&s, 2);
  WriteStrategicRecord(&record_, &s);
  // After the 2-byte version the record takes 70 bytes: 4 reserved, two 2-byte halves, five 4-byte
  // personality values (offsets 10..29), then from offset 30 a 6-byte triple per seat of base
  // attitude, hostility and trust; trust[6] sits at 30 + 6 x 6 + 4 = 70, and the stream ends at
  // 72.
  EXPECT_EQ(s.count, 72u);
  EXPECT_EQ(GetLe16(buffer.data() + 0), 2);
  EXPECT_EQ(GetLe32(buffer.data() + 2), 0x01020304u);
  EXPECT_EQ(GetLeS16(buffer.data() + 6), 5);
  EXPECT_EQ(GetLeS16(buffer.data() + 8), -6);
  EXPECT_EQ(GetLeS32(buffer.data() + 10), 33);
  // personality[1] was never set, so it carries the reset value 50.
  EXPECT_EQ(GetLeS32(buffer.data() + 14), 50);
  EXPECT_EQ(GetLeS16(buffer.data() + 30), 70);
  EXPECT_EQ(GetLeS16(buffer.data() + 32), 12);
  EXPECT_EQ(GetLeS16(buffer.data() + 34), 90);
  EXPECT_EQ(GetLeS16(buffer.data() + 70), 44);

  // And back, into a record that starts elsewhere.
  AiStream in = OpenAiStream(buffer.data(), 100, 0);
  // Reading the version first sets in.version, which ReadStrategicRecord uses to choose the
  // version-2 layout.
  in.version = StreamGetShort(&in);
  StrategicRecord copy;
  ResetStrategicRecord(&copy);
  ReadStrategicRecord(&copy, &in);
  EXPECT_EQ(copy.reserved, record_.reserved);
  EXPECT_EQ(copy.reservedHalves[1], -6);
  EXPECT_EQ(copy.personality[0], 33);
  EXPECT_EQ(copy.hostility[0], 12);
  EXPECT_EQ(copy.trust[6], 44);
}

// A version-1 state holds the reserved fields only: the reset personality stays, and the first
// attitude update loads the row of the player's nation.
TEST_F(StrategicRecordTest, VersionOneKeepsTheResetPersonality) {
  std::array<uint8_t, 100> buffer{};
  // Every byte is distinct and non-zero, so any field taken from the buffer would differ from its
  // reset value.
  for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = uint8_t(i + 1);
  PutLe16(buffer.data(), 1);
  AiStream s = OpenAiStream(buffer.data(), 100, 0);
  s.version = StreamGetShort(&s);
  ReadStrategicRecord(&record_, &s);
  // The 2 version bytes plus the 4 + 2 + 2 bytes of reserved fields make 10; nothing past offset
  // 10 is consumed.
  EXPECT_EQ(s.count, 10u);
  EXPECT_EQ(record_.reserved, GetLe32(buffer.data() + 2));
  EXPECT_EQ(record_.personality[0], 0);
  // The reset values stay: personality {0, 50, 50, 100, 50} and trust 50.
  EXPECT_EQ(record_.personality[3], 100);
  EXPECT_EQ(record_.trust[2], 50);
  UpdateAttitudes(&record_);  // seat 1 is of nation 2
  EXPECT_EQ(std::vector<int32_t>(record_.personality, record_.personality + 5),
            (std::vector<int32_t>{40, 70, 30, 20, 40}));
}

// A saved state comes from files that travel between machines: a personality value outside
// 0..100 is not taken (the reset personality stays and the update loads the nation's row), and
// hostility and trust are held within 0..100; values at the limits are taken as they are.
TEST_F(StrategicRecordTest, AStateOutOfRangeIsNotTakenAsItIs) {
  // reset is what ResetStrategicRecord gives; nation2 is the row an update loads for seat 1 while
  // the reset personality is in place.
  const std::vector<int32_t> reset = {0, 50, 50, 100, 50}, nation2 = {40, 70, 30, 20, 40};
  struct Case {
    const char* what;
    std::vector<int32_t> personality;
    int16_t hostility2, trust2;
    std::vector<int32_t> read;  // the personality after reading
    int16_t hostilityRead, trustRead;
    int16_t trustAfter;  // seat 2's trust after an accepted trusted agreement
  };
  // An accepted agreement with seat 2 adds (100 - p0) x 10 / 100 trust, held at 100. With nation 2
  // loaded, p0 is 40 and trust goes 50 + 6 = 56. With p0 20 taken from the stream, it goes 0 + 8 =
  // 8. With trust at 100 the result stays 100 for p0 20 (+8) and p0 100 (+0).
  const Case cases[] = {
      {"personality 0 at 0x80000000", {INT32_MIN, 50, 50, 100, 50}, 10, 50, reset, 10, 50, 56},
      {"personality 0 at 101", {101, 50, 50, 100, 50}, 10, 50, reset, 10, 50, 56},
      {"personality 1 at 0x7FFFFFFF", {20, INT32_MAX, 50, 100, 50}, 10, 50, reset, 10, 50, 56},
      {"personality 4 at -1", {20, 50, 50, 100, -1}, 10, 50, reset, 10, 50, 56},
      {"hostility and trust below", {20, 50, 50, 100, 50}, -5, INT16_MIN, {20, 50, 50, 100, 50}, 0,
       0, 8},
      {"hostility and trust above", {20, 50, 50, 100, 50}, 300, INT16_MAX,
       {20, 50, 50, 100, 50}, 100, 100, 100},
      {"at the limits", {100, 0, 0, 100, 100}, 0, 100, {100, 0, 0, 100, 100}, 0, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StrategicRecord saved;
    ResetStrategicRecord(&saved);
    saved.player = 1;
    // Only the fields under test differ from the reset state, so each case isolates one kind of
    // out-of-range value.
    std::copy(c.personality.begin(), c.personality.end(), saved.personality);
    saved.hostility[2] = c.hostility2;
    saved.trust[2] = c.trust2;
    std::array<uint8_t, 100> buffer{};
    AiStream out = OpenAiStream(buffer.data(), 100, 2);
    StreamPutShort(&out, 2);
    WriteStrategicRecord(&saved, &out);

    // The target is reset for each case, so a personality kept from an earlier case cannot pass
    // for the reset one.
    ResetStrategicRecord(&record_);
    record_.player = 1;
    AiStream in = OpenAiStream(buffer.data(), 100, 0);
    in.version = StreamGetShort(&in);
    ReadStrategicRecord(&record_, &in);
    // Rejected values still consume their bytes: the count is the full version-2 size in every
    // case.
    EXPECT_EQ(in.count, 72u);
    EXPECT_EQ(std::vector<int32_t>(record_.personality, record_.personality + 5), c.read);
    EXPECT_EQ(record_.hostility[2], c.hostilityRead);
    EXPECT_EQ(record_.trust[2], c.trustRead);

    ClearAgreements(GetAgreementList());
    ClearPostedMessages();
    // Message 900 in seat 1's list names the agreement just inserted with seat 2, so the update
    // applies the accepted-agreement change to trust[2].
    AddAgreement(900, 2, kAgreementAccepted);
    PostSeatMessage(1, kMsgAgreementAccepted, {900});
    UpdateAttitudes(&record_);
    // Only a record left with the reset personality gets the nation's row; a personality taken
    // from the stream stays, which is why the "below" case gains 8 rather than 6.
    if (c.read == reset) {
      EXPECT_EQ(std::vector<int32_t>(record_.personality, record_.personality + 5), nation2);
    }
    EXPECT_EQ(record_.trust[2], c.trustAfter);
  }
}

TEST_F(StrategicRecordTest, NationsBeyondTheTableKeepTheResetPersonality) {
  // Nations 6, 7 and 8 have no row, so the update leaves the reset personality in place.
  for (int32_t nation : {6, 7, 8}) {
    FindPlayer(1)->nation = uint8_t(nation);
    ResetStrategicRecord(&record_);
    record_.player = 1;
    UpdateAttitudes(&record_);
    EXPECT_EQ(std::vector<int32_t>(record_.personality, record_.personality + 5),
              (std::vector<int32_t>{0, 50, 50, 100, 50}))
        << nation;
  }
  // IsNativeComputerPlayer goes by the nation of the record's player: nation 5 answers true and
  // nation 4 answers false.
  FindPlayer(1)->nation = 5;
  EXPECT_TRUE(IsNativeComputerPlayer(&record_));
  FindPlayer(1)->nation = 4;
  EXPECT_FALSE(IsNativeComputerPlayer(&record_));
}

// The player is seat 1 with the personality of nation 2: p0 40, p1 70, p4 40 (decay 4 a turn).
TEST_F(StrategicRecordTest, AttitudesFollowBattlesAndAgreements) {
  // Posts with seat -1 go in as news items and the others into that seat's message list;
  // agreements are all inserted with id 900, the id the posts name.
  struct Case {
    const char* name;
    int32_t hostility2, trust2;  // seat 2 before
    std::vector<PostedMessage> posts;
    std::vector<std::array<int32_t, 2>> agreements;  // playerB, flags
    int32_t hostility2After, trust2After, hostility3After, trust3After;
  };
  // With p1 70 and p4 40, a battle pair {2, 1} adds 70 / 4 = 17 hostility and takes 5 trust, and
  // the turn then decays hostility by 40 / 10 = 4, so 10 + 17 - 4 = 23. Hostility is held at 100
  // before the decay (95 + 17 -> 100 -> 96) and trust at 0 (3 - 5 -> 0). A zero hostility stays at
  // 0 after the decay. A pair without seat 1, or naming seat 4 or -1, brings only the decay.
  const Case cases[] = {
      {"battle", 10, 50, {{-1, kNewsBattleReport, {}, 0, {2, 1}}}, {}, 10 + 17 - 4, 45, 0, 50},
      {"battle at the top", 95, 3, {{-1, kNewsBattleReport, {}, 0, {2, 1}}}, {}, 96, 0, 0, 50},
      {"two battles", 0, 50,
       {{-1, kNewsBattleReport, {}, 0, {2, 1}}, {-1, kNewsBattleReport, {}, 0, {3, 1}}}, {},
       13, 45, 13, 45},
      {"battle against another seat", 10, 50, {{-1, kNewsBattleReport, {}, 0, {2, 0}}}, {}, 6, 50,
       0, 50},
      {"battle of a seat outside the count", 10, 50,
       {{-1, kNewsBattleReport, {}, 0, {4, 1}}, {-1, kNewsBattleReport, {}, 0, {-1, 1}}}, {}, 6,
       50, 0, 50},
      {"trusted agreement", 0, 50, {{1, kMsgAgreementAccepted, {}, 0, {900}}}, {{2, 0x08}}, 0, 56,
       0, 50},
      {"trust at the top", 0, 98, {{1, kMsgAgreementAccepted, {}, 0, {900}}}, {{2, 0x08}}, 0, 100,
       0, 50},
      {"plain agreement", 0, 50, {{1, kMsgAgreementAccepted, {}, 0, {900}}}, {{2, 0}}, 0, 49, 0,
       50},
      {"plain agreement at the bottom", 0, 0, {{1, kMsgAgreementAccepted, {}, 0, {900}}}, {{2, 0}},
       0, 0, 0, 50},
      {"agreement flagged 7", 0, 50, {{1, kMsgAgreementAccepted, {}, 0, {900}}}, {{2, 0x88}}, 0,
       50, 0, 50},
      {"vanished agreement", 0, 50, {{1, kMsgAgreementAccepted, {}, 0, {901}}}, {{2, 0x08}}, 0, 50,
       0, 50},
      {"agreement in another seat's list", 0, 50, {{2, kMsgAgreementAccepted, {}, 0, {900}}},
       {{2, 0x08}}, 0, 50, 0, 50},
      {"agreement with a seat outside the count", 0, 50,
       {{1, kMsgAgreementAccepted, {}, 0, {900}}}, {{5, 0x08}}, 0, 50, 0, 50},
  };
  for (const Case& c : cases) {
    ClearAgreements(GetAgreementList());
    ResetStrategicRecord(&record_);
    record_.player = 1;
    record_.hostility[2] = int16_t(c.hostility2);
    record_.trust[2] = int16_t(c.trust2);
    record_.hostility[1] = 30;  // the player's own hostility does not decay
    // Every agreement uses id 900; the "vanished agreement" case posts 901, so no agreement
    // matches.
    for (const auto& a : c.agreements) AddAgreement(900, a[0], uint8_t(a[1]));
    // Messages are cleared after the agreements are inserted, so only the posts built for this
    // case reach the update.
    ClearPostedMessages();
    for (const PostedMessage& m : c.posts) {
      if (m.seat == -1)
        PostNewsItem(m.id, m.ints);
      else
        PostSeatMessage(m.seat, m.id, m.ints);
    }
    // An accepted agreement flagged 0x08 adds 6 trust, up to 100, and a plain one takes 1 trust,
    // down to 0. One flagged 0x88, one whose id is not in the list, one posted to seat 2's list
    // and one with seat 5 all change nothing.
    UpdateAttitudes(&record_);
    EXPECT_EQ(record_.hostility[2], c.hostility2After) << c.name;
    EXPECT_EQ(record_.trust[2], c.trust2After) << c.name;
    EXPECT_EQ(record_.hostility[3], c.hostility3After) << c.name;
    EXPECT_EQ(record_.trust[3], c.trust3After) << c.name;
    EXPECT_EQ(record_.hostility[1], 30) << c.name;
  }
}

// Over two turns as turn processing runs them: a battle report in the news list changes the
// attitudes in the turn it is reported and never again, and a pact accepted by seat 2 reaches
// the player's list as the settled agreement's message and raises seat 2's trust once.
TEST_F(StrategicRecordTest, ABattleAndAnAcceptedPactCountInTheirTurnOnly) {
  TradeAgreement pact{};
  pact.id = 900;
  pact.type = kTradePlayerPact;
  pact.playerA = 1;
  pact.playerB = 2;
  pact.flags = kAgreementAccepted;
  ASSERT_EQ(InsertAgreement(GetAgreementList(), pact), 1);
  // This settling is what places the pact's message before UpdateAttitudes; no message is posted
  // by hand.
  UpdateAgreements(GetAgreementList());
  PostNewsItem(kNewsBattle, {2, 1, 4, 0, 0, 1});
  UpdateAttitudes(&record_);
  // Nation 2: a battle adds 70 / 4 and takes 5 trust, the decay takes 40 / 10; the pact adds
  // (100 - 40) x 10 / 100.
  EXPECT_EQ(record_.hostility[2], 17 - 4);
  EXPECT_EQ(record_.trust[2], 50 - 5 + 6);
  // Seat 3 took part in nothing and keeps the reset trust.
  EXPECT_EQ(record_.trust[3], 50);

  // After the messages are cleared and the agreements settled again, the update applies only the
  // decay, 13 - 4 = 9, and trust stays 51, so neither the battle nor the pact counts twice.
  ClearTurnMessages();
  UpdateAgreements(GetAgreementList());
  UpdateAttitudes(&record_);
  EXPECT_EQ(record_.hostility[2], 17 - 4 - 4);
  EXPECT_EQ(record_.trust[2], 50 - 5 + 6);
}

}  // namespace
