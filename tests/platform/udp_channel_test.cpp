// The UDP channel on loopback and its rendezvous directory, which stands for broadcast.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/clock.h"
#include "platform/datagram.h"
#include "tests/support/harness.h"

namespace {
class UdpChannelTest : public ScratchDirTest {
 protected:
  void SetUp() override {
    ScratchDirTest::SetUp();
    UseTestClock(1000000000ull);
    ::setenv("U5IPX", (dir_ + "/ipx").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("U5IPX");
    ScratchDirTest::TearDown();
  }
  static std::set<uint16_t> Ports(DatagramChannel& c) {
    std::set<uint16_t> out;
    for (const NetAddr& a : c.BroadcastTargets()) out.insert(a.port);
    return out;
  }
  void Entry(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/ipx/" + name) << text; }
  // Stands for the entry's owner: holds its lock until the descriptor is closed.
  int HoldLocked(const std::string& name) {
    int fd = ::open((dir_ + "/ipx/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }
  bool Listed(const std::string& name) { return std::filesystem::exists(dir_ + "/ipx/" + name); }
};

TEST_F(UdpChannelTest, DatagramsTravelWholeAndReportTheirTrueSize) {
  auto a = OpenUdpChannel(), b = OpenUdpChannel();
  ASSERT_TRUE(a && b);
  std::vector<uint8_t> big(900, 7);
  ASSERT_EQ(a->Send(b->LocalAddress(), big.data(), big.size()), 0);
  ASSERT_EQ(a->Send(b->LocalAddress(), big.data(), 3), 0);
  uint8_t buffer[600];
  NetAddr from;
  int size = -1;
  for (int i = 0; i < 1000 && size < 0; ++i) size = b->Receive(&from, buffer, sizeof buffer);
  EXPECT_EQ(size, 900);  // longer than the buffer: its true size all the same
  EXPECT_EQ(from, a->LocalAddress());
  EXPECT_EQ(b->Receive(&from, buffer, sizeof buffer), 3);
  EXPECT_EQ(b->Receive(&from, buffer, sizeof buffer), -1);  // nothing waits: no blocking
}

TEST_F(UdpChannelTest, BroadcastGoesToListedLivePeersButNotToItself) {
  auto a = OpenUdpChannel();
  auto b = OpenUdpChannel();
  auto hidden = OpenUdpChannel(false);
  ASSERT_TRUE(a && b && hidden);
  Entry("junk", "1234\n");
  Entry("12-x", "12\n");
  Entry(std::to_string(getpid()) + "-4000", "4001\n");   // port and name disagree
  Entry("999999999-4002", "4002\n");                     // no owner holds it
  Entry(std::to_string(getpid()) + "-4003", "4003\n");   // well-formed, its owner alive
  const int owner = HoldLocked(std::to_string(getpid()) + "-4003");
  ASSERT_GE(owner, 0);
  EXPECT_EQ(Ports(*a), (std::set<uint16_t>{b->LocalAddress().port, 4003}));
  ::close(owner);
  EXPECT_EQ(std::filesystem::status(dir_ + "/ipx").permissions() & std::filesystem::perms::others_all,
            std::filesystem::perms::none);

  auto c = OpenUdpChannel();  // the listing is read again at most once a second
  EXPECT_EQ(Ports(*a).count(c->LocalAddress().port), 0u);
  ClockAdvanceMs(1000);
  EXPECT_EQ(Ports(*a).count(c->LocalAddress().port), 1u);

  uint16_t bPort = b->LocalAddress().port;
  b.reset();  // closing removes its entry
  ClockAdvanceMs(1000);
  EXPECT_EQ(Ports(*a).count(bPort), 0u);
  // The entries no live channel owns were cleared by the reading; the rest stay.
  EXPECT_FALSE(Listed("999999999-4002"));
  EXPECT_FALSE(Listed(std::to_string(getpid()) + "-4003"));  // its owner let go above
  EXPECT_TRUE(Listed("junk"));
  EXPECT_TRUE(Listed(std::to_string(getpid()) + "-" + std::to_string(a->LocalAddress().port)));
}

// A program killed outright never removes its entry itself: the next reading of the
// directory finds the entry's owner gone, leaves its port out and clears the file, while the
// entry of a program that still runs stays.
TEST_F(UdpChannelTest, AKilledProgramsEntryIsClearedWhileALiveOnesStays) {
  auto a = OpenUdpChannel();
  ASSERT_TRUE(a);
  int pipes[2][2], release[2];
  ASSERT_EQ(::pipe(pipes[0]), 0);
  ASSERT_EQ(::pipe(pipes[1]), 0);
  ASSERT_EQ(::pipe(release), 0);
  std::vector<pid_t> children;
  std::vector<uint16_t> ports;
  for (int i = 0; i < 2; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto c = OpenUdpChannel();
      uint16_t port = c ? c->LocalAddress().port : 0;
      if (::write(pipes[i][1], &port, sizeof port) != sizeof port) ::_exit(1);
      if (i == 0) ::raise(SIGKILL);  // no destructor runs: the entry stays behind
      char wait;
      (void)!::read(release[0], &wait, 1);  // lives until the test lets it go
      ::_exit(0);
    }
    children.push_back(child);
    uint16_t port = 0;
    ASSERT_EQ(::read(pipes[i][0], &port, sizeof port), ssize_t(sizeof port));
    ASSERT_NE(port, 0);
    ports.push_back(port);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(children[0], &status, 0), children[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string killed = std::to_string(children[0]) + "-" + std::to_string(ports[0]);
  const std::string alive = std::to_string(children[1]) + "-" + std::to_string(ports[1]);
  ASSERT_TRUE(Listed(killed));
  ASSERT_TRUE(Listed(alive));
  const std::set<uint16_t> heard = Ports(*a);
  EXPECT_EQ(heard.count(ports[0]), 0u);
  EXPECT_EQ(heard.count(ports[1]), 1u);
  EXPECT_FALSE(Listed(killed));
  EXPECT_TRUE(Listed(alive));
  ASSERT_EQ(::write(release[1], "x", 1), 1);
  ASSERT_EQ(::waitpid(children[1], &status, 0), children[1]);
  for (int* p : {pipes[0], pipes[1], release}) {
    ::close(p[0]);
    ::close(p[1]);
  }
}
// Only regular files are entries. A named pipe with no writer, named like an entry, would block an
// open that waits for one; a link named like an entry points somewhere else. The listing runs in a
// child so that a blocked reading fails the test instead of hanging it.
TEST_F(UdpChannelTest, APipeOrLinkNamedLikeAnEntryIsSkippedWithoutBlocking) {
  auto a = OpenUdpChannel();
  ASSERT_TRUE(a);
  const std::string live = std::to_string(getpid()) + "-4003";
  Entry(live, "4003\n");
  const int owner = HoldLocked(live);
  ASSERT_GE(owner, 0);
  ASSERT_EQ(::mkfifo((dir_ + "/ipx/200-9").c_str(), 0600), 0);
  Entry("target", "4004\n");  // a well-formed entry's text with a live owner, reached by a link
  const int targetOwner = HoldLocked("target");
  ASSERT_GE(targetOwner, 0);
  ASSERT_EQ(::symlink((dir_ + "/ipx/target").c_str(), (dir_ + "/ipx/" + std::to_string(getpid()) + "-4004").c_str()), 0);
  int result[2];
  ASSERT_EQ(::pipe(result), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string text;
    for (uint16_t port : Ports(*a)) text += std::to_string(port) + " ";
    text += ".";
    ::_exit(::write(result[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 1);
  }
  ::close(result[1]);
  pollfd ready{result[0], POLLIN, 0};
  const int polled = ::poll(&ready, 1, 10000);
  if (polled <= 0) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(owner);
  ::close(targetOwner);
  ASSERT_EQ(polled, 1) << "the listing blocked on the pipe";
  char buffer[256] = {};
  const ssize_t got = ::read(result[0], buffer, sizeof buffer - 1);
  ::close(result[0]);
  ASSERT_GT(got, 0);
  EXPECT_EQ(std::string(buffer), "4003 .");  // the real entry only: neither the pipe nor the link
  EXPECT_TRUE(Listed("200-9"));  // skipped, not removed
}
}  // namespace
