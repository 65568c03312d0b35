// The start-up screens in the program itself: one frame of mode 2 with the set-up menu, the
// options dialog and the network status window open; and the template list's
// CollectTemplateFiles over 100 template files (copies of "default.bu5") in the working
// directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_program.h"
#include "flow/node_status.h"
#include "flow/options_dialog.h"
#include "flow/setup_lists.h"

namespace {
void BM_StartupFrameWithDialogs(benchmark::State& state) {
  StartProgramOnce();
  OpenOptionsDialog();
  OpenNetStatusWindow();
  if (!FindOptionsDialog() || !FindNetStatusWindow()) state.SkipWithError("the windows did not open");
  for (auto _ : state) benchmark::DoNotOptimize(RunFrame());
}
BENCHMARK(BM_StartupFrameWithDialogs);

void BM_CollectTemplateFiles100(benchmark::State& state) {
  StartProgramOnce();
  std::ifstream in(std::string(TARVELON_GAME_DIR) + "/default.bu5", std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.empty()) state.SkipWithError("no default.bu5 in the game directory");
  for (int i = 0; i < 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d.bu5", i);
    std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }
  auto list = std::make_unique<FileList>();
  int32_t found = 0;
  for (auto _ : state) benchmark::DoNotOptimize(found = CollectTemplateFiles(list.get()));
  state.counters["files"] = found;
}
BENCHMARK(BM_CollectTemplateFiles100);
}  // namespace
