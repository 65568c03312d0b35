// The serial library: its far ends (Unix socket, pseudo-terminal pair, in-memory
// pair) and the buffer limits of its port object.
#include "platform/serial_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/support/harness.h"
#include "tests/support/modem_lines.h"

namespace {

// One end of a serial line: port n opened, with a link on it set to 115200 baud, no parity, 8 data
// bits, 1 stop bit. The memory-pair test later measures a 2048-byte transmit buffer and a
// 4096-byte receive buffer, the last two arguments of Open.
struct End {
  std::unique_ptr<SerialPortObject> port;
  std::unique_ptr<SerialLinkObject> link;
  explicit End(int n) : port(SerialPortObject::Open(n, 0, 4, 4096, 2048)) {
    // When Open fails, port is null and link is never made, so every test checks port before it
    // uses the link.
    if (port) {
      link = std::make_unique<SerialLinkObject>(port.get());
      link->SetLine(115200, 'N', 8, 1);
    }
  }
  void Write(const std::string& s) {
    for (char c : s) EXPECT_EQ(link->WriteByte(uint8_t(c)), 0);
  }
  // Reads what arrives within a few rounds of pumping, both ends moving.
  std::string Read(End* other, size_t want) {
    std::string out;
    // Up to 2000 rounds, each 1 ms of test clock. Polling the other end's BufferStatus lets it
    // move its pending bytes. The loop stops once want bytes have come, or returns fewer when the
    // rounds run out; the fault cases ask for 200 and count what arrived.
    for (int round = 0; round < 2000 && out.size() < want; ++round) {
      if (other) other->link->BufferStatus(nullptr, nullptr, nullptr);
      ClockAdvanceMs(1);
      for (int b; (b = link->ReadByte()) != kSerialNoByte;) out.push_back(char(b));
    }
    return out;
  }
  bool Carrier() {
    // The carrier is read after a refresh of the line status, so it reflects the far end as it is
    // now.
    link->RefreshLineStatus();
    return link->CarrierDetect();
  }
};

class SerialPortTest : public ScratchDirTest {
  KeptSerialLines keptLines_;  // the ports, cables and folders it sets, put back at its end

 protected:
  void SetUp() override {
    // The scratch folder comes first because U5IPX is built from dir_. The test clock lets
    // ClockAdvanceMs drive the line's timing, and resetting the memory pairs keeps pairs from an
    // earlier test from joining this one.
    ScratchDirTest::SetUp();
    UseTestClock();
    ResetSerialMemoryPairs();
    ::setenv("U5IPX", (dir_ + "/ipx").c_str(), 1);
  }
};

TEST_F(SerialPortTest, DefaultUnixCableJoinsTwoOpensOfOnePortAndPlugsBackIn) {
  ::unsetenv("U5COM1");
  // With U5COM1 unset, COM1 becomes a Unix socket under the U5IPX folder. The first open waits
  // alone without carrier; the second connects, and both then see carrier.
  EXPECT_EQ(SerialBackendSpec(0), "unix:" + dir_ + "/ipx/com1.sock");
  End a(0);
  ASSERT_TRUE(a.port);
  EXPECT_FALSE(a.Carrier());
  auto b = std::make_unique<End>(0);
  ASSERT_TRUE(b->port);
  EXPECT_TRUE(b->Carrier());
  EXPECT_TRUE(a.Carrier());
  a.Write("hello");
  EXPECT_EQ(b->Read(&a, 5), "hello");
  b->Write("world!");
  EXPECT_EQ(a.Read(b.get(), 6), "world!");
  // The second end goes: the cable is unplugged; a new process plugs back in.
  b.reset();
  EXPECT_FALSE(a.Carrier());
  End c(0);
  EXPECT_TRUE(c.Carrier());
  EXPECT_TRUE(a.Carrier());
  c.Write("again");
  EXPECT_EQ(a.Read(&c, 5), "again");
}

TEST_F(SerialPortTest, TheEndLeftAloneListensAgainOverADeadSocketFile) {
  auto a = std::make_unique<End>(0);  // listens
  End b(0);                           // connects
  ASSERT_TRUE(b.Carrier());
  a.reset();                          // the listener goes; its socket file is removed
  EXPECT_FALSE(b.Carrier());
  // A socket file that nobody serves is taken over.
  std::string path = dir_ + "/ipx/com1.sock";
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strcpy(addr.sun_path, path.c_str());
  // The socket file is bound here only if it is gone, leaving a file that nobody accepts on; the
  // next open must take it over.
  if (!std::filesystem::exists(path)) {
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  ::close(stale);
  EXPECT_FALSE(b.Carrier());
  End c(0);
  EXPECT_TRUE(c.Carrier());
  EXPECT_TRUE(b.Carrier());
  b.Write("x");
  EXPECT_EQ(c.Read(&b, 1), "x");
}

TEST_F(SerialPortTest, PortsThatCannotOpen) {
  ::setenv("U5COM1", ("unix:" + std::string(120, 'p')).c_str(), 1);
  // A path of more than 120 characters does not fit a Unix socket address, and an unknown scheme
  // is refused. Port numbers 4 and -1 fall outside the four ports U5COM1 to U5COM4 name.
  EXPECT_FALSE(SerialPortObject::Open(0, 0, 4, 4096, 2048));
  ::setenv("U5COM1", "carrier-pigeon:x", 1);
  EXPECT_FALSE(SerialPortObject::Open(0, 0, 4, 4096, 2048));
  EXPECT_FALSE(SerialPortObject::Open(4, 0, 4, 4096, 2048));
  EXPECT_FALSE(SerialPortObject::Open(-1, 0, 4, 4096, 2048));
}

TEST_F(SerialPortTest, PseudoTerminalPair) {
  std::string spec = "pty:" + dir_ + "/pty1";
  ::setenv("U5COM3", spec.c_str(), 1);
  End a(2);
  if (!a.port) GTEST_SKIP() << "no pseudo-terminals here";
  End b(2);
  ASSERT_TRUE(b.port);
  a.Write("over the pty");
  EXPECT_EQ(b.Read(&a, 12), "over the pty");
  // Escape and NUL bytes cross unchanged, so the line passes raw bytes.
  b.Write(std::string("\x1b" "B\x00\x1b", 4));
  EXPECT_EQ(a.Read(&b, 4), std::string("\x1b" "B\x00\x1b", 4));
}

// A device: here the slave of a pseudo-terminal pair stands for the serial port.
TEST_F(SerialPortTest, DeviceBackendCarriesBytes) {
  std::string file = dir_ + "/pty2";
  ::setenv("U5COM4", ("pty:" + file).c_str(), 1);
  End master(3);
  if (!master.port) GTEST_SKIP() << "no pseudo-terminals here";
  // The pty backend writes the slave's device path into the named file; its first line is that
  // path.
  std::ifstream in(file);
  std::string slave;
  std::getline(in, slave);
  ::setenv("U5COM3", ("tty:" + slave).c_str(), 1);
  End device(2);
  ASSERT_TRUE(device.port);
  device.link->SetLine(9600, 'N', 8, 1);
  device.Write("to the line");
  EXPECT_EQ(master.Read(&device, 11), "to the line");
  master.Write("back");
  EXPECT_EQ(device.Read(&master, 4), "back");
  ::setenv("U5COM3", ("tty:" + dir_).c_str(), 1);  // not a terminal
  EXPECT_FALSE(SerialPortObject::Open(2, 0, 4, 4096, 2048));
}

TEST_F(SerialPortTest, MemoryPairMovesNoFasterThanTheBaudRateAndTheBuffersAllow) {
  ::setenv("U5COM1", "mem:m", 1);
  ::setenv("U5COM2", "mem:m", 1);
  End a(0), b(1);
  // At 8N1 each byte takes 10 bits: 9600 / 10 = 960 bytes a second. After 1000 ms, 960 of the 2048
  // queued bytes have moved into b's receive buffer.
  a.link->SetLine(9600, 'N', 8, 1);  // 960 bytes a second
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(a.link->WriteByte('x'), 0);
  EXPECT_EQ(a.link->WriteByte('y'), 1);  // the transmit buffer is full
  int32_t txWaiting = 0, txSize = 0, rxWaiting = 0;
  ClockAdvanceMs(1000);
  a.link->BufferStatus(&txWaiting, &txSize, &rxWaiting);
  EXPECT_EQ(txSize, 2048);
  EXPECT_EQ(txWaiting, 2048 - 960);
  b.link->BufferStatus(&txWaiting, &txSize, &rxWaiting);
  EXPECT_EQ(rxWaiting, 960);
  // The receive buffer takes 4096; the rest waits on the wire.
  for (int i = 0; i < 10; ++i) {
    for (int k = 0; k < 2048 && a.link->WriteByte('z') == 0; ++k) {
    }
    ClockAdvanceMs(3000);
    a.link->BufferStatus(nullptr, nullptr, nullptr);
  }
  b.link->BufferStatus(&txWaiting, &txSize, &rxWaiting);
  EXPECT_EQ(rxWaiting, 4096);
}

TEST_F(SerialPortTest, MemoryPairFaults) {
  ::setenv("U5COM1", "mem:f", 1);
  ::setenv("U5COM2", "mem:f", 1);
  struct Case {
    SerialWireFaults faults;
    size_t arrives;
    bool carrierAfter;
  };
  SerialWireFaults drop, noise, cut, flip;
  drop.dropEvery = 10;
  noise.noiseEvery = 10;
  cut.cutAfter = 30;
  flip.flipEvery = 1;
  // Of 100 bytes sent, dropping every tenth leaves 90 and noise every tenth adds 10 for 110. A cut
  // after 30 delivers 30 and drops the carrier. Flipping every byte keeps 100 bytes, none still an
  // 'a'.
  for (const Case& c : {Case{drop, 90, true}, Case{noise, 110, true}, Case{cut, 30, false}, Case{flip, 100, true}}) {
    ResetSerialMemoryPairs();
    SetSerialWireFaults("f", 0, c.faults);
    End a(0), b(1);
    a.Write(std::string(100, 'a'));
    std::string got = b.Read(&a, 200);
    EXPECT_EQ(got.size(), c.arrives);
    if (c.faults.flipEvery) {
      EXPECT_EQ(got.find('a'), std::string::npos);
    }
    EXPECT_EQ(a.Carrier(), c.carrierAfter);
  }
}

}  // namespace
