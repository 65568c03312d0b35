// The string tables' text sources under data/, read as id -> text (the four-character id, then
// the text to the line's end).
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/harness.h"

inline std::map<std::string, std::string> ReadStringSource(const std::string& name) {
  std::ifstream in(SourceDir() + "/data/" + name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  std::map<std::string, std::string> table;
  std::string line;
  std::istringstream lines(all.str());
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 4) table[line.substr(0, 4)] = line.substr(4);
  }
  return table;
}
