// tvgen: builds the game's data into the game directory.
//
//   tvgen --source <repository> --out <game directory> [--stamp <file>]
//
// Each kind of asset is made by one step in its own file, tools/gen/<kind>.cpp, which defines
// `bool Generate<Kind>(GenContext& ctx)`: it reads hand-written sources from data/ with
// ctx.ReadSource, draws everything else from code, and adds its results to a data library with
// ctx.Library("MVD<SET>.wad").Add(name, bytes) or as a loose file with ctx.Loose(name, bytes).
// To add a kind: create its file (CMake picks up every tools/gen/*.cpp) and add one line
// X(Kind) to TVGEN_STEPS in tools/gen/steps.h. Steps run in that order; the output depends on
// nothing but the sources, so every build makes the same bytes. Writers that tests share
// (the library packer, record writers) live in tools/writers/.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/gen/context.h"
#include "tools/gen/steps.h"

namespace {
struct Step {
  const char* name;
  bool (*run)(GenContext&);
};

#define TVGEN_LIST_STEP(Name) {#Name, Generate##Name},
const Step kSteps[] = {TVGEN_STEPS(TVGEN_LIST_STEP)};
#undef TVGEN_LIST_STEP

int Usage() {
  std::fprintf(stderr, "usage: tvgen --source DIR --out DIR [--stamp FILE]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string source, out, stamp;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--source") == 0)
      source = argv[i + 1];
    else if (std::strcmp(argv[i], "--out") == 0)
      out = argv[i + 1];
    else if (std::strcmp(argv[i], "--stamp") == 0)
      stamp = argv[i + 1];
    else
      return Usage();
  }
  if (source.empty() || out.empty()) return Usage();

  GenContext ctx(source, out);
  for (const Step& step : kSteps)
    if (!step.run(ctx)) ctx.Error(std::string("step ") + step.name + " failed");
  if (ctx.Failed() || !ctx.WriteOutputs()) return 1;
  if (!stamp.empty() && !WriteFileBytes(stamp, {'o', 'k', '\n'})) return 1;
  return 0;
}
