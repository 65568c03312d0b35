// The meeting room across processes: two game drivers (tests/support/gamedriver) play the whole
// program over loopback IPX, each in a working directory of its own, in a rendezvous directory
// of this test's own. Each follows a script through the screens; the test reads their logs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/meeting_room.h"
#include "flow/node_status.h"
#include "rules/battle_records.h"
#include "tests/flow/driver_fixture.h"

namespace {
constexpr int32_t kControlOffset = 386;
constexpr int32_t kNodeOffset = 387;

class MeetingRoomNet : public DriverTest {
 protected:
  // The steps that every driver takes first: the menu, the network, the name screen, the room;
  // in the room it writes the file InRoom(name).
  std::string Opening(const std::string& name, int32_t fieldSteps, int32_t pointSteps) {
    // The other machine is seen first: its arrival rebuilds the menu, which would swallow a click.
    std::string s = "shift on\nwait screen 2 60\nshift off\nipx\nwait nodes 1 60\nframes 10\n";
    s += "press " + S("SWM7") + "\nwait screen 17 30\n";
    s += "type 1717 101 " + name + "\n";
    if (fieldSteps) s += "choose 1717 105 " + S(fieldSteps == 1 ? "SCBc" : "SCBd") + "\n";
    for (int32_t i = 0; i < pointSteps; ++i) s += "click 1717 103\n";
    s += "click 1717 104\nwait screen 18 30\ntouch " + InRoom(name) + "\n";
    return s;
  }
  std::string InRoom(const std::string& name) const { return dir_ + "/" + name + ".room"; }
  // The inviter's steps up to the army screen. A machine whose name is typed answers presence
  // requests while still on the name screen, so the partner may be listed before it stands in
  // the room, where alone it takes an invitation: the inviter waits for it to be there.
  std::string Invite(const std::string& partner) const {
    return "wait file " + InRoom(partner) + " 60\nwait item 1718 80 60 " + partner + "\nchoose 1718 80 " + partner +
           "\nclick 1718 82\nwait screen 21 60\n";
  }

  static std::vector<uint8_t> Bytes(const std::string& hex) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
  }
  static uint32_t NodeOf(const std::vector<uint8_t>& side) {
    return uint32_t(side[kNodeOffset]) | uint32_t(side[kNodeOffset + 1]) << 8 | uint32_t(side[kNodeOffset + 2]) << 16 |
           uint32_t(side[kNodeOffset + 3]) << 24;
  }
  // The side with its control and node fields blanked.
  static std::vector<uint8_t> Shared(std::vector<uint8_t> side) {
    for (int32_t i = kControlOffset; i < kNodeOffset + 4; ++i) side[size_t(i)] = 0;
    return side;
  }
};

TEST_F(MeetingRoomNet, TwoMachinesMeetInviteAndBeginTheSameBattle) {
  // A offers field 1 and 26 points, B field 2 and 27: the battle takes B's terms on both.
  std::string a = Opening("Ann", 1, 1) + Invite("Bea");
  a += "click 1721 110\nclick 1721 111\nclick 1721 91\nwait battle 60\nframes 5\nquit\n";
  std::string b = Opening("Bea", 2, 2);
  b += "wait screen 20 60\nclick 1720 83\nwait screen 22 30\n";
  b += "choose 1721 90 " + S("SCNf") + "\nclick 1721 123\nclick 1721 91\nwait battle 60\nframes 5\nquit\n";
  Start("A", a);
  Start("B", b);
  WaitAll();
  const std::string logA = dir_ + "/A.log", logB = dir_ + "/B.log";
  EXPECT_EQ(drivers_["B"].status, 0) << Contents(logB);
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(logA);
  const std::vector<std::string> battleA = Values(logA, "battle"), battleB = Values(logB, "battle");
  ASSERT_EQ(battleA.size(), 1u) << "the battle began once on A";
  ASSERT_EQ(battleB.size(), 1u) << "the battle began once on B";
  EXPECT_EQ(battleA[0], "1 2 27");
  EXPECT_EQ(battleB[0], "1 2 31") << "the natives' budget of 27 points";
  const std::vector<uint8_t> aOnA = Bytes(Values(logA, "sideA").at(0)), bOnA = Bytes(Values(logA, "sideB").at(0));
  const std::vector<uint8_t> aOnB = Bytes(Values(logB, "sideA").at(0)), bOnB = Bytes(Values(logB, "sideB").at(0));
  ASSERT_EQ(aOnA.size(), size_t(kBattleSideSize));
  ASSERT_EQ(bOnB.size(), size_t(kBattleSideSize));
  EXPECT_EQ(Shared(aOnA), Shared(aOnB));
  EXPECT_EQ(Shared(bOnA), Shared(bOnB));
  // Each machine plays its own side here and the other's through the partner's machine.
  EXPECT_EQ(aOnA[kControlOffset], 0);
  EXPECT_EQ(NodeOf(aOnA), 0u);
  EXPECT_EQ(bOnA[kControlOffset], 2);
  EXPECT_NE(NodeOf(bOnA), 0u);
  EXPECT_EQ(aOnB[kControlOffset], 2);
  EXPECT_NE(NodeOf(aOnB), 0u);
  EXPECT_EQ(bOnB[kControlOffset], 0);
  EXPECT_EQ(NodeOf(bOnB), 0u);
  BattleSide sideA{}, sideB{};
  ASSERT_TRUE(UnpackBattleSide(aOnA.data(), &sideA));
  ASSERT_TRUE(UnpackBattleSide(bOnA.data(), &sideB));
  EXPECT_STREQ(sideA.name, "Ann");
  EXPECT_STREQ(sideB.name, "Bea");
  EXPECT_EQ(sideB.nation, kNativesKey);
}

TEST_F(MeetingRoomNet, APartnerKilledWhileTheArmyIsSetUpBringsTheInviterBackToTheRoom) {
  constexpr int kClockRate = 10;
  const std::string ready = dir_ + "/A.army";
  std::string a = Opening("Ann", 0, 0) + Invite("Bea");
  a += "touch " + ready + "\nwait screen 18 120\nquit\n";
  std::string b = Opening("Bea", 0, 0);
  b += "wait screen 20 60\nclick 1720 83\nwait screen 22 30\nframes 100000\n";
  Start("A", a, kClockRate);
  Start("B", b, kClockRate);
  ASSERT_TRUE(WaitForFile(ready)) << Contents(dir_ + "/A.log") << Contents(dir_ + "/B.log");
  Kill("B");
  WaitAll();
  EXPECT_EQ(drivers_["A"].status, 0) << Contents(dir_ + "/A.log");
}

// B goes back to its name screen and in again under the name it typed first.
TEST_F(MeetingRoomNet, APartnerThatLeavesTheRoomIsNoLongerListed) {
  const std::string listed = dir_ + "/A.listed", dropped = dir_ + "/A.dropped";
  std::string a = Opening("Ann", 0, 0);
  a += "wait item 1718 80 60 Bea\ntouch " + listed + "\nwait noitem 1718 80 60 Bea\ntouch " + dropped + "\n";
  a += "wait item 1718 80 60 Bea\nquit\n";
  std::string b = Opening("Bea", 0, 0);
  b += "wait file " + listed + " 60\nclick 1718 98\nwait screen 17 30\nwait file " + dropped + " 60\n";
  b += "click 1717 104\nwait screen 18 30\nframes 20\nquit\n";  // the name typed before is kept
  Start("A", a);
  Start("B", b);
  WaitAll();
  EXPECT_EQ(drivers_["B"].status, 0) << Contents(dir_ + "/B.log");
  EXPECT_EQ(drivers_["A"].status, 0) << "dropped on leaving, listed again on entering\n" << Contents(dir_ + "/A.log");
}

// Two programs started alike would both be named by the ticks of their start: each names
// itself from its own network node instead, and each sees the other by that name.
TEST_F(MeetingRoomNet, TwoUnnamedMachinesHaveNamesThatTellThemApart) {
  // Each stays until the other has read the names: a machine that quits leaves the table.
  auto script = [this](const std::string& self, const std::string& other) {
    return "shift on\nwait screen 2 60\nshift off\nipx\nwait nodes 1 60\nframes 40\nnames\ntouch " + dir_ + "/" +
           self + ".named\nwait file " + dir_ + "/" + other + ".named 60\nquit\n";
  };
  Start("A", script("A", "B"));
  Start("B", script("B", "A"));
  WaitAll();
  const std::string logA = dir_ + "/A.log", logB = dir_ + "/B.log";
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(logA);
  ASSERT_EQ(drivers_["B"].status, 0) << Contents(logB);
  auto names = [](const std::string& log) {
    std::vector<std::string> out;
    const std::vector<std::string> lines = Values(log, "names");
    if (lines.empty()) return out;
    std::string rest = lines.back();
    for (size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1)) out.push_back(rest.substr(0, bar));
    out.push_back(rest);
    return out;
  };
  const std::vector<std::string> onA = names(logA), onB = names(logB);
  ASSERT_EQ(onA.size(), 2u) << Contents(logA);
  ASSERT_EQ(onB.size(), 2u) << Contents(logB);
  EXPECT_EQ(onA[1], onB[0]);
  EXPECT_EQ(onB[1], onA[0]);
  // Each name is the start name's text filled in with the last digits of the machine's own node,
  // as many as the name holds: machines whose nodes end alike are told apart, whichever ports the
  // two programs were given.
  const std::string format = S("ENT0");
  const std::string prefix = format.substr(0, format.find('%'));
  uint64_t modulo = 1;
  for (size_t n = format.size() - 2; n < size_t(kNodeNameMax) && modulo < 100000; ++n) modulo *= 10;
  for (const std::string& log : {logA, logB}) {
    const std::vector<std::string> node = Values(log, "node");
    ASSERT_EQ(node.size(), 1u) << Contents(log);
    const std::string own = names(log).at(0);
    EXPECT_EQ(own, prefix + std::to_string(std::stoull(node[0]) % modulo)) << Contents(log);
  }
  if (std::stoull(Values(logA, "node").at(0)) % modulo != std::stoull(Values(logB, "node").at(0)) % modulo) {
    EXPECT_NE(onA[0], onB[0]) << "both machines are " << onA[0];
  }
}

TEST_F(MeetingRoomNet, AgainstTheComputerOneMachineSetsUpBothSides) {
  std::string a = "shift on\nwait screen 2 60\nshift off\nipx\npress " + S("SWM7") + "\nwait screen 17 30\n";
  a += "type 1717 101 Ann\nclick 1717 104\nwait screen 18 30\nclick 1718 82\nwait screen 21 30\n";
  a += "click 1721 91\nwait screen 22 30\nclick 1721 91\nwait battle 60\nquit\n";
  Start("A", a);
  WaitAll();
  const std::string log = dir_ + "/A.log";
  ASSERT_EQ(drivers_["A"].status, 0) << Contents(log);
  ASSERT_EQ(Values(log, "battle").size(), 1u);
  const std::vector<uint8_t> sideA = Bytes(Values(log, "sideA").at(0)), sideB = Bytes(Values(log, "sideB").at(0));
  ASSERT_EQ(sideB.size(), size_t(kBattleSideSize));
  EXPECT_EQ(sideA[kControlOffset], 0);
  EXPECT_EQ(NodeOf(sideA), 0u);
  EXPECT_EQ(sideB[kControlOffset], 1);
  EXPECT_EQ(NodeOf(sideB), 0u);
}

}  // namespace
