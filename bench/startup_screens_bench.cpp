// The start-up screens in the program itself: one frame of mode 2 with the set-up menu, the
// options dialog and the network status window open, still or with the pointer moving; and the template list's
// CollectTemplateFiles over 100 template files (copies of "default.bu5") in the working
// directory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/options_dialog.h"
#include "bench/bench_program.h"
#include "engine/window.h"
#include "flow/node_status.h"
#include "flow/setup_lists.h"
#include "platform/mouse_driver.h"

namespace {
// Argument 0: nothing changes between frames; 1: the pointer moves between two buttons of
// the options dialog, so their hover states and the pointer are redrawn every frame.
void BM_StartupFrameWithDialogs(benchmark::State& state) {
  StartProgramOnce();
  OpenOptionsDialog();
  OpenNetStatusWindow();
  Window* options = FindOptionsDialog();
  if (!options || !FindNetStatusWindow()) state.SkipWithError("the windows did not open");
  const bool moving = state.range(0) != 0;
  int frame = 0;
  for (auto _ : state) {
    if (moving && options) {
      const int x = options->rect.x1 + 150, y = options->rect.y1 + (++frame & 1 ? 36 : 160);
      MouseDrvMoveToPixel(x, y);
    }
    benchmark::DoNotOptimize(RunFrame());
  }
}
BENCHMARK(BM_StartupFrameWithDialogs)->Arg(0)->Arg(1);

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
