// The rules tables: the seven text files of data/ that the model reads at start go into the
// library "MVDRULES.wad" as they are. The game checks their rows when it loads them (and a test
// loads these very files), so here they are only required to exist.
#include <vector>

#include "tools/gen/context.h"

namespace {
const char kRulesLibrary[] = "MVDRULES.wad";
const char* const kRulesFiles[] = {"adt_su.dat", "adt_nu.dat", "adt_sb.dat", "adt_nb.dat",
                                   "adt_dis.dat", "adt_m.dat", "adt_mod.dat"};
}  // namespace

bool GenerateRules(GenContext& ctx) {
  bool ok = true;
  for (const char* name : kRulesFiles) {
    std::vector<uint8_t> bytes;
    if (!ctx.ReadSource(name, &bytes)) {
      ok = false;
      continue;
    }
    ctx.Library(kRulesLibrary).Add(name, bytes);
  }
  return ok;
}
