/*
 * Turns parsed seats.csv games into the strength table and a per-seed CSV. ParseSeatsCsv maps each
 * row's numbers by header name. BySeat groups a game's rows per seat in turn order, and RowAt
 * picks a seat's row at a reporting turn. StrengthTableMarkdown folds these into buckets keyed by
 * difficulty and nation (Key) for the spreads, outcome shares, health sums and agreements, and per
 * difficulty into the colony criterion count; StrengthSeedRows reads only each seat's last row. A
 * column missing from a file reads as 0 through Get.
 */
#include "tests/support/selfplay/strength_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {
// Rows with this nation are labelled natives and are left out of the per-seed colony criterion.
constexpr int64_t kNativeNation = 5;
// A seat whose first colony came later than kNoColonyTurn, or never, counts as without a colony;
// the criterion needs the first colony by kFirstColonyTurn and a colony of level kLevelTwo or more
// in some row at or before kLevelTwoTurn.
constexpr int64_t kNoColonyTurn = 25, kFirstColonyTurn = 15, kLevelTwoTurn = 100, kLevelTwo = 2;

// Splits on commas with no quoting; std::getline drops an empty last field, so a trailing comma
// adds it back: "1,,2," gives four fields, the last one empty, keeping the count equal to the
// header's, while an empty line gives no fields.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string f; std::getline(in, f, ',');) out.push_back(f);
  if (!line.empty() && line.back() == ',') out.push_back("");
  return out;
}

// A missing column reads as 0, so sums and maxima over it add nothing.
int64_t Get(const std::map<std::string, int64_t>& row, const char* name) {
  const auto it = row.find(name);
  return it == row.end() ? 0 : it->second;
}

std::string NationName(int64_t nation) {
  return nation == kNativeNation ? "natives" : "nation " + std::to_string(nation);
}

// Each seat's rows of a game, by seat, in turn order.
std::map<int64_t, std::vector<const std::map<std::string, int64_t>*>> BySeat(const SeedGame& g) {
  // std::map keeps seats ascending; stable_sort keeps the file's order among rows of the same
  // turn, so the later of two such rows is the one RowAt and rows.back() see.
  std::map<int64_t, std::vector<const std::map<std::string, int64_t>*>> out;
  for (const auto& row : g.rows) out[Get(row, "seat")].push_back(&row);
  for (auto& [seat, rows] : out)
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto* a, const auto* b) { return Get(*a, "turn") < Get(*b, "turn"); });
  return out;
}

// The seat's last row at or before the turn (null when none).
const std::map<std::string, int64_t>* RowAt(const std::vector<const std::map<std::string, int64_t>*>& rows,
                                            int64_t turn) {
  // Keeps the last row whose turn is at or before the asked turn; since rows are turn-sorted that
  // is the latest one, so a seat whose rows end at turn 80 answers turn 100 with its turn-80 row,
  // and a seat with no row by turn 50 gives null and adds no value there.
  const std::map<std::string, int64_t>* found = nullptr;
  for (const auto* r : rows)
    if (Get(*r, "turn") <= turn) found = r;
  return found;
}

// Integer division truncates: 2 of 3 gives "66%"; a zero whole gives "-".
std::string Percent(int64_t part, int64_t whole) {
  return whole > 0 ? std::to_string(part * 100 / whole) + "%" : "-";
}

// Formats "median (q1-q3)": the values {4,1,3,2} give "2 (1-3)".
std::string Spread(std::vector<int64_t> values) {
  if (values.empty()) return "-";
  const Quartiles q = QuartilesOf(std::move(values));
  return std::to_string(q.median) + " (" + std::to_string(q.q1) + "-" + std::to_string(q.q3) + ")";
}

// Orders by difficulty first, so each table lists difficulties ascending and nations ascending
// within each.
struct Key {
  int32_t difficulty;
  int64_t nation;
  bool operator<(const Key& o) const { return difficulty != o.difficulty ? difficulty < o.difficulty : nation < o.nation; }
};

// What the computer players agree to (ai/colony_trade.cpp), above the table of agreements.
constexpr const char* kAgreementsText =
    "A computer player's colony with a trading post proposes agreements that need no answer: goods "
    "bought from or sold to the mother country for gold, goods sent on from its largest colony to "
    "another of its colonies, and goods exchanged with a native village it trades with. Now and then "
    "it offers a barter to a seat it has met: some of a surplus good for a good it needs. Of the "
    "agreements proposed to it, it accepts a tribute given and a pact at once, and a barter that "
    "brings the good its colony needs for at most 1.2 times its worth, or, needing nothing, one that "
    "costs it less than 0.7 times what it gets, when its store can spare what it gives and that is "
    "not crops; it declines the rest, tribute demanded included, and what is still waiting at the "
    "end of its turn.\n\n"
    "Agreements proposed: summed over the seats, the whole game. Seat-turns with an accepted "
    "agreement: the share of the seats' turns that ended with at least one barter, tribute or pact "
    "of the seat accepted and in force, or a standing agreement (one that needs no answer and does "
    "not stand is carried out in the turn it is made and does not count).\n\n";

// Columns summed over every seat-turn into the health table and printed in this order; a column
// absent from a file adds 0.
constexpr const char* kHealthSums[] = {"passes", "pass31", "ai_steps", "stuck", "abort_asked",
                                       "stream_cut", "idle_units", "long_coast_searches", "cpu_ms"};
}  // namespace

// Sorts its own copy and picks each quartile by nearest rank, with no interpolation; no values
// give all zeros.
Quartiles QuartilesOf(std::vector<int64_t> values) {
  Quartiles q;
  if (values.empty()) return q;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // The nearest rank: the value at ceil(n * num / den), counted from 1.
  auto rank = [&](size_t num, size_t den) {
    // The ceiling of n*num/den as a 1-based rank, clamped into the array: for n = 5, q1 is rank 2,
    // the median rank 3 and q3 rank 4, that is values[1], values[2] and values[3]; for n = 1 all
    // three are values[0].
    const size_t at = (n * num + den - 1) / den;
    return values[std::min(n - 1, at == 0 ? 0 : at - 1)];
  };
  q.q1 = rank(1, 4);
  q.median = rank(1, 2);
  q.q3 = rank(3, 4);
  return q;
}

SeedGame ParseSeatsCsv(const std::string& text, int32_t difficulty, uint32_t seed) {
  SeedGame g;
  g.difficulty = difficulty;
  g.seed = seed;
  std::stringstream in(text);
  std::string line;
  // Text without even a header line gives a game with no rows.
  if (!std::getline(in, line)) return g;
  const std::vector<std::string> header = Split(line);
  while (std::getline(in, line)) {
    const std::vector<std::string> fields = Split(line);
    // A row whose field count differs from the header's is dropped rather than read with its
    // columns out of line.
    if (fields.size() != header.size()) continue;
    std::map<std::string, int64_t> row;
    bool good = true;
    // Stops at the first field that is empty or not wholly a base-10 integer, and the row is then
    // not kept; negative numbers such as -1 parse.
    for (size_t i = 0; i < fields.size() && good; ++i) {
      char* end = nullptr;
      const long long v = std::strtoll(fields[i].c_str(), &end, 10);
      good = !fields[i].empty() && *end == '\0';
      row[header[i]] = v;
    }
    if (good) g.rows.push_back(std::move(row));
  }
  return g;
}

std::string StrengthTableMarkdown(const std::vector<SeedGame>& games, const std::vector<int32_t>& turns) {
  // Per nation and difficulty: values at each turn, and the outcome counts.
  std::map<Key, std::map<int32_t, std::vector<int64_t>[3]>> at;
  struct Outcome {
    int64_t seats = 0, first = 0, alive = 0, noColony = 0;
    std::map<std::string, int64_t> health;
    int64_t maxUnitPasses = 0, maxCommandBytes = 0;
    int64_t proposed = 0, turnsWithAccepted = 0, seatTurns = 0;
  };
  std::map<Key, Outcome> outcome;
  std::map<int32_t, std::pair<int64_t, int64_t>> criterion;  // difficulty -> (met, seeds)
  for (const SeedGame& g : games) {
    // met turns false once any European seat misses the criterion; any requires at least one
    // European seat, so a game with only native seats never counts as met.
    bool met = true, any = false;
    for (const auto& [seat, rows] : BySeat(g)) {
      if (rows.empty()) continue;
      const auto& last = *rows.back();
      // The seat goes into the bucket of the nation in its last row.
      const Key key{g.difficulty, Get(last, "nation")};
      for (int32_t turn : turns)
        if (const auto* r = RowAt(rows, turn)) {
          auto& v = at[key][turn];
          v[0].push_back(Get(*r, "colonies"));
          v[1].push_back(Get(*r, "population"));
          v[2].push_back(Get(*r, "score"));
        }
      Outcome& o = outcome[key];
      ++o.seats;
      // First places, survival and the first colony turn come from the last row only; a negative
      // first_colony_turn counts as never having founded.
      o.first += Get(last, "rank") == 1;
      o.alive += Get(last, "alive") != 0;
      const int64_t firstColony = Get(last, "first_colony_turn");
      o.noColony += firstColony < 0 || firstColony > kNoColonyTurn;
      o.proposed += Get(last, "agreements_proposed");
      // Every row, not only the last, adds to the seat-turn count, the turns with an accepted
      // agreement, the health sums and the two maxima.
      for (const auto* r : rows) {
        ++o.seatTurns;
        o.turnsWithAccepted += Get(*r, "agreements_accepted") > 0;
        for (const char* name : kHealthSums) o.health[name] += Get(*r, name);
        int64_t unmet = 0;
        // The seven per-class unmet_fixed_ columns are summed into one figure.
        for (int c = 0; c < 7; ++c) unmet += Get(*r, ("unmet_fixed_" + std::to_string(c)).c_str());
        o.health["unmet_fixed"] += unmet;
        o.maxUnitPasses = std::max(o.maxUnitPasses, Get(*r, "unit_passes"));
        o.maxCommandBytes = std::max(o.maxCommandBytes, Get(*r, "command_bytes"));
      }
      // Natives still enter the spread and outcome tables but not the criterion.
      if (key.nation == kNativeNation) continue;
      any = true;
      bool levelTwo = false;
      for (const auto* r : rows)
        if (Get(*r, "turn") <= kLevelTwoTurn && Get(*r, "best_colony_level") >= kLevelTwo) levelTwo = true;
      if (firstColony < 0 || firstColony > kFirstColonyTurn || !levelTwo) met = false;
    }
    auto& c = criterion[g.difficulty];
    // A seed counts as met only when it had a European seat and none failed.
    c.first += any && met;
    ++c.second;
  }

  std::string out = "## Colonies, population and score: median (inter-quartile range)\n\n";
  out += "| difficulty | nation |";
  for (int32_t turn : turns)
    out += " colonies t" + std::to_string(turn) + " | population t" + std::to_string(turn) + " | score t" +
           std::to_string(turn) + " |";
  // The separator has two cells for difficulty and nation, then three per reporting turn, matching
  // the header.
  out += "\n|---|---|";
  for (size_t i = 0; i < turns.size(); ++i) out += "---|---|---|";
  out += "\n";
  for (const auto& [key, byTurn] : at) {
    out += "| " + std::to_string(key.difficulty) + " | " + NationName(key.nation) + " |";
    for (int32_t turn : turns) {
      const auto it = byTurn.find(turn);
      // A bucket with no row at some reporting turn prints "-" in all three cells of that turn.
      for (int k = 0; k < 3; ++k) out += " " + (it == byTurn.end() ? std::string("-") : Spread(it->second[k])) + " |";
    }
    out += "\n";
  }
  out += "\n## Outcome and the computer player's health (sums over every seat-turn)\n\n";
  out += "| difficulty | nation | seats | first places | survival | no colony by turn 25 |";
  for (const char* name : kHealthSums) out += std::string(" ") + name + " |";
  out += " unmet fixed requests | most unit passes in a turn | most command bytes in a turn |\n|---|---|---|---|---|---|";
  // Six fixed cells, one per health sum, and the three columns after them.
  for (size_t i = 0; i < std::size(kHealthSums) + 3; ++i) out += "---|";
  out += "\n";
  for (const auto& [key, o] : outcome) {
    out += "| " + std::to_string(key.difficulty) + " | " + NationName(key.nation) + " | " + std::to_string(o.seats) +
           " | " + Percent(o.first, o.seats) + " | " + Percent(o.alive, o.seats) + " | " +
           Percent(o.noColony, o.seats) + " |";
    for (const char* name : kHealthSums) out += " " + std::to_string(o.health.count(name) ? o.health.at(name) : 0) + " |";
    out += " " + std::to_string(o.health.count("unmet_fixed") ? o.health.at("unmet_fixed") : 0) + " | " +
           std::to_string(o.maxUnitPasses) + " | " + std::to_string(o.maxCommandBytes) + " |\n";
  }
  out += "\n## Trade agreements\n\n";
  out += kAgreementsText;
  out += "| difficulty | nation | agreements proposed | seat-turns with an accepted agreement |\n|---|---|---|---|\n";
  // Uses the same outcome buckets, so these rows follow the same order as the outcome table.
  for (const auto& [key, o] : outcome)
    out += "| " + std::to_string(key.difficulty) + " | " + NationName(key.nation) + " | " + std::to_string(o.proposed) +
           " | " + Percent(o.turnsWithAccepted, o.seatTurns) + " |\n";
  out += "\n## Seeds in which every European seat founded by turn 15 and held a level-2 colony by turn 100\n\n";
  out += "| difficulty | seeds met | seeds |\n|---|---|---|\n";
  for (const auto& [difficulty, c] : criterion)
    out += "| " + std::to_string(difficulty) + " | " + std::to_string(c.first) + " | " + std::to_string(c.second) + " |\n";
  return out;
}

std::string StrengthSeedRows(const std::vector<SeedGame>& games) {
  // Nations gathered from every game, so each row has the same columns in ascending nation order.
  std::set<int64_t> nations;
  for (const SeedGame& g : games)
    for (const auto& row : g.rows) nations.insert(Get(row, "nation"));
  std::string out = "difficulty,seed,turn";
  for (int64_t n : nations)
    for (const char* what : {"colonies", "population", "score", "rank"})
      out += ",n" + std::to_string(n) + "_" + what;
  out += "\n";
  for (const SeedGame& g : games) {
    // Each nation's last row in this game; when two seats play one nation, the higher seat's row
    // wins because BySeat yields seats in ascending order.
    std::map<int64_t, const std::map<std::string, int64_t>*> last;
    int64_t turn = 0;
    for (const auto& [seat, rows] : BySeat(g))
      if (!rows.empty()) {
        last[Get(*rows.back(), "nation")] = rows.back();
        // The game's turn is the latest last turn of any of its seats.
        turn = std::max(turn, Get(*rows.back(), "turn"));
      }
    out += std::to_string(g.difficulty) + "," + std::to_string(g.seed) + "," + std::to_string(turn);
    for (int64_t n : nations)
      for (const char* what : {"colonies", "population", "score", "rank"}) {
        const auto it = last.find(n);
        // A nation absent from this game leaves its four fields empty.
        out += "," + (it == last.end() ? std::string("") : std::to_string(Get(*it->second, what)));
      }
    out += "\n";
  }
  return out;
}
