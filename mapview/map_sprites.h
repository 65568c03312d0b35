// The display objects that show the game world on the map screen: unit sprites with eight
// facings, their walking and standing animations and the owner's flag; building and site
// sprites; the map labels; and the decoration step that gives buildings, labels and sites
// their objects as they come into view. Also the lookups between things and their objects and
// the heading-to-facing tables.
#pragma once
#include <cstdint>

#include "engine/objects.h"
#include "engine/sprite.h"

// Display-object kinds of the map screen, and their depths (larger is drawn later).
enum MapObjectKind : uint8_t {
  kMapTipKind = 1,
  kUnitSpriteKind = 3,
  kBuildingSpriteKind = 4,
  kEmitterKind = 5,
  kPlacementCursorKind = 8,
  kMapLabelKind = 12,
  kSiteObjectKind = 13,
};
constexpr int16_t kUnitSpriteDepth = 3;
constexpr int16_t kBuildingSpriteDepth = 1;
constexpr int16_t kMapLabelDepth = 4;
constexpr int16_t kSiteObjectDepth = 1;

constexpr int32_t kMsgRefreshObject = 3;

DisplayObject* CreateUnitSprite(int32_t unitId);
DisplayObject* CreateBuildingSprite(int32_t buildingId);
DisplayObject* CreateSiteAnimation(int32_t site);
DisplayObject* CreateMapLabelObject(int32_t label);

// The thing id (site index for a site object) of a unit, building or site object; -1 else.
int32_t ObjectThingId(const DisplayObject* object);
// The current facing of a unit sprite (-1 standing; -2 for another object).
int32_t UnitSpriteFacing(const DisplayObject* object);
// The first live object other than a site object that shows the thing, or null.
DisplayObject* FindThingObject(int32_t thingId);

// A building whose footprint (cells: left, top, width, height) has just become seen: it gets
// its map object now, when the playing seat sees its cell and it has none yet, and the terrain
// under the footprint is redrawn on the next frame. Nothing while the map screen is not drawn.
void RefreshRevealedBuildingObject(int32_t buildingId, int32_t cellX, int32_t cellY, int32_t width, int32_t height);

// The decoration step of every map frame; the requests it answers.
void MapDecorationStep();
void SetMapScanRequest();
// Set when the rules ask for fresh map markers (the rules host's RefreshMapMarkers).
void SetMapMarkerRefreshFlag();
bool MapScanRequested();
bool MapMarkerRefreshRequested();

// Sprite ids; 0 where there is no sprite.
SpriteId NamedUnitSpriteId(int32_t unitClass, int32_t level, bool native);
SpriteId BuildingSpriteId(int32_t type, int32_t level, int32_t nation);
SpriteId SiteSpriteId(int32_t type);
// The standing sequence of a unit class (walking in facing f is one more plus f); natives
// add 40.
int32_t UnitSequenceBase(int32_t unitClass, bool native);
// The owner flag's sequence for an owner (the natives' colour for owners of 7 and above).
int32_t OwnerFlagSequence(int32_t owner);

// Heading 0..255 to a direction of n (1, 2, 4, 8 or 16).
void BuildHeadingTables();
int32_t HeadingToFacing(int32_t heading, int32_t n);
// One step of a sprite's turn from facing f (-1 standing) toward b (-1 standing): the facing
// it shows next.
int32_t TurnFacingStep(int32_t f, int32_t b);
