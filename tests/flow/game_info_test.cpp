// The game description record against hand-written bytes: the settings block at offset 53,
// the seats at 113 + 58 i, and the seat's mapping to the model's player record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "flow/game_info.h"

namespace {

// A seat written byte by byte as the record holds it.
std::vector<uint8_t> SeatBytes() {
  std::vector<uint8_t> b(kPlayerSeatSize, 0);
  std::memcpy(b.data(), "Governor Ashby", 14);
  const uint8_t rest[] = {
      0x78, 0x56, 0x34, 0x12,  // 31 password
      4,                       // 35 player id
      2,                       // 36 turn status
      3,                       // 37 nation
      3,                       // 38 type
      10, 5, 0xfe, 40,         // 39 modifiers (the third -2)
      1, 2, 3, 4, 5, 6, 7, 8,  // 43 abilities
      0xff, 0xff,              // 51 zoom -1
      0x34, 0x12,              // 53 centre x 0x1234
      0x00, 0x80,              // 55 centre y -32768
      2};                      // 57 independence
  std::memcpy(b.data() + 31, rest, sizeof rest);
  return b;
}

PlayerSeat ExpectedSeat() {
  PlayerSeat s{};
  std::strcpy(s.name, "Governor Ashby");
  s.password = 0x12345678;
  s.playerId = 4;
  s.turnStatus = 2;
  s.nation = 3;
  s.type = 3;
  s.colonyModifier = 10;
  s.explorationModifier = 5;
  s.combatModifier = -2;
  s.diplomacyModifier = 40;
  for (int i = 0; i < kSeatAbilities; ++i) s.abilities[i] = uint8_t(i + 1);
  s.mapZoom = -1;
  s.centreX = 0x1234;
  s.centreY = -32768;
  s.independence = 2;
  return s;
}

// The settings block byte by byte.
std::vector<uint8_t> SettingsBytes() {
  return {2,    4,    0,    0,                        // humans, computers, spare
          0x2c, 0x01, 0,    0,                        // turn limit 300
          0xff, 0x7f, 0,    0,                        // winning score 32767
          50,   0,    0,    0,    2,    0,    0,    0,  // tribes, disposition
          100,  0,    0,    0,    20,   0,    0,    0,  // land, water seeds
          2,    0,    1,    0,    2,    0,    4,    0,  // resources, timer, movement, difficulty
          4,    0,    0,    0,    0,    1,    0,    0,  // game type 4, world size 256
          5,    0,    0,    0,    0xe7, 0x03, 0,    0,  // scenario 5, seed 999
          1,    0,    0,    0};                         // flags, reserved
}

TEST(GameInfoRecord, SeatBytesUnpackToTheirFieldsAndPackBack) {
  const std::vector<uint8_t> bytes = SeatBytes();
  PlayerSeat seat{};
  UnpackPlayerSeat(bytes.data(), &seat);
  const PlayerSeat want = ExpectedSeat();
  EXPECT_STREQ(seat.name, want.name);
  EXPECT_EQ(seat.password, want.password);
  EXPECT_EQ(seat.playerId, 4);
  EXPECT_EQ(seat.turnStatus, 2);
  EXPECT_EQ(seat.nation, 3);
  EXPECT_EQ(seat.type, 3);
  EXPECT_EQ(seat.combatModifier, -2);
  EXPECT_EQ(seat.diplomacyModifier, 40);
  EXPECT_EQ(std::memcmp(seat.abilities, want.abilities, kSeatAbilities), 0);
  EXPECT_EQ(seat.mapZoom, -1);
  EXPECT_EQ(seat.centreX, 0x1234);
  EXPECT_EQ(seat.centreY, -32768);
  EXPECT_EQ(seat.independence, 2);
  uint8_t out[kPlayerSeatSize];
  PackPlayerSeat(want, out);
  EXPECT_EQ(std::vector<uint8_t>(out, out + kPlayerSeatSize), bytes);
}

TEST(GameInfoRecord, SettingsAndSeatsLieAtTheirRecordOffsets) {
  GameInfo info{};
  std::strcpy(info.name, "Open Seas");
  info.owner = -1;
  info.gameId = 0xdeadbeef;
  info.turn = 7;
  info.crc = 0x01020304;
  info.phase = 2;
  info.version = 110;
  UnpackGameSettings(SettingsBytes().data(), &info.settings);
  info.seatCount = 7;
  info.seats[6] = ExpectedSeat();
  info.seats[0].playerId = 0;
  uint8_t out[kGameInfoSize];
  PackGameInfo(info, out);
  EXPECT_STREQ(reinterpret_cast<const char*>(out), "Open Seas");
  const uint8_t head[] = {0xff, 0xff, 0xff, 0xff, 0xef, 0xbe, 0xad, 0xde, 7, 0, 0, 0,
                          4,    3,    2,    1,    2,    0,    110,  0,    0, 0};
  EXPECT_EQ(std::memcmp(out + 31, head, sizeof head), 0);
  const std::vector<uint8_t> settings = SettingsBytes();
  EXPECT_EQ(std::vector<uint8_t>(out + 53, out + 109), settings);
  EXPECT_EQ(out[53], 2);  // human count
  EXPECT_EQ(out[89], 4);  // game type
  EXPECT_EQ(out[109], 7);
  EXPECT_EQ(std::vector<uint8_t>(out + 113 + 58 * 6, out + kGameInfoSize), SeatBytes());

  GameInfo back{};
  UnpackGameInfo(out, &back);
  uint8_t again[kGameInfoSize];
  PackGameInfo(back, again);
  EXPECT_EQ(std::memcmp(out, again, kGameInfoSize), 0);
  EXPECT_EQ(back.settings.worldSize, 256);
  EXPECT_EQ(back.settings.flags, 1);
}

// Names that fill their fields come back terminated within them.
TEST(GameInfoRecord, UnterminatedNamesAreCutInsideTheirFields) {
  uint8_t bytes[kGameInfoSize];
  std::memset(bytes, 'A', sizeof bytes);
  GameInfo info{};
  UnpackGameInfo(bytes, &info);
  EXPECT_EQ(std::strlen(info.name), size_t(kGameInfoNameSize - 1));
  for (const PlayerSeat& seat : info.seats) EXPECT_EQ(std::strlen(seat.name), size_t(kSeatNameSize - 1));
}

TEST(GameInfoRecord, SeatMapsToThePlayerRecordAndBack) {
  PlayerSeat seat = ExpectedSeat();
  PlayerRecord record{};
  std::memset(&record, 0x55, sizeof record);
  SeatToPlayerRecord(seat, &record);
  EXPECT_STREQ(record.name, "Governor Ashby");
  EXPECT_EQ(record.seatValue, 0x12345678);
  EXPECT_EQ(record.id, 4);
  EXPECT_EQ(record.turnStatus, 2);
  EXPECT_EQ(record.nation, 3);
  EXPECT_EQ(record.type, 3);
  EXPECT_EQ(record.combatModifier, -2);
  EXPECT_EQ(record.abilities[7], 8);
  EXPECT_EQ(record.mapZoom, -1);  // sign-extended
  EXPECT_EQ(record.viewX, 0x1234);
  EXPECT_EQ(record.viewY, -32768);
  EXPECT_EQ(record.independence, 2);  // the high byte 0

  record.mapZoom = 0x12348001;
  record.independence = 0x0301;
  PlayerSeat built{};
  PlayerRecordToSeat(record, &built);
  EXPECT_EQ(uint16_t(built.mapZoom), 0x8001);  // the low 16 bits
  EXPECT_EQ(built.independence, 1);
  EXPECT_EQ(built.password, 0x12345678);
  EXPECT_EQ(built.playerId, 4);
  EXPECT_STREQ(built.name, "Governor Ashby");
}

}  // namespace
