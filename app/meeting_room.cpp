// The meeting room. Everything that arrives from another machine is checked at the door:
// presence records are ended and clamped before they are stored (so the budget loop of the
// army screen always ends), invitation answers count only from the invited node, and a battle
// side counts only from a partner, on the army screens, with its counts, nation and classes
// in range. A node that leaves the network takes its entries and its battle with it.
#include "app/meeting_room.h"

#include <cstdio>
#include <cstring>

#include "app/setup_screens.h"
#include "engine/buttons.h"
#include "engine/byte_order.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/network.h"
#include "flow/new_game.h"
#include "flow/setup_lists.h"
#include "mapview/battle_screen.h"

// The room's entries. A node of -1 marks a free slot: OnPresenceMsg fills such slots and
// MeetingRoomNodeLeft makes them. Whenever entry 0 is written, kComputerPartnerEntry is rewritten
// from it.
PresenceRecord PresenceTable[kPresenceEntries];
// Empty until a name is typed; while it is empty, this machine answers no presence requests.
char OwnPresenceName[kPresenceNameSize] = {};
uint8_t OwnBattlefield = 0;
int16_t OwnArmyPoints = 0;
// 1 between AnnouncePresence and WithdrawPresence; a leave message goes out only while it is 1.
int32_t PresenceAnnounced = 0;
// Node numbers of the two battle sides: 0 is this machine, kComputerPartner is the computer, and
// any other value is another machine. The room screen resets them to this machine against the
// computer.
int32_t BattleSideANode = 0;
int32_t BattleSideBNode = kComputerPartner;
// The PresenceTable index of the opponent whose terms the room's info line shows.
int32_t SelectedRoomEntry = kComputerPartnerEntry;

// Read through maximum[row], start[nation][row], cost[row] and unitClass[0..2]. There are four
// rows (0 infantry, 2 artillery, 3 extra actions), and one start row for each nation.
const ArmyTableRows ArmyTable = {
    {20, 10, 10, 10},
    {{6, 5, 3, 3}, {5, 4, 1, 3}, {6, 6, 1, 4}, {6, 3, 2, 2}, {5, 4, 1, 3}, {7, 6, 0, 4}},
    {1, 2, 2, 3},
    {3, 5, 4},
};

// The army being built on screen 21 or 22: its nation, a count for each row, and the points it may
// spend.
int32_t ArmyNation = 0;
int32_t ArmyCounts[kArmyRows] = {};
int32_t ArmyBudget = 0;

namespace {
// The message types the meeting room sends and receives.
constexpr uint32_t kPresenceType = 6;
constexpr uint32_t kPresenceLeaveType = 7;
constexpr uint32_t kPresenceRequestType = 8;
constexpr uint32_t kBattleCancelType = 9;
constexpr uint32_t kBattleInviteType = 10;
constexpr uint32_t kBattleAcceptType = 11;
constexpr uint32_t kBattleDeclineType = 12;
constexpr uint32_t kBattleSetupType = 13;

// The quick battle's setup screens, in the order the flow passes through them.
constexpr int32_t kNameScreen = 17;
constexpr int32_t kRoomScreen = 18;
constexpr int32_t kInviteSentScreen = 19;
constexpr int32_t kInviteReceivedScreen = 20;
constexpr int32_t kArmyScreenA = 21;
constexpr int32_t kArmyScreenB = 22;
constexpr int32_t kArmyWaitScreen = 23;
constexpr int32_t kBattleStartScreen = 24;

// The user values of RoomButton buttons, which are passed on to OnBattleRoomButton.
constexpr int32_t kLeaveAction = 0;
constexpr int32_t kEnterAction = 1;
constexpr int32_t kBackAction = 2;
constexpr int32_t kCancelAction = 3;
constexpr int32_t kInviteAction = 4;
constexpr int32_t kAcceptAction = 5;
constexpr int32_t kDeclineAction = 6;
constexpr int32_t kSendArmyAction = 7;

constexpr int kColour = 215;
constexpr int kTextColour = 239;
constexpr int kHeadingStyle = 139;
constexpr int kRowStyle = 19;     // right-aligned
constexpr int kTextStyle = 3;     // left-aligned
constexpr int kValueStyle = 11;   // centred
constexpr int kButtonHeight = 18;
constexpr int kWindowX = 220;
constexpr int kWindowY = 240;
constexpr int32_t kDefaultArmyPoints = 25;
// Natives get 15% more points, rounded down: 25 points give 25 + 375 / 100 = 28.
constexpr int32_t kNativesBonusPercent = 15;
// The most extra actions a received side may claim.
constexpr int32_t kMaxExtraActions = 10;
// The strength that every unit of a sent army is given.
constexpr int8_t kUnitStrength = 4;
constexpr int32_t kInfantry = 0, kArtillery = 2, kExtraActions = 3;
// Rows 0 to 2 become units; row 3 holds the extra actions.
constexpr int32_t kFightingRows = 3;

const char* Text(StringId id) { return GetString(id); }

int32_t RoomButton(Button* button, int32_t index) { return OnBattleRoomButton(button, index); }

Button* AddButton(Window* w, const char* text, int x, int y, int width, ButtonFn action, int32_t user, int32_t id,
                  int32_t advice = 0) {
  Button* b = WinAddButton(w, text, kTextButtonStyle, kTextButtonColour, x, y, width, kButtonHeight, action, user);
  if (b) {
    WinSetId(b, id);
    if (advice) WinSetAdviceTopic(b, advice);
  }
  return b;
}

Label* AddLabel(Window* w, const char* text, int x, int y, int width, int32_t id = 0, int style = kRowStyle) {
  Label* l = WinAddLabel(w, text, style, kTextColour, x, y, width);
  if (l && id) WinSetId(l, id);
  return l;
}

DropDown* AddDropDown(Window* w, int x, int y, int width, ButtonFn action, int32_t id, int32_t advice) {
  DropDown* d = WinAddDropDownEx(w, kTextButtonStyle, kTextColour, x, y, width, kButtonHeight, action);
  if (d) {
    WinSetId(d, id);
    if (advice) WinSetAdviceTopic(d, advice);
  }
  return d;
}

Window* NewWindow(int width, int height, int32_t id, int32_t advice = 0) {
  Window* w = WinNewWindow(kWindowX, kWindowY, width, height, kColour, 0, nullptr);
  if (!w) return nullptr;
  WinSetId(w, id);
  if (advice) WinSetAdviceTopic(w, advice);
  return w;
}

void SetLabelById(WindowObject* w, int32_t id, const char* text) {
  if (auto* l = dynamic_cast<Label*>(w ? WinFindControl(w, id) : nullptr)) WinSetLabelText(l, text);
}

// Returns the first index below last whose node matches, or -1 when there is none.
int32_t EntryOfNode(int32_t node, int32_t last) {
  for (int32_t i = 0; i < last; ++i)
    if (PresenceTable[i].node == node) return i;
  return -1;
}

void StorePresence(int32_t index, const PresenceRecord& record) {
  PresenceTable[index] = record;
  // Writing entry 0 also rewrites the computer partner's entry from it, so the computer uses this
  // machine's battlefield and points under the name 'SCna'.
  if (index != 0) return;
  PresenceRecord partner = record;
  partner.node = kComputerPartner;
  std::memset(partner.name, 0, sizeof partner.name);
  std::snprintf(partner.name, sizeof partner.name, "%s", Text(MakeStringId("SCna")));
  PresenceTable[kComputerPartnerEntry] = partner;
}

// The image of a record of this machine (node 0).
void OwnImage(const char* name, uint8_t field, int16_t points, uint8_t* out) {
  PresenceRecord own;
  own.node = 0;
  std::snprintf(own.name, sizeof own.name, "%s", name);
  own.battlefield = field;
  own.armyPoints = points;
  PackPresence(own, out);
}

void Send(int32_t node, uint32_t type, const void* data = nullptr, int32_t length = 0) {
  SendSetupMessage(node, type, data, length);
}
// To each side's node that another machine plays.
void SendToPartners(uint32_t type, const void* data = nullptr, int32_t length = 0) {
  // A side played on this machine or by the computer gets nothing; when both sides are remote,
  // each one is sent the message.
  for (const int32_t node : {BattleSideANode, BattleSideBNode})
    if (IsRemotePartner(node)) Send(node, type, data, length);
}

// The range of setup screen numbers is inclusive at both ends.
bool OnScreens(int32_t first, int32_t last) {
  const int32_t screen = GetSetupScreen();
  return screen >= first && screen <= last;
}

// Any screen other than 21 counts as side B.
BattleSide& SideOfScreen(int32_t screen) { return screen == kArmyScreenA ? LocalBattleRecord.a : LocalBattleRecord.b; }

int32_t NodeOfScreen(int32_t screen) { return screen == kArmyScreenA ? BattleSideANode : BattleSideBNode; }

// The side's role text: 'SCCc' for side A, 'SCCd' for side B.
const char* RoleText(int32_t screen) { return screen == kArmyScreenA ? Text(MakeStringId("SCCc")) : Text(MakeStringId("SCCd")); }

void ShowRoomEntryInfo(WindowObject* w) {
  if (SelectedRoomEntry < 0 || SelectedRoomEntry >= kPresenceEntries) return;
  const PresenceRecord& e = PresenceTable[SelectedRoomEntry];
  // Clamped so that 'SCBb' plus the field stays within the battlefield names.
  const uint32_t field = e.battlefield <= kLastBattlefield ? e.battlefield : kLastBattlefield;
  char text[160];
  xsprintf(text, Text(MakeStringId("SCBk")), GetString(MakeStringId("SCBb") + field), int32_t(e.armyPoints));
  SetLabelById(w, kValueLabelId, text);
}

void ShowArmyCount(WindowObject* w, int32_t row) {
  // Counts are pulled back into the range from 0 to the row's maximum here, and the clamped value
  // is written back.
  if (ArmyCounts[row] < 0) ArmyCounts[row] = 0;
  if (ArmyCounts[row] > ArmyRowMaximum(row)) ArmyCounts[row] = ArmyRowMaximum(row);
  char text[80];
  std::snprintf(text, sizeof text, "%d", int(ArmyCounts[row]));
  SetLabelById(w, kArmyCountLabelId + row, text);
  // The points left are the budget minus the cost of all rows.
  xsprintf(text, Text(MakeStringId("SCCa")), ArmyBudget - ArmyCost());
  SetLabelById(w, kPointsLeftLabelId, text);
}

void ShowOwnArmyPoints(WindowObject* w) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(OwnArmyPoints));
  SetLabelById(w, kValueLabelId, text);
}

void CopyNameField(WindowObject* w) {
  char name[kPresenceNameSize] = {};
  if (w) WinCopyControlText(w, kNameFieldId, name, sizeof name);
  // The name is always terminated, even when the field text fills the buffer.
  name[kPresenceNameSize - 1] = 0;
  std::memcpy(OwnPresenceName, name, sizeof name);
}

// Whether a received side may be used: its counts, nation and classes in range.
bool SideAcceptable(const BattleSide& side) {
  // armyCount, nation and extra actions are bounded first, so the class loop reads only entries
  // inside the army array.
  if (side.armyCount > kBattleArmyEntries || side.nation >= kArmyNations || side.extraActions > kMaxExtraActions)
    return false;
  for (int32_t i = 0; i < side.armyCount; ++i) {
    const uint8_t c = side.army[i].unitClass;
    // Each unit's class must be one of the three that the table gives to rows 0 to 2.
    if (c != ArmyTable.unitClass[0] && c != ArmyTable.unitClass[1] && c != ArmyTable.unitClass[2]) return false;
  }
  return true;
}
}  // namespace

// ---- presence records ----

void PackPresence(const PresenceRecord& r, uint8_t* out) {
  // The layout puts the node as 32-bit little-endian at byte 0, the name from byte 4, the
  // battlefield at byte 20, and the army points as 16-bit little-endian at byte 21.
  PutLe32(out, uint32_t(r.node));
  std::memcpy(out + 4, r.name, kPresenceNameSize);
  out[20] = r.battlefield;
  PutLe16(out + 21, uint16_t(r.armyPoints));
}

PresenceRecord UnpackPresence(const uint8_t* in) {
  PresenceRecord r;
  r.node = int32_t(GetLe32(in));
  std::memcpy(r.name, in + 4, kPresenceNameSize);
  // The received name is terminated and the battlefield and points are clamped, so later readers
  // need not check them.
  r.name[kPresenceNameSize - 1] = 0;
  r.battlefield = in[20] > kLastBattlefield ? kLastBattlefield : in[20];
  // The points are read as a signed value: a stored 0xFFFF becomes -1 and is then raised to
  // kMinArmyPoints.
  int32_t points = int16_t(GetLe16(in + 21));
  if (points < kMinArmyPoints) points = kMinArmyPoints;
  if (points > kMaxArmyPoints) points = kMaxArmyPoints;
  r.armyPoints = int16_t(points);
  return r;
}

// ---- table operations ----

void InitMeetingRoom() {
  ClearPresenceTable();
  // The name is cleared, so this machine answers no presence request until the player types one.
  std::memset(OwnPresenceName, 0, sizeof OwnPresenceName);
  uint8_t image[kPresenceRecordSize];
  // This machine's own record, named 'SCnb', goes in through the same path as a received one, and
  // its points of 0 are raised to kMinArmyPoints on the way.
  OwnImage(Text(MakeStringId("SCnb")), 0, 0, image);
  OnPresenceMsg(0, image, kPresenceRecordSize);
}

void ClearPresenceTable() {
  for (PresenceRecord& e : PresenceTable) e = PresenceRecord{};
}

const char* GetPresenceName(int32_t node) {
  const int32_t i = EntryOfNode(node, kPresenceEntries);
  // Returns "XXX" when the node has no entry.
  return i < 0 ? "XXX" : PresenceTable[i].name;
}

int32_t IsRemotePartner(int32_t node) { return node != 0 && node != kComputerPartner ? 1 : 0; }

void AnnouncePresence() {
  // Announcing again first sends a leave, so other machines drop the old record before the new one
  // arrives.
  if (PresenceAnnounced) WithdrawPresence();
  PresenceAnnounced = 1;
  // This stores and broadcasts the own record, but only if a name is set, and then asks every node
  // for its record.
  OnPresenceRequestMsg(0, nullptr, 0);
  Send(kNetAllNodes, kPresenceRequestType);
}

void WithdrawPresence() {
  if (!PresenceAnnounced) return;
  PresenceAnnounced = 0;
  OwnPresenceName[kPresenceNameSize - 1] = 0;
  uint8_t image[kPresenceRecordSize];
  // The leave record carries only the name; receivers act on the sending node alone.
  OwnImage(OwnPresenceName, 0, 0, image);
  Send(kNetAllNodes, kPresenceLeaveType, image, kPresenceRecordSize);
}

// ---- message handlers ----

void OnPresenceMsg(int32_t node, const uint8_t* data, int32_t length) {
  if (length != kPresenceRecordSize || !data) return;
  PresenceRecord record = UnpackPresence(data);
  // The sender's node replaces whatever node the record carries.
  record.node = node;
  int32_t index = EntryOfNode(node, kRoomEntries);
  // A node that is not yet listed takes the first free slot; when no slot is free, the record is
  // dropped.
  if (index < 0) index = EntryOfNode(-1, kRoomEntries);
  if (index < 0) return;
  StorePresence(index, record);
  RefreshBattleRoomList();
}

void OnPresenceLeaveMsg(int32_t node, const uint8_t* data, int32_t length) {
  // A machine hears its own leave message as node 0: its entry stays its own.
  if (length != kPresenceRecordSize || !data || node == 0) return;
  MeetingRoomNodeLeft(node);
}

void OnPresenceRequestMsg(int32_t, const uint8_t*, int32_t) {
  // The answer goes to all nodes, not only to the one that asked, and the own entry is refreshed
  // as well.
  if (OwnPresenceName[0] == 0) return;
  OwnPresenceName[kPresenceNameSize - 1] = 0;
  uint8_t image[kPresenceRecordSize];
  OwnImage(OwnPresenceName, OwnBattlefield, OwnArmyPoints, image);
  OnPresenceMsg(0, image, kPresenceRecordSize);
  Send(kNetAllNodes, kPresenceType, image, kPresenceRecordSize);
}

void OnBattleCancelMsg(int32_t node, const uint8_t*, int32_t) {
  // Only a side's node can cancel, and only on the screens from the sent invitation up to the army
  // wait screen. MeetingRoomNodeLeft calls this for a node that departs.
  if ((node == BattleSideANode || node == BattleSideBNode) && OnScreens(kInviteSentScreen, kArmyWaitScreen))
    GotoSetupScreen(kRoomScreen);
}

void OnBattleInviteMsg(int32_t node, const uint8_t*, int32_t) {
  if (!IsRemotePartner(node)) return;
  // An invitation that arrives while a window holds the capture, or away from the room screen, is
  // declined at once.
  if (WinCapture() || GetSetupScreen() != kRoomScreen) {
    Send(node, kBattleDeclineType);
    return;
  }
  // The inviter becomes side A and this machine side B, matching the inviter's own view of the
  // battle.
  BattleSideANode = node;
  BattleSideBNode = 0;
  GotoSetupScreen(kInviteReceivedScreen);
}

void OnBattleAcceptMsg(int32_t node, const uint8_t*, int32_t) {
  // Only the invited node's accept counts, and only while the invitation is still waiting.
  if (node == BattleSideBNode && GetSetupScreen() == kInviteSentScreen) GotoSetupScreen(kArmyScreenA);
}

void OnBattleDeclineMsg(int32_t node, const uint8_t*, int32_t) {
  if (node != BattleSideBNode || GetSetupScreen() != kInviteSentScreen) return;
  // The room screen forgets the partner: its name is taken first.
  char text[160];
  xsprintf(text, Text(MakeStringId("SCBv")), GetPresenceName(node));
  GotoSetupScreen(kRoomScreen);
  ShowMessageBox(text);
}

void OnBattleSetupMsg(int32_t node, const uint8_t* data, int32_t length) {
  // The length, sender, screen and side node are all checked before the side is unpacked.
  if (length != kBattleSideSize || !data || !IsRemotePartner(node)) return;
  if (!OnScreens(kArmyScreenA, kArmyWaitScreen)) return;
  if (node != BattleSideANode && node != BattleSideBNode) return;
  BattleSide side{};
  if (!UnpackBattleSide(data, &side) || !SideAcceptable(side)) return;
  // The texts are terminated before they are stored.
  side.title[kBattleTitleSize - 1] = 0;
  side.name[kBattleNameSize - 1] = 0;
  if (node == BattleSideANode)
    LocalBattleRecord.a = side;
  else
    LocalBattleRecord.b = side;
  // The received side may be the second one to become ready, and that starts the battle.
  CheckArmiesReady();
}

void MeetingRoomNodeLeft(int32_t node) {
  if (node == 0) return;
  // Entry 0 is never cleared, and every entry of the departing node is freed.
  for (int32_t i = 1; i < kRoomEntries; ++i)
    if (PresenceTable[i].node == node) PresenceTable[i].node = -1;
  RefreshBattleRoomList();
  // A battle partner that departs ends the battle, as a cancel would.
  OnBattleCancelMsg(node);
}

// ---- button actions ----

void LeaveBattleRoom(int32_t, const uint8_t*, int32_t) {
  // Leaving the room withdraws first, so the other machines hear of it.
  WithdrawPresence();
  ReturnToSetupMenu(nullptr);
}

void EnterBattleRoom(int32_t, const uint8_t*, int32_t) {
  AnnouncePresence();
  GotoSetupScreen(kRoomScreen);
}

void BackToBattleName(int32_t, const uint8_t*, int32_t) {
  WithdrawPresence();
  GotoSetupScreen(kNameScreen);
}

void CancelBattle(int32_t, const uint8_t*, int32_t) {
  SendToPartners(kBattleCancelType);
  GotoSetupScreen(kRoomScreen);
}

void InviteBattlePartner(int32_t, const uint8_t*, int32_t) {
  // A remote opponent is sent an invitation; against the computer or this machine, the army screen
  // opens at once.
  if (IsRemotePartner(BattleSideBNode)) {
    Send(BattleSideBNode, kBattleInviteType);
    GotoSetupScreen(kInviteSentScreen);
  } else {
    GotoSetupScreen(kArmyScreenA);
  }
}

void AcceptBattle(int32_t, const uint8_t*, int32_t) {
  // Both answers go to side A's node, which is the inviter.
  Send(BattleSideANode, kBattleAcceptType);
  GotoSetupScreen(kArmyScreenA);
}

void DeclineBattle(int32_t, const uint8_t*, int32_t) {
  Send(BattleSideANode, kBattleDeclineType);
  GotoSetupScreen(kRoomScreen);
}

void SendBattleArmy(int32_t, const uint8_t*, int32_t) {
  // Any screen other than 21 sends as side B.
  const int32_t screen = GetSetupScreen() == kArmyScreenA ? kArmyScreenA : kArmyScreenB;
  // An army with no units is given one infantry.
  if (ArmyCounts[0] == 0 && ArmyCounts[1] == 0 && ArmyCounts[2] == 0) ArmyCounts[kInfantry] = 1;
  LocalBattleRecord.status = int32_t(kBattlePending);
  // The battlefield comes from the opponent's entry, or from the computer's entry, which copies
  // this machine's.
  LocalBattleRecord.battlefield = BattleTermsEntry().battlefield;
  BattleSide& side = SideOfScreen(screen);
  const int32_t node = NodeOfScreen(screen);
  side.nation = uint8_t(ArmyNation);
  side.colour = NationColor(ArmyNation);
  side.player = 0;
  side.extraActions = uint8_t(ArmyCounts[kExtraActions]);
  std::memset(side.name, 0, sizeof side.name);
  std::snprintf(side.name, sizeof side.name, "%s", node == kComputerPartner ? Text(MakeStringId("SCCe")) : GetPresenceName(node));
  std::memset(side.title, 0, sizeof side.title);
  // The title is the name at 'NS01' plus the nation, followed by the side's role.
  xsprintf(side.title, sizeof side.title, "%s (%s)", GetString(MakeStringId("NS01") + uint32_t(ArmyNation)),
           RoleText(screen));
  side.outcomeFlags = 0;
  side.thingId = 0;
  side.armyCount = 0;
  // Units are added row by row until kBattleArmyEntries is reached: counts of 3, 1 and 0 give
  // three infantry and then one unit of row 1.
  for (int32_t row = 0; row < kFightingRows; ++row)
    for (int32_t n = 0; n < ArmyCounts[row] && side.armyCount < kBattleArmyEntries; ++n)
      side.army[side.armyCount++] = ArmyEntry{0, ArmyTable.unitClass[row], kUnitStrength, 0};
  // reserved = 1 marks the side as ready, and CheckArmiesReady waits until both sides have it.
  side.reserved = 1;
  uint8_t image[kBattleSideSize];
  PackBattleSide(side, image);
  // A side played by the computer or on this machine sends nothing.
  SendToPartners(kBattleSetupType, image, kBattleSideSize);
  // Side A's screen leads to side B's, which skips to waiting when B is remote; side B's screen
  // leads to the wait screen.
  GotoSetupScreen(screen == kArmyScreenA ? kArmyScreenB : kArmyWaitScreen);
}

// ---- name screen ----

Window* BuildBattleNameScreen() {
  Window* w = NewWindow(250, 160, kBattleNameWindowId, 206);
  if (!w) return nullptr;
  // The name typed last time stays: the player comes back under it.
  OwnPresenceName[kPresenceNameSize - 1] = 0;
  // The points go back to 25 each time the screen is built.
  OwnArmyPoints = kDefaultArmyPoints;
  AddLabel(w, Text(MakeStringId("SCBe")), 0, 6, 250, 0, kHeadingStyle);
  AddLabel(w, Text(MakeStringId("SCBf")), 10, 30, 100);
  EditField* name =
      WinAddEditField(w, OwnPresenceName, kRowStyle, kTextColour, kPresenceNameSize - 1, 115, 28, 125, OnBattleNameChanged, 0);
  if (name) {
    WinSetId(name, kNameFieldId);
    WinSetAdviceTopic(name, 201);
  }
  AddLabel(w, Text(MakeStringId("SCBg")), 10, 56, 100);
  if (DropDown* d = AddDropDown(w, 115, 52, 125, OnBattlefieldChosen, kBattlefieldChoiceId, 202)) {
    for (int32_t k = 0; k <= kLastBattlefield; ++k) WinChoiceAddItem(d, GetString(MakeStringId("SCBb") + uint32_t(k)), k, nullptr);
    WinChoiceSelectKey(d, 0);
  }
  AddLabel(w, Text(MakeStringId("SCBh")), 10, 82, 100);
  AddButton(w, "<", 115, 78, 20, OnArmyPointsButton, 0, kPointsDownId, 203);
  AddLabel(w, "", 140, 82, 40, kValueLabelId, kValueStyle);
  AddButton(w, ">", 185, 78, 20, OnArmyPointsButton, 1, kPointsUpId, 203);
  ShowOwnArmyPoints(w);
  AddButton(w, Text(MakeStringId("SCBi")), 25, 130, 95, OnBattleNameDone, 0, kContinueButtonId, 204);
  w->cancelButton = AddButton(w, Text(MakeStringId("SCBj")), 130, 130, 95, RoomButton, kLeaveAction, kBackButtonId, 205);
  // Sets the enabled state of the controls for the name kept from last time.
  if (name) OnBattleNameChanged(name, 0);
  return w;
}

void OnBattleNameChanged(EditField* field, int32_t) {
  if (!field) return;
  // Every keystroke copies the field into the own name.
  std::memset(OwnPresenceName, 0, sizeof OwnPresenceName);
  std::snprintf(OwnPresenceName, sizeof OwnPresenceName, "%s", field->buffer.c_str());
  Window* w = field->GetWindow();
  if (!w) return;
  const int on = OwnPresenceName[0] != 0;
  for (WindowObject* o = WinFirstChild(w); o; o = WinNextSibling(o)) {
    // With an empty name, only the field and the back button stay enabled.
    if (on || o == field || WinGetId(o) == kBackButtonId)
      o->SetEnabled(1);
    else
      o->SetEnabled(0);
  }
}

int32_t OnBattlefieldChosen(Button* choice, int32_t) {
  OwnBattlefield = uint8_t(WinChoiceKey(dynamic_cast<ChoiceButton*>(choice)));
  return 0;
}

int32_t OnArmyPointsButton(Button* button, int32_t user) {
  // An odd user value goes up and an even one goes down, and the result stays within
  // kMinArmyPoints to kMaxArmyPoints.
  int32_t points = OwnArmyPoints + ((user & 1) ? 1 : -1);
  if (points < kMinArmyPoints) points = kMinArmyPoints;
  if (points > kMaxArmyPoints) points = kMaxArmyPoints;
  OwnArmyPoints = int16_t(points);
  ShowOwnArmyPoints(button ? button->GetWindow() : CurrentSetupWindow());
  return 0;
}

int32_t OnBattleNameDone(Button* button, int32_t) {
  // The name is copied from the field before the enter action announces it.
  CopyNameField(button ? button->GetWindow() : CurrentSetupWindow());
  OnBattleRoomButton(button, kEnterAction);
  return 0;
}

// ---- room screen ----

Window* BuildBattleRoomScreen() {
  // Each build starts with this machine against the computer.
  SelectedRoomEntry = kComputerPartnerEntry;
  BattleSideBNode = kComputerPartner;
  BattleSideANode = 0;
  Window* w = NewWindow(250, 150, kBattleRoomWindowId, 211);
  if (!w) return nullptr;
  AddLabel(w, Text(MakeStringId("SCBl")), 0, 6, 250, 0, kHeadingStyle);
  AddLabel(w, Text(MakeStringId("SCBm")), 10, 30, 100);
  if (DropDown* d = AddDropDown(w, 115, 26, 125, OnSideAPlayerChosen, kSideAChoiceId, 207)) {
    // Side A can be the computer or this machine, and this machine (key 0) is selected first.
    WinChoiceAddItem(d, PresenceTable[kComputerPartnerEntry].name, kComputerPartnerEntry, nullptr);
    WinChoiceAddItem(d, PresenceTable[0].name, 0, nullptr);
    WinChoiceSelectKey(d, 0);
  }
  AddLabel(w, Text(MakeStringId("SCBn")), 10, 54, 100);
  AddDropDown(w, 115, 50, 125, OnOpponentChosen, kOpponentChoiceId, 208);
  AddLabel(w, "", 10, 80, 230, kValueLabelId, kTextStyle);
  RefreshBattleRoomList(w);
  ShowRoomEntryInfo(w);
  AddButton(w, Text(MakeStringId("SCBo")), 25, 120, 95, RoomButton, kInviteAction, kInviteButtonId, 209);
  w->cancelButton = AddButton(w, Text(MakeStringId("SCBp")), 130, 120, 95, RoomButton, kBackAction, kBackButtonId, 210);
  return w;
}

void RefreshBattleRoomList(Window* window) {
  // Only the room screen has the list; on any other screen the call does nothing.
  if (GetSetupScreen() != kRoomScreen) return;
  if (!window) window = CurrentSetupWindow();
  auto* d = dynamic_cast<ChoiceButton*>(window ? WinFindControl(window, kOpponentChoiceId) : nullptr);
  if (!d) return;
  // The key is remembered only if an item was selected, so that the choice survives the rebuild of
  // the list.
  const bool had = d->Item(d->value) != nullptr;
  const int32_t remembered = WinChoiceKey(d);
  d->ClearItems();
  WinChoiceAddItem(d, PresenceTable[kComputerPartnerEntry].name, kComputerPartnerEntry, nullptr);
  // The others in the room: this machine (node 0) is no opponent of its own.
  for (int32_t i = 0; i < kRoomEntries; ++i)
    if (PresenceTable[i].node != -1 && PresenceTable[i].node != 0 && PresenceTable[i].name[0])
      WinChoiceAddItem(d, PresenceTable[i].name, i, nullptr);
  // The computer's item is selected first, and then the remembered key if there was one.
  WinChoiceSelect(d, 0);
  if (had) WinChoiceSelectKey(d, remembered);
  WinInvalidateObject(d);
}

int32_t OnOpponentChosen(Button* choice, int32_t) {
  const int32_t key = WinChoiceKey(dynamic_cast<ChoiceButton*>(choice));
  // The key is a PresenceTable index, and a key out of range is ignored.
  if (key < 0 || key >= kPresenceEntries) return 0;
  SelectedRoomEntry = key;
  // The chosen entry's node becomes side B.
  BattleSideBNode = PresenceTable[key].node;
  ShowRoomEntryInfo(choice ? choice->GetWindow() : nullptr);
  return 0;
}

int32_t OnSideAPlayerChosen(Button* choice, int32_t) {
  const int32_t key = WinChoiceKey(dynamic_cast<ChoiceButton*>(choice));
  // Any key other than the computer's makes this machine side A.
  BattleSideANode = key == kComputerPartnerEntry ? kComputerPartner : 0;
  return 0;
}

// ---- invitation screens ----

namespace {
// An invitation screen's window: the heading and the text that names the partner's node.
Window* NewInviteWindow(int32_t windowId, StringId textId, int32_t partnerNode, int32_t advice) {
  Window* w = NewWindow(250, 120, windowId, advice);
  if (!w) return nullptr;
  AddLabel(w, Text(MakeStringId("SCBq")), 0, 6, 250, 0, kHeadingStyle);
  char text[160];
  xsprintf(text, Text(textId), GetPresenceName(partnerNode));
  AddLabel(w, text, 10, 34, 230, 0, kTextStyle);
  return w;
}
}  // namespace

Window* BuildInviteSentScreen() {
  Window* w = NewInviteWindow(kInviteSentWindowId, MakeStringId("SCBr"), BattleSideBNode, 213);
  if (!w) return nullptr;
  w->cancelButton = AddButton(w, Text(MakeStringId("SCBj")), 77, 90, 95, RoomButton, kCancelAction, kBackButtonId, 214);
  return w;
}

Window* BuildInviteReceivedScreen() {
  Window* w = NewInviteWindow(kInviteReceivedWindowId, MakeStringId("SCBs"), BattleSideANode, 215);
  if (!w) return nullptr;
  AddButton(w, Text(MakeStringId("SCBt")), 25, 90, 95, RoomButton, kAcceptAction, kAcceptButtonId, 216);
  w->cancelButton =
      AddButton(w, Text(MakeStringId("SCBu")), 130, 90, 95, RoomButton, kDeclineAction, kDeclineButtonId, 220);
  return w;
}

// ---- army screens ----

Window* BuildArmyScreen() { return BuildArmyWindow(kArmyScreenA); }
Window* BuildArmyScreen2() { return BuildArmyWindow(kArmyScreenB); }

Window* BuildArmyWindow(int32_t screen) {
  if (screen == kArmyScreenA) {
    // Entering side A's screen clears both ready marks for a new exchange.
    LocalBattleRecord.a.reserved = 0;
    LocalBattleRecord.b.reserved = 0;
    // A remote side's army arrives by message, so that side's screen is skipped.
    if (IsRemotePartner(BattleSideANode)) return GotoSetupScreen(kArmyScreenB);
  } else if (IsRemotePartner(BattleSideBNode)) {
    return GotoSetupScreen(kArmyWaitScreen);
  }
  Window* w = NewWindow(250, 175, kArmyWindowId, 219);
  if (!w) return nullptr;
  char text[160];
  xsprintf(text, Text(MakeStringId("SCCb")), GetPresenceName(NodeOfScreen(screen)), RoleText(screen));
  AddLabel(w, text, 0, 6, 250, 0, kHeadingStyle);
  AddLabel(w, Text(MakeStringId("SCCf")), 10, 28, 100);
  DropDown* nation = AddDropDown(w, 115, 24, 125, OnArmyNationChosen, kNationChoiceId, screen == kArmyScreenA ? 212 : 224);
  if (nation)
    for (int32_t k = 0; k < kArmyNations; ++k) WinChoiceAddItem(nation, GetString(MakeStringId("SCNa") + uint32_t(k)), k, nullptr);
  for (int32_t row = 0; row < kArmyRows; ++row) {
    const int y = 50 + row * 20;
    AddLabel(w, GetString(MakeStringId("SCNg") + uint32_t(row)), 10, y + 4, 100);
    // The unit rows' arrows share one advice; the extra actions' row has its own.
    const int32_t advice = row == kExtraActions ? 225 : 221;
    // The user value is twice the row, plus 1 for up, and OnArmyCountButton reads it back.
    AddButton(w, "<", 115, y, 20, OnArmyCountButton, 2 * row, kArmyDownButtonId + row, advice);
    AddLabel(w, "", 140, y + 4, 40, kArmyCountLabelId + row, kValueStyle);
    AddButton(w, ">", 185, y, 20, OnArmyCountButton, 2 * row + 1, kArmyUpButtonId + row, advice);
  }
  AddLabel(w, "", 10, 132, 230, kPointsLeftLabelId, kValueStyle);
  AddButton(w, Text(MakeStringId("SCbj")), 25, 150, 95, RoomButton, kSendArmyAction, kDoneButtonId, 217);
  w->cancelButton = AddButton(w, Text(MakeStringId("SCBj")), 130, 150, 95, RoomButton, kCancelAction, kBackButtonId, 218);
  // Side A starts on nation 2 and side B on nation 1.
  if (nation) WinChoiceSelectKey(nation, screen == kArmyScreenA ? 2 : 1);
  return w;
}

const PresenceRecord& BattleTermsEntry() {
  // Against the computer, the terms come from its entry; a side B node that is no longer listed
  // falls back to entry 0.
  if (BattleSideBNode == kComputerPartner) return PresenceTable[kComputerPartnerEntry];
  const int32_t i = EntryOfNode(BattleSideBNode, kRoomEntries);
  return PresenceTable[i < 0 ? 0 : i];
}

int32_t ArmyRowMaximum(int32_t row) {
  // Natives may take no artillery.
  if (row == kArtillery && ArmyNation == kNativesKey) return 0;
  return row >= 0 && row < kArmyRows ? ArmyTable.maximum[row] : 0;
}

int32_t ArmyCost() {
  int32_t cost = 0;
  for (int32_t row = 0; row < kArmyRows; ++row) cost += ArmyCounts[row] * ArmyTable.cost[row];
  return cost;
}

int32_t OnArmyNationChosen(Button* choice, int32_t) {
  const int32_t key = WinChoiceKey(dynamic_cast<ChoiceButton*>(choice));
  // A key out of range falls back to nation 0.
  ArmyNation = key >= 0 && key < kArmyNations ? key : 0;
  // The counts restart from the nation's start row.
  for (int32_t row = 0; row < kArmyRows; ++row) ArmyCounts[row] = ArmyTable.start[ArmyNation][row];
  int32_t points = BattleTermsEntry().armyPoints;
  if (points < kMinArmyPoints) points = kMinArmyPoints;
  // For example, natives with 30 points get 30 + 450 / 100 = 34.
  ArmyBudget = ArmyNation == kNativesKey ? points + points * kNativesBonusPercent / 100 : points;
  // Each pass lowers every nonzero row by one until the cost fits, so the rows shrink together.
  while (ArmyCost() > ArmyBudget)
    for (int32_t& count : ArmyCounts)
      if (count > 0) --count;
  WindowObject* w = choice ? choice->GetWindow() : nullptr;
  for (int32_t row = 0; row < kArmyRows; ++row) ShowArmyCount(w, row);
  return 0;
}

int32_t OnArmyCountButton(Button* button, int32_t user) {
  // For example, a user value of 5 means row 2, up.
  const int32_t row = user / 2;
  if (row < 0 || row >= kArmyRows) return 0;
  if (user & 1) {
    ++ArmyCounts[row];
    // A step up that would overspend is undone; a step down below 0 is clamped by ShowArmyCount.
    if (ArmyCost() > ArmyBudget) --ArmyCounts[row];
  } else {
    --ArmyCounts[row];
  }
  ShowArmyCount(button ? button->GetWindow() : nullptr, row);
  return 0;
}

// ---- waiting and the start ----

Window* BuildArmyWaitScreen() {
  // When both sides are already ready, this goes to the start screen and builds no window.
  if (CheckArmiesReady()) return nullptr;
  Window* w = NewWindow(200, 120, kArmyWaitWindowId, 222);
  if (!w) return nullptr;
  AddLabel(w, Text(MakeStringId("SCCg")), 10, 30, 180, 0, kValueStyle);
  w->cancelButton = AddButton(w, Text(MakeStringId("SCBj")), 52, 90, 95, RoomButton, kCancelAction, kBackButtonId, 223);
  return w;
}

int32_t CheckArmiesReady() {
  // Both ready marks are needed: the one for the own side and the one from the received side.
  if (LocalBattleRecord.a.reserved != 1 || LocalBattleRecord.b.reserved != 1) return 0;
  GotoSetupScreen(kBattleStartScreen);
  return 1;
}

int32_t SideControlOf(int32_t node) {
  // Node 0 is local, the computer partner is computer, and any other node is remote.
  if (node == 0) return kControlLocal;
  return node == kComputerPartner ? kControlComputer : kControlRemote;
}

Window* StartQuickBattle() {
  LocalBattleRecord.a.node = uint32_t(BattleSideANode);
  LocalBattleRecord.b.node = uint32_t(BattleSideBNode);
  for (BattleSide* side : {&LocalBattleRecord.a, &LocalBattleRecord.b}) {
    side->control = uint8_t(SideControlOf(int32_t(side->node)));
    // The computer side's control is set first, and only then is its node changed to 0.
    if (side->node == uint32_t(kComputerPartner)) side->node = 0;
  }
  // The setup screens are left before the battle begins.
  GotoSetupScreen(0);
  BeginBattle(-1);
  return nullptr;
}
