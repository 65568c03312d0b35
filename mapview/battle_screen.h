// Starting, running and finishing a tactical battle, and the combat screen (screen mode 5).
// A battle starts from a battle record: the turn's battle phase begins the table's records by
// index and steps those that two computer sides fight without a screen (auto battles); the
// meeting room begins its local record with index -1, always on the screen. The pieces start
// on their home lines; when the battle ends the damages, the battle turns, the outcome flags
// and the status are written back into the record.
#pragma once
#include <cstdint>
#include <string>

#include "engine/surface.h"
#include "rules/battle_records.h"

enum BattleRunStateValue : int32_t {
  kBattleNone = 0,
  kBattleAuto = 1,      // two computer sides, no screen
  kBattleOnScreen = 2,
  kBattleWritingBack = 3,
};

// Control of a side.
constexpr uint8_t kControlLocal = 0;
constexpr uint8_t kControlComputer = 1;
constexpr uint8_t kControlRemote = 2;

// Controls of the combat screen.
constexpr int32_t kCommandWindowId = 4010;
constexpr int32_t kEndTurnButtonId = 4020;
constexpr int32_t kGiveUpButtonId = 4030;
constexpr int32_t kUndoButtonId = 4040;
constexpr int32_t kGaugeWindowId = 6010;
constexpr int32_t kGaugeLabel1Id = 6020;
constexpr int32_t kGaugeLabel2Id = 6030;
constexpr int32_t kResultWindowId = 6040;
constexpr int32_t kResultButtonId = 6050;
constexpr int32_t kCombatScreenMode = 5;

int32_t BattleRunState();
int32_t BattleIndex();
int32_t ViewSide();
int32_t LocalSide();
int32_t CombatIdleFrames();
void SetCombatIdleFrames(int32_t frames);
// Asks for the banners and the action label to be redrawn.
void SetCombatRedraw();
int32_t CombatRedrawPending();
void ClearCombatRedraw();
// Fast mode (a Shift key held this frame) and the blink counter of selections and highlight.
int32_t CombatFastMode();
int32_t CombatBlinkCounter();
// A side's title as the player reads it (text references resolved).
std::string BattleSideTitle(int32_t side);

// The meeting room's one stand-alone battle, begun with BeginBattle(-1).
extern BattleRecord LocalBattleRecord;

// At program start: the combat screen's view, frame clocks, sounds and actors start afresh.
void InitCombatScreen();
// Index -1 takes the local record, 0..19 the battle table's record. Returns 0.
int32_t BeginBattle(int32_t index);
void LoadBattleModel(BattleRecord* record);
void EndBattle();
// 1 without a battle; else the result flags after one step (0 while undecided).
int32_t AdvanceBattle();
void WriteBackBattle();

void CombatScreenEnter();
void CombatScreenLeave();
void CombatScreenFrame();
int CombatScreenIdle(int32_t pass);
void FollowSideToMove();
void RefreshCombatControls();
void UpdateTurnGauges();
void ShowBattleResult();
void LoadCombatSprites(int32_t load);
// Switches back to the set-up screens (mode 2), which ends the battle on the way out.
void ReturnToSetupScreens();
void SetCommandButton(int32_t id, int32_t enabled);
void SetHighlightPosition(int32_t p);
int32_t HighlightPosition();

// The sprite set of a nation's figures: nations 0..4 sets 0..4, the natives (5, 7) set 5.
int32_t ArmySpriteSet(int32_t nation);

// Sounds: kinds 0 cannon, 1 explosion, 2 snort, 3 horse, 4 marching, 5 volley, 6 hit,
// 7 death, 8 birds.
void PlayCombatSound(int32_t kind, Point point);
void SetHoofFlag();
void HoofSound();
void AddMarchingPoint(Point point);
void UpdateMarchingSound();
// The frame counter that paces the sounds.
int32_t CombatFrameCounter();

// Field geometry, in screen pixels, as seen from ViewSide.
Rect PositionRect(int32_t position);
Point FieldToScreen(Point field);
Point ScreenToField(Point screen);
Point PiecePlace(int32_t position, int32_t slot);
int32_t ScreenToPosition(Point point);
