// Loading a full-size string table, looking texts up by id, and composing a typical message.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/compose.h"
#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"

namespace {
// A string table of the expected size in a scratch directory, which becomes the data directory.
struct StringFixture {
  StringFixture() {
    // mkdtemp replaces the six X's in place with a unique name and creates that directory.
    char tmpl[] = "/tmp/tarvelon-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    std::string file;
    for (int i = 0; i < kStringExpectedCount; ++i) {
      // Four characters from i, e.g. i = 1234: 1234 / 1000 % 26 = 1 gives 'B', 1234 / 100 % 10 = 2
      // gives 'c', then '3' and '4', so "Bc34".
      char id[5] = {char('A' + i / 1000 % 26), char('a' + i / 100 % 10), char('0' + i / 10 % 10), char('0' + i % 10), 0};
      // The same four characters packed first-character-highest into a StringId, so ids[i] is the
      // id written at the start of line i.
      ids.push_back(StringId(uint8_t(id[0])) << 24 | StringId(uint8_t(id[1])) << 16 | StringId(uint8_t(id[2])) << 8 |
                    StringId(uint8_t(id[3])));
      file += std::string(id) + "The %[PlayerName]s colony of %[ColonyName]s has %d gold caf\xe9\r\n";
    }
    FILE* f = std::fopen((dir + "/BENCH.STR").c_str(), "wb");
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    setenv("U5DATA", dir.c_str(), 1);
    std::string console;
    // The init's console output goes into a local string, and the sink is reset before that string
    // goes out of scope.
    SetConsoleSink(&console);
    DataLibraryInit();
    SetConsoleSink(nullptr);
  }
  ~StringFixture() {
    DataLibraryShutdown();
    std::remove((dir + "/BENCH.STR").c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
  std::vector<StringId> ids;
};

StringFixture& Fixture() {
  // Built on first use only, and destroyed at program exit.
  static StringFixture f;
  return f;
}

void BM_LoadStringTable(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    StringTable table;
    table.Load("BENCH.STR");
    benchmark::DoNotOptimize(table.Get(Fixture().ids[0]));
  }
}
BENCHMARK(BM_LoadStringTable)->Unit(benchmark::kMillisecond);

void BM_GetString(benchmark::State& state) {
  StringTable table;
  table.Load("BENCH.STR");
  const auto& ids = Fixture().ids;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.Get(ids[i]));
    // Stepping by 7919, a prime, jumps around the table instead of reading it in file order.
    i = (i + 7919) % ids.size();
  }
}
BENCHMARK(BM_GetString);

void BM_XsprintfMessage(benchmark::State& state) {
  char buf[256];
  for (auto _ : state) {
    SetNamedPointer("PlayerName", "Eleonore");
    SetNamedPointer("ColonyName", "Port Halden");
    benchmark::DoNotOptimize(
        xsprintf(buf, "The %[PlayerName]s colony of %[ColonyName]s has %d gold and %d%% tax (%08lX)", 1250, 12, 0xBEEF));
  }
}
BENCHMARK(BM_XsprintfMessage);
}  // namespace
