// The game file: the chunk order by game type, the refusals of damaged files, the random
// seed's save and reload, and a whole model that goes out and comes back the same.
#include "flow/game_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ai/ai_state.h"
#include "dialogs/message_lists.h"
#include "dialogs/news_state.h"
#include "engine/byte_order.h"
#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "flow/scenario_record.h"
#include "model/model_state.h"
#include "model/save_stream.h"
#include "model/unit_production.h"
#include "rules/move_commands.h"
#include "rules/turn_update.h"
#include "tests/flow/new_game_tables.h"
#include "tests/model/founding_fixture.h"

namespace {
using Bytes = std::vector<uint8_t>;

// One chunk as Chunks splits a plain file: the four tag bytes, and the body that follows the
// 4-byte little-endian length field.
struct Chunk {
  std::string tag;
  Bytes body;
};

// Every test starts from FoundingTest's set-up, then cleared game tables, game type 4 and the
// current save version. Each test also owns a ScratchDir for the files it saves and loads.
class GameFileTest : public FoundingTest {
 protected:
  // The base set-up runs first, so the clearing and the settings below act on the model it built.
  // With game type 4 a save opens with only the "U5  " chunk; ChunkOrderFollowsTheGameType shows
  // this.
  void SetUp() override {
    FoundingTest::SetUp();
    ClearGameTables();
    LiveSettings().gameType = 4;
    SetVersion(kSaveVersion);
  }
  ScratchDir scratch_;

  // What a new game clears besides the model reset.
  static void ClearGameTables() { ClearNewGameTables(); }

  // Saves the live model to a file, plain or scrambled; 0 on success.
  static int32_t Save(const char* name, int flags = 0) {
    // A failed open is reported but not stopped, so WriteU5 then gets a negative descriptor and
    // returns 1 (see DamagedFilesAreRefused). The close result is ORed with the write result, so
    // the save counts as done only when both are 0.
    const int fd = FileOpen(name, kFileWrite | flags);
    EXPECT_GE(fd, 0);
    const int32_t result = WriteU5(fd);
    return FileClose(fd) | result;
  }
  // Only ReadU5's result comes back, and the close result is dropped. The tests read 0 as loaded
  // and 1 as refused.
  static int32_t Load(const char* name, int flags = 0) {
    const int fd = FileOpen(name, kFileRead | flags);
    EXPECT_GE(fd, 0);
    const int32_t result = ReadU5(fd);
    FileClose(fd);
    return result;
  }
  // Reads the whole file into bytes. A file that cannot be opened gives an empty vector.
  static Bytes FileBytes(const char* name) {
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement, before the
  // next Load opens the file.
  static void WriteFile(const char* name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The chunks of a plain file.
  static std::vector<Chunk> Chunks(const Bytes& file) {
    // Walks header by header: tag at at, length at at+4, body from at+8, next header at
    // at+8+length. For example, "U5  " with no body moves at to 8, and "TURN" with a 4-byte body
    // moves it a further 12. The loop stops once fewer than 8 bytes remain, so a trailing partial
    // header is dropped.
    std::vector<Chunk> chunks;
    for (size_t at = 0; at + 8 <= file.size();) {
      const uint32_t length = GetLe32(file.data() + at + 4);
      Chunk c{std::string(reinterpret_cast<const char*>(file.data() + at), 4), {}};
      c.body.assign(file.begin() + long(at + 8), file.begin() + long(at + 8 + length));
      chunks.push_back(c);
      at += 8 + length;
    }
    return chunks;
  }
  static std::vector<std::string> Tags(const Bytes& file) {
    std::vector<std::string> tags;
    for (const Chunk& c : Chunks(file)) tags.push_back(c.tag);
    return tags;
  }
  // Writes the framing that Chunks reads. Tags must be four characters to read back in the same
  // frame. For example, {"TURN", Value(2)} becomes 12 bytes: "TURN", 04 00 00 00, 02 00 00 00.
  static Bytes Join(const std::vector<Chunk>& chunks) {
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
  // Goes through uint32_t, so a negative value is stored as its two's complement; -1 becomes ff ff
  // ff ff.
  static Bytes Value(int32_t v) {
    Bytes b(4);
    PutLe32(b.data(), uint32_t(v));
    return b;
  }

  // A world with a thing of every class and every table of the game files in use.
  void MakeFullWorld() {
    // Gives each seat a different counter (100 plus the seat), so a counter that is lost or
    // swapped between seats shows up in the snapshot.
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 100 + seat);
    Colony* colony = AddStandingColony(IdOf(0, 1), 0, kSite - 10, kSite, 2, {500, 40, 30, 200, 90});
    colony->colonyFlags = kColonyExport;
    colony->defence[1] = 4;
    AddBuilding(IdOf(0, 4), colony, kFarm, 1, Cell(kSite - 8), Cell(kSite));
    TrainingBuilding* tb =
        Add<TrainingBuilding>(kKindBuilding, IdOf(0, 5), 0, Cell(kSite - 12), Cell(kSite), IdOf(0, 1));
    tb->type = kTraining;
    tb->level = 1;
    tb->groupB[1] = 77;
    // Marks the training building's cell as built, next to the thing placed there above.
    SetCellBuilt(kSite - 12, kSite);
    // The village and its lot refer to each other. Its storeId names the CommodityLot added below,
    // and that lot's last argument names the village.
    Village* v = Add<Village>(kKindColony, IdOf(6, 1), kNativeOwner, Cell(kSite + 20), Cell(kSite));
    std::strcpy(v->name, "Ashkari");
    v->storeId = IdOf(6, 2);
    v->fullWarriors = 6;
    v->warriorsA = 2;
    v->attitude[0] = 120;
    Add<CommodityLot>(kKindLot, IdOf(6, 2), kNativeOwner, Cell(kSite + 20), Cell(kSite), IdOf(6, 1));
    Unit* settler = AddSettler(IdOf(0, 10), kSite, kSite);
    std::strcpy(settler->name, "Mara");
    settler->unitFlags = kUnitStaysAuto | kUnitHasOrders;
    AddCargo(IdOf(0, 11), settler, {300, 10, 10, 100, 60});
    Ship* ship = AddShip(IdOf(1, 1), 2, Cell(kSite + 5), Cell(kSite + 5), 1);
    std::strcpy(ship->name, "Tern");
    ship->attributes[1] = 3;
    ship->shipLevel = 2;

    // Route entry 3 is keyed to the settler IdOf(0, 10), so it links a table entry to a unit in
    // the object list.
    RouteRecord& route = GetRouteTable()[3];
    route.kind = kRouteOfUnit;
    route.key = IdOf(0, 10);
    route.count = 2;
    route.points[1][0] = 7;
    route.target = -1;
    // Trade offers are raw byte records: the target colony id goes in little-endian at
    // kOfferTargetOffset, and the flags go in as a single byte.
    PutLe32(GetTradeOffer(2) + kOfferTargetOffset, uint32_t(IdOf(0, 1)));
    GetTradeOffer(2)[kOfferFlagsOffset] = kOfferStanding;
    GetShipment(999)->kind = 3;
    GetShipment(999)->tag = 0;
    GetShipment(999)->turnsLeft = 1234;
    // A pending battle, which the round-trip test expects to come back free with its record
    // intact.
    SetBattleState(0, kBattlePending);
    GetBattleRecord(0)[400] = 9;
    SiteTable& sites = GetSiteTable();
    sites.count = 2;
    sites.sites[1].type = 28;
    sites.sites[1].count = 1;
    std::strcpy(sites.sites[1].name, "Saltmere");
    sites.sites[1].x[0] = 40;
    sites.sites[1].y[0] = 41;
    PlayerEconomy& e = *GetPlayerEconomy(1);
    e.colonyTerm = 55;
    e.percent[2] = -3;
    AddPlayerFeature(1, kFeatureGoldHeld, 900);
    e.skillPoints[6] = 17;
    GetEconomyTrailer()[1] = -8;
    SetSeatTurnSeconds(1, 240);
    SetAverageTurnTime(280);
    GetStartPositions()[1] = StartPoint{1000, -2};
    GetSeatColours()[1] = 9;
    GetScenarioRecord().blocks[0].texts[0] = "Hold the coast.";
    GetScenarioRecord().europeanCount = 2;
    for (ScenarioShip& ship : GetScenarioRecord().european) {
      ship.level = 2;
      ship.turn = 7;
      ship.explorerCount = 1;
      ship.explorers[0] = 3;
    }
    AiStateBlock* ai = GetAiStateBlock(1);
    ai->length = 3;
    ai->data[2] = 0x77;
    SetAdviceSeen(1, 40, 1);
    SetCellHeight(77, 5, 6);
    SetGameName("Coastline.GU5");
    SetTurnCounter(5);
    SetTurnNumber(5);
    SetSaveSerial(0x1234abcd);
    LiveSettings().scenario = 1;
    LiveSettings().winningScore = 4000;
    LiveSettings().flags = 1;
  }
};

// The seed is fixed before each save, because the save draws from gMainRandom into its RAND chunk.
// With the same seed, two saves can match byte for byte.
TEST_F(GameFileTest, AWholeModelComesBackTheSameAndSavesTheSameBytes) {
  MakeFullWorld();
  const std::string before = Snapshot();
  SeedRandom(&gMainRandom, 99);
  ASSERT_EQ(Save("first.gu5", kFileScrambled), 0);

  ResetGameModel();
  ClearGameTables();
  ClearMap();
  LiveSettings() = GameSettings{};
  SetGameName("Other");
  SetSaveSerial(0);
  // Proves the reset changed something, so the later equality shows the load restored the model
  // and is not just what was left from before.
  ASSERT_NE(Snapshot(), before);
  // The seats, the name and the turn number travel in the game description record, not in
  // the game state.
  for (int32_t seat : {0, 1}) AddSeat(seat, 0, kPlayerHuman);
  SetGameName("Coastline");
  SetTurnNumber(5);
  ASSERT_EQ(Load("first.gu5", kFileScrambled), 0);
  // A loaded battle keeps its record but is no longer pending.
  EXPECT_EQ(GetBattleState(0), kBattleFree);
  EXPECT_EQ(GetBattleRecord(0)[400], 9);
  // The pending state is the one difference the load makes on purpose. Putting it back lets the
  // whole snapshot be compared.
  SetBattleState(0, kBattlePending);
  EXPECT_EQ(Snapshot(), before);

  SeedRandom(&gMainRandom, 99);
  ASSERT_EQ(Save("second.gu5", kFileScrambled), 0);
  // Saving the loaded model gives the same bytes as the first save, so nothing is lost or
  // reordered on the way through.
  EXPECT_EQ(FileBytes("second.gu5"), FileBytes("first.gu5"));
}

TEST_F(GameFileTest, MessagesAndTheNewsTravelInTheGameFile) {
  for (int32_t seat : {0, 1}) AddSeat(seat, 0, kPlayerHuman);
  ClearAllMessages();
  const int32_t ints[] = {1, 2};
  const char* texts[] = {"Meet at the ford", ""};
  // Seat 1 gets one int and only the first text. Seat 0 gets two ints and both texts, including
  // the empty one, which must come back as an entry of its own (checked further down).
  PostMessageArgs(GetPlayerMessageList(1), kChatMessageId, ints, 1, texts, 1);
  PostMessageArgs(GetPlayerMessageList(0), 5001, ints, 2, texts, 2);
  PostMessage1(GetNewsList(), 100301, 1);
  GetNewsState().seed = 4242;
  SeedRandom(&gMainRandom, 7);
  ASSERT_EQ(Save("first.gu5"), 0);

  ClearAllMessages();
  ASSERT_EQ(Load("first.gu5"), 0);
  const MessageRecord* note = GetPlayerMessageList(1)->head;
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->id, kChatMessageId);
  EXPECT_EQ(note->texts, (std::vector<std::string>{"Meet at the ford"}));
  ASSERT_NE(GetPlayerMessageList(0)->head, nullptr);
  EXPECT_EQ(GetPlayerMessageList(0)->head->texts, (std::vector<std::string>{"Meet at the ford", ""}));
  ASSERT_NE(GetNewsList()->head, nullptr);
  EXPECT_EQ(GetNewsState().seed, 4242);

  SeedRandom(&gMainRandom, 7);
  ASSERT_EQ(Save("second.gu5"), 0);
  EXPECT_EQ(FileBytes("second.gu5"), FileBytes("first.gu5"));
  // Cleared again at the end, as at the start, so these lists do not carry into the next test.
  ClearAllMessages();
}

TEST_F(GameFileTest, ChunkOrderFollowsTheGameType) {
  const std::vector<std::string> middle = {"SNUM", "VERS", "TURN", "GSET", "GVAR", "WMAP",
                                           "IDCN", "TOMS", "BATL", "TRAD", "FTRD", "DIPn",
                                           "MESS", "MOTH", "SCOR", "DISC", "PATH", "AIAI",
                                           "PLTM", "SCEN"};
  struct Case {
    int32_t gameType;
    int32_t scenario;
    std::vector<std::string> head;
    bool tutorial;
  };
  // Type 3 adds "zelk" after "U5  ", type 2 with scenario 1 appends TUST, and type 5 inserts TGAM
  // at index 3. For type 5, head plus middle reads "U5  ", "SNUM", "VERS", "TURN"…, so TGAM lands
  // before TURN.
  const Case cases[] = {{4, 2, {"U5  "}, false},
                        {3, 2, {"U5  ", "zelk"}, false},
                        {2, 1, {"U5  "}, true},
                        {5, 0, {"U5  "}, false}};
  for (const Case& c : cases) {
    LiveSettings().gameType = c.gameType;
    LiveSettings().scenario = c.scenario;
    ASSERT_EQ(Save("order.gu5"), 0);
    const Bytes file = FileBytes("order.gu5");
    std::vector<std::string> expected = c.head;
    expected.insert(expected.end(), middle.begin(), middle.end());
    // Inserting at begin()+3 counts the head, which is one entry long in the type 5 case.
    if (c.gameType == 5) expected.insert(expected.begin() + 3, "TGAM");
    if (c.tutorial) expected.push_back("TUST");
    expected.push_back("RAND");
    expected.push_back("DONE");
    EXPECT_EQ(Tags(file), expected) << c.gameType;
    const std::vector<Chunk> chunks = Chunks(file);
    if (c.gameType == 3) {
      // The "zelk" body is held to at most 255 bytes, and the TGAM body is exactly 519 bytes, the
      // size DamagedFilesAreRefused insists on.
      EXPECT_LE(chunks[1].body.size(), 255u);
    }
    if (c.gameType == 5) {
      EXPECT_EQ(chunks[3].body.size(), 519u);
    }
    // The last chunk, DONE, always has an empty body.
    EXPECT_EQ(chunks[chunks.size() - 1].body.size(), 0u);
  }
}

// A copy of the generator is advanced once to learn the value a save should draw. After Save the
// live generator must equal that copy, so the save draws exactly one value.
TEST_F(GameFileTest, ASaveDrawsOnceAndTheLoadReseedsWithTheDraw) {
  SeedRandom(&gMainRandom, 7);
  RandomState expected = gMainRandom;
  const uint32_t drawn = NextRandom(&expected);
  SeedRandom(&gMainRandom, 7);
  ASSERT_EQ(Save("rand.gu5"), 0);
  EXPECT_EQ(gMainRandom.w0, expected.w0);
  EXPECT_EQ(gMainRandom.w1, expected.w1);
  const std::vector<Chunk> chunks = Chunks(FileBytes("rand.gu5"));
  // RAND is the next-to-last chunk, just before DONE, and its body starts with the drawn value.
  EXPECT_EQ(GetLe32(chunks[chunks.size() - 2].body.data()), drawn);
  SeedRandom(&gMainRandom, 1);
  // The generator is seeded with 1 first, so after the load both words equal the drawn value
  // whatever the generator held before.
  ASSERT_EQ(Load("rand.gu5"), 0);
  EXPECT_EQ(gMainRandom.w0, drawn);
  EXPECT_EQ(gMainRandom.w1, drawn);
}

// A "SCEN" chunk (perhaps another machine's) whose used entries break the template's ranges is
// refused, since arrivals index their tables by its counts; unused entries are not looked at.
TEST_F(GameFileTest, AScenarioChunkOutsideTheTemplateRangesIsRefused) {
  // Builds a record that keeps every range. Each case below breaks just one field of it.
  auto valid = [](ScenarioRecord& r) {
    ClearScenario(&r);
    r.textCount = 1;
    std::strcpy(r.blocks[0].name, "Harbour Bay");
    r.game.seatCount = 2;
    r.game.seats[1].playerId = 1;
    r.europeanCount = 2;
    r.nativeCount = 1;
    for (ScenarioShip* s : {&r.european[0], &r.european[1], &r.native[0]}) {
      s->level = 2;
      s->turn = 4;
      s->leaderCount = 1;
      s->leaders[0] = ScenarioLeader{5, -4, 9, 1, {kScenarioCavalry}, {5}};
      s->explorerCount = 1;
      s->explorers[0] = 1;
      s->settlerCount = 1;
      s->settlers[0] = ScenarioSettler{1, {1000, 0, 0, 0, 1000}};
    }
    // Out-of-range values are placed in unused entries: arrival 5 is past europeanCount 2, and
    // leader 1 is past leaderCount 1. The record is still accepted, which shows the reader checks
    // only used entries.
    r.european[5].level = 99;  // beyond the count
    r.european[0].leaders[1].level = 99;
  };
  using Breaker = void (*)(ScenarioRecord&);
  const std::pair<const char*, Breaker> cases[] = {
      {"text count 4", [](ScenarioRecord& r) { r.textCount = 4; }},
      {"eleven European arrivals", [](ScenarioRecord& r) { r.europeanCount = 11; }},
      {"a negative native count", [](ScenarioRecord& r) { r.nativeCount = -1; }},
      {"eight seats", [](ScenarioRecord& r) { r.game.seatCount = 8; }},
      {"a second seat with id 0", [](ScenarioRecord& r) { r.game.seats[1].playerId = 0; }},
      {"world size 257", [](ScenarioRecord& r) { r.game.settings.worldSize = 257; }},
      {"three leaders", [](ScenarioRecord& r) { r.european[1].leaderCount = 3; }},
      {"eight explorers", [](ScenarioRecord& r) { r.native[0].explorerCount = 8; }},
      {"four settlers", [](ScenarioRecord& r) { r.european[0].settlerCount = 4; }},
      {"sixteen units", [](ScenarioRecord& r) { r.european[0].leaders[0].unitCount = 16; }},
      {"leader level 6", [](ScenarioRecord& r) { r.european[1].leaders[0].level = 6; }},
      {"unit code 3", [](ScenarioRecord& r) { r.native[0].leaders[0].unitCode[0] = 3; }},
      {"unit level 0", [](ScenarioRecord& r) { r.european[0].leaders[0].unitLevel[0] = 0; }},
      {"explorer level 6", [](ScenarioRecord& r) { r.european[0].explorers[0] = 6; }},
      {"settler level 0", [](ScenarioRecord& r) { r.european[0].settlers[0].level = 0; }},
      {"amount 1001", [](ScenarioRecord& r) { r.native[0].settlers[0].amount[2] = 1001; }},
      {"European ship level 5", [](ScenarioRecord& r) { r.european[1].level = 5; }},
      {"native ship level 3", [](ScenarioRecord& r) { r.native[0].level = 3; }},
      {"arrival turn 301", [](ScenarioRecord& r) { r.european[0].turn = 301; }},
      {"first attribute -5", [](ScenarioRecord& r) { r.european[0].leaders[0].firstAttribute = -5; }},
  };
  // The valid record must first load back as saved. Otherwise a refusal in the loop could come
  // from something other than the broken field.
  valid(GetScenarioRecord());
  ASSERT_EQ(Save("scen.gu5"), 0);
  ClearScenarioRecord();
  ASSERT_EQ(Load("scen.gu5"), 0);
  EXPECT_STREQ(GetScenarioRecord().blocks[0].name, "Harbour Bay");
  EXPECT_EQ(GetScenarioRecord().european[1].settlers[0].amount[0], 1000);
  for (const auto& [what, breakIt] : cases) {
    SCOPED_TRACE(what);
    valid(GetScenarioRecord());
    breakIt(GetScenarioRecord());
    // The writer does not check the ranges, so a broken record still saves. Only the load refuses
    // it.
    ASSERT_EQ(Save("scen.gu5"), 0);
    EXPECT_EQ(Load("scen.gu5"), 1);
    // valid sets europeanCount to 2, so reading 0 here shows the refused record was cleared rather
    // than partly kept.
    EXPECT_EQ(GetScenarioRecord().europeanCount, 0);  // nothing of the refused record stays
  }
}

// Chunk by chunk: "turn" sets the counter to 12, "ptrn" sets the number to 11, and "vers" gives
// 110, the save version. The read ends at "done", so the "TURN" with 99 after it is never applied.
TEST_F(GameFileTest, TagsAreReadWithoutRegardToCase) {
  const Bytes file = Join({{"u5  ", {}}, {"turn", Value(12)}, {"ptrn", Value(11)},
                           {"vers", Value(110)}, {"done", {}}, {"TURN", Value(99)}});
  WriteFile("lower.gu5", file);
  EXPECT_EQ(Load("lower.gu5"), 0);
  EXPECT_EQ(GetTurnCounter(), 12);
  EXPECT_EQ(GetTurnNumber(), 11);
}

TEST_F(GameFileTest, AnUnlistedEmptyChunkEndsTheRead) {
  // The empty unlisted "XTRA" ends the read after the first "TURN", so the counter keeps 3 rather
  // than 4.
  WriteFile("end.gu5", Join({{"U5  ", {}}, {"zelk", {}}, {"TURN", Value(3)}, {"XTRA", {}},
                             {"TURN", Value(4)}}));
  EXPECT_EQ(Load("end.gu5"), 0);
  EXPECT_EQ(GetTurnCounter(), 3);
}

TEST_F(GameFileTest, AGamFileRegistersExactlyItsPlayers) {
  // The fixture has a player 1 before the load. After the load only player 4 is found, so the load
  // replaces the registered players rather than adding to them.
  ASSERT_NE(FindPlayer(1), nullptr);
  PlayerRecord r{};
  r.id = 4;
  r.type = kPlayerComputer;
  std::strcpy(r.name, "Tide");
  Bytes body(kPlayerRecordSize);
  EncodePlayerRecord(r, body.data());
  WriteFile("turn.tu5", Join({{"GAM ", {}}, {"PLYR", body}, {"DONE", {}}}));
  ASSERT_EQ(Load("turn.tu5"), 0);
  EXPECT_EQ(FindPlayer(0), nullptr);
  EXPECT_EQ(FindPlayer(1), nullptr);
  ASSERT_NE(FindPlayer(4), nullptr);
  EXPECT_STREQ(FindPlayer(4)->name, "Tide");
}

// Player 7 is encoded once here and used in the "PLYR of no seat" case.
TEST_F(GameFileTest, DamagedFilesAreRefused) {
  Bytes player(kPlayerRecordSize);
  PlayerRecord r{};
  r.id = 7;
  EncodePlayerRecord(r, player.data());
  const Bytes full = Join({{"U5  ", {}}, {"TURN", Value(2)}, {"DONE", {}}});
  auto settings = [](int32_t worldSize) {
    GameSettings s{};
    s.worldSize = worldSize;
    Bytes b(kGameSettingsSize);
    PackGameSettings(s, b.data());
    return b;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // The full file is 28 bytes: "U5  " takes 8, TURN 12 and DONE 8. Cutting 10 bytes leaves 18,
  // which ends two bytes into TURN's body. Cutting 4 leaves 24, which ends after DONE's tag but
  // before its length.
  const Case cases[] = {
      {"first chunk", Join({{"TURN", Value(2)}, {"DONE", {}}})},
      {"no DONE", Join({{"U5  ", {}}, {"TURN", Value(2)}})},
      {"cut inside a chunk", Bytes(full.begin(), full.end() - 10)},
      {"cut inside a header", Bytes(full.begin(), full.end() - 4)},
      {"version 109", Join({{"U5  ", {}}, {"VERS", Value(109)}, {"DONE", {}}})},
      {"small chunk over 5000", Join({{"U5  ", {}}, {"XTRA", Bytes(5001)}, {"DONE", {}}})},
      {"TGAM not 519", Join({{"U5  ", {}}, {"TGAM", Bytes(518)}, {"DONE", {}}})},
      {"short PLYR", Join({{"U5  ", {}}, {"PLYR", Bytes(60)}, {"DONE", {}}})},
      {"PLYR of no seat", Join({{"U5  ", {}}, {"PLYR", player}, {"DONE", {}}})},
      {"overread section", Join({{"U5  ", {}}, {"PLTM", Bytes(31)}, {"DONE", {}}})},
      {"bad battle count", Join({{"U5  ", {}}, {"BATL", {0, 0, 0, 21}}, {"DONE", {}}})},
      {"world size 257", Join({{"U5  ", {}}, {"GSET", settings(kMaxWorldSize + 1)}, {"DONE", {}}})},
      {"world size 544,498,021", Join({{"U5  ", {}}, {"GSET", settings(544498021)}, {"DONE", {}}})},
  };
  for (const Case& c : cases) {
    WriteFile("bad.gu5", c.file);
    EXPECT_EQ(Load("bad.gu5"), 1) << c.name;
    // Checked after every refusal: a rejected GSET must not leave its world size in the live
    // settings.
    EXPECT_LE(LiveSettings().worldSize, kMaxWorldSize) << c.name;
  }
  // Exactly kMaxWorldSize is accepted, so the limit is inclusive.
  WriteFile("edge.gu5", Join({{"U5  ", {}}, {"GSET", settings(kMaxWorldSize)}, {"DONE", {}}}));
  EXPECT_EQ(Load("edge.gu5"), 0);
  EXPECT_EQ(LiveSettings().worldSize, kMaxWorldSize);
  // A negative length on a block chunk.
  Bytes negative = Join({{"U5  ", {}}, {"WMAP", {}}, {"DONE", {}}});
  // Offset 12 is WMAP's length field: "U5  " fills bytes 0 to 7, WMAP's tag fills 8 to 11, and its
  // length fills 12 to 15. As a signed value 0xffffffff is -1.
  PutLe32(negative.data() + 12, 0xffffffffu);
  WriteFile("bad.gu5", negative);
  EXPECT_EQ(Load("bad.gu5"), 1);
  // The version is stored before it is refused.
  WriteFile("bad.gu5", Join({{"U5  ", {}}, {"VERS", Value(109)}, {"DONE", {}}}));
  // The result is ignored here. This step checks only that version 109 was stored before the
  // refusal.
  Load("bad.gu5");
  EXPECT_EQ(GetVersion(), 109);
  // A negative descriptor makes both the reader and the writer return 1.
  EXPECT_EQ(ReadU5(-1), 1);
  EXPECT_EQ(WriteU5(-1), 1);
}

TEST_F(GameFileTest, ShortAndLongBodiesAreReadToTheirEnd) {
  // A section with bytes left over, a block chunk longer than its block and one shorter.
  Bytes times(40, 0);
  // The PLTM body is 40 bytes, 8 more than the 32 it reads. The extra bytes must be skipped so
  // that GSET, which follows, still starts at its own header.
  times[3] = 200;  // the average, then seven seats and 8 bytes more
  Bytes settings(60, 0);
  settings[36] = 3;  // game type
  // Byte 59 falls past what the settings read takes from the 60-byte body, and the load still
  // succeeds.
  settings[59] = 0xee;
  Bytes vars(10, 0);
  vars[0] = 5;
  WriteFile("long.gu5", Join({{"U5  ", {}}, {"PLTM", times}, {"GSET", settings},
                              {"GVAR", vars}, {"TURN", Value(6)}, {"DONE", {}}}));
  // Set before the load: the 10-byte GVAR body does not reach entry 3, so that entry must keep 11.
  GetStartPositions()[3] = StartPoint{11, 12};
  ASSERT_EQ(Load("long.gu5"), 0);
  EXPECT_EQ(GetAverageTurnTime(), 200);
  EXPECT_EQ(LiveSettings().gameType, 3);
  EXPECT_EQ(GetStartPositions()[0].x, 5);
  EXPECT_EQ(GetStartPositions()[3].x, 11);  // past the short body: unchanged
  // TURN comes after all three odd-sized bodies. Reading 6 shows the reader moved on by each
  // chunk's own length.
  EXPECT_EQ(GetTurnCounter(), 6);
}

// Random damage to a saved game never crashes the reader: it loads or refuses.
TEST_F(GameFileTest, RandomlyDamagedFilesLoadOrAreRefused) {
  MakeFullWorld();
  ASSERT_EQ(Save("good.gu5"), 0);
  const Bytes good = FileBytes("good.gu5");
  for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    std::mt19937 rng(seed);
    Bytes bad = good;
    // Between 1 and 8 bytes are changed for each seed.
    const int flips = 1 + int(rng() % 8);
    for (int i = 0; i < flips; ++i) {
      // Damage lands on the chunk headers and the object list more often than on the map.
      const size_t at = rng() % 2 ? rng() % bad.size() : bad.size() - 1 - rng() % 60000;
      bad[at] = uint8_t(rng());
    }
    // One time in three the file is also cut to a random shorter length, which may be zero.
    if (rng() % 3 == 0) bad.resize(rng() % bad.size());
    WriteFile("bad.gu5", bad);
    // The model is reset before each load, so a part-loaded model from one seed does not shape the
    // next.
    ResetGameModel();
    const int32_t result = Load("bad.gu5");
    EXPECT_TRUE(result == 0 || result == 1) << seed;
  }
}

TEST(GameFileNames, NameIsTheHexIdAndExtension) {
  char name[kGameFileNameSize];
  // The id is written as eight uppercase hex digits, zero-padded, followed by the extension as
  // given.
  MakeGameFileName(name, ".GU5", 0x00ab12cd);
  EXPECT_STREQ(name, "00AB12CD.GU5");
  MakeTurnFileName(name, 0xffffffffu);
  EXPECT_STREQ(name, "FFFFFFFF.TU5");
  SetSaveSerial(0x42);
  // An id of 0 takes the save serial instead, so 0x42 gives "00000042.SU5".
  MakeGameFileName(name, ".SU5", 0);
  EXPECT_STREQ(name, "00000042.SU5");
  EXPECT_EQ(GetSaveVersion(), 110);
  EXPECT_STREQ(ChunkTagName(kTagDiplomacy), "DIPn");
  // A tag number with no name gives nullptr.
  EXPECT_EQ(ChunkTagName(38), nullptr);
}
}  // namespace

namespace {
// Plays one fixed turn from a fixed game and compares the CRC-32 of the saved file against a
// stored value, catching any change in what the turn does or how the game is saved.
class GoldenTurnTest : public GameFileTest {
 protected:
  // On a mismatch the test prints the new CRC in hex.
  static constexpr uint32_t kTurnCrc = 1916970483;

  // The game before the turn: two seats' colonies with stores and buildings, a village, units,
  // a ship and lots, on a fixed seed.
  void BuildGame() {
    // Resets the model, the tables and the map before building, so a second call starts from the
    // same empty state as the first.
    ResetGameModel();
    ClearGameTables();
    ClearMap();
    // Seat 0 sees a square around kSite with sides 2*kSeenRadius+1 cells long.
    for (int32_t dy = -kSeenRadius; dy <= kSeenRadius; ++dy)
      for (int32_t dx = -kSeenRadius; dx <= kSeenRadius; ++dx) SetCellSeen(0, kSite + dx, kSite + dy);
    for (int32_t seat : {0, 1}) AddSeat(seat, seat, kPlayerHuman);
    LiveSettings() = GameSettings{};
    LiveSettings().gameType = 4;
    LiveSettings().movement = 1;
    LiveSettings().timerBonus = 1;
    SetVersion(kSaveVersion);
    SetSaveSerial(0x00c0ffee);
    SetTurnCounter(9);
    SetTurnNumber(9);
    // Both generators get fixed seeds, because the turn update and the save both draw from them.
    SeedRandom(&gMainRandom, 12345);
    SeedRandom(&gSecondRandom, 1);
    for (int32_t seat = 0; seat < kIdCounterSeats; ++seat) SetIdCounter(seat, 100 + seat);
    Colony* home = AddStandingColony(IdOf(0, 1), 0, kSite - 10, kSite, 2, {5000, 500, 500, 5000, 900});
    AddBuilding(IdOf(0, 4), home, kFarm, 1, Cell(kSite - 8), Cell(kSite));
    home->population = 120;
    Colony* rival = AddStandingColony(IdOf(1, 1), 1, kSite + 40, kSite, 1, {300, 0, 0, 100, 20});
    rival->colonyFlags = kColonyExport;
    rival->population = 40;
    Village* v = Add<Village>(kKindColony, IdOf(6, 1), kNativeOwner, Cell(kSite), Cell(kSite + 30));
    std::strcpy(v->name, "Ashkari");
    v->storeId = IdOf(6, 2);
    v->fullWarriors = 8;
    v->warriorsA = 2;
    v->villageFlags = kVillageRegrowTwo;
    Add<CommodityLot>(kKindLot, IdOf(6, 2), kNativeOwner, Cell(kSite), Cell(kSite + 30), IdOf(6, 1));
    Unit* a = AddSettler(IdOf(0, 50), kSite, kSite);
    AddCargo(IdOf(0, 51), a, {300, 10, 10, 100, 60});
    AddSettler(IdOf(0, 52), kSite + 10, kSite);
    AddShip(IdOf(1, 60), 1, Cell(kSite + 5), Cell(kSite + 15), 1);
    AddUnitOf(IdOf(1, 61), kClassInfantry, 1, Cell(kSite + 41), Cell(kSite + 1), kNoThing, 1);
  }

  // Seat 0 plays its turn; every machine then rebuilds the game from before the turn, replays
  // the queue, runs the update and saves. Returns the saved file's CRC-32.
  uint32_t PlayAndSave() {
    // Runs in two phases. First seat 0 issues its commands, and the command buffer is copied out.
    // Then the game is rebuilt, the copy is put back, and the commands are applied and the turn
    // processed as every machine would.
    BuildGame();
    // Founding acts for the current player, so seat 0 is set here and cleared to -1 once its
    // commands are queued.
    founding_.currentPlayer = 0;
    const ThingId colony = Found(0, IdOf(0, 50), "Harbour");
    EXPECT_NE(colony, kNoThing);
    // Places the city centre at kSite, where the founding settler IdOf(0, 50) stood.
    IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, colony, kCityCenter, kSite, kSite, 0);
    IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 1), kGoldMine, kSite - 14, kSite, 0);
    EXPECT_EQ(IssueUpgradeBuilding(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 4)), 0);
    ThingId built = kNoThing;
    // The new unit's id comes back in built, and it is looked up after the turn to show the queued
    // build happened.
    EXPECT_EQ(IssueBuildUnit(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 3), kClassSettler, 0, -1, 0,
                             kNoThing, 0, &built),
              kBuildQueued);
    ApplyMoveUnit(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 52), Cell(kSite + 12), Cell(kSite + 3));
    IssueRenameUnit(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 52), "Wren");
    IssueSetColonyExport(kPhaseTurnUpdate, nullptr, 0, IdOf(0, 1), 1);
    ReissuePlayerState(0);
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    // The bytes are copied out before the second BuildGame. Only these bytes carry seat 0's turn
    // into the rebuilt game.
    const std::vector<uint8_t> turn(buffer, buffer + *used);

    founding_.currentPlayer = -1;
    BuildGame();
    GetCommandBuffer(&buffer, &used);
    std::memcpy(buffer, turn.data(), turn.size());
    *used = int32_t(turn.size());
    // Applies the replayed commands first, then ProcessModelTurn runs the turn update on the
    // result.
    RunCommands(kPhaseApply);
    ProcessModelTurn();
    // The turn did what the seat asked.
    const Colony* harbour = dynamic_cast<Colony*>(FindThing(colony));
    EXPECT_TRUE(harbour && std::string(harbour->name) == "Harbour");
    EXPECT_NE(FindUnit(built), nullptr);
    EXPECT_STREQ(FindUnit(IdOf(0, 52))->name, "Wren");
    EXPECT_EQ(dynamic_cast<Building*>(FindThing(IdOf(0, 4)))->level, 2);
    // The turn counter and number move on before the save, as after a real turn, and both go into
    // the file.
    SetTurnCounter(GetTurnCounter() + 1);
    SetTurnNumber(GetTurnCounter());
    EXPECT_EQ(Save("turn.gu5", kFileScrambled), 0);
    return Crc32File("turn.gu5");
  }
};

// The second run in the same process must give the same CRC, so no state may carry over from the
// first game.
TEST_F(GoldenTurnTest, AFixedSeedAndQueueGiveTheSameSavedGame) {
  const uint32_t first = PlayAndSave();
  EXPECT_EQ(first, kTurnCrc) << std::hex << first;
  // Again in the same process after a reset: nothing leaks from one game into the next.
  EXPECT_EQ(PlayAndSave(), first);
}
}  // namespace
