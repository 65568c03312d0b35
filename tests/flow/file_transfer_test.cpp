// Files between machines: the blocks the holder sends, the names it refuses, how a receive
// ends (complete, refused, damaged, cut off), and the two fetches with what they leave on
// disk. The peer is a bare network layer that the test scripts with raw messages 3 to 5.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "app/frame.h"
#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "model/model_state.h"
#include "tests/flow/transfer_fixture.h"

namespace {

// The game whose files the tests serve; GameFileName(kGame, ".TU5") is "0000ABCD.TU5", the exact
// name the request tests and OtherFiles match.
constexpr uint32_t kGame = 0x0000ABCD;

// Byte i is seed + 7i + (i >> 8), cut to 8 bits; for example seed 1, i = 300 gives 2102, stored as
// 54. Without the i >> 8 term the bytes would repeat every 256 (7 × 256 is 0 mod 256), so a
// repeated or misplaced 512-byte block could leave the joined content unchanged.
Bytes Pattern(size_t n, uint8_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
  return b;
}

// The files of the directory other than the game's two.
std::vector<std::string> OtherFiles() {
  // Tests expect this list to be empty, so a partial receive file, a backup or a scratch file left
  // behind fails them.
  std::vector<std::string> extra;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename() != "0000ABCD.TU5" && e.path().filename() != "0000ABCD.GU5")
      extra.push_back(e.path().filename().string());
  return extra;
}

// Set by CountDone, the done callback handed to StartFileReceive; reset per test so each case can
// check that exactly one call happened.
int gDoneCalls = 0;
// -1 until the first call, so a check of 0 or 1 shows that the callback really ran.
int gDoneFailed = -1;
void CountDone(int32_t failed) {
  ++gDoneCalls;
  gDoneFailed = failed;
}

class FileTransferTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    gDoneCalls = 0;
    gDoneFailed = -1;
    // Cleared on both sides because RequestsAreRefusedWhileBusy raises it, and a raised flag would
    // make every later request be refused.
    gTurnLoading = 0;
  }
  void TearDown() override {
    gTurnLoading = 0;
    TransferTest::TearDown();
  }
  // The length counts the terminating NUL; the request tests show that a name without it is
  // refused.
  void Request(const std::string& name) { PeerSend(kMsgFileRequest, name.c_str(), int32_t(name.size() + 1)); }
  // The payload lengths of the blocks the peer received.
  std::vector<size_t> BlockSizes() const {
    std::vector<size_t> sizes;
    for (const Bytes& b : PeerGot(kMsgFileData)) sizes.push_back(b.size());
    return sizes;
  }
  // Sends one data block from the peer; an empty block is how an empty file is sent.
  void PeerBlock(const Bytes& data) { PeerSend(kMsgFileData, data.data(), int32_t(data.size())); }
  // The end carries the CRC as 4 little-endian bytes; an end with no payload, as sent in some
  // cases below, means refusal.
  void PeerEnd(uint32_t crc) {
    uint8_t raw[4];
    PutLe32(raw, crc);
    PeerSend(kMsgFileEnd, raw, 4);
  }
};

TEST_F(FileTransferTest, BlocksAndTheClosingCrc) {
  struct Case {
    size_t size;
    std::vector<size_t> blocks;
  };
  // Blocks hold at most 512 bytes: 1300 is 512 + 512 + 276, 1024 ends on a full block with no
  // empty trailer, and an empty file still sends one empty block.
  const Case cases[] = {{1300, {512, 512, 276}}, {1024, {512, 512}}, {0, {0}}};
  for (const Case& c : cases) {
    peer_->got.clear();
    const Bytes content = Pattern(c.size);
    PutFile(GameFileName(kGame, ".TU5"), content);
    Request(GameFileName(kGame, ".TU5"));
    Pump(200);
    EXPECT_EQ(BlockSizes(), c.blocks) << c.size;
    Bytes joined;
    for (const Bytes& b : PeerGot(kMsgFileData)) joined.insert(joined.end(), b.begin(), b.end());
    EXPECT_EQ(joined, content);
    ASSERT_EQ(PeerGot(kMsgFileEnd).size(), 1u);
    ASSERT_EQ(PeerGot(kMsgFileEnd)[0].size(), 4u);
    // The CRC covers the whole content, starting from 0, whatever the split into blocks.
    EXPECT_EQ(GetLe32(PeerGot(kMsgFileEnd)[0].data()), Crc32Update(0, content.data(), int32_t(content.size())));
    EXPECT_EQ(IsFileTransferIdle(), 1);
  }
}

TEST_F(FileTransferTest, AtMostTenBlocksPerPollAndNoneWhileTheQueueIsHalfFull) {
  PutFile(GameFileName(kGame, ".GU5"), Pattern(512 * 30));
  ASSERT_EQ(StartFileSend(GameFileName(kGame, ".GU5").c_str(), peerNode_), 0);
  // The file is 30 blocks of 512 bytes; the first call is expected to return 512 × 20.
  EXPECT_EQ(SendFileBlocks(), 512 * 20);
  // Fill the queue past half with messages to the peer, which stays silent.
  const Bytes filler(500, 0);
  while (GetNetQueueFill() <= kFileSendQueueLimit) NetSend(peerNode_, 9, filler.data(), 500);
  // Message type 9 fills the queue, and the silent peer never drains it, so above
  // kFileSendQueueLimit a call sends nothing and the bytes left stay as the first call left them.
  EXPECT_EQ(SendFileBlocks(), 0);
  EXPECT_EQ(FileSendBytesLeft(), 512 * 20);
}

TEST_F(FileTransferTest, OnlyExactGameFileNamesAreServed) {
  PutFile(GameFileName(kGame, ".TU5"), Pattern(100));
  PutFile(GameFileName(kGame, ".GU5"), Pattern(100));
  // Present on disk but not a game file name, so existing on disk alone does not get a file
  // served.
  PutFile("tarvelon.cfg", Pattern(10));
  struct Case {
    const char* what;
    Bytes name;
    bool served;
  };
  // Lengths are given explicitly so a case can hold a NUL inside the name or have no terminator;
  // 13 bytes is 12 characters plus NUL.
  auto text = [](const char* s, size_t n) { return Bytes(s, s + n); };
  const Case cases[] = {
      {"turn file", text("0000ABCD.TU5", 13), true},
      {"game file", text("0000ABCD.GU5", 13), true},
      {"lower case", text("0000abcd.tu5", 13), false},
      {"parent", text("../x", 5), false},
      {"absolute", text("/etc/passwd", 12), false},
      {"config", text("tarvelon.cfg", 13), false},
      {"no NUL", text("0000ABCD.TU5", 12), false},
      {"NUL inside", text("0000\0BCD.TU5", 13), false},
      {"twelve characters, no NUL", text("0000ABCD.TU5X", 13), false},
  };
  for (const Case& c : cases) {
    peer_->got.clear();
    // Called directly rather than through PeerSend, so the raw bytes, missing NUL included, reach
    // the handler unchanged.
    OnFileRequestMsg(peerNode_, c.name.data(), int32_t(c.name.size()));
    Pump(100);
    ASSERT_EQ(PeerGot(kMsgFileEnd).size(), 1u) << c.what;
    // Every request gets exactly one end: a 4-byte CRC when served, an empty end when refused,
    // with data blocks only in the served case.
    EXPECT_EQ(PeerGot(kMsgFileEnd)[0].size(), c.served ? 4u : 0u) << c.what;
    EXPECT_EQ(PeerGot(kMsgFileData).empty(), !c.served) << c.what;
  }
}

TEST_F(FileTransferTest, RequestsAreRefusedWhileBusy) {
  PutFile(GameFileName(kGame, ".TU5"), Pattern(100));
  const std::vector<std::pair<const char*, std::function<void(bool)>>> cases = {
      {"processing a turn", [this](bool on) { host_.processState = on ? 1 : 0; }},
      {"loading a seat's turn", [](bool on) { gTurnLoading = on ? 1 : 0; }},
      {"receiving a file", [this](bool on) {
         // Receiving another file from the same peer is enough to count as busy.
         if (on) StartFileReceive("0000FFFF.MU5", peerNode_, nullptr);
         else CancelFileReceive();
       }},
  };
  // No Pump before the checks: the refusal must already have been sent while the request was
  // delivered, before busy(false) clears the state.
  for (const auto& [what, busy] : cases) {
    peer_->got.clear();
    busy(true);
    Request(GameFileName(kGame, ".TU5"));
    busy(false);
    ASSERT_EQ(PeerGot(kMsgFileEnd).size(), 1u) << what;
    EXPECT_TRUE(PeerGot(kMsgFileEnd)[0].empty()) << what;
    EXPECT_TRUE(PeerGot(kMsgFileData).empty()) << what;
  }
}

// How a receive ends. Each case starts a receive from the peer, feeds it, and checks the file,
// done and the back-off.
TEST_F(FileTransferTest, FailedReceivesDeleteThePartialFileAndBackOff) {
  // Split below as blocks of 512, 512 and 276 bytes.
  const Bytes content = Pattern(1300);
  const uint32_t crc = Crc32Update(0, content.data(), 1300);
  const Bytes first(content.begin(), content.begin() + 512), second(content.begin() + 512, content.begin() + 1024),
      last(content.begin() + 1024, content.end());
  auto rest = [&] {
    PeerBlock(second);
    PeerBlock(last);
  };
  struct Case {
    const char* what;
    std::function<void()> feed;
  };
  const Case cases[] = {
      {"wrong CRC", [&] { PeerBlock(first); rest(); PeerEnd(crc ^ 1); }},
      {"empty end after blocks", [&] { PeerBlock(first); PeerSend(kMsgFileEnd, nullptr, 0); }},
      {"a block twice", [&] { PeerBlock(first); PeerBlock(first); rest(); PeerEnd(crc); }},
      {"refusal", [&] { PeerSend(kMsgFileEnd, nullptr, 0); }},
      {"empty file", [&] { PeerBlock({}); PeerEnd(0); }},
      {"beyond the cap", [&] {
         const Bytes big(512, 3);
         // Feeds full blocks until one more than the cap allows or until the receive stops, so the
         // case passes only if the cap itself ends it.
         for (int32_t i = 0; i <= kFileReceiveCap / 512 && IsReceivingFile(); ++i)
           OnFileDataMsg(peerNode_, big.data(), 512);
       }},
      {"the sender leaves", [&] { PeerBlock(first); FileTransferNodeLeft(peerNode_); }},
  };
  // The back-off draws from gSecondRandom; copying the seeded state lets the test replay the same
  // draws.
  SeedRandom(&gSecondRandom, 26);
  RandomState expected = gSecondRandom;
  int32_t base = 0;
  for (const Case& c : cases) {
    gDoneCalls = 0;
    // A fresh receive each case; each way of ending must call back once with failed set and delete
    // the partial file.
    ASSERT_EQ(StartFileReceive("0000ABCD.MU5", peerNode_, CountDone), 0) << c.what;
    c.feed();
    EXPECT_FALSE(IsReceivingFile()) << c.what;
    EXPECT_EQ(gDoneCalls, 1) << c.what;
    EXPECT_EQ(gDoneFailed, 1) << c.what;
    EXPECT_FALSE(std::filesystem::exists("0000ABCD.MU5")) << c.what;
    // Each failure moves the base by (draw & 3) − 1, so by −1 to +2, and the base never drops
    // below 1: a first draw of 0 gives −1, raised to 1.
    base += int32_t(NextRandom(&expected) & 3) - 1;
    if (base < 1) base = 1;
    EXPECT_EQ(TransferBackoffBase(), base) << c.what;
    EXPECT_EQ(TransferBackoff(), base) << c.what;
  }
  // A complete file resets the back-off.
  ASSERT_EQ(StartFileReceive("0000ABCD.MU5", peerNode_, CountDone), 0);
  PeerBlock(first);
  rest();
  PeerEnd(crc);
  EXPECT_EQ(gDoneFailed, 0);
  // A good CRC keeps the file and sets base and back-off back to 0.
  EXPECT_EQ(FileBytes("0000ABCD.MU5"), content);
  EXPECT_EQ(TransferBackoffBase(), 0);
  EXPECT_EQ(TransferBackoff(), 0);
}

TEST_F(FileTransferTest, BlocksAndEndsFromAnotherNodeAreIgnored) {
  ASSERT_EQ(StartFileReceive("0000ABCD.MU5", peerNode_, CountDone), 0);
  const Bytes block = Pattern(100);
  // Node peerNode_ + 1 is not the sender, so its block and its empty end (a refusal from the right
  // node) must change nothing.
  OnFileDataMsg(peerNode_ + 1, block.data(), 100);
  OnFileEndMsg(peerNode_ + 1, nullptr, 0);
  EXPECT_TRUE(IsReceivingFile());
  EXPECT_EQ(gDoneCalls, 0);
  PeerBlock(block);
  PeerEnd(Crc32Update(0, block.data(), 100));
  EXPECT_EQ(gDoneFailed, 0);
  EXPECT_EQ(FileBytes("0000ABCD.MU5"), block);
}

TEST_F(FileTransferTest, TheReceiverLeavingEndsTheSendWithoutAnEnd) {
  PutFile(GameFileName(kGame, ".GU5"), Pattern(512 * 30));
  ASSERT_EQ(StartFileSend(GameFileName(kGame, ".GU5").c_str(), peerNode_), 0);
  SendFileBlocks();
  // The send stops at once, and no end message follows, even after pumping.
  FileTransferNodeLeft(peerNode_);
  EXPECT_EQ(IsSendingFile(), 0);
  Pump(100);
  EXPECT_TRUE(PeerGot(kMsgFileEnd).empty());
}

class FetchTest : public FileTransferTest {
 protected:
  void SetUp() override {
    FileTransferTest::SetUp();
    // The listed local game, with its turn file and a 700-byte game file; their bytes are kept so
    // tests can show a failed fetch left them untouched.
    local_ = MakeRecord(kGame, 3, 2, 0x5555);
    AddListedGame(&local_);
    SetCurrentGame(FindListedGame(kGame));
    WriteTurnFileOf(GameFileName(kGame, ".TU5"), local_);
    PutFile(GameFileName(kGame, ".GU5"), Pattern(700, 9));
    turnBefore_ = FileBytes(GameFileName(kGame, ".TU5"));
    gameBefore_ = FileBytes(GameFileName(kGame, ".GU5"));
  }
  // Serves one requested file to the machine under test as its holder would.
  void Serve(const Bytes& content) {
    // Example: 1500 bytes go as 512, 512 and 476. Empty content enters once through at == 0, sends
    // one empty block and stops.
    for (size_t at = 0; at < content.size() || at == 0; at += 512) {
      const size_t n = std::min<size_t>(512, content.size() - at);
      PeerBlock(Bytes(content.begin() + long(at), content.begin() + long(at + n)));
      if (content.empty()) break;
    }
    PeerEnd(Crc32Update(0, content.data(), int32_t(content.size())));
  }
  // The stored turn file of the records given, one after the other in one file ("GAM ", "TGAM",
  // "DONE" each): a turn file that goes on after its end from the second on.
  static Bytes StoredTurnFile(const GameInfo& g, const std::vector<GameInfo>& then = {}) {
    std::vector<GameInfo> all = {g};
    all.insert(all.end(), then.begin(), then.end());
    // Written through a scratch file that is then removed, so OtherFiles stays empty.
    WriteTurnFilesOf("scratch.tu", all);
    Bytes b = FileBytes("scratch.tu");
    std::filesystem::remove("scratch.tu");
    return b;
  }
  GameInfo local_;
  Bytes turnBefore_, gameBefore_;
};

TEST_F(FetchTest, CancelDeletesTheReceivedTurnFileAndMergesNothing) {
  ASSERT_EQ(RequestTurnFile(peerNode_, kGame), 0);
  // A second request while the first is pending returns 1 and sends no second request message, as
  // the next checks show.
  EXPECT_EQ(RequestTurnFile(peerNode_, kGame), 1);
  Pump();
  ASSERT_EQ(PeerGot(kMsgFileRequest).size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(PeerGot(kMsgFileRequest)[0].data()), "0000ABCD.TU5");
  PeerBlock(Pattern(100));
  // The fetched turn file is received under the .MU5 name, not over the local .TU5.
  EXPECT_TRUE(std::filesystem::exists("0000ABCD.MU5"));
  CancelFileReceive();
  EXPECT_FALSE(std::filesystem::exists("0000ABCD.MU5"));
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), turnBefore_);
}

TEST_F(FetchTest, AGameFetchFailingAtTheTurnFileLeavesTheLocalFiles) {
  ASSERT_EQ(RequestGameFiles(peerNode_, kGame), 0);
  Serve(Pattern(900, 4));  // the game-state file arrives
  Pump();
  // A game fetch asks for the game file first and for the turn file only after the game file has
  // arrived.
  ASSERT_EQ(PeerGot(kMsgFileRequest).size(), 2u);
  EXPECT_STREQ(reinterpret_cast<const char*>(PeerGot(kMsgFileRequest)[1].data()), "0000ABCD.TU5");
  PeerBlock(Pattern(50));
  PeerEnd(0x1234);  // a damaged turn file
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), turnBefore_);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".GU5")), gameBefore_);
  // The game file that did arrive is not kept anywhere once the turn file fails.
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
}

TEST_F(FetchTest, ACompleteFetchTakesTheFilesAndRebuildsTheRecord) {
  // Set beforehand so the check below shows the rebuilt record sets owner to 0.
  FindListedGame(kGame)->owner = peerNode_;
  GameInfo theirs = local_;
  theirs.turn = 4;
  theirs.crc = 0x7777;
  const Bytes game = Pattern(1500, 5), turn = StoredTurnFile(theirs);
  ASSERT_EQ(RequestGameFiles(peerNode_, kGame), 0);
  Serve(game);
  Serve(turn);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".GU5")), game);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), turn);
  const GameInfo* g = CurrentGame();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->owner, 0);
  EXPECT_EQ(g->turn, 4);
  EXPECT_EQ(g->crc, 0x7777u);
}

// A fetched game whose turn file goes on after its end is not taken: the old pair stays, nothing
// else is left, and the fetch backs off.
TEST_F(FetchTest, AGameFetchWhoseTurnFileGoesOnAfterItsEndKeepsTheOldPair) {
  GameInfo theirs = local_;
  theirs.turn = 4;
  theirs.crc = 0x7777;
  ASSERT_EQ(RequestGameFiles(peerNode_, kGame), 0);
  Serve(Pattern(1500, 5));
  // Two records in one file, so the turn file goes on after its first "DONE".
  Serve(StoredTurnFile(theirs, {theirs}));
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".GU5")), gameBefore_);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), turnBefore_);
  EXPECT_EQ(CurrentGame()->turn, 3);
  EXPECT_GE(TransferBackoff(), 1);
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
}

TEST_F(FetchTest, AGameFetchWhoseTurnFileCannotBeMovedKeepsTheOldPair) {
  // The turn file cannot step aside (its backup name is a folder with a file in it) after the
  // new game file is already in place: both old files must come back.
  std::filesystem::create_directories("0000ABCD.TBK/held");
  GameInfo theirs = local_;
  theirs.turn = 4;
  ASSERT_EQ(RequestGameFiles(peerNode_, kGame), 0);
  Serve(Pattern(1500, 5));
  Serve(StoredTurnFile(theirs));
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".GU5")), gameBefore_);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), turnBefore_);
  EXPECT_GE(TransferBackoff(), 1);
  // The folder goes first so OtherFiles counts only what the fetch left.
  std::filesystem::remove_all("0000ABCD.TBK");
  EXPECT_EQ(OtherFiles(), std::vector<std::string>{});
}

// A fetched turn file that is not merged is not counted as merged: the fetch backs off and the
// local turn file stays.
TEST_F(FetchTest, AFetchedTurnFileThatCannotBeMergedIsRefused) {
  GameInfo theirs = local_;
  theirs.crc = 0x9999;  // same turn, another saved game
  GameInfo handedIn = local_;
  handedIn.seats[1].turnStatus = kTurnHandedIn;
  const int fd = FileOpen("scratch.tu", kFileWrite | kFileScrambled);
  ASSERT_GE(fd, 0);
  // A "GAM " chunk with no bytes followed by "DONE": a turn file that is well formed but has no
  // game record.
  WriteChunk(fd, "GAM ", 0, nullptr);
  WriteChunk(fd, "DONE", 0, nullptr);
  ASSERT_EQ(FileClose(fd), 0);
  const Bytes noRecord = FileBytes("scratch.tu");
  std::filesystem::remove("scratch.tu");
  const struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"another saved game of the same turn", StoredTurnFile(theirs)},
      {"a turn file with no game record", noRecord},
      {"not a turn file", Pattern(300, 6)},
      {"a turn file with a seat handed in, going on after its end", StoredTurnFile(handedIn, {handedIn})},
  };
  ApplyGameInfo(&local_, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Reset through the returned reference so that each case's back-off of at least 1 comes from
    // its own refusal.
    TransferBackoff() = 0;
    ASSERT_EQ(RequestTurnFile(peerNode_, kGame), 0);
    Serve(c.file);
    EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), turnBefore_);
    EXPECT_FALSE(std::filesystem::exists("0000ABCD.MU5"));
    EXPECT_GE(TransferBackoff(), 1);
    ResetGameConflict();
  }
}

TEST_F(FetchTest, ASendAndAReceiveAtOnceFindFileSlots) {
  // 400 blocks, so the send is still running when the receive and the merge below finish.
  PutFile("0000BEEF.GU5", Pattern(512 * 400, 3));
  ASSERT_EQ(StartFileSend("0000BEEF.GU5", peerNode_), 0);
  SendFileBlocks();
  GameInfo theirs = local_;
  theirs.seats[1].turnStatus = kTurnHandedIn;
  ApplyGameInfo(&local_, 1);
  // The receive ends while the send still runs; then the merge opens its files too.
  StartFileReceive("0000ABCD.MU5", peerNode_, [](int32_t failed) {
    if (!failed) {
      // The merge runs inside the done callback, opening its files while the send still holds one.
      EXPECT_NE(MergeTurnFile("0000ABCD.MU5"), kMergeRefused);
    }
  });
  Serve(StoredTurnFile(theirs));
  EXPECT_TRUE(IsSendingFile());
  Pump(3000);
  EXPECT_FALSE(IsSendingFile());
  // Every slot is free again: five files open at once.
  EXPECT_EQ(FreeFileSlots(), kFileSlotCount);
}

TEST_F(FileTransferTest, ProgressScreensShowTheKilobytesReceived) {
  Window* w = BuildReceiveTurnScreen();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(StartFileReceive("0000ABCD.MU5", peerNode_, CountDone), 0);
  const Bytes block(512, 1);
  for (int i = 0; i < 5; ++i) OnFileDataMsg(peerNode_, block.data(), 512);
  char expected[64];
  // Five 512-byte blocks are 2560 bytes; the line shows 2, so the count is whole kilobytes rounded
  // down (2.5 gives 2).
  std::snprintf(expected, sizeof expected, GetString(MakeStringId("SG01")), 2);
  auto* line = dynamic_cast<Label*>(WinFindControl(w, kFileProgressControl));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->labelText, expected);
  // Cancelled and every window closed so the next test starts with no receive and no screen open.
  CancelFileReceive();
  WinCloseAll();
}

}  // namespace
