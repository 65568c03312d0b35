// The movies step, loose files of the game directory (the player opens them itself):
// - the test card "testcard.mve", which movietool plays and the window test shows: a 640 x 480
//   8-bit movie for mode 101h at about 15 frames a second, six seconds long, whose picture
//   area takes palette changes in steps of colour, palette gradients and black-outs, and whose
//   sound is a compressed stereo tone that sweeps from the left side to the right and back;
// - the four movies the game plays: the logo "jxlogo.mve" (shapes orbiting over moving
//   gradients, 5 seconds) and the introductions "introeng.mve", "introfre.mve" and
//   "introger.mve" (a ship crossing a sea at sunrise under the game's name and a line in the
//   movie's language, 8 seconds). They are 320 x 240 pictures centred on mode 101h at 15
//   frames a second with compressed stereo sound at 22050 Hz, coded by the movie encoder as
//   block-opcode frames with an offset frame and a changed-offset frame in every ten.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/gen/context.h"
#include "tools/writers/movie_encoder.h"
#include "tools/writers/movie_writer.h"

namespace {
constexpr uint16_t kColumns = 80, kRows = 60;
constexpr int kFrames = 90;
constexpr int kLead = 4;             // audio pieces queued before the first frame
constexpr size_t kPairsPerFrame = 1478;  // 22050 / (1193182 / 80000) stereo frames
constexpr double kPi = 3.14159265358979323846;

std::vector<int16_t> Piece(int n) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < kPairsPerFrame; ++i) {
    double t = double(size_t(n) * kPairsPerFrame + i) / 22050.0;
    double pan = 0.5 + 0.5 * std::sin(2 * kPi * t / 3.0);  // 0 left .. 1 right
    double hz = 330.0 + 110.0 * std::floor(t * 2) / 2;
    double v = 6000.0 * std::sin(2 * kPi * hz * t);
    s.push_back(int16_t(v * (1 - pan)));
    s.push_back(int16_t(v * pan));
  }
  return s;
}

// Entry 0 of the palette, which the whole picture shows, for frame f: steps through red,
// green and blue ramps, with a black-out every 15th frame.
std::vector<uint8_t> Colour(int f) {
  if (f % 15 == 14) return {0, 0, 0};
  int level = 16 + (f % 15) * 3;
  switch ((f / 15) % 3) {
    case 0: return {uint8_t(level), 8, 8};
    case 1: return {8, uint8_t(level), 8};
    default: return {8, 8, uint8_t(level)};
  }
}

bool GenerateTestCard(GenContext& ctx) {
  MovieWriter w;
  w.BeginChunk();
  w.ScreenMode(0x101);
  w.Timer(8380, 8);
  w.AudioBuffers(true, true, true, 22050, uint32_t(kPairsPerFrame * 4 * (kLead + 2)));
  w.VideoBuffers(kColumns, kRows);
  const uint8_t gradient[6] = {16, 8, 8, 80, 8, 8};
  w.Gradient(gradient);
  w.EndOfChunk();
  auto audio = [&](int n) {
    std::vector<int16_t> s = Piece(n);
    return w.AudioData(uint16_t(n), 1, uint16_t(s.size() * 2), MovieAudioCompressed(s, true));
  };
  w.BeginChunk();
  for (int n = 0; n < kLead; ++n) audio(n);
  w.EndOfChunk();
  for (int f = 0; f < kFrames; ++f) {
    w.BeginChunk();
    if (f + kLead < kFrames) audio(f + kLead);
    w.AudioStep();
    w.KeepBlockFrame(0, 0, kColumns, kRows, true);
    if (f % 30 == 29) {
      const uint8_t g[6] = {uint8_t(16 + f % 7), 6, 6, 120, 4, 9};
      w.Gradient(g);
    }
    w.Palette(0, Colour(f));
    // The entry is blacked out while the frame is drawn and loaded after it.
    w.ShowFrame(0, 1);
    w.EndOfChunk();
  }
  w.BeginChunk();
  w.End();
  ctx.Loose("testcard.mve", w.Bytes());
  return true;
}

// ---- the game's movies ----

constexpr int kW = 320, kH = 240;
constexpr uint16_t kMovieCols = kW / 8, kMovieRows = kH / 8;
// 66659 with one tick gives a period of 79545 timer ticks: 15 frames a second, 1470 stereo
// frames of sound each.
constexpr uint32_t kPeriodMicros = 66659;
constexpr size_t kPairs = 1470;
constexpr int kAudioLead = 4;
const char kFaces[] = "/usr/share/fonts/truetype/dejavu/";

struct Canvas {
  std::vector<uint8_t> px = std::vector<uint8_t>(size_t(kW) * kH, 0);
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && x < kW && y >= 0 && y < kH) px[size_t(y) * kW + size_t(x)] = c;
  }
  void Disc(int cx, int cy, int r, uint8_t c) {
    for (int y = cy - r; y <= cy + r; ++y)
      for (int x = cx - r; x <= cx + r; ++x)
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) Set(x, y, c);
  }
  void Box(int x0, int y0, int w, int h, uint8_t c) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) Set(x, y, c);
  }
};

// A line of text rendered with FreeType (one-bit glyphs, as the game's fonts are), centred
// on the picture with its top at line y: the mask of the pixels it sets.
bool TextMask(FT_Library ft, const char* face, int pixels, const std::u32string& text, int y,
              std::vector<uint8_t>* mask, std::string* error) {
  FT_Face f;
  std::string path = std::string(kFaces) + face;
  if (FT_New_Face(ft, path.c_str(), 0, &f) != 0) {
    *error = "cannot open " + path;
    return false;
  }
  FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixels));
  int ascent = int((f->size->metrics.ascender + 63) >> 6);
  int width = 0;
  for (char32_t ch : text)
    if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT) == 0) width += int((f->glyph->advance.x + 32) >> 6);
  int pen = (kW - width) / 2;
  mask->assign(size_t(kW) * kH, 0);
  for (char32_t ch : text) {
    if (FT_Load_Char(f, ch, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
      continue;
    const FT_GlyphSlot g = f->glyph;
    for (int row = 0; row < int(g->bitmap.rows); ++row)
      for (int col = 0; col < int(g->bitmap.width); ++col)
        if (g->bitmap.buffer[row * g->bitmap.pitch + col / 8] & (0x80 >> (col % 8))) {
          int x = pen + g->bitmap_left + col, yy = y + ascent - g->bitmap_top + row;
          if (x >= 0 && x < kW && yy >= 0 && yy < kH) (*mask)[size_t(yy) * kW + size_t(x)] = 1;
        }
    pen += int((g->advance.x + 32) >> 6);
  }
  FT_Done_Face(f);
  return true;
}

struct MovieSpec {
  const char* name;
  int frames;
  std::vector<uint8_t> palette;  // 256 entries of 6-bit red, green, blue
  std::function<void(int, Canvas&)> draw;
  // Palette entries that change at a frame: first entry and new values (empty: none).
  std::function<void(int, uint16_t*, std::vector<uint8_t>*)> fade;
  std::function<void(double, double*, double*)> sound;  // left and right at a time
};

std::vector<int16_t> SoundPiece(const MovieSpec& m, int n) {
  std::vector<int16_t> s;
  for (size_t i = 0; i < kPairs; ++i) {
    double t = double(size_t(n) * kPairs + i) / 22050.0, l, r;
    m.sound(t, &l, &r);
    s.push_back(int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, l)) * 12000)));
    s.push_back(int16_t(std::lround(std::fmax(-1.0, std::fmin(1.0, r)) * 12000)));
  }
  return s;
}

bool EncodeMovie(GenContext& ctx, const MovieSpec& m) {
  MovieWriter w;
  bool ok = true;
  w.BeginChunk();
  ok = w.ScreenMode(0x101) && ok;
  ok = w.Timer(kPeriodMicros, 1) && ok;
  ok = w.AudioBuffers(true, true, true, 22050, uint32_t(kPairs * 4 * (kAudioLead + 2))) && ok;
  ok = w.VideoBuffers(kMovieCols, kMovieRows) && ok;
  ok = w.Palette(0, m.palette) && ok;
  ok = w.EndOfChunk() && ok;
  auto audio = [&](int n) {
    std::vector<int16_t> s = SoundPiece(m, n);
    return w.AudioData(uint16_t(n), 1, uint16_t(s.size() * 2), MovieAudioCompressed(s, true));
  };
  w.BeginChunk();
  for (int n = 0; n < kAudioLead; ++n) ok = audio(n) && ok;
  ok = w.EndOfChunk() && ok;
  MovieVideoEncoder enc(kMovieCols, kMovieRows);
  MovieRegion all{0, 0, kMovieCols, kMovieRows};
  for (int f = 0; f < m.frames; ++f) {
    Canvas c;
    m.draw(f, c);
    w.BeginChunk();
    if (f + kAudioLead < m.frames) ok = audio(f + kAudioLead) && ok;
    ok = w.AudioStep() && ok;
    // One offset frame and one changed-offset frame in every ten; the changed blocks follow
    // a frame shown whole and keep the buffers, so the screen holds the blocks they leave.
    if (f % 10 == 9) {
      ok = WriteMovieOffsetFrame(w, all, true, enc.Offsets(c.px, all, true)) && ok;
    } else if (f % 10 == 5) {
      ok = WriteMovieChangedOffsetFrame(w, all, false, enc.ChangedOffsets(c.px, all, false)) && ok;
    } else {
      ok = WriteMovieBlockFrame(w, all, true, enc.Blocks(c.px, all, true)) && ok;
    }
    uint16_t first = 0;
    std::vector<uint8_t> rgb;
    if (m.fade) m.fade(f, &first, &rgb);
    if (!rgb.empty()) ok = w.Palette(first, rgb) && ok;
    // The first frame loads the whole palette, later ones the entries that change.
    if (f == 0) ok = w.ShowFrame(0, 256) && ok;
    else ok = w.ShowFrame(first, uint16_t(rgb.size() / 3)) && ok;
    ok = w.EndOfChunk() && ok;
  }
  w.BeginChunk();
  ok = w.End() && ok;
  if (!ok) {
    ctx.Error(std::string(m.name) + ": a record does not fit its chunk");
    return false;
  }
  ctx.Loose(m.name, w.Bytes());
  return true;
}

void Entry(std::vector<uint8_t>& pal, int i, int r, int g, int b) {
  pal[size_t(3 * i)] = uint8_t(r);
  pal[size_t(3 * i + 1)] = uint8_t(g);
  pal[size_t(3 * i + 2)] = uint8_t(b);
}

constexpr double kPi2 = 6.28318530717958647692;

MovieSpec Logo() {
  MovieSpec m;
  m.name = "jxlogo.mve";
  m.frames = 75;
  m.palette.assign(768, 0);
  // Entry 0 stays black: the screen around the picture.
  for (int i = 0; i < 30; ++i) Entry(m.palette, 1 + i, 2 + i / 3, 2 + i / 4, 12 + i);  // sky
  for (int i = 0; i < 32; ++i) {                                                    // band
    int v = i < 16 ? i : 31 - i;
    Entry(m.palette, 32 + i, 20 + 2 * v, 8 + v, 40 - v);
  }
  Entry(m.palette, 128, 60, 14, 10);
  Entry(m.palette, 129, 62, 50, 8);
  Entry(m.palette, 130, 12, 52, 24);
  Entry(m.palette, 131, 60, 60, 60);
  Entry(m.palette, 132, 30, 30, 46);
  m.draw = [](int f, Canvas& c) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) c.px[size_t(y) * kW + size_t(x)] = uint8_t(1 + y / 8);
    // The moving gradient band.
    for (int y = 96; y < 144; ++y)
      for (int x = 0; x < kW; ++x)
        c.px[size_t(y) * kW + size_t(x)] = uint8_t(32 + ((x + 3 * f + (y - 96) / 2) / 4) % 32);
    // The emblem: a ring and a diamond, growing in over the first second.
    int size = f < 15 ? 8 + 2 * f : 38;
    c.Disc(160, 120, size + 6, 132);
    c.Disc(160, 120, size, 0);
    for (int y = -size; y <= size; ++y)
      for (int x = -size; x <= size; ++x)
        if (std::abs(x) + std::abs(y) <= size * 3 / 4) c.Set(160 + x, 120 + y, 131);
    // Three discs orbiting it.
    for (int k = 0; k < 3; ++k) {
      double a = kPi2 * (f / 75.0 + k / 3.0);
      c.Disc(160 + int(std::lround(90 * std::cos(a))), 120 + int(std::lround(70 * std::sin(a))),
             14, uint8_t(128 + k));
    }
  };
  m.sound = [](double t, double* l, double* r) {
    double env = std::fmin(1.0, t / 1.5) * std::fmax(0.0, std::fmin(1.0, (5.0 - t) / 1.0));
    double a = std::sin(kPi2 * 220.0 * t), b = std::sin(kPi2 * 277.18 * t);
    double c = std::sin(kPi2 * 329.63 * t) * (t > 1.5 ? 1.0 : 0.0);
    double pan = 0.5 + 0.4 * std::sin(kPi2 * t / 5.0);
    *l = env * 0.3 * (a + b * (1 - pan) + c);
    *r = env * 0.3 * (a + b * pan + c);
  };
  return m;
}

MovieSpec Intro(const char* name, const std::vector<uint8_t>& title,
                const std::vector<uint8_t>& line) {
  MovieSpec m;
  m.name = name;
  m.frames = 120;
  m.palette.assign(768, 0);
  // Entry 0 stays black: the screen around the picture.
  for (int i = 0; i < 23; ++i) Entry(m.palette, 1 + i, 10 + i, 14 + i, 40 + i / 2);  // dawn sky
  for (int i = 0; i < 8; ++i) Entry(m.palette, 64 + i, 4 + i, 12 + 2 * i, 28 + 3 * i);  // sea
  Entry(m.palette, 140, 63, 52, 20);  // sun
  Entry(m.palette, 150, 30, 18, 8);   // hull
  Entry(m.palette, 151, 60, 60, 56);  // sail
  Entry(m.palette, 152, 20, 12, 6);   // mast
  // The title (200) and the line (201) fade in from the sky's colour.
  m.draw = [title, line](int f, Canvas& c) {
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) c.px[size_t(y) * kW + size_t(x)] = uint8_t(1 + y / 8);
    c.Disc(250, 200 - f / 2, 22, 140);
    for (int y = 184; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        c.px[size_t(y) * kW + size_t(x)] = uint8_t(64 + ((x + 2 * f) / 6 + (y - 184) / 5) % 8);
    int sx = -60 + f * 3;
    for (int y = 0; y < 14; ++y) c.Box(sx + y / 2, 176 + y, 60 - y, 1, 150);
    c.Box(sx + 28, 120, 3, 56, 152);
    for (int y = 0; y < 44; ++y) c.Box(sx + 32, 126 + y, y * 2 / 3 + 2, 1, 151);
    for (size_t i = 0; i < c.px.size(); ++i) {
      if (title[i]) c.px[i] = 200;
      if (line[i]) c.px[i] = 201;
    }
  };
  m.fade = [](int f, uint16_t* first, std::vector<uint8_t>* rgb) {
    if (f > 50 || f % 2 == 1) return;
    auto mix = [](int from, int to, int k) { return uint8_t(from + (to - from) * k / 25); };
    int t = std::min(f, 25), s = std::max(0, std::min(f - 20, 25));
    *first = 200;
    *rgb = {mix(14, 63, t), mix(18, 54, t), mix(41, 24, t), mix(20, 62, s), mix(24, 62, s), mix(44, 62, s)};
  };
  m.sound = [](double t, double* l, double* r) {
    static const double notes[] = {293.66, 329.63, 392.0, 440.0, 392.0, 329.63, 293.66, 246.94,
                                   293.66, 329.63, 392.0, 493.88, 440.0, 392.0, 329.63, 293.66};
    int n = int(t * 2) % 16;
    double into = t * 2 - std::floor(t * 2);
    double note = std::sin(kPi2 * notes[n] * t) * std::exp(-3 * into);
    double drone = 0.35 * std::sin(kPi2 * 73.42 * t) + 0.2 * std::sin(kPi2 * 110.0 * t);
    double env = std::fmin(1.0, t) * std::fmax(0.0, std::fmin(1.0, (8.0 - t) / 1.5));
    *l = env * (0.45 * note + drone * 0.8);
    *r = env * (0.45 * note * 0.7 + drone);
  };
  return m;
}
}  // namespace

bool GenerateMovies(GenContext& ctx) {
  bool ok = GenerateTestCard(ctx);
  ok = EncodeMovie(ctx, Logo()) && ok;
  FT_Library ft;
  if (FT_Init_FreeType(&ft) != 0) {
    ctx.Error("FreeType does not start");
    return false;
  }
  struct Language {
    const char* file;
    std::u32string line;
  } languages[] = {
      {"introeng.mve", U"A continent waits beyond the sea"},
      {"introfre.mve", U"Un continent attend outre-mer"},
      {"introger.mve", U"Ein Kontinent wartet \u00fcber dem Meer"},
  };
  std::vector<uint8_t> title;
  std::string error;
  if (!TextMask(ft, "DejaVuSerif-Bold.ttf", 44, U"Marvendal", 26, &title, &error)) {
    ctx.Error(error);
    ok = false;
  }
  for (const Language& lang : languages) {
    std::vector<uint8_t> line;
    if (!TextMask(ft, "DejaVuSans.ttf", 15, lang.line, 90, &line, &error)) {
      ctx.Error(error);
      ok = false;
      continue;
    }
    if (!title.empty()) ok = EncodeMovie(ctx, Intro(lang.file, title, line)) && ok;
  }
  FT_Done_FreeType(ft);
  return ok;
}
