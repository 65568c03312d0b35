// Sprite groups, load requests and arena compaction. Sprites are loaded group by group: a
// group gets a range of slots (one per sprite, holding the record's place in the arena), its
// sprites are counted as used and the missing ones read from "U5.DS". Releasing counts the uses
// down; the next group loaded compacts the arena and gives back the ranges of groups left with
// no sprite in memory.
//
// "GROUP.IFO" (little-endian): at byte 4 x g, g = 1..185, the u32 offset of group g's list
// (185 ends the list of 184); each list holds one u32 offset into "U5.DS" per sprite, index 1
// first. A group's count is (offset[g + 1] - offset[g]) / 4.
#pragma once
#include <cstdint>

#include "engine/sprite.h"

constexpr int kSpriteSlotCount = 7560;
constexpr int kSpriteSlotLimit = 5300;  // a range may not take the next free slot this far
constexpr int32_t kGroupFileMaxBytes = 20000;
constexpr int kLoadAll = 0;    // LoadGr mode: assign a range, request and read the sprites
constexpr int kLoadRange = 1;  // LoadGr mode: only assign a range

// Opens "GROUP.IFO" (it stays open) and fills the group table; a malformed file is fatal 5.
int SpriteGroupsInit();
void SpriteGroupsClose();

int LoadGr(int group, int mode);
int ReleaseSpriteGroup(int group);
int SetSpriteGroup(int group, int load, int mode);
int RequestSprite(SpriteId id);
int LoadSpr(int mode);
int ReleaseSprite(SpriteId id);
int IsSpritePending(SpriteId id);
void CompactSpritesIfNeeded();
void CompactSpriteArena();
void ReleaseEmptyGroups();

// The record in the id's slot, or null (no range, index out of the group, empty slot).
uint8_t* SpriteSlotRecord(SpriteId id);
// Makes the id's slot hold the record (null empties it); false when the id has no slot.
bool SetSpriteSlot(SpriteId id, uint8_t* record);
// The group's sprite count (0 for groups outside 1..184).
int SpriteGroupCount(int group);

// Inspection: first slot and load order (-1 without a range), the use count of a sprite in
// memory (-1 when not), the request count of a pending sprite (0 when not pending).
int SpriteGroupFirstSlot(int group);
int SpriteGroupLoadOrder(int group);
int SpriteUseCount(SpriteId id);
int SpritePendingCount(SpriteId id);
int SpriteNextFreeSlot();
// Resets the group and slot tables and the pending list (start-up and tests).
void ResetSpriteGroups();
