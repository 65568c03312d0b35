// The setup program's archive "TARVELON.HOG": the test sample, which is only here, and copies
// of the two driver files, which also stay loose because the game and the driver kit read them
// there.
#include "tools/gen/context.h"
#include "tools/writers/hog_writer.h"

bool GenerateHogArchive(GenContext& ctx) {
  HogWriter hog;
  bool ok = hog.Add("testdigi.raw", SetupTestSample()) &&
            hog.Add("HMIDET.386", DriverMarkerFile("HMIDET.386")) &&
            hog.Add("HMIDRV.386", DriverMarkerFile("HMIDRV.386"));
  if (!ok) {
    ctx.Error("TARVELON.HOG: a member was refused");
    return false;
  }
  ctx.Loose("TARVELON.HOG", hog.Build());
  return true;
}
