// The meeting room: players on a network list each other, one invites another to a single
// tactical battle outside any game, each buys the army of his side, and both machines begin the
// same battle from the same record.
//
// Presence: a table of 17 entries (0 this machine, 1..15 the others in the room, 16 the
// computer partner), kept in agreement by messages 6 (presence), 7 (leave) and 8 (request).
// Invitations: messages 9 (cancel), 10 (invite), 11 (accept), 12 (decline). Armies: message 13
// carries a finished 401-byte battle side. The set-up screens 17 to 24 drive it all; their
// buttons run the message table's rows 18 to 25 through OnBattleRoomButton.
//
// On each machine node 0 marks the side that this machine's player sets up: the inviter plays
// side A as node 0 and side B as the invitee's node, the invitee the other way round.
#pragma once
#include <cstdint>

#include "rules/battle_records.h"

class Button;
class EditField;
class Window;

// ---- presence ----

// Image of a presence record, also the payload of messages 6 and 7 (little-endian):
//   +0 i32 node (-1 free; the sender writes 0) | +4 name[16] NUL-terminated
//   +20 u8 battlefield 0..2 | +21 i16 army points 5..50
constexpr int32_t kPresenceRecordSize = 23;
constexpr int32_t kPresenceNameSize = 16;
constexpr int32_t kPresenceEntries = 17;
constexpr int32_t kRoomEntries = 16;          // entries 0..15: this machine and the others
constexpr int32_t kComputerPartnerEntry = 16;
constexpr int32_t kComputerPartner = 105;     // the node that stands for the computer partner
constexpr int32_t kMinArmyPoints = 5;
constexpr int32_t kMaxArmyPoints = 50;
constexpr int32_t kLastBattlefield = 2;

struct PresenceRecord {
  int32_t node = -1;
  char name[kPresenceNameSize] = {};
  uint8_t battlefield = 0;
  int16_t armyPoints = 0;
};

void PackPresence(const PresenceRecord& record, uint8_t* out);
// Reads a received image, ending the name and keeping battlefield and points in range.
PresenceRecord UnpackPresence(const uint8_t* in);

extern PresenceRecord PresenceTable[kPresenceEntries];
extern char OwnPresenceName[kPresenceNameSize];
extern uint8_t OwnBattlefield;
extern int16_t OwnArmyPoints;
extern int32_t PresenceAnnounced;
extern int32_t BattleSideANode;
extern int32_t BattleSideBNode;
extern int32_t SelectedRoomEntry;

// At start-up: an empty table whose entry 0 is this machine's and whose entry 16 is the
// computer partner's.
void InitMeetingRoom();
void ClearPresenceTable();
// The name of the first entry with the node, or "XXX".
const char* GetPresenceName(int32_t node);
// 1 for a node that is neither this machine (0) nor the computer partner.
int32_t IsRemotePartner(int32_t node);
void AnnouncePresence();
void WithdrawPresence();

// Message handlers (node = the sender), rows 6 to 13 of the message table.
void OnPresenceMsg(int32_t node, const uint8_t* data, int32_t length);
void OnPresenceLeaveMsg(int32_t node, const uint8_t* data, int32_t length);
void OnPresenceRequestMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleCancelMsg(int32_t node, const uint8_t* data = nullptr, int32_t length = 0);
void OnBattleInviteMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleAcceptMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleDeclineMsg(int32_t node, const uint8_t* data, int32_t length);
void OnBattleSetupMsg(int32_t node, const uint8_t* data, int32_t length);

// Button actions, rows 18 to 25 of the message table (index 0 to 7 of OnBattleRoomButton).
void LeaveBattleRoom(int32_t node, const uint8_t* data, int32_t length);
void EnterBattleRoom(int32_t node, const uint8_t* data, int32_t length);
void BackToBattleName(int32_t node, const uint8_t* data, int32_t length);
void CancelBattle(int32_t node, const uint8_t* data, int32_t length);
void InviteBattlePartner(int32_t node, const uint8_t* data, int32_t length);
void AcceptBattle(int32_t node, const uint8_t* data, int32_t length);
void DeclineBattle(int32_t node, const uint8_t* data, int32_t length);
void SendBattleArmy(int32_t node, const uint8_t* data, int32_t length);

// A node left the network or was lost: its entries are freed, the opponent list is rebuilt and
// a battle with it is cancelled, since its node number may name another machine next.
void MeetingRoomNodeLeft(int32_t node);

// ---- screens ----

// Windows and controls of the screens (control ids are unique within their window).
constexpr int32_t kBattleNameWindowId = 1717;
constexpr int32_t kBattleRoomWindowId = 1718;
constexpr int32_t kInviteSentWindowId = 1719;
constexpr int32_t kInviteReceivedWindowId = 1720;
constexpr int32_t kArmyWindowId = 1721;        // screens 21 and 22
constexpr int32_t kArmyWaitWindowId = 1723;
constexpr int32_t kBackButtonId = 98;          // Back on screen 17 and 18, Cancel elsewhere
constexpr int32_t kNameFieldId = 101;
constexpr int32_t kValueLabelId = 100;         // army points on 17, entry info on 18
constexpr int32_t kPointsDownId = 102;
constexpr int32_t kPointsUpId = 103;
constexpr int32_t kContinueButtonId = 104;
constexpr int32_t kBattlefieldChoiceId = 105;
constexpr int32_t kSideAChoiceId = 81;
constexpr int32_t kOpponentChoiceId = 80;
constexpr int32_t kInviteButtonId = 82;
constexpr int32_t kAcceptButtonId = 83;
constexpr int32_t kDeclineButtonId = 84;
constexpr int32_t kNationChoiceId = 90;
constexpr int32_t kDoneButtonId = 91;
constexpr int32_t kPointsLeftLabelId = 99;
constexpr int32_t kArmyCountLabelId = 100;     // + row
constexpr int32_t kArmyDownButtonId = 110;     // + row
constexpr int32_t kArmyUpButtonId = 120;       // + row

Window* BuildBattleNameScreen();
Window* BuildBattleRoomScreen();
Window* BuildInviteSentScreen();
Window* BuildInviteReceivedScreen();
Window* BuildArmyScreen();
Window* BuildArmyScreen2();
Window* BuildArmyWindow(int32_t screen);
Window* BuildArmyWaitScreen();
Window* StartQuickBattle();

// Name screen callbacks.
void OnBattleNameChanged(EditField* field, int32_t user);
int32_t OnBattlefieldChosen(Button* choice, int32_t previous);
int32_t OnArmyPointsButton(Button* button, int32_t user);
int32_t OnBattleNameDone(Button* button, int32_t user);
// Room screen callbacks.
void RefreshBattleRoomList(Window* window = nullptr);
int32_t OnOpponentChosen(Button* choice, int32_t previous);
int32_t OnSideAPlayerChosen(Button* choice, int32_t previous);

// ---- armies ----

// Columns of the army table: infantry, cavalry, artillery, extra actions.
constexpr int32_t kArmyRows = 4;
constexpr int32_t kArmyNations = 6;
constexpr int32_t kNativesKey = 5;
struct ArmyTableRows {
  int32_t maximum[kArmyRows];
  int32_t start[kArmyNations][kArmyRows];
  int32_t cost[kArmyRows];
  uint8_t unitClass[kArmyRows - 1];
};
extern const ArmyTableRows ArmyTable;

extern int32_t ArmyNation;
extern int32_t ArmyCounts[kArmyRows];
extern int32_t ArmyBudget;

int32_t OnArmyNationChosen(Button* choice, int32_t previous);
int32_t OnArmyCountButton(Button* button, int32_t user);
int32_t ArmyCost();
// The largest count the row allows now (artillery is closed to the natives).
int32_t ArmyRowMaximum(int32_t row);
// 1 after going to screen 24 when both sides are ready, else 0.
int32_t CheckArmiesReady();
// 0 for this machine, 1 for the computer partner, 2 for another machine.
int32_t SideControlOf(int32_t node);
// The presence entry that gives battlefield and budget: the one of BattleSideBNode's node.
const PresenceRecord& BattleTermsEntry();
