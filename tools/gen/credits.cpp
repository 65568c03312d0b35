// The credits step: "credEng.txt" and "credFor.txt" of data/ go loose into the game directory
// as they are (ISO 8859-1, CR LF), where the map screen of a finished game reads them.
#include <vector>

#include "tools/gen/context.h"

bool GenerateCredits(GenContext& ctx) {
  bool ok = true;
  for (const char* name : {"credEng.txt", "credFor.txt"}) {
    std::vector<uint8_t> bytes;
    if (!ctx.ReadSource(name, &bytes)) {
      ok = false;
      continue;
    }
    ctx.Loose(name, bytes);
  }
  return ok;
}
