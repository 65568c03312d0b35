// A 1 MB file sent by the program's file transfer to a bare network layer over the memory bus,
// on the virtual clock: blocks of 512 bytes, ten per poll, until the closing CRC arrives.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/file_transfer.h"
#include "flow/network.h"
#include "platform/clock.h"
#include "platform/datagram.h"

namespace {
namespace fs = std::filesystem;

// One mebibyte (1,048,576 bytes); the receiver's byte count must reach exactly this, and the
// reported throughput is iterations times this.
constexpr size_t kBytes = 1 << 20;

// Silences a layer: delivery, send status and table reset do nothing, and nodeState answers 1 for
// node 0 and 0 for every other node.
void Quiet(NetLayer& layer) {
  layer.hooks.deliver = [](int32_t, uint32_t, const uint8_t*, int32_t) {};
  layer.hooks.sendStatus = [](int32_t) {};
  layer.hooks.nodeState = [](int32_t node) { return node == 0 ? 1 : 0; };
  layer.hooks.resetTable = [] {};
}

void BM_OneMegabyteFileOverTheMemoryBus(benchmark::State& state) {
  ClockUseVirtual(1000000000ull);
  // The directory name carries the process id so that concurrent runs get their own, and the
  // working directory moves there because both the write below and StartFileSend use the bare file
  // name; the old path is restored after the loop.
  const fs::path dir = fs::temp_directory_path() / ("tv-transfer-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  std::vector<char> bytes(kBytes);
  // Byte i is the low byte of i * 131 + i / 512, so the content is not a constant run.
  for (size_t i = 0; i < kBytes; ++i) bytes[i] = char(i * 131 + (i >> 9));
  std::ofstream("0B0E0C0D.GU5", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  for (auto _ : state) {
    // A new bus each iteration: the program's own layer is reopened on it and a local second layer
    // joins it.
    MemoryBus bus;
    NetLayer& a = TheNetLayer();
    Quiet(a);
    a.hooks.openChannel = [&bus] { return bus.NewEndpoint(); };
    a.Open(kNetIpx);
    NetLayer b;
    Quiet(b);
    b.hooks.openChannel = [&bus] { return bus.NewEndpoint(); };
    b.Open(kNetIpx);
    size_t received = 0;
    bool ended = false;
    // Set after Open and Quiet, this replaces the silent delivery on the receiver only: it sums
    // the lengths of data messages and stops the loop below on the end message.
    b.hooks.deliver = [&](int32_t, uint32_t type, const uint8_t*, int32_t length) {
      if (type == kMsgFileData) received += size_t(length);
      if (type == kMsgFileEnd) ended = true;
    };
    // Each side broadcasts an empty type-99 message and the other polls once, so both have heard
    // from each other before the send starts.
    a.Send(kNetBroadcast, 99, nullptr, 0);
    b.Poll();
    b.Send(kNetBroadcast, 99, nullptr, 0);
    a.Poll();
    StartFileSend("0B0E0C0D.GU5", 1);
    while (!ended) {
      a.Poll();
      b.Poll();
    }
    // A short count marks the run as failed without stopping the process.
    if (received != kBytes) state.SkipWithError("short file");
    a.Close();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
  fs::current_path(old);
  fs::remove_all(dir);
}
BENCHMARK(BM_OneMegabyteFileOverTheMemoryBus)->Unit(benchmark::kMillisecond);

}  // namespace
