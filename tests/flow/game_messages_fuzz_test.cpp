// Messages 0 to 5 under random input: game records with bad seat counts, names, nations and
// ids, requests and removals of listed and unknown games, file requests with good and bad
// names, blocks and ends of any length, from the peer, from this machine and with node numbers
// the dispatch refuses, on every set-up screen the handlers look at, with fetches started and
// cancelled between them. The generator is seeded, so a failure repeats; the test build's
// sanitizers watch every read. Afterwards the list holds only sound records, every file slot
// is free again and the machine still answers a plain request.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "app/setup_screens.h"
#include "tests/flow/transfer_fixture.h"

namespace {

constexpr uint32_t kGames[] = {0x0000ABCD, 0x0000ABCE, 0x12345678};

class GameMessagesFuzz : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // Real files to serve, so that some requests start a send.
    WriteTurnFileOf(GameFileName(kGames[0], ".TU5"), MakeRecord(kGames[0], 2, 2));
    PutFile(GameFileName(kGames[0], ".GU5"), Bytes(1500, 0x42));
  }

  uint32_t Pick(const uint32_t* from, size_t n) { return from[rng_() % n]; }
  // Messages come from the peer, from this machine itself, or carry a node number that the
  // dispatch refuses; the layer delivers nothing from a node that never made contact.
  int32_t SomeNode() {
    static const int32_t kOthers[] = {0, -1, kNetNodes, 12};
    return rng_() % 3 == 0 ? kOthers[rng_() % 4] : peerNode_;
  }
  uint32_t SomeId() { return rng_() % 4 == 0 ? uint32_t(rng_()) : Pick(kGames, 3); }

  // A record close enough to a good one that the check looks at each field.
  Bytes Record() {
    GameInfo g = MakeRecord(SomeId(), int32_t(rng_() % 5), int32_t(rng_() % 8), uint32_t(rng_() % 3));
    g.settings.gameType = uint8_t(2 + rng_() % 4);
    Bytes raw = Packed(g);
    switch (rng_() % 8) {
      case 0: PutLe32(raw.data() + kGameInfoSeatCountOffset, uint32_t(int32_t(rng_() % 20) - 5)); break;
      case 1: PutLe32(raw.data() + kGameInfoSeatCountOffset, uint32_t(rng_())); break;
      case 2: std::memset(raw.data(), 'n', kGameInfoNameSize); break;
      case 3: raw[kGameInfoSeatsOffset + kPlayerSeatSize * (rng_() % 7) + 35] = uint8_t(rng_()); break;
      case 4: raw[kGameInfoSeatsOffset + kPlayerSeatSize * (rng_() % 7) + 37] = uint8_t(rng_() % 12); break;
      case 5:
        for (int e = int(rng_() % 8); e > 0; --e) raw[rng_() % raw.size()] = uint8_t(rng_());
        break;
      default: break;
    }
    if (rng_() % 10 == 0) raw.resize(kGameInfoSize - 1 + rng_() % 3);
    return raw;
  }

  Bytes Request() {
    static const char* const kNames[] = {"0000ABCD.TU5", "0000ABCD.GU5", "0000abcd.tu5", "../x/../x.TU", "12345678.TU5",
                                         "/etc/passwd", "tarvelon.cfg"};
    const std::string name = kNames[rng_() % 7];
    Bytes raw(name.begin(), name.end());
    raw.resize(13, 0);
    if (rng_() % 4 == 0) raw[rng_() % raw.size()] = uint8_t(rng_());
    if (rng_() % 8 == 0) raw.resize(rng_() % 20);
    return raw;
  }

  Bytes Random(size_t length) {
    Bytes raw(length);
    for (uint8_t& b : raw) b = uint8_t(rng_());
    return raw;
  }

  Bytes Message(uint32_t type) {
    switch (type) {
      case 0: return Record();
      case 1: {
        if (rng_() % 2) return {};
        Bytes raw(rng_() % 6 == 0 ? rng_() % 8 : 4);
        if (raw.size() >= 4) PutLe32(raw.data(), SomeId());
        return raw;
      }
      case 2: {
        Bytes raw(rng_() % 6 == 0 ? rng_() % 8 : 4);
        if (raw.size() >= 4) PutLe32(raw.data(), SomeId());
        return raw;
      }
      case 3: return Request();
      case 4: return Random(rng_() % 8 == 0 ? rng_() % 1200 : rng_() % 520);
      default: return Random(rng_() % 4 == 0 ? rng_() % 8 : (rng_() % 2) * 4);
    }
  }

  // Something the machine itself does between messages.
  void Act() {
    switch (rng_() % 12) {
      case 0: SetCurrentSetupScreen(int32_t(rng_() % 17)); break;
      case 1: SetCurrentGame(FindListedGame(Pick(kGames, 3))); break;
      case 2: RequestTurnFile(SomeNode(), SomeId()); break;
      case 3: RequestGameFiles(SomeNode(), SomeId()); break;
      case 4:
        if (IsReceivingFile()) CancelFileReceive();
        break;
      case 5: Pump(2); break;
      case 6: FileTransferNodeLeft(int32_t(rng_() % 12)); break;
      case 7: RemoveNodeGames(int32_t(rng_() % 12)); break;
      case 8:
        if (ShowGameConflictBox()) CloseConflictBox(nullptr, int32_t(rng_() % 2));
        break;
      case 9: TransferBackoff() = int32_t(rng_() % 3); break;
      default: break;
    }
  }

  std::mt19937 rng_;
};

TEST_F(GameMessagesFuzz, SeededMessagesLeaveTheListAndFilesSound) {
  for (uint32_t seed : {1u, 2u, 26u, 2026u}) {
    rng_.seed(seed);
    ClearGameList();
    for (int round = 0; round < 1500; ++round) {
      const uint32_t type = rng_() % 6;
      const Bytes data = Message(type);
      DispatchNetMessage(SomeNode(), type, data.data(), int32_t(data.size()));
      if (rng_() % 3 == 0) Act();
    }
    if (IsReceivingFile()) CancelFileReceive();
    for (int32_t node = 1; node < kNetNodes; ++node) FileTransferNodeLeft(node);
    if (ShowGameConflictBox()) CloseConflictBox(nullptr, 0);
    ASSERT_LE(ListedGameCount(), kGameListMax) << "seed " << seed;
    std::set<uint32_t> ids;
    for (int32_t i = 0; i < ListedGameCount(); ++i) {
      EXPECT_TRUE(CheckGameInfo(*ListedGameAt(i))) << "seed " << seed;
      EXPECT_TRUE(ids.insert(ListedGameAt(i)->gameId).second) << "seed " << seed;
    }
    EXPECT_TRUE(IsFileTransferIdle()) << "seed " << seed;
    Pump();
  }
  // Every slot is free again but the one the debug log may hold.
  EXPECT_GE(FreeFileSlots(), kFileSlotCount - 1);
  // The traffic settles (nothing holds the queue for good), and then the machine still
  // answers: a request for a listed game brings its record back.
  for (int round = 0; round < 100 && TheNetLayer().NetQueueUsed() > 0; ++round) Pump();
  ASSERT_EQ(TheNetLayer().NetQueueUsed(), 0);
  ClearGameList();
  SetCurrentSetupScreen(1);
  GameInfo g = MakeRecord(kGames[1], 0, 2);
  AddListedGame(&g);
  peer_->got.clear();
  uint8_t id[4];
  PutLe32(id, kGames[1]);
  PeerSend(1, id, 4);
  const std::vector<Bytes> got = PeerGot(0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], Packed(g));
}

}  // namespace
