// The sprite data file "U5.DS" and the sprite arena: the "Sprites" row of the start-up table.
//
// "U5.DS" (little-endian):
//   section 1: u16 unused | u16 count (at most 8) | count x 35-byte colour-depth records
//   section 2: u16 unused | u16 count (at most 1) | count x 256-byte tables (dropped)
//   section 3: u16 unused | u16 value (expected 0)
//   section 4: u16 | u16 (unused)
//   u16 end marker 7559
//   sprite records at the offsets "GROUP.IFO" gives: u16 width | u16 height | s16 hotspot x |
//   s16 hotspot y | u16 spare | u16 kind | u32 data length | data
// The arena holds the records (see engine/sprite.h) back to back from its start.
#pragma once
#include <cstdint>

#include "engine/sprite.h"
#include "engine/stream.h"

constexpr int32_t kLargeArenaBytes = 6050000;
constexpr int32_t kSmallArenaBytes = 2200000;
constexpr uint16_t kSpriteFileEndMarker = 7559;
constexpr int kMaxColourRecords = 8;
constexpr int32_t kColourRecordBytes = 35;
constexpr int kMaxSpriteTables = 1;
constexpr int32_t kSpriteTableBytes = 256;
constexpr int32_t kSpriteFileRecordHead = 16;  // the stored fields before the data
constexpr char kSpriteFileName[] = "U5.DS";
constexpr int kArenaEmpty = -1;   // SpriteArena: empty the arena
constexpr int kArenaCommit = 0;   // SpriteArena: commit the record built at the top

int SpritesInitEntry();
int SpritesInit(int large);
int SpritesShutdown();
int ReadSpriteFileHeader();

// How AddSprite left the stream: whether the record's data was read (the stream then stands at
// the next record).
enum class SpriteAddResult { kAdded, kSkipped, kNoRoom };
// Reads one record at the stream's position into the arena top and enters it in the id's slot
// with use count 1. Kinds other than 1 and 2 are skipped and a record that does not fit leaves
// the slot empty; in both cases the data is not read. A record whose data is malformed or runs
// past the file is fatal 5 "Sprite Error".
SpriteAddResult AddSprite(Stream* stream, SpriteId id);
int SpriteArena(uint8_t* record, int operation);

// (Re)allocates an empty arena of the given size; 0, or 1 when it cannot be allocated.
int SpriteArenaAllocate(int32_t bytes);
uint8_t* SpriteArenaBase();
uint8_t* SpriteArenaTop();
void SetSpriteArenaTop(uint8_t* top);
int32_t SpriteArenaSize();
// Set when the arena was made large at start-up (the map view's zoom level 0 needs it).
bool LargeSpriteArena();
// The size of "U5.DS" as the header read found it (bounds every sprite offset).
int32_t SpriteFileSize();
