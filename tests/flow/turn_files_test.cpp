// The game and turn files: the turn file's blocks, reading it back whole or commands only,
// refusing damaged files, merging another machine's file, the queue filters, saving and
// loading the game, copies and backups, new game ids and the end-of-turn bookkeeping.
#include "flow/turn_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "engine/window.h"
#include "flow/game_file.h"
#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/turn_process.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/model_state.h"
#include "model/players.h"
#include "rules/routes.h"
#include "rules/turn_update.h"
#include "tests/flow/new_game_tables.h"
#include "tests/model/founding_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kGameId = 0x1234ABCD;
constexpr int32_t kTurn = 5;

// One tagged piece of a file as Chunks splits it. The 4-byte little-endian length between the tag
// and the body is not kept, because Join recomputes it from the body size.
struct Chunk {
  std::string tag;
  Bytes body;
};

// A kind-33 record of the seat and stamp with n data bytes (n + 8 bytes in all).
Bytes Cmd(int32_t seat, int32_t stamp, int32_t n = 4, uint8_t fill = 0x5A) {
  // The record is filled with the fill byte, then byte 0 takes the kind, byte 1 the seat, bytes
  // 2-3 the stamp and the length field its n. For example Cmd(1, 5, 9) is 17 bytes, which
  // QueueContents reports as size 17.
  Bytes r(size_t(n + kAiStateHeaderSize), fill);
  r[0] = kAiStateKind;
  r[1] = uint8_t(seat);
  PutLe16(r.data() + 2, uint16_t(stamp));
  PutLe32(r.data() + kAiStateLengthOffset, uint32_t(n));
  return r;
}

// Puts records straight into the queue, as the turn file's reader does.
void Queue(const Bytes& record) {
  // Bypasses any reader or checker: the bytes are copied to the end of the live buffer and the
  // used count is raised. The assertion keeps the queue strictly below kCommandQueueBytes, and on
  // failure it returns only from this helper.
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  ASSERT_LT(*used + int32_t(record.size()), kCommandQueueBytes);
  std::memcpy(buffer + *used, record.data(), record.size());
  *used += int32_t(record.size());
}

struct InQueue {
  int32_t seat, stamp, size;
  bool operator==(const InQueue&) const = default;
};
// Lists each queued record's seat, stamp and size in queue order. The walk starts at the buffer
// whatever is in it, so the empty check keeps it from reading a record that is not there.
std::vector<InQueue> QueueContents() {
  std::vector<InQueue> out;
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  if (*used == 0) return out;
  for (uint8_t* r = buffer; r; r = NextCommand(r))
    out.push_back({CommandPlayerOf(r), CommandStampOf(r), GetCommandSize(r)});
  return out;
}

std::string Name(uint32_t id, const char* ext) {
  char name[kGameFileNameSize];
  MakeGameFileName(name, ext, id);
  return name;
}

// A file's bytes as the game reads them (unscrambled when asked).
Bytes ReadAll(const std::string& name, bool scrambled) {
  Bytes out;
  const int fd = FileOpen(name.c_str(), kFileRead | (scrambled ? kFileScrambled : 0));
  if (fd < 0) return out;
  uint8_t piece[4096];
  for (int32_t n; (n = FileRead(fd, piece, sizeof piece)) > 0;) out.insert(out.end(), piece, piece + n);
  FileClose(fd);
  return out;
}
void WriteAll(const std::string& name, const Bytes& bytes, bool scrambled) {
  const int fd = FileOpen(name.c_str(), kFileWrite | (scrambled ? kFileScrambled : 0));
  ASSERT_GE(fd, 0);
  FileWrite(fd, bytes.data(), int32_t(bytes.size()));
  ASSERT_EQ(FileClose(fd), 0);
}
// The bytes as they lie on disk, still scrambled, so files can be compared byte for byte without
// going through the handle layer.
Bytes StoredBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Splits a file into 8-byte headers (tag, then LE32 length) and their bodies, stopping once fewer
// than 8 bytes remain. A body is cut at the file's end, so a short file or a length field that is
// too large gives a short last chunk and never reads past the end.
std::vector<Chunk> Chunks(const Bytes& file) {
  std::vector<Chunk> chunks;
  for (size_t at = 0; at + 8 <= file.size();) {
    const uint32_t length = GetLe32(file.data() + at + 4);
    Chunk c{std::string(reinterpret_cast<const char*>(file.data() + at), 4), {}};
    const size_t end = std::min(file.size(), size_t(at + 8 + length));
    c.body.assign(file.begin() + long(at + 8), file.begin() + long(end));
    chunks.push_back(c);
    at += 8 + length;
  }
  return chunks;
}
Bytes Join(const std::vector<Chunk>& chunks) {
  Bytes out;
  for (const Chunk& c : chunks) {
    out.insert(out.end(), c.tag.begin(), c.tag.end());
    uint8_t length[4];
    PutLe32(length, uint32_t(c.body.size()));
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), c.body.begin(), c.body.end());
  }
  return out;
}
// A "CMD " body: turn, seat, inner length, the records, the spare byte.
Bytes Block(int32_t turn, int32_t seat, const std::vector<Bytes>& records, int32_t innerDelta = 0) {
  Bytes commands;
  for (const Bytes& r : records) commands.insert(commands.end(), r.begin(), r.end());
  Bytes body(12);
  PutLe32(body.data(), uint32_t(turn));
  PutLe32(body.data() + 4, uint32_t(seat));
  PutLe32(body.data() + 8, uint32_t(int32_t(commands.size()) + innerDelta));
  body.insert(body.end(), commands.begin(), commands.end());
  body.push_back(0);
  return body;
}
Bytes Record(const GameInfo& info) {
  Bytes raw(kGameInfoSize);
  PackGameInfo(info, raw.data());
  return raw;
}

// Every test starts from game kGameId, named "Harbour", at turn and turn counter 5 with game CRC
// 0xC0FFEE. It has three human seats, 0 to 2, all waiting, and no current player.
class TurnFilesTest : public FoundingTest {
 protected:
  void SetUp() override {
    FoundingTest::SetUp();
    ClearNewGameTables();
    ClearGameList();
    SetCurrentPlayer(-1);
    LiveSettings().gameType = 4;
    SetVersion(kSaveVersion);
    SetSaveSerial(kGameId);
    SetGameName("Harbour");
    SetTurnCounter(kTurn);
    SetTurnNumber(kTurn);
    SetGameCrc(0xC0FFEE);
    for (int32_t seat = 0; seat < 3; ++seat) {
      PlayerRecord p{};
      p.id = uint8_t(seat);
      p.type = kPlayerHuman;
      p.nation = uint8_t(seat);
      p.turnStatus = kTurnWaiting;
      std::snprintf(p.name, sizeof p.name, "Seat %d", int(seat));
      RegisterPlayer(&p);
    }
  }
  void TearDown() override {
    SetCurrentPlayer(-1);
    ClearGameList();
    FoundingTest::TearDown();
  }
  std::string TurnFile() const { return Name(kGameId, ".TU5"); }
  // The record as built from the live model, which is also what WriteTurnFile stores.
  static GameInfo Current() {
    GameInfo g;
    BuildGameInfoRecord(&g);
    return g;
  }
  // A received turn file of the current game with the given blocks.
  static Bytes Received(const GameInfo& info, const std::vector<Bytes>& blocks) {
    std::vector<Chunk> chunks{{"GAM ", {}}, {"TGAM", Record(info)}};
    for (const Bytes& b : blocks) chunks.push_back({"CMD ", b});
    chunks.push_back({"DONE", {}});
    return Join(chunks);
  }
  ScratchDir scratch_;
};

// The queue holds seat runs 2, 2, 3, 2. Records of n = 4, 6 and 10 are 12, 14 and 18 bytes, so the
// blocks carry 12 + 14 = 26, then 12, then 18 command bytes. Seat 2 gets two blocks because its
// records are not adjacent.
TEST_F(TurnFilesTest, InterleavedSeatsAreWrittenAsSeparateBlocksWithTheirLengths) {
  Queue(Cmd(2, kTurn, 4));
  Queue(Cmd(2, kTurn, 6));
  Queue(Cmd(3, kTurn, 4));
  Queue(Cmd(2, kTurn, 10));
  ASSERT_EQ(WriteTurnFile(), 0);
  const std::vector<Chunk> chunks = Chunks(ReadAll(TurnFile(), true));
  ASSERT_EQ(chunks.size(), 6u);
  EXPECT_EQ(chunks[0].tag, "GAM ");
  EXPECT_EQ(chunks[1].tag, "TGAM");
  EXPECT_EQ(chunks[1].body.size(), size_t(kGameInfoSize));
  EXPECT_EQ(chunks[5].tag, "DONE");
  const struct {
    int32_t seat, commandBytes;
  } expected[3] = {{2, 12 + 14}, {3, 12}, {2, 18}};
  for (int i = 0; i < 3; ++i) {
    const Chunk& c = chunks[size_t(2 + i)];
    SCOPED_TRACE(i);
    EXPECT_EQ(c.tag, "CMD ");
    // Each body is its command bytes plus the 12-byte header and the spare byte.
    EXPECT_EQ(c.body.size(), size_t(expected[i].commandBytes + 13));
    EXPECT_EQ(GetLeS32(c.body.data()), kTurn);
    EXPECT_EQ(GetLeS32(c.body.data() + 4), expected[i].seat);
    EXPECT_EQ(GetLeS32(c.body.data() + 8), expected[i].commandBytes);
    EXPECT_EQ(c.body.back(), 0);
  }
}

TEST_F(TurnFilesTest, AnEmptyQueueWritesNoBlock) {
  ASSERT_EQ(WriteTurnFile(), 0);
  std::vector<std::string> tags;
  for (const Chunk& c : Chunks(ReadAll(TurnFile(), true))) tags.push_back(c.tag);
  EXPECT_EQ(tags, (std::vector<std::string>{"GAM ", "TGAM", "DONE"}));
}

TEST_F(TurnFilesTest, ARunTooLargeForOneBlockLeavesThePreviousFile) {
  Queue(Cmd(1, kTurn));
  ASSERT_EQ(WriteTurnFile(), 0);
  // The first write stores a small file that the failed write below must leave byte for byte as it
  // was.
  const Bytes before = StoredBytes(TurnFile());
  for (int i = 0; i < 7; ++i) Queue(Cmd(1, kTurn, 7400));  // 7 x 7408 > 50,000 - 13
  EXPECT_EQ(WriteTurnFile(), 1);
  EXPECT_EQ(StoredBytes(TurnFile()), before);
  // The failed write also leaves no temporary file named ".TMP" behind.
  EXPECT_FALSE(std::filesystem::exists(Name(kGameId, ".TMP")));
}

TEST_F(TurnFilesTest, ReadingWholeResetsTheModelWhileCommandsOnlyKeepsIt) {
  Queue(Cmd(0, kTurn));
  Queue(Cmd(1, kTurn, 20));
  ASSERT_EQ(WriteTurnFile(), 0);
  const std::vector<InQueue> written = QueueContents();

  // The model moves on: another turn, another name, another seat state, another queue.
  auto moveOn = [] {
    ClearCommandQueue();
    Queue(Cmd(2, kTurn + 1));
    SetTurnCounter(kTurn + 1);
    SetTurnNumber(kTurn + 1);
    SetGameName("Elsewhere");
    FindPlayer(1)->turnStatus = kTurnHandedIn;
  };
  moveOn();
  // A commands-only read replaces the queue with the file's records, dropping the moved-on seat-2
  // record, while turn, name and seat state keep their moved-on values.
  ASSERT_EQ(ReadTurnFile(kGameId, 1), 0);
  EXPECT_EQ(QueueContents(), written);
  EXPECT_EQ(GetTurnNumber(), kTurn + 1);
  EXPECT_STREQ(GetGameName(), "Elsewhere");
  EXPECT_EQ(FindPlayer(1)->turnStatus, kTurnHandedIn);

  moveOn();
  // A whole read also takes turn, turn counter, name, seat count and seat states back from the
  // stored record.
  ASSERT_EQ(ReadTurnFile(kGameId, 0), 0);
  EXPECT_EQ(QueueContents(), written);
  EXPECT_EQ(GetTurnNumber(), kTurn);
  EXPECT_EQ(GetTurnCounter(), kTurn);
  EXPECT_STREQ(GetGameName(), "Harbour");
  EXPECT_EQ(GetPlayerCount(), 3);
  EXPECT_EQ(FindPlayer(1)->turnStatus, kTurnWaiting);
  // Any id with no turn file of its own is refused with 1.
  EXPECT_EQ(ReadTurnFile(0x0BADF00D, 0), 1);
}

TEST_F(TurnFilesTest, DamagedTurnFilesAreRefusedWithoutQueueingTheBadBlock) {
  const GameInfo info = Current();
  Bytes badSeats = Record(info);
  PutLe32(badSeats.data() + kGameInfoSeatCountOffset, 9);
  Bytes kind50 = Cmd(1, kTurn);
  kind50[0] = 50;
  Bytes negativeLength = Cmd(1, kTurn);
  PutLe32(negativeLength.data() + kAiStateLengthOffset, uint32_t(-4));
  Bytes truncated = Cmd(1, kTurn, 40);
  truncated.resize(20);
  const Bytes good = Block(kTurn, 1, {Cmd(1, kTurn)});
  // One 7408-byte record, padded with zeros to kCommandBlockBytes and given a matching inner
  // length, so that only the block's size sets it apart. Its case expects 2, unlike the 1 of every
  // other refusal.
  Bytes huge = Block(kTurn, 1, {Cmd(1, kTurn, 7400)});
  huge.resize(kCommandBlockBytes, 0);
  PutLe32(huge.data() + 8, uint32_t(kCommandBlockBytes - 13));
  const struct Case {
    const char* what;
    std::vector<Chunk> chunks;
    int32_t result;
  } cases[] = {
      {"inner length above the chunk", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {Cmd(1, kTurn)}, 1)}}, 1},
      {"inner length below the chunk", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {Cmd(1, kTurn)}, -2)}}, 1},
      {"truncated command", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {truncated})}}, 1},
      {"kind above 49", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {kind50})}}, 1},
      {"kind 33 with a negative length", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {negativeLength})}}, 1},
      {"a command of another seat", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {Cmd(1, kTurn), Cmd(2, kTurn)})}}, 1},
      {"a command of another turn", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 1, {Cmd(1, kTurn), Cmd(1, kTurn - 1)})}}, 1},
      {"a block seat outside 0..6", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Block(kTurn, 7, {Cmd(7, kTurn)})}}, 1},
      {"a chunk shorter than a block header", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", Bytes(8, 0)}}, 1},
      {"a block of 50,000 bytes", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", huge}}, 2},
      {"a record of another length", {{"GAM ", {}}, {"TGAM", Bytes(518, 0)}}, 1},
      {"a 10-byte record", {{"GAM ", {}}, {"TGAM", Bytes(10, 0)}}, 1},
      {"a seat count of 9", {{"GAM ", {}}, {"TGAM", badSeats}}, 1},
      {"an unlisted tag", {{"GAM ", {}}, {"TGAM", Record(info)}, {"WHAT", {}}}, 1},
      {"no \"GAM \" first", {{"U5  ", {}}, {"TGAM", Record(info)}}, 1},
      {"no \"DONE\"", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", good}}, 1},
      {"a second turn file after \"DONE\"",
       {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", good}, {"DONE", {}}, {"GAM ", {}}, {"TGAM", Record(info)}}, 1},
      {"a \"DONE\" with a body", {{"GAM ", {}}, {"TGAM", Record(info)}, {"CMD ", good}, {"DONE", Bytes(4, 0)}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Chunk> chunks = c.chunks;
    // Each case gets a closing "DONE" appended unless it already ends with one or is the case
    // about a missing "DONE". Without this, most cases would be refused for that missing end and
    // not for their own damage.
    if (chunks.back().tag != "DONE" && std::string(c.what) != "no \"DONE\"") chunks.push_back({"DONE", {}});
    WriteAll(TurnFile(), Join(chunks), true);
    // Cleared per case, so the check below sees only what this case's read queued.
    ClearCommandQueue();
    EXPECT_EQ(ReadTurnFile(kGameId, 1), c.result);
    // A good block read before the damage may stay queued. A record of any other seat must not,
    // which covers the seat-2 record inside a seat-1 block and the seat-7 block.
    for (const InQueue& q : QueueContents()) EXPECT_EQ(q.seat, 1) << "only the good block";
  }
}

// A turn file that holds no game record has no state to read: refused, as the game list's own
// check refuses it, and the model stays as it was.
TEST_F(TurnFilesTest, ATurnFileWithoutAGameRecordIsRefused) {
  const struct Case {
    const char* what;
    std::vector<Chunk> chunks;
  } cases[] = {
      {"only \"GAM \" and \"DONE\"", {{"GAM ", {}}, {"DONE", {}}}},
      {"commands without a record", {{"GAM ", {}}, {"CMD ", Block(kTurn, 1, {Cmd(1, kTurn)})}, {"DONE", {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(TurnFile(), Join(c.chunks), true);
    GameInfo out{};
    EXPECT_FALSE(ReadTurnFileRecord(TurnFile().c_str(), &out));
    // Both read modes refuse with 1 and leave name, turn and seat count as they were set just
    // before.
    for (int32_t commandsOnly : {0, 1}) {
      SetGameName("Elsewhere");
      SetTurnNumber(kTurn + 1);
      EXPECT_EQ(ReadTurnFile(kGameId, commandsOnly), 1) << commandsOnly;
      EXPECT_STREQ(GetGameName(), "Elsewhere") << commandsOnly;
      EXPECT_EQ(GetTurnNumber(), kTurn + 1) << commandsOnly;
      EXPECT_EQ(GetPlayerCount(), 3) << commandsOnly;
    }
  }
}

// Game records the game list's check refuses, each at the first value past a limit, against
// every reader of a record: each refuses the file and changes nothing.
TEST_F(TurnFilesTest, EveryReaderRefusesAGameRecordTheGameListRefuses) {
  const GameInfo good = Current();
  const struct Case {
    const char* what;
    void (*spoil)(GameInfo&);
  } cases[] = {
      {"a second seat with id 0", [](GameInfo& g) { g.seats[1].playerId = 0; }},
      {"a seat id of 9", [](GameInfo& g) { g.seats[2].playerId = 9; }},
      {"nation 99", [](GameInfo& g) { g.seats[0].nation = 99; }},
      {"nation 9", [](GameInfo& g) { g.seats[1].nation = 9; }},
      {"world size 544,498,021", [](GameInfo& g) { g.settings.worldSize = 544498021; }},
      {"world size 257", [](GameInfo& g) { g.settings.worldSize = kMaxWorldSize + 1; }},
      {"world size -1", [](GameInfo& g) { g.settings.worldSize = -1; }},
      {"7 human seats", [](GameInfo& g) { g.settings.humanPlayers = kMaxSideCount + 1; }},
  };
  constexpr uint32_t kCopy = 0x00C0FFEE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameInfo bad = good;
    c.spoil(bad);
    const Bytes badFile = Received(bad, {Block(kTurn, 1, {Cmd(1, kTurn)})});
    // The local turn file and the game as they stand.
    ResetGameModel();
    ApplyGameInfo(&good, 1);
    ClearCommandQueue();
    Queue(Cmd(0, kTurn, 6));
    ASSERT_EQ(WriteTurnFile(), 0);
    const Bytes local = StoredBytes(TurnFile());

    WriteAll("IN.MU5", badFile, true);
    EXPECT_EQ(MergeTurnFile("IN.MU5"), kMergeRefused);
    EXPECT_EQ(StoredBytes(TurnFile()), local);
    EXPECT_EQ(QueueContents(), (std::vector<InQueue>{{0, kTurn, 14}}));

    GameInfo out{};
    EXPECT_FALSE(ReadTurnFileRecord("IN.MU5", &out));
    // The same bad record inside a plain "U5  " file is refused by ReadGameInfo with 0.
    WriteAll("SCEN.SU5", Join({{"U5  ", {}}, {"TGAM", Record(bad)}, {"DONE", {}}}), false);
    EXPECT_EQ(ReadGameInfo("SCEN.SU5", &out), 0);

    for (int32_t commandsOnly : {0, 1}) {
      WriteAll(TurnFile(), badFile, true);
      EXPECT_EQ(ReadTurnFile(kGameId, commandsOnly), 1);
      EXPECT_EQ(GetPlayerCount(), 3);
      // Seat 0's nation is still 0, so no part of the bad record was applied before the refusal.
      EXPECT_EQ(FindPlayer(0)->nation, 0);
      EXPECT_EQ(LiveSettings().worldSize, good.settings.worldSize);
      EXPECT_EQ(QueueContents(), (std::vector<InQueue>{{0, kTurn, 14}}));
    }

    // The copy reports 0 even though the local turn file holds the bad record. It leaves no copied
    // turn file and lists no copy.
    EXPECT_EQ(CopyGameFiles(kGameId, kCopy, "Copy"), 0);
    EXPECT_FALSE(std::filesystem::exists(Name(kCopy, ".TU5")));
    EXPECT_EQ(FindListedGame(kCopy), nullptr);
    // Puts back the good local turn file for the next case.
    WriteAll(TurnFile(), local, true);
  }
  // At the limits the same readers take the record.
  GameInfo edge = good;
  edge.settings.worldSize = kMaxWorldSize;
  edge.settings.humanPlayers = kMaxSideCount;
  edge.seats[2].nation = 8;
  GameInfo out{};
  WriteAll(TurnFile(), Received(edge, {}), true);
  EXPECT_TRUE(ReadTurnFileRecord(TurnFile().c_str(), &out));
  EXPECT_EQ(ReadTurnFile(kGameId, 0), 0);
  EXPECT_EQ(LiveSettings().worldSize, kMaxWorldSize);
  edge.settings.worldSize = 0;
  WriteAll("SCEN.SU5", Join({{"U5  ", {}}, {"TGAM", Record(edge)}, {"DONE", {}}}), false);
  EXPECT_EQ(ReadGameInfo("SCEN.SU5", &out), 1);
}

// A seat's turn file full of route records, keyed to ids that name nothing and to every one of
// its own units: another seat's route still finds its slot when the turn is replayed.
TEST_F(TurnFilesTest, ForgedRouteRecordsLeaveAnotherSeatsRouteItsSlot) {
  // A route command of the given seat stamped with kTurn. Its payload after the command header is
  // a two-step route of a unit keyed by key, with no target.
  auto route = [](int32_t seat, ThingId key) {
    Bytes r(kRouteCommandSize, 0);
    SetCommandHeader(r.data(), kCmdRoute, seat);
    PutLe16(r.data() + 2, uint16_t(kTurn));
    RouteRecord rec{};
    rec.count = 2;
    rec.kind = kRouteOfUnit;
    rec.key = key;
    rec.target = kNoThing;
    WriteRouteRecord(rec, r.data() + kCommandHeaderSize);
    return r;
  };
  std::vector<Bytes> forged;
  // kRouteSlots routes keyed to ids in 0x10000 upwards, which no added unit has.
  for (int32_t i = 0; i < kRouteSlots; ++i) forged.push_back(route(1, 0x10000 + i));  // name nothing
  for (int32_t i = 0; i < kRouteSlots; ++i) {
    // One unit per key in 0x20000 upwards, laid out 40 to a row from cell (10, 10), each with a
    // forged route of its own.
    AddUnitOf(0x20000 + i, 0, 0, Cell(10 + i % 40), Cell(10 + i / 40), kNoThing, 1);
    forged.push_back(route(1, 0x20000 + i));
  }
  AddUnitOf(0x30000, 0, 0, Cell(60), Cell(60), kNoThing, 2);
  // The forged routes fill two seat-1 blocks, split at record 150. Seat 2's single route comes in
  // the last block, after every forged one.
  const std::vector<Bytes> blocks = {Block(kTurn, 1, std::vector<Bytes>(forged.begin(), forged.begin() + 150)),
                                     Block(kTurn, 1, std::vector<Bytes>(forged.begin() + 150, forged.end())),
                                     Block(kTurn, 2, {route(2, 0x30000)})};
  WriteAll(TurnFile(), Received(Current(), blocks), true);
  // Starts from an empty route table, so every route counted below comes from replaying this file.
  ClearRouteTable();
  ASSERT_EQ(ReadTurnFile(kGameId, 1), 0);
  // Replays the queued commands in the apply phase, which is where the route records take table
  // slots.
  RunCommands(kPhaseApply);
  EXPECT_NE(FindRoute(kRouteOfUnit, 0x30000), nullptr);
  for (int32_t i = 0; i < kRouteSlots; ++i) EXPECT_EQ(FindRoute(kRouteOfUnit, 0x10000 + i), nullptr);
  int32_t ofSeat1 = 0;
  for (int32_t i = 0; i < kRouteSlots; ++i) ofSeat1 += FindRoute(kRouteOfUnit, 0x20000 + i) != nullptr;
  // Seat 1 gets kRouteSlots less 2 x kRouteSeatReserve of its units' routes, and the keys that
  // name nothing get none, yet seat 2's route above was still placed.
  EXPECT_EQ(ofSeat1, kRouteSlots - 2 * kRouteSeatReserve);
}

TEST_F(TurnFilesTest, AChunkLengthThatWouldRunPastTheLargestPositionEndsTheSearch) {
  Bytes file = Join({{"U5  ", {}}, {"SNUM", Bytes(4, 1)}, {"WMAP", Bytes(16, 7)}, {"TGAM", Record(Current())}});
  // The offset is 8 for the "U5  " header plus 12 for "SNUM" with its 4-byte body, plus 4 past the
  // "WMAP" tag, which lands on its length field. With 0x7FFFFFFF there, the reader refuses with 0
  // instead of seeking past the file.
  PutLe32(file.data() + 8 + 12 + 4, 0x7FFFFFFF);  // the "WMAP" length
  WriteAll("HUGE.SU5", file, false);
  GameInfo out{};
  EXPECT_EQ(ReadGameInfo("HUGE.SU5", &out), 0);
}

TEST_F(TurnFilesTest, ABlockThatDoesNotFitTheQueueFailsTheRead) {
  // Records of seat 0 that take the queue to 50 bytes below its end.
  std::vector<Bytes> fillers;
  int32_t total = 0;
  // Each 7500-byte filler is 7508 bytes, added while it still fits below kCommandQueueBytes - 50.
  // The last filler takes the remaining bytes less its 8-byte header, so the seat-0 records total
  // exactly kCommandQueueBytes - 50.
  while (total + 7508 <= kCommandQueueBytes - 50) {
    fillers.push_back(Cmd(0, kTurn, 7500));
    total += 7508;
  }
  fillers.push_back(Cmd(0, kTurn, kCommandQueueBytes - 50 - total - 8));
  std::vector<Bytes> blocks;
  // Six fillers per block, 6 x 7508 = 45,048 command bytes, plus one smaller block for the rest.
  for (size_t i = 0; i < fillers.size(); i += 6)
    blocks.push_back(Block(kTurn, 0, std::vector<Bytes>(fillers.begin() + long(i),
                                                        fillers.begin() + long(std::min(fillers.size(), i + 6)))));
  // A 108-byte seat-1 block cannot fit the 50 bytes left, so the read fails with 1. The seat-0
  // blocks before it stay queued, but nothing of seat 1 does.
  blocks.push_back(Block(kTurn, 1, {Cmd(1, kTurn, 100)}));
  WriteAll(TurnFile(), Received(Current(), blocks), true);
  EXPECT_EQ(ReadTurnFile(kGameId, 1), 1);
  EXPECT_EQ(GetCommandQueueUsed(), kCommandQueueBytes - 50);
  for (const InQueue& q : QueueContents()) EXPECT_EQ(q.seat, 0);
  // The block buffer still holds seat 1's block: appending it again is refused alike.
  EXPECT_EQ(AppendCommands(), 1);
  EXPECT_EQ(GetCommandQueueUsed(), kCommandQueueBytes - 50);
}

TEST_F(TurnFilesTest, MalformedTurnFilesNeverCrashTheReaders) {
  Queue(Cmd(0, kTurn, 30));
  Queue(Cmd(1, kTurn, 12));
  Queue(Cmd(2, kTurn + 1, 3));
  ASSERT_EQ(WriteTurnFile(), 0);
  const Bytes valid = ReadAll(TurnFile(), true);
  // Eight seeds with 40 rounds each, and 1 to 6 random edits per round: overwrite a byte, cut the
  // file short, or insert a byte. An emptied file gets one zero byte back, because the next edit
  // takes rng() modulo the size.
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 40; ++round) {
      Bytes file = valid;
      const int flips = 1 + int(rng() % 6);
      for (int i = 0; i < flips; ++i) {
        switch (rng() % 3) {
          case 0: file[rng() % file.size()] = uint8_t(rng()); break;
          case 1: file.resize(rng() % file.size()); break;
          default: {
            const size_t at = rng() % file.size();
            file.insert(file.begin() + long(at), uint8_t(rng()));
          }
        }
        if (file.empty()) file.push_back(0);
      }
      // The local turn file is reset to the valid one before each merge, so every merge starts
      // from the same local state.
      WriteAll(TurnFile(), valid, true);
      WriteAll("IN.MU5", file, true);
      SCOPED_TRACE(seed * 1000 + uint32_t(round));
      const int32_t merged = MergeTurnFile("IN.MU5");
      // Merge must return 0 to kMergeRefused. A whole read must return 0 to 2 and leave only seats
      // 0 to 6 queued.
      EXPECT_TRUE(merged >= 0 && merged <= kMergeRefused);
      WriteAll(TurnFile(), file, true);
      // Even rounds read whole and odd rounds read commands only.
      const int32_t read = ReadTurnFile(kGameId, round % 2);
      EXPECT_TRUE(read >= 0 && read <= 2);
      for (const InQueue& q : QueueContents()) EXPECT_TRUE(q.seat >= 0 && q.seat <= 6);
      // Back to the game of the fixture for the next round.
      SetSaveSerial(kGameId);
      SetTurnCounter(kTurn);
      SetTurnNumber(kTurn);
      SetGameCrc(0xC0FFEE);
    }
  }
}

class MergeTest : public TurnFilesTest {
 protected:
  // The local turn file holds three 12-byte records: seat 0 and seat 2 of turn 5, and seat 1 of
  // turn 3.
  void SetUp() override {
    TurnFilesTest::SetUp();
    Queue(Cmd(0, kTurn, 4, 0x11));
    Queue(Cmd(1, kTurn - 2, 4, 0x22));  // an old command
    Queue(Cmd(2, kTurn, 4, 0x33));
    ASSERT_EQ(WriteTurnFile(), 0);
  }
  int32_t Merge(const Bytes& file) {
    WriteAll("IN.MU5", file, true);
    return MergeTurnFile("IN.MU5");
  }
};

TEST_F(MergeTest, ACurrentBlockOfASeatThatHandedInIsMergedAndMarksTheSeat) {
  GameInfo theirs = Current();
  theirs.seats[1].turnStatus = kTurnHandedIn;
  // Seat 1 is waiting here but handed in over there, and its block is of this turn. The merge
  // returns 1, marks the seat handed in and appends its 17-byte record, keeping seat 1's turn-3
  // record.
  EXPECT_EQ(Merge(Received(theirs, {Block(kTurn, 1, {Cmd(1, kTurn, 9)})})), 1);
  EXPECT_EQ(FindPlayer(1)->turnStatus, kTurnHandedIn);
  EXPECT_EQ(QueueContents(), (std::vector<InQueue>{{0, kTurn, 12}, {1, kTurn - 2, 12}, {2, kTurn, 12}, {1, kTurn, 17}}));
  // The local turn file now holds the merge.
  ClearCommandQueue();
  // The whole read from disk shows the same four records and the handed-in seat, so the merge
  // rewrote the local turn file.
  ASSERT_EQ(ReadTurnFile(kGameId, 0), 0);
  EXPECT_EQ(FindPlayer(1)->turnStatus, kTurnHandedIn);
  EXPECT_EQ(QueueContents().size(), 4u);
  EXPECT_EQ(GetStoredPlayer(), -1) << "the playing seat is given back";
}

TEST_F(MergeTest, CurrentBlocksAreSkippedByTheSeatsHandInStates) {
  const struct Case {
    const char* what;
    uint8_t localStatus, theirStatus;
    bool merged;
  } cases[] = {
      {"handed in here already", kTurnHandedIn, kTurnHandedIn, false},
      {"not handed in over there", kTurnWaiting, kTurnWaiting, false},
      {"handed in over there only", kTurnWaiting, kTurnHandedIn, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first restores the model from the turn file the previous case left. It then sets
    // seat 2's local status and writes that file again.
    ASSERT_EQ(ReadTurnFile(kGameId, 0), 0);
    FindPlayer(2)->turnStatus = c.localStatus;
    ASSERT_EQ(WriteTurnFile(), 0);
    GameInfo theirs = Current();
    theirs.seats[2].turnStatus = c.theirStatus;
    // Seat 2's 48-byte block is taken only when it is handed in over there and not here. The seat
    // then keeps just that one record, since its earlier record of the turn is replaced.
    Merge(Received(theirs, {Block(kTurn, 2, {Cmd(2, kTurn, 40)})}));
    const std::vector<InQueue> q = QueueContents();
    const bool replaced = q.back() == InQueue{2, kTurn, 48};
    EXPECT_EQ(replaced, c.merged);
    int32_t seat2 = 0;
    for (const InQueue& e : q) seat2 += e.seat == 2;
    EXPECT_EQ(seat2, 1) << "the seat's earlier commands of the turn are replaced";
  }
}

TEST_F(MergeTest, ANextTurnBlockClearsOlderCommandsAndDoesNotMarkTheSeat) {
  GameInfo theirs = Current();
  theirs.turn = kTurn + 1;  // a machine already a turn ahead: no same-turn test
  theirs.seats[1].turnStatus = kTurnHandedIn;
  // The sender is at turn 6 with seat 1's turn-6 block. The merge returns 0, and seat 1's turn-3
  // record drops out of the queue, while its turn-6 record is appended.
  EXPECT_EQ(Merge(Received(theirs, {Block(kTurn + 1, 1, {Cmd(1, kTurn + 1, 2)})})), 0);
  EXPECT_EQ(QueueContents(), (std::vector<InQueue>{{0, kTurn, 12}, {2, kTurn, 12}, {1, kTurn + 1, 10}}));
  EXPECT_EQ(FindPlayer(1)->turnStatus, kTurnWaiting);
}

// Orders that a seat kept by leaving its next turn unfinished travel in the sender's file with the
// seat not handed in: they are no hand-in here, so they are not taken (processing the current turn
// would otherwise count the seat's next turn as handed in). A sender two turns ahead relays the
// next turn's blocks of its previous turn, all handed in.
TEST_F(MergeTest, ANextTurnBlockIsTakenOnlyAsAHandIn) {
  const struct Case {
    const char* what;
    int32_t theirTurn;
    uint8_t theirStatus;
    bool merged;
  } cases[] = {
      {"handed in over there", kTurn + 1, kTurnHandedIn, true},
      {"left unfinished over there", kTurn + 1, kTurnWaiting, false},
      {"relayed by a machine two turns ahead", kTurn + 2, kTurnWaiting, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case restarts from a queue and turn file with no seat-1 record, so the last queued
    // record shows whether the block was taken.
    ClearCommandQueue();
    Queue(Cmd(0, kTurn, 4, 0x11));
    Queue(Cmd(2, kTurn, 4, 0x33));
    ASSERT_EQ(WriteTurnFile(), 0);
    GameInfo theirs = Current();
    theirs.turn = c.theirTurn;
    theirs.seats[1].turnStatus = c.theirStatus;
    Merge(Received(theirs, {Block(kTurn + 1, 1, {Cmd(1, kTurn + 1, 2)})}));
    const std::vector<InQueue> q = QueueContents();
    // Whether or not the block is taken, seat 1 stays waiting here, since its block belongs to the
    // next turn.
    EXPECT_EQ(q.back() == (InQueue{1, kTurn + 1, 10}), c.merged);
    EXPECT_EQ(FindPlayer(1)->turnStatus, kTurnWaiting);
  }
}

TEST_F(MergeTest, BlocksOfOtherTurnsAndUnknownSeatsAreSkipped) {
  GameInfo theirs = Current();
  theirs.seats[1].turnStatus = kTurnHandedIn;
  // A turn-7 block, a turn-4 block and a block of seat 5, which the game does not have, are all
  // passed over, leaving the three local records.
  Merge(Received(theirs, {Block(kTurn + 2, 1, {Cmd(1, kTurn + 2)}), Block(kTurn - 1, 1, {Cmd(1, kTurn - 1)}),
                          Block(kTurn, 5, {Cmd(5, kTurn)})}));
  EXPECT_EQ(QueueContents().size(), 3u);
}

// A file that is refused is not taken and changes nothing: not the model (here seat 2 plays,
// with an order not yet in the turn file), not the stored seat, the local turn file or the
// listed record, even when a block before the refused record, or before an end of the file that
// is not where the file says (cut short, or going on after its "DONE"), would have been taken.
TEST_F(MergeTest, ARefusedFileChangesNothingAndIsNotTaken) {
  GameInfo good = Current();
  good.seats[1].turnStatus = kTurnHandedIn;
  GameInfo otherGame = good;
  otherGame.gameId = 0x55555555;
  otherGame.crc = 0x1;  // a different CRC at the same turn is no disagreement for another game
  GameInfo otherCrc = good;
  otherCrc.crc = 0xFFFFFFF0;
  Bytes outOfRange = Record(good);
  // One seat more than the record holds.
  PutLe32(outOfRange.data() + kGameInfoSeatCountOffset, uint32_t(kGameInfoSeats + 1));
  const Bytes taken = Block(kTurn, 1, {Cmd(1, kTurn, 9)});
  // A good record and a block that would be taken, followed by a second game record as given.
  const auto laterRecord = [&](const Bytes& record) {
    return Join({{"GAM ", {}}, {"TGAM", Record(good)}, {"CMD ", taken}, {"TGAM", record}, {"DONE", {}}});
  };
  // A file that ends where it says, then more: a block that would be taken stands before the end.
  const auto endingWith = [&](const std::vector<Chunk>& end) {
    std::vector<Chunk> chunks = {{"GAM ", {}}, {"TGAM", Record(good)}, {"CMD ", taken}};
    chunks.insert(chunks.end(), end.begin(), end.end());
    return Join(chunks);
  };
  const struct Case {
    const char* what;
    Bytes file;  // empty: no file at all
    int32_t conflict;
  } cases[] = {
      {"no file", {}, 0},
      {"not a turn file", Join({{"DONE", {}}}), 0},
      {"a turn file with no game record", Join({{"GAM ", {}}, {"DONE", {}}}), 0},
      {"blocks with no game record", Join({{"GAM ", {}}, {"CMD ", taken}, {"DONE", {}}}), 0},
      {"a file of another game", Received(otherGame, {taken}), 0},
      {"a later record the check refuses", laterRecord(outOfRange), 0},
      {"a second turn file after \"DONE\"",
       endingWith({{"DONE", {}}, {"GAM ", {}}, {"TGAM", Record(good)}, {"CMD ", taken}, {"DONE", {}}}), 0},
      {"one byte after \"DONE\"",
       [&] {
         Bytes b = endingWith({{"DONE", {}}});
         b.push_back(0);
         return b;
       }(),
       0},
      {"a \"DONE\" with a body", endingWith({{"DONE", Bytes(4, 0)}}), 0},
      {"cut short before \"DONE\"", endingWith({}), 0},
      {"a bad block before \"DONE\"", endingWith({{"CMD ", Block(kTurn, 1, {Cmd(1, kTurn)}, 1)}, {"DONE", {}}}), 0},
      // Last: the conflict it notes stays until the end.
      {"a later record of this turn with another game CRC", laterRecord(Record(otherCrc)), 1},
  };
  // The listed record of this game is checked after every case to show that refusals leave it
  // unchanged.
  GameInfo listed = Current();
  AddListedGame(&listed);
  // Seat 2's extra 14-byte record is in the queue but not in the turn file, so a refused merge
  // that reloaded the file would show.
  Queue(Cmd(2, kTurn, 6, 0x44));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set per case so that the stored seat, 2, can be checked afterwards.
    SetCurrentPlayer(2);
    const std::vector<InQueue> queue = QueueContents();
    const Bytes turnFile = StoredBytes(TurnFile());
    const Bytes record = Record(*FindListedGame(kGameId));
    // The old input is removed, so the "no file" case really merges a file that does not exist.
    // Every other case writes its own.
    std::remove("IN.MU5");
    const int32_t merged = c.file.empty() ? MergeTurnFile("IN.MU5") : Merge(c.file);
    EXPECT_EQ(merged, kMergeRefused);
    EXPECT_EQ(GetStoredPlayer(), 2);
    EXPECT_EQ(QueueContents(), queue);
    for (int32_t seat = 0; seat < 3; ++seat) EXPECT_EQ(FindPlayer(seat)->turnStatus, kTurnWaiting) << seat;
    EXPECT_EQ(StoredBytes(TurnFile()), turnFile);
    EXPECT_EQ(Record(*FindListedGame(kGameId)), record);
    // Only the last case, a later record of this turn with a different CRC, leaves conflict state
    // 1. Placing it last keeps that state away from the earlier cases' checks.
    EXPECT_EQ(GameConflictState(), c.conflict);
  }
  ResetGameConflict();
}

// The refusal writes nothing; the conflict it notes is the game list's to show, and the box copies
// the files into "CRC" as it tells the player.
TEST_F(MergeTest, ADifferentSavedGameOfTheSameTurnIsRefusedAndLeftToTheConflictBox) {
  // A 3-byte game file exists only so the box has a game file to copy.
  WriteAll(Name(kGameId, ".GU5"), Bytes{1, 2, 3}, true);
  const Bytes before = StoredBytes(TurnFile());
  GameInfo theirs = Current();
  theirs.crc = 0xFFFFFFF0;  // above ours
  theirs.seats[1].turnStatus = kTurnHandedIn;
  EXPECT_EQ(Merge(Received(theirs, {Block(kTurn, 1, {Cmd(1, kTurn)})})), kMergeRefused);
  EXPECT_EQ(StoredBytes(TurnFile()), before);
  EXPECT_FALSE(std::filesystem::exists("CRC"));
  EXPECT_EQ(GameConflictState(), 1);
  EXPECT_EQ(GameConflictId(), kGameId);
  // Showing the box returns 1 and copies the unchanged local turn file and the game file into
  // "CRC".
  EXPECT_EQ(ShowGameConflictBox(), 1);
  EXPECT_EQ(StoredBytes("CRC/" + TurnFile()), before);
  EXPECT_TRUE(std::filesystem::exists("CRC/" + Name(kGameId, ".GU5")));
  CloseConflictBox(nullptr, 0);
  WinCloseAll();
}

TEST_F(TurnFilesTest, TheFiltersRemoveTheirCommandsAndKeepTheOrder) {
  const std::vector<Bytes> queue = {Cmd(1, kTurn - 3), Cmd(0, kTurn), Cmd(1, kTurn - 1),
                                    Cmd(1, kTurn), Cmd(2, kTurn - 2), Cmd(1, kTurn)};
  const struct Case {
    const char* what;
    CommandPredicate predicate;
    std::vector<InQueue> kept;
  } cases[] = {
      {"seat 1 of the turn", IsSeatCommandOfTurn, {{1, kTurn - 3, 12}, {0, kTurn, 12}, {1, kTurn - 1, 12}, {2, kTurn - 2, 12}}},
      {"all but seat 1 of the turn", IsOtherThanSeatTurn, {{1, kTurn, 12}, {1, kTurn, 12}}},
      {"not of the turn", IsNotOfTurn, {{0, kTurn, 12}, {1, kTurn, 12}, {1, kTurn, 12}}},
      {"before the previous turn", IsBeforePreviousTurn, {{0, kTurn, 12}, {1, kTurn - 1, 12}, {1, kTurn, 12}, {1, kTurn, 12}}},
      {"no predicate", nullptr, {{1, kTurn - 3, 12}, {0, kTurn, 12}, {1, kTurn - 1, 12}, {1, kTurn, 12}, {2, kTurn - 2, 12}, {1, kTurn, 12}}},
  };
  // The seat-based filters compare against the current player and the turn-based ones against the
  // filter turn, here seat 1 and turn 5.
  SetCurrentPlayer(1);
  SetFilterTurn(kTurn);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearCommandQueue();
    for (const Bytes& r : queue) Queue(r);
    EXPECT_EQ(FilterCommandQueue(c.predicate), 0);
    EXPECT_EQ(QueueContents(), c.kept);
  }
  // These checks run on the queue the unfiltered last case left, which still holds seat 1's turn-5
  // records and no seat-2 record of turn 5.
  EXPECT_EQ(HasSeatCommandsForTurn(1, kTurn), 1);
  EXPECT_EQ(HasSeatCommandsForTurn(2, kTurn), 0);
}

TEST_F(TurnFilesTest, SavingKeepsTheStoredCrcAndAFailedSaveKeepsTheOldGame) {
  ASSERT_EQ(SaveGame(), 0);
  const std::string game = Name(kGameId, ".GU5");
  // The saved CRC is the CRC-32 of the stored game file, and it is nonzero.
  EXPECT_EQ(LastSavedCrc(), Crc32File(game.c_str()));
  EXPECT_NE(LastSavedCrc(), 0u);
  const Bytes saved = StoredBytes(game);
  // The temporary file cannot be made: the save fails and the old game stays.
  std::filesystem::create_directory(Name(kGameId, ".TMP"));
  SetGameName("Changed");
  EXPECT_EQ(SaveGame(), 1);
  EXPECT_EQ(StoredBytes(game), saved);
  std::filesystem::remove(Name(kGameId, ".TMP"));

  ResetGameModel();
  SetSaveSerial(kGameId);
  EXPECT_EQ(LoadGame(), 0);
  EXPECT_EQ(GetTurnCounter(), kTurn);
  SetSaveSerial(0x0BADF00D);
  // With a save serial that has no game file, LoadGame returns 10.
  EXPECT_EQ(LoadGame(), 10);
}

TEST_F(TurnFilesTest, BackupsCopyWhatExists) {
  ASSERT_EQ(SaveGame(), 0);
  // After a save alone there is no turn file. The backup copies only the game file into "CRC", and
  // copies the turn file too once one is written.
  EXPECT_EQ(TurnFileExists(), 0);
  EXPECT_EQ(BackupGame("CRC"), 0);
  EXPECT_EQ(StoredBytes("CRC/" + Name(kGameId, ".GU5")), StoredBytes(Name(kGameId, ".GU5")));
  EXPECT_FALSE(std::filesystem::exists("CRC/" + TurnFile()));
  ASSERT_EQ(WriteTurnFile(), 0);
  EXPECT_EQ(TurnFileExists(), 1);
  EXPECT_EQ(BackupGame("CRC"), 0);
  EXPECT_EQ(StoredBytes("CRC/" + TurnFile()), StoredBytes(TurnFile()));
}

TEST_F(TurnFilesTest, CopyingAGameGivesItTheNewIdAndName) {
  constexpr uint32_t kCopy = 0x00C0FFEE;
  Queue(Cmd(1, kTurn));
  ASSERT_EQ(SaveGame(), 0);
  ASSERT_EQ(WriteTurnFile(), 0);
  EXPECT_EQ(CopyGameFiles(kGameId, kCopy, "A name far longer than thirty characters"), 0);
  GameInfo copied{};
  ResetGameModel();
  ASSERT_EQ(ReadTurnFile(kCopy, 0), 0);
  EXPECT_EQ(GetSaveSerial(), kCopy);
  // The name is cut to its first 30 characters: "A name far longer than thirty " ends with the
  // space after "thirty".
  EXPECT_STREQ(GetGameName(), "A name far longer than thirty ");
  EXPECT_EQ(QueueContents().size(), 1u);
  ASSERT_NE(FindListedGame(kCopy), nullptr);
  copied = *FindListedGame(kCopy);
  EXPECT_EQ(copied.seatCount, 3);
  // The copied game-state file carries the new id.
  SetSaveSerial(kCopy);
  ResetGameModel();
  EXPECT_EQ(LoadGame(), 0);
  // LoadGame finds the copied game file under the new serial, and that file carries the new id.
  EXPECT_EQ(GetSaveSerial(), kCopy);
}

TEST_F(TurnFilesTest, ACopyThatFallsShortLeavesNoPartialFile) {
  constexpr uint32_t kCopy = 0x00C0FFEE;
  ASSERT_EQ(SaveGame(), 0);
  ASSERT_EQ(WriteTurnFile(), 0);
  // Cut the game-state file inside its chunks.
  Bytes game = ReadAll(Name(kGameId, ".GU5"), true);
  // Halving the file leaves it cut inside its chunks. The copy still returns 0 but leaves neither
  // copied file behind.
  game.resize(game.size() / 2);
  WriteAll(Name(kGameId, ".GU5"), game, true);
  EXPECT_EQ(CopyGameFiles(kGameId, kCopy, "Copy"), 0);
  EXPECT_FALSE(std::filesystem::exists(Name(kCopy, ".GU5")));
  EXPECT_FALSE(std::filesystem::exists(Name(kCopy, ".TU5")));
}

// The game file copies whole, but the turn file does not: the copied game file goes too, and
// the copy is not listed.
TEST_F(TurnFilesTest, ACopyWhoseTurnFileFailsLeavesNoCopiedGameFile) {
  constexpr uint32_t kCopy = 0x00C0FFEE;
  ASSERT_EQ(SaveGame(), 0);
  GameInfo bad = Current();
  bad.seats[0].nation = 99;
  const struct Case {
    const char* what;
    Bytes turnFile;
  } cases[] = {
      {"a turn file cut short", [] {
         Bytes b = Join({{"GAM ", {}}, {"TGAM", Bytes(kGameInfoSize, 0)}});
         b.resize(b.size() - 100);
         return b;
       }()},
      {"a game record the list refuses", Received(bad, {})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteAll(TurnFile(), c.turnFile, true);
    EXPECT_EQ(CopyGameFiles(kGameId, kCopy, "Copy"), 0);
    EXPECT_FALSE(std::filesystem::exists(Name(kCopy, ".GU5")));
    EXPECT_FALSE(std::filesystem::exists(Name(kCopy, ".TU5")));
    EXPECT_EQ(FindListedGame(kCopy), nullptr);
  }
  // With a sound turn file the same copy is made.
  ASSERT_EQ(WriteTurnFile(), 0);
  EXPECT_EQ(CopyGameFiles(kGameId, kCopy, "Copy"), 0);
  EXPECT_TRUE(std::filesystem::exists(Name(kCopy, ".GU5")));
  EXPECT_TRUE(std::filesystem::exists(Name(kCopy, ".TU5")));
  EXPECT_NE(FindListedGame(kCopy), nullptr);
}

TEST_F(TurnFilesTest, NewGameIdsAreNonzeroAndNotListedEvenOnAStillClock) {
  const uint32_t first = NewGameId();
  EXPECT_NE(first, 0u);
  GameInfo g{};
  g.gameId = first;
  AddListedGame(&g);
  // The second id is nonzero, differs from the first and is not listed, even with the first
  // already in the list.
  const uint32_t second = NewGameId();
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
  EXPECT_EQ(IsGameListed(second), 0);
}

TEST_F(TurnFilesTest, TheGameRecordIsFoundBehindOtherChunksOfAPlainFile) {
  GameInfo info = Current();
  const Bytes file = Join({{"U5  ", {}}, {"SNUM", Bytes(4, 1)}, {"VERS", Bytes(4, 2)}, {"WMAP", Bytes(3000, 7)},
                           {"TGAM", Record(info)}, {"DONE", {}}});
  WriteAll("SCEN.SU5", file, false);
  GameInfo out{};
  // The record is found behind "SNUM", "VERS" and a 3000-byte "WMAP", and the lower-case name
  // finds the file written in upper case. A file without "TGAM", one cut inside "WMAP" and a
  // missing file all give 0.
  EXPECT_EQ(ReadGameInfo("scen.su5", &out), 1);
  EXPECT_EQ(out.gameId, kGameId);
  EXPECT_EQ(out.seatCount, 3);
  WriteAll("NONE.SU5", Join({{"U5  ", {}}, {"SNUM", Bytes(4, 1)}, {"DONE", {}}}), false);
  EXPECT_EQ(ReadGameInfo("NONE.SU5", &out), 0);
  WriteAll("CUT.SU5", Join({{"U5  ", {}}, {"SNUM", Bytes(4, 1)}, {"WMAP", Bytes(9, 7)}}), false);
  EXPECT_EQ(ReadGameInfo("CUT.SU5", &out), 0);
  EXPECT_EQ(ReadGameInfo("MISSING.SU5", &out), 0);
}

TEST_F(TurnFilesTest, TheFileCrcIsTakenOverPlainFilesOnly) {
  Bytes bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
  WriteAll("PLAIN.BIN", bytes, false);
  const int fd = FileOpen("PLAIN.BIN", kFileRead);
  uint8_t head[10];
  ASSERT_EQ(FileRead(fd, head, 10), 10);
  // On a plain handle the CRC covers the whole file from byte 0 even after 10 bytes were read, and
  // the position stays at 10. On a scrambled handle the CRC is 0.
  EXPECT_EQ(FileCrc(fd), Crc32Update(0, bytes.data(), int32_t(bytes.size())));
  EXPECT_EQ(FileTell(fd), 10);
  FileClose(fd);
  const int scrambled = FileOpen("PLAIN.BIN", kFileRead | kFileScrambled);
  ASSERT_EQ(FileRead(scrambled, head, 10), 10);
  EXPECT_EQ(FileCrc(scrambled), 0u);
  EXPECT_EQ(FileTell(scrambled), 10);
  FileClose(scrambled);
}

TEST_F(TurnFilesTest, EndTurnBookkeepingStartsTheNewTurn) {
  constexpr int32_t t = kTurn + 1;
  // t is turn 6, so its previous turn is 5. The turn-4 record falls below that and is dropped,
  // while the turn-5 and turn-6 records are kept.
  Queue(Cmd(0, kTurn - 1));  // older than the previous turn of t: dropped
  Queue(Cmd(1, kTurn));      // the turn just processed: kept
  Queue(Cmd(2, t));          // seat 2 handed in the new turn already
  ASSERT_EQ(WriteTurnFile(), 0);
  ASSERT_EQ(SaveGame(), 0);
  // Seat 0 is handed in before the bookkeeping and waiting after it. Seat 2, the one seat with a
  // record of turn 6, ends up handed in.
  FindPlayer(0)->turnStatus = kTurnHandedIn;
  SetTurnCounter(t);
  EXPECT_EQ(EndTurnBookkeeping(), 0);
  EXPECT_EQ(GetTurnNumber(), t);
  EXPECT_EQ(GetTurnCounter(), t);
  EXPECT_EQ(QueueContents(), (std::vector<InQueue>{{1, kTurn, 12}, {2, t, 12}}));
  const uint8_t status[3] = {FindPlayer(0)->turnStatus, FindPlayer(1)->turnStatus, FindPlayer(2)->turnStatus};
  EXPECT_EQ(status[0], kTurnWaiting);
  EXPECT_EQ(status[1], kTurnWaiting);
  EXPECT_EQ(status[2], kTurnHandedIn);
  EXPECT_EQ(GetGameCrc(), LastSavedCrc());
  // The turn file now carries the new turn and the saved game's CRC.
  GameInfo written{};
  const std::vector<Chunk> chunks = Chunks(ReadAll(TurnFile(), true));
  ASSERT_GE(chunks.size(), 2u);
  // The second chunk is the game record, which now holds turn 6, seat 2 handed in and the CRC-32
  // of the game file just saved.
  UnpackGameInfo(chunks[1].body.data(), &written);
  EXPECT_EQ(written.turn, t);
  EXPECT_EQ(written.crc, Crc32File(Name(kGameId, ".GU5").c_str()));
  EXPECT_EQ(written.seats[2].turnStatus, kTurnHandedIn);
}

}  // namespace
