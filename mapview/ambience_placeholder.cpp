/*
 * Remembers the ambience loop last asked for and counts the requests, without playing any sound.
 */
#include "mapview/ambience_placeholder.h"

namespace {
int32_t gLoop = -1;
int32_t gRequests = 0;
}  // namespace

void MapSetAmbience(int32_t loop) {
  gLoop = loop;
  ++gRequests;
}
int32_t MapAmbienceLoop() { return gLoop; }
int32_t MapAmbienceRequests() { return gRequests; }
