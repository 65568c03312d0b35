// Runs a whole-game program (the harness, TARVELON_HARNESS_PATH, or another one) as a separate
// process in a directory and collects its report lines.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct HarnessRun {
  std::vector<std::string> lines;  // "turn T crc XXXXXXXX" and the other report lines
  int status = -1;
};

inline HarnessRun RunGameProgram(const std::string& program, const std::string& dir,
                                 const std::string& options) {
  const std::string command = program + " --dir " + dir + " " + options + " 2>/dev/null";
  HarnessRun run;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // The start-up notes (memory, data path) share the output and end without a line break.
    if (s.compare(0, 4, "RAM ") == 0) {
      const size_t at = s.rfind("... ");
      if (at == std::string::npos) continue;
      s.erase(0, at + 4);
      if (s.empty()) continue;
    }
    run.lines.push_back(s);
  }
  run.status = pclose(p);
  return run;
}

#ifdef TARVELON_HARNESS_PATH
inline HarnessRun RunHarnessProgram(const std::string& dir, const std::string& options) {
  return RunGameProgram(TARVELON_HARNESS_PATH, dir, options);
}
#endif
