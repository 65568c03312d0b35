// The setup program's file reading: the index of a 250-member archive, finding its last
// member, and loading a 5000-line readme file into the viewer's entries.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/setup/cfile.h"
#include "install/setup/readme.h"
#include "tools/writers/hog_writer.h"

namespace {
void EnterScratchDir() {
  // The static flag builds the directory, archive and readme once per process, however many
  // benchmarks call this; later calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tarvelon-setup-bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  HogWriter hog;
  // One member per archive slot; member i is named m<i>.dat and holds 100 + i bytes of value i, so
  // m0.dat is 100 bytes of 0.
  for (int i = 0; i < setup::MAX_HOGFILES; ++i)
    hog.Add("m" + std::to_string(i) + ".dat", std::vector<uint8_t>(size_t(100 + i), uint8_t(i)));
  std::vector<uint8_t> bytes = hog.Build();
  std::ofstream(setup::kHogFileName, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ofstream text("readme.txt", std::ios::binary);
  for (int i = 0; i < 5000; ++i)
    text << "Line " << i << " of the readme file, with some words to search through.\r\n";
}

void BM_HogIndexRead(benchmark::State& state) {
  EnterScratchDir();
  // Static, so the table of MAX_HOGFILES entries lives off the stack and every iteration reuses
  // it.
  static setup::hogfile table[setup::MAX_HOGFILES];
  for (auto _ : state) {
    int count = 0;
    setup::cfile_init_hogfile(setup::kHogFileName, table, &count);
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_HogIndexRead);

void BM_HogFindLastMember(benchmark::State& state) {
  EnterScratchDir();
  for (auto _ : state) {
    // Asks for the member added last when MAX_HOGFILES is 250, written in upper case while the
    // archive holds m249.dat.
    setup::CFILE* f = setup::cfopen("M249.DAT", "rb");
    benchmark::DoNotOptimize(f);
    setup::cfclose(f);
  }
}
BENCHMARK(BM_HogFindLastMember);

void BM_ReadmeLoad5000Lines(benchmark::State& state) {
  EnterScratchDir();
  // Declared outside the loop, so each load is given the same vector.
  std::vector<std::string> lines;
  for (auto _ : state) {
    setup::ReadViewerLines("readme.txt", &lines);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_ReadmeLoad5000Lines);
}  // namespace
