// The click script of a battle against the computer (the one the window test plays under
// Xvfb), headless on the program's start-up table and the virtual clock, with the pointer
// through the mouse driver. At the script's fixed points the frame's CRC-32, every
// piece's position, slot and strength and every figure's animation code and label are pinned
// by recorded values, and so are the record's bytes once the result window's button has taken
// the program back to mode 2. The recorded values change only with a deliberate change of the
// combat screen, the rules or the AI:
//   make battle-golden   (U5_WRITE_BATTLE_GOLDEN=1 test_mapview --gtest_filter='...:CombatClickGolden.*')
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/crc32.h"
#include "mapview/combat_actors.h"
#include "platform/mouse_driver.h"
#include "tests/mapview/combat_click_script.h"
#include "tests/mapview/combat_program.h"
#include "tests/support/golden_lines.h"
#include "tests/support/harness.h"

namespace {

std::string GoldenPath() { return SourceDir() + "/tests/mapview/combat_click_golden.txt"; }

std::vector<std::string> ReadGolden() { return ReadGoldenLines(GoldenPath()); }

// The pieces on the field: "piece@position.slot:strength", and each figure's animation code
// and label: "piece=code'label'".
std::string DescribePieces() {
  std::string pieces, actors;
  for (int32_t i = 0; i < kBattlePieces; ++i) {
    const BattlePiece* q = GetBattlePiece(i);
    if (q->side != 0 && q->side != 1) continue;
    char text[48];
    std::snprintf(text, sizeof text, " %d@%d.%d:%d", i, q->position, q->slot, q->strength);
    pieces += text;
    const PieceActor* a = PieceActorOf(FindPieceActor(i));
    char label[16] = "";
    int32_t colour = 0;
    PieceLabel(i, label, &colour);
    std::snprintf(text, sizeof text, " %d=%d'%s'", i, a ? int(a->code) : -1, label);
    actors += text;
  }
  return "pieces" + pieces + " actors" + actors;
}

class CombatClickGolden : public CombatProgramTest {
 protected:
  // The script's driver: the pointer through the mouse driver, 50 ms of the virtual
  // clock a frame.
  struct Driver {
    CombatClickGolden* test;
    void Frames(int32_t n) { test->Frames(n); }
    void Pointer(Point p, uint16_t buttons) {
      MouseDrvMoveToPixel(p.x, p.y);
      MouseDrvSetButtons(buttons);
      Frames(3);
    }
    void Checkpoint(const char* name) {
      char line[48];
      std::snprintf(line, sizeof line, "%s frame=%08x ", name, FrameCrc((std::string("click_") + name).c_str()));
      test->got_.push_back(line + DescribePieces());
    }
  };

  std::vector<std::string> got_;
};

TEST_F(CombatClickGolden, TheClickScriptEndsWithTheRecordedRecord) {
  StartProgram();
  Driver driver{this};
  ClickScript<Driver> script(driver);
  script.Play();
  ASSERT_FALSE(HasFatalFailure());
  const int32_t result = BattleResult();
  script.CloseResult();
  EXPECT_EQ(GetGameMode(), 2);
  EXPECT_EQ(BattleRunState(), kBattleNone);

  uint8_t bytes[kBattleRecordSize];
  PackBattle(LocalBattleRecord, bytes);
  char line[160];
  std::snprintf(line, sizeof line, "record=%08x result=%02x status=%d turns=%d outcome=%02x/%02x damages=",
                Crc32Update(0, bytes, kBattleRecordSize), result, LocalBattleRecord.status,
                LocalBattleRecord.battleTurns, LocalBattleRecord.a.outcomeFlags, LocalBattleRecord.b.outcomeFlags);
  std::string last = line;
  for (const BattleSide* side : {&LocalBattleRecord.a, &LocalBattleRecord.b}) {
    for (int32_t i = 0; i < side->armyCount; ++i) last += std::to_string(side->army[i].damage);
    if (side == &LocalBattleRecord.a) last += "/";
  }
  got_.push_back(last);

  if (std::getenv("U5_WRITE_BATTLE_GOLDEN")) {
    std::ofstream out(GoldenPath());
    out << "# the click script's fixed points (frame CRC, pieces, figures) and the record written back\n";
    for (const std::string& l : got_) out << l << '\n';
    GTEST_SKIP() << "rewrote " << GoldenPath();
  }
  const std::vector<std::string> want = ReadGolden();
  ASSERT_EQ(want.size(), got_.size()) << "no recorded values: run make battle-golden";
  for (size_t i = 0; i < got_.size(); ++i) EXPECT_EQ(got_[i], want[i]) << "line " << i;
  // The script shows real fighting: the attack cost side B strength and damages are written back.
  EXPECT_NE(LocalBattleRecord.status, int32_t(kBattlePending));
  int32_t damage = 0;
  for (int32_t i = 0; i < LocalBattleRecord.b.armyCount; ++i) damage += LocalBattleRecord.b.army[i].damage;
  EXPECT_GT(damage, 0);
}

}  // namespace
