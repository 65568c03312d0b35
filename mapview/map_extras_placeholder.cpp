/*
 * Counts each map-extras call in one shared record that ExtrasCalls returns by reference for tests
 * to read or reset; MapAmbienceCensus counts full and step calls apart, and DestroyEmittersOf
 * counts nothing.
 */
#include "mapview/map_extras_placeholder.h"

namespace {
MapExtrasCalls gCalls{};
}

void ResetTrackedEmitters() { ++gCalls.emitterResets; }
void CreatePlacementCursor() { ++gCalls.cursors; }
void CreateRouteLines() { ++gCalls.routeLines; }
void MapEmitterStep() { ++gCalls.emitterSteps; }
void DestroyEmittersOf(int32_t) {}
void MapTipFrameEnd() { ++gCalls.tipFrameEnds; }
void MapAmbienceCensus(int32_t full) { ++(full ? gCalls.fullCensus : gCalls.censusSteps); }
MapExtrasCalls& ExtrasCalls() { return gCalls; }
