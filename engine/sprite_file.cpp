// The sprite arena is one block filled from its start: AddSprite builds each record at the top
// (the stored fields, the id and a use count of 1), checks that header and data fit in what is
// left (in 64-bit arithmetic) and that the data lies within the file, reads the data, checks it
// can be drawn safely, and commits it by moving the top. Only compaction (engine/sprite_groups)
// moves records afterwards. The header of "U5.DS" is read and checked once at start-up.
#include "engine/sprite_file.h"

#include "engine/cursor.h"
#include "engine/frame_step.h"
#include "engine/memory.h"
#include "engine/options.h"
#include "engine/sequences.h"
#include "engine/sprite_groups.h"
#include "engine/startup.h"

namespace {
constexpr int32_t kSpriteTag = 0;
constexpr int kDataErrorCode = 5;
constexpr int kMissingFileCode = 1;
constexpr char kSpriteError[] = "Sprite Error";

uint8_t* gArena = nullptr;
uint8_t* gTop = nullptr;
int32_t gArenaSize = 0;
bool gLarge = false;
bool gInitialised = false;
uint8_t* gColourRecords = nullptr;
int32_t gFileSize = 0;

[[noreturn]] void DataError() { FatalError(kDataErrorCode, kSpriteError); }

// Reads exactly n bytes; anything short is a malformed file.
void ReadExact(Stream* s, void* to, int32_t n) {
  if (StreamRead(s, to, n, NoDebugName) != n) DataError();
}

uint16_t ReadU16(Stream* s) {
  uint8_t b[2];
  ReadExact(s, b, 2);
  return uint16_t(b[0] | b[1] << 8);
}

uint32_t ReadU32(Stream* s) {
  uint8_t b[4];
  ReadExact(s, b, 4);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}
}  // namespace

int SpritesInitEntry() { return SpritesInit(GetOption(kOptFinalZoom)); }

int SpritesInit(int large) {
  // The cursor names no sprite of the set being loaded until it is given one.
  ResetCursor();
  gLarge = large != 0;
  SequencesInit();
  if (SpriteArenaAllocate(gLarge ? kLargeArenaBytes : kSmallArenaBytes) != 0) return 1;
  int result = ReadSpriteFileHeader();
  SpriteGroupsInit();
  LoadGr(1, kLoadAll);
  gInitialised = true;
  return result;
}

int SpritesShutdown() {
  if (gInitialised) {
    SequencesShutdown();
    SpriteGroupsClose();
  }
  gInitialised = false;
  if (gArena) MemFree(gArena);
  gArena = gTop = nullptr;
  gArenaSize = 0;
  if (gColourRecords) MemFree(gColourRecords);
  gColourRecords = nullptr;
  ResetSpriteGroups();
  return 0;
}

int ReadSpriteFileHeader() {
  Stream* s = StreamOpen(kSpriteFileName, "rb", StreamBufferSize, 1);
  if (!s) FatalError(kMissingFileCode, kSpriteError);
  gFileSize = s->size;
  ReadU16(s);
  uint16_t colourCount = ReadU16(s);
  if (colourCount > kMaxColourRecords) DataError();
  if (!gColourRecords) gColourRecords = static_cast<uint8_t*>(MemAlloc(kMaxColourRecords * kColourRecordBytes, kSpriteTag));
  if (colourCount) ReadExact(s, gColourRecords, colourCount * kColourRecordBytes);
  ReadU16(s);
  uint16_t tableCount = ReadU16(s);
  if (tableCount > kMaxSpriteTables) DataError();
  uint8_t table[kSpriteTableBytes];  // read past: the tables are not used
  for (int i = 0; i < tableCount; ++i) ReadExact(s, table, kSpriteTableBytes);
  ReadU16(s);
  ReadU16(s);  // section 3: expected 0, not used
  ReadU16(s);
  ReadU16(s);  // section 4
  if (ReadU16(s) != kSpriteFileEndMarker) DataError();
  SpriteArena(nullptr, kArenaEmpty);
  StreamClose(s);
  return 0;
}

SpriteAddResult AddSprite(Stream* s, SpriteId id) {
  SpriteHeader h;
  h.width = ReadU16(s);
  h.height = ReadU16(s);
  h.hotspotX = int16_t(ReadU16(s));
  h.hotspotY = int16_t(ReadU16(s));
  h.spare = ReadU16(s);
  h.kind = ReadU16(s);
  h.id = id;
  h.useCount = 1;
  h.dataLength = ReadU32(s);
  if (h.kind != kSpriteRaw && h.kind != kSpriteRunLength) return SpriteAddResult::kSkipped;
  int64_t need = int64_t(kSpriteHeaderSize) + h.dataLength;
  if (!gArena || need > int64_t(gArena + gArenaSize - gTop)) return SpriteAddResult::kNoRoom;
  if (int64_t(s->position) + h.dataLength > s->size) DataError();
  WriteSpriteHeader(gTop, h);
  uint8_t* data = gTop + kSpriteHeaderSize;
  if (h.dataLength) ReadExact(s, data, int32_t(h.dataLength));
  if (!SpriteDataValid(h, data)) DataError();
  if (!SetSpriteSlot(id, gTop)) DataError();
  SpriteArena(gTop, kArenaCommit);
  Checkpoint("AddSprite");
  return SpriteAddResult::kAdded;
}

int SpriteArena(uint8_t* record, int operation) {
  if (operation == kArenaEmpty) {
    gTop = gArena;
  } else if (operation == kArenaCommit && record == gTop && gTop) {
    gTop += kSpriteHeaderSize + ReadSpriteHeader(record).dataLength;
  }
  return 0;
}

int SpriteArenaAllocate(int32_t bytes) {
  if (gArena) MemFree(gArena);
  gArena = static_cast<uint8_t*>(MemAlloc(bytes, kSpriteTag));
  gArenaSize = gArena ? bytes : 0;
  gTop = gArena;
  return gArena ? 0 : 1;
}

uint8_t* SpriteArenaBase() { return gArena; }
uint8_t* SpriteArenaTop() { return gTop; }
void SetSpriteArenaTop(uint8_t* top) { gTop = top; }
int32_t SpriteArenaSize() { return gArenaSize; }
bool LargeSpriteArena() { return gLarge; }
int32_t SpriteFileSize() { return gFileSize; }
