// The meeting room in one process: presence, invitations and armies driven by crafted messages
// through the dispatch, with what goes out recorded by the network layer's links.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/meeting_room.h"
#include "app/setup_screens.h"
#include "engine/choice_controls.h"
#include "engine/compose.h"
#include "engine/screen.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "flow/network.h"
#include "mapview/battle_screen.h"
#include "platform/keyboard.h"
#include "model/game_settings.h"
#include "tests/engine/golden.h"
#include "tests/support/labelled_button.h"
#include "tests/support/string_sources.h"
#include "tests/support/window_fixture.h"

namespace {

// One recorded message: the node it was sent to (kNetAllNodes for a message to all), its type, and
// a copy of its payload.
struct Sent {
  int32_t to;
  uint32_t type;
  std::vector<uint8_t> data;
};
// Global so the captureless hook lambdas can append to it. SetUp and InRoom clear it, so each
// check sees only what followed.
std::vector<Sent> gSent;

// The program's network layer on a serial link that records what it is given and that every
// node acknowledges at once, with only this machine in the node table: a message to one node
// leaves as one packet, and a message to all nodes comes back to this machine alone, recorded
// as sent to all.
class RecordingLink {
 public:
  // The net layer's hooks and serial ops are saved here, before they are replaced, and restored in
  // the destructor.
  RecordingLink() : savedHooks_(TheNetLayer().hooks), savedSerial_(TheNetLayer().serial) {
    NetLayer& net = TheNetLayer();
    net.hooks.deliver = [](int32_t node, uint32_t type, const uint8_t* data, int32_t length) {
      // Only a message coming back as from node 0, with a type below kNetAck, is recorded. That
      // return is how a message to all nodes shows up on this single machine.
      if (node == 0 && type < kNetAck) Record(kNetAllNodes, type, data, length);
    };
    net.hooks.sendStatus = [](int32_t) {};
    net.hooks.nodeState = [](int32_t node) { return node == 0 ? 1 : 0; };
    net.hooks.resetTable = [] {};
    net.serial.send = [](int32_t node, uint32_t type, int32_t, const uint8_t* data, int32_t length) {
      Record(node, type, data, length);
      // Marking the slot acknowledged inside send means the layer never waits for an answer from
      // the node.
      TheNetLayer().Session()->slots[node].acked = 1;
      return 0;
    };
    net.serial.poll = [](IpxReceiveFn, void*) {};
    net.serial.byteTime = [] { return 20; };
    net.serial.errorRate = [] { return 0; };
    net.serial.queueDepth = [] { return 0; };
    net.serial.close = [] {};
    net.serial.openDialog = [](int32_t) {};
    NetOpen(kNetSerial);
    // Every slot's state and acked are set to 1 after NetOpen, over whatever NetOpen left there.
    for (NetNodeSlot& slot : net.Session()->slots) slot.state = slot.acked = 1;
  }
  ~RecordingLink() {
    // NetClose runs while the recording ops are still in place; only then are the saved hooks and
    // ops put back.
    NetClose();
    TheNetLayer().hooks = savedHooks_;
    TheNetLayer().serial = savedSerial_;
  }
  RecordingLink(const RecordingLink&) = delete;
  RecordingLink& operator=(const RecordingLink&) = delete;

 private:
  static void Record(int32_t to, uint32_t type, const uint8_t* data, int32_t length) {
    gSent.push_back(Sent{to, type, std::vector<uint8_t>(data, data + length)});
  }
  NetHooks savedHooks_;
  NetSerialOps savedSerial_;
};

// Packs a presence record from node 0 into a buffer of kPresenceRecordSize. A nonzero nameBytes
// copies that many bytes instead of strlen, so a 16-letter name can fill the field with no
// terminator.
std::vector<uint8_t> PresenceImage(const char* name, uint8_t field, int16_t points, size_t nameBytes = 0) {
  std::vector<uint8_t> out(kPresenceRecordSize, 0);
  PresenceRecord r;
  r.node = 0;
  std::memcpy(r.name, name, nameBytes ? nameBytes : std::strlen(name));
  r.battlefield = field;
  r.armyPoints = points;
  PackPresence(r, out.data());
  return out;
}

class MeetingRoomTest : public WindowFixture {
 protected:
  // The game mode is set to 2 before InitMeetingRoom runs. TearDown ends any battle and drops the
  // set-up window before the recording link is destroyed and the game mode reset.
  void SetUp() override {
    WindowFixture::SetUp();
    link_ = std::make_unique<RecordingLink>();
    gSent.clear();
    gGameMode.mode = 2;
    InitMeetingRoom();
  }
  void TearDown() override {
    EndBattle();
    ForgetSetupWindow();
    link_.reset();
    gGameMode = GameModeCallbacks{};
    WindowFixture::TearDown();
  }
  std::unique_ptr<RecordingLink> link_;
  // This machine named and in the room, with a remote machine of the node present.
  void InRoom(const char* name, int16_t points, int32_t remote = 3, const char* remoteName = "Bea",
              int16_t remotePoints = 30, uint8_t remoteField = 1) {
    std::snprintf(OwnPresenceName, sizeof OwnPresenceName, "%s", name);
    OwnArmyPoints = points;
    OwnBattlefield = 0;
    EnterBattleRoom(0, nullptr, 0);
    if (remote > 0) Receive(remote, 6, PresenceImage(remoteName, remoteField, remotePoints));
    gSent.clear();
  }
  void Receive(int32_t node, uint32_t type, const std::vector<uint8_t>& data = {}) {
    // An empty payload is passed with length 0.
    DispatchNetMessage(node, type, data.data(), int32_t(data.size()));
  }
  ChoiceButton* Choice(int32_t id) {
    return dynamic_cast<ChoiceButton*>(CurrentSetupWindow() ? WinFindControl(CurrentSetupWindow(), id) : nullptr);
  }
  std::vector<std::string> ChoiceTexts(int32_t id) {
    std::vector<std::string> out;
    if (ChoiceButton* c = Choice(id))
      for (int32_t i = 0; i < c->count; ++i) out.push_back(c->items[size_t(i)].text);
    return out;
  }
  // The inviter chooses the node's entry as opponent and invites it.
  void Invite(int32_t node) {
    // The opponent choice is keyed by the index of a table entry, so the entry holding the node is
    // found first. Choosing it must set BattleSideBNode before room button 4 sends the invitation.
    for (int32_t i = 0; i < kRoomEntries; ++i)
      if (PresenceTable[i].node == node) WinChoiceSelectKey(Choice(kOpponentChoiceId), i);
    ASSERT_EQ(BattleSideBNode, node);
    OnBattleRoomButton(nullptr, 4);
  }
  std::vector<Sent> SentOfType(uint32_t type) {
    std::vector<Sent> out;
    for (const Sent& s : gSent)
      if (s.type == type) out.push_back(s);
    return out;
  }
  void Press(int32_t id) {
    auto* b = dynamic_cast<Button*>(WinFindControl(CurrentSetupWindow(), id));
    ASSERT_NE(b, nullptr) << id;
    // Calls the button's action directly, with no drawing or mouse events.
    b->action(b, b->user);
  }
  std::vector<uint8_t> SideImage(const BattleSide& side) {
    std::vector<uint8_t> out(kBattleSideSize);
    PackBattleSide(side, out.data());
    return out;
  }
};

TEST_F(MeetingRoomTest, TheTableKnowsThisMachineAndTheComputerPartner) {
  // Entry 0 is this machine, named by SCnb until a name is set; the computer partner has an entry
  // of its own. Any unknown node is named "XXX", and every other entry starts at node -1.
  EXPECT_EQ(PresenceTable[0].node, 0);
  EXPECT_STREQ(PresenceTable[0].name, GetString(MakeStringId("SCnb")));
  EXPECT_EQ(PresenceTable[kComputerPartnerEntry].node, kComputerPartner);
  EXPECT_STREQ(GetPresenceName(kComputerPartner), GetString(MakeStringId("SCna")));
  EXPECT_STREQ(GetPresenceName(7), "XXX");
  for (int32_t i = 1; i < kRoomEntries; ++i) EXPECT_EQ(PresenceTable[i].node, -1) << i;
  struct Case {
    int32_t node, remote;
  };
  // Only real other nodes count as remote partners: 0 for this machine and the computer, 1 for
  // nodes 1 and 9.
  for (const Case& c : {Case{0, 0}, Case{kComputerPartner, 0}, Case{1, 1}, Case{9, 1}})
    EXPECT_EQ(IsRemotePartner(c.node), c.remote) << c.node;
}

TEST_F(MeetingRoomTest, AnEmptyNameAnswersNoRequestAndIsNeverListed) {
  GotoSetupScreen(18);
  OnPresenceRequestMsg(4, nullptr, 0);
  Receive(4, 8);
  EXPECT_TRUE(gSent.empty());
  // A presence with an empty name is not listed; the one named Cai is.
  Receive(5, 6, PresenceImage("", 0, 20));
  Receive(6, 6, PresenceImage("Cai", 0, 20));
  // The opponents: the computer and the others, never this machine itself.
  const std::string partner = GetString(MakeStringId("SCna"));
  EXPECT_EQ(ChoiceTexts(kOpponentChoiceId), (std::vector<std::string>{partner, "Cai"}));
  for (int32_t i = 0; i < Choice(kOpponentChoiceId)->count; ++i)
    EXPECT_NE(Choice(kOpponentChoiceId)->items[size_t(i)].key, 0) << "this machine's entry offered";
}

TEST_F(MeetingRoomTest, ReceivedRecordsAreEndedAndKeptInRange) {
  struct Case {
    const char* name;
    size_t nameBytes;
    uint8_t field;
    int16_t points;
    const char* storedName;
    uint8_t storedField;
    int16_t storedPoints;
  };
  // Each case shows a rule for stored records. Points -5 and 4 become 5, and 1000 becomes 50;
  // fields 7 and 255 become 2; a 16-byte name with no terminator is cut to its first 15 letters.
  const Case cases[] = {
      {"Ann", 0, 1, -5, "Ann", 1, 5},
      {"Ann", 0, 7, 1000, "Ann", 2, 50},
      {"Ann", 0, 255, 50, "Ann", 2, 50},
      {"Ann", 0, 0, 4, "Ann", 0, 5},
      {"ABCDEFGHIJKLMNOP", 16, 2, 17, "ABCDEFGHIJKLMNO", 2, 17},
  };
  for (const Case& c : cases) {
    Receive(4, 6, PresenceImage(c.name, c.field, c.points, c.nameBytes));
    ASSERT_EQ(PresenceTable[1].node, 4);
    EXPECT_STREQ(PresenceTable[1].name, c.storedName);
    EXPECT_EQ(PresenceTable[1].battlefield, c.storedField) << c.points;
    EXPECT_EQ(PresenceTable[1].armyPoints, c.storedPoints) << c.points;
  }
  // A budget from a clamped record ends: the smallest is 5 points.
  GotoSetupScreen(18);
  Invite(4);
  // The invitee's points become the budget when it accepts with type 11, so the record's -5 gives
  // a budget of 5.
  Receive(4, 6, PresenceImage("Ann", 0, -5));
  Receive(4, 11);
  EXPECT_EQ(GetSetupScreen(), 21);
  EXPECT_EQ(ArmyBudget, 5);
}

TEST_F(MeetingRoomTest, LeavingAndEnteringAgainKeepsEntryZeroAndTheOthersFollow) {
  GotoSetupScreen(17);
  InRoom("Ann", 25);
  EXPECT_EQ(GetSetupScreen(), 18);
  BackToBattleName(0, nullptr, 0);
  // Leaving sends one type 7 to all nodes, with this machine's name from byte 4 of the payload.
  ASSERT_EQ(SentOfType(7).size(), 1u);
  EXPECT_EQ(SentOfType(7)[0].to, kNetAllNodes);
  EXPECT_STREQ(reinterpret_cast<const char*>(SentOfType(7)[0].data.data() + 4), "Ann");
  Receive(0, 7, SentOfType(7)[0].data);  // its own leave comes back as node 0
  EXPECT_EQ(PresenceTable[0].node, 0);
  gSent.clear();
  // Coming back under a new name keeps entry 0 and sends one type 6 and one type 8, the 8 to all
  // nodes.
  std::snprintf(OwnPresenceName, sizeof OwnPresenceName, "%s", "Ava");
  EnterBattleRoom(0, nullptr, 0);
  EXPECT_EQ(PresenceTable[0].node, 0);
  EXPECT_STREQ(PresenceTable[0].name, "Ava");
  ASSERT_EQ(SentOfType(6).size(), 1u);
  ASSERT_EQ(SentOfType(8).size(), 1u);
  EXPECT_EQ(SentOfType(8)[0].to, kNetAllNodes);

  // Another machine's view of the same: listed, dropped on 7, listed again on 6.
  EXPECT_EQ(ChoiceTexts(kOpponentChoiceId).back(), "Bea");
  Receive(3, 7, PresenceImage("Bea", 0, 0));
  EXPECT_EQ(ChoiceTexts(kOpponentChoiceId), std::vector<std::string>{GetString(MakeStringId("SCna"))});
  Receive(3, 6, PresenceImage("Bee", 0, 25));
  EXPECT_EQ(ChoiceTexts(kOpponentChoiceId).back(), "Bee");
  EXPECT_EQ(PresenceTable[1].node, 3);
}

TEST_F(MeetingRoomTest, ANodeThatLeavesIsDroppedAndItsBattleCancelled) {
  InRoom("Ann", 25, 3, "Bea");
  Receive(5, 6, PresenceImage("Cai", 0, 25));
  Invite(3);
  ASSERT_EQ(GetSetupScreen(), 19);
  // A type 7 from the invitee on screen 19 returns to the room and removes the node, so its name
  // becomes "XXX".
  Receive(3, 7, PresenceImage("Bea", 0, 0));  // leaves the room while invited
  EXPECT_EQ(GetSetupScreen(), 18);
  EXPECT_STREQ(GetPresenceName(3), "XXX");
  Receive(3, 6, PresenceImage("Bea", 0, 25));
  Invite(3);
  Receive(3, 11);
  ASSERT_EQ(GetSetupScreen(), 21);
  // The same happens on the army screen when the network layer reports the node gone. The other
  // remote, Cai, stays listed.
  MeetingRoomNodeLeft(3);
  EXPECT_EQ(GetSetupScreen(), 18);
  EXPECT_STREQ(GetPresenceName(3), "XXX");
  const std::vector<std::string> listed = ChoiceTexts(kOpponentChoiceId);
  EXPECT_EQ(listed.back(), "Cai");
  EXPECT_EQ(std::count(listed.begin(), listed.end(), "Bea"), 0);
  MeetingRoomNodeLeft(0);
  EXPECT_EQ(PresenceTable[0].node, 0) << "this machine's entry stays";
}

TEST_F(MeetingRoomTest, InvitationsThatDoNotFitAreDeclinedAtOnce) {
  InRoom("Ann", 25, 3, "Bea");
  Receive(4, 6, PresenceImage("Cai", 0, 25));
  // An invitation on screen 18 moves to screen 20 with the inviter as side A and this machine as
  // side B, and sends no answer.
  Receive(3, 10);
  EXPECT_EQ(GetSetupScreen(), 20);
  EXPECT_EQ(BattleSideANode, 3);
  EXPECT_EQ(BattleSideBNode, 0);
  EXPECT_TRUE(gSent.empty());
  // A second invitation while one is pending is refused at once with a single type 12 to its
  // sender; the first invitation is left as it was.
  Receive(4, 10);  // already invited
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].to, 4);
  EXPECT_EQ(gSent[0].type, 12u);
  EXPECT_EQ(GetSetupScreen(), 20);
  EXPECT_EQ(BattleSideANode, 3);

  // A button held down through the toolkit holds the mouse capture.
  DeclineBattle(0, nullptr, 0);
  ASSERT_EQ(GetSetupScreen(), 18);
  gSent.clear();
  WinInvalidateAll();
  WinDrawAll(kBackSurface);
  auto* invite = dynamic_cast<Button*>(WinFindControl(CurrentSetupWindow(), kInviteButtonId));
  ASSERT_NE(invite, nullptr);
  const Point at = ButtonCentre(invite);
  UiPress(at.x, at.y);
  ASSERT_NE(WinCapture(), nullptr);
  // Even back on screen 18 with nothing pending, an invitation that arrives while the button holds
  // the capture is refused with type 12, and the screen does not change.
  Receive(4, 10);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0].type, 12u);
  EXPECT_EQ(GetSetupScreen(), 18);
}

TEST_F(MeetingRoomTest, AnswersCountOnlyFromTheInviteeOnScreen19) {
  struct Case {
    bool cancelFirst;
    int32_t from;
    uint32_t type;
    int32_t screen;
  };
  // On screen 19, only the invitee's answers count: 11 from node 3 opens the army screen 21 and 12
  // returns to 18. Answers from node 4 leave 19. After a cancel, which sends type 9, either answer
  // leaves the room at 18.
  const Case cases[] = {
      {false, 3, 11, 21}, {false, 3, 12, 18}, {false, 4, 11, 19}, {false, 4, 12, 19},
      {true, 3, 11, 18},  {true, 3, 12, 18},
  };
  for (const Case& c : cases) {
    InRoom("Ann", 25, 3, "Bea");
    Receive(4, 6, PresenceImage("Cai", 0, 25));
    GotoSetupScreen(18);
    Invite(3);
    ASSERT_EQ(GetSetupScreen(), 19);
    ASSERT_EQ(SentOfType(10).size(), 1u);
    EXPECT_EQ(SentOfType(10)[0].to, 3);
    if (c.cancelFirst) {
      CancelBattle(0, nullptr, 0);
      EXPECT_EQ(SentOfType(9).size(), 1u);
    }
    Receive(c.from, c.type);
    EXPECT_EQ(GetSetupScreen(), c.screen) << c.from << " " << c.type << " " << c.cancelFirst;
  }
}

// A declined invitation, by the player or by a machine that could not take it, is reported
// to the inviter by the invitee's name over the room it comes back to.
TEST_F(MeetingRoomTest, ADeclinedInvitationIsReportedToTheInviter) {
  InRoom("Ann", 25, 3, "Bea");
  Invite(3);
  ASSERT_EQ(GetSetupScreen(), 19);
  // No modal box is open before the refusal. After it, the box must hold a label with SCBv filled
  // in with the invitee's name.
  EXPECT_EQ(WinModalWindow(), nullptr);
  Receive(3, 12);
  EXPECT_EQ(GetSetupScreen(), 18);
  Window* box = WinModalWindow();
  ASSERT_NE(box, nullptr);
  char expected[160];
  xsprintf(expected, GetString(MakeStringId("SCBv")), "Bea");
  bool named = false;
  for (WindowObject* o = WinFirstChild(box); o; o = WinNextSibling(o))
    if (auto* l = dynamic_cast<Label*>(o)) named |= l->labelText == expected;
  EXPECT_TRUE(named) << expected;
}

TEST_F(MeetingRoomTest, InvitingTheComputerPartnerSendsNothing) {
  InRoom("Ann", 25, 3, "Bea");
  GotoSetupScreen(18);
  // Without a pick, the opponent on screen 18 is the computer partner. Inviting it goes straight
  // to the army screen 21 and sends nothing.
  EXPECT_EQ(BattleSideBNode, kComputerPartner);
  OnBattleRoomButton(nullptr, 4);
  EXPECT_TRUE(gSent.empty());
  EXPECT_EQ(GetSetupScreen(), 21);
}

TEST_F(MeetingRoomTest, StartingCountsAreLoweredToTheBudget) {
  struct Case {
    int16_t points;
    int32_t nation;
    int32_t budget;
    int32_t counts[kArmyRows];
  };
  // Budgets follow the points, except nation 5, which gets more: 40 gives 46 and 10 gives 11. The
  // starting counts are lowered until their cost fits the budget.
  const Case cases[] = {
      {5, 0, 5, {2, 1, 0, 0}},     // 6 5 3 3 costs 31: four passes
      {40, 5, 46, {7, 6, 0, 4}},   // the natives' bonus, no artillery
      {50, 2, 50, {6, 6, 1, 4}},
      {10, 5, 11, {3, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    InRoom("Ann", c.points, 0);
    GotoSetupScreen(18);
    OnBattleRoomButton(nullptr, 4);
    ASSERT_EQ(GetSetupScreen(), 21);
    WinChoiceSelectKey(Choice(kNationChoiceId), c.nation);
    EXPECT_EQ(ArmyBudget, c.budget) << c.points;
    for (int32_t row = 0; row < kArmyRows; ++row) EXPECT_EQ(ArmyCounts[row], c.counts[row]) << c.points << " " << row;
    EXPECT_LE(ArmyCost(), ArmyBudget);
  }
  // The first army row's label shows 3, the infantry count of the last case.
  EXPECT_EQ(UiText(WinFindControl(CurrentSetupWindow(), kArmyCountLabelId)), "3");
}

TEST_F(MeetingRoomTest, CountButtonsKeepWithinBudgetAndMaximum) {
  InRoom("Ann", 40, 0);
  GotoSetupScreen(18);
  OnBattleRoomButton(nullptr, 4);
  WinChoiceSelectKey(Choice(kNationChoiceId), 5);
  ASSERT_EQ(ArmyBudget, 46);
  // For nation 5 the third row stays 0 and its label shows "0".
  Press(kArmyUpButtonId + 2);
  EXPECT_EQ(ArmyCounts[2], 0) << "no artillery for the natives";
  EXPECT_EQ(UiText(WinFindControl(CurrentSetupWindow(), kArmyCountLabelId + 2)), "0");
  // Infantry stops at its maximum, cavalry at the budget.
  WinChoiceSelectKey(Choice(kNationChoiceId), 0);
  // The last three rows are emptied first, so only infantry and then cavalry spend the budget.
  for (int32_t row = 1; row < kArmyRows; ++row)
    for (int i = 0; i < 12; ++i) Press(kArmyDownButtonId + row);
  for (int i = 0; i < 30; ++i) Press(kArmyUpButtonId);
  EXPECT_EQ(ArmyCounts[0], 20);
  for (int i = 0; i < 30; ++i) Press(kArmyUpButtonId + 1);
  EXPECT_EQ(ArmyCounts[1], 10);
  // With 20 infantry and 10 cavalry the cost is 40, the whole budget of nation 0, so the fourth
  // row cannot rise.
  EXPECT_EQ(ArmyCost(), 40);
  Press(kArmyUpButtonId + 3);
  EXPECT_EQ(ArmyCounts[3], 0) << "over the budget";
  Press(kArmyDownButtonId + 1);
  char left[64];
  // After one cavalry is removed, the points-left label must read SCCa filled in with budget minus
  // cost.
  std::snprintf(left, sizeof left, GetString(MakeStringId("SCCa")), int(ArmyBudget - ArmyCost()));
  EXPECT_EQ(UiText(WinFindControl(CurrentSetupWindow(), kPointsLeftLabelId)), left);
}

TEST_F(MeetingRoomTest, DoneWithNoUnitsSendsOneInfantryAndFiftyPointsFitTheSide) {
  InRoom("Ann", 50, 3, "Bea", 50, 2);
  // Accepting a received invitation leads to screen 22, where this machine sets up side B.
  Receive(3, 10);
  AcceptBattle(0, nullptr, 0);
  ASSERT_EQ(GetSetupScreen(), 22) << "side A is the inviter's";
  // With the first three rows emptied, Done still sends one entry: class 3, strength 4. It goes as
  // type 13 to the inviter and moves this machine to screen 23.
  for (int32_t row = 0; row < 3; ++row)
    for (int i = 0; i < 20; ++i) Press(kArmyDownButtonId + row);
  gSent.clear();
  Press(kDoneButtonId);
  ASSERT_EQ(SentOfType(13).size(), 1u);
  EXPECT_EQ(SentOfType(13)[0].to, 3);
  BattleSide side{};
  ASSERT_TRUE(UnpackBattleSide(SentOfType(13)[0].data.data(), &side));
  EXPECT_EQ(side.armyCount, 1);
  EXPECT_EQ(side.army[0].unitClass, 3);
  EXPECT_EQ(side.army[0].strength, 4);
  EXPECT_EQ(side.reserved, 1);
  EXPECT_STREQ(side.name, "Ann");
  EXPECT_EQ(LocalBattleRecord.battlefield, 0) << "the invitee's own entry gives the field";
  EXPECT_EQ(GetSetupScreen(), 23);

  // The largest army of 50 points.
  CancelBattle(0, nullptr, 0);
  OnBattleRoomButton(nullptr, 4);
  WinChoiceSelectKey(Choice(kNationChoiceId), 0);
  for (int32_t row = 0; row < 4; ++row)
    for (int i = 0; i < 25; ++i) Press(kArmyUpButtonId + row);
  for (int i = 0; i < 25; ++i) Press(kArmyDownButtonId + 3);
  for (int i = 0; i < 25; ++i) Press(kArmyUpButtonId + 2);
  EXPECT_EQ(ArmyCounts[0] + ArmyCounts[1] + ArmyCounts[2], 35);
  Press(kDoneButtonId);
  EXPECT_EQ(LocalBattleRecord.a.armyCount, 35);
}

TEST_F(MeetingRoomTest, SideBArrivingEarlyStartsTheBattleAtDone) {
  InRoom("Ann", 20, 3, "Bea", 30, 1);
  GotoSetupScreen(18);
  Invite(3);
  Receive(3, 11);
  ASSERT_EQ(GetSetupScreen(), 21);
  // The budget is the invitee's 30 points, not this machine's 20.
  EXPECT_EQ(ArmyBudget, 30) << "the invitee's points";
  BattleSide b{};
  std::strcpy(b.name, "Bea");
  b.nation = 1;
  b.armyCount = 2;
  b.army[0] = ArmyEntry{0, 3, 4, 0};
  b.army[1] = ArmyEntry{0, 5, 4, 0};
  b.reserved = 1;
  // Side B arriving before Done is stored at once, but the screen stays on 21.
  Receive(3, 13, SideImage(b));
  EXPECT_EQ(GetSetupScreen(), 21);
  EXPECT_EQ(LocalBattleRecord.b.armyCount, 2);
  // Done with side B already present starts the battle. The field is 1, from the invitee's
  // presence; side A is played here, side B remotely by node 3; and the set-up screens close.
  Press(kDoneButtonId);
  EXPECT_EQ(BattleRunState(), kBattleOnScreen);
  EXPECT_EQ(CurrentBattleRecord(), &LocalBattleRecord);
  EXPECT_EQ(LocalBattleRecord.battlefield, 1);
  EXPECT_EQ(LocalBattleRecord.a.control, kControlLocal);
  EXPECT_EQ(LocalBattleRecord.a.node, 0u);
  EXPECT_EQ(LocalBattleRecord.b.control, kControlRemote);
  EXPECT_EQ(LocalBattleRecord.b.node, 3u);
  EXPECT_EQ(GetSetupScreen(), 0);
}

TEST_F(MeetingRoomTest, AgainstTheComputerOneMachineSetsUpBothSides) {
  InRoom("Ann", 20, 0);
  GotoSetupScreen(18);
  OnBattleRoomButton(nullptr, 4);
  // Against the computer, this machine also sets up side B: the first Done moves to screen 22 with
  // nation 1 selected, and the second Done starts the battle without sending anything.
  Press(kDoneButtonId);
  ASSERT_EQ(GetSetupScreen(), 22);
  EXPECT_EQ(WinChoiceKey(Choice(kNationChoiceId)), 1);
  Press(kDoneButtonId);
  EXPECT_TRUE(gSent.empty());
  ASSERT_EQ(CurrentBattleRecord(), &LocalBattleRecord);
  EXPECT_EQ(LocalBattleRecord.b.control, kControlComputer);
  EXPECT_EQ(LocalBattleRecord.b.node, 0u);
  EXPECT_STREQ(LocalBattleRecord.b.name, GetString(MakeStringId("SCCe")));
  EXPECT_EQ(LocalBattleRecord.a.nation, 2);
  EXPECT_EQ(LocalBattleRecord.b.nation, 1);
}

TEST_F(MeetingRoomTest, MalformedBattleSidesAreIgnored) {
  BattleSide good{};
  std::strcpy(good.name, "Bea");
  good.nation = 3;
  good.extraActions = 2;
  good.armyCount = 1;
  good.army[0] = ArmyEntry{0, 5, 4, 0};
  good.reserved = 1;
  // Byte offsets in the packed side image, each used to make one field out of range.
  constexpr int32_t kNation = 91, kExtra = 94, kFirstClass = kSideArmyOffset + 4;
  struct Case {
    const char* what;
    int32_t from;
    int32_t screen;
    int32_t offset;  // -1: the image as it is
    uint8_t value;
  };
  // Each case breaks one rule: a bad army count, nation, extra actions or first unit class, a
  // bystander sender, or arrival after a cancel. A refused image leaves the stored side B
  // unchanged. Only the last, good case is taken.
  const Case cases[] = {
      {"army count 41", 3, 21, kSideArmyCountOffset, 41},
      {"nation 6", 3, 21, kNation, 6},
      {"nation 9", 3, 21, kNation, 9},
      {"extra actions 11", 3, 21, kExtra, 11},
      {"class 6", 3, 21, kFirstClass, 6},
      {"from a bystander", 4, 21, -1, 0},
      {"on screen 18", 3, 18, -1, 0},
      {"the good side", 3, 21, -1, 0},
  };
  for (const Case& c : cases) {
    InRoom("Ann", 20, 3, "Bea");
    Receive(4, 6, PresenceImage("Cai", 0, 25));
    GotoSetupScreen(18);
    Invite(3);
    Receive(3, 11);
    if (c.screen == 18) CancelBattle(0, nullptr, 0);
    ASSERT_EQ(GetSetupScreen(), c.screen);
    const std::vector<uint8_t> before = SideImage(LocalBattleRecord.b);
    std::vector<uint8_t> image = SideImage(good);
    if (c.offset >= 0) image[size_t(c.offset)] = c.value;
    const bool taken = std::string(c.what) == "the good side";
    // The title and name bytes of the good side are filled with 'T' and no terminator. Once taken,
    // each must read as its field size minus one letter.
    if (taken) std::memset(image.data(), 'T', kBattleTitleSize + kBattleNameSize);
    Receive(c.from, 13, image);
    if (!taken) {
      EXPECT_EQ(SideImage(LocalBattleRecord.b), before) << c.what;
      continue;
    }
    // Taken, with its title and name ended.
    EXPECT_EQ(LocalBattleRecord.b.reserved, 1);
    EXPECT_EQ(std::strlen(LocalBattleRecord.b.title), size_t(kBattleTitleSize - 1));
    EXPECT_EQ(std::strlen(LocalBattleRecord.b.name), size_t(kBattleNameSize - 1));
  }
}

TEST_F(MeetingRoomTest, RandomMessagesLeaveTheTableSane) {
  for (uint32_t seed : {1u, 28u, 4162u}) {
    std::mt19937 rng(seed);
    InRoom("Ann", 20, 3, "Bea");
    // Three seeds each send 3000 messages of types 6 to 13 from nodes 0 to 5. Most have the length
    // expected for their type; one in eight has a random length below 420. One in fifty comes
    // after a random room button, 1 to 8, has been pressed.
    for (int i = 0; i < 3000; ++i) {
      const uint32_t type = 6 + rng() % 8;
      const int32_t node = int32_t(rng() % 6);
      int32_t length = type == 6 || type == 7 ? kPresenceRecordSize : type == 13 ? kBattleSideSize : 0;
      if (rng() % 8 == 0) length = int32_t(rng() % 420);
      std::vector<uint8_t> data(static_cast<size_t>(length), 0);
      for (uint8_t& b : data) b = uint8_t(rng());
      // Half of the full-length side images get an army count below 41, so some reach the checks
      // that follow.
      if (type == 13 && length == kBattleSideSize && rng() % 2) data[kSideArmyCountOffset] %= 41;
      if (rng() % 50 == 0) OnBattleRoomButton(nullptr, int32_t(rng() % 8) + 1);
      Receive(node, type, data);
    }
    // Whatever arrived, every listed entry keeps a terminated name, a field up to kLastBattlefield
    // and points within range. Entry 0 stays this machine, and neither side's army count exceeds
    // kBattleArmyEntries.
    for (const PresenceRecord& e : PresenceTable) {
      if (e.node == -1) continue;
      EXPECT_LT(std::strlen(e.name), size_t(kPresenceNameSize));
      EXPECT_LE(e.battlefield, kLastBattlefield);
      EXPECT_GE(e.armyPoints, kMinArmyPoints);
      EXPECT_LE(e.armyPoints, kMaxArmyPoints);
    }
    EXPECT_EQ(PresenceTable[0].node, 0);
    EXPECT_LE(LocalBattleRecord.a.armyCount, kBattleArmyEntries);
    EXPECT_LE(LocalBattleRecord.b.armyCount, kBattleArmyEntries);
    // Ended and set back to mode 2 so the next seed starts from the room again.
    EndBattle();
    gGameMode.mode = 2;
  }
}

TEST_F(MeetingRoomTest, TheNameScreenOpensOnlyWithAName) {
  GotoSetupScreen(17);
  Window* w = CurrentSetupWindow();
  ASSERT_NE(w, nullptr);
  // The name screen opens with 25 points, and Continue stays disabled until a name is typed.
  EXPECT_EQ(OwnArmyPoints, 25);
  EXPECT_FALSE(WinFindControl(w, kContinueButtonId)->IsEnabled());
  EXPECT_TRUE(WinFindControl(w, kBackButtonId)->IsEnabled());
  auto* field = dynamic_cast<EditField*>(WinFindControl(w, kNameFieldId));
  ASSERT_NE(field, nullptr);
  WinFocusChild(w, field);
  UiType("Ann");
  EXPECT_STREQ(OwnPresenceName, "Ann");
  EXPECT_TRUE(WinFindControl(w, kContinueButtonId)->IsEnabled());
  // Forty presses from 25 stop at 50, the most points allowed.
  for (int i = 0; i < 40; ++i) Press(kPointsUpId);
  EXPECT_EQ(OwnArmyPoints, 50);
  EXPECT_EQ(UiText(WinFindControl(w, kValueLabelId)), "50");
  WinChoiceSelectKey(Choice(kBattlefieldChoiceId), 2);
  EXPECT_EQ(OwnBattlefield, 2);
  Press(kContinueButtonId);
  EXPECT_EQ(GetSetupScreen(), 18);
  EXPECT_EQ(PresenceAnnounced, 1);
  EXPECT_EQ(PresenceTable[0].armyPoints, 50);
  // Continuing announces this machine. Its points go into entry 0, and the computer partner's
  // entry takes this machine's battlefield 2.
  EXPECT_EQ(PresenceTable[kComputerPartnerEntry].battlefield, 2);
  Press(kBackButtonId);
  EXPECT_EQ(GetSetupScreen(), 17);
  // The name typed before is there again, ready to go back in.
  w = CurrentSetupWindow();
  field = dynamic_cast<EditField*>(WinFindControl(w, kNameFieldId));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->buffer, "Ann");
  EXPECT_TRUE(WinFindControl(w, kContinueButtonId)->IsEnabled());
  // Going back from the name screen reaches screen 2. The typed name is still there when screen 17
  // opens again, and Continue goes back in under it.
  Press(kBackButtonId);
  EXPECT_EQ(GetSetupScreen(), 2);
  GotoSetupScreen(17);
  field = dynamic_cast<EditField*>(WinFindControl(CurrentSetupWindow(), kNameFieldId));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->buffer, "Ann") << "kept through the set-up menu";
  Press(kContinueButtonId);
  EXPECT_EQ(GetSetupScreen(), 18);
  EXPECT_STREQ(PresenceTable[0].name, "Ann");
}

TEST_F(MeetingRoomTest, ScreensByTheirImage) {
  InRoom("Ann", 20, 3, "Bea", 30, 1);
  struct Case {
    int32_t screen;
    const char* name;
    uint32_t crc;
  };
  const Case cases[] = {
      {17, "meeting_name", 2372770623u},    {18, "meeting_room", 1830603229u},   {19, "meeting_invite_sent", 3086789341u},
      {20, "meeting_invited", 4113998023u}, {21, "meeting_army_a", 1621687509u}, {22, "meeting_army_b", 3290938010u},
      {23, "meeting_wait", 2276411536u},
  };
  Surface& back = gSurfaces[kBackSurface];
  for (const Case& c : cases) {
    GotoSetupScreen(c.screen);
    if (c.screen == 17) {  // the name the player typed before, "Ann", is kept
      WinFocusChild(CurrentSetupWindow(), WinFindControl(CurrentSetupWindow(), kNameFieldId));
      UiKey(0, kScanEnd);
    }
    if (c.screen == 18) WinChoiceSelectKey(Choice(kOpponentChoiceId), 1);
    // The next screen's nodes, as an invitation would set them.
    BattleSideANode = c.screen == 19 ? 3 : 0;
    BattleSideBNode = c.screen == 18 ? 3 : kComputerPartner;
    ASSERT_NE(CurrentSetupWindow(), nullptr) << c.screen;
    WinProcessCloseRequests();
    // The back surface is zeroed so pixels from the previous screen do not reach the checksum.
    std::memset(back.pixels, 0, size_t(back.height) * size_t(back.pitch));
    WinInvalidateAll();
    WinDrawAll(kBackSurface);
    EXPECT_EQ(SurfaceCrc(kBackSurface, c.name), c.crc) << c.name;
  }
}

TEST(MeetingRoomStrings, RangesReachedByArithmeticHaveTextsInEveryLanguage) {
  struct Range {
    const char* first;
    int32_t count;
  };
  for (const char* file : {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"}) {
    const auto table = ReadStringSource(file);
    for (const Range& r : {Range{"SCBb", 3}, Range{"SCNa", 6}, Range{"SCNg", 4}})
      for (int32_t i = 0; i < r.count; ++i) {
        // Each id is made by adding i to its fourth letter: SCBb with i = 2 gives SCBd, and SCNa
        // with i = 5 gives SCNf. Every id made this way must exist, with text, in all three
        // languages.
        std::string id = r.first;
        id[3] = char(id[3] + i);
        auto it = table.find(id);
        ASSERT_NE(it, table.end()) << file << " " << id;
        EXPECT_FALSE(it->second.empty()) << file << " " << id;
      }
  }
}

}  // namespace
