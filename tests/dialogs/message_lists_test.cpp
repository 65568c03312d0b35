/*
 * Exercises the per-seat message lists, the news list and the news state: the order of posts,
 * clearing, lookup in the message builder table, and the saved chunk, which WriteMessageLists
 * writes and ReadMessageListsWithin reads back. MessageListsTest resets players, messages and
 * builders in both SetUp and TearDown, so every test begins and ends with the same global state.
 * Chunk bodies are compared as hex text so that a failure shows a readable diff. Reads go through
 * LoadedChunk, which gives the reader a descriptor and a byte limit. NewsStateTest adds per-seat
 * economy scores to drive the category leaders, the site snapshot and the seed update.
 */
#include "dialogs/message_lists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "dialogs/message_window.h"
#include "dialogs/news_state.h"
#include "engine/random.h"
#include "model/model_state.h"
#include "model/players.h"
#include "rules/map_sites.h"
#include "tests/support/chunk_files.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/harness.h"

namespace {

// Bytes from hex pairs; blanks are ignored.
std::vector<uint8_t> Bytes(const std::string& hex) {
  // Spaces are dropped before pairing, so digits may be grouped freely. Because the loop needs i +
  // 1 < size, a trailing odd digit is ignored: "0a 1" gives the single byte 0x0a.
  std::vector<uint8_t> out;
  std::string digits;
  for (char c : hex)
    if (c != ' ') digits += c;
  for (size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}
// Concatenates n copies of hex; an n of zero or less gives an empty string.
std::string Repeat(const std::string& hex, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += hex;
  return s;
}

using Seen = SeenMessage;
// Flattens a list into Seen values of id, integers and texts, so whole lists can be compared with
// EXPECT_EQ.
std::vector<Seen> Contents(const MessageList* list) { return ListContents(list); }

class MessageListsTest : public ScratchDirTest {
 protected:
  // The base fixture sets up first and the message state is cleared after the players are reset;
  // TearDown undoes the same steps in reverse order.
  void SetUp() override {
    ScratchDirTest::SetUp();
    ResetPlayers();
    ClearAllMessages();
    ClearMessageBuilders();
  }
  void TearDown() override {
    ClearMessageBuilders();
    ClearAllMessages();
    ResetPlayers();
    ScratchDirTest::TearDown();
  }
  // Seat numbers equal record ids, because seat i registers a human player with id i after a full
  // reset.
  static void Seats(int32_t n) {
    ResetPlayers();
    for (int32_t seat = 0; seat < n; ++seat) {
      PlayerRecord r{};
      r.id = uint8_t(seat);
      r.type = kPlayerHuman;
      RegisterPlayer(&r);
    }
  }
  // The reader is limited to exactly the body's size, and its result is returned unchanged. The
  // tests expect the byte count on success and -1 on refusal.
  static int32_t Read(const std::vector<uint8_t>& body) {
    return LoadedChunk(body, [&](int32_t fd) {
      return ReadMessageListsWithin(fd, int32_t(body.size()));
    });
  }

  // Three seats: seat 0 with texts (one of them empty), seat 1 empty, seat 2 a bare message;
  // one news item and a news state away from its reset values.
  static void FillGoldenState() {
    Seats(3);
    const int32_t ints[] = {7};
    const char* texts[] = {"Ab", ""};
    PostMessageArgs(GetPlayerMessageList(0), 5001, ints, 1, texts, 2);
    PostMessage0(GetPlayerMessageList(2), 3);
    NewsState& news = GetNewsState();
    PostMessage1(&news.news, kNewsSiteNamed, 2);
    news.lastSite[4] = 9;
    news.seed = 0x1234;
    news.headline = 2;
    news.current[0] = {1, 5};
    news.previous[0] = {-1, 3};
  }
  // The expected body for FillGoldenState. Only the headline bytes are a parameter, so the
  // headline test can store other values in an otherwise valid body; the default matches the
  // headline of 2 set above.
  static std::string GoldenHex(const std::string& headline = "0200") {
    return "0600"
           "0100" "89130000" "0100" "07000000" "0200" "0200" "4162" "0000"
           "0000"
           "0100" "03000000" "0000" "0000"
           "0100" "04870100" "0100" "02000000" "0000" +
           Repeat("ffffffff", 4) + "09000000" + Repeat("ffffffff", 26) + "3412" + headline +
           "01000000" "05000000" + Repeat("ffffffff00000000", 4) +
           "ffffffff" "03000000" + Repeat("ffffffff00000000", 4);
  }
};

// Seat 1's posts come back in the order they were posted, whatever their arity, and a null text
// comes back as an empty string. Seats 10, 11, -1 and 7 get no list, and posting to that null list
// is accepted and changes nothing.
TEST_F(MessageListsTest, PostsKeepTheirOrderAndSeatsWithoutAListLoseThem) {
  const int32_t ints[] = {4, 5};
  const char* texts[] = {"one", nullptr};
  PostMessage0(GetPlayerMessageList(1), 10);
  PostMessage3(GetPlayerMessageList(1), 11, 1, 2, 3);
  PostMessageArgs(GetPlayerMessageList(1), 12, ints, 2, texts, 2);
  PostMessage2(GetPlayerMessageList(1), 13, 8, 9);
  PostMessage1(GetPlayerMessageList(1), 14, 6);
  for (int32_t seat : {10, 11, -1, 7}) {
    EXPECT_EQ(GetPlayerMessageList(seat), nullptr) << seat;
    PostMessage3(GetPlayerMessageList(seat), 99, 1, 2, 3);
    PostMessageArgs(GetPlayerMessageList(seat), 99, ints, 2, texts, 2);
  }
  // The empty braces are posts with no integers or no texts; PostMessage0 stores neither part.
  const std::vector<Seen> want = {{10, {}, {}},
                                  {11, {1, 2, 3}, {}},
                                  {12, {4, 5}, {"one", ""}},
                                  {13, {8, 9}, {}},
                                  {14, {6}, {}}};
  EXPECT_EQ(Contents(GetPlayerMessageList(1)), want);
  for (int32_t seat : {0, 2, 3, 4, 5, 6}) EXPECT_TRUE(Contents(GetPlayerMessageList(seat)).empty());
  EXPECT_TRUE(Contents(GetNewsList()).empty());
}

// The false pass runs first, so ClearTurnMessages is checked before ClearAllMessages. Each pass
// posts again. Both calls empty every seat list and the news list, but only ClearAllMessages puts
// the seed back to kNewsResetSeed and the headline back to -1.
TEST_F(MessageListsTest, ClearingEmptiesTheListsAndOnlyClearAllResetsTheNews) {
  for (bool all : {false, true}) {
    SCOPED_TRACE(all ? "ClearAllMessages" : "ClearTurnMessages");
    for (int32_t seat = 0; seat < kMessageSeats; ++seat)
      PostMessage1(GetPlayerMessageList(seat), 100 + seat, seat);
    PostMessage1(GetNewsList(), kNewsBattle, 1);
    GetNewsState().seed = 77;
    GetNewsState().headline = 1;
    all ? ClearAllMessages() : ClearTurnMessages();
    for (int32_t seat = 0; seat < kMessageSeats; ++seat)
      EXPECT_EQ(GetPlayerMessageList(seat)->head, nullptr) << seat;
    EXPECT_EQ(GetNewsList()->head, nullptr);
    EXPECT_EQ(GetNewsState().seed, all ? kNewsResetSeed : 77);
    EXPECT_EQ(GetNewsState().headline, all ? -1 : 1);
  }
}

// BuilderA and BuilderB do nothing. They exist as two distinct addresses, so FindMessageBuilder's
// result shows which row matched.
int32_t BuilderA(int32_t, MessageView*, int16_t, const int32_t*, int32_t, const char* const*,
                 int32_t) {
  return 0;
}
int32_t BuilderB(int32_t, MessageView*, int16_t, const int32_t*, int32_t, const char* const*,
                 int32_t) {
  return 0;
}

// The table holds 10 rows after the first three registrations and grows to 20 when the eleventh is
// added, 12 rows in all. A lookup takes the first row in registration order whose inclusive range
// holds the id. That is why 5100 maps to A and 5101 to B, and why the later row for 5000 never
// wins. 108 is matched by the ninth single-id row (100 + 8). Ids in no range, such as 40001, 4999
// and 12, fall back to DefaultMessageBuilder.
TEST_F(MessageListsTest, TheBuilderTableGrowsByTenAndTheFirstMatchingRangeWins) {
  RegisterMessageBuilder(BuilderA, 5000, 5100);
  RegisterMessageBuilder(BuilderB, 5101, 5200);
  RegisterMessageBuilder(BuilderB, 39000, 40000);
  EXPECT_EQ(MessageBuilderCapacity(), 10);
  for (int32_t i = 0; i < 9; ++i) RegisterMessageBuilder(BuilderB, 100 + i, 100 + i);
  EXPECT_EQ(MessageBuilderCount(), 12);
  EXPECT_EQ(MessageBuilderCapacity(), 20);
  RegisterMessageBuilder(BuilderB, 5000, 5000);  // shadowed by the first row
  const struct {
    int32_t id;
    MessageViewBuilder want;
  } cases[] = {{40000, BuilderB}, {39000, BuilderB}, {40001, DefaultMessageBuilder},
               {5100, BuilderA},  {5101, BuilderB},  {5000, BuilderA},
               {4999, DefaultMessageBuilder}, {108, BuilderB}, {12, DefaultMessageBuilder}};
  for (const auto& c : cases) EXPECT_EQ(FindMessageBuilder(c.id), c.want) << c.id;
}

// A read must replace all existing state, including seat 5's message. Writing again must give the
// same bytes as the first write, so every written field, news state included, survives the round
// trip.
TEST_F(MessageListsTest, TheChunkBodyIsByteExactAndReadsBack) {
  FillGoldenState();
  const std::vector<uint8_t> body = SavedChunk(WriteMessageLists);
  ASSERT_EQ(Hex(body), Hex(Bytes(GoldenHex())));

  ClearAllMessages();
  PostMessage0(GetPlayerMessageList(5), 1);  // replaced by the read
  ASSERT_EQ(Read(body), int32_t(body.size()));
  EXPECT_EQ(Contents(GetPlayerMessageList(0)), (std::vector<Seen>{{5001, {7}, {"Ab", ""}}}));
  EXPECT_TRUE(Contents(GetPlayerMessageList(1)).empty());
  EXPECT_EQ(Contents(GetPlayerMessageList(2)), (std::vector<Seen>{{3, {}, {}}}));
  for (int32_t seat = 3; seat < kMessageSeats; ++seat)
    EXPECT_TRUE(Contents(GetPlayerMessageList(seat)).empty()) << seat;
  EXPECT_EQ(Contents(GetNewsList()), (std::vector<Seen>{{kNewsSiteNamed, {2}, {}}}));
  EXPECT_EQ(Hex(SavedChunk(WriteMessageLists)), Hex(body));
}

// Each case pairs the stored headline bytes with the headline expected after reading. Every other
// byte comes from the golden body, so the read must still consume the whole body.
TEST_F(MessageListsTest, AHeadlineOutOfRangeIsReadAsNoneOrZero) {
  Seats(3);
  const struct {
    const char* saved;
    int16_t read;
  } cases[] = {{"0700", 0}, {"0300", 3}, {"ffff", -1}, {"fcff", -1}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> body = Bytes(GoldenHex(c.saved));
    ASSERT_EQ(Read(body), int32_t(body.size())) << c.saved;
    EXPECT_EQ(GetNewsState().headline, c.read) << c.saved;
  }
}

// Reading v1 after v5 empties seat 0 and resets the seed and headline. A body without a news part
// therefore resets the news state instead of keeping what was there before.
TEST_F(MessageListsTest, OlderVersionsReadWithoutTextsOrWithoutNews) {
  Seats(2);
  // Version 5: records without a text part, then the news part.
  const std::vector<uint8_t> v5 = Bytes("0500"
                                        "0100" "0a000000" "0200" "01000000" "02000000"
                                        "0000"
                                        "0100" "04870100" "0100" "03000000" +
                                        Repeat("ffffffff", 31) + "2a00" "0100" +
                                        Repeat("ffffffff00000000", 10));
  ASSERT_EQ(Read(v5), int32_t(v5.size()));
  EXPECT_EQ(Contents(GetPlayerMessageList(0)), (std::vector<Seen>{{10, {1, 2}, {}}}));
  EXPECT_EQ(Contents(GetNewsList()), (std::vector<Seen>{{kNewsSiteNamed, {3}, {}}}));
  EXPECT_EQ(GetNewsState().seed, 0x2a);
  EXPECT_EQ(GetNewsState().headline, 1);

  // Version 1: the seat lists only; the news state stays reset.
  const std::vector<uint8_t> v1 = Bytes("0100" "0000" "0100" "0b000000" "0000");
  ASSERT_EQ(Read(v1), int32_t(v1.size()));
  EXPECT_TRUE(Contents(GetPlayerMessageList(0)).empty());
  EXPECT_EQ(Contents(GetPlayerMessageList(1)), (std::vector<Seen>{{11, {}, {}}}));
  EXPECT_EQ(GetNewsState().seed, kNewsResetSeed);
  EXPECT_EQ(GetNewsState().headline, -1);
}

// A message is posted before each case, so each refusal is shown to clear the seat list on its
// own. Every case must return -1 and leave both the seat list and the news list empty.
TEST_F(MessageListsTest, MalformedBodiesAreRefusedAndLeaveNothingBehind) {
  Seats(1);
  const char* cases[] = {
      "0600" "0100" "01000000" "ffff",                         // negative integer count
      "0600" "0100" "01000000" "0000" "feff",                  // negative text count
      "0600" "0200" "01000000" "0000" "0000",                  // a second record missing
      "0600" "0100" "01000000" "0100",                         // integers missing
      "0600" "0100" "01000000" "0000" "0100" "0500" "4142",    // text past the body
      "0600" "0100" "01000000" "0000" "ff7f",                  // a text count past the body
      "06",                                                    // no whole version
  };
  for (const char* hex : cases) {
    PostMessage0(GetPlayerMessageList(0), 1);
    EXPECT_EQ(Read(Bytes(hex)), -1) << hex;
    EXPECT_EQ(GetPlayerMessageList(0)->head, nullptr) << hex;
    EXPECT_EQ(GetNewsList()->head, nullptr) << hex;
  }
  // Every cut of a good body is refused.
  FillGoldenState();
  const std::vector<uint8_t> body = Bytes(GoldenHex());
  // n runs from 0 to size - 1: every proper prefix, including the empty one, but never the whole
  // body.
  for (size_t n = 0; n < body.size(); ++n)
    EXPECT_EQ(Read(std::vector<uint8_t>(body.begin(), body.begin() + long(n))), -1) << n;
}

// A stored text is saved with a 16-bit length: one of exactly the longest length goes whole,
// one a byte longer is cut to that length, and either reads back.
TEST_F(MessageListsTest, ATextOfTheLongestLengthIsKeptAndOneByteMoreIsCut) {
  Seats(1);
  const std::string longest(0xFFFF, 'a'), longer(0x10000, 'b');
  const char* texts[] = {longest.c_str(), longer.c_str()};
  // A null integer array with a count of zero is accepted.
  PostMessageArgs(GetPlayerMessageList(0), 5001, nullptr, 0, texts, 2);
  const std::vector<uint8_t> body = SavedChunk(WriteMessageLists);
  ClearAllMessages();
  ASSERT_EQ(Read(body), int32_t(body.size()));
  const std::vector<Seen> back = Contents(GetPlayerMessageList(0));
  ASSERT_EQ(back.size(), 1u);
  ASSERT_EQ(back[0].texts.size(), 2u);
  EXPECT_EQ(back[0].texts[0], longest);
  EXPECT_EQ(back[0].texts[1], std::string(0xFFFF, 'b'));
}

// Four seeds of 200 rounds each overwrite random bytes of the golden body. The eight padding bytes
// past the limit mean a reader that overran would find data rather than end of file, so the n <=
// limit check catches any consumption beyond the limit.
TEST_F(MessageListsTest, RandomDamageNeverReadsPastTheBody) {
  FillGoldenState();
  const std::vector<uint8_t> golden = Bytes(GoldenHex());
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 200; ++round) {
      std::vector<uint8_t> body = golden;
      // rng() % 4 lies in 0..3, giving 1 to 4 overwrites per round; a position may be hit more
      // than once.
      const int flips = 1 + int(rng() % 4);
      for (int i = 0; i < flips; ++i) body[rng() % body.size()] = uint8_t(rng());
      // The reader is given a little less than the bytes that follow.
      body.resize(body.size() + 8, 0x7f);
      const int32_t limit = int32_t(body.size()) - 8;
      const int32_t n = LoadedChunk(body, [&](int32_t fd) { return ReadMessageListsWithin(fd, limit); });
      EXPECT_TRUE(n == -1 || (n >= 0 && n <= limit)) << seed << " " << round << " " << n;
    }
  }
}

// ---- The news state ----

class NewsStateTest : public MessageListsTest {
 protected:
  // Each row gives one seat's four terms. The column order matches categories 0 to 3: in the
  // second case below, seat 0 leads categories 0 and 2 and seat 1 leads category 1.
  static void Scores(const std::vector<std::vector<int32_t>>& perSeat) {
    Seats(int32_t(perSeat.size()));
    ClearPlayerEconomies();
    for (size_t seat = 0; seat < perSeat.size(); ++seat) {
      PlayerEconomy* e = GetPlayerEconomy(int32_t(seat));
      e->colonyTerm = perSeat[seat][0];
      e->exploredLand = perSeat[seat][1];
      e->combatTerm = perSeat[seat][2];
      e->diplomacyTerm = perSeat[seat][3];
    }
  }
};

// The turn is set to 10 and every starting leader began at turn 4. A changed category must
// therefore record turns 10, and its previous entry must hold the old seat with 6 turns (10 - 4).
// A want of -2 means the result depends on the draw; unchanged categories are not checked beyond
// their seat.
TEST_F(NewsStateTest, CategoryLeadersTable) {
  struct Case {
    const char* name;
    std::vector<std::vector<int32_t>> scores;
    std::vector<int32_t> leadersBefore;  // categories 0..3, with their starting turn 4
    int32_t want;
    std::vector<int32_t> leadersAfter;
    int32_t draw;  // the RandomRange bound drawn, 0 for none
  };
  const Case cases[] = {
      {"a tie goes to the lower seat", {{5, 0, 0, 0}, {5, 0, 0, 0}}, {-1, -1, -1, -1}, 0,
       {0, -1, -1, -1}, 0},
      {"the last changed category", {{1, 0, 3, 0}, {0, 2, 0, 0}}, {-1, -1, -1, -1}, 2,
       {0, 1, 0, -1}, 0},
      {"a best of 0 keeps the leader", {{0, 0, 0, 0}, {0, 0, 0, 0}}, {1, -1, -1, -1}, 0,
       {1, -1, -1, -1}, 1},
      {"no change draws among the led", {{0, 9, 0, 9}, {0, 0, 0, 0}}, {-1, 0, -1, 0}, -2,
       {-1, 0, -1, 0}, 2},
      {"nobody leads: no draw", {{0, 0, 0, 0}}, {-1, -1, -1, -1}, -1, {-1, -1, -1, -1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scores(c.scores);
    SetTurnNumber(10);
    NewsState& news = GetNewsState();
    NewsStateReset(&news);
    for (int32_t i = 0; i < kNewsCategories; ++i) news.current[i] = {c.leadersBefore[size_t(i)], 4};
    SeedRandom(&gMainRandom, 1234);
    RandomState expected = gMainRandom;
    int32_t want = c.want;
    // The expected random state advances only when a draw is listed. The w0/w1 comparisons
    // therefore prove that exactly that one RandomRange call was made, or none at all.
    if (c.draw) {
      const uint32_t r = RandomRange(&expected, uint32_t(c.draw));
      if (want == -2) want = r == 0 ? 1 : 3;  // the r-th of the led categories 1 and 3
    }
    EXPECT_EQ(UpdateCategoryLeaders(&news), want);
    EXPECT_EQ(gMainRandom.w0, expected.w0);
    EXPECT_EQ(gMainRandom.w1, expected.w1);
    for (int32_t i = 0; i < kNewsCategories; ++i) {
      EXPECT_EQ(news.current[i].seat, c.leadersAfter[size_t(i)]) << i;
      if (news.current[i].seat != c.leadersBefore[size_t(i)]) {
        EXPECT_EQ(news.current[i].turns, 10) << i;
        EXPECT_EQ(news.previous[i].seat, c.leadersBefore[size_t(i)]) << i;
        EXPECT_EQ(news.previous[i].turns, 6) << i;
      }
    }
  }
}

// Sites 0 and 1 share type 4, and lastSite[4] ends as 1, the later of the two. Site 2's type falls
// outside the table, sites 3 and -1 lie outside the count of 3, and the battle item has no effect
// on lastSite. The snapshot also empties the news list.
TEST_F(NewsStateTest, TheSnapshotNotesNamedSitesAndTheUpdateDrawsTheSeed) {
  ClearSiteTable();
  SiteTable& sites = GetSiteTable();
  sites.count = 3;
  sites.sites[0].type = 4;
  sites.sites[1].type = 4;
  sites.sites[2].type = 31;  // outside the last-site table
  NewsState& news = GetNewsState();
  for (int32_t site : {0, 1, 2, 3, -1}) PostMessage1(&news.news, kNewsSiteNamed, site);
  PostMessage1(&news.news, kNewsBattle, 0);
  NewsSnapshot(&news, 1);
  EXPECT_EQ(news.news.head, nullptr);
  for (int32_t type = 0; type < kNewsSiteTypes; ++type)
    EXPECT_EQ(news.lastSite[type], type == 4 ? 1 : -1) << type;

  // With one seat scoring nothing, UpdateNewsState leaves the headline at -1. It takes one
  // NextRandom and keeps its low 16 bits as the seed.
  Scores({{0, 0, 0, 0}});
  SeedRandom(&gMainRandom, 99);
  RandomState expected = gMainRandom;
  const uint32_t next = NextRandom(&expected);
  UpdateNewsState();
  EXPECT_EQ(news.seed, uint16_t(next & 0xFFFF));
  EXPECT_EQ(news.headline, -1);
  EXPECT_EQ(gMainRandom.w0, expected.w0);

  // ClearAllMessages restores the seed and clears every lastSite entry that the snapshot set.
  ClearAllMessages();
  EXPECT_EQ(news.seed, 10013);
  for (int32_t type = 0; type < kNewsSiteTypes; ++type) EXPECT_EQ(news.lastSite[type], -1);
}

}  // namespace
