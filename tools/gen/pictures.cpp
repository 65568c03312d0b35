// The full-screen pictures, drawn from code in the master palette: the start picture
// "SSTARTUP.LBM" (sky, sun, an island in a sea of the cycling water colours, a framed title
// plate) as "PBM ", and "PALETTE.LBM", the 256 colours as a 16 x 16 grid of swatches, as
// "ILBM", so both picture types ship. Both go into the library "MVDPICS.wad".
#include <array>
#include <vector>

#include "tools/gen/context.h"
#include "tools/writers/iff_writer.h"
#include "tools/writers/master_palette.h"

namespace {
const char kPictureLibrary[] = "MVDPICS.wad";
constexpr int kW = kIffWidth;
constexpr int kH = kIffHeight;
constexpr int kHorizon = 300;
constexpr int kSkyFamily = kFamilySky;
constexpr int kSunFamily = kFamilyYellow;
constexpr int kLandFamily = kFamilyGreen;
constexpr int kSandFamily = kFamilyEarth;

uint8_t Shade(int family, int shade) { return FamilyShade(family, shade); }

// Inside the ellipse with centre (cx, cy) and radii (rx, ry), in integers.
bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
  int64_t dx = x - cx, dy = y - cy;
  return dx * dx * ry * ry + dy * dy * rx * rx <= int64_t(rx) * rx * ry * ry;
}

std::vector<uint8_t> StartPicture() {
  std::vector<uint8_t> px(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t c;
      if (y < kHorizon)
        c = Shade(kSkyFamily, 15 - y * 8 / kHorizon);
      else
        c = uint8_t(kWaterFirst + ((y - kHorizon) / 6 + x / 40) % kWaterCount);
      if (InEllipse(x, y, 500, 110, 46, 46)) c = Shade(kSunFamily, 14);
      if (y >= kHorizon - 40 && InEllipse(x, y, 220, kHorizon + 10, 170, 50))
        c = InEllipse(x, y, 220, kHorizon + 10, 150, 38) ? Shade(kLandFamily, 6 + (x + y) % 3)
                                                          : Shade(kSandFamily, 13);
      px[size_t(y) * kW + x] = c;
    }
  }
  // The title plate: a framed face in the interface colours.
  for (int y = 390; y < 450; ++y)
    for (int x = 170; x < 470; ++x) {
      bool edge = y < 392 || y >= 448 || x < 172 || x >= 468;
      px[size_t(y) * kW + x] = edge ? kColourText : kColourFace;
    }
  return px;
}

std::vector<uint8_t> PaletteSwatches() {
  std::vector<uint8_t> px(size_t(kW) * kH, kColourText);
  constexpr int kCell = 28, kLeft = (kW - 16 * kCell) / 2, kTop = (kH - 16 * kCell) / 2;
  for (int i = 0; i < 256; ++i) {
    int cx = kLeft + (i % 16) * kCell, cy = kTop + (i / 16) * kCell;
    for (int y = 2; y < kCell - 2; ++y)
      for (int x = 2; x < kCell - 2; ++x) px[size_t(cy + y) * kW + cx + x] = uint8_t(i);
  }
  return px;
}
}  // namespace

bool GeneratePictures(GenContext& ctx) {
  std::array<uint8_t, 768> palette = MasterPalette();
  std::vector<uint8_t> start = StartPicture();
  std::vector<uint8_t> swatches = PaletteSwatches();
  WadWriter& lib = ctx.Library(kPictureLibrary);
  bool ok = lib.Add("SSTARTUP.LBM", BuildPicture(start.data(), palette.data(), false));
  ok = lib.Add("PALETTE.LBM", BuildPicture(swatches.data(), palette.data(), true)) && ok;
  return ok;
}
