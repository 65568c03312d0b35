// The serial link's costs: parsing 1 MB of ESC-heavy frames, framing a 552-byte packet, and
// 10,000 packets over the in-memory cable at 115200 baud on the virtual clock.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/byte_order.h"
#include "engine/timebase.h"
#include "flow/serial.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/serial_port.h"

namespace {
// A packet with a data length field and data that is one ESC in three.
std::vector<uint8_t> EscHeavyPacket(size_t dataSize, std::mt19937& rng) {
  std::vector<uint8_t> p(16 + dataSize);
  PutLe32(p.data() + 12, uint32_t(dataSize));
  for (size_t i = 16; i < p.size(); ++i) p[i] = rng() % 3 == 0 ? kSerialEsc : uint8_t(rng());
  return p;
}

void OpenCable() {
  PlatformSetBackend(Backend::Headless);
  ClockUseVirtual();
  ResetSerialMemoryPairs();
  setenv("U5COM1", "mem:bench", 1);
  setenv("U5COM2", "mem:bench", 1);
}

void Discard(void*, int32_t, uint32_t, int32_t, const uint8_t*, int32_t) {}
void Count(void* context, int32_t, uint32_t, int32_t, const uint8_t*, int32_t) { ++*static_cast<int*>(context); }
}  // namespace

static void BM_SerialParseBytes(benchmark::State& state) {
  OpenCable();
  std::mt19937 rng(1);
  std::vector<uint8_t> stream;
  SerialStats stats;
  while (stream.size() < (1u << 20)) {
    SerialSlot slot;
    std::vector<uint8_t> p = EscHeavyPacket(rng() % 180, rng);
    std::memcpy(slot.data, p.data(), p.size());
    slot.length = int32_t(p.size());
    SerialBuildFrame(&slot, &stats);
    stream.insert(stream.end(), slot.data, slot.data + slot.length);
  }
  SerialLink link;
  link.Connect(0, 4, 115200);
  link.Channel()->connected = 1;
  for (auto _ : state) {
    for (size_t i = 0; i < stream.size(); ++i) {
      link.ParseByte(stream[i]);
      if (link.Channel()->receive.count == kSerialSlots) link.Poll(Discard, nullptr);
    }
    link.Poll(Discard, nullptr);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_SerialParseBytes);

static void BM_SerialBuildFrame(benchmark::State& state) {
  std::mt19937 rng(2);
  std::vector<uint8_t> p(552);
  for (uint8_t& b : p) b = uint8_t(rng() % 200 + 30);  // few ESC bytes, so it fits
  PutLe32(p.data() + 12, 536);
  SerialStats stats;
  SerialSlot slot;
  for (auto _ : state) {
    std::memcpy(slot.data, p.data(), p.size());
    slot.length = 552;
    SerialBuildFrame(&slot, &stats);
    benchmark::DoNotOptimize(slot.length);
  }
}
BENCHMARK(BM_SerialBuildFrame);

static void BM_SerialTenThousandPackets(benchmark::State& state) {
  OpenCable();
  for (auto _ : state) {
    SerialLink a, b;
    a.Connect(0, 4, 115200);
    b.Connect(1, 3, 115200);
    a.Channel()->connected = b.Channel()->connected = 1;
    uint8_t data[200] = {};
    int sent = 0, got = 0;
    while (got < 10000) {
      ClockAdvanceMs(5);
      while (sent < 10000 && a.QueueDepth() < kSerialSlots) a.Send(1, 3, ++sent, data, sizeof data);
      a.Poll(Discard, nullptr);
      b.Poll(Count, &got);
      // No resends here: a dropped packet would only stall the count, so none may drop.
      if (!a.Channel()->connected || (sent == 10000 && a.QueueDepth() == 0 && b.Stats().ErrorSum() > 0)) break;
    }
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_SerialTenThousandPackets)->Unit(benchmark::kMillisecond);
