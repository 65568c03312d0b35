// The string tables' text sources under data/, read as id -> text (the four-character id, then
// the text to the line's end); and small echo tables whose texts show their own ids.
#pragma once
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/datalib.h"
#include "engine/startup.h"
#include "engine/strings.h"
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

// Loads an English string table from the working directory in which each `echo` entry is its own
// text (the id, then the variables it takes) and each `names` id reads as itself, so a composed
// message shows which strings it chose and what filled them. Answers StringsInit's result.
template <std::size_t E, std::size_t N>
inline int LoadEchoStrings(const char* const (&echo)[E], const char* const (&names)[N]) {
  std::FILE* f = std::fopen("ENGLISH.STR", "wb");
  if (f == nullptr) return -1;
  for (const char* t : echo) std::fprintf(f, "%.4s%s\r\n", t, t);
  for (const char* t : names) std::fprintf(f, "%s%s\r\n", t, t);
  std::fclose(f);
  if (std::FILE* facts = std::fopen("FACTENG.STR", "wb")) std::fclose(facts);
  ::setenv("U5DATA", ".", 1);
  std::string console;
  SetConsoleSink(&console);
  DataLibraryInit();  // no libraries here: the loose files serve
  SetConsoleSink(nullptr);
  TextLanguage = kLanguageEnglish;
  return StringsInit();
}

inline void UnloadEchoStrings() {
  StringsShutdown();
  DataLibraryShutdown();
  ::unsetenv("U5DATA");
}
