// The full-screen pictures, drawn from code in the master palette: the start picture
// "SSTARTUP.LBM" (sky, sun, an island in a sea of the cycling water colours: scenery only, as
// the set-up windows stand on it) and its night version "SSTART2.LBM", the two logo pictures
// of the introduction "JXLOGO.LBM" (a compass rose in rings) and "VXOLOGO.LBM" (a sail over
// waves), all as "PBM ", and "PALETTE.LBM", the 256 colours as a 16 x 16 grid of swatches, as
// "ILBM", so both picture types ship. Also the three battlefields of the combat screen
// "Scom1.LBM" to "Scom3.LBM" (meadow, dry earth, grassland): the ground in perspective, its 14
// positions marked out. All go into the library "MVDPICS.wad".
#include <array>
#include <string>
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
constexpr int kOrangeFamily = kFamilyOrange;

uint8_t Shade(int family, int shade) { return FamilyShade(family, shade); }

// Inside the ellipse with centre (cx, cy) and radii (rx, ry), in integers.
bool InEllipse(int x, int y, int cx, int cy, int rx, int ry) {
  int64_t dx = x - cx, dy = y - cy;
  return dx * dx * ry * ry + dy * dy * rx * rx <= int64_t(rx) * rx * ry * ry;
}

// night: a dark sky with stars and a pale moon instead of the sun.
std::vector<uint8_t> StartPicture(bool night) {
  std::vector<uint8_t> px(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t c;
      if (y < kHorizon) {
        c = night ? Shade(kSkyFamily, 1 + y * 3 / kHorizon) : Shade(kSkyFamily, 15 - y * 8 / kHorizon);
        if (night && (x * 7919 + y * 104729) % 997 == 0) c = Shade(kSunFamily, 15);
      } else {
        c = uint8_t(kWaterFirst + ((y - kHorizon) / 6 + x / 40) % kWaterCount);
      }
      if (InEllipse(x, y, 500, 110, 46, 46))
        c = night ? (InEllipse(x, y, 518, 100, 40, 40) ? Shade(kSkyFamily, 1) : Shade(kSunFamily, 15))
                  : Shade(kSunFamily, 14);
      if (y >= kHorizon - 40 && InEllipse(x, y, 220, kHorizon + 10, 170, 50))
        c = InEllipse(x, y, 220, kHorizon + 10, 150, 38) ? Shade(kLandFamily, 6 + (x + y) % 3)
                                                          : Shade(kSandFamily, 13);
      px[size_t(y) * kW + x] = c;
    }
  }
  return px;
}

// A compass rose of eight points inside two rings, in gold on black.
std::vector<uint8_t> RoseLogo() {
  std::vector<uint8_t> px(size_t(kW) * kH, kColourText);
  constexpr int cx = kW / 2, cy = kH / 2;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int dx = x - cx, dy = y - cy;
      const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
      uint8_t& c = px[size_t(y) * kW + x];
      if ((d2 >= 150 * 150 && d2 < 158 * 158) || (d2 >= 130 * 130 && d2 < 134 * 134)) c = Shade(kSunFamily, 12);
      const int ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
      // The four long points along the axes and the four short ones on the diagonals.
      const bool axis = (ax * 8 + ay <= 125 && ax <= ay) || (ay * 8 + ax <= 125 && ay <= ax);
      const int u = (ax + ay), v = ax > ay ? ax - ay : ay - ax;
      const bool diagonal = u * 10 + v * 40 <= 1100 && u <= 110;
      if (axis) c = (dx > 0) == (dy > 0) ? Shade(kSunFamily, 14) : Shade(kSunFamily, 9);
      else if (diagonal && d2 < 78 * 78) c = Shade(kOrangeFamily, 10);
      if (d2 < 10 * 10) c = Shade(kSunFamily, 15);
    }
  return px;
}

// A white sail over three rows of waves, in the sea colours on deep blue.
std::vector<uint8_t> SailLogo() {
  std::vector<uint8_t> px(size_t(kW) * kH, Shade(kSkyFamily, 1));
  constexpr int cx = kW / 2, top = 110, foot = 320;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t& c = px[size_t(y) * kW + x];
      // The sail: a triangle leaning on the mast, the mast a thin line.
      if (y >= top && y < foot) {
        const int reach = (y - top) * 120 / (foot - top);
        if (x > cx && x <= cx + reach) c = Shade(kSkyFamily, 15 - (x - cx) * 4 / 120);
        if (x >= cx - 3 && x <= cx) c = Shade(kSandFamily, 6);
      }
      // The hull.
      if (y >= foot && y < foot + 24 && x >= cx - 110 + (y - foot) * 2 && x <= cx + 150 - (y - foot) * 2)
        c = Shade(kSandFamily, 5);
      // Waves: three rows of arches.
      for (int row = 0; row < 3; ++row) {
        const int base = 360 + row * 28, phase = (x + row * 20) % 60;
        const int h = phase < 30 ? phase / 3 : (60 - phase) / 3;
        if (y <= base && y > base - h - 4 && y >= base - h - 8) c = Shade(kFamilyWater, 9 + row * 2);
      }
    }
  return px;
}

// The combat screen's field: 14 screen rectangles (the home lines at the top and the bottom,
// a 3 x 4 grid between), drawn narrower towards the top as the screen's perspective maps
// them: x' = x * (y + 780) / 1000 - 16.
constexpr int kFieldColumns[4] = {128, 256, 384, 512};
constexpr int kFieldRows[6] = {73, 112, 176, 239, 305, 380};
constexpr int kFieldBottom = 450;

int FieldX(int x, int y) { return x * (y + 780) / 1000 - 16; }

// Rectangle k in field coordinates.
void FieldRect(int k, int* x1, int* y1, int* x2, int* y2) {
  if (k == 0 || k == 13) {
    *x1 = 128;
    *x2 = 512;
    *y1 = k == 0 ? 73 : 380;
    *y2 = k == 0 ? 112 : kFieldBottom;
    return;
  }
  const int row = (k - 1) / 3, column = (k - 1) % 3;
  *x1 = kFieldColumns[column];
  *x2 = kFieldColumns[column + 1];
  *y1 = kFieldRows[row + 1];
  *y2 = kFieldRows[row + 2];
}

std::vector<uint8_t> Battlefield(int field) {
  static constexpr int kGround[3] = {kFamilyOlive, kFamilyEarth, kFamilyGrass};
  const int ground = kGround[field];
  std::vector<uint8_t> px(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t c = Shade(ground, 7 + ((x / 9 + y / 7 + (x * 31 + y * 17) % 5) % 3));
      if (y < 60) c = Shade(kSkyFamily, 13 - y / 12);
      else if (y < 73) c = Shade(kFamilyGreen, 4 + (x / 6) % 3);  // the tree line
      px[size_t(y) * kW + x] = c;
    }
  // Each position: a lighter floor framed by a dark border two pixels wide.
  for (int k = 0; k < 14; ++k) {
    int x1, y1, x2, y2;
    FieldRect(k, &x1, &y1, &x2, &y2);
    for (int y = y1; y < y2; ++y) {
      const int left = FieldX(x1, y), right = FieldX(x2, y);
      for (int x = left; x < right; ++x) {
        const bool edge = y < y1 + 2 || y >= y2 - 2 || x < left + 2 || x >= right - 2;
        px[size_t(y) * kW + x] = edge ? Shade(ground, 2) : Shade(ground, 10 + (k % 2));
      }
    }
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
  std::vector<uint8_t> start = StartPicture(false);
  std::vector<uint8_t> swatches = PaletteSwatches();
  WadWriter& lib = ctx.Library(kPictureLibrary);
  bool ok = lib.Add("SSTARTUP.LBM", BuildPicture(start.data(), palette.data(), false));
  ok = lib.Add("SSTART2.LBM", BuildPicture(StartPicture(true).data(), palette.data(), false)) && ok;
  ok = lib.Add("JXLOGO.LBM", BuildPicture(RoseLogo().data(), palette.data(), false)) && ok;
  ok = lib.Add("VXOLOGO.LBM", BuildPicture(SailLogo().data(), palette.data(), false)) && ok;
  ok = lib.Add("PALETTE.LBM", BuildPicture(swatches.data(), palette.data(), true)) && ok;
  for (int field = 0; field < 3; ++field) {
    const std::string name = "Scom" + std::to_string(field + 1) + ".LBM";
    ok = lib.Add(name, BuildPicture(Battlefield(field).data(), palette.data(), false)) && ok;
  }
  return ok;
}
