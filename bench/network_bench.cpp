// The network layer's costs: an idle NetPoll with IPX open (UDP and memory bus), IpxPoll
// taking nine waiting packets, and 10,000 messages of 536 bytes between two layers.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "flow/network.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/datagram.h"
#include "platform/ipx_driver.h"
#include "tests/support/net_packets.h"

namespace {
// The message type of the timed traffic; deliveries are counted only for this type.
constexpr uint32_t kBenchType = 20;

// A layer that talks to nobody above it.
void Quiet(NetLayer& layer) {
  layer.hooks.deliver = [](int32_t, uint32_t, const uint8_t*, int32_t) {};
  layer.hooks.sendStatus = [](int32_t) {};
  // Reports 1 for node 0 and 0 for every other node.
  layer.hooks.nodeState = [](int32_t node) { return node == 0 ? 1 : 0; };
  layer.hooks.fileStep = [] {};
  layer.hooks.resetTable = [] {};
}

// A quiet layer opened on IPX over the memory bus.
void OpenOnBus(NetLayer& layer, MemoryBus& bus) {
  Quiet(layer);
  // The hook keeps a reference to bus, so the bus must outlive the layer; every caller declares
  // the bus first, so it is destroyed last.
  layer.hooks.openChannel = [&bus] { return bus.NewEndpoint(); };
  layer.Open(kNetIpx);
}
}  // namespace

static void BM_IdleNetPollUdp(benchmark::State& state) {
  PlatformSetBackend(Backend::Headless);
  // mkdtemp fills in the X's and creates a unique directory.
  char dir[] = "/tmp/tarvelon-bench-XXXXXX";
  if (!mkdtemp(dir)) return state.SkipWithError("no directory");
  // Points U5IPX inside the scratch directory before the layer opens.
  setenv("U5IPX", (std::string(dir) + "/ipx").c_str(), 1);
  {
    NetLayer layer;
    Quiet(layer);
    // Open returns kNetIpx only when it opened on IPX.
    if (layer.Open(kNetIpx) != kNetIpx) return state.SkipWithError("no UDP");
    for (auto _ : state) layer.Poll();
    layer.Close();
  }
  std::string cleanup = std::string("rm -rf ") + dir;
  (void)!system(cleanup.c_str());
}
BENCHMARK(BM_IdleNetPollUdp);

static void BM_IdleNetPollMemoryBus(benchmark::State& state) {
  ClockUseVirtual(1000000000ull);
  MemoryBus bus;
  NetLayer layer;
  OpenOnBus(layer, bus);
  for (auto _ : state) layer.Poll();
}
BENCHMARK(BM_IdleNetPollMemoryBus);

static void BM_IpxPollNineWaitingPackets(benchmark::State& state) {
  ClockUseVirtual(1000000000ull);
  MemoryBus bus;
  NetLayer layer;
  OpenOnBus(layer, bus);
  NetAddr me = layer.Driver()->Channel()->LocalAddress();
  NetAddr peer = me;
  peer.port = 40000;
  std::vector<std::vector<uint8_t>> packets;
  std::vector<uint8_t> data(100, 0x33);
  // Nine packets of 100 bytes each, sent from the peer (port 40000) to the layer's own address.
  for (int i = 0; i < 9; ++i) packets.push_back(IpxPacket(peer, me, kBenchType, 0, data.data(), data.size()));
  for (auto _ : state) {
    // Injected again before every poll, so each poll finds nine packets waiting.
    for (const auto& p : packets) bus.Inject(me, peer, p.data(), p.size());
    layer.Poll();
  }
}
BENCHMARK(BM_IpxPollNineWaitingPackets);

static void BM_TenThousandMessagesOverTheMemoryBus(benchmark::State& state) {
  ClockUseVirtual(1000000000ull);
  std::vector<uint8_t> data(kNetMaxData, 0x5A);
  for (auto _ : state) {
    // A new bus and pair of layers each iteration, so the setup cost is timed too.
    MemoryBus bus;
    NetLayer a, b;
    int got = 0;
    OpenOnBus(a, bus);
    OpenOnBus(b, bus);
    b.hooks.deliver = [&](int32_t, uint32_t type, const uint8_t*, int32_t) { got += type == kBenchType; };
    // Each layer broadcasts an empty type-99 message and the other side polls, before any
    // addressed traffic is sent to node 1.
    a.Send(kNetBroadcast, 99, nullptr, 0);
    b.Poll();
    b.Send(kNetBroadcast, 99, nullptr, 0);
    a.Poll();
    int sent = 0;
    while (got < 10000) {
      while (sent < 10000 && a.QueueFill() < 50) a.Send(1, kBenchType, data.data(), kNetMaxData), ++sent;
      b.Poll();
      a.Poll();
    }
  }
}
BENCHMARK(BM_TenThousandMessagesOverTheMemoryBus)->Unit(benchmark::kMillisecond);
