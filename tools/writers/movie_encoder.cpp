// The movie video encoder.
#include "tools/writers/movie_encoder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "media/movie_decoders.h"
#include "media/movie_video.h"
#include "tools/writers/movie_writer.h"

namespace {

// These are the order constraints on a slot pair. kLE means the first value is not above the
// second, and kGT means it is above it (or flagged, in 16-bit frames).
enum Order { kAny, kLE, kGT };

// Quadrants of opcodes 8 and 10: top-left, bottom-left, top-right, bottom-right.
constexpr int kQuadX[4] = {0, 0, 4, 4};
constexpr int kQuadY[4] = {0, 4, 0, 4};

// The distinct colours of an area of the block, at most `max`.
bool Colours(const uint16_t* px, int ox, int oy, int aw, int ah, size_t max,
             std::vector<uint16_t>* set) {
  // Collects distinct colours in row-major first-seen order. It stops with false as soon as a
  // colour beyond `max` appears, which leaves `set` partly filled. A linear search is enough
  // because `max` is at most 4.
  set->clear();
  for (int y = oy; y < oy + ah; ++y)
    for (int x = ox; x < ox + aw; ++x) {
      uint16_t c = px[y * 8 + x];
      if (std::find(set->begin(), set->end(), c) != set->end()) continue;
      if (set->size() == max) return false;
      set->push_back(c);
    }
  return true;
}

// The colour slots of a group of n (2 or 4) colours: the area's colours padded with spare
// ones and placed so that the pair (0, 1), and (2, 3), meet their order. In 8-bit frames the
// order is that of the values; in 16-bit frames kGT is the flag bit 15 of the pair's first
// colour (which the decoder clears where it writes it).
std::vector<uint16_t> Slots(std::vector<uint16_t> set, size_t n, Order first, Order second,
                            bool sixteen) {
  // Pads with the smallest values not already present, so every slot pair is distinct and a swap
  // really makes the first greater. For example, {5} with n 2 becomes {5, 0}, sorts to {0, 5}, and
  // a kGT 8-bit pair becomes {5, 0}.
  for (uint16_t spare = 0; set.size() < n; ++spare)
    if (std::find(set.begin(), set.end(), spare) == set.end()) set.push_back(spare);
  // Sorting makes every pair satisfy kLE by default, so only kGT needs action. Only pairs 0 and 1
  // are checked, which is all of them for n of 2 or 4.
  std::sort(set.begin(), set.end());
  Order orders[2] = {first, second};
  for (size_t p = 0; p * 2 < n; ++p) {
    uint16_t& a = set[2 * p];
    uint16_t& b = set[2 * p + 1];
    if (sixteen) {
      if (orders[p] == kGT) a |= 0x8000;
    } else if (orders[p] == kGT) {
      std::swap(a, b);
    }
  }
  return set;
}

// Packs bits least-significant first into bytes appended after whatever `out` already holds (the
// colours). Starting `used` at 8 forces a fresh byte on the first bit, and a last partial byte
// keeps zero high bits.
struct BitWriter {
  std::vector<uint8_t>* out;
  int used = 8;
  void Put(uint32_t v, int bits) {
    for (int i = 0; i < bits; ++i) {
      if (used == 8) {
        out->push_back(0);
        used = 0;
      }
      if ((v >> i) & 1) out->back() |= uint8_t(1 << used);
      ++used;
    }
  }
};

// The pattern of an area in cells of cw x ch pixels, `bits` per cell choosing among `slots`;
// false when a cell is not of one colour or its colour has no slot.
bool Pattern(const uint16_t* px, int ox, int oy, int aw, int ah, int cw, int ch,
             const std::vector<uint16_t>& slots, int bits, std::vector<uint8_t>* out) {
  // Each cell takes the colour of its top-left pixel and must be uniform. Slots are compared with
  // bit 15 masked, so flagged 16-bit slots still match their pixel. Cells are written row-major as
  // the index of the first matching slot.
  BitWriter w{out};
  for (int cy = oy; cy < oy + ah; cy += ch)
    for (int cx = ox; cx < ox + aw; cx += cw) {
      uint16_t c = px[cy * 8 + cx];
      for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
          if (px[(cy + y) * 8 + cx + x] != c) return false;
      size_t i = 0;
      while (i < slots.size() && uint16_t(slots[i] & 0x7FFF) != c) ++i;
      if (i == slots.size()) return false;
      w.Put(uint32_t(i), bits);
    }
  return true;
}

}  // namespace

// A block's pixels are widened to 16 bits whatever the depth, and `op` stays -1 until TryEmit
// accepts a coding.
struct MovieVideoEncoder::Block {
  const uint8_t* target;  // the frame
  uint32_t dst;           // the block's first byte
  uint16_t px[64];        // its pixels
  int op = -1;            // the opcode it was coded with
};

// A field count of 0 is treated as 1. For example, 40 columns of 16-bit pixels give 640 bytes per
// line, and the buffer holds rows * 8 * fields lines.
MovieVideoEncoder::MovieVideoEncoder(uint32_t columns, uint32_t rows, uint32_t fields,
                                     bool sixteen)
    : fields_(fields ? fields : 1),
      bpp_(sixteen ? 2 : 1),
      rowBytes_(columns * 8 * bpp_),
      lines_(rows * 8 * fields_),
      cur_(size_t(rowBytes_) * lines_, 0),
      oth_(size_t(rowBytes_) * lines_, 0) {}

// Accepts a candidate only if the player's block decoder, run on cur_ with exactly these streams,
// reproduces the target block. On failure cur_ is left as it was; on success cur_ keeps the
// decoded block, so later blocks copy from it.
bool MovieVideoEncoder::TryEmit(Block& b, int op, const std::vector<uint8_t>& main,
                                const std::vector<uint8_t>& second) {
  uint32_t width = 8 * bpp_;
  // There are 8 rows of at most 16 bytes (8 pixels of 2 bytes).
  uint8_t save[8 * 16];
  if (uint64_t(b.dst) + 7ull * rowBytes_ + width > cur_.size()) return false;
  for (uint32_t y = 0; y < 8; ++y) std::memcpy(save + y * 16, &cur_[b.dst + y * rowBytes_], width);
  MovieFrameBuffers bufs{cur_.data(), oth_.data(), uint32_t(cur_.size()), rowBytes_};
  MovieBlockStreams s{main.data(), uint32_t(main.size()), 0, second.data(),
                      uint32_t(second.size()), 0};
  MovieBlockKind kind = bpp_ == 2 ? MovieBlockKind::k16 : MovieBlockKind::k8;
  // Requiring both streams to be fully consumed rejects candidates whose bytes the decoder would
  // read differently.
  bool ok = DecodeMovieBlock(kind, bufs, b.dst, op, &s) && s.mainPos == main.size() &&
            s.secondPos == second.size();
  for (uint32_t y = 0; ok && y < 8; ++y)
    ok = std::memcmp(&cur_[b.dst + y * rowBytes_], b.target + b.dst + y * rowBytes_, width) == 0;
  if (!ok) {
    for (uint32_t y = 0; y < 8; ++y) std::memcpy(&cur_[b.dst + y * rowBytes_], save + y * 16, width);
    return false;
  }
  // Streams are appended only after verification, so main_ and second_ hold block data in decoding
  // order.
  main_.insert(main_.end(), main.begin(), main.end());
  second_.insert(second_.end(), second.begin(), second.end());
  b.op = op;
  return true;
}

// Writes the colour bytes (slot values, with any 16-bit flag bits) and then the pattern bits into
// `out`. It returns false when the block does not fit the opcode and layout. On false, `out` may
// hold partial bytes, and callers discard it.
bool MovieVideoEncoder::BuildPattern(const Block& b, int op, int form,
                                     std::vector<uint8_t>* out) const {
  const uint16_t* px = b.px;
  bool sixteen = bpp_ == 2;
  auto colour = [&](uint16_t c) {
    out->push_back(uint8_t(c));
    if (sixteen) out->push_back(uint8_t(c >> 8));
  };
  auto colours = [&](const std::vector<uint16_t>& s) {
    for (uint16_t c : s) colour(c);
  };
  std::vector<uint16_t> set;
  out->clear();
  switch (op) {
    case 7: {
      if (!Colours(px, 0, 0, 8, 8, 2, &set)) return false;
      // The pair's order selects the layout for the decoder: kLE gives one bit per pixel (8
      // bytes), and kGT gives 2x2 squares (2 bytes).
      auto s = Slots(set, 2, form == 0 ? kLE : kGT, kAny, sixteen);
      colours(s);
      return form == 0 ? Pattern(px, 0, 0, 8, 8, 1, 1, s, 1, out)
                       : Pattern(px, 0, 0, 8, 8, 2, 2, s, 1, out);
    }
    case 8: {
      if (form == 0) {
        for (int q = 0; q < 4; ++q) {
          if (!Colours(px, kQuadX[q], kQuadY[q], 4, 4, 2, &set)) return false;
          // In quadrant layout only the first quadrant's pair order carries meaning. The other
          // quadrants take their colours in sorted order.
          auto s = Slots(set, 2, q == 0 ? kLE : kAny, kAny, sixteen);
          colours(s);
          if (!Pattern(px, kQuadX[q], kQuadY[q], 4, 4, 1, 1, s, 1, out)) return false;
        }
        return true;
      }
      bool lr = form == 1;
      int ox[2] = {0, lr ? 4 : 0}, oy[2] = {0, lr ? 0 : 4};
      int aw = lr ? 4 : 8, ah = lr ? 8 : 4;
      for (int h = 0; h < 2; ++h) {
        if (!Colours(px, ox[h], oy[h], aw, ah, 2, &set)) return false;
        // Left and right halves use a kGT first pair and a kLE second pair, while top and bottom
        // halves use kGT for both. This pairing is what tells the two layouts apart from each
        // other and from quadrants.
        auto s = Slots(set, 2, h == 0 || !lr ? kGT : kLE, kAny, sixteen);
        colours(s);
        if (!Pattern(px, ox[h], oy[h], aw, ah, 1, 1, s, 1, out)) return false;
      }
      return true;
    }
    case 9: {
      // The two pair orders encode the form: form 0 is LE, LE with single pixels, form 1 is LE, GT
      // with 2x2 squares, form 2 is GT, LE with cells 2 wide, and form 3 is GT, GT with cells 2
      // tall. Each cell takes 2 bits.
      static constexpr int kCellW[4] = {1, 2, 2, 1}, kCellH[4] = {1, 2, 1, 2};
      if (!Colours(px, 0, 0, 8, 8, 4, &set)) return false;
      auto s = Slots(set, 4, form & 2 ? kGT : kLE, form & 1 ? kGT : kLE, sixteen);
      colours(s);
      return Pattern(px, 0, 0, 8, 8, kCellW[form], kCellH[form], s, 2, out);
    }
    case 10: {
      if (form == 0) {
        for (int q = 0; q < 4; ++q) {
          if (!Colours(px, kQuadX[q], kQuadY[q], 4, 4, 4, &set)) return false;
          auto s = Slots(set, 4, q == 0 ? kLE : kAny, kAny, sixteen);
          colours(s);
          if (!Pattern(px, kQuadX[q], kQuadY[q], 4, 4, 1, 1, s, 2, out)) return false;
        }
        return true;
      }
      bool lr = form == 1;
      int ox[2] = {0, lr ? 4 : 0}, oy[2] = {0, lr ? 0 : 4};
      int aw = lr ? 4 : 8, ah = lr ? 8 : 4;
      for (int h = 0; h < 2; ++h) {
        if (!Colours(px, ox[h], oy[h], aw, ah, 4, &set)) return false;
        auto s = Slots(set, 4, h == 0 || !lr ? kGT : kLE, kAny, sixteen);
        colours(s);
        if (!Pattern(px, ox[h], oy[h], aw, ah, 1, 1, s, 2, out)) return false;
      }
      return true;
    }
    case 11:
      // The raw block is 64 colours and always builds, which makes it the last resort in
      // CodeBlock.
      for (int i = 0; i < 64; ++i) colour(px[i]);
      return true;
    case 12:
      for (int k = 0; k < 16; ++k) {
        // Takes the 2x2 cells row-major, and each must be one colour.
        int x = 2 * (k % 4), y = 2 * (k / 4);
        uint16_t c = px[y * 8 + x];
        if (px[y * 8 + x + 1] != c || px[y * 8 + 8 + x] != c || px[y * 8 + 9 + x] != c) return false;
        colour(c);
      }
      return true;
    case 13:
      for (int q = 0; q < 4; ++q) {
        // Takes the quadrants in the order top-left, top-right, bottom-left, bottom-right, unlike
        // kQuadX.
        int ox = (q % 2) * 4, oy = (q / 2) * 4;
        if (!Colours(px, ox, oy, 4, 4, 1, &set)) return false;
        colour(set[0]);
      }
      return true;
    case 14:
      if (!Colours(px, 0, 0, 8, 8, 1, &set)) return false;
      colour(set[0]);
      return true;
    case 15:
      if (sixteen) return false;
      for (int i = 0; i < 64; ++i)
        if (px[i] != px[((i / 8) + (i % 8)) & 1]) return false;
      colour(px[0]);
      colour(px[1]);
      return true;
    default: return false;
  }
}

// `matches` compares the 8x8 source area at the vector with the target, reading from the other
// buffer for opcodes 4 and 5 and from the current one otherwise. TryEmit then confirms that the
// decoder agrees.
bool MovieVideoEncoder::TryMotion(Block& b, int op, int form, int arg, int arg2) {
  uint32_t width = 8 * bpp_;
  bool sixteen = bpp_ == 2;
  if (op == 6 && !sixteen) return false;
  const std::vector<uint8_t>& src = (op == 4 || op == 5) ? oth_ : cur_;
  auto matches = [&](int dx, int dy) {
    int64_t from = int64_t(b.dst) + int64_t(dy) * rowBytes_ + int64_t(dx) * bpp_;
    if (from < 0 || from + 7ll * rowBytes_ + width > int64_t(src.size())) return false;
    for (uint32_t y = 0; y < 8; ++y)
      if (std::memcmp(&src[size_t(from) + y * rowBytes_], b.target + b.dst + y * rowBytes_, width) != 0)
        return false;
    return true;
  };
  if (op >= 2 && op <= 4) {
    // Table opcodes try every byte, or only `arg` when it is set. A `form` of 0 or 1 limits Table
    // A bytes to those below 56 or from 56 up, and opcode 3 uses Table A's vectors negated.
    for (int v = 0; v < 256; ++v) {
      if (arg >= 0 && v != arg) continue;
      int dx, dy;
      if (op == 4) {
        MovieMotionB(uint8_t(v), &dx, &dy);
      } else {
        if (form >= 0 && (v < 56 ? 0 : 1) != form) continue;
        MovieMotionA(uint8_t(v), &dx, &dy);
        if (op == 3) dx = -dx, dy = -dy;
      }
      if (!matches(dx, dy)) continue;
      std::vector<uint8_t> one = {uint8_t(v)};
      // The vector byte goes to the secondary stream in 16-bit frames and to the main stream in
      // 8-bit frames.
      if (sixteen ? TryEmit(b, op, {}, one) : TryEmit(b, op, one, {})) return true;
    }
    return false;
  }
  // Opcodes 5 and 6: nearest vectors first.
  for (int d = 0; d <= 16; ++d)
    for (int dy = -d; dy <= d; ++dy)
      for (int dx = -d; dx <= d; ++dx) {
        // Only vectors on the square ring of radius d are visited, so the first match is the
        // nearest by the larger of |dx| and |dy|.
        if (std::max(std::abs(dx), std::abs(dy)) != d) continue;
        if (arg != -1 && (dx != arg || dy != arg2)) continue;
        // Opcode 6 copies within the current buffer, so a zero vector is never offered.
        if (op == 6 && dx == 0 && dy == 0) continue;
        if (!matches(dx, dy)) continue;
        if (TryEmit(b, op, {uint8_t(int8_t(dx)), uint8_t(int8_t(dy))}, {})) return true;
      }
  // A forced vector beyond radius 16 is not reached by the rings and is tried on its own.
  if (arg != -1 && (std::abs(arg) > 16 || std::abs(arg2) > 16) && matches(arg, arg2))
    return TryEmit(b, op, {uint8_t(int8_t(arg)), uint8_t(int8_t(arg2))}, {});
  return false;
}

// Forced codings go straight to the named opcode. In search mode the first coding that decodes to
// the block's pixels wins, tried in this order: opcodes 1 and 0 with no data, then the listed
// patterns, then motion vectors, then raw pixels.
bool MovieVideoEncoder::CodeBlock(Block& b, const MovieBlockChoice* forced, std::string* error) {
  std::vector<uint8_t> bytes;
  auto pattern = [&](int op, int form) {
    return BuildPattern(b, op, form, &bytes) && TryEmit(b, op, bytes, {});
  };
  if (forced) {
    bool ok;
    int op = forced->op;
    // Opcodes 0 and 1 carry no data, so they pass only when the decoder's result from the buffers
    // already equals the block.
    if (op == 0 || op == 1) ok = TryEmit(b, op, {}, {});
    else if (op >= 2 && op <= 6) ok = TryMotion(b, op, forced->form, forced->arg, forced->arg2);
    else ok = pattern(op, forced->form);
    // The message names the block by its byte position in the frame.
    if (!ok && error)
      *error = "block at byte " + std::to_string(b.dst) + " cannot take opcode " +
               std::to_string(op) + " form " + std::to_string(forced->form);
    return ok;
  }
  if (TryEmit(b, 1, {}, {}) || TryEmit(b, 0, {}, {})) return true;
  static constexpr int kPatterns[][2] = {{14, 0}, {15, 0}, {13, 0}, {12, 0}, {7, 1}, {7, 0},
                                         {8, 1},  {8, 2},  {8, 0},  {9, 1},  {9, 2}, {9, 3},
                                         {9, 0},  {10, 1}, {10, 2}, {10, 0}};
  for (const auto& p : kPatterns)
    if (pattern(p[0], p[1])) return true;
  for (int op : {4, 5, 2, 3, 6})
    if (TryMotion(b, op, -1, -1, 0)) return true;
  return pattern(11, 0);
}

namespace {
// Builds the stored map from one nibble pair per block pair, then the data stream. In 16-bit
// frames `run` stays 0, so the map is copied unchanged.
bool BlockFrameCoding(MovieVideoEncoder* self, bool sixteen, std::vector<uint8_t>& main,
                      std::vector<uint8_t>& second, std::vector<uint8_t>& pairs,
                      MovieBlockFrameCode* out, std::string* error) {
  (void)self;
  out->map.clear();
  // Runs of pairs that keep both blocks become skip runs (8-bit maps only).
  for (size_t i = 0; i < pairs.size();) {
    size_t run = 0;
    while (!sixteen && i + run < pairs.size() && pairs[i + run] == 0x11) ++run;
    if (run < 2) {
      out->map.push_back(pairs[i]);
      ++i;
      continue;
    }
    i += run;
    // Each skip byte covers 2 to 17 pairs. For example, a run of 20 gives 0xF6 for 17 pairs and
    // 0x16 for 3, while a run of 18 leaves a single plain 0x11.
    while (run >= 2) {
      size_t n = std::min<size_t>(run, 17);
      out->map.push_back(uint8_t(6 | (n - 2) << 4));
      run -= n;
    }
    if (run == 1) out->map.push_back(0x11);
  }
  out->data.clear();
  if (sixteen) {
    // The 16-bit data starts with a little-endian offset of the secondary stream, counted from the
    // start of the data including these 2 bytes.
    size_t off = 2 + main.size();
    if (off > 0xFFFF) {
      if (error) *error = "the main stream is too long for the secondary offset";
      return false;
    }
    out->data.push_back(uint8_t(off));
    out->data.push_back(uint8_t(off >> 8));
  }
  out->data.insert(out->data.end(), main.begin(), main.end());
  out->data.insert(out->data.end(), second.begin(), second.end());
  return true;
}
}  // namespace

bool MovieVideoEncoder::BlocksForced(const std::vector<uint8_t>& frame, MovieRegion r, bool swap,
                                     const std::vector<MovieBlockChoice>& script,
                                     MovieBlockFrameCode* out, std::string* error) {
  uint32_t pairs = r.width / 2;
  bool search = script.empty();
  // The script needs one entry per block in decoding order, that is, r.width / 2 pairs times two
  // times r.height.
  if (!search && script.size() != size_t(pairs) * 2 * r.height) {
    if (error) *error = "the script does not name every block";
    return false;
  }
  if ((uint64_t(r.left) + r.width) * 8 * bpp_ > rowBytes_ ||
      (uint64_t(r.top) + r.height) * 8 * fields_ > lines_ || frame.size() != cur_.size()) {
    if (error) *error = "the region or frame does not fit the picture";
    return false;
  }
  // Swapping before coding lets motion and pattern trials read the buffers in the state the player
  // will have them.
  if (swap) std::swap(cur_, oth_);
  main_.clear();
  second_.clear();
  std::vector<uint8_t> map;
  size_t k = 0;
  for (uint32_t row = 0; row < r.height; ++row)
    for (uint32_t p = 0; p < pairs; ++p) {
      int nib[2];
      for (uint32_t h = 0; h < 2; ++h) {
        Block b;
        b.target = frame.data();
        // Block rows are 8 * fields lines apart. Blocks are coded in pairs, left then right, and
        // the left block's opcode takes the map byte's low nibble.
        b.dst = uint32_t((uint64_t(r.top) + row) * 8 * fields_ * rowBytes_ +
                         (uint64_t(r.left) + 2 * p + h) * 8 * bpp_);
        for (uint32_t y = 0; y < 8; ++y)
          for (uint32_t x = 0; x < 8; ++x) {
            const uint8_t* q = frame.data() + b.dst + y * rowBytes_ + x * bpp_;
            // 16-bit pixels are read little-endian.
            b.px[y * 8 + x] = bpp_ == 2 ? uint16_t(q[0] | q[1] << 8) : q[0];
          }
        if (!CodeBlock(b, search ? nullptr : &script[k], error)) return false;
        nib[h] = b.op;
        ++k;
      }
      map.push_back(uint8_t(nib[0] | nib[1] << 4));
    }
  return BlockFrameCoding(this, bpp_ == 2, main_, second_, map, out, error);
}

MovieBlockFrameCode MovieVideoEncoder::Blocks(const std::vector<uint8_t>& frame, MovieRegion r,
                                              bool swap) {
  MovieBlockFrameCode out;
  // Any failure yields an empty code.
  if (!BlocksForced(frame, r, swap, {}, &out, nullptr)) out = MovieBlockFrameCode{};
  return out;
}

// Codes each block as an offset entry in field, row, column order. The entry is either a copy from
// the same place in the other buffer (0xC000), the same place in the current buffer (0x4000), a
// neighbour in the current buffer, a nearby spot in the other buffer, or 0 with raw bytes. In
// changed mode, blocks equal to the current buffer are only flagged.
std::vector<uint8_t> MovieVideoEncoder::OffsetCoding(const std::vector<uint8_t>& frame,
                                                     MovieRegion r, bool swap, bool changed,
                                                     MovieChangedOffsetCode* parts) {
  if (swap) std::swap(cur_, oth_);
  const uint32_t F = fields_, W = r.width, H = r.height;
  const uint32_t blockWidth = 8 * bpp_;
  const uint64_t lineStep = uint64_t(F) * rowBytes_;
  const int64_t rowPixels = rowBytes_ / bpp_;
  const uint64_t regionTop = uint64_t(r.top) * 8 * F;
  // `pre` keeps the buffer as the player holds it before this frame, because cur_ is overwritten
  // block by block as coding goes on.
  std::vector<uint8_t> pre = cur_;
  auto blockDst = [&](uint32_t f, uint32_t row, uint32_t c) {
    return ((uint64_t(r.top) + row) * 8 * F + f) * rowBytes_ + (uint64_t(r.left) + c) * blockWidth;
  };
  auto equal = [&](const std::vector<uint8_t>& buf, int64_t src, uint64_t dst) {
    if (src < 0 || uint64_t(src) + 7 * lineStep + blockWidth > buf.size()) return false;
    for (uint32_t y = 0; y < 8; ++y)
      if (std::memcmp(&buf[size_t(uint64_t(src) + y * lineStep)], &frame[dst + y * lineStep], blockWidth) != 0)
        return false;
    return true;
  };
  size_t count = size_t(F) * W * H;
  std::vector<uint8_t> unchanged(count, 0);
  if (changed)
    for (uint32_t f = 0, i = 0; f < F; ++f)
      for (uint32_t row = 0; row < H; ++row)
        for (uint32_t c = 0; c < W; ++c, ++i) {
          uint64_t d = blockDst(f, row, c);
          unchanged[i] = equal(pre, int64_t(d), d);
        }
  // A copy inside the current buffer may read only pixels that are final when it runs: those
  // of earlier blocks, unchanged blocks and pixels outside the region.
  auto ready = [&](int64_t src, size_t order) {
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        uint64_t byte = uint64_t(src) + y * lineStep + x * bpp_;
        uint64_t line = byte / rowBytes_, px = (byte % rowBytes_) / bpp_;
        if (line < regionTop || line >= regionTop + uint64_t(H) * 8 * F) continue;
        if (px < uint64_t(r.left) * 8 || px >= (uint64_t(r.left) + W) * 8) continue;
        uint64_t rel = line - regionTop;
        size_t o = size_t((rel % F * H + rel / (8 * F)) * W + (px / 8 - r.left));
        if (o >= order && !(changed && unchanged[o])) return false;
      }
    return true;
  };
  std::vector<int> bits;
  std::vector<uint16_t> entries;
  std::vector<uint8_t> raw;
  // These are pixel offsets to the block on the left, the block above (8 * F lines up), the line
  // above, and the blocks above-left and above-right.
  std::vector<int64_t> currentOffsets = {-8, -int64_t(8 * F) * rowPixels, -rowPixels,
                                         -int64_t(8 * F) * rowPixels - 8,
                                         -int64_t(8 * F) * rowPixels + 8};
  for (uint32_t f = 0, i = 0; f < F; ++f)
    for (uint32_t row = 0; row < H; ++row)
      for (uint32_t c = 0; c < W; ++c, ++i) {
        uint64_t d = blockDst(f, row, c);
        if (changed) {
          bits.push_back(unchanged[i] ? 0 : 1);
          if (unchanged[i]) continue;
        }
        int entry = -1;
        if (equal(oth_, int64_t(d), d)) entry = 0xC000;
        // Only in plain offset frames: in changed mode, a block equal to the current buffer has
        // already been skipped.
        if (entry < 0 && !changed && equal(cur_, int64_t(d), d)) entry = 0x4000;
        for (size_t k = 0; entry < 0 && k < currentOffsets.size(); ++k) {
          int64_t off = currentOffsets[k];
          if (off < -0x3FFF || off > 0x3FFF) continue;
          int64_t src = int64_t(d) + off * bpp_;
          // The entry is 0x4000 plus the signed pixel offset, for example -8 gives 0x3FF8. It is
          // also required that every source pixel is final when the player reaches this block.
          if (equal(cur_, src, d) && ready(src, i)) entry = int(0x4000 + off);
        }
        for (int dy = -4; entry < 0 && dy <= 4; ++dy)
          for (int dx = -4; entry < 0 && dx <= 4; ++dx) {
            int64_t off = dy * rowPixels + dx;
            if (off < -0x4000 || off > 0x3FFF) continue;
            // This gives 0xC000 plus the offset, covering up to 4 lines and 4 pixels either way in
            // the other buffer.
            if (equal(oth_, int64_t(d) + off * bpp_, d)) entry = int(0xC000 + off);
          }
        if (entry < 0) {
          entry = 0;
          for (uint32_t y = 0; y < 8; ++y)
            raw.insert(raw.end(), frame.begin() + long(d + y * lineStep),
                       frame.begin() + long(d + y * lineStep + blockWidth));
        }
        entries.push_back(uint16_t(entry));
        // Storing the frame's pixels makes later current-buffer comparisons see this block as
        // decoded.
        for (uint32_t y = 0; y < 8; ++y)
          std::memcpy(&cur_[d + y * lineStep], &frame[d + y * lineStep], blockWidth);
      }
  std::vector<uint8_t> entryBytes;
  for (uint16_t e : entries) {
    entryBytes.push_back(uint8_t(e));
    entryBytes.push_back(uint8_t(e >> 8));
  }
  std::vector<uint8_t> map;
  if (changed) {
    auto word = [&](uint16_t w) {
      map.push_back(uint8_t(w));
      map.push_back(uint8_t(w >> 8));
    };
    size_t words = 0;
    if (zeroWords_) word(0);
    for (size_t at = 0; at < bits.size(); at += 15) {
      size_t n = std::min<size_t>(15, bits.size() - at);
      // Flags fill each word from bit 15 down, and a marker bit follows the last flag. For
      // example, 15 flags put the marker at bit 0, and 3 flags put it at bit 12.
      uint16_t w = uint16_t(1u << (15 - n));
      for (size_t j = 0; j < n; ++j)
        if (bits[at + j]) w |= uint16_t(1u << (15 - j));
      word(w);
      // With zero words on, a zero word comes first and then after every second flag word.
      if (zeroWords_ && ++words % 2 == 0) word(0);
    }
  }
  // Run the player's decoder over the buffers as they were: the result is the new current
  // buffer, and it must be the frame.
  MovieVideoState saved = MovieVideo;
  MovieVideo.FieldCount = uint8_t(F);
  MovieVideo.HiColour = bpp_ == 2;
  MovieVideo.RowBytes = rowBytes_;
  MovieVideo.BufferLines = lines_;
  MovieVideo.BufferSize = uint32_t(pre.size());
  MovieVideo.Current = pre.data();
  MovieVideo.Other = oth_.data();
  std::vector<uint8_t> data;
  bool ok;
  if (changed) {
    ok = DecodeChangedOffsetFrame({map.data(), uint32_t(map.size())},
                                  {entryBytes.data(), uint32_t(entryBytes.size())},
                                  {raw.data(), uint32_t(raw.size())}, r.left, r.top, W, H);
    parts->changeMap = map;
    parts->entries = entryBytes;
    parts->raw = raw;
  } else {
    data = entryBytes;
    data.insert(data.end(), raw.begin(), raw.end());
    ok = DecodeOffsetFrame({data.data(), uint32_t(data.size())}, r.left, r.top, W, H);
  }
  MovieVideo = saved;
  (void)ok;
  // cur_ takes the decoder's output, so it holds what the player will hold.
  cur_ = pre;
  // Empty in changed mode, where `parts` carries the records.
  return data;
}

std::vector<uint8_t> MovieVideoEncoder::Offsets(const std::vector<uint8_t>& frame, MovieRegion r,
                                                bool swap) {
  MovieChangedOffsetCode unused;
  return OffsetCoding(frame, r, swap, false, &unused);
}

MovieChangedOffsetCode MovieVideoEncoder::ChangedOffsets(const std::vector<uint8_t>& frame,
                                                         MovieRegion r, bool swap) {
  MovieChangedOffsetCode c;
  OffsetCoding(frame, r, swap, true, &c);
  return c;
}

bool WriteMovieBlockFrame(MovieWriter& w, MovieRegion r, bool swap, const MovieBlockFrameCode& c) {
  // The opcode map record is written before the block frame that uses it.
  return w.OpcodeMap(c.map) && w.BlockFrame(r.left, r.top, r.width, r.height, swap, c.data);
}

bool WriteMovieOffsetFrame(MovieWriter& w, MovieRegion r, bool swap,
                           const std::vector<uint8_t>& data) {
  return w.OffsetFrame(r.left, r.top, r.width, r.height, swap, data);
}

bool WriteMovieChangedOffsetFrame(MovieWriter& w, MovieRegion r, bool swap,
                                  const MovieChangedOffsetCode& c) {
  // The change map and then the entries, written as an opcode map record, precede the frame that
  // carries the raw blocks.
  return w.ChangeMap(c.changeMap) && w.OpcodeMap(c.entries) &&
         w.ChangedOffsetFrame(r.left, r.top, r.width, r.height, swap, c.raw);
}
