// E-mail files: the exact text of written files, the reader's tolerance for what mail
// programs do, the header checks, and that nothing from a bad file reaches a local file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/buttons.h"
#include "engine/crc32.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/pbem.h"
#include "flow/setup_lists.h"
#include "flow/turn_files.h"
#include "model/model_state.h"
#include "tests/flow/transfer_fixture.h"

namespace {

constexpr uint32_t kGame = 0x0000ABCD;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The encoding written out by hand: a length character, then 6-bit values + 32, 0 as '`'.
std::string EncodeLine(const Bytes& bytes, size_t at, size_t n) {
  std::string line(1, char(32 + n));
  for (size_t i = 0; i < n; i += 3) {
    uint8_t g[3] = {0, 0, 0};
    for (size_t k = 0; k < 3 && i + k < n; ++k) g[k] = bytes[at + i + k];
    const uint32_t v[4] = {uint32_t(g[0] >> 2), uint32_t((g[0] & 3) << 4 | g[1] >> 4),
                           uint32_t((g[1] & 15) << 2 | g[2] >> 6), uint32_t(g[2] & 63)};
    for (uint32_t x : v) line += x == 0 ? '`' : char(x + 32);
  }
  return line + "\r\n";
}
std::string Expected(const Bytes& stored, uint32_t game, int32_t turn) {
  char header[96];
  std::snprintf(header, sizeof header, "MVDPBEM  CRC:%08X  GAME:%08X  TURN:%d  |  \r\n\r\n",
                unsigned(Crc32Update(0, stored.data(), int32_t(stored.size()))), unsigned(game), int(turn));
  std::string out = header;
  for (size_t at = 0; at < stored.size(); at += 45) out += EncodeLine(stored, at, std::min<size_t>(45, stored.size() - at));
  return out + "\r\nend of MVD PBEM file\r\n";
}

class PbemTest : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    ChosenSeat() = -1;  // no seat chosen on the game's seat screen yet
  }
  void TearDown() override {
    ChosenSeat() = -1;
    ForgetPbemFile();
    WinCloseAll();
    TransferTest::TearDown();
  }
  // Opens a listed game at a turn whose turn file on disk holds the given bytes.
  void OpenGame(int32_t turn, const Bytes& stored) {
    GameInfo g = MakeRecord(kGame, turn, 2);
    AddListedGame(&g);
    SetCurrentGame(FindListedGame(kGame));
    PutFile(GameFileName(kGame, ".TU5"), stored);
  }
  // A written file for a turn file of another machine (record of the given turn and CRC), under
  // a header of the record's game and turn or of the given ones.
  std::string MailOf(const GameInfo& record) { return MailOf(record, record.gameId, record.turn); }
  std::string MailOf(const GameInfo& record, uint32_t game, int32_t turn) { return MailOf({record}, true, game, turn); }
  // The same for a turn file of the given records in turn, ended by "DONE" or cut short after them,
  // and then, in the same stored file, a second turn file of the records of `after` when any.
  std::string MailOf(const std::vector<GameInfo>& records, bool done, uint32_t game, int32_t turn,
                     const std::vector<GameInfo>& after = {}) {
    const int fd = FileOpen("other.tmp", kFileWrite | kFileScrambled);
    EXPECT_GE(fd, 0);
    const auto payload = [fd](const std::vector<GameInfo>& of, bool ended) {
      WriteChunk(fd, "GAM ", 0, nullptr);
      for (const GameInfo& record : of) {
        uint8_t raw[kGameInfoSize];
        PackGameInfo(record, raw);
        WriteChunk(fd, "TGAM", kGameInfoSize, raw);
      }
      if (ended) WriteChunk(fd, "DONE", 0, nullptr);
    };
    payload(records, done);
    if (!after.empty()) payload(after, true);
    EXPECT_EQ(FileClose(fd), 0);
    const Bytes stored = FileBytes("other.tmp");
    std::filesystem::remove("other.tmp");
    return Expected(stored, game, turn);
  }
};

TEST_F(PbemTest, WrittenFilesAreExactAndReadBack) {
  for (size_t size : {0u, 1u, 44u, 45u, 46u, 90u}) {
    ClearGameList();
    Bytes stored(size);
    for (size_t i = 0; i < size; ++i) stored[i] = uint8_t(i % 3 == 0 ? 0 : i * 37);
    OpenGame(5, stored);
    ASSERT_EQ(WritePbemFile("TURN_1"), 0) << size;
    const std::string text = Text(FileBytes("TURN_1.pbm"));
    EXPECT_EQ(text, Expected(stored, kGame, 5)) << size;
    if (size == 90) {
      EXPECT_NE(text.find("\r\nM"), text.rfind("\r\nM"));
    }
    // Decoded through the reader's path into the temporary file, byte for byte.
    ASSERT_EQ(ReadPbemFile("TURN_1.pbm", 1), 1) << size;
  }
  EXPECT_EQ(WritePbemFile(""), 1);
  EXPECT_EQ(WritePbemFile("../x"), 1);
  EXPECT_EQ(WritePbemFile("NINECHARS"), 1);
}

TEST_F(PbemTest, HeaderChecks) {
  struct Case {
    bool open;
    uint32_t game;
    int32_t turn;
    bool passes;
  };
  const Case cases[] = {{false, kGame, 0, true},  {false, kGame, 1, true},  {false, kGame, 2, false},
                        {true, kGame, 4, false},  {true, kGame, 5, true},   {true, kGame, 6, true},
                        {true, 0x1234, 5, false}};
  for (const Case& c : cases) {
    ClearGameList();
    if (c.open) OpenGame(5, Bytes(10, 1));
    char text[128];
    std::snprintf(text, sizeof text, "MVDPBEM  CRC:00000000  GAME:%08X  TURN:%d  |  \r\n\r\nend\r\n", unsigned(c.game),
                  int(c.turn));
    PutFile("h.pbm", Of(text));
    EXPECT_EQ(CheckPbemFile("h.pbm"), c.passes ? 1 : 0) << c.open << " " << c.turn;
  }
  ClearGameList();
  // Without "|" the search goes on to a later header.
  PutFile("h.pbm", Of("MVDPBEM  CRC:00000000  GAME:0000ABCD  TURN:0\r\nMVDPBEM  CRC:1  GAME:2  TURN:0 |\r\n"));
  EXPECT_EQ(CheckPbemFile("h.pbm"), 1);
  PutFile("h.pbm", Of("MVDPBEM  CRC:00000000  GAME:0000ABCD  TURN:0\r\n"));
  EXPECT_EQ(CheckPbemFile("h.pbm"), 0);
  // Numbers that run on are no header.
  PutFile("h.pbm", Of("MVDPBEM  CRC:" + std::string(100, '1') + "  GAME:1  TURN:0  |\r\n"));
  EXPECT_EQ(CheckPbemFile("h.pbm"), 0);
  PutFile("h.pbm", Of("MVDPBEM  CRC:1  GAME:" + std::string(100, 'A') + "  TURN:0  |\r\n"));
  EXPECT_EQ(CheckPbemFile("h.pbm"), 0);
}

TEST_F(PbemTest, MailProgramsChangesAreTolerated) {
  const GameInfo record = MakeRecord(kGame, 0, 3);
  const std::string mail = MailOf(record);
  WriteTurnFileOf("want.tmp", record);
  const Bytes want = FileBytes("want.tmp");
  std::filesystem::remove("want.tmp");
  // Every change is applied to the mail text; each must read into the same turn file.
  auto lf = [](std::string s) {
    std::string out;
    for (char c : s)
      if (c != '\r') out += c;
    return out;
  };
  auto spread = [](std::string s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
      out += s[i];
      if (s[i] == '\n' && i > 60) out += "\r\n     \r\n";
    }
    return out;
  };
  auto stretch = [](std::string s) {
    std::string out;
    for (char c : s) out += c == '\r' ? std::string(5000, ' ') + "\r" : std::string(1, c);
    return out;
  };
  const std::string headers = "From: someone\r\nSubject: turn\r\n\r\n";
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"as written", mail},
      {"behind mail headers", headers + mail},
      {"LF line ends", lf(headers + mail)},
      {"blank lines and spaces between", spread(mail)},
      {"across the window boundary", std::string(7990, 'x') + "\r\n" + mail},
      {"header right at the boundary", std::string(8000 - 81, 'y') + mail},
      {"stretched lines", stretch(mail)},
  };
  for (const auto& [what, text] : cases) {
    ClearGameList();
    std::filesystem::remove(GameFileName(kGame, ".TU5"));
    PutFile("in.pbm", Of(text));
    ASSERT_EQ(ReadPbemFile("in.pbm", 0), 1) << what;
    EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), want) << what;
    EXPECT_EQ(IsGameListed(kGame), 1) << what;
    EXPECT_FALSE(std::filesystem::exists(kPbemTempName)) << what;
  }
}

TEST_F(PbemTest, DamagedFilesChangeNoLocalFile) {
  const GameInfo record = MakeRecord(kGame, 1, 3);
  const std::string mail = MailOf(record);
  const GameInfo later = MakeRecord(kGame, 4, 3);
  const size_t data = mail.find("\r\n\r\n") + 4;
  std::string oneChar = mail;
  oneChar[data + 10] = oneChar[data + 10] == 'A' ? 'B' : 'A';
  std::string noEnd = mail.substr(0, mail.find("end of"));
  std::string overCount = mail;
  overCount[data] = char(32 + 63);  // a count above "M": decodes 63 bytes and the CRC decides
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"one character changed", oneChar},
      {"no end line", noEnd},
      {"count above M", overCount},
      {"header in the last bytes", "text\r\nMVDPBEM  CRC:1  GAME:0000ABCD  TURN:1  |"},
  };
  for (const auto& [what, text] : cases) {
    ClearGameList();
    WriteTurnFileOf(GameFileName(kGame, ".TU5"), later);
    const Bytes before = FileBytes(GameFileName(kGame, ".TU5"));
    PutFile("bad.pbm", Of(text));
    EXPECT_EQ(ReadPbemFile("bad.pbm", 0), 0) << what;
    EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), before) << what;
    EXPECT_EQ(IsGameListed(kGame), 0) << what;
    EXPECT_FALSE(std::filesystem::exists(kPbemTempName)) << what;
  }
  // A valid file does not replace a local turn file of a later turn.
  ClearGameList();
  const Bytes before = FileBytes(GameFileName(kGame, ".TU5"));
  PutFile("good.pbm", Of(mail));
  EXPECT_EQ(ReadPbemFile("good.pbm", 0), 0);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), before);
}

TEST_F(PbemTest, AFileOfTheOpenTurnWithAnotherGameCrcIsRefusedWithABox) {
  GameInfo local = MakeRecord(kGame, 5, 2, 0x5555);
  AddListedGame(&local);
  SetCurrentGame(FindListedGame(kGame));
  WriteTurnFileOf(GameFileName(kGame, ".TU5"), local);
  const Bytes before = FileBytes(GameFileName(kGame, ".TU5"));
  GameInfo theirs = local;
  theirs.crc = 0x9999;
  PutFile("x.pbm", Of(MailOf(theirs)));
  EXPECT_EQ(ReadPbemFile("x.pbm", 0), 0);
  EXPECT_EQ(FileBytes(GameFileName(kGame, ".TU5")), before);
  EXPECT_FALSE(std::filesystem::exists("CRC")) << "the conflict box, not the refusal, copies the files";
  Window* box = WinFirstWindow();
  ASSERT_NE(box, nullptr);
  bool found = false;
  for (WindowObject* o = WinFirstChild(box); o; o = WinNextSibling(o))
    if (auto* l = dynamic_cast<Label*>(o)) found = found || l->labelText == GetString(MakeStringId("STG1"));
  EXPECT_TRUE(found);
  NoteGameConflict(0, 0, 0);
  CloseConflictBox(nullptr, 0);
}

// Every file of the directory by name, to tell that nothing was written.
std::map<std::string, Bytes> DirectoryFiles() {
  std::map<std::string, Bytes> files;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file()) files[e.path().filename().string()] = FileBytes(e.path().string());
  return files;
}

// The texts of the front window: the box a load opened.
std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  Window* box = WinFirstWindow();
  for (WindowObject* o = box ? WinFirstChild(box) : nullptr; o; o = WinNextSibling(o))
    if (auto* l = dynamic_cast<Label*>(o)) texts.push_back(l->labelText);
  return texts;
}

std::string Formatted(StringId id, const std::string& name, int32_t turn = 0) {
  char text[512];
  std::snprintf(text, sizeof text, GetString(id), name.c_str(), int(turn));
  return text;
}

// A file that cannot be taken up is offered all the same, and loading it names the file and
// why, and writes nothing: cut short, of a turn already played or received, of another game (or
// of a turn past the next), or holding nothing this machine has not got; with the game open at
// turn 5 and from the join list, where no game is open. A file whose turn is here already (it
// came over the network, or was loaded before) while that turn waits to be played here says that
// the player plays on, not that the other player's next file is to come.
TEST_F(PbemTest, FilesThatCannotBeTakenSayWhyAndChangeNoFile) {
  GameInfo local = MakeRecord(kGame, 5, 2);
  local.seats[0].turnStatus = local.seats[1].turnStatus = kTurnHandedIn;
  GameInfo handed = local;
  handed.seats[0].turnStatus = kTurnWaiting;
  const GameInfo fresh = MakeRecord(kGame, 5, 2);  // the turn as processed: no seat handed in yet
  const std::string half = MailOf(handed).substr(0, MailOf(handed).size() / 2);
  struct Case {
    const char* what;
    bool open;              // the game is open at turn 5, both seats handed in (or as `here` says)
    int32_t localTurn;      // with none open: the turn of this machine's turn file, -1 none
    std::string text;       // the file
    bool readBefore;        // the file was read once before, and taken
    PbemOutcome outcome;
    StringId id;
    int32_t turn;
    GameInfo here = {};     // with a game id: the open game's record in this machine's turn file
    int32_t chosen = -1;    // the seat chosen on its seat screen
  };
  const Case cases[] = {
      {"cut short", true, -1, half, false, kPbemDamaged, MakeStringId("ePb1"), 0},
      {"an earlier turn", true, -1, MailOf(MakeRecord(kGame, 4, 2)), false, kPbemStale, MakeStringId("ePb2"), 4},
      {"another game", true, -1, MailOf(MakeRecord(0x1234, 5, 2)), false, kPbemOtherGame, MakeStringId("ePb3"), 0},
      {"a turn past the next", true, -1, MailOf(MakeRecord(kGame, 7, 2)), false, kPbemOtherGame, MakeStringId("ePb3"), 0},
      {"a hand-in this machine holds", true, -1, MailOf(handed), false, kPbemNothingNew, MakeStringId("ePb4"), 0},
      {"a hand-in this machine holds, its own seat handed in", true, -1, MailOf(handed), false, kPbemNothingNew,
       MakeStringId("ePb4"), 0, handed, 1},
      {"the turn the network brought, its own seat to play", true, -1, MailOf(fresh), false, kPbemTurnHere,
       MakeStringId("ePb5"), 5, fresh, 0},
      {"the turn the network brought, no seat chosen yet", true, -1, MailOf(fresh), false, kPbemTurnHere,
       MakeStringId("ePb5"), 5, fresh},
      {"the partner's hand-in loaded before, its own seat to play", true, -1, MailOf(handed), false, kPbemTurnHere,
       MakeStringId("ePb5"), 5, handed, 0},
      {"join list: cut short", false, -1, MailOf(MakeRecord(kGame, 0, 1)).substr(0, 200), false, kPbemDamaged,
       MakeStringId("ePb1"), 0},
      {"join list: a turn this machine has played", false, 1, MailOf(MakeRecord(kGame, 0, 1)), false, kPbemStale,
       MakeStringId("ePb2"), 0},
      {"join list: a game in play not on this machine", false, -1, MailOf(MakeRecord(kGame, 3, 2)), false,
       kPbemOtherGame, MakeStringId("ePb3"), 0},
      {"join list: read a second time", false, -1, MailOf(MakeRecord(kGame, 0, 1)), true, kPbemNothingNew, MakeStringId("ePb4"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGameList();
    ForgetPbemFile();
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    ChosenSeat() = c.chosen;
    if (c.open) {
      const GameInfo& here = c.here.gameId != 0 ? c.here : local;
      AddListedGame(&here);
      SetCurrentGame(FindListedGame(kGame));
      WriteTurnFileOf(GameFileName(kGame, ".TU5"), here);
    } else if (c.localTurn >= 0) {
      WriteTurnFileOf(GameFileName(kGame, ".TU5"), MakeRecord(kGame, c.localTurn, 2));
    }
    PutFile("T.pbm", Of(c.text));
    if (c.readBefore) {
      ASSERT_EQ(ReceivePbemFile("T.pbm"), kPbemTaken);
    }
    const auto before = DirectoryFiles();
    const char* offered = FindPbemFile();
    ASSERT_NE(offered, nullptr);
    EXPECT_STREQ(offered, "T.pbm");
    EXPECT_EQ(DirectoryFiles(), before) << "the search decodes the file and takes its decoding away";
    EXPECT_EQ(ReceivePbemFile("T.pbm"), c.outcome);
    EXPECT_EQ(PbemOutcomeText(c.outcome, "T.pbm"), Formatted(c.id, "T.pbm", c.turn));
    EXPECT_EQ(DirectoryFiles(), before);
    EXPECT_EQ(ReadPbemFile("T.pbm", 0), 0);
    EXPECT_EQ(DirectoryFiles(), before);
    SetCurrentGame(nullptr);
  }
}

// The header, which the file's CRC does not cover, must tell the truth of the turn file it
// carries: a record of another turn or game is damage, whatever the header fits, and nothing of
// the game's folder changes.
TEST_F(PbemTest, ATurnFileThatIsNotTheHeadersGameAndTurnIsDamaged) {
  // A record with seat 0 handed in: something the open game's turn file does not hold yet.
  const auto handedIn = [](GameInfo g) {
    g.seats[0].turnStatus = kTurnHandedIn;
    return g;
  };
  const struct Case {
    const char* what;
    int32_t openTurn;  // the open game's turn, -1 for the join list (no game open)
    GameInfo record;   // the record of the turn file the file carries
    int32_t headerTurn;
    std::vector<GameInfo> more = {};  // records behind it
    bool done = true;                 // false: the turn file ends after its records
    std::vector<GameInfo> after = {};  // the records of a second turn file behind its "DONE"
  } cases[] = {
      {"join list: header of turn 0, turn file of turn 8", -1, MakeRecord(kGame, 8, 1), 0},
      {"join list: header of turn 0, turn file of another game", -1, MakeRecord(0x1234, 0, 1), 0},
      {"open at turn 3: header of turn 3, turn file of turn 8", 3, MakeRecord(kGame, 8, 2), 3},
      {"open at turn 3: header of turn 4, turn file of turn 3", 3, MakeRecord(kGame, 3, 2), 4},
      {"open at turn 3: header of the open game, turn file of another", 3, MakeRecord(0x1234, 3, 2), 3},
      {"join list: the turn file ends after its first record", -1, MakeRecord(kGame, 0, 1), 0, {}, false},
      {"join list: a second record of another game", -1, MakeRecord(kGame, 0, 1), 0, {MakeRecord(0x1234, 0, 1)}},
      {"join list: a second record of another turn", -1, MakeRecord(kGame, 0, 1), 0, {MakeRecord(kGame, 1, 1)}},
      {"open at turn 0: a second record of another turn", 0, handedIn(MakeRecord(kGame, 0, 2)), 0,
       {MakeRecord(kGame, 1, 2)}},
      {"join list: a second turn file after its DONE", -1, MakeRecord(kGame, 0, 1), 0, {}, true,
       {MakeRecord(kGame, 0, 1)}},
      {"join list: a second turn file of another game after its DONE", -1, MakeRecord(kGame, 0, 1), 0, {}, true,
       {MakeRecord(0x1234, 0, 1)}},
      {"open at turn 0: a second turn file after its DONE", 0, handedIn(MakeRecord(kGame, 0, 2)), 0, {}, true,
       {MakeRecord(kGame, 0, 2)}},
      {"open at turn 3, merged: a second turn file after its DONE", 3, handedIn(MakeRecord(kGame, 3, 2)), 3, {}, true,
       {handedIn(MakeRecord(kGame, 3, 2))}},
      {"open at turn 3, merged: cut short after its record", 3, handedIn(MakeRecord(kGame, 3, 2)), 3, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearGameList();
    for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
    if (c.openTurn >= 0) {
      GameInfo local = MakeRecord(kGame, c.openTurn, 2);
      AddListedGame(&local);
      SetCurrentGame(FindListedGame(kGame));
      WriteTurnFileOf(GameFileName(kGame, ".TU5"), local);
    }
    std::vector<GameInfo> records = {c.record};
    records.insert(records.end(), c.more.begin(), c.more.end());
    PutFile("T.pbm", Of(MailOf(records, c.done, kGame, c.headerTurn, c.after)));
    const auto before = DirectoryFiles();
    const int32_t listed = ListedGameCount();
    EXPECT_EQ(ReceivePbemFile("T.pbm"), kPbemDamaged);
    EXPECT_EQ(DirectoryFiles(), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), std::ptrdiff_t(before.size()));
    EXPECT_EQ(ListedGameCount(), listed);
    SetCurrentGame(nullptr);
  }
}

// Loading a file the header misjudged shows the damaged file's message.
TEST_F(PbemTest, LoadShowsThatAFileOfAnotherTurnThanItsHeaderIsDamaged) {
  PutFile("T.pbm", Of(MailOf(MakeRecord(kGame, 8, 1), kGame, 0)));
  ASSERT_STREQ(FindPbemFile(), "T.pbm");
  OnPbemLoad(nullptr, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Formatted(MakeStringId("ePb1"), "T.pbm")});
  EXPECT_FALSE(std::filesystem::exists(GameFileName(kGame, ".TU5")));
}

// The file this machine wrote after its seat handed in holds nothing new for it; a file of the
// turn in play with a seat handed in that is not here yet is taken.
TEST_F(PbemTest, OurOwnFileBringsNothingNewAndANewHandInIsTaken) {
  GameInfo local = MakeRecord(kGame, 5, 2);
  local.seats[0].turnStatus = kTurnHandedIn;
  ChosenSeat() = 0;
  AddListedGame(&local);
  SetCurrentGame(FindListedGame(kGame));
  WriteTurnFileOf(GameFileName(kGame, ".TU5"), local);
  ASSERT_EQ(WritePbemFile("OURS"), 0);
  const auto before = DirectoryFiles();
  EXPECT_EQ(ReceivePbemFile("OURS.pbm"), kPbemNothingNew);
  EXPECT_EQ(DirectoryFiles(), before);
  GameInfo theirs = local;
  theirs.seats[1].turnStatus = kTurnHandedIn;
  PutFile("THEIRS.pbm", Of(MailOf(theirs)));
  EXPECT_EQ(ReceivePbemFile("THEIRS.pbm"), kPbemTaken);
  SetCurrentGame(nullptr);
}

// Loading on the receive screen shows the reason in a box over the screen it returns to.
TEST_F(PbemTest, LoadShowsWhyAFileIsNotTaken) {
  PutFile("OTHER.pbm", Of(MailOf(MakeRecord(0x1234, 4, 2))));
  ASSERT_STREQ(FindPbemFile(), "OTHER.pbm");
  OnPbemLoad(nullptr, 0);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{Formatted(MakeStringId("ePb3"), "OTHER.pbm")});
}

TEST_F(PbemTest, SearchAgainCyclesThroughTheValidFiles) {
  const std::string mail = MailOf(MakeRecord(kGame, 0, 1));
  const std::string longName = std::string(196, 'q') + ".pbm";
  for (const std::string& name : {std::string("b.PBM"), std::string("a.pbm"), std::string("c.Pbm"), longName})
    PutFile(name, Of(mail));
  PutFile("bad.pbm", Of("nothing here"));
  std::vector<std::string> seen;
  for (int i = 0; i < 10; ++i) {
    const char* found = FindPbemFile();
    if (!found) found = FindPbemFile();
    ASSERT_NE(found, nullptr);
    seen.push_back(found);
    if (i == 2) LoadGameList();  // another wildcard search between two presses
  }
  const std::vector<std::string> cycle = {"a.pbm", "b.PBM", "c.Pbm", longName};
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], cycle[i % 4]) << i;
  // The long name is read under its whole name.
  EXPECT_EQ(ReadPbemFile(longName.c_str(), 0), 1);
}

// The receive screen offers first what another seat wrote: here the open game's own sent file
// sorts first by name, and the other seat's file of the next turn is still found first; search
// again then goes on to the own file and starts over after it.
TEST_F(PbemTest, AFileFromAnotherSeatIsOfferedBeforeOurOwn) {
  OpenGame(5, Bytes(60, 7));
  ASSERT_EQ(WritePbemFile("T5ADA"), 0);
  PutFile("T6BEA.pbm", Of(MailOf(MakeRecord(kGame, 6, 2))));
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    const char* found = FindPbemFile();  // as the receive button searches
    if (!found) found = FindPbemFile();
    ASSERT_NE(found, nullptr) << i;
    seen.push_back(found);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"T6BEA.pbm", "T5ADA.pbm", "T6BEA.pbm", "T5ADA.pbm"}));
}

// Each visit of the receive screen from the e-mail menu offers the other player's new file first,
// however far the player looked through the files the visit before; search again goes on from it.
TEST_F(PbemTest, TheReceiveScreenOpensOnTheNewFileFirstOnEveryVisit) {
  OpenGame(5, Bytes(60, 7));
  ASSERT_EQ(WritePbemFile("A5ADA"), 0);
  PutFile("B4OLD.pbm", Of(MailOf(MakeRecord(kGame, 4, 2))));
  // The open screen's button that searches: "Receive" on the e-mail menu, "search again" on the
  // receive screen.
  const auto search = [] {
    Button* found = nullptr;
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(WinNextSibling(w)))
      for (WindowObject* c = WinFirstChild(w); c; c = WinNextSibling(c))
        if (auto* b = dynamic_cast<Button*>(c); b && b->action == OnPbemReceive) found = b;
    ASSERT_NE(found, nullptr);
    found->action(found, found->user);
    WinCloseAll();
  };
  const auto visit = [&] {
    BuildPbemMenu();
    search();
    BuildPbemReceiveScreen();
  };
  visit();
  EXPECT_STREQ(RememberedPbemFile(), "A5ADA.pbm");
  WinCloseAll();
  PutFile("T6BEA.pbm", Of(MailOf(MakeRecord(kGame, 6, 2))));
  visit();
  EXPECT_STREQ(RememberedPbemFile(), "T6BEA.pbm");
  search();
  EXPECT_STREQ(RememberedPbemFile(), "A5ADA.pbm");
  BuildPbemReceiveScreen();
  search();
  EXPECT_STREQ(RememberedPbemFile(), "B4OLD.pbm");
  visit();
  EXPECT_STREQ(RememberedPbemFile(), "T6BEA.pbm");
}

// Files that bring nothing new are offered after every file that does, whatever their names: one
// folder holds, sorted ahead of the new files, this player's own file of the turn in play, the
// partner's file of that turn already taken, and the creator's file of a game already joined. With
// the game open the partner's next turn comes first; from the join list a new game's file.
TEST_F(PbemTest, FilesThatBringNothingNewAreOfferedAfterTheNewOnes) {
  constexpr uint32_t kJoined = 0x0000AAAA, kNew = 0x0000BBBB;
  GameInfo local = MakeRecord(kGame, 5, 2);
  local.seats[0].turnStatus = kTurnHandedIn;
  AddListedGame(&local);
  SetCurrentGame(FindListedGame(kGame));
  WriteTurnFileOf(GameFileName(kGame, ".TU5"), local);
  ASSERT_EQ(WritePbemFile("T5ADA"), 0);
  GameInfo partner = MakeRecord(kGame, 5, 2);
  partner.seats[1].turnStatus = kTurnHandedIn;
  PutFile("T5BEA.pbm", Of(MailOf(partner)));
  // The partner's hand-in taken: both seats are handed in here.
  local.seats[1].turnStatus = kTurnHandedIn;
  WriteTurnFileOf(GameFileName(kGame, ".TU5"), local);
  ASSERT_EQ(ReceivePbemFile("T5BEA.pbm"), kPbemNothingNew);
  PutFile("T6BEA.pbm", Of(MailOf(MakeRecord(kGame, 6, 2))));
  WriteTurnFileOf(GameFileName(kJoined, ".TU5"), MakeRecord(kJoined, 0, 2));
  PutFile("M0ADA.pbm", Of(MailOf(MakeRecord(kJoined, 0, 1))));
  PutFile("N0ADA.pbm", Of(MailOf(MakeRecord(kNew, 0, 1))));
  const auto offered = [] {
    std::vector<std::string> seen;
    ForgetPbemFile();
    for (const char* found; (found = FindPbemFile()) != nullptr;) seen.push_back(found);
    return seen;
  };
  const auto before = DirectoryFiles();
  EXPECT_EQ(offered(), (std::vector<std::string>{"T6BEA.pbm", "T5ADA.pbm", "T5BEA.pbm", "M0ADA.pbm", "N0ADA.pbm"}));
  EXPECT_EQ(DirectoryFiles(), before);
  SetCurrentGame(nullptr);
  EXPECT_EQ(offered(), (std::vector<std::string>{"N0ADA.pbm", "M0ADA.pbm", "T5ADA.pbm", "T5BEA.pbm", "T6BEA.pbm"}));
  EXPECT_EQ(DirectoryFiles(), before);
}

TEST_F(PbemTest, RandomDamageNeverReadsOutOfBounds) {
  const std::string mail = MailOf(MakeRecord(kGame, 0, 3));
  for (uint32_t seed : {1u, 2u, 3u, 26u}) {
    std::mt19937 rng(seed);
    for (int round = 0; round < 20; ++round) {
      std::string text = mail;
      const int edits = 1 + int(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        const size_t at = rng() % text.size();
        switch (rng() % 3) {
          case 0: text[at] = char(rng() % 256); break;
          case 1: text.erase(at, rng() % 20); break;
          default: text.insert(at, std::string(rng() % 200, char(rng() % 128))); break;
        }
        if (text.empty()) text = "M";
      }
      ClearGameList();
      std::filesystem::remove(GameFileName(kGame, ".TU5"));
      PutFile("f.pbm", Of(text));
      ReadPbemFile("f.pbm", 0);
      EXPECT_FALSE(std::filesystem::exists(kPbemTempName));
    }
  }
}

TEST_F(PbemTest, NameFieldTakesOnlyNameCharacters) {
  ClearGameList();
  OpenGame(3, Bytes(10, 1));
  Window* w = BuildPbemSendScreen();
  ASSERT_NE(w, nullptr);
  auto* field = dynamic_cast<EditField*>(WinFindControl(w, 26));
  ASSERT_NE(field, nullptr);
  field->buffer.clear();
  for (int key : {'a', '-', 'B', '.', '_', '7', '/', 'c', 'd', 'e', 'f', 'g', 'h'}) field->HandleKey(key, 0);
  EXPECT_EQ(field->buffer, "aB_7cdef");
}

}  // namespace
