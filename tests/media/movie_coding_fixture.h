// Shared pieces of the movie encoder tests: synthetic frames, the player's decoders run on
// buffers of the test's own, and a frame builder that paints blocks of a named coding with
// random parameters (through the decoder), for the encoder's forced mode to code again.
#pragma once
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "media/movie_decoders.h"
#include "media/movie_video.h"
#include "tests/media/movie_fixture.h"
#include "tools/writers/movie_encoder.h"
#include "tools/writers/movie_writer.h"

// Frames of a picture of cols x rows blocks: a gradient drifting each frame, flat areas,
// a shape that moves, a patch of noise and a part that stays.
inline std::vector<std::vector<uint8_t>> SyntheticFrames(uint32_t cols, uint32_t rows,
                                                         uint32_t fields, bool sixteen, int n,
                                                         uint32_t seed) {
  std::mt19937 rng(seed);
  uint32_t bpp = sixteen ? 2 : 1, w = cols * 8, h = rows * 8 * fields;
  std::vector<std::vector<uint8_t>> frames;
  for (int f = 0; f < n; ++f) {
    std::vector<uint8_t> px(size_t(w) * h * bpp);
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        uint32_t c;
        int sx = int(x) - (10 + 3 * f), sy = int(y) - (6 + 2 * f);
        if (sx >= 0 && sx < 12 && sy >= 0 && sy < 12) {
          c = (sx / 3 + sy / 4) % 2 ? 200 : 17;  // the moving shape
        } else if (x >= w - 24 && y < 16) {
          c = rng() % 256;  // noise
        } else if (x < 16 && y >= h - 16) {
          c = 90;  // flat
        } else if (y < h / 2 || f % 2 == 0) {
          c = (x / 3 + y / 5 + uint32_t(f)) % 160;  // the drifting gradient
        } else {
          c = (x / 8 + y / 8) % 5 + 160;  // flat steps, the same every frame
        }
        size_t at = (size_t(y) * w + x) * bpp;
        if (sixteen) {
          uint32_t c15 = (c * 131 + (c >> 2) * 7) & 0x7FFF;
          px[at] = uint8_t(c15);
          px[at + 1] = uint8_t(c15 >> 8);
        } else {
          px[at] = uint8_t(c);
        }
      }
    frames.push_back(px);
  }
  return frames;
}

// The player's decoders on buffers of the test: they start at zero, as the player's do.
class DecoderBuffers {
 public:
  DecoderBuffers(uint32_t cols, uint32_t rows, uint32_t fields, bool sixteen)
      : fields_(fields), sixteen_(sixteen), rowBytes_(cols * 8 * (sixteen ? 2 : 1)),
        lines_(rows * 8 * fields), cur_(size_t(rowBytes_) * lines_), oth_(cur_.size()) {}
  void Bind() {
    MovieVideo.FieldCount = uint8_t(fields_);
    MovieVideo.HiColour = sixteen_;
    MovieVideo.RowBytes = rowBytes_;
    MovieVideo.BufferLines = lines_;
    MovieVideo.BufferSize = uint32_t(cur_.size());
    MovieVideo.Current = cur_.data();
    MovieVideo.Other = oth_.data();
    BuildMovieRowTable();
  }
  bool Blocks(const MovieBlockFrameCode& c, MovieRegion r, bool swap) {
    Bind();
    if (swap) std::swap(cur_, oth_), Bind();
    MovieBytes map{c.map.data(), uint32_t(c.map.size())}, data{c.data.data(), uint32_t(c.data.size())};
    return sixteen_ ? DecodeBlockFrame16(map, data, r.left, r.top, r.width, r.height)
                    : DecodeBlockFrame(map, data, r.left, r.top, r.width, r.height);
  }
  bool Offsets(const std::vector<uint8_t>& d, MovieRegion r, bool swap) {
    Bind();
    if (swap) std::swap(cur_, oth_), Bind();
    return DecodeOffsetFrame({d.data(), uint32_t(d.size())}, r.left, r.top, r.width, r.height);
  }
  bool Changed(const MovieChangedOffsetCode& c, MovieRegion r, bool swap) {
    Bind();
    if (swap) std::swap(cur_, oth_), Bind();
    return DecodeChangedOffsetFrame({c.changeMap.data(), uint32_t(c.changeMap.size())},
                                    {c.entries.data(), uint32_t(c.entries.size())},
                                    {c.raw.data(), uint32_t(c.raw.size())}, r.left, r.top,
                                    r.width, r.height);
  }
  const std::vector<uint8_t>& Current() const { return cur_; }

 private:
  uint32_t fields_;
  bool sixteen_;
  uint32_t rowBytes_, lines_;
  std::vector<uint8_t> cur_, oth_;
};

// Every block coding: (opcode, form), 8-bit and 16-bit.
inline std::vector<MovieBlockChoice> AllCodings(bool sixteen) {
  std::vector<MovieBlockChoice> all;
  auto add = [&](int op, int forms) {
    for (int f = 0; f < forms; ++f) all.push_back({op, f, -1, 0});
  };
  add(0, 1);
  add(1, 1);
  add(2, 2);
  add(3, 2);
  add(4, 1);
  add(5, 1);
  if (sixteen) add(6, 1);
  add(7, 2);
  add(8, 3);
  add(9, 4);
  add(10, 3);
  add(11, 1);
  add(12, 1);
  add(13, 1);
  add(14, 1);
  if (!sixteen) add(15, 1);
  return all;
}

// Paints the blocks of a frame coded as `script` names, with random parameters, through the
// decoder, starting from the encoder's buffers as the frame will find them. A motion block
// takes a random vector whose source lies in its buffer; one with none becomes a fill.
class FrameBuilder {
 public:
  FrameBuilder(bool sixteen, uint32_t seed) : sixteen_(sixteen), rng_(seed) {}

  std::vector<uint8_t> Build(const MovieVideoEncoder& enc, MovieRegion r, bool swap,
                             std::vector<MovieBlockChoice>& script) {
    std::vector<uint8_t> img = swap ? enc.Other() : enc.Current();
    std::vector<uint8_t> other = swap ? enc.Current() : enc.Other();
    uint32_t bpp = sixteen_ ? 2 : 1, rowBytes = enc.RowBytes();
    MovieFrameBuffers b{img.data(), other.data(), uint32_t(img.size()), rowBytes};
    size_t k = 0;
    for (uint32_t row = 0; row < r.height; ++row)
      for (uint32_t c = 0; c < uint32_t(r.width / 2) * 2; ++c) {
        MovieBlockChoice& ch = script[k++];
        uint32_t dst = (uint32_t(r.top) + row) * 8 * rowBytes + (r.left + c) * 8 * bpp;
        std::vector<uint8_t> main, second;
        if (!Params(ch, b, dst, &main, &second)) {
          ch = {14, 0, -1, 0};
          main.assign(bpp, uint8_t(rng_() & 0x7F));
          second.clear();
        }
        MovieBlockStreams s{main.data(), uint32_t(main.size()), 0, second.data(),
                            uint32_t(second.size()), 0};
        EXPECT_TRUE(DecodeMovieBlock(sixteen_ ? MovieBlockKind::k16 : MovieBlockKind::k8, b, dst,
                                     ch.op, &s))
            << "op " << ch.op << " form " << ch.form;
      }
    return img;
  }

 private:
  uint16_t Colour(bool flag = false) {
    uint16_t c = sixteen_ ? uint16_t(rng_() & 0x7FFF) : uint16_t(rng_() & 0xFF);
    return flag ? uint16_t(c | 0x8000) : c;
  }
  void Put(std::vector<uint8_t>* v, uint16_t c) {
    v->push_back(uint8_t(c));
    if (sixteen_) v->push_back(uint8_t(c >> 8));
  }
  // A pair of colours meeting the order the layout asks for (gt: the alternative layout).
  void Pair(std::vector<uint8_t>* v, bool gt, bool any = false) {
    uint16_t a = Colour(), b2 = Colour();
    if (sixteen_) {
      Put(v, gt && !any ? uint16_t(a | 0x8000) : a);
      Put(v, b2);
      return;
    }
    while (b2 == a) b2 = Colour();
    if (!any && (gt != (a > b2))) std::swap(a, b2);
    Put(v, a);
    Put(v, b2);
  }
  void Bytes(std::vector<uint8_t>* v, int n) {
    for (int i = 0; i < n; ++i) v->push_back(uint8_t(rng_()));
  }
  bool Params(MovieBlockChoice& ch, const MovieFrameBuffers& b, uint32_t dst,
              std::vector<uint8_t>* m, std::vector<uint8_t>* s) {
    uint32_t bpp = sixteen_ ? 2 : 1;
    auto fits = [&](int dx, int dy) {
      int64_t from = int64_t(dst) + int64_t(dy) * b.rowBytes + int64_t(dx) * bpp;
      return from >= 0 && from + 7 * int64_t(b.rowBytes) + 8 * bpp <= int64_t(b.size);
    };
    switch (ch.op) {
      case 0:
      case 1: return true;
      case 2:
      case 3:
      case 4:
        for (int t = 0; t < 400; ++t) {
          int v = int(rng_() % 256), dx, dy;
          if (ch.op == 4) {
            MovieMotionB(uint8_t(v), &dx, &dy);
          } else {
            if ((v < 56 ? 0 : 1) != ch.form) continue;
            MovieMotionA(uint8_t(v), &dx, &dy);
            if (ch.op == 3) dx = -dx, dy = -dy;
          }
          if (!fits(dx, dy)) continue;
          ch.arg = v;
          (sixteen_ ? s : m)->push_back(uint8_t(v));
          return true;
        }
        return false;
      case 5:
      case 6:
        for (int t = 0; t < 400; ++t) {
          int dx = int(rng_() % 33) - 16, dy = int(rng_() % 33) - 16;
          if (ch.op == 6 && std::abs(dy) < 8 && std::abs(dx) < 8) continue;  // no self-overlap
          if (!fits(dx, dy)) continue;
          ch.arg = dx;
          ch.arg2 = dy;
          m->push_back(uint8_t(int8_t(dx)));
          m->push_back(uint8_t(int8_t(dy)));
          return true;
        }
        return false;
      case 7:
        Pair(m, ch.form == 1);
        Bytes(m, ch.form == 0 ? 8 : 2);
        return true;
      case 8:
        if (ch.form == 0) {
          for (int q = 0; q < 4; ++q) {
            Pair(m, false, q > 0);
            Bytes(m, 2);
          }
        } else {
          Pair(m, true);
          Bytes(m, 4);
          Pair(m, ch.form == 2);
          Bytes(m, 4);
        }
        return true;
      case 9: {
        static const int kBytes[4] = {16, 4, 8, 8};
        Pair(m, ch.form & 2);
        Pair(m, ch.form & 1);
        Bytes(m, kBytes[ch.form]);
        return true;
      }
      case 10:
        if (ch.form == 0) {
          for (int q = 0; q < 4; ++q) {
            Pair(m, false, q > 0);
            Pair(m, false, true);
            Bytes(m, 4);
          }
        } else {
          Pair(m, true);
          Pair(m, false, true);
          Bytes(m, 8);
          Pair(m, ch.form == 2);
          Pair(m, false, true);
          Bytes(m, 8);
        }
        return true;
      case 11:
      case 12:
      case 13:
      case 14:
      case 15: {
        int n = ch.op == 11 ? 64 : ch.op == 12 ? 16 : ch.op == 13 ? 4 : ch.op == 14 ? 1 : 0;
        for (int i = 0; i < n; ++i) Put(m, Colour());
        if (ch.op == 15) Pair(m, false, true);
        return true;
      }
      default: return false;
    }
  }

  bool sixteen_;
  std::mt19937 rng_;
};

// Codes a frame painted by the builder for `script` in forced mode and writes it with a show
// record that loads the palette; `frames` gets the frame.
// What a coverage movie's frames hold, as its maker coded them: the block codings (opcode,
// form) of its block frames, whether an 8-bit opcode map holds a skip run, and its offset
// entries by frame (0 offset, 1 changed-offset) and kind (0 raw, 1 from the current buffer,
// 2 from the other).
struct MovieCodings {
  std::set<std::pair<int, int>> blocks;
  bool skipRuns = false;
  uint32_t offsetEntries[2][3] = {};
  void AddEntries(int changed, const uint8_t* entries, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      uint32_t e = uint32_t(entries[2 * i] | entries[2 * i + 1] << 8);
      ++offsetEntries[changed][e == 0 ? 0 : e < 0x8000 ? 1 : 2];
    }
  }
};

inline void AddForcedFrame(MovieVideoEncoder& enc, FrameBuilder& fb, MovieWriter& w,
                           MovieRegion r, bool swap, std::vector<MovieBlockChoice> script,
                           std::vector<std::vector<uint8_t>>* frames, MovieCodings* codings,
                           bool sixteen) {
  std::vector<uint8_t> frame = fb.Build(enc, r, swap, script);
  MovieBlockFrameCode code;
  std::string error;
  EXPECT_TRUE(enc.BlocksForced(frame, r, swap, script, &code, &error)) << error;
  if (codings) {
    for (const MovieBlockChoice& c : script) codings->blocks.insert({c.op, c.form});
    // In an 8-bit map a low half of 6 is a skip run (no 8-bit block has opcode 6).
    for (uint8_t m : code.map)
      if (!sixteen && (m & 15) == 6) codings->skipRuns = true;
  }
  EXPECT_TRUE(enc.Current() == frame) << "frame " << frames->size();
  frames->push_back(frame);
  w.BeginChunk();
  WriteMovieBlockFrame(w, r, swap, code);
  w.ShowFrame(0, 256);
  w.EndOfChunk();
}

// "cov8": every 8-bit block opcode and layout, skip runs (one across a row's end), an odd
// region width, a region away from (0, 0), frames with and without the swap bit.
inline std::vector<uint8_t> Cov8Movie(std::vector<std::vector<uint8_t>>* frames,
                                      MovieCodings* codings = nullptr) {
  const uint16_t cols = 16, rows = 8;
  MovieVideoEncoder enc(cols, rows);
  FrameBuilder fb(false, 8);
  MovieWriter w;
  BeginTestMovie(w, cols, rows);
  struct Plan {
    MovieRegion r;
    bool swap;
  } plans[] = {{{0, 0, cols, rows}, false}, {{0, 0, cols, rows}, true}, {{3, 2, 7, 4}, true},
               {{0, 0, cols, rows}, false}, {{1, 1, 14, 6}, true}, {{0, 0, cols, rows}, true}};
  std::vector<MovieBlockChoice> all = AllCodings(false);
  size_t turn = 0;
  for (size_t p = 0; p < std::size(plans); ++p) {
    const Plan& plan = plans[p];
    size_t n = size_t(plan.r.width / 2) * 2 * plan.r.height;
    std::vector<MovieBlockChoice> script;
    for (size_t k = 0; k < n; ++k) script.push_back(all[(turn++ * 7) % all.size()]);
    if (p == 3)  // a skip run over the end of the first block row
      for (size_t k = 10; k < 22; ++k) script[k] = {1, 0, -1, 0};
    AddForcedFrame(enc, fb, w, plan.r, plan.swap, script, frames, codings, false);
  }
  EndTestMovie(w);
  return w.Bytes();
}


// "covoff": offset and changed-offset frames with two fields, every entry kind and change
// maps with zero words, 8-bit on mode 101h or 16-bit on mode 110h; `frames` gets the frames
// shown through the show hook (the offset frames: the changed-block display does not use it).
inline std::vector<uint8_t> CovOffMovie(std::vector<std::vector<uint8_t>>* frames,
                                        bool sixteen = false, MovieCodings* codings = nullptr) {
  const uint16_t cols = 12, rows = 6;
  MovieWriter w;
  w.BeginChunk();
  w.ScreenMode(sixteen ? 0x110 : 0x101);
  w.Timer(8380, 8);
  w.VideoBuffers(cols, rows, 2, sixteen ? 1 : 0);
  w.Palette(0, TestPalette());
  w.EndOfChunk();
  MovieVideoEncoder enc(cols, rows, 2, sixteen);
  enc.SetZeroWords(true);
  auto source = SyntheticFrames(cols, rows, 2, sixteen, 6, 3);
  MovieRegion all{0, 0, cols, rows};
  for (size_t f = 0; f < source.size(); ++f) {
    w.BeginChunk();
    if (f % 2 == 0) {
      std::vector<uint8_t> data = enc.Offsets(source[f], all, f % 4 == 2);
      // The frame's data starts with an entry for each block of each field.
      if (codings) codings->AddEntries(0, data.data(), size_t(2) * cols * rows);
      WriteMovieOffsetFrame(w, all, f % 4 == 2, data);
      frames->push_back(enc.Current());
    } else {
      MovieChangedOffsetCode code = enc.ChangedOffsets(source[f], all, false);
      if (codings) codings->AddEntries(1, code.entries.data(), code.entries.size() / 2);
      WriteMovieChangedOffsetFrame(w, all, false, code);
    }
    w.ShowFrame(0, 256);
    w.EndOfChunk();
    EXPECT_TRUE(enc.Current() == source[f]) << f;
  }
  EndTestMovie(w);
  return w.Bytes();
}

// "cov16": every 16-bit block opcode in every flag form, with the secondary stream, on mode
// 110h.
inline std::vector<uint8_t> Cov16Movie(std::vector<std::vector<uint8_t>>* frames,
                                       MovieCodings* codings = nullptr) {
  const uint16_t cols = 16, rows = 8;
  MovieVideoEncoder enc(cols, rows, 1, true);
  FrameBuilder fb(true, 16);
  MovieWriter w;
  w.BeginChunk();
  w.ScreenMode(0x110);
  w.Timer(8380, 8);
  w.VideoBuffers(cols, rows, 1, 1);
  w.EndOfChunk();
  struct Plan {
    MovieRegion r;
    bool swap;
  } plans[] = {{{0, 0, cols, rows}, false}, {{0, 0, cols, rows}, true}, {{2, 1, 11, 5}, true},
               {{0, 0, cols, rows}, true}};
  std::vector<MovieBlockChoice> all = AllCodings(true);
  size_t turn = 0;
  for (const Plan& plan : plans) {
    size_t n = size_t(plan.r.width / 2) * 2 * plan.r.height;
    std::vector<MovieBlockChoice> script;
    for (size_t k = 0; k < n; ++k) script.push_back(all[(turn++ * 7) % all.size()]);
    AddForcedFrame(enc, fb, w, plan.r, plan.swap, script, frames, codings, true);
  }
  EndTestMovie(w);
  return w.Bytes();
}
