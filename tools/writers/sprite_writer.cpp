/*
 * Encodes sprite images as records and lays the records out as the sprite data file, the group
 * index and the sequence file. SpriteRecord puts raw or run-length pixel data under a 16-byte
 * header. BuildSpriteFiles appends those records after SpriteFileHeaderBytes, writing each
 * record's position into the group index as it goes. BuildSequenceFile works on its own, writing
 * an offset table and then each sequence's frames. Index and record offsets are byte positions
 * within the file they point into, patched with SetU32.
 */
#include "tools/writers/sprite_writer.h"

#include "tools/writers/wad_writer.h"

namespace {
// The largest count that fits in the 7 bits below the 0x80 literal flag.
constexpr int kRunMax = 127;
// Each colour record is the u16 index, the byte 8 and 32 bytes of 0xFF.
constexpr int kColourRecordBytes = 35;
constexpr int kTableBytes = 256;
constexpr int kSequenceHeaderBytes = 12;
constexpr int kFrameCountAt = 10;

// Overwrites four bytes in place, little-endian; at + 3 must already lie inside out.
void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
}  // namespace

std::vector<uint8_t> EncodeRunLength(const SpriteImage& image) {
  // Reserves the row-offset table first. Each row's offset is the size at that row's start, so it
  // counts the table too: with height 2, row 0 starts at 8.
  std::vector<uint8_t> out(size_t(image.height) * 4, 0);
  for (int y = 0; y < image.height; ++y) {
    SetU32(out, size_t(y) * 4, uint32_t(out.size()));
    const uint8_t* row = image.pixels.data() + size_t(y) * image.width;
    int x = 0;
    while (x < image.width) {
      // The first pixel sets the run's kind; the run grows while opacity matches, up to 127. For
      // example, the row 0 0 5 6 gives 02, then 82 05 06.
      bool opaque = row[x] != 0;
      int n = 1;
      while (x + n < image.width && n < kRunMax && (row[x + n] != 0) == opaque) ++n;
      if (opaque) {
        out.push_back(uint8_t(0x80 | n));
        out.insert(out.end(), row + x, row + x + n);
      } else {
        out.push_back(uint8_t(n));
      }
      x += n;
    }
  }
  return out;
}

std::vector<uint8_t> SpriteRecord(const SpriteImage& image, uint16_t kind) {
  // Any kind except 2 stores the pixels unencoded.
  std::vector<uint8_t> data = kind == kSpriteKindRunLength ? EncodeRunLength(image) : image.pixels;
  std::vector<uint8_t> out;
  PutU16(out, image.width);
  PutU16(out, image.height);
  PutU16(out, uint16_t(image.hotspotX));
  PutU16(out, uint16_t(image.hotspotY));
  PutU16(out, 0);
  PutU16(out, kind);
  PutU32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> SpriteFileHeaderBytes(const SpriteFileHeader& h) {
  std::vector<uint8_t> out;
  PutU16(out, 1);
  PutU16(out, uint16_t(h.colourRecords));
  for (int i = 0; i < h.colourRecords; ++i) {
    PutU16(out, uint16_t(i));
    PutU8(out, 8);
    for (int b = 0; b < kColourRecordBytes - 3; ++b) PutU8(out, 0xFF);
  }
  PutU16(out, 1);
  PutU16(out, uint16_t(h.tables));
  for (int i = 0; i < h.tables; ++i)
    for (int b = 0; b < kTableBytes; ++b) PutU8(out, uint8_t(b));
  PutU16(out, 1);
  PutU16(out, h.section3);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, h.endMarker);
  return out;
}

void BuildSpriteFiles(const SpriteFileHeader& header,
                      const std::vector<std::vector<std::vector<uint8_t>>>& groups,
                      std::vector<uint8_t>* spriteFile, std::vector<uint8_t>* groupFile) {
  *spriteFile = SpriteFileHeaderBytes(header);
  std::vector<uint8_t>& index = *groupFile;
  // This makes 186 u32 slots. Slot 0 stays 0, slot g holds where group g's list starts, and the
  // last slot closes the list. Each list begins at the index's current size and runs to the next
  // slot's value; a missing group's list is empty.
  index.assign(size_t(4) * (kSpriteWriterGroups + 2), 0);
  for (int g = 1; g <= kSpriteWriterGroups; ++g) {
    SetU32(index, size_t(4) * size_t(g), uint32_t(index.size()));
    if (size_t(g - 1) >= groups.size()) continue;
    for (const std::vector<uint8_t>& record : groups[size_t(g - 1)]) {
      // The record's position in spriteFile, which begins after the header bytes.
      PutU32(index, uint32_t(spriteFile->size()));
      spriteFile->insert(spriteFile->end(), record.begin(), record.end());
    }
  }
  SetU32(index, size_t(4) * (kSpriteWriterGroups + 1), uint32_t(index.size()));
}

std::vector<uint8_t> BuildSequenceFile(const std::vector<std::vector<SequenceFrameDesign>>& sequences) {
  std::vector<uint8_t> out;
  PutU32(out, 4);
  const size_t index = out.size();
  out.resize(index + size_t(4) * kSequenceWriterCount, 0);
  // Every absent sequence, and any sequence given with no frames, points at this one zeroed header
  // (frame count 0). Slot 0 stays 0 because the loop starts at 1.
  const uint32_t empty = uint32_t(out.size());
  out.resize(out.size() + kSequenceHeaderBytes, 0);
  for (int n = 1; n < kSequenceWriterCount; ++n) {
    if (size_t(n) >= sequences.size() || sequences[size_t(n)].empty()) {
      SetU32(out, index + size_t(4) * size_t(n), empty);
      continue;
    }
    SetU32(out, index + size_t(4) * size_t(n), uint32_t(out.size()));
    const std::vector<SequenceFrameDesign>& frames = sequences[size_t(n)];
    size_t head = out.size();
    out.resize(head + kSequenceHeaderBytes, 0);
    // The frame count and each entry count are single bytes, so 256 frames would read as 0.
    out[head + kFrameCountAt] = uint8_t(frames.size());
    for (const SequenceFrameDesign& frame : frames) {
      PutU8(out, uint8_t(frame.size()));
      for (const SequenceEntryDesign& e : frame) {
        PutU32(out, e.sprite);
        PutU16(out, uint16_t(e.x));
        PutU16(out, uint16_t(e.y));
      }
    }
  }
  return out;
}
