// The scenario templates: each ".bu5" of data/scenarios/ goes into the game directory as a
// loose file, where the new-game screens open them by name and the template list finds them.
#include <string>
#include <vector>

#include "tools/gen/context.h"

namespace {
constexpr const char* kTemplates[] = {"tutorial.bu5", "island.bu5", "natives.bu5",
                                      "survivor.bu5", "raidvale.bu5", "default.bu5",
                                      "multi.bu5",    "custom.bu5"};
}  // namespace

bool GenerateScenarios(GenContext& ctx) {
  for (const char* name : kTemplates) {
    std::vector<uint8_t> bytes;
    if (ctx.ReadSource(std::string("scenarios/") + name, &bytes)) ctx.Loose(name, std::move(bytes));
  }
  return !ctx.Failed();
}
