// The movie video decoders: 8x8 blocks coded by 4-bit block opcodes (8-bit, the line-skip
// twin, 16-bit) and blocks coded by 16-bit offset entries (opcodes 6 and 16), and the
// change-map bit reader.
//
// A block is painted into a local 8x8 array and then stored line by line; copies move the
// buffer's bytes four at a time, line by line from the top, so a copy inside the current
// buffer sees exactly the pixels that earlier blocks and earlier units have left there.
#include "media/movie_decoders.h"

#include <cstring>

#include "media/movie_video.h"

// The video state lives beside the decoders, which fill it.
MovieVideoState MovieVideo;
int32_t MovieRowTable[256];

// Bits come from the top of the held word, which is shifted left after each bit. When shifting
// would leave it zero, only its end-marker bit remains, so the next word is loaded instead. A word
// whose lowest set bit is bit k yields 15 - k bits: 0x8001 gives a 1 and fourteen 0s, 0x8000 gives
// none, and 0x0000 is passed over the same way.
bool ChangeMapReader::Next(int* bit) {
  for (;;) {
    uint16_t shifted = uint16_t(word_ << 1);
    if (shifted != 0) {
      *bit = (word_ & 0x8000) ? 1 : 0;
      word_ = shifted;
      return true;
    }
    // Fewer than two bytes left ends the map, so a single trailing byte is never read.
    if (pos_ + 2 > len_) return false;
    word_ = uint16_t(map_[pos_] | map_[pos_ + 1] << 8);
    pos_ += 2;
  }
}

// Bytes 0 to 55 give dx 8 to 14 and dy 0 to 7; byte 10 gives dx 11, dy 1. Bytes 56 to 255 give dx
// -14 to 14 and dy 8 to 14; for 255, 199 % 29 = 25 gives dx 11 and 199 / 29 = 6 gives dy 14.
void MovieMotionA(uint8_t b, int* dx, int* dy) {
  if (b < 56) {
    *dx = 8 + b % 7;
    *dy = b / 7;
  } else {
    *dx = -14 + (b - 56) % 29;
    *dy = 8 + (b - 56) / 29;
  }
}

// Each nibble minus 8, so both values lie in -8 to 7; 0x3A gives dx 2, dy -5.
void MovieMotionB(uint8_t b, int* dx, int* dy) {
  *dx = (b & 15) - 8;
  *dy = (b >> 4) - 8;
}

namespace {

// Pixel types: how a colour is read from the stream, whether a colour pair picks the second
// layout (8 bits: the first colour above the second; 16 bits: the flag bit 15 of the first)
// and the colour as written where the layout's rule clears the flag.
struct Pixel8 {
  using T = uint8_t;
  static constexpr uint32_t kBytes = 1;
  static T Read(const uint8_t* p) { return p[0]; }
  static bool Alt(T a, T b) { return a > b; }
  static T Clear(T c) { return c; }
  static void Store(uint8_t* d, const T* px) { std::memcpy(d, px, 8); }
};
struct Pixel16 {
  using T = uint16_t;
  static constexpr uint32_t kBytes = 2;
  static T Read(const uint8_t* p) { return T(p[0] | p[1] << 8); }
  static bool Alt(T a, T) { return (a & 0x8000) != 0; }
  static T Clear(T c) { return T(c & 0x7FFF); }
  // Colours are little-endian in the stream and are written back little-endian byte by byte,
  // whatever the host's byte order.
  static void Store(uint8_t* d, const T* px) {
    for (int i = 0; i < 8; ++i) {
      d[2 * i] = uint8_t(px[i]);
      d[2 * i + 1] = uint8_t(px[i] >> 8);
    }
  }
};

// Pattern bits are numbered from the lowest bit of each byte: bit 10 is bit 2 of byte 1.
inline int Bit(const uint8_t* p, uint32_t i) { return (p[i >> 3] >> (i & 7)) & 1; }

// Paints an area of the block (ox, oy, aw x ah) with cells of cw x ch pixels in reading
// order: one pattern bit per cell picks between two colours.
template <class T>
void Cells2(T* blk, int ox, int oy, int aw, int ah, int cw, int ch, const uint8_t* pat, T c0,
            T c1) {
  // Cell k sits at column k % perLine and row k / perLine, and uses pattern bit k, so n bits are
  // read. Opcode 7's second layout puts 2x2 cells over the 8x8 block: perLine 4 and n 16, matching
  // its two pattern bytes.
  int perLine = aw / cw, n = perLine * (ah / ch);
  for (int k = 0; k < n; ++k) {
    T c = Bit(pat, uint32_t(k)) ? c1 : c0;
    int x0 = ox + (k % perLine) * cw, y0 = oy + (k / perLine) * ch;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) blk[(y0 + y) * 8 + x0 + x] = c;
  }
}

// The same with two pattern bits per cell picking among four colours.
template <class T>
void Cells4(T* blk, int ox, int oy, int aw, int ah, int cw, int ch, const uint8_t* pat,
            const T* c) {
  int perLine = aw / cw, n = perLine * (ah / ch);
  for (int k = 0; k < n; ++k) {
    // Cell k's colour index takes bit 2k as its low bit and bit 2k+1 as its high bit. 64 cells of
    // 1x1 use 128 bits, which is the 16 bytes of opcode 9's first form.
    uint32_t i = uint32_t(2 * k);
    T col = c[Bit(pat, i) | Bit(pat, i + 1) << 1];
    int x0 = ox + (k % perLine) * cw, y0 = oy + (k / perLine) * ch;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) blk[(y0 + y) * 8 + x0 + x] = col;
  }
}

// Quadrants of opcodes 8 and 10: top-left, bottom-left, top-right, bottom-right.
constexpr int kQuadX[4] = {0, 0, 4, 4};
constexpr int kQuadY[4] = {0, 4, 0, 4};

// Readers reach the stream position through a pointer into MovieBlockStreams, so each new Reader
// continues where earlier blocks stopped. Take compares n with the bytes left instead of adding it
// to the position, so a large n cannot wrap. This needs *pos <= len, which each successful Take
// keeps. A failed Take returns null and leaves the position unchanged.
struct Reader {
  const uint8_t* p;
  uint32_t len;
  uint32_t* pos;
  const uint8_t* Take(uint32_t n) {
    if (n > len - *pos) return nullptr;
    const uint8_t* r = p + *pos;
    *pos += n;
    return r;
  }
};

// Copies a block of `lines` lines from `src` (byte offset `from`) to the current buffer at
// `dst`, four bytes at a time, line by line from the top.
bool CopyBlock(const MovieFrameBuffers& b, const uint8_t* src, uint32_t dst, int64_t from,
               uint32_t lines, uint32_t width) {
  // last is one past the final source byte, counted from from. Eight 320-byte lines of an
  // 8-byte-wide block give 7*320+8 = 2248. Only the source is checked here; DecodeBlock has
  // already checked the destination.
  int64_t last = int64_t(lines - 1) * b.rowBytes + width;
  if (from < 0 || from + last > int64_t(b.size)) return false;
  for (uint32_t y = 0; y < lines; ++y) {
    const uint8_t* s = src + from + int64_t(y) * b.rowBytes;
    uint8_t* d = b.current + dst + uint64_t(y) * b.rowBytes;
    // width is 8 or 16, so whole 4-byte units cover each line. Each unit is read just before it is
    // written, so an overlapping copy inside the current buffer may read units this copy has
    // already rewritten.
    for (uint32_t u = 0; u < width; u += 4) {
      uint32_t t;
      std::memcpy(&t, s + u, 4);
      std::memcpy(d + u, &t, 4);
    }
  }
  return true;
}

// Paints one pattern, fill or raw block (opcodes 7 to 15) into blk; false when the stream
// runs out or the opcode is not one of the pixel type.
template <class Px>
bool PaintBlock(int op, Reader& in, typename Px::T* blk) {
  using T = typename Px::T;
  constexpr uint32_t B = Px::kBytes;
  // Reads n colours of B bytes each from the main stream; it fails without reading anything when
  // too few bytes remain.
  auto colours = [&](T* c, int n) {
    const uint8_t* p = in.Take(uint32_t(n) * B);
    if (!p) return false;
    for (int i = 0; i < n; ++i) c[i] = Px::Read(p + i * B);
    return true;
  };
  T c[4];
  switch (op) {
    // Two colours, then a pattern. The first layout reads 8 bytes with one bit per pixel. The
    // second reads 2 bytes with one bit per 2x2 cell and clears both colours.
    case 7: {
      if (!colours(c, 2)) return false;
      if (!Px::Alt(c[0], c[1])) {
        const uint8_t* pat = in.Take(8);
        if (!pat) return false;
        Cells2<T>(blk, 0, 0, 8, 8, 1, 1, pat, c[0], c[1]);
      } else {
        const uint8_t* pat = in.Take(2);
        if (!pat) return false;
        Cells2<T>(blk, 0, 0, 8, 8, 2, 2, pat, Px::Clear(c[0]), Px::Clear(c[1]));
      }
      return true;
    }
    // In the first layout each quadrant has its own colour pair and two pattern bytes; the first
    // pair is the one already read. In the second layout the stream runs pair, 4 pattern bytes,
    // pair, 4 pattern bytes. The second pair then picks 4x8 halves side by side or 8x4 halves one
    // above the other.
    case 8: {
      if (!colours(c, 2)) return false;
      if (!Px::Alt(c[0], c[1])) {
        for (int q = 0; q < 4; ++q) {
          if (q > 0 && !colours(c, 2)) return false;
          const uint8_t* pat = in.Take(2);
          if (!pat) return false;
          Cells2<T>(blk, kQuadX[q], kQuadY[q], 4, 4, 1, 1, pat, c[0], c[1]);
        }
        return true;
      }
      const uint8_t* pat1 = in.Take(4);
      if (!pat1 || !colours(c + 2, 2)) return false;
      const uint8_t* pat2 = in.Take(4);
      if (!pat2) return false;
      T a0 = Px::Clear(c[0]), a1 = Px::Clear(c[1]);
      if (!Px::Alt(c[2], c[3])) {
        Cells2<T>(blk, 0, 0, 4, 8, 1, 1, pat1, a0, a1);
        Cells2<T>(blk, 4, 0, 4, 8, 1, 1, pat2, c[2], c[3]);
      } else {
        Cells2<T>(blk, 0, 0, 8, 4, 1, 1, pat1, a0, a1);
        Cells2<T>(blk, 0, 4, 8, 4, 1, 1, pat2, Px::Clear(c[2]), Px::Clear(c[3]));
      }
      return true;
    }
    // Both flags are taken from the raw colours before clearing, giving form = 2a + b. Form 0 is
    // 1x1 cells (16 bytes), 1 is 2x2 cells (4 bytes), 2 is 2 wide by 1 tall (8 bytes) and 3 is 1
    // wide by 2 tall (8 bytes).
    case 9: {
      if (!colours(c, 4)) return false;
      bool a = Px::Alt(c[0], c[1]), b = Px::Alt(c[2], c[3]);
      // Only the first colour of each pair is cleared, because only it carries the 16-bit flag.
      if (a) c[0] = Px::Clear(c[0]);
      if (b) c[2] = Px::Clear(c[2]);
      static constexpr uint32_t kBytesOf[4] = {16, 4, 8, 8};
      static constexpr int kCellW[4] = {1, 2, 2, 1}, kCellH[4] = {1, 2, 1, 2};
      int form = (a ? 2 : 0) + (b ? 1 : 0);
      const uint8_t* pat = in.Take(kBytesOf[form]);
      if (!pat) return false;
      Cells4<T>(blk, 0, 0, 8, 8, kCellW[form], kCellH[form], pat, c);
      return true;
    }
    // In the first layout each quadrant has its own four colours and 4 pattern bytes for 16
    // two-bit cells; the first four colours are those already read. In the second layout the
    // stream is four colours, 8 pattern bytes, four more colours, then 8 pattern bytes. The second
    // set's first pair picks side-by-side 4x8 halves or stacked 8x4 halves.
    case 10: {
      if (!colours(c, 4)) return false;
      if (!Px::Alt(c[0], c[1])) {
        for (int q = 0; q < 4; ++q) {
          if (q > 0 && !colours(c, 4)) return false;
          const uint8_t* pat = in.Take(4);
          if (!pat) return false;
          Cells4<T>(blk, kQuadX[q], kQuadY[q], 4, 4, 1, 1, pat, c);
        }
        return true;
      }
      c[0] = Px::Clear(c[0]);
      T d[4];
      const uint8_t* pat1 = in.Take(8);
      if (!pat1 || !colours(d, 4)) return false;
      const uint8_t* pat2 = in.Take(8);
      if (!pat2) return false;
      if (!Px::Alt(d[0], d[1])) {
        Cells4<T>(blk, 0, 0, 4, 8, 1, 1, pat1, c);
        Cells4<T>(blk, 4, 0, 4, 8, 1, 1, pat2, d);
      } else {
        d[0] = Px::Clear(d[0]);
        Cells4<T>(blk, 0, 0, 8, 4, 1, 1, pat1, c);
        Cells4<T>(blk, 0, 4, 8, 4, 1, 1, pat2, d);
      }
      return true;
    }
    case 11: {
      const uint8_t* p = in.Take(64 * B);
      if (!p) return false;
      for (int i = 0; i < 64; ++i) blk[i] = Px::Read(p + i * B);
      return true;
    }
    // Each of the 16 colours fills a 2x2 cell in reading order. Colour 5 gets x0 2 and y0 2, so it
    // covers pixels (2,2), (3,2), (2,3) and (3,3).
    case 12: {
      const uint8_t* p = in.Take(16 * B);
      if (!p) return false;
      for (int k = 0; k < 16; ++k) {
        T col = Px::Read(p + k * B);
        int x0 = 2 * (k % 4), y0 = 2 * (k / 4);
        blk[y0 * 8 + x0] = blk[y0 * 8 + x0 + 1] = blk[y0 * 8 + 8 + x0] = blk[y0 * 8 + 9 + x0] = col;
      }
      return true;
    }
    case 13: {
      if (!colours(c, 4)) return false;
      // Quadrants here go c[0] top-left, c[1] top-right, c[2] bottom-left, c[3] bottom-right,
      // which is not the kQuadX/kQuadY order.
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) blk[y * 8 + x] = c[(y / 4) * 2 + x / 4];
      return true;
    }
    case 14: {
      if (!colours(c, 1)) return false;
      for (int i = 0; i < 64; ++i) blk[i] = c[0];
      return true;
    }
    // Only 8-bit blocks take this opcode. Its two colours form a checkerboard with c[0] where x +
    // y is even.
    case 15: {
      if (B != 1 || !colours(c, 2)) return false;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) blk[y * 8 + x] = c[(y + x) & 1];
      return true;
    }
    default: return false;
  }
}

template <class Px>
bool DecodeBlock(MovieBlockKind kind, const MovieFrameBuffers& b, uint32_t dst, int op,
                 MovieBlockStreams* s) {
  // Bytes per block line: 8 for 8-bit and half blocks, 16 for 16-bit blocks.
  constexpr uint32_t width = 8 * Px::kBytes;
  bool half = kind == MovieBlockKind::kHalf;
  uint32_t lines = half ? 4 : 8;
  // The destination is checked before any stream byte is taken. A refused block therefore consumes
  // nothing, and every store below stays inside the current buffer.
  if (uint64_t(dst) + uint64_t(lines - 1) * b.rowBytes + width > b.size) return false;
  Reader main{s->main, s->mainLen, &s->mainPos};
  Reader second{s->second, s->secondLen, &s->secondPos};
  int dx = 0, dy = 0;
  const uint8_t* src = b.current;
  switch (op) {
    // Opcode 0 copies the same position from the other buffer; opcode 1 leaves the block as it
    // stands.
    case 0:
      return CopyBlock(b, b.other, dst, dst, lines, width);
    case 1: return true;
    case 2:
    case 3:
    case 4: {
      // 16-bit frames read the one-byte motion code from the second stream, 8-bit frames from the
      // main one. Opcodes 2 and 3 copy from the current buffer, opcode 3 with the vector negated.
      const uint8_t* p = (Px::kBytes == 2 ? second : main).Take(1);
      if (!p) return false;
      if (op == 4) {
        MovieMotionB(*p, &dx, &dy);
        src = b.other;
      } else {
        MovieMotionA(*p, &dx, &dy);
        if (op == 3) dx = -dx, dy = -dy;
      }
      break;
    }
    case 5:
    case 6: {
      // Opcode 5 copies from the other buffer and opcode 6 (16-bit only) from the current one.
      // Both use a signed byte pair dx, dy read from the main stream.
      if (op == 6 && Px::kBytes == 1) return false;
      const uint8_t* p = main.Take(2);
      if (!p) return false;
      dx = int8_t(p[0]);
      dy = int8_t(p[1]);
      if (op == 5) src = b.other;
      break;
    }
    default: {
      typename Px::T blk[64];
      if (!PaintBlock<Px>(op, main, blk)) return false;
      uint8_t* d = b.current + dst;
      if (!half) {
        for (int y = 0; y < 8; ++y) Px::Store(d + uint64_t(y) * b.rowBytes, blk + 8 * y);
      } else if (op == 15) {
        // Line r of the four starts with the first colour when r is even.
        for (int y = 0; y < 4; ++y) Px::Store(d + uint64_t(y) * b.rowBytes, blk + 8 * y);
      } else {
        for (int y = 0; y < 4; ++y) Px::Store(d + uint64_t(y) * b.rowBytes, blk + 16 * y);
      }
      return true;
    }
  }
  if (half) dy /= 2;  // halved toward zero
  // dx counts pixels and dy counts lines. At dst 1000 with 320-byte lines, dy -3 and 16-bit dx 5
  // give 1000 - 960 + 10 = 50; in a half frame, dy -3 is first halved to -1.
  int64_t from = int64_t(dst) + int64_t(dy) * b.rowBytes + int64_t(dx) * Px::kBytes;
  return CopyBlock(b, src, dst, from, lines, width);
}

MovieFrameBuffers Buffers() {
  const MovieVideoState& v = MovieVideo;
  return {v.Current, v.Other, v.BufferSize, v.RowBytes};
}

// A FieldCount of 0 counts as one field.
uint32_t Fields() { return MovieVideo.FieldCount ? MovieVideo.FieldCount : 1; }

bool BlockFrame(MovieBlockKind kind, MovieBytes map, MovieBytes data, uint32_t left,
                uint32_t top, uint32_t width, uint32_t height) {
  MovieVideoState& v = MovieVideo;
  bool half = kind == MovieBlockKind::kHalf;
  uint32_t bpp = kind == MovieBlockKind::k16 ? 2 : 1;
  uint64_t fields = Fields();
  uint64_t rowStep = (half ? 4 : 8) * fields;  // lines from one block row to the next
  uint64_t startLine = top * rowStep;
  // The region fields are written before any check, so an empty or refused frame still reports its
  // area, in bytes across and lines down.
  v.RegionLeft = uint32_t(uint64_t(left) * 8 * bpp);
  v.RegionWidth = uint32_t(uint64_t(width) * 8 * bpp);
  v.RegionTop = uint32_t(startLine);
  v.RegionLines = uint32_t(height * rowStep);
  // Fewer than two columns make no block pairs, so such a frame decodes nothing and is accepted.
  if (height == 0 || width < 2) return true;
  if (!v.Current || !v.Other) return false;
  // One past the last line touched by the bottom block row. Top 2, height 3, full 8-bit blocks and
  // one field give 16 + 16 + 8 = 40.
  uint64_t lastLine = startLine + (height - 1) * rowStep + (half ? 4 : 8);
  if ((uint64_t(left) + width) * 8 * bpp > v.RowBytes || lastLine > v.BufferLines) return false;
  MovieBlockStreams s{data.data, data.len, 0, nullptr, 0, 0};
  // A 16-bit frame starts with a little-endian offset of the second stream, counted from the start
  // of the data. The main stream begins after those two bytes.
  if (kind == MovieBlockKind::k16) {
    if (data.len < 2) return false;
    uint32_t off = uint32_t(data.data[0] | data.data[1] << 8);
    if (off > data.len) return false;
    s = {data.data + 2, data.len - 2, 0, data.data + off, data.len - off, 0};
  }
  MovieFrameBuffers b = Buffers();
  auto decode = kind == MovieBlockKind::k16 ? DecodeBlock<Pixel16> : DecodeBlock<Pixel8>;
  // Each map byte codes two neighbouring blocks, the low nibble the left one and the high nibble
  // the right. skip is declared outside the row loop, so a skip run carries on into the next block
  // row.
  uint32_t pairs = width / 2, mapPos = 0, skip = 0;
  for (uint32_t r = 0; r < height; ++r) {
    uint64_t line = startLine + r * rowStep;
    for (uint32_t p = 0; p < pairs; ++p) {
      if (skip > 0) {
        --skip;
        continue;
      }
      if (mapPos >= map.len) return false;
      uint8_t m = map.data[mapPos++];
      int lo = m & 15, hi = m >> 4;
      if (kind != MovieBlockKind::k16) {
        // In 8-bit and half frames, a low nibble of 6 leaves this pair and the next hi + 1 pairs
        // untouched; 0x26 skips four pairs, eight blocks.
        if (lo == 6) {
          skip = uint32_t(hi) + 1;
          continue;
        }
        if (hi == 6) return false;
      }
      uint32_t dst = uint32_t(line * v.RowBytes + (uint64_t(left) + 2 * p) * 8 * bpp);
      // The left block is decoded first. A refused left block ends the frame before the right one
      // is read.
      if (!decode(kind, b, dst, lo, &s) || !decode(kind, b, dst + 8 * bpp, hi, &s)) return false;
    }
  }
  return true;
}

// The offset codings: `changes` is the change map of opcode 16 (null for opcode 6, where
// every block is coded).
bool OffsetFrame(const MovieBytes* changes, MovieBytes entries, MovieBytes raw, uint32_t left,
                 uint32_t top, uint32_t width, uint32_t height) {
  MovieVideoState& v = MovieVideo;
  uint32_t bpp = v.HiColour ? 2 : 1;
  uint64_t fields = Fields();
  v.RegionLeft = uint32_t(uint64_t(left) * 8 * bpp);
  v.RegionWidth = uint32_t(uint64_t(width) * 8 * bpp);
  // A block row spans 8 lines times the field count.
  v.RegionTop = uint32_t(uint64_t(top) * 8 * fields);
  v.RegionLines = uint32_t(uint64_t(height) * 8 * fields);
  if (width == 0 || height == 0) return true;
  if (width > 255 || height > 255 || !v.Current || !v.Other) return false;
  if ((uint64_t(left) + width) * 8 * bpp > v.RowBytes ||
      (uint64_t(top) + height) * 8 * fields > v.BufferLines)
    return false;
  MovieFrameBuffers b = Buffers();
  uint32_t blockWidth = 8 * bpp;
  // A block's eight lines lie fields lines apart, and field f starts f lines down. With two
  // fields, field 0 fills the even lines and field 1 the odd ones.
  uint64_t lineStep = fields * v.RowBytes;
  // Pass 0 writes only raw blocks and pass 1 only copies, so every copy sees all of this frame's
  // raw blocks, whatever their order. Each pass rereads the change map and entries from the start,
  // so both passes visit the same blocks.
  for (int pass = 0; pass < 2; ++pass) {
    ChangeMapReader bits(changes ? changes->data : nullptr, changes ? changes->len : 0);
    uint32_t entryPos = 0, rawPos = 0;
    // Entries are taken in field, row, column order: one per block, or one per changed block when
    // a change map is given.
    for (uint32_t f = 0; f < fields; ++f)
      for (uint32_t r = 0; r < height; ++r)
        for (uint32_t c = 0; c < width; ++c) {
          if (changes) {
            int bit;
            if (!bits.Next(&bit)) return false;
            if (!bit) continue;
          }
          if (entryPos + 2 > entries.len) return false;
          uint32_t e = uint32_t(entries.data[entryPos] | entries.data[entryPos + 1] << 8);
          entryPos += 2;
          uint64_t line = (uint64_t(top) + r) * 8 * fields + f;
          uint64_t dst = line * v.RowBytes + (uint64_t(left) + c) * blockWidth;
          if (e == 0) {
            if (pass == 1) continue;
            // Comparing with the bytes left keeps the test from wrapping. Raw bytes are consumed
            // only in pass 0.
            if (blockWidth * 8 > raw.len - rawPos) return false;
            for (uint32_t y = 0; y < 8; ++y)
              std::memcpy(b.current + dst + y * lineStep, raw.data + rawPos + y * blockWidth,
                          blockWidth);
            rawPos += blockWidth * 8;
            continue;
          }
          if (pass == 0) continue;
          // Entries below 0x8000 copy from the current buffer at a pixel offset of e - 0x4000; the
          // rest copy from the other buffer at e - 0xC000. Both offsets lie in -16384 to 16383.
          // 0x4010 is 16 pixels on in the current buffer, and 0xC000 is the same position in the
          // other buffer.
          bool current = e < 0x8000;
          int64_t offset = int64_t(e) - (current ? 0x4000 : 0xC000);
          int64_t from = int64_t(dst) + offset * bpp;
          // last spans the source block's 8 interleaved lines. The destination already lies inside
          // the region checked above.
          int64_t last = 7 * int64_t(lineStep) + blockWidth;
          if (from < 0 || from + last > int64_t(b.size)) return false;
          const uint8_t* src = current ? b.current : b.other;
          for (uint32_t y = 0; y < 8; ++y) {
            const uint8_t* s = src + from + int64_t(y * lineStep);
            uint8_t* d = b.current + dst + y * lineStep;
            for (uint32_t u = 0; u < blockWidth; u += 4) {
              uint32_t t;
              std::memcpy(&t, s + u, 4);
              std::memcpy(d + u, &t, 4);
            }
          }
        }
  }
  return true;
}

}  // namespace

bool DecodeMovieBlock(MovieBlockKind kind, const MovieFrameBuffers& b, uint32_t dst, int op,
                      MovieBlockStreams* s) {
  // Only the low four bits of op are used.
  if (kind == MovieBlockKind::k16) return DecodeBlock<Pixel16>(kind, b, dst, op & 15, s);
  return DecodeBlock<Pixel8>(kind, b, dst, op & 15, s);
}

bool DecodeBlockFrame(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                      uint32_t width, uint32_t height) {
  return BlockFrame(MovieBlockKind::k8, opcodeMap, data, left, top, width, height);
}

bool DecodeBlockFrameHalf(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                          uint32_t width, uint32_t height) {
  return BlockFrame(MovieBlockKind::kHalf, opcodeMap, data, left, top, width, height);
}

bool DecodeBlockFrame16(MovieBytes opcodeMap, MovieBytes data, uint32_t left, uint32_t top,
                        uint32_t width, uint32_t height) {
  return BlockFrame(MovieBlockKind::k16, opcodeMap, data, left, top, width, height);
}

bool DecodeOffsetFrame(MovieBytes data, uint32_t left, uint32_t top, uint32_t width,
                       uint32_t height) {
  // Entries take two bytes per block per field, and the raw blocks follow them. One field of 40 by
  // 25 blocks gives 2000 bytes of entries.
  uint64_t n = uint64_t(Fields()) * width * height * 2;
  if (width > 255 || height > 255 || n > data.len) {
    // Sets the region, and refuses the frame when it codes anything.
    return OffsetFrame(nullptr, {nullptr, 0}, {nullptr, 0}, left, top, width, height);
  }
  MovieBytes raw{data.data + n, uint32_t(data.len - n)};
  return OffsetFrame(nullptr, {data.data, uint32_t(n)}, raw, left, top, width, height);
}

bool DecodeChangedOffsetFrame(MovieBytes changeMap, MovieBytes offsets, MovieBytes data,
                              uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  // Here entries and raw blocks come in separate streams, and only blocks whose change bit is 1
  // take an entry.
  return OffsetFrame(&changeMap, offsets, data, left, top, width, height);
}
