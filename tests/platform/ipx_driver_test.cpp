// The IPX driver as the program reaches it: the presence test through interrupt 2Fh,
// services through the entry point (DPMI 0301h) or interrupt 7Ah, each driver at its own
// entry point and the interrupts answering for the driver of the caller.
#include "platform/ipx_driver.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/datagram.h"

namespace {
constexpr uint16_t kReplySegment = 0x9000;  // a scratch buffer in the first megabyte

TEST(IpxDriverTest, PresenceAndServicesAnswerForTheRightDriver) {
  MemoryBus bus;
  IpxDriver one(bus.NewEndpoint()), two(bus.NewEndpoint());
  ASSERT_NE(one.EntryPoint(), two.EntryPoint());

  RealModeRegs r{};
  r.eax = 0x7A00;
  IpxDriverSetCurrent(nullptr);
  EXPECT_EQ(DpmiSimulateRealModeInt(0x2F, &r), 0);
  EXPECT_EQ(r.eax & 0xFF, 0u);  // nobody home
  EXPECT_EQ(DpmiSimulateRealModeInt(0x7A, &r), 1);

  IpxDriverSetCurrent(&two);
  r = RealModeRegs{};
  r.eax = 0x7A00;
  ASSERT_EQ(DpmiSimulateRealModeInt(0x2F, &r), 0);
  EXPECT_EQ(r.eax & 0xFF, 0xFFu);
  EXPECT_EQ(uint32_t(r.es) << 16 | r.edi, two.EntryPoint());

  // The address query through the entry point of driver one and through 7Ah (driver two).
  uint8_t* reply = DpmiFirstMegabyte() + uint32_t(kReplySegment) * 16;
  for (IpxDriver* d : {&one, &two}) {
    r = RealModeRegs{};
    r.ebx = ipx::kFnGetAddress;
    r.es = kReplySegment;
    int served;
    if (d == &one) {
      r.cs = uint16_t(one.EntryPoint() >> 16);
      r.ip = uint16_t(one.EntryPoint());
      served = DpmiCallRealModeProc(&r);
    } else {
      served = DpmiSimulateRealModeInt(0x7A, &r);
    }
    ASSERT_EQ(served, 0);
    NetAddr a = d->Channel()->LocalAddress();
    const uint8_t expected[10] = {0, 0, 0, 0, a.ip[0], a.ip[1], a.ip[2], a.ip[3], uint8_t(a.port >> 8), uint8_t(a.port)};
    EXPECT_EQ(std::memcmp(reply, expected, 10), 0);
  }
  r = RealModeRegs{};
  r.cs = 0x1234;
  r.ip = 0x5678;
  EXPECT_EQ(DpmiCallRealModeProc(&r), 1);  // no procedure there
  IpxDriverSetCurrent(nullptr);
}

TEST(IpxDriverTest, OneSocketAndNoListeningWithoutIt) {
  MemoryBus bus;
  IpxDriver d(bus.NewEndpoint());
  RealModeRegs r{};
  r.ebx = ipx::kFnListen;
  r.es = kReplySegment;
  d.Service(&r);
  EXPECT_EQ(r.eax & 0xFF, 0xFFu);  // no socket yet
  r = RealModeRegs{};
  r.ebx = ipx::kFnOpenSocket;
  r.edx = 0x1235;
  d.Service(&r);
  EXPECT_EQ(r.eax & 0xFF, 0u);
  EXPECT_EQ(r.edx, 0x1235u);
  r.ebx = ipx::kFnOpenSocket;
  d.Service(&r);
  EXPECT_EQ(r.eax & 0xFF, 0xFFu);  // already open
}
}  // namespace
