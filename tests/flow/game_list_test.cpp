// The game list: the record check, the compare and merge rules, removals, the messages that
// keep machines in agreement (handed to the handlers as the dispatch delivers them, the
// answers read by a scripted peer), the conflict box and the list from the turn files.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <random>
#include <set>

#include "engine/buttons.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/setup_lists.h"
#include "tests/engine/game_data_fixture.h"
#include "flow/turn_files.h"
#include "tests/flow/transfer_fixture.h"

namespace {

// The game id most tests list, open and name files after; GameFileName pads it to eight hex
// digits, so its files read 0000ABCD with an extension.
constexpr uint32_t kGame = 0x0000ABCD;

TEST(GameRecord, GoldenImageOfThreeSeatsPassesAndReadsBackUnchanged) {
  GameInfo g = MakeRecord(0x12345678, 4, 3, 0xCAFEF00D);
  g.owner = 0;
  g.phase = 0;
  const Bytes raw = Packed(g);
  // The fields the check reads, at their offsets.
  EXPECT_EQ(GetLe32(raw.data() + 35), 0x12345678u);
  EXPECT_EQ(GetLeS32(raw.data() + 109), 3);
  EXPECT_EQ(raw[53], 4);
  EXPECT_EQ(raw[54], 2);
  // Seat 2 starts at 113 + 58 * 2 = 229, so its player id sits at 229 + 35 = 264; the check wants
  // each seat's id equal to its index.
  EXPECT_EQ(raw[113 + 58 * 2 + 35], 2);  // seat 2's player id
  GameInfo back;
  ASSERT_TRUE(CheckGameInfoBytes(raw.data(), kGameInfoSize, &back));
  // Repacking what the check unpacked gives the same bytes, so the check changes no field it
  // reads.
  EXPECT_EQ(Packed(back), raw);
}

TEST(GameRecord, MalformedRecordsFailTheCheck) {
  const GameInfo good = MakeRecord(kGame, 0, 3);
  struct Case {
    const char* what;
    int32_t length;
    // Changes one field of a good record's bytes, so a failure points at that field alone.
    std::function<void(Bytes&)> spoil;
  };
  // 518 is one byte short of 113 + 58 * 7 = 519; the other cases break the seat count (0..7), a
  // name's NUL within its 31 bytes, the human or computer count, a seat's id matching its index,
  // or the nation (0..8).
  const Case cases[] = {
      {"518 bytes", 518, [](Bytes&) {}},
      {"seat count 8", kGameInfoSize, [](Bytes& b) { PutLe32(b.data() + 109, 8); }},
      {"seat count -1", kGameInfoSize, [](Bytes& b) { PutLe32(b.data() + 109, uint32_t(-1)); }},
      {"no NUL in the name", kGameInfoSize, [](Bytes& b) { std::memset(b.data(), 'x', 31); }},
      {"no NUL in a seat name", kGameInfoSize, [](Bytes& b) { std::memset(b.data() + 113 + 58, 'y', 31); }},
      {"human count 7", kGameInfoSize, [](Bytes& b) { b[53] = 7; }},
      {"computer count 7", kGameInfoSize, [](Bytes& b) { b[54] = 7; }},
      {"seat 1 with player id 2", kGameInfoSize, [](Bytes& b) { b[113 + 58 + 35] = 2; }},
      {"nation 9", kGameInfoSize, [](Bytes& b) { b[113 + 58 * 2 + 37] = 9; }},
  };
  for (const Case& c : cases) {
    Bytes raw = Packed(good);
    c.spoil(raw);
    // A null out-record is allowed, so the check can be used only to test the bytes.
    EXPECT_FALSE(CheckGameInfoBytes(raw.data(), c.length, nullptr)) << c.what;
  }
  const Bytes raw = Packed(good);
  // The unspoilt record passes, so each failure above comes from its own spoil and not from
  // MakeRecord.
  EXPECT_TRUE(CheckGameInfoBytes(raw.data(), kGameInfoSize, nullptr));
}

class GameListTest : public TransferTest {
 protected:
  // The current game is set from the list entry, so the tests act on the stored record and not on
  // a local copy.
  void Open(uint32_t id) { SetCurrentGame(FindListedGame(id)); }
  static void Deliver(int32_t node, uint32_t type, const Bytes& data) {
    // Goes through the dispatch so the message reaches its handler by type, as one from the
    // network would; type 0 carries a packed game record.
    DispatchNetMessage(node, type, data.data(), int32_t(data.size()));
  }
  static void DeliverInfo(int32_t node, const GameInfo& g) { Deliver(node, 0, Packed(g)); }
};

TEST_F(GameListTest, CompareGameInfoTable) {
  struct Case {
    const char* what;
    std::function<void(GameInfo& ours, GameInfo& theirs)> make;
    bool current;
    int32_t expected;
    // Same turn, different CRC, current game: 1 when their CRC is greater, 2 when lower; in every
    // other row the state stays 0.
    int32_t conflict;  // the conflict state afterwards
  };
  // Seen returns: 2 when their turn is later; 1 at turn 0 when they have more seats, a seat 0
  // handed in that ours lacks, or a lower last seat; 1 at a later equal turn for a seat handed in
  // there with equal seat counts; else 0.
  const Case cases[] = {
      {"different ids", [](GameInfo&, GameInfo& t) { t.gameId = 7; }, true, 0, 0},
      {"ours later", [](GameInfo& o, GameInfo&) { o.turn = 4; }, true, 0, 0},
      {"theirs later", [](GameInfo&, GameInfo& t) { t.turn = 5; }, true, 2, 0},
      {"same turn, their CRC greater, current", [](GameInfo& o, GameInfo& t) { o.turn = t.turn = 3; t.crc = 0x9999; },
       true, 0, 1},
      {"same turn, their CRC lower, current", [](GameInfo& o, GameInfo& t) { o.turn = t.turn = 3; t.crc = 0x0001; },
       true, 0, 2},
      {"same turn, other CRC, not current", [](GameInfo& o, GameInfo& t) { o.turn = t.turn = 3; t.crc = 0x9999; },
       false, 0, 0},
      {"turn 0, they have more seats", [](GameInfo&, GameInfo& t) { t.seatCount = 3; }, true, 1, 0},
      {"turn 0, we have more seats", [](GameInfo& o, GameInfo&) { o.seatCount = 3; }, true, 0, 0},
      {"turn 0, seat 0 handed in there only", [](GameInfo&, GameInfo& t) { t.seats[0].turnStatus = kTurnHandedIn; },
       true, 1, 0},
      {"turn 0, seat 0 handed in here only", [](GameInfo& o, GameInfo&) { o.seats[0].turnStatus = kTurnHandedIn; },
       true, 0, 0},
      {"turn 0, their last seat lower", [](GameInfo& o, GameInfo& t) { o.seats[1].name[0] = 'Z'; t.seats[1].name[0] = 'A'; },
       true, 1, 0},
      {"turn 0, their last seat greater", [](GameInfo& o, GameInfo& t) { o.seats[1].name[0] = 'A'; t.seats[1].name[0] = 'Z'; },
       true, 0, 0},
      {"turn 0, an earlier seat differs", [](GameInfo& o, GameInfo& t) { o.seats[0].name[0] = 'Z'; t.seats[0].name[0] = 'A'; },
       true, 0, 0},
      {"turn 0, all equal", [](GameInfo&, GameInfo&) {}, true, 0, 0},
      {"turn 3, a seat handed in there", [](GameInfo& o, GameInfo& t) { o.turn = t.turn = 3; t.seats[1].turnStatus = kTurnHandedIn; },
       true, 1, 0},
      {"turn 3, unequal seat counts", [](GameInfo& o, GameInfo& t) { o.turn = t.turn = 3; t.seatCount = 1; t.seats[0].turnStatus = kTurnHandedIn; },
       true, 0, 0},
  };
  for (const Case& c : cases) {
    ClearGameList();
    // Clears any conflict left by the previous case, so each row's expected state comes from its
    // own compare.
    NoteGameConflict(0, 0, 0);
    CloseConflictBox(nullptr, 0);
    // Theirs starts as a copy of ours, so the only difference is the one the row's lambda makes.
    GameInfo ours = MakeRecord(kGame, 0, 2, 0x5555), theirs = ours;
    c.make(ours, theirs);
    AddListedGame(&ours);
    if (c.current) Open(kGame);
    EXPECT_EQ(CompareGameInfo(FindListedGame(kGame), &theirs), c.expected) << c.what;
    EXPECT_EQ(GameConflictState(), c.conflict) << c.what;
  }
}

TEST_F(GameListTest, AConflictIsNotedOnlyWhileNonePending) {
  GameInfo ours = MakeRecord(kGame, 3, 2, 0x5555);
  AddListedGame(&ours);
  Open(kGame);
  GameInfo theirs = ours;
  theirs.crc = 0x9999;
  CompareGameInfo(FindListedGame(kGame), &theirs);
  ASSERT_EQ(GameConflictState(), 1);
  theirs.crc = 0x0001;
  CompareGameInfo(FindListedGame(kGame), &theirs);
  // The second compare would give state 2 (their CRC lower), but the pending state 1 is kept until
  // the box closes.
  EXPECT_EQ(GameConflictState(), 1);
  CloseConflictBox(nullptr, 0);
}

TEST_F(GameListTest, MergeOwnersAndReplacements) {
  // A turn-0 record is stored with owner 0 whoever sent it.
  GameInfo zero = MakeRecord(kGame, 0, 1);
  zero.owner = 2;
  EXPECT_EQ(MergeListedGame(&zero), 1);
  EXPECT_EQ(FindListedGame(kGame)->owner, 0);
  // A turn-3 record from node 2 keeps owner 2 and is never sent on.
  GameInfo three = MakeRecord(0x333, 3, 2);
  three.owner = 2;
  EXPECT_EQ(MergeListedGame(&three), 1);
  EXPECT_EQ(FindListedGame(0x333)->owner, 2);
  // The record's owner is 2, so neither sending to the peer nor to every node puts a type-0
  // message on the wire.
  SendGameInfo(peerNode_, FindListedGame(0x333));
  SendGameInfo(kNetAllNodes, FindListedGame(0x333));
  Pump();
  EXPECT_TRUE(PeerGot(0).empty());
  // A later turn replaces a game that is not open; an earlier one does not.
  GameInfo four = three;
  four.turn = 4;
  EXPECT_EQ(MergeListedGame(&four), 1);
  EXPECT_EQ(FindListedGame(0x333)->turn, 4);
  // A merge that changes nothing returns 0, so callers can tell whether the list moved.
  EXPECT_EQ(MergeListedGame(&three), 0);
  EXPECT_EQ(FindListedGame(0x333)->turn, 4);
  // The open game held here is not replaced by a later turn held elsewhere.
  Open(0x333);
  // Owner 0 marks the game as held here, which with it open blocks the replacement below.
  FindListedGame(0x333)->owner = 0;
  GameInfo five = four;
  five.turn = 5;
  EXPECT_EQ(MergeListedGame(&five), 0);
  EXPECT_EQ(FindListedGame(0x333)->turn, 4);
}

TEST_F(GameListTest, FetchOnTheSeatScreen) {
  struct Case {
    const char* what;
    int32_t listedOwner, listedTurn, theirTurn, backoff;
    uint32_t request;  // the extension letter of the file asked for, 0 none
    int32_t backoffAfter;
  };
  const Case cases[] = {
      {"ours here, theirs later: both files", 0, 3, 4, 0, 'G', 0},
      {"ours elsewhere, same turn: both files", 2, 3, 3, 0, 'G', 0},
      {"ours here, same turn: the turn file", 0, 3, 3, 0, 'T', 0},
      {"backing off: counts down", 0, 3, 4, 2, 0, 1},
  };
  for (const Case& c : cases) {
    ClearGameList();
    peer_->got.clear();
    // Set through the returned reference; a nonzero backoff is counted down by one instead of
    // asking for files.
    TransferBackoff() = c.backoff;
    GameInfo ours = MakeRecord(kGame, c.listedTurn, 2);
    // Owner 0 means held here; otherwise the peer holds the listed game.
    ours.owner = c.listedOwner == 0 ? 0 : peerNode_;
    AddListedGame(&ours);
    Open(kGame);
    SetCurrentSetupScreen(11);
    GameInfo theirs = ours;
    theirs.turn = c.theirTurn;
    // A seat handed in on their side makes their record differ from ours even at the same turn.
    theirs.seats[1].turnStatus = kTurnHandedIn;
    theirs.owner = peerNode_;
    MergeListedGame(&theirs);
    Pump();
    const std::vector<Bytes> asked = PeerGot(kMsgFileRequest);
    if (c.request == 0) {
      EXPECT_TRUE(asked.empty()) << c.what;
    } else {
      ASSERT_EQ(asked.size(), 1u) << c.what;
      // In a file name such as 0000ABCD.GU5 the dot is byte 8, so byte 9 is the extension's first
      // letter: 'G' asks for both files, 'T' for the turn file only.
      EXPECT_EQ(asked[0][9], c.request) << c.what;
    }
    EXPECT_EQ(TransferBackoff(), c.backoffAfter) << c.what;
    // A receive started by this case would otherwise still run when the next case asks again.
    if (IsReceivingFile()) CancelFileReceive();
  }
}

TEST_F(GameListTest, RemovalsAndTheFullList) {
  for (uint32_t id = 1; id <= 3; ++id) {
    GameInfo g = MakeRecord(id, 0, 1);
    AddListedGame(&g);
  }
  Open(3);
  RemoveListedGame(3);  // the last entry is current: refused
  EXPECT_EQ(ListedGameCount(), 3);
  RemoveListedGame(1);  // the last entry moves into its place; the current record follows
  EXPECT_EQ(ListedGameCount(), 2);
  ASSERT_NE(CurrentGame(), nullptr);
  // The current game is followed by id after the move, not left pointing at the old slot.
  EXPECT_EQ(CurrentGame()->gameId, 3u);
  EXPECT_EQ(ListedGameAt(0)->gameId, 3u);
  // A node's games go when it leaves, except the current one and one whose turn file is here:
  // that one stays as this machine's, at the turn of its own file, whatever holder the file's
  // record names (here the leaving node: a file from elsewhere), so that opening it waits for
  // no files from a machine that is gone.
  GameInfo own = MakeRecord(5, 2, 2, 0x2222);
  GameInfo stored = own;
  stored.owner = 4;
  // The file's record is at turn 2 and names node 4, while the listed entry for id 5 is at turn 3,
  // so the list and the file disagree.
  WriteTurnFileOf(GameFileName(5, ".TU5"), stored);
  GameInfo later = MakeRecord(5, 3, 2, 0x3333);
  later.owner = 4;
  AddListedGame(&later);
  for (uint32_t id : {2u, 3u}) FindListedGame(id)->owner = 4;
  RemoveNodeGames(4);
  // Before: {3, 2, 5}, all owned by node 4; game 2 goes, 3 stays as current, 5 stays because its
  // turn file is here.
  EXPECT_EQ(ListedGameCount(), 2);
  EXPECT_EQ(CurrentListedGameId(), 3u);
  ASSERT_NE(FindListedGame(5), nullptr);
  EXPECT_EQ(Packed(*FindListedGame(5)), Packed(own));
  RemoveListedGame(5);
  ClearGameList();
  for (uint32_t id = 1; id <= 31; ++id) {
    GameInfo g = MakeRecord(id, 0, 1);
    // The list holds 30 games; the 31st add returns 0 and stores nothing.
    EXPECT_EQ(AddListedGame(&g), id <= 30 ? 1 : 0);
  }
  EXPECT_EQ(ListedGameCount(), 30);
  EXPECT_EQ(IsGameListed(31), 0);
}

TEST_F(GameListTest, MalformedGameRecordMessagesAreIgnored) {
  const Bytes good = Packed(MakeRecord(kGame, 0, 2));
  const std::vector<std::function<Bytes()>> spoilt = {
      [&] { return Bytes(good.begin(), good.end() - 1); },
      [&] { Bytes b = good; PutLe32(b.data() + 109, 8); return b; },
      [&] { Bytes b = good; PutLe32(b.data() + 109, uint32_t(-1)); return b; },
      [&] { Bytes b = good; std::memset(b.data(), 'x', 31); return b; },
      [&] { Bytes b = good; std::memset(b.data() + 113, 'y', 31); return b; },
      [&] { Bytes b = good; b[53] = 7; return b; },
      [&] { Bytes b = good; b[113 + 58 + 35] = 0; return b; },
      [&] { Bytes b = good; b[113 + 37] = 9; return b; },
  };
  for (const auto& make : spoilt) {
    const Bytes b = make();
    // Handed straight to the handler to show it drops each one; the spoils are a byte short, seat
    // count 8 or -1, unterminated game or seat 0 name, 7 humans, seat 1 with id 0, seat 0 with
    // nation 9.
    OnGameInfoMsg(peerNode_, b.data(), int32_t(b.size()));
  }
  EXPECT_EQ(ListedGameCount(), 0);
  // The good record through the dispatch is listed, so the count of 0 above is not from a handler
  // that drops everything.
  Deliver(peerNode_, 0, good);
  EXPECT_EQ(ListedGameCount(), 1);
}

TEST_F(GameListTest, RecordsArePulledOneByOneOnTheListScreens) {
  SetCurrentSetupScreen(6);
  DeliverInfo(peerNode_, MakeRecord(kGame, 0, 1));
  Pump();
  // On list screen 6 a record that changes the list is answered with one empty type-1 message, a
  // request for the next record.
  EXPECT_EQ(PeerGot(1).size(), 1u);
  EXPECT_TRUE(PeerGot(1)[0].empty());
  DeliverInfo(peerNode_, MakeRecord(kGame, 0, 1));  // changes nothing: no further request
  Pump();
  EXPECT_EQ(PeerGot(1).size(), 1u);
}

TEST_F(GameListTest, RequestsWalkTheCursorAndSkipGamesNotAdvertised) {
  GameInfo a = MakeRecord(0xA, 0, 1), held = MakeRecord(0xB, 3, 1), one = MakeRecord(0xC, 0, 1),
           mine = MakeRecord(0xD, 2, 1);
  held.owner = 5;
  one.settings.gameType = kGameTypeOneHuman;
  for (GameInfo* g : {&a, &held, &one, &mine}) AddListedGame(g);
  // Four empty type-1 messages, each asking for the next record from this machine's list.
  for (int i = 0; i < 4; ++i) Deliver(peerNode_, 1, {});
  Pump();
  std::vector<uint32_t> sent;
  for (const Bytes& b : PeerGot(0)) sent.push_back(GetLe32(b.data() + 35));
  // Only 0xA and 0xD are advertised, so the answers alternate between them; 0xB (held by node 5 at
  // turn 3) and 0xC (one-human game type) are skipped.
  EXPECT_EQ(sent, (std::vector<uint32_t>{0xD, 0xA, 0xD, 0xA}));
  // A request for one id answers with that game.
  uint8_t id[4];
  PutLe32(id, 0xA);
  peer_->got.clear();
  // A 4-byte payload names one game id, and the answer is that game instead of the next on the
  // cursor.
  Deliver(peerNode_, 1, Bytes(id, id + 4));
  Pump();
  ASSERT_EQ(PeerGot(0).size(), 1u);
  // Node 12 uses slot 10; a cursor left beyond the list is bounded.
  GameListCursor(10) = 25;
  OnGameInfoRequestMsg(12, nullptr, 0);
  // With four listed games the last index is 3, so the cursor of 25 is pulled back to it.
  EXPECT_EQ(GameListCursor(12), 3);
  EXPECT_EQ(&GameListCursor(12), &GameListCursor(10));
}

TEST_F(GameListTest, GameRemovedOnlyFromItsOwner) {
  GameInfo g = MakeRecord(kGame, 3, 1);
  g.owner = peerNode_;
  AddListedGame(&g);
  uint8_t id[4];
  PutLe32(id, kGame);
  OnGameRemovedMsg(peerNode_ + 1, id, 4);
  EXPECT_EQ(ListedGameCount(), 1);
  // A payload of three bytes holds no whole id and is ignored even from the owner.
  OnGameRemovedMsg(peerNode_, id, 3);
  EXPECT_EQ(ListedGameCount(), 1);
  // Only a 4-byte id from the node that owns the game removes it.
  OnGameRemovedMsg(peerNode_, id, 4);
  EXPECT_EQ(ListedGameCount(), 0);
}

// A node that reports processing (or fighting the battles of) a game this machine holds but
// has not opened has the newer files: it becomes the game's owner.
TEST_F(GameListTest, NodeProcessingOurGameTakesItOver) {
  struct Case {
    const char* what;
    int32_t state;
    uint32_t reported;
    int32_t ownerBefore;
    bool current;
    int32_t ownerAfter;  // -1: the peer
  };
  const Case cases[] = {
      {"processing", 5, kGame, 0, false, -1},
      {"in the battle phase", 8, kGame, 0, false, -1},
      {"only ready", 4, kGame, 0, false, 0},
      {"open here", 5, kGame, 0, true, 0},
      {"held by another node", 5, kGame, 7, false, 7},
      {"another game", 5, kGame + 1, 0, false, 0},
  };
  for (const Case& c : cases) {
    ClearGameList();
    NodeStatus idle{};
    idle.state = 1;
    // The peer is first reported idle, so each case starts from the same status before the one it
    // reports.
    SetNodeStatus(peerNode_, idle);
    GameInfo g = MakeRecord(kGame, 3, 2);
    g.owner = c.ownerBefore;
    AddListedGame(&g);
    if (c.current) Open(kGame);
    NodeStatus busy = idle;
    busy.state = uint8_t(c.state);
    busy.gameId = c.reported;
    busy.turn = 3;
    SetNodeStatus(peerNode_, busy);
    // Only states 5 and 8 for this game, with it held here and not open, hand it to the peer; the
    // game stays listed in every case.
    EXPECT_EQ(FindListedGame(kGame)->owner, c.ownerAfter < 0 ? peerNode_ : c.ownerAfter) << c.what;
    EXPECT_EQ(ListedGameCount(), 1) << c.what;
  }
}

class ConflictTest : public GameListTest {
 protected:
  void SetUp() override {
    GameListTest::SetUp();
    // Game 0xABCD at turn 3 is listed, opened, and given a turn file and a 100-byte .GU5 file, the
    // files a conflict backs up and deletes.
    ResetGameConflict();  // no conflict noted or shown before this test's own
    GameInfo g = MakeRecord(kGame, 3, 2, 0x5555);
    AddListedGame(&g);
    Open(kGame);
    WriteTurnFileOf(GameFileName(kGame, ".TU5"), g);
    PutFile(GameFileName(kGame, ".GU5"), Bytes(100, 7));
  }
  void TearDown() override {
    WinCloseAll();
    GameListTest::TearDown();
  }
  // The user value of the front window's "OK" button.
  static int32_t OkUser() {
    Window* w = WinFirstWindow();
    // Walks the front window's children and returns the user value of the first Button found.
    for (WindowObject* o = w ? WinFirstChild(w) : nullptr; o; o = WinNextSibling(o))
      if (auto* b = dynamic_cast<Button*>(o)) return b->user;
    return -1;
  }
  void Disagree(uint32_t theirCrc) {
    // Their copy differs from ours only in CRC at the same turn, and names the peer as owner.
    GameInfo theirs = *FindListedGame(kGame);
    theirs.crc = theirCrc;
    theirs.owner = peerNode_;
    DeliverInfo(peerNode_, theirs);
  }
};

TEST_F(ConflictTest, StateTwoBacksUpThenDeletesAndAnnounces) {
  const Bytes turn = FileBytes(GameFileName(kGame, ".TU5"));
  Disagree(0x0001);
  ASSERT_EQ(GameConflictState(), 2);
  // State 2: showing the box returns 2 and opens it; a second show returns 0, so the box comes up
  // once per conflict.
  EXPECT_EQ(ShowGameConflictBox(), 2);
  EXPECT_EQ(GameConflictOpen(), 1);
  EXPECT_EQ(ShowGameConflictBox(), 0);  // once per conflict
  // Both files are copied under CRC/ before the originals are deleted.
  EXPECT_EQ(FileBytes("CRC/" + GameFileName(kGame, ".TU5")), turn);
  EXPECT_EQ(FileBytes("CRC/" + GameFileName(kGame, ".GU5")).size(), 100u);
  EXPECT_FALSE(std::filesystem::exists(GameFileName(kGame, ".TU5")));
  EXPECT_FALSE(std::filesystem::exists(GameFileName(kGame, ".GU5")));
  Pump();
  ASSERT_EQ(PeerGot(2).size(), 1u);
  // The peer is told with a type-2 message whose first 4 bytes are the game id.
  EXPECT_EQ(GetLe32(PeerGot(2)[0].data()), kGame);
  Disagree(0x0002);  // not noted while the box is open
  // A disagreement while the box is open is not recorded as a new conflict; closing the box resets
  // the state to 0.
  EXPECT_EQ(GameConflictState(), 102);
  CloseConflictBox(nullptr, 0);
  EXPECT_EQ(GameConflictOpen(), 0);
  EXPECT_EQ(GameConflictState(), 0);
}

TEST_F(ConflictTest, AFailedBackupDeletesNothing) {
  // With a plain file named CRC the backup directory cannot be made, so the box still shows but no
  // file is deleted and nothing is announced.
  PutFile("CRC", Bytes(3, 1));  // a plain file where the directory should go
  Disagree(0x0001);
  EXPECT_EQ(ShowGameConflictBox(), 2);
  EXPECT_TRUE(std::filesystem::exists(GameFileName(kGame, ".TU5")));
  EXPECT_TRUE(std::filesystem::exists(GameFileName(kGame, ".GU5")));
  Pump();
  EXPECT_TRUE(PeerGot(2).empty());
  CloseConflictBox(nullptr, 0);
}

TEST_F(ConflictTest, StateOneKeepsTheFilesAndOkStaysPut) {
  Disagree(0x9999);
  EXPECT_EQ(ShowGameConflictBox(), 1);
  EXPECT_TRUE(std::filesystem::exists(GameFileName(kGame, ".TU5")));
  // State 1 (their CRC greater) keeps the files where they are and also leaves a copy under CRC/.
  EXPECT_TRUE(std::filesystem::exists("CRC/" + GameFileName(kGame, ".TU5")));
  EXPECT_EQ(OkUser(), 0);
  CloseConflictBox(nullptr, 0);
  // Closing after state 1 leaves the game open.
  EXPECT_EQ(CurrentListedGameId(), kGame);
  // Only "OK" after state 2 of the current game returns to the set-up menu.
  Disagree(0x0001);
  ShowGameConflictBox();
  EXPECT_EQ(OkUser(), 1);
  CloseConflictBox(nullptr, 0);
}

TEST_F(GameListTest, LoadGameListTakesTurnFilesInAnyCaseInSortedOrder) {
  // Names in upper, lower and mixed case are all read.
  WriteTurnFileOf("0000000B.TU5", MakeRecord(0xB, 2, 1));
  WriteTurnFileOf("0000000a.tu5", MakeRecord(0xA, 1, 2));
  PutFile("0000000C.TU5", Bytes(40, 9));  // does not read
  WriteTurnFileOf("0000000D.Tu5", MakeRecord(0xD, 0, 1));
  WriteTurnFilesOf("0000000E.TU5", {MakeRecord(0xE, 1, 1), MakeRecord(0xE, 1, 1)});  // goes on after its end
  LoadGameList();
  // Loaded in sorted id order A, B, D; the 40-byte C file does not parse and the E file is refused
  // because bytes follow its record.
  ASSERT_EQ(ListedGameCount(), 3);
  EXPECT_EQ(ListedGameAt(0)->gameId, 0xAu);
  EXPECT_EQ(ListedGameAt(1)->gameId, 0xBu);
  EXPECT_EQ(ListedGameAt(2)->gameId, 0xDu);
  EXPECT_EQ(ListedGameAt(0)->seatCount, 2);
}

TEST_F(GameListTest, DeleteListedGameFilesFindsFilesInEitherCase) {
  for (const char* name : {"0000ABCD.MU5", "0000ABCD.GU5", "0000abcd.tu5", "0000ABCE.TU5"}) PutFile(name, Bytes(5, 1));
  GameInfo g = MakeRecord(kGame, 1, 1);
  AddListedGame(&g);
  // Removes the game's files whatever their case, leaves files of other ids alone, and takes the
  // game off the list.
  DeleteListedGameFiles(kGame);
  for (const char* name : {"0000ABCD.MU5", "0000ABCD.GU5", "0000abcd.tu5"})
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  EXPECT_TRUE(std::filesystem::exists("0000ABCE.TU5"));
  EXPECT_EQ(ListedGameCount(), 0);
}

TEST_F(GameListTest, SeatsAndNations) {
  struct Case {
    int32_t turn, seats, humans, expected;
  };
  // Each row is turn, seats, humans, result: 0 means added; refused at turn 1, with 7 seats, or
  // when the seats already reach the human count (4 of 4).
  const Case cases[] = {{0, 1, 4, 0}, {1, 1, 4, 1}, {0, 7, 7, 1}, {0, 4, 4, 1}, {0, 3, 4, 0}};
  for (const Case& c : cases) {
    GameInfo g = MakeRecord(kGame, c.turn, c.seats);
    g.settings.humanPlayers = uint8_t(c.humans);
    PlayerSeat s{};
    s.playerId = 6;
    s.nation = 5;
    EXPECT_EQ(AddSeatToGame(&g, &s), c.expected) << c.turn << " " << c.seats;
    if (c.expected == 0) {
      EXPECT_EQ(g.seatCount, c.seats + 1);
      // The new seat's player id is its index, not the 6 passed in; its nation is kept.
      EXPECT_EQ(g.seats[c.seats].playerId, c.seats);
      EXPECT_EQ(g.seats[c.seats].nation, 5);
    }
  }
  // With no game open every nation reads as free.
  EXPECT_EQ(IsNationFree(1), 1);  // no current game
  GameInfo g = MakeRecord(kGame, 0, 2);
  AddListedGame(&g);
  Open(kGame);
  // Nation 1 is taken by a seat of the opened two-seat record, nation 2 is not.
  EXPECT_EQ(IsNationFree(1), 0);
  EXPECT_EQ(IsNationFree(2), 1);
}

class NationNames : public GameDataScreenFixture {};

// Each nation has its name in a sentence's form and standing alone; a label's opens with a
// capital ("Tamari Lands", where a sentence reads "the Tamari Lands").
TEST_F(NationNames, EveryNationHasItsTextAndOthersFallBack) {
  // StringsInit returns 0 once the text tables load, and the name forms read from them.
  ASSERT_EQ(StringsInit(), 0);
  for (auto* form : {&GetNationNameText, &GetNationLabelText}) {
    std::set<std::string> seen;
    for (int32_t n = 0; n <= 8; ++n) {
      const char* text = form(n);
      ASSERT_NE(text, nullptr);
      seen.insert(text);
    }
    // Nine distinct texts for nations 0..8, so no two nations share a name in either form.
    EXPECT_EQ(seen.size(), 9u);
    EXPECT_STREQ(form(9), form(0));
    // Ids outside 0..8 on either side fall back to nation 0's text rather than a null.
    EXPECT_STREQ(form(-1), form(0));
  }
  for (int32_t n = 0; n <= 8; ++n) EXPECT_TRUE(std::isupper(static_cast<unsigned char>(GetNationLabelText(n)[0]))) << n;
  EXPECT_STREQ(GetNationLabelText(5), "Tamari Lands");
}

}  // namespace
