// Builds the sprite files as the game reads them (little-endian): the sprite data file
// "U5.DS" (header sections, end marker 7559, then the records), the group index "GROUP.IFO"
// (at 4 x g the offset of group g's list, g = 1..185; each list one u32 record offset per
// sprite) and the sequence file "SEQ.IFO" (u32 index offset; 649 u32 sequence offsets; each
// sequence a 12-byte header with the frame count at byte 10, then frames of a u8 entry count
// and entries {u32 sprite id, s16 x, s16 y}). The generator makes the game's sprites with it;
// tests build their fixtures, odd ones included, from the same pieces.
#pragma once
#include <cstdint>
#include <vector>

constexpr int kSpriteWriterGroups = 184;
constexpr int kSequenceWriterCount = 649;
constexpr uint16_t kSpriteKindRaw = 1;
constexpr uint16_t kSpriteKindRunLength = 2;

struct SpriteImage {
  uint16_t width = 0;
  uint16_t height = 0;
  int16_t hotspotX = 0;
  int16_t hotspotY = 0;
  std::vector<uint8_t> pixels;  // width x height, 0 transparent
};

// Run-length data: height u32 row offsets from the data's start, then per row runs of
// 0x80 | n literal pixels or n skipped pixels (n <= 127).
std::vector<uint8_t> EncodeRunLength(const SpriteImage& image);
// One stored record: the six 16-bit fields, the u32 data length and the data. Kind 1 stores
// the pixels, kind 2 their run-length code, any other kind the pixels under that kind.
std::vector<uint8_t> SpriteRecord(const SpriteImage& image, uint16_t kind);

struct SpriteFileHeader {
  int colourRecords = 0;
  int tables = 0;
  uint16_t section3 = 0;
  uint16_t endMarker = 7559;
};
std::vector<uint8_t> SpriteFileHeaderBytes(const SpriteFileHeader& header);

// Lays out "U5.DS" and "GROUP.IFO" from the stored records of each group (index 0 is group 1).
void BuildSpriteFiles(const SpriteFileHeader& header,
                      const std::vector<std::vector<std::vector<uint8_t>>>& groups,
                      std::vector<uint8_t>* spriteFile, std::vector<uint8_t>* groupFile);

struct SequenceEntryDesign {
  uint32_t sprite;
  int16_t x, y;
};
using SequenceFrameDesign = std::vector<SequenceEntryDesign>;
// sequences[n] is sequence n's frames (index 0 unused); numbers without an entry get a shared
// sequence of no frames.
std::vector<uint8_t> BuildSequenceFile(const std::vector<std::vector<SequenceFrameDesign>>& sequences);
