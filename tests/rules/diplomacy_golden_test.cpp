// A whole game's diplomacy against recorded checksums: every machine must carry the same
// relations, mother countries and nation values through the same turns. A scripted game of
// four seats (one of them native) runs forty end-of-turn updates while treaties, answers, spy
// missions, payments and flag changes are queued as commands; after every turn the CRC-32 of
// the "DIPn" and "MOTH" bodies and the main generator's draws are compared with
// diplomacy_golden.txt. The file changes only by the deliberate command
//   U5_WRITE_DIPLOMACY_GOLDEN=1 test_rules --gtest_filter='DiplomacyGolden.Every*'
// (make diplomacy-golden), which rewrites it from this build.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "rules/diplomacy.h"
#include "rules/espionage.h"
#include "rules/turn_update.h"
#include "tests/rules/diplomacy_fixture.h"
#include "tests/support/golden_lines.h"
#include "tests/support/harness.h"

namespace {

constexpr int32_t kTurns = 40;

std::string GoldenPath() { return SourceDir() + "/tests/rules/diplomacy_golden.txt"; }

std::vector<std::string> ReadGolden() { return ReadGoldenLines(GoldenPath()); }

class DiplomacyGolden : public DiplomacyTest {
 protected:
  // The fixture game: seats of four nations, seat 3 native; colonies far enough apart that
  // the seats meet only when the script lets one see another's colony.
  void StartGame(uint32_t seed) {
    ResetGameModel();
    ClearMap();  // a new game's map: nothing seen yet
    ClearPlayerEconomies();
    LiveSettings() = GameSettings{};
    LiveSettings().difficulty = 3;
    LiveSettings().flags = 1;
    const uint8_t types[4] = {kPlayerHuman, kPlayerComputer, kPlayerHuman, kPlayerComputer};
    const int32_t nations[4] = {0, 1, 2, 5};
    for (int32_t seat = 0; seat < 4; ++seat) AddSeat(seat, nations[seat], types[seat]);
    const int32_t cells[4][2] = {{20, 20}, {60, 20}, {20, 60}, {60, 60}};
    for (int32_t seat = 0; seat < 4; ++seat) {
      Colony* c = MakeColony(IdOf(seat, 1), seat, cells[seat][0], cells[seat][1]);
      c->population = 150 + 100 * seat;
      AddToColonyStore(c, kGold, 400);
      colonies_[seat] = c->GetId();
    }
    Colony* second = MakeColony(IdOf(0, 10), 0, 30, 24);
    second->population = 60;
    AddToColonyStore(second, kGold, 90);
    AddBuilding(second, IdOf(0, 14), 2, 1, 31, 24);
    for (int32_t n = 0; n < 3; ++n) {
      Unit* u = AddUnit(IdOf(1, 20 + n), 0, 0, colonies_[1], 1);
      u->unitClass = uint8_t(3 + n);
    }
    SetTurnCounter(1);
    SetTurnNumber(1);
    SeedRandom(&gMainRandom, seed);
    DipNewGame();
    ClearPostedMessages();
  }

  void See(int32_t seer, int32_t seat) {
    uint8_t rec[6] = {};
    SetCommandHeader(rec, kCmdExplore, seer);
    Thing* c = FindThing(colonies_[seat]);
    rec[4] = uint8_t(WorldInt(c->x) / kWorldUnitsPerCell);
    rec[5] = uint8_t(WorldInt(c->y) / kWorldUnitsPerCell);
    QueueCommand(rec);
  }
  void Offer(int32_t issuer, int32_t from, int32_t to, int32_t level, uint8_t state,
              uint8_t answer, int32_t withdraw = 0) {
    IssueTreatyProposal(issuer, withdraw, MakeTreaty(from, to, level, state, answer));
  }

  // The script's commands for a turn.
  void Script(int32_t turn) {
    switch (turn) {
      case 2: See(1, 0); break;
      case 3: Offer(0, 0, 1, 7, kTreatyAsking, kAnswerNew); break;
      case 5:
        See(2, 1);
        Offer(1, 0, 1, 7, kTreatyAgreed, kAnswerOpen);
        break;
      case 7: IssueSpyMission(1, 0, colonies_[0], 20, kSpyEspionage, 2); break;
      case 8: IssueSpyMission(0, 1, colonies_[1], 30, kSpySabotage, 16); break;
      case 9: See(3, 0); break;
      case 10: IssuePayDemand(0, 0, 6); break;
      case 12:
        IssueSetMotherFlag(2, 0);
        IssueSetRelationFlag(0, 1, 1);
        break;
      case 14:
        See(0, 2);
        Offer(2, 2, 4, 6, kTreatyOneSided, kAnswerNew);
        break;
      case 16: Offer(1, 1, 2, 2, kTreatyOneSided, kAnswerNew); break;
      case 18:
        Offer(2, 2, 1, 5, kTreatyAsking, kAnswerNew);
        IssueSpyMission(2, 0, colonies_[0], 10, kSpySabotage, 5);
        break;
      case 19: Offer(1, 2, 1, 5, kTreatySentBack, kAnswerOpen); break;
      case 20:
        See(3, 1);
        IssueSetRelationSetting(0, 1, 40);
        break;
      case 22: Offer(0, 0, 2, 1, kTreatyOneSided, kAnswerNew); break;
      case 24: IssueSpyMission(3, 2, colonies_[2], 15, kSpyEspionage, 4); break;
      case 25:
        See(2, 3);
        IssuePayDemand(2, 0, 3);
        break;
      case 27: Offer(0, 0, 1, kRestoreLevel, kTreatyOneSided, kAnswerNew); break;
      case 29: IssuePayDemand(1, 1, 50); break;
      case 31:
        IssueSpyMission(0, 2, colonies_[2], 25, kSpySabotage, 21);
        IssueSpyMission(1, 3, colonies_[3], 25, kSpyEspionage, 1);
        break;
      case 33: Offer(3, 3, 0, 3, kTreatyAsking, kAnswerNew); break;
      case 34: Offer(0, 3, 0, 3, kTreatyRefused, kAnswerOpen); break;
      case 36: IssueSetMotherFlag(0, 1); break;
      case 38: Offer(1, 1, 0, 8, kTreatyOneSided, kAnswerNew); break;
      default: break;
    }
  }

  static uint32_t BodyCrc(int32_t (*writer)(int32_t)) {
    const int fd = FileOpen("body.bin", kFileWrite);
    writer(fd);
    FileClose(fd);
    return Crc32File("body.bin");
  }

  // Runs the game; one line per turn: turn, the two CRCs, the draws so far; the last line
  // the 96 bytes of nation values.
  std::vector<std::string> Play(uint32_t seed, int32_t turns) {
    StartGame(seed);
    const uint64_t start = MainRandomDraws();
    std::vector<std::string> lines;
    for (int32_t turn = 1; turn <= turns; ++turn) {
      Script(turn);
      if (turn == 30) DipAddAnger(2, 150);  // a battle with natives
      ProcessModelTurn();
      ClearCommandQueue();
      SetTurnCounter(turn + 1);
      SetTurnNumber(turn + 1);
      char line[80];
      std::snprintf(line, sizeof line, "%d %08x %08x %llu", turn,
                    unsigned(BodyCrc(DipWriteRelationsChunk)), unsigned(BodyCrc(DipWriteMotherChunk)),
                    static_cast<unsigned long long>(MainRandomDraws() - start));
      lines.push_back(line);
    }
    std::ostringstream nations;
    nations << "nations";
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(DipNationValues());
    char hex[3];
    for (int32_t i = 0; i < 96; ++i) {
      std::snprintf(hex, sizeof hex, "%02x", raw[i]);
      nations << (i % 16 == 0 ? " " : "") << hex;
    }
    lines.push_back(nations.str());
    return lines;
  }

  void Compare(const std::vector<std::string>& got) {
    const std::vector<std::string> want = ReadGolden();
    ASSERT_EQ(want.size(), got.size()) << "no recorded values: run make diplomacy-golden";
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
  }

  ThingId colonies_[4] = {};
  ScratchDir scratch_;
};

TEST_F(DiplomacyGolden, EveryTurnGivesItsRecordedChecksums) {
  const std::vector<std::string> got = Play(18, kTurns);
  if (std::getenv("U5_WRITE_DIPLOMACY_GOLDEN")) {
    std::ofstream out(GoldenPath());
    out << "# turn DIPn-crc MOTH-crc main-draws; then the nation values as stored\n";
    for (const std::string& line : got) out << line << '\n';
    GTEST_SKIP() << "rewrote " << GoldenPath();
  }
  Compare(got);
}

TEST_F(DiplomacyGolden, AGameDoesNotDependOnTheGameBeforeIt) {
  Play(77, 25);
  Compare(Play(18, kTurns));
}

}  // namespace
