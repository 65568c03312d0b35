// The map screen's extras beside the sprites: short one-shot animations over buildings and
// sites (the emitters), the placement cursor that follows the pointer while a building or an
// editor unit is being placed and tells why a place is refused, the route lines from the drag
// target to each dragged unit, and the one-line tip box at the top of the screen.
#pragma once
#include <cstdint>

#include "engine/objects.h"
#include "mapview/map_screen_hooks.h"

class Thing;
struct DrawPrim;

constexpr int kTrackedEmitters = 10;
constexpr int32_t kMsgPointer = 4;  // payload: the pointer's screen point
constexpr int16_t kEmitterDepth = 2;
constexpr int16_t kMapTipDepth = 5;
constexpr int kMapTipWidth = 640, kMapTipHeight = 16, kMapTipTextWidth = 620;

// The ids of buildings with an emitter running; -1 is free.
extern int32_t TrackedEmitterIds[kTrackedEmitters];
void ResetTrackedEmitters();
// A map screen's visit starts with none of the extras an earlier visit made: the tracked
// emitters, the placement cursor and the tip box are forgotten (the earlier objects were
// destroyed when the screen was left, or went with the object table when the game shut down).
void ResetMapExtras();
bool IsEmitterTracked(int32_t id);
// add: the first free slot takes the id (nothing when all are used); else every slot holding
// it is freed.
void TrackEmitter(int32_t id, bool add);
bool EmittersFull();
// Destroys the emitters running for a tracked building id.
void DestroyEmittersOf(int32_t buildingId);

// The animation for a building of type and level (nation 5: a native village), or 0.
int32_t EmitterSequence(int32_t type, int32_t level, int32_t nation);
// The sequence table row of a site type 6..30: first sequence (0: none), count, chance in
// percent.
struct SiteEmitterRow {
  int16_t first;
  int16_t count;
  int16_t chance;
};
SiteEmitterRow SiteEmitter(int32_t siteType);
bool CanEmitAt(Thing* building);
bool SiteEmitterVisible(int32_t site);
DisplayObject* CreateBuildingEmitter(int32_t buildingId);
DisplayObject* CreateSiteEmitter(int32_t site);
// The emitter step, first in the map decoration step: counts down and now and then starts one
// emitter over a building or site in view.
void MapEmitterStep();
// The frames until the next emitter may start.
int32_t& EmitterCountdown();
// The candidates the last emitter step counted.
int32_t LastEmitterCandidates();

// The placement cursor and the route lines, created on entering the map screen.
DisplayObject* CreatePlacementCursor();
DisplayObject* CreateRouteLines();
DisplayObject* PlacementCursorObject();
// Hands a pointer position to the placement cursor (every mouse event on the map).
void PlacementCursorPointer(int32_t pointValue);
bool CanPlaceUnitAt(int32_t worldX, int32_t worldY, int32_t unitClass);
// The building placement check for the armed type at the point; its text goes into text.
bool CheckPlacementAt(int32_t worldX, int32_t worldY, int32_t seat, char* text);
DrawPrim* PlacementCursorSprite(int32_t unitClass, int32_t level, int32_t seat);

// Called at the end of every map frame: clears the renewal flag.
void MapTipFrameEnd();
bool MapTipRenewed();
