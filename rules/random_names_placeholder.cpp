/*
 * Draws names for discovered places by handing each picker its per-nation table of name kinds;
 * PickFamilyName does the drawing and the retries.
 */
#include "rules/random_names_placeholder.h"

#include "rules/random_names.h"

namespace {
// Name kinds by nation 0..5 (Britain, Holland, France, Portugal, Spain, the natives).
constexpr int32_t kPeakKinds[kFamilyNations] = {10, 12, 11, 13, 9, 8};
// Each table is the peak table shifted nation by nation: river +6, high area +12, water +18
// (Britain 10, 16, 22, 28).
constexpr int32_t kRiverKinds[kFamilyNations] = {16, 18, 17, 19, 15, 14};
constexpr int32_t kHighAreaKinds[kFamilyNations] = {22, 24, 23, 25, 21, 20};
constexpr int32_t kWaterKinds[kFamilyNations] = {28, 30, 29, 31, 27, 26};
}  // namespace

char* RandomHighAreaName(char* out, int32_t player) {
  return PickFamilyName(out, player, kHighAreaKinds);
}
char* RandomPeakName(char* out, int32_t player) {
  return PickFamilyName(out, player, kPeakKinds);
}
char* RandomWaterName(char* out, int32_t player) {
  return PickFamilyName(out, player, kWaterKinds);
}
char* RandomRiverName(char* out, int32_t player) {
  return PickFamilyName(out, player, kRiverKinds);
}
