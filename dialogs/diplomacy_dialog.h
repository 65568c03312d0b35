// The diplomacy window: the playing seat's relations with every seat it has met and with its
// mother country. From it the player proposes and answers treaties (the treaty window), pays
// the mother country's demands (the demand list), tells the mother country what the seat
// intends (three quick proposals), sets a natives seat's contract state and opens the espionage
// report on a seat. Nothing here changes a relation: every order is a game command (19 treaty
// proposal, 25 pay demand, 26 mother flag, 43 contract state) that stays in the seat's queue,
// and can be edited or withdrawn there, until the turn is handed in.
//
// Command bodies built here, as queued (little-endian, after kind, seat and the 2-byte stamp):
//   19 (21 bytes): +4 u8 withdraw flag (0 here) | +5..+20 the 16 treaty bytes
//   25 (8 bytes):  +4 i16 index of the demand in the seat's list | +6 i16 amount
//   26 (9 bytes):  +4 four zero bytes | +8 u8 flag value
#pragma once
#include <cstdint>

#include "rules/diplomacy.h"

class Button;
class Window;
class WindowObject;

constexpr int32_t kDiplomacyWindowId = 67100;
constexpr int32_t kContractLabelId = 58177;
constexpr int32_t kContractBoxId = 58178;
constexpr int32_t kQuickProposalId = 1000;  // 1000, 1001, 1002: levels 1, 4 and 6
// The row buttons of seat j carry these ids + j; the demand buttons their base + item index.
constexpr int32_t kTreatyButtonBase = 67200;
constexpr int32_t kAnswerButtonBase = 67210;
constexpr int32_t kSpyButtonBase = 67220;
constexpr int32_t kDemandButtonBase = 67250;
// Controls of the treaty and demand windows.
constexpr int32_t kTreatyLevelChoiceId = 67301;
constexpr int32_t kTreatyStateChoiceId = 67302;
constexpr int32_t kTreatyOkId = 67303;
constexpr int32_t kTreatyWithdrawId = 67304;
constexpr int32_t kMotherFlagBoxId = 67305;
// The level key of the restore proposal in the level choice.
constexpr int32_t kRestoreLevelKey = kRestoreLevel;

// Opens the main window unless it is open (both arguments are ignored). Returns 0.
int32_t DipOpenDialog(WindowObject* owner = nullptr, int32_t unused = 0);
// The nation name of a seat; the player count gives the playing seat's nation.
const char* PlayerNationName(int32_t player);
// The level of the playing seat's queued quick proposal to its mother country, -10 when none.
int32_t DipOwnProposalLevel();
// Withdraw the own quick proposal when there is one, else queue one of level 1, 4 or 6.
int32_t DipQuickProposal1(Button* control = nullptr, int32_t unused = 0);
int32_t DipQuickProposal4(Button* control = nullptr, int32_t unused = 0);
int32_t DipQuickProposal6(Button* control = nullptr, int32_t unused = 0);
// A new treaty from the playing seat to its mother country with the level and state 1, queued.
void QueueQuickProposal(int32_t level);
// Fill the treaty window's draft for seat j and open it.
int32_t ProposeTreatyTo(Button* control, int32_t seat);
int32_t AnswerTreatyFrom(Button* control, int32_t seat);
void ShowTreatyWindow();
// 1 confirms the draft (editing the queued proposal or queuing a new one), 0 withdraws it.
int32_t OnTreatyOk(Button* button, int32_t confirm);
void ShowDemandList();
// The open treaty and demand windows, or null.
Window* GetTreatyWindow();
Window* GetDemandWindow();
// The treaty window's draft.
const Treaty& TreatyDraft();

// Callbacks that do nothing, for controls that want one.
int32_t NoChoiceCallback(Button* button, int32_t user);
int32_t NoCallback(Button* button, int32_t user);
const char* NoHelpText(int32_t index);
const char* NoHelpText2(int32_t index);
char* NoTextBuffer();
