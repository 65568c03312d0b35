// The save stream's primitives and composite records, written to plain files in a scratch
// directory and read back byte for byte.
#include "model/save_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/handle_file.h"
#include "flow/scenario_chunk.h"
#include "flow/scenario_record.h"
#include "model/trade_offers.h"
#include "rules/battle_records.h"
#include "rules/map_sites.h"
#include "rules/routes.h"
#include "rules/shipments.h"
#include "rules/table_chunks.h"
#include "tests/support/harness.h"

namespace {
using Bytes = std::vector<uint8_t>;

// Fixture that writes and reads plain files so that exact byte layouts can be checked.
class SaveStreamTest : public ScratchDirTest {
 protected:
  // Runs the writer on a fresh plain file and gives back its bytes and the writer's count.
  Bytes Saved(const std::function<int32_t(int32_t)>& writer, int32_t* count = nullptr) {
    const int fd = FileOpen("out.bin", kFileWrite);
    EXPECT_GE(fd, 0);
    // The writer's returned count is kept so tests can compare it with the real file size.
    const int32_t n = writer(fd);
    EXPECT_EQ(FileClose(fd), 0);
    if (count) *count = n;
    // The file is read back only after FileClose, so everything the writer put out is in it.
    std::ifstream in("out.bin", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // Puts the bytes into a file and runs the reader over it.
  int32_t Loaded(const Bytes& bytes, const std::function<int32_t(int32_t)>& reader) {
    // The temporary ofstream closes at the end of the statement, which happens before FileOpen
    // reads the file.
    std::ofstream("in.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const int fd = FileOpen("in.bin", kFileRead);
    EXPECT_GE(fd, 0);
    const int32_t n = reader(fd);
    FileClose(fd);
    return n;
  }
};

struct PrimitiveCase {
  const char* name;
  std::function<int32_t(int32_t)> save;
  Bytes bytes;
};

TEST_F(SaveStreamTest, PrimitivesWriteBigEndianBytes) {
  // Every width is written most significant byte first. For example, -2 as S16 gives ff fe.
  const PrimitiveCase cases[] = {
      {"U8", [](int32_t h) { return SaveU8(h, 0xab); }, {0xab}},
      {"S8", [](int32_t h) { return SaveS8(h, -2); }, {0xfe}},
      {"U16", [](int32_t h) { return SaveU16(h, 0x1234); }, {0x12, 0x34}},
      {"S16", [](int32_t h) { return SaveS16(h, -2); }, {0xff, 0xfe}},
      {"U32", [](int32_t h) { return SaveU32(h, 0x12345678u); }, {0x12, 0x34, 0x56, 0x78}},
      {"S32", [](int32_t h) { return SaveS32(h, -2); }, {0xff, 0xff, 0xff, 0xfe}},
      {"I16Pair", [](int32_t h) { return SaveI16Pair(h, (5 << 16) | 7); }, {0, 7, 0, 5}},
      {"I32Pair",
       [](int32_t h) {
         const int32_t pair[2] = {1, -1};
         return SaveI32Pair(h, pair);
       },
       {0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff}},
      {"null string", [](int32_t h) { return SaveString(h, nullptr); }, {0, 0, 0, 0}},
      {"string", [](int32_t h) { return SaveString(h, "ab"); }, {0, 0, 0, 2, 'a', 'b'}},
  };
  for (const PrimitiveCase& c : cases) {
    int32_t count = 0;
    EXPECT_EQ(Saved(c.save, &count), c.bytes) << c.name;
    EXPECT_EQ(count, int32_t(c.bytes.size())) << c.name;
    // Counting mode returns the same size without writing anything.
    EXPECT_EQ(c.save(kCountOnly), int32_t(c.bytes.size())) << c.name;
  }
}

TEST_F(SaveStreamTest, LoadsGiveBackWhatWasSaved) {
  const Bytes bytes = Saved([](int32_t h) {
    // The sizes add up to 13 bytes: 1 + 2 + 2 + 4 + 4. The pair 0x8001fffe sets the top bit of
    // both halves, so a lost sign bit would show.
    return SaveS8(h, -5) + SaveS16(h, -300) + SaveU16(h, 0xfedc) + SaveS32(h, -70000) +
           SaveI16Pair(h, int32_t(0x8001fffe));
  });
  int8_t s8 = 0;
  int16_t s16 = 0;
  uint16_t u16 = 0;
  int32_t s32 = 0, pair = 0;
  EXPECT_EQ(Loaded(bytes, [&](int32_t h) {
              return LoadS8(h, &s8) + LoadS16(h, &s16) + LoadU16(h, &u16) + LoadS32(h, &s32) +
                     LoadI16Pair(h, &pair);
            }),
            13);
  EXPECT_EQ(s8, -5);
  EXPECT_EQ(s16, -300);
  EXPECT_EQ(u16, 0xfedc);
  EXPECT_EQ(s32, -70000);
  EXPECT_EQ(uint32_t(pair), 0x8001fffeu);
}

TEST_F(SaveStreamTest, LongTextsAreCutTo999Characters) {
  const std::string text(1200, 'x');
  int32_t count = 0;
  const Bytes bytes = Saved([&](int32_t h) { return SaveString(h, text.c_str()); }, &count);
  // 1200 characters are cut to 999. The length is written as 0x000003e7 and the total is 4 + 999 =
  // 1003.
  ASSERT_EQ(bytes.size(), 4u + 999u);
  EXPECT_EQ(count, 1003);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0x03, 0xe7}));
  // 1,000 characters still fit whole.
  const std::string full(1000, 'y');
  EXPECT_EQ(Saved([&](int32_t h) { return SaveString(h, full.c_str()); }).size(), 1004u);
}

TEST_F(SaveStreamTest, TextLoadingTakesTheCapacityAndRefusesBadLengths) {
  // A text longer than the buffer keeps what fits and reads past the rest.
  const Bytes longer = Saved([](int32_t h) { return SaveString(h, "abcdefgh") + SaveU8(h, 0x5a); });
  char small[4] = "zzz";
  uint8_t after = 0;
  bool bad = false;
  EXPECT_EQ(Loaded(longer, [&](int32_t h) {
              return LoadStringInto(h, small, sizeof small, &bad) + LoadU8(h, &after);
            }),
            13);
  // The 4-byte buffer keeps three characters plus a terminator. The other five characters are
  // skipped, so the next U8 reads 0x5a and the length is not flagged as bad.
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(after, 0x5a);
  EXPECT_FALSE(bad);

  struct Case {
    const char* name;
    Bytes bytes;
  };
  // These lengths must be refused: a negative one, 1001 (one more than the 1000 that load), and a
  // huge one with no payload after it.
  const Case refused[] = {{"negative", {0xff, 0xff, 0xff, 0xff, 'a'}},
                          {"1001", {0, 0, 0x03, 0xe9, 'a'}},
                          {"huge", {0x7f, 0xff, 0xff, 0xff}}};
  for (const Case& c : refused) {
    char buffer[8] = "old";
    bad = false;
    // Only the 4 length bytes are consumed. The bad flag is set and the old buffer contents are
    // cleared to an empty string.
    EXPECT_EQ(Loaded(c.bytes, [&](int32_t h) { return LoadStringInto(h, buffer, 8, &bad); }), 4)
        << c.name;
    EXPECT_TRUE(bad) << c.name;
    EXPECT_STREQ(buffer, "") << c.name;
    std::string text = "old";
    bad = false;
    // The allocating loader behaves the same way: it consumes 4 bytes, sets the flag and leaves an
    // empty text.
    EXPECT_EQ(Loaded(c.bytes, [&](int32_t h) { return LoadStringAlloc(h, &text, &bad); }), 4)
        << c.name;
    EXPECT_TRUE(bad) << c.name;
    EXPECT_EQ(text, "") << c.name;
  }
}

TEST_F(SaveStreamTest, CountingModeGivesTheRecordSizes) {
  uint8_t battle[kBattleRecordSize] = {};
  uint8_t offer[kTradeOfferSize] = {};
  uint8_t shipment[kShipmentSize] = {};
  RouteRecord route{};
  SiteRecord site{};
  // These are the fixed stream sizes of each record.
  EXPECT_EQ(SaveBattle(kCountOnly, battle), 813);
  EXPECT_EQ(LoadBattle(kCountOnly, battle), 813);
  EXPECT_EQ(SaveTradeOffer(kCountOnly, offer), 93);
  EXPECT_EQ(SaveShipment(kCountOnly, shipment), 33);
  EXPECT_EQ(SaveRoute(kCountOnly, route), 212);
  EXPECT_EQ(SaveSite(kCountOnly, site), 140);
  EXPECT_EQ(SaveSites(kCountOnly, GetSiteTable()), 4 + 400 * 140);
  // Player economy is 8 bytes plus seven equal blocks: 8 + 7 * 115 = 813.
  EXPECT_EQ(SavePlayerEconomy(kCountOnly), 8 + 7 * (20 + 4 + 8 * 6 + 7 * 5 + 8));
}

// Each record filled with a byte pattern goes out and back unchanged, and out again the same.
TEST_F(SaveStreamTest, RecordsRoundTripByteForByte) {
  // A fixed seed makes the byte pattern the same on every run.
  std::mt19937 rng(15);
  auto fill = [&](uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) p[i] = uint8_t(rng());
  };
  uint8_t battle[kBattleRecordSize], offer[kTradeOfferSize], shipment[kShipmentSize];
  fill(battle, sizeof battle);
  fill(offer, sizeof offer);
  fill(shipment, sizeof shipment);
  RouteRecord route{};
  fill(&route.points[0][0], sizeof route.points);
  // 100 points is the most that ValidRoute accepts.
  route.count = 100;
  route.kind = 1;
  route.key = 0x01000007;
  route.target = -1;
  route.goalX = 9;
  route.goalY = 250;
  ScenarioRecord& scenario = GetScenarioRecord();
  scenario.blocks[1].language = 1;
  std::strcpy(scenario.blocks[1].name, "Twenty-nine characters long..");
  scenario.blocks[1].texts[2] = "A text that travels";
  uint8_t gameBytes[kGameInfoSize], shipBytes[kScenarioShipSize];
  fill(gameBytes, sizeof gameBytes);
  // Random bytes are unpacked into the game info and each native ship, so every field carries an
  // arbitrary pattern through the round trip.
  UnpackGameInfo(gameBytes, &scenario.game);
  for (ScenarioShip& ship : scenario.native) {
    fill(shipBytes, sizeof shipBytes);
    UnpackScenarioShip(shipBytes, &ship);
  }
  scenario.independence[5] = -3;
  scenario.nativeCount = 10;

  auto save = [&](int32_t h) {
    return SaveBattle(h, battle) + SaveTradeOffer(h, offer) + SaveShipment(h, shipment) +
           SaveRoute(h, route) + SaveScenarioRecord(h, scenario);
  };
  int32_t count = 0;
  const Bytes first = Saved(save, &count);
  EXPECT_EQ(count, int32_t(first.size()));
  // The counting pass must agree with the bytes actually written.
  EXPECT_EQ(save(kCountOnly), count);

  uint8_t battle2[kBattleRecordSize] = {}, offer2[kTradeOfferSize] = {}, shipment2[kShipmentSize] = {};
  RouteRecord route2{};
  ScenarioRecord scenario2{};
  bool bad = false;
  EXPECT_EQ(Loaded(first, [&](int32_t h) {
              return LoadBattle(h, battle2) + LoadTradeOffer(h, offer2) +
                     LoadShipment(h, shipment2) + LoadRoute(h, &route2) +
                     LoadScenarioRecord(h, &scenario2, &bad);
            }),
            count);
  EXPECT_FALSE(bad);
  EXPECT_EQ(std::memcmp(battle, battle2, sizeof battle), 0);
  EXPECT_EQ(std::memcmp(offer, offer2, sizeof offer), 0);
  EXPECT_EQ(std::memcmp(shipment, shipment2, sizeof shipment), 0);
  EXPECT_EQ(std::memcmp(route.points, route2.points, sizeof route.points), 0);
  EXPECT_EQ(route2.key, route.key);
  EXPECT_EQ(route2.target, -1);
  EXPECT_EQ(route2.goalY, 250);
  EXPECT_STREQ(scenario2.blocks[1].name, "Twenty-nine characters long..");
  EXPECT_EQ(scenario2.blocks[1].texts[2], "A text that travels");
  EXPECT_EQ(scenario2.independence[5], -3);

  const Bytes second = Saved([&](int32_t h) {
    return SaveBattle(h, battle2) + SaveTradeOffer(h, offer2) + SaveShipment(h, shipment2) +
           SaveRoute(h, route2) + SaveScenarioRecord(h, scenario2);
  });
  // Saving the loaded copies must reproduce the first file exactly, which shows loading loses
  // nothing that saving puts out.
  EXPECT_EQ(second, first);
}

TEST_F(SaveStreamTest, BattleFieldsLandAtTheirStreamPlaces) {
  uint8_t battle[kBattleRecordSize] = {};
  battle[0] = 1;                  // state, little-endian in memory
  battle[kBattleDefenderOffset] = 0x22;
  battle[517] = 0x44;             // second side's first army unit id
  // Only three bytes are set. The state, little-endian in memory, lands as big-endian 0 0 0 1. The
  // defender 0x22 and the army id 0x44 come out as the low, last bytes of their 4-byte ids, at 236
  // and 263.
  const Bytes bytes = Saved([&](int32_t h) { return SaveBattle(h, battle); });
  ASSERT_EQ(bytes.size(), 813u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0, 0, 0, 1}));
  // Header 11, first side 121, then the second side's thing id after its first 101 bytes.
  EXPECT_EQ(bytes[11 + 121 + 101 + 3], 0x22);
  // The armies interleave after both sides: entry 0 of the first side, then of the second.
  EXPECT_EQ(bytes[11 + 242 + 7 + 3], 0x44);
}

TEST(SaveStreamHelpers, AbsAndSign) {
  EXPECT_EQ(AbsInt(-7), 7);
  EXPECT_EQ(AbsInt(7), 7);
  EXPECT_EQ(SignOf(-1), -1);
  // Zero counts as positive.
  EXPECT_EQ(SignOf(0), 1);
}

TEST(SaveStreamHelpers, PadNameZeroFillsBehindTheText) {
  char name[8];
  std::memset(name, 'q', sizeof name);
  std::memcpy(name, "abc", 4);
  // Every byte after the terminator, up to the given size, is set to zero.
  PadName(name, 8);
  EXPECT_EQ(std::memcmp(name, "abc\0\0\0\0\0", 8), 0);
}

TEST(SaveStreamHelpers, LoadedCountsAreBounded) {
  RouteRecord route{};
  route.count = 100;
  EXPECT_TRUE(ValidRoute(route));
  route.count = 101;
  EXPECT_FALSE(ValidRoute(route));
  SiteTable& sites = GetSiteTable();
  sites = SiteTable{};
  EXPECT_TRUE(ValidSites(sites));
  for (int32_t bad : {-1, 401}) {
    sites.count = bad;
    EXPECT_FALSE(ValidSites(sites)) << bad;
  }
  sites.count = 1;
  // Entry 7 is checked even though the table count is 1, so entries past the count are validated
  // too. A point count of 51 is refused, while 50 is allowed.
  sites.sites[7].count = 51;
  EXPECT_FALSE(ValidSites(sites));
  sites.sites[7].count = 50;
  // A name that fills its whole field with no terminator is refused.
  std::memset(sites.sites[7].name, 'a', kSiteNameSize);
  EXPECT_FALSE(ValidSites(sites));
}
}  // namespace
