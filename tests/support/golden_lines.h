// The recorded lines of a golden file under the source tree: every line but blank ones and
// comments ('#' first).
#pragma once
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> ReadGoldenLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}
