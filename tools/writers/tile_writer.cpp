// Each slope shape is at most two planar facets meeting along a diagonal of the cell. A pixel
// centre at screen offset (sx, sy) from the projected cell corner lies on the line x + y =
// sx D / 2 (D = 2^(9 - zoom)); on a facet of height a x + b y + c the point with y - x = t
// projects to sy D = t (1 + (a - b) / 2) - (a + b) (x + y) / 2 - c, which gives t directly.
// Facets seen edge-on (a - b = -2) cover no pixels.
#include "tools/writers/tile_writer.h"

#include <cmath>
#include <map>

#include "mapview/slope_shapes.h"

namespace {
constexpr int kZooms = 8;
constexpr int32_t kLowBytes = 0x37140;
constexpr int kTableEntries = kZooms * kSlopeShapes;
constexpr int kMaxRowPixels = 255;
constexpr uint16_t kSecondLight = 0x8000;

struct Plane {
  int a, b, c;
};
enum Crease { kNone, kMain, kAnti };  // kMain: first facet where fx > fy; kAnti: where fx + fy < 128
struct Facets {
  Crease crease;
  Plane first, second;
};
// The slope shapes' offsets as planes; the ridge of shape 6 falls as 256 - (fx + fy), the
// continuous form of the offsets' 254 - (fx + fy).
constexpr Facets kFacets[kSlopeShapes] = {
    {kNone, {0, 0, 0}, {0, 0, 0}},      {kAnti, {-1, -1, 0}, {0, 0, -128}}, {kMain, {1, -1, 0}, {0, 0, 0}},
    {kNone, {0, -1, 0}, {0, -1, 0}},    {kMain, {0, 0, 0}, {-1, 1, 0}},     {kNone, {-1, 0, 0}, {-1, 0, 0}},
    {kAnti, {1, 1, 0}, {-1, -1, 256}},  {kAnti, {0, 0, 0}, {-1, -1, 128}},  {kAnti, {0, 0, 0}, {1, 1, -128}},
    {kMain, {-1, 1, 0}, {1, -1, 0}},    {kNone, {1, 0, 0}, {1, 0, 0}},      {kMain, {0, 0, 0}, {1, -1, 0}},
    {kNone, {0, 1, 0}, {0, 1, 0}},      {kMain, {-1, 1, 0}, {0, 0, 0}},     {kAnti, {1, 1, 0}, {0, 0, 128}},
    {kNone, {-1, 1, 0}, {-1, 1, 0}},    {kNone, {1, 1, 0}, {1, 1, 0}},      {kNone, {1, -1, 0}, {1, -1, 0}},
    {kNone, {-1, -1, 0}, {-1, -1, 0}},  {kNone, {0, 0, 0}, {0, 0, 0}},
};

bool OnFirst(Crease crease, double x, double y) {
  if (crease == kMain) return x > y;
  if (crease == kAnti) return x + y < 128;
  return true;
}

// The light index nearest a facet's brightness against a light from the north-west, above;
// never the last index (0).
int FacetLight(const Plane& p) {
  const double lx = -0.3, ly = -0.8, lz = 1.0;
  auto dot = [&](double a, double b) { return (-a * lx - b * ly + lz) / std::sqrt(a * a + b * b + 1); };
  double brightness = 64 * (0.5 + 0.5 * dot(p.a, p.b) / dot(0, 0));
  int best = 0;
  for (int i = 1; i < kLightCount - 1; ++i)
    if (std::fabs(LightTable[i] - brightness) < std::fabs(LightTable[best] - brightness)) best = i;
  return best;
}

struct Hit {
  bool covered = false;
  uint16_t value = 0;
};

uint16_t PixelValue(double x, double y, bool second) {
  int tu = int(x / 4), tw = int(y / 4);
  tu = tu < 0 ? 0 : tu > 31 ? 31 : tu;
  tw = tw < 0 ? 0 : tw > 31 ? 31 : tw;
  return uint16_t(tu | tw << 8 | (second ? kSecondLight : 0));
}

// The surface point under the centre of pixel (px, py) of a shape, if it lies in the cell.
Hit Cover(const Facets& f, double d, int px, int py) {
  double s = (px + 0.5) * d / 2, target = (py + 0.5) * d;
  for (int which = 0; which < 2; ++which) {
    const Plane& p = which == 0 ? f.first : f.second;
    double k = 1 + (p.a - p.b) / 2.0;
    if (k == 0) continue;
    double t = (target + p.c + (p.a + p.b) * s / 2) / k;
    double x = (s - t) / 2, y = (s + t) / 2;
    if (x < 0 || y < 0 || x >= 128 || y >= 128) continue;
    if (OnFirst(f.crease, x, y) != (which == 0)) continue;
    return Hit{true, PixelValue(x, y, which == 1 && f.crease != kNone)};
  }
  return Hit{};
}

// The value of a pixel the rule leaves empty but a row or the map's closing needs: the flat
// ground's point under its centre, pulled into the cell.
uint16_t NearestValue(const Facets& f, double d, int px, int py) {
  double s = (px + 0.5) * d / 2, t = (py + 0.5) * d;
  double x = (s - t) / 2, y = (s + t) / 2;
  x = x < 0 ? 0 : x > 127 ? 127 : x;
  y = y < 0 ? 0 : y > 127 ? 127 : y;
  return PixelValue(x, y, f.crease != kNone && !OnFirst(f.crease, x, y));
}

void Put16(std::vector<uint8_t>& out, int v) {
  out.push_back(uint8_t(v & 0xFF));
  out.push_back(uint8_t((v >> 8) & 0xFF));
}
void Set32(std::vector<uint8_t>& out, size_t at, int32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(uint32_t(v) >> (8 * i));
}
}  // namespace

TileShapeSpec MakeTileShape(int zoom, int shape) {
  const Facets& f = kFacets[shape];
  int d = 1 << (9 - zoom);
  int width = 512 / d;
  int reach = 384 / d + 2;
  TileShapeSpec spec;
  spec.width = width;
  spec.light = FacetLight(f.first);
  spec.secondLight = FacetLight(f.second);
  int top = 0;
  bool any = false;
  std::vector<TileShapeSpec::Row> rows;
  for (int py = -reach; py <= reach; ++py) {
    int first = -1, last = -1;
    std::vector<Hit> hits(static_cast<size_t>(width));
    for (int px = 0; px < width; ++px) {
      hits[size_t(px)] = Cover(f, d, px, py);
      // At zoom 1 every cell also takes rows -1 and 0 of its corner's column, which closes the map.
      if (zoom == 1 && px == 0 && (py == -1 || py == 0) && !hits[0].covered) hits[0] = Hit{true, NearestValue(f, d, 0, py)};
      if (hits[size_t(px)].covered) {
        if (first < 0) first = px;
        last = px;
      }
    }
    if (first < 0) {
      if (any) rows.push_back({0, {}});
      continue;
    }
    if (!any) top = py;
    any = true;
    TileShapeSpec::Row row{first, {}};
    for (int px = first; px <= last && int(row.pixels.size()) < kMaxRowPixels; ++px)
      row.pixels.push_back(hits[size_t(px)].covered ? hits[size_t(px)].value : NearestValue(f, d, px, py));
    rows.push_back(row);
  }
  while (!rows.empty() && rows.back().pixels.empty()) rows.pop_back();
  spec.rows = rows;
  spec.anchorX = 0;
  spec.anchorY = any ? -top : 0;
  return spec;
}

std::vector<uint8_t> EncodeTileShape(const TileShapeSpec& shape) {
  std::vector<uint8_t> out;
  Put16(out, shape.width);
  Put16(out, int(shape.rows.size()));
  Put16(out, shape.anchorX);
  Put16(out, shape.anchorY);
  Put16(out, shape.light << 8 | shape.secondLight);
  for (const auto& row : shape.rows) {
    Put16(out, int(row.pixels.size()) | row.skip << 8);
    for (uint16_t v : row.pixels) Put16(out, v);
  }
  return out;
}

std::vector<uint8_t> BuildTileFileFrom(const std::vector<TileShapeSpec>& shapes) {
  std::vector<uint8_t> data(size_t(kTableEntries) * 4, 0);
  // A record equal to one already written for the same zoom is shared (shape 19 is shape 0).
  std::map<std::vector<uint8_t>, int32_t> written;
  int zoomOfWritten = 0;
  for (int e = 0; e < kTableEntries && e < int(shapes.size()); ++e) {
    if (e == (kZooms - 1) * kSlopeShapes && data.size() < size_t(kLowBytes)) data.resize(size_t(kLowBytes), 0);
    if (e / kSlopeShapes != zoomOfWritten) {
      written.clear();
      zoomOfWritten = e / kSlopeShapes;
    }
    std::vector<uint8_t> rec = EncodeTileShape(shapes[size_t(e)]);
    auto same = written.find(rec);
    if (same != written.end()) {
      Set32(data, size_t(e) * 4, same->second);
      continue;
    }
    Set32(data, size_t(e) * 4, int32_t(data.size()));
    written[rec] = int32_t(data.size());
    data.insert(data.end(), rec.begin(), rec.end());
  }
  std::vector<uint8_t> file(4, 0);
  Set32(file, 0, int32_t(data.size()));
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

std::vector<uint8_t> BuildTileFile() {
  std::vector<TileShapeSpec> shapes;
  for (int zoom = 1; zoom <= kZooms; ++zoom)
    for (int shape = 0; shape < kSlopeShapes; ++shape) shapes.push_back(MakeTileShape(zoom, shape));
  return BuildTileFileFrom(shapes);
}
