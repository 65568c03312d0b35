// The movie video encoder: codes whole frames, losslessly, as block-opcode frames (8 or 16
// bits), offset frames and changed-offset frames. It keeps its own copy of the player's two
// frame buffers and runs the player's own decoders on what it emits, so every copy it codes
// sees the pixels the player will see, in decoding order, and its buffers always equal the
// player's. The output depends on nothing but the frames given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class MovieWriter;

// A region of the picture in block units.
struct MovieRegion {
  uint16_t left = 0, top = 0, width = 0, height = 0;
};

// One block of a forced frame: the block opcode, its layout (numbered as the decoders count
// them: 7: 0 lines, 1 squares; 8 and 10: 0 quadrants, 1 left and right, 2 top and bottom;
// 9: 0 pixels, 1 squares, 2 cells 2 wide, 3 cells 2 tall; 2 and 3: the range of Table A) and,
// for the motion opcodes, the vector: the table byte (2, 3, 4) or dx and dy (5, 6). An arg of
// -1 searches for a vector of that opcode and form.
struct MovieBlockChoice {
  int op = 1;
  int form = 0;
  int arg = -1;
  int arg2 = 0;
};

struct MovieBlockFrameCode {
  std::vector<uint8_t> map;   // the opcode-map record
  std::vector<uint8_t> data;  // the block frame's data stream
};

struct MovieChangedOffsetCode {
  std::vector<uint8_t> changeMap;  // the opcode-14 record
  std::vector<uint8_t> entries;    // the opcode-15 record
  std::vector<uint8_t> raw;        // the opcode-16 frame's data stream
};

class MovieVideoEncoder {
 public:
  // A picture of columns x rows blocks, with `fields` fields, of 8- or 16-bit pixels; the
  // buffers start as the player's do (zero).
  MovieVideoEncoder(uint32_t columns, uint32_t rows, uint32_t fields = 1, bool sixteen = false);

  uint32_t RowBytes() const { return rowBytes_; }
  uint32_t Lines() const { return lines_; }
  // A frame is RowBytes() x Lines() bytes (16-bit pixels little-endian).
  const std::vector<uint8_t>& Current() const { return cur_; }
  const std::vector<uint8_t>& Other() const { return oth_; }

  // Change maps then carry zero words among their words (the player passes them over).
  void SetZeroWords(bool on) { zeroWords_ = on; }

  // Search mode: each block takes the cheapest coding that gives its pixels exactly. `swap`
  // exchanges the buffers first, as the frame's flag tells the player. The code is empty when
  // the frame cannot be coded (a region outside the picture, or a 16-bit main stream too long
  // for its 16-bit secondary offset).
  MovieBlockFrameCode Blocks(const std::vector<uint8_t>& frame, MovieRegion r, bool swap);
  // Forced mode: `script` names the coding of every coded block in decoding order. False
  // (with the reason) when a block cannot be coded so.
  bool BlocksForced(const std::vector<uint8_t>& frame, MovieRegion r, bool swap,
                    const std::vector<MovieBlockChoice>& script, MovieBlockFrameCode* out,
                    std::string* error);
  // An offset frame (opcode 6): the offset map followed by the raw blocks.
  std::vector<uint8_t> Offsets(const std::vector<uint8_t>& frame, MovieRegion r, bool swap);
  // A changed-offset frame (opcode 16): only the blocks that differ from the current buffer.
  // The changed-block display shows the current buffer's changed blocks, so such a frame
  // normally keeps the buffers (swap false) and follows a frame shown whole.
  MovieChangedOffsetCode ChangedOffsets(const std::vector<uint8_t>& frame, MovieRegion r,
                                        bool swap);

 private:
  struct Block;
  bool CodeBlock(Block& b, const MovieBlockChoice* forced, std::string* error);
  bool TryEmit(Block& b, int op, const std::vector<uint8_t>& main,
               const std::vector<uint8_t>& second);
  bool BuildPattern(const Block& b, int op, int form, std::vector<uint8_t>* out) const;
  bool TryMotion(Block& b, int op, int form, int arg, int arg2);
  std::vector<uint8_t> OffsetCoding(const std::vector<uint8_t>& frame, MovieRegion r, bool swap,
                                    bool changed, MovieChangedOffsetCode* parts);

  uint32_t fields_, bpp_, rowBytes_, lines_;
  bool zeroWords_ = false;
  std::vector<uint8_t> cur_, oth_;
  std::vector<uint8_t> main_, second_;
};

// The records of coded frames: the opcode map and block frame, the offset frame, and the
// change map, offset entries and changed-offset frame.
bool WriteMovieBlockFrame(MovieWriter& w, MovieRegion r, bool swap, const MovieBlockFrameCode& c);
bool WriteMovieOffsetFrame(MovieWriter& w, MovieRegion r, bool swap,
                           const std::vector<uint8_t>& data);
bool WriteMovieChangedOffsetFrame(MovieWriter& w, MovieRegion r, bool swap,
                                  const MovieChangedOffsetCode& c);
