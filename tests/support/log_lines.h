// The lines of a log that another process writes, read whole each time a test looks.
#pragma once
#include <fstream>
#include <string>
#include <vector>

inline std::vector<std::string> LogLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
// The whole log as one text, for a failure message.
inline std::string LogContents(const std::string& path) {
  std::string all;
  for (const std::string& l : LogLines(path)) all += l + "\n";
  return all;
}
