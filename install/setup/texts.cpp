#include "install/setup/texts.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/terminal.h"

namespace setup {

int Language = 0;

const char* Cp437(const char* utf8) {
  // Never destroyed: the closing screen, an exit handler, still reads its texts.
  static auto* converted = new std::map<const char*, std::string>;
  if (!utf8) return nullptr;
  auto it = converted->find(utf8);
  if (it == converted->end()) it = converted->emplace(utf8, Utf8ToCp437(utf8)).first;
  return it->second.c_str();
}

void AssertFailed(const char* expr, const char* file, int line) {
  TerminalRestore();
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace setup
