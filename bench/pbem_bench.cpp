// The e-mail file of a 1 MB turn file: writing it, and reading it back through the reader's
// window and decoder (the decoded bytes fail the record check at the end, after all the work).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "flow/game_info.h"
#include "flow/game_list.h"
#include "flow/pbem.h"

namespace {
namespace fs = std::filesystem;

constexpr uint32_t kGameId = 0x0B0E0C0D;
constexpr size_t kBytes = 1 << 20;

class Scratch {
 public:
  Scratch() : dir_(fs::temp_directory_path() / ("tv-pbem-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
    std::vector<char> bytes(kBytes);
    for (size_t i = 0; i < kBytes; ++i) bytes[i] = char(i * 131 + (i >> 9));
    std::ofstream("0B0E0C0D.TU5", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    GameInfo g{};
    g.gameId = kGameId;
    g.turn = 7;
    ClearGameList();
    AddListedGame(&g);
    SetCurrentGame(FindListedGame(kGameId));
  }
  ~Scratch() {
    ClearGameList();
    fs::current_path(old_);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_, old_;
};

void BM_WritePbem1MB(benchmark::State& state) {
  Scratch scratch;
  for (auto _ : state) benchmark::DoNotOptimize(WritePbemFile("BENCH"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_WritePbem1MB)->Unit(benchmark::kMillisecond);

void BM_ReadPbem1MB(benchmark::State& state) {
  Scratch scratch;
  WritePbemFile("BENCH");
  for (auto _ : state) benchmark::DoNotOptimize(ReadPbemFile("BENCH.pbm", 0));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_ReadPbem1MB)->Unit(benchmark::kMillisecond);

}  // namespace
