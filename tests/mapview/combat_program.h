// The combat screen inside the program: the start-up table on the headless backend and the
// virtual clock, a stand-alone battle begun from the local record (BeginBattle(-1)), frames
// run one by one, and the frame's CRC-32 (saved as a PNG image when U5_SAVE_FRAMES names a
// directory).
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/meeting_room.h"
#include "app/startup_table.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/crc32.h"
#include "engine/random.h"
#include "engine/startup.h"
#include "engine/window.h"
#include "mapview/battle_screen.h"
#include "platform/display.h"
#include "platform/png.h"
#include "rules/battle_model.h"
#include "rules/battle_records.h"
#include "rules/battle_rules.h"
#include "tests/support/harness.h"


inline ArmyEntry Entry(uint8_t cls, int8_t strength) { return ArmyEntry{200, cls, strength, 0}; }

// An assault on a colony: side A with 4 foot, 2 mounted and 1 artillery, side B with three
// militia and an allied warrior.
inline BattleRecord AssaultRecord(uint8_t controlA, uint8_t controlB, uint32_t nodeA, uint32_t nodeB) {
  BattleRecord r{};
  r.status = kBattlePending;
  r.battlefield = 1;
  r.battleKind = 1;
  std::strcpy(r.a.title, "Captain Rell's column");
  std::strcpy(r.b.title, "Fort Anselm");
  r.a.nation = 1;
  r.a.colour = 2;
  r.b.nation = 2;
  r.b.colour = 3;
  r.a.extraActions = 1;
  const ArmyEntry a[] = {Entry(0, 3), Entry(0, 3), Entry(0, 3), Entry(0, 3), Entry(5, 3), Entry(5, 3), Entry(4, 2)};
  for (const ArmyEntry& e : a) r.a.army[r.a.armyCount++] = e;
  const ArmyEntry b[] = {Entry(6, 2), Entry(6, 2), Entry(6, 2), Entry(0x80, 3)};
  for (const ArmyEntry& e : b) r.b.army[r.b.armyCount++] = e;
  const uint8_t levelsA[kBattleLevels] = {1, 1, 0, 0, 0, 0, 1, 0, 0, 0};
  const uint8_t levelsB[kBattleLevels] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0};
  std::memcpy(r.a.levels, levelsA, kBattleLevels);
  std::memcpy(r.b.levels, levelsB, kBattleLevels);
  r.a.control = controlA;
  r.b.control = controlB;
  r.a.node = nodeA;
  r.b.node = nodeB;
  return r;
}

inline uint32_t FrameCrc(const char* name) {
  const std::vector<uint8_t> rgb = DisplayFrameRgb();
  if (const char* dir = std::getenv("U5_SAVE_FRAMES"))
    PngWriteRgb((std::string(dir) + "/" + name + ".png").c_str(), kScreenWidth, kScreenHeight, rgb.data());
  return Crc32Update(0, rgb.data(), int32_t(rgb.size()));
}

class CombatProgramTest : public ScratchDirTest {
 protected:
  void Start(const BattleRecord& record) {
    StartProgram();
    if (HasFatalFailure()) return;
    SeedRandom(&gMainRandom, 3737);
    LocalBattleRecord = record;
    BeginBattle(-1);
  }
  // The program's start-up table without the network, the sound and the players' rows.
  void StartProgram() {
    UseTestClock();
    ::setenv("U5DATA", GameDir().c_str(), 1);
    const std::set<std::string> skipped = {"Network", "Sound", "Players"};
    for (const SubsystemEntry& row : kSubsystemTable)
      if (!skipped.count(row.name)) rows_.push_back(row);
    SetSubsystemTable(rows_.data(), int(rows_.size()));
    SetConsoleSink(&console_);
    char program[] = "tarvelon";
    char* argv[] = {program, nullptr};
    ASSERT_EQ(Init(1, argv), 0) << console_;
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      AdvanceClockMs(50);
      RunFrame();
    }
  }
  // A test may stop in mid-battle: the battle ends first, so that the next program start in
  // this process begins one of its own.
  void TearDown() override {
    EndBattle();
    Shutdown();
    SetConsoleSink(nullptr);
    SetSubsystemTable(nullptr, 0);
    ::unsetenv("U5DATA");
    ScratchDirTest::TearDown();
  }
  static bool Enabled(int32_t id) {
    Window* w = WinFindWindow(kCommandWindowId);
    WindowObject* b = w ? WinFindControl(w, id) : nullptr;
    return b && b->IsEnabled();
  }
  static std::string LabelText(Window* w, int32_t id) {
    auto* l = dynamic_cast<Label*>(WinFindControl(w, id));
    return l ? l->labelText : std::string("(none)");
  }
  static std::vector<std::string> ResultLines() {
    std::vector<std::string> lines;
    Window* w = WinFindWindow(kResultWindowId);
    for (WindowObject* o = w ? WinFirstChild(w) : nullptr; o; o = WinNextSibling(o))
      if (auto* l = dynamic_cast<Label*>(o)) lines.push_back(l->labelText);
    return lines;
  }
  std::vector<SubsystemEntry> rows_;
  std::string console_;
};

inline void Select(std::initializer_list<int32_t> pieces) {
  for (int32_t p : pieces) BattleAction(kActSelectPiece, p, 1);
}

