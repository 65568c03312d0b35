/*
 * Tests for the seat table, its saved record bytes, each seat's feature slots, the per-seat advice
 * flag rows and the four seat commands. Each test starts from empty seats, economies and advice
 * flags, with setup screen 0. The command tests fill seats 0 to 6 first, then check two things:
 * what issuing a command changes at once, and what its handler changes in each phase.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/byte_order.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/model_text.h"
#include "model/players.h"

namespace {
// Builds a zeroed record, so every field not named here encodes as 0. The name is copied unchecked
// and must fit the record's name field.
PlayerRecord Record(int id, int nation = 0, int type = kPlayerHuman, const char* name = "Seat") {
  PlayerRecord r{};
  r.id = uint8_t(id);
  r.nation = uint8_t(nation);
  r.type = uint8_t(type);
  std::strcpy(r.name, name);
  return r;
}

class PlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayers();
    ClearPlayerEconomies();
    ClearAdviceFlags();
    SetCurrentSetupScreen(0);
  }
};

TEST_F(PlayersTest, RecordsRegisterInAnyOrder) {
  for (int id : {6, 2, 0, 5, 1, 4, 3}) {
    const PlayerRecord r = Record(id);
    EXPECT_EQ(RegisterPlayer(&r), id);
  }
  // Seven seats were registered; the count then checks that every id from 0 to 6 can be found.
  EXPECT_EQ(GetPlayerCount(), 7);
  for (int id = 0; id < 7; ++id) ASSERT_NE(FindPlayer(id), nullptr) << id;
  // A record for seat 6 again still registers; ids outside 0..6 never do.
  PlayerRecord again = Record(6, 2);
  // Registering an id again returns the id and overwrites the seat: its nation becomes 2.
  EXPECT_EQ(RegisterPlayer(&again), 6);
  EXPECT_EQ(FindPlayer(6)->nation, 2);
  for (int id : {7, 10, 255}) {
    const PlayerRecord r = Record(id);
    EXPECT_EQ(RegisterPlayer(&r), -1) << id;
  }
  EXPECT_EQ(RegisterPlayer(nullptr), -1);
}

TEST_F(PlayersTest, FindPlayerLooksOnlyAtRegisteredSlots) {
  const PlayerRecord r = Record(2);
  RegisterPlayer(&r);
  // The count follows the highest registered id, not the number of records: seat 2 alone gives 3,
  // while seats 0 and 1 stay free.
  EXPECT_EQ(GetPlayerCount(), 3);
  EXPECT_EQ(FindPlayer(0), nullptr);  // free slots hold id 255
  EXPECT_NE(FindPlayer(2), nullptr);
  EXPECT_EQ(FindPlayer(3), nullptr);
  EXPECT_EQ(FindPlayer(255), nullptr);
  EXPECT_EQ(PlayerNation(2), 0);
  EXPECT_EQ(PlayerNation(10), -1);
}

TEST_F(PlayersTest, NamesOfSeatsAndOfOwnersWithoutSeats) {
  const PlayerRecord r = Record(1, 0, kPlayerHuman, "Marta");
  RegisterPlayer(&r);
  EXPECT_STREQ(GetPlayerName(1), "Marta");
  // Owners 10 and 11 have no seat, but each has a name from the model's string table. An
  // unregistered seat such as 4 has no name and returns null.
  EXPECT_EQ(GetPlayerName(10), ModelString(MakeStringId("NNNM")));
  EXPECT_EQ(GetPlayerName(11), ModelString(MakeStringId("MCNM")));
  EXPECT_EQ(GetPlayerName(4), nullptr);
}

TEST_F(PlayersTest, RecordBytesRoundTripFieldByField) {
  PlayerRecord r = Record(3, 4, kPlayerComputer, "Sys.Helga");
  r.turnStatus = 3;
  r.seatValue = -2;
  r.colonyModifier = -5;
  r.diplomacyModifier = 40;
  r.abilities[7] = 9;
  r.mapZoom = 0x01020304;
  r.viewX = -300;
  r.viewY = 1200;
  r.independence = 2;
  uint8_t bytes[kPlayerRecordSize];
  EncodePlayerRecord(r, bytes);
  // Encoded layout as checked here: id at byte 0, name from byte 1, turn status at 36, type at 37,
  // nation at 38, colony modifier at 39. Ability 7 sits at 50, so the abilities start at byte 43.
  // The little-endian fields are zoom at 51, view x at 55 and independence at 59.
  EXPECT_EQ(bytes[0], 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 1)), "Sys.Helga");
  EXPECT_EQ(bytes[36], 3);
  EXPECT_EQ(bytes[37], kPlayerComputer);
  EXPECT_EQ(bytes[38], 4);
  EXPECT_EQ(int8_t(bytes[39]), -5);
  EXPECT_EQ(bytes[50], 9);
  EXPECT_EQ(GetLe32(bytes + 51), 0x01020304u);
  EXPECT_EQ(int16_t(GetLe16(bytes + 55)), -300);
  EXPECT_EQ(GetLe16(bytes + 59), 2);
  PlayerRecord back{};
  ASSERT_EQ(DecodePlayerRecord(bytes, kPlayerRecordSize, &back), 0);
  // A decode of full-size input returns 0 and restores every byte of the record. Input one byte
  // short returns 1.
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
  EXPECT_EQ(DecodePlayerRecord(bytes, kPlayerRecordSize - 1, &back), 1);
  // An unterminated name from a file is cut at its field.
  std::memset(bytes + 1, 'x', 31);
  ASSERT_EQ(DecodePlayerRecord(bytes, kPlayerRecordSize, &back), 0);
  // Bytes 1 to 31 are all 'x' with no terminator, and the decoded name stops after 30 characters.
  EXPECT_EQ(std::strlen(back.name), 30u);
}

TEST_F(PlayersTest, FeaturesGoIntoTheFirstEmptySlot) {
  PlayerEconomy* e = GetPlayerEconomy(2);
  for (int slot = 0; slot < 7; ++slot) e->featureKey[slot] = uint8_t(20 + slot);
  // Slots 0 to 6 already hold keys 20 to 26, so the new feature lands in slot 7 and keeps its
  // value 44.
  EXPECT_EQ(AddPlayerFeature(2, kFeatureNativeFederation, 44), 7);
  EXPECT_EQ(FindPlayerFeature(2, kFeatureNativeFederation), 7);
  EXPECT_EQ(e->featureValue[7], 44);
  EXPECT_EQ(AddPlayerFeature(2, kFeatureGoldHeld, 1), -1);
  EXPECT_EQ(FindPlayerFeature(2, kFeatureGoldHeld), -1);
  EXPECT_EQ(FindPlayerFeature(7, 20), -1);
  // A negative seat is refused with -1.
  EXPECT_EQ(AddPlayerFeature(-1, 1, 1), -1);
}

// A host that answers only the current seat and whether processing is under way.
class PlayingHost : public ModelHost {
 public:
  int32_t GetCurrentPlayer() override { return seat; }
  int32_t GetProcessState() override { return processing; }
  int32_t seat = -1;
  int32_t processing = 0;
};

// Advice flags are rows of 100 bytes, one row per seat. Flag n is bit n % 8 of byte n / 8 in the
// row: flag 523 is byte 65, bit 3 (0x08), and flag 10 is byte 1, bit 2 (0x04).
TEST_F(PlayersTest, AdviceFlagsUseTheLocalRow) {
  PlayingHost host;
  host.seat = 3;
  SetModelHost(&host);
  SetAdviceSeenLocal(10, 1);  // not on the map screen: row 0
  EXPECT_EQ(IsPlayerAdviceSeen(0, 10), 1);
  SetCurrentSetupScreen(kSetupScreenInGame);
  // On the in-game screen the local row is the current seat. During processing it falls back to
  // row 0.
  EXPECT_EQ(LocalAdviceRow(), 3);
  SetAdviceSeenLocal(523, 1);
  EXPECT_EQ(IsPlayerAdviceSeen(3, 523), 1);
  EXPECT_EQ(GetAdviceFlagBlock()[3 * 100 + 65], 0x08);
  EXPECT_EQ(IsAdviceSeen(523), 1);
  host.processing = 1;
  EXPECT_EQ(LocalAdviceRow(), 0);
  EXPECT_EQ(IsAdviceSeen(523), 0);
  SetAdviceSeen(3, 523, 0);
  EXPECT_EQ(IsPlayerAdviceSeen(3, 523), 0);
  // Out of range: nothing changes, reads as 0.
  SetAdviceSeen(7, 1, 1);
  SetAdviceSeen(1, 524, 1);
  SetAdviceSeen(1, -1, 1);
  EXPECT_EQ(IsPlayerAdviceSeen(1, 524), 0);
  EXPECT_EQ(IsPlayerAdviceSeen(-1, 1), 0);
  // Flags 0 to 523 and rows 0 to 6 are valid. The writes out of range leave the whole block
  // untouched apart from flag 10 of row 0.
  for (int i = 0; i < kAdviceBlockSize; ++i)
    EXPECT_EQ(GetAdviceFlagBlock()[i], i == 1 ? 0x04 : 0) << i;  // only flag 10 of row 0
  SetModelHost(nullptr);
}

class SeatCommandsTest : public PlayersTest {
 protected:
  void SetUp() override {
    PlayersTest::SetUp();
    CommandQueueInit();
    for (int id = 0; id < 7; ++id) {
      const PlayerRecord r = Record(id, 0, kPlayerHuman, "Old");
      RegisterPlayer(&r);
    }
  }
  void TearDown() override { CommandQueueShutdown(); }
  // Walks the queued records from the buffer start with NextCommand until it returns null, and
  // gives the first record of the wanted kind. An empty queue gives null at once.
  uint8_t* Find(uint8_t kind) {
    if (GetCommandQueueUsed() == 0) return nullptr;
    uint8_t* buffer;
    int32_t* used;
    GetCommandBuffer(&buffer, &used);
    for (uint8_t* r = buffer; r; r = NextCommand(r))
      if (CommandKindOf(r) == kind) return r;
    return nullptr;
  }
  // An 8-byte command record: a 4-byte header, then a little-endian 32-bit value at byte 4.
  static uint8_t* Record8(uint8_t (&r)[8], uint8_t kind, int player, int32_t value) {
    SetCommandHeader(r, kind, player);
    PutLe32(r + 4, uint32_t(value));
    return r;
  }
};

TEST_F(SeatCommandsTest, ControlTypeActsOnlyInPhaseTwo) {
  uint8_t r[8];
  // Issuing only queues an 8-byte record; the seat's type is not touched yet.
  EXPECT_EQ(IssueControlType(2, 0), kQueued);
  uint8_t* queued = Find(kCmdControlType);
  ASSERT_NE(queued, nullptr);
  EXPECT_EQ(GetCommandSize(queued), 8);
  EXPECT_EQ(FindPlayer(2)->type, kPlayerHuman);  // phase 1 ran: nothing changed
  RunCommandHandler(kPhaseTurnUpdate, queued);
  EXPECT_EQ(FindPlayer(2)->type, kPlayerOut);
  // A record built here with value 7 makes seat 4 a computer seat, while the queued value 0 made
  // seat 2 out.
  RunCommandHandler(kPhaseTurnUpdate, Record8(r, kCmdControlType, 4, 7));
  EXPECT_EQ(FindPlayer(4)->type, kPlayerComputer);
}

TEST_F(SeatCommandsTest, ContractStateInEitherPhase) {
  EXPECT_EQ(IssueSetContractState(1, nullptr, 5, 3), kQueued);
  // Issuing sets the contract state at once. The handler in the turn-update phase applies the
  // record's signed value, here -9.
  EXPECT_EQ(GetPlayerEconomy(5)->contractState, 3);
  uint8_t r[8];
  RunCommandHandler(kPhaseTurnUpdate, Record8(r, kCmdSetContractState, 5, -9));
  EXPECT_EQ(GetPlayerEconomy(5)->contractState, -9);
}

TEST_F(SeatCommandsTest, PlayerNameIsCutAndTerminated) {
  EXPECT_EQ(IssuePlayerName(1, "A name much longer than thirty characters"), kQueued);
  EXPECT_EQ(std::string(FindPlayer(1)->name), std::string("A name much longer than thirty characters").substr(0, 29));
  // The issuer keeps 29 characters plus a terminator. The record is a 4-byte header plus a 30-byte
  // name field: 34 bytes.
  EXPECT_EQ(GetCommandSize(Find(kCmdPlayerName)), 34);
  // A record from elsewhere with all 30 bytes used keeps them and stays terminated.
  uint8_t r[34];
  SetCommandHeader(r, kCmdPlayerName, 2);
  std::memset(r + 4, 'z', 30);
  RunCommandHandler(kPhaseTurnUpdate, r);
  // Thirty name bytes with no terminator come back as a 30-character name.
  EXPECT_EQ(std::string(FindPlayer(2)->name), std::string(30, 'z'));
}

TEST_F(SeatCommandsTest, AdviceFlagsTravelInPhaseOneOnly) {
  SetAdviceSeen(3, 40, 1);
  EXPECT_EQ(IssueAdviceFlags(3), kQueued);
  SetAdviceSeen(3, 41, 1);
  EXPECT_EQ(IssueAdviceFlags(3), kQueued);  // replaces the first
  uint8_t* queued = Find(kCmdAdviceFlags);
  ASSERT_NE(queued, nullptr);
  // The queue holds a single 104-byte record: a 4-byte header plus the seat's 100-byte row. Flags
  // 40 and 41 are bits 0 and 1 of row byte 5, hence 0x03.
  EXPECT_EQ(GetCommandQueueUsed(), 104);
  EXPECT_EQ(queued[4 + 5], 0x03);
  // Replayed on another machine: phase 1 copies the row; phase 2 does nothing.
  ClearAdviceFlags();
  RunCommandHandler(kPhaseTurnUpdate, queued);
  EXPECT_EQ(IsPlayerAdviceSeen(3, 41), 0);
  // Only the apply phase copies the row, and only into seat 3's row.
  RunCommandHandler(kPhaseApply, queued);
  EXPECT_EQ(IsPlayerAdviceSeen(3, 41), 1);
  EXPECT_EQ(IsPlayerAdviceSeen(0, 41), 0);
}

TEST_F(SeatCommandsTest, RecordsWithBadPlayerBytesAreIgnored) {
  const uint8_t kinds[] = {kCmdAdviceFlags, kCmdPlayerName, kCmdSetContractState, kCmdControlType};
  for (int player : {7, 10, -1, 127, -128}) {
    for (uint8_t kind : kinds) {
      uint8_t r[104];
      // The buffer is sized and filled for the largest of the four records, so any handler that
      // read past the header would find data. Each kind and phase must still return -1.
      std::memset(r, 0x7f, sizeof r);
      SetCommandHeader(r, kind, player);
      for (int phase : {kPhaseApply, kPhaseTurnUpdate})
        EXPECT_EQ(RunCommandHandler(phase, r), -1) << int(kind) << " " << player;
    }
  }
  for (int id = 0; id < 7; ++id) {
    EXPECT_STREQ(FindPlayer(id)->name, "Old");
    EXPECT_EQ(FindPlayer(id)->type, kPlayerHuman);
    EXPECT_EQ(GetPlayerEconomy(id)->contractState, 0);
  }
  for (int i = 0; i < kAdviceBlockSize; ++i) ASSERT_EQ(GetAdviceFlagBlock()[i], 0) << i;
}
}  // namespace
