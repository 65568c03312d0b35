// The map screen's extras built elsewhere: the emitters over buildings and sites, the building
// placement cursor, the route lines and the tip's frame end, and the ambient sound census.
// Until they exist each call is counted, so the map screen's tests can check what was asked.
#pragma once
#include <cstdint>

struct DisplayObject;

void ResetTrackedEmitters();
// Creates the display object of the placement cursor, and the one of the route lines.
void CreatePlacementCursor();
void CreateRouteLines();
// The emitter step, first in the map decoration step.
void MapEmitterStep();
// When the building has emitters running, destroys them.
void DestroyEmittersOf(int32_t buildingId);
void MapTipFrameEnd();
// One step (full 0) or the whole (full 1) of the terrain census of the ambient sounds.
void MapAmbienceCensus(int32_t full);

struct MapExtrasCalls {
  int32_t emitterResets;
  int32_t cursors;
  int32_t routeLines;
  int32_t emitterSteps;
  int32_t tipFrameEnds;
  int32_t fullCensus;
  int32_t censusSteps;
};
MapExtrasCalls& ExtrasCalls();
