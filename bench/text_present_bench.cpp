// The text-mode presenter: the terminal output for a whole new screen and for one changed cell.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace {

// Builds an 80 x 25 grid of 16-bit cells, the low byte from the index and the high byte cycling
// through three values: a cell whose index divides by 7 gets a letter cycling A to Z, every other
// cell gets 176. For example, cell 7 holds 'H' with high byte 0x1A.
std::vector<uint16_t> PatternScreen() {
  std::vector<uint16_t> cells(80 * 25);
  for (int i = 0; i < 80 * 25; ++i) cells[i] = uint16_t((i % 7 ? 176 : 'A' + i % 26) | (0x19 + i % 3) << 8);
  return cells;
}

void BM_PresentWholeScreen(benchmark::State& state) {
  std::vector<uint16_t> cells = PatternScreen();
  std::string out;
  for (auto _ : state) {
    // A new presenter each iteration, so every timed Present starts from a fresh presenter, as for
    // a whole new screen.
    TextPresenter p;
    out.clear();
    p.Present(cells.data(), 10, 10, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_PresentWholeScreen);

void BM_PresentOneCellChange(benchmark::State& state) {
  std::vector<uint16_t> cells = PatternScreen();
  TextPresenter p;
  std::string out;
  // The untimed first Present primes this presenter, so the timed calls see only the one flipped
  // cell.
  p.Present(cells.data(), 10, 10, &out);
  int i = 0;
  for (auto _ : state) {
    // XOR with 0x0100 changes only bit 8 of one cell. Because 37 and 2000 share no factor, the
    // stride visits all 2,000 cells before repeating; for example, i = 54 gives cell 1998.
    cells[(i * 37) % (80 * 25)] ^= 0x0100;
    ++i;
    out.clear();
    p.Present(cells.data(), 10, 10, &out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PresentOneCellChange);

}  // namespace
