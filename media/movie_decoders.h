// The movie player's video decoders and the change-map bit reader they share with the
// changed-block display. The decoders set the region fields of MovieVideo; they call nothing
// of the engine, the platform or the driver kit, so that the data generator can link them.
//
// Every decoder stays inside the map, the stream and the two frame buffers: a frame whose
// map or stream is shorter than its region needs, whose region leaves the buffers or whose
// copy would read outside its buffer makes the decoder return false (the movie then ends as
// an invalid file).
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
bool DecodeBlockFrame(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                      uint32_t width, uint32_t height);
bool DecodeBlockFrameHalf(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                          uint32_t width, uint32_t height);
bool DecodeBlockFrame16(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                        uint32_t width, uint32_t height);
// Offset-map decoders (opcodes 6 and 16), in 8 or 16 bits as MovieVideo.HiColour says.
bool DecodeOffsetFrame(MovieBytes data, uint32_t left, uint32_t top, uint32_t width,
                       uint32_t height);
bool DecodeChangedOffsetFrame(MovieBytes changeMap, MovieBytes offsets, MovieBytes data,
                              uint32_t left, uint32_t top, uint32_t width, uint32_t height);

// ---- single blocks (the frame decoders and the movie encoder, which decodes each block it
// emits into its own copy of the buffers) ----

enum class MovieBlockKind : uint8_t { k8, kHalf, k16 };

struct MovieFrameBuffers {
  uint8_t* current;
  uint8_t* other;
  uint32_t size;      // bytes of each buffer
  uint32_t rowBytes;  // bytes of a buffer line
};

// The byte streams of a block frame and how far each has been read.
struct MovieBlockStreams {
  const uint8_t* main;
  uint32_t mainLen;
  uint32_t mainPos;
  const uint8_t* second;  // 16-bit frames: the stream of the one-byte motion opcodes
  uint32_t secondLen;
  uint32_t secondPos;
};

// Decodes block opcode `op` (0-15) into the block whose top-left pixel is byte `dst` of the
// current buffer. False on refused input: a stream that runs out, a block or a copy source
// outside its buffer, opcode 6 of an 8-bit frame (the map's skip run) or opcode 15 of a 16-bit
// frame.
bool DecodeMovieBlock(MovieBlockKind kind, const MovieFrameBuffers& b, uint32_t dst, int op,
                      MovieBlockStreams* s);

// The motion tables: Table A (opcodes 2 and 3) and Table B (opcode 4).
void MovieMotionA(uint8_t b, int* dx, int* dy);
void MovieMotionB(uint8_t b, int* dx, int* dy);
