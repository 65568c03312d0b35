// Where the computer player founds its next colony: the rating of a site (the 2 x 2 block whose
// top-left cell is the rated cell) from the terrain around it, the search of the whole map for
// the best site, a cell of a large land mass near a point, and the founding itself.
#pragma once
#include <cstdint>

#include "model/map_regions.h"

class AiNode;

// A rating curve: points (x, y) joined by straight lines, x a percentage 0..100.
struct CurvePoint {
  int32_t x;
  int32_t y;
};
extern const CurvePoint kFlatLandCurve[4];
extern const CurvePoint kVariant1Curve[3];
extern const CurvePoint kVariant3Curve[3];

// x clamped to 0..100; the first segment with x0 <= x <= x1 gives
// (x (y1 - y0) + x1 y0 - x0 y1) / (x1 - x0), truncated.
int32_t Interpolate(int32_t x, const CurvePoint* curve, int32_t points);
template <int32_t N>
int32_t Interpolate(int32_t x, const CurvePoint (&curve)[N]) {
  return Interpolate(x, curve, N);
}
// (a + b (c + 1)) / (c + 2) with the module counter c, which then counts up: folds a into the
// mean b of the values so far. ResetRunningMean sets c to 0.
int32_t RunningMean(int32_t a, int32_t b);
void ResetRunningMean();

// Site ratings.
constexpr int32_t kSiteUnusable = -2;
constexpr int32_t kSiteBuilt = -1;

// 0..100; kSiteUnusable for a site that fails the site test (unseen, water, sloped, built,
// hostile, or within 2r + 1 of a colony), kSiteBuilt for a built cell within the radius.
// With a reach map and a reach, a site without marked water within the reach rates 0.
int32_t RateColonySite(int32_t seat, int32_t x, int32_t y, int32_t radius, int32_t reach,
                       int32_t seaOnly, const uint8_t* reachMap);
int32_t RateSiteAt(int32_t seat, PackedCell cell);
// The best rated seen site of the map (0 when none), its cell in out. Without a minimum an
// equal rating wins only when nearer the origin; with one, a farther site must rate
// proportionally higher.
int32_t FindBestColonySite(int32_t seat, PackedCell* out, PackedCell origin, int32_t minimum,
                           int32_t seaOnly);
// The same search (sea only 0) among the sites on the origin's land mass, which a settler reaches
// on foot.
int32_t FindBestColonySiteOverLand(int32_t seat, PackedCell* out, PackedCell origin,
                                   int32_t minimum);
// 1 when a land cell within 3 cells of the cell lies on a land mass of more than 300 cells,
// with its coordinates in the outs; else 0.
int32_t FindLargeLandNear(PackedCell cell, int32_t* outX, int32_t* outY);
// Founds a colony with the settler at the cell for the computer player, with its city centre,
// and reveals the cells within its future radius. The new colony's node, or null (also when
// the store the settler would found with cannot pay the city centre).
AiNode* FoundColonyForAi(AiNode* settler, PackedCell cell);
