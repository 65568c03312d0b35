// The espionage report on a seat (the missions the playing seat runs against it and the ones it
// has ordered this turn) and the mission window, in which the player orders a new mission or
// edits or withdraws an ordered one. An order is game command 22, whose first phase pays the
// cost in gold at once; an edit changes the queued record and settles the difference, a
// withdrawal removes it and pays the cost back.
//
// Command 22, 16 bytes as queued: kind, seat, 2-byte stamp | +4 u8 target seat | +5 i32 colony
// id | +9 four bytes carried unchanged | +13 u8 cost in gold | +14 u8 kind (0 espionage,
// 1 sabotage) | +15 u8 target code.
#pragma once
#include <cstdint>

class Button;
class DropDown;
class WindowObject;

constexpr int32_t kSpyReportId = 10597168;
constexpr int32_t kSpyMissionWindowId = 11811744;
constexpr int32_t kSpyNoticeId = 11811745;
constexpr int32_t kSpyKindChoiceId = 11811746;
constexpr int32_t kSpyTargetChoiceId = 11811747;
constexpr int32_t kSpyColonyChoiceId = 11811748;
constexpr int32_t kSpyOkId = 11811749;
constexpr int32_t kSpyWithdrawId = 11811750;
constexpr int32_t kSpyNewMissionId = 10597169;
constexpr int32_t kSpyEditButtonBase = 10000;  // + the order's number among the queued ones
constexpr int32_t kMaxSpyMissions = 5;

// The draft of the mission window: the 12 body bytes of command 22.
struct SpyDraft {
  uint8_t target = 0;
  int32_t colony = 0;
  uint8_t carried[4] = {};
  uint8_t cost = 0;
  uint8_t kind = 0;
  uint8_t code = 0;
};

// Opens the report on the seat: 0, or 1 when the playing seat has no relation toward it.
int32_t ShowSpyReportDialog(WindowObject* owner, int32_t seat);
int32_t OnNewSpyMissionButton(Button* button, int32_t seat);
// The button of the n-th ordered mission against the report seat.
int32_t OnEditSpyCommandButton(Button* button, int32_t n);
void ShowSpyMissionDialog(WindowObject* owner, int32_t seat);
void UpdateSpyMissionCost();
// 1 orders or edits the mission, 0 withdraws it.
int32_t OnSpyMissionDialogOk(Button* button, int32_t ok);
void CloseSpyMissionDialog();
void CloseSpyReportDialog();
// The mission window's notice when it closes.
void ReopenSpyReport(int32_t, int32_t);
int32_t OnSpyKindChanged(Button* choice, int32_t previous);
int32_t OnSpyTargetChanged(Button* choice, int32_t previous);
void FillSpyTargetChoices(DropDown* choice, int32_t kind);
// The cost byte of a mission of the kind when n missions run or come before it.
uint8_t SpyMissionCost(int32_t kind, int32_t n);
const SpyDraft& GetSpyDraft();
