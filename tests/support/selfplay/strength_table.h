// The strength table: the self-play tool's reports over a fixed set of seeds and several
// difficulties, summed up per nation and difficulty, so that two builds can be compared (and
// per seed, so that they can be compared seed by seed).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One seats.csv, parsed: its rows by column name.
struct SeedGame {
  int32_t difficulty = 0;
  uint32_t seed = 0;
  std::vector<std::map<std::string, int64_t>> rows;
};

// Parses the text of a seats.csv (a header line, then rows of numbers); a row whose field
// count differs from the header's or that holds anything but a number is skipped.
SeedGame ParseSeatsCsv(const std::string& text, int32_t difficulty, uint32_t seed);

// The Markdown table: per nation and difficulty, at the given turns (a game that ended earlier
// counts with its last row), the median and inter-quartile range of colonies, population and
// score; then per nation and difficulty the share of first places and the survival rate at the
// game's last turn, the share of seats without a colony by turn 25 and the sums of the computer
// player's health counters; and per difficulty the number of seeds in which every European
// seat founded its first colony by turn 15 and held a colony of level 2 or more by turn 100.
std::string StrengthTableMarkdown(const std::vector<SeedGame>& games, const std::vector<int32_t>& turns);
// One CSV row per game (difficulty and seed) with each nation's colonies, population, score
// and rank at the game's last turn, under a header line.
std::string StrengthSeedRows(const std::vector<SeedGame>& games);

// The median and the quartiles of the values, by the nearest rank (0s for none).
struct Quartiles {
  int64_t q1 = 0, median = 0, q3 = 0;
};
Quartiles QuartilesOf(std::vector<int64_t> values);
