// The movie player's video decoders and the change-map bit reader they share with the
// changed-block display. The decoders set the region fields of MovieVideo; they call nothing
// of the engine, the platform or the driver kit, so that the data generator can link them.
#pragma once
#include <cstdint>

// Reads the bits of a block change map: 16-bit little-endian words whose bits are taken from
// the top; the lowest set bit of a word only marks its end, a word of 0 is passed over. The
// reader stops at the end of the map: Next then reports failure.
class ChangeMapReader {
 public:
  ChangeMapReader(const uint8_t* map, uint32_t len) : map_(map), len_(len) {}
  // Stores the next block bit (1 changed, 0 unchanged); false past the end of the map.
  bool Next(int* bit);

 private:
  const uint8_t* map_;
  uint32_t len_;
  uint32_t pos_ = 0;
  uint16_t word_ = 0;
};

// A map of `len` bytes or a data stream handed to a decoder.
struct MovieBytes {
  const uint8_t* data;
  uint32_t len;
};

// Block-opcode decoders (opcode 17).
void DecodeBlockFrame(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                      uint32_t width, uint32_t height);
void DecodeBlockFrameHalf(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                          uint32_t width, uint32_t height);
void DecodeBlockFrame16(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                        uint32_t width, uint32_t height);
// Offset-map decoders (opcodes 6 and 16).
void DecodeOffsetFrame(MovieBytes data, uint32_t left, uint32_t top, uint32_t width,
                       uint32_t height);
void DecodeChangedOffsetFrame(MovieBytes changeMap, MovieBytes offsets, MovieBytes data,
                              uint32_t left, uint32_t top, uint32_t width, uint32_t height);
