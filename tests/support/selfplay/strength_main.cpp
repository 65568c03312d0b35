// The strength table of a finished set of self-play runs: tarvelon-strength DIR reads every
// DIR/d<difficulty>/s<seed>/seats.csv and writes DIR/strength.md (the table at turns 50, 100
// and 150) and DIR/strength-seeds.csv (one row per difficulty and seed). tools/strength.sh
// runs the games and then this program.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/selfplay/strength_table.h"

namespace fs = std::filesystem;

namespace {
// The number after the letter of a directory name such as "d2" or "s17", or -1.
long NumberAfter(const std::string& name, char letter) {
  if (name.size() < 2 || name[0] != letter) return -1;
  char* end = nullptr;
  const long v = std::strtol(name.c_str() + 1, &end, 10);
  return *end == '\0' && v >= 0 ? v : -1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarvelon-strength DIR\n");
    return 1;
  }
  const fs::path dir = argv[1];
  std::vector<SeedGame> games;
  std::error_code ec;
  for (const auto& d : fs::directory_iterator(dir, ec)) {
    const long difficulty = NumberAfter(d.path().filename().string(), 'd');
    if (difficulty < 0 || !d.is_directory()) continue;
    for (const auto& s : fs::directory_iterator(d.path(), ec)) {
      const long seed = NumberAfter(s.path().filename().string(), 's');
      if (seed <= 0) continue;
      std::ifstream in(s.path() / "seats.csv");
      std::stringstream text;
      text << in.rdbuf();
      games.push_back(ParseSeatsCsv(text.str(), int32_t(difficulty), uint32_t(seed)));
    }
  }
  std::sort(games.begin(), games.end(), [](const SeedGame& a, const SeedGame& b) {
    return a.difficulty != b.difficulty ? a.difficulty < b.difficulty : a.seed < b.seed;
  });
  if (games.empty()) {
    std::fprintf(stderr, "no games in %s\n", argv[1]);
    return 1;
  }
  const std::string table = StrengthTableMarkdown(games, {50, 100, 150});
  std::ofstream(dir / "strength.md") << "# Strength table (" << games.size() << " games)\n\n" << table;
  std::ofstream(dir / "strength-seeds.csv") << StrengthSeedRows(games);
  std::printf("%s", table.c_str());
  return 0;
}
