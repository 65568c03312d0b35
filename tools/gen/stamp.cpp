// The build stamp: the library entry "WADSTAMP", whose bytes the game runs through its version
// word so that machines with different data refuse to play together. Any bytes will do; the
// stamp names this data set and its format, and changes when they change.
#include <string>

#include "tools/gen/context.h"

namespace {
const char kStampLibrary[] = "MVDRULES.wad";
const char kStamp[] = "Tarvelon data set 1, save format 110\r\n";
}  // namespace

bool GenerateStamp(GenContext& ctx) {
  return ctx.Library(kStampLibrary).Add("WADSTAMP", std::string(kStamp));
}
