// Each font record stays in memory as stored and is checked once when loaded: the bitmap and
// every glyph's bit columns must lie inside it. Layout walks the text line by line (break after
// the last blank that fits, at a line feed, or inside a word that does not fit), places each
// line by the alignment and spreads a justified line's spare pixels over its blanks, larger
// shares first. A glyph is copied row by row into a memory surface only when its whole cell
// lies inside the surface (and the clip); otherwise every set bit is tested and put singly.
// Metric tables are indexed by unsigned character codes.
#include "engine/font.h"

#include <cstring>

#include "engine/byte_order.h"
#include "engine/memory.h"
#include "engine/startup.h"
#include "engine/stream.h"

namespace {
constexpr int32_t kFontTag = 0;
constexpr int kMissingFileCode = 300;
constexpr char kFontNamePattern[] = "fntA.fnt";
constexpr int kFontLetterAt = 3;
// Byte offsets inside a record, following the layout in font.h: the advance table starts at 9, the
// x-offset table at 9 + 256 = 265, and the column table at 265 + 256 = 521.
constexpr int32_t kStrideAt = 4, kCellHeightAt = 6, kAscentAt = 7, kLineHeightAt = 8;
constexpr int32_t kAdvanceAt = 9, kOffsetAt = 265, kColumnsAt = 521;
constexpr uint8_t kBlank = 32;
constexpr uint8_t kLineFeed = 10;

// Cached header fields of a loaded record. `record` points into gRecords and is null for an empty
// slot, which Current checks.
struct Font {
  const uint8_t* record;
  int32_t stride;
  int cellHeight, ascent, lineHeight;
};

uint8_t* gRecords[kFontCount];
Font gFonts[kFontCount];
// Set by FontStyle. FindLineBreak, LayoutText and DrawGlyph read the current font implicitly, so
// the style must be chosen first.
int gCurrent = 0;
Rect gBounds;


const Font* Current() { return gFonts[gCurrent].record ? &gFonts[gCurrent] : nullptr; }
// Advance and x-offset are signed bytes, so either can be negative.
int Advance(const Font& f, uint8_t c) { return int8_t(f.record[kAdvanceAt + c]); }
int XOffset(const Font& f, uint8_t c) { return int8_t(f.record[kOffsetAt + c]); }
int ColumnStart(const Font& f, int c) { return GetLeS16(f.record + kColumnsAt + 2 * c); }
// A glyph's width is the gap between its first bit column and the next code's first column. That
// is why the table has 257 entries: code 255 ends at entry 256.
int Columns(const Font& f, uint8_t c) { return ColumnStart(f, c + 1) - ColumnStart(f, c); }

// The record needs a full header and a non-negative stride whose bitmap (stride × cell height,
// computed in 64 bits) fits in n. Its 257 column starts must never decrease and must not pass
// stride × 8; a stride of 100 allows up to 800. These checks keep every glyph read inside the
// bitmap.
bool RecordValid(const uint8_t* r, int32_t n) {
  if (n < kFontHeadBytes) return false;
  int32_t stride = GetLeS16(r + kStrideAt);
  if (stride < 0 || int64_t(kFontHeadBytes) + int64_t(stride) * r[kCellHeightAt] > n) return false;
  int previous = 0;
  for (int c = 0; c <= 256; ++c) {
    int start = GetLeS16(r + kColumnsAt + 2 * c);
    if (start < previous || int64_t(start) > int64_t(stride) * 8) return false;
    previous = start;
  }
  return true;
}

int16_t Clamp16(int64_t v) { return int16_t(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v); }

// Each edge of the bounds that lies outside the clip is moved to the clip's edge.
void CutToClip(Rect* r, const Rect& c) {
  auto clamp = [](int16_t v, int16_t lo, int16_t hi) { return v < lo ? lo : v > hi ? hi : v; };
  r->x1 = clamp(r->x1, c.x1, c.x2);
  r->x2 = clamp(r->x2, c.x1, c.x2);
  r->y1 = clamp(r->y1, c.y1, c.y2);
  r->y2 = clamp(r->y2, c.y1, c.y2);
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// The area of a surface its buffer really holds, in screen coordinates.
Rect SurfaceArea(int s) {
  const Surface& sf = gSurfaces[s];
  return RectIntersect(sf.rect, Rect{sf.rect.x1, sf.rect.y1, int16_t(sf.rect.x1 + sf.width),
                                     int16_t(sf.rect.y1 + sf.height)});
}

// Has no bound checks, so the caller must first ensure the whole cell lies inside the surface.
// Only set bits are written, which leaves background pixels untouched. Bit column 11 is byte 1
// with mask 0x10.
void GlyphRows(int s, const Font& f, uint8_t c, int left, int top, int colour) {
  const Surface& sf = gSurfaces[s];
  const int start = ColumnStart(f, c), width = Columns(f, c);
  for (int row = 0; row < f.cellHeight; ++row) {
    const uint8_t* bits = f.record + kFontHeadBytes + int32_t(row) * f.stride;
    uint8_t* out = sf.pixels + (top + row - sf.rect.y1) * sf.pitch + (left - sf.rect.x1);
    for (int i = 0; i < width; ++i) {
      int bit = start + i;
      if (bits[bit >> 3] & (0x80 >> (bit & 7))) out[i] = uint8_t(colour);
    }
  }
}

// Tests each pixel against `limit`, whose far edges are exclusive. The screen surface is written
// through PutPixel; any other surface is written straight into its buffer.
void GlyphPixels(int s, const Font& f, uint8_t c, int left, int top, int colour, const Rect& limit) {
  const Surface& sf = gSurfaces[s];
  const int start = ColumnStart(f, c), width = Columns(f, c);
  for (int row = 0; row < f.cellHeight; ++row) {
    int y = top + row;
    if (y < limit.y1 || y >= limit.y2) continue;
    const uint8_t* bits = f.record + kFontHeadBytes + int32_t(row) * f.stride;
    for (int i = 0; i < width; ++i) {
      int x = left + i, bit = start + i;
      if (x < limit.x1 || x >= limit.x2 || !(bits[bit >> 3] & (0x80 >> (bit & 7)))) continue;
      if (s == kScreenSurface)
        PutPixel(s, x, y, colour);
      else
        sf.pixels[(y - sf.rect.y1) * sf.pitch + (x - sf.rect.x1)] = uint8_t(colour);
    }
  }
}
}  // namespace

// The record is checked before the old one is freed, so a rejected record leaves the slot
// unchanged. The record is copied, so the caller keeps its own buffer.
int SetFontRecord(int index, const uint8_t* record, int32_t length) {
  if (index < 0 || index >= kFontCount || !record || !RecordValid(record, length)) return 1;
  if (gRecords[index]) MemFree(gRecords[index]);
  gRecords[index] = static_cast<uint8_t*>(MemAlloc(length, kFontTag));
  std::memcpy(gRecords[index], record, size_t(length));
  const uint8_t* r = gRecords[index];
  gFonts[index] = Font{r, GetLeS16(r + kStrideAt), r[kCellHeightAt], r[kAscentAt], r[kLineHeightAt]};
  return 0;
}

// Slot i sets the name's fourth character, so slot 2 opens "fntC.fnt". A zero length passes a null
// record, which SetFontRecord rejects, and that leads to FatalError.
int FontInit() {
  for (int i = 0; i < kFontCount; ++i) {
    char name[sizeof kFontNamePattern];
    std::memcpy(name, kFontNamePattern, sizeof name);
    name[kFontLetterAt] = char('A' + i);
    Stream* s = StreamOpen(name, "rb", StreamBufferSize, RequiredFile);
    uint8_t head[2] = {0, 0};
    StreamRead(s, head, 2, NoDebugName);
    int32_t n = head[0] | head[1] << 8;
    uint8_t* record = n ? static_cast<uint8_t*>(MemAlloc(n, kFontTag)) : nullptr;
    if (record) StreamRead(s, record, n, NoDebugName);
    StreamClose(s);
    int bad = SetFontRecord(i, record, n);
    if (record) MemFree(record);
    if (bad) FatalError(kMissingFileCode, name);
  }
  return 0;
}

// Clearing the views makes Current report no font for every slot.
int FontShutdown() {
  for (int i = 0; i < kFontCount; ++i) {
    if (gRecords[i]) MemFree(gRecords[i]);
    gRecords[i] = nullptr;
    gFonts[i] = Font{};
  }
  return 0;
}

// Family bits choose slots 6 to 10 directly; otherwise the size bits choose 0 to 5, and bit 7
// picks the second of a pair. For example, style 0xA0 is family 1 with bit 7 set, giving 7. Style
// 0x85 is size 5 with bit 7 set, giving 3. Sizes 6 and 7 ignore bit 7.
int FontIndexForStyle(int style) {
  const bool second = style & 0x80;
  switch ((style >> 5) & 3) {
    case 1: return second ? 7 : 6;
    case 2: return second ? 9 : 8;
    case 3: return 10;
    default: break;
  }
  int size = style & 7;
  if (size <= 3) return second ? 1 : 0;
  if (size <= 5) return second ? 3 : 2;
  return size == 6 ? 4 : 5;
}

const uint8_t* FontStyle(int style) {
  gCurrent = FontIndexForStyle(style);
  return gFonts[gCurrent].record;
}

int FontLineHeight(int style) {
  FontStyle(style);
  const Font* f = Current();
  return f ? f->lineHeight : 0;
}

// Sums advances until the run exceeds the width. It then breaks after the last blank or control
// character, or at the overflowing character when there is none. With advances of 6 and width 20,
// "ab cd" reaches 24 at 'c', so the next line starts at 'c'.
const char* FindLineBreak(const char* text, int32_t width) {
  const Font* f = Current();
  if (!f || !text) return nullptr;
  const char* afterBlank = nullptr;
  int64_t run = 0;
  for (const char* p = text; *p; ++p) {
    uint8_t c = uint8_t(*p);
    if (c == kLineFeed) return p + 1;
    run += Advance(*f, c);
    if (run > width) return afterBlank ? afterBlank : p;
    if (c <= kBlank) afterBlank = p + 1;
  }
  return nullptr;
}

// With letter and hyphen advances of 6 and width 20, each piece takes two letters. So "abcdefg"
// becomes "ab-\ncd-\nefg", and the last part (18) fits.
std::string BreakWideWords(const char* text, int style, int32_t width) {
  if (!text) return std::string();
  FontStyle(style);
  const Font* f = Current();
  if (!f) return text;
  auto runOf = [f](const char* from, const char* to) {
    int64_t run = 0;
    for (const char* p = from; p < to; ++p) run += Advance(*f, uint8_t(*p));
    return run;
  };
  const int64_t hyphen = Advance(*f, '-');
  std::string out;
  for (const char* p = text; *p;) {
    if (uint8_t(*p) <= kBlank) {
      out += *p++;
      continue;
    }
    const char* end = p;
    while (*end && uint8_t(*end) > kBlank) ++end;
    while (runOf(p, end) > width) {
      // As many letters as fit with the hyphen; where not one does, the word stays as it is.
      const char* cut = p;
      int64_t piece = 0;
      while (cut < end && piece + Advance(*f, uint8_t(*cut)) + hyphen <= width) piece += Advance(*f, uint8_t(*cut++));
      if (cut == p) break;
      out.append(p, cut);
      out += "-\n";
      p = cut;
    }
    out.append(p, end);
    p = end;
  }
  return out;
}

// One pass both measures and, when `draw` is set, draws, so the bounds match the pixels. x1
// shrinks from kLayoutNoLeft to the leftmost pen position, and x2 grows from b->x to the furthest
// ink. The result is static and shared with MeasureText.
const Rect* LayoutText(int surface, const TextBlock* b, int draw, const Rect* clip) {
  FontStyle(b->style);
  const Font* f = Current();
  const int h = f ? f->lineHeight : 0;
  int64_t x1 = kLayoutNoLeft, y1 = b->y, x2 = b->x, y2 = int64_t(b->y) + h;
  auto store = [&]() {
    gBounds = Rect{Clamp16(x1), Clamp16(y1), Clamp16(x2), Clamp16(y2)};
    return &gBounds;
  };
  if (!f || !b->text) {
    store();
    if (clip) CutToClip(&gBounds, *clip);
    return &gBounds;
  }
  int64_t baseline = int64_t(b->y) + f->ascent;
  const uint8_t align = b->style & kAlignMask;
  const char* line = b->text;
  for (;;) {
    const char* brk = FindLineBreak(line, b->width);
    // A break at the terminator counts as no break, so that line is laid out as the last one.
    if (brk && *brk == 0) brk = nullptr;
    // A break at the line's own start means not even one character fits. Continuing would repeat
    // the same line forever.
    if (brk == line) return store();
    const char* end = brk ? brk : line + std::strlen(line);
    // The trailing blank or line feed is neither measured nor drawn.
    if (brk && uint8_t(brk[-1]) <= kBlank) --end;
    int64_t w = 0;
    int blanks = 0;
    for (const char* p = line; p < end; ++p) {
      w += Advance(*f, uint8_t(*p));
      if (uint8_t(*p) <= kBlank) ++blanks;
    }
    int64_t pen = b->x, extra = 0;
    int n = 0;
    if (align == kAlignCentre) {
      pen += (b->width - w) / 2;
    } else if (align == kAlignRight) {
      pen += b->width - w;
    } else if (align == kAlignJustify && brk) {
      extra = b->width - w > 0 ? b->width - w : 0;
      n = blanks;
    }
    if (pen < x1) x1 = pen;
    for (const char* p = line; p < end; ++p) {
      uint8_t c = uint8_t(*p);
      if (draw) DrawGlyph(surface, c, int(pen), int(baseline), b->colour, clip);
      // Ink that reaches past the advance still widens the right bound.
      int overhang = Columns(*f, c) - Advance(*f, c);
      if (overhang < 0) overhang = 0;
      pen += Advance(*f, c);
      if (n > 0 && c <= kBlank) {
        // Each blank takes the rounded share of the pixels still left. For example, 7 spare pixels
        // over 3 blanks give 2, then 3, then 2, using all 7.
        int64_t u = (extra + n / 2) / n;
        pen += u;
        extra -= u;
        --n;
      }
      if (pen + XOffset(*f, c) + overhang > x2) x2 = pen + XOffset(*f, c) + overhang;
    }
    if (!brk) break;
    y2 += h;
    baseline += h;
    line = brk;
  }
  store();
  if (clip) CutToClip(&gBounds, *clip);
  return &gBounds;
}

const Rect* MeasureText(const TextBlock* block) { return LayoutText(kScreenSurface, block, 0, nullptr); }

int DrawText(int surface, const TextBlock* block, const Rect* clip) {
  // Measuring first skips blocks that lie wholly off the screen. A block partly off the screen is
  // clipped to it only when no clip was given.
  Rect bounds = *MeasureText(block);
  if (bounds.x1 >= kScreenWidth || bounds.y1 >= kScreenHeight || bounds.x2 <= 0 || bounds.y2 <= 0)
    return 0;
  if (!clip && !Inside(bounds, kScreenBounds)) clip = &kScreenBounds;
  DrawnRect = *LayoutText(surface, block, 1, clip);
  return 0;
}

// The cell's top is the baseline minus the ascent. A glyph that misses the clip returns 0. One
// with no columns draws nothing but still returns its advance. The screen surface always takes the
// per-pixel path.
int DrawGlyph(int surface, uint8_t code, int x, int y, int colour, const Rect* clip) {
  const Font* f = Current();
  if (!f || surface < 0 || surface >= kSurfaceCount) return 0;
  const int width = Columns(*f, code);
  const int left = x + XOffset(*f, code), top = y - f->ascent;
  const Rect box = {Clamp16(left), Clamp16(top), Clamp16(int64_t(left) + width),
                    Clamp16(int64_t(top) + f->cellHeight)};
  Rect limit = SurfaceArea(surface);
  if (clip) {
    if (!RectsOverlap(box, *clip)) return 0;
    limit = RectIntersect(limit, *clip);
  }
  if (width <= 0 || f->cellHeight == 0) return Advance(*f, code);
  if (surface != kScreenSurface && Inside(box, limit))
    GlyphRows(surface, *f, code, left, top, colour);
  else
    GlyphPixels(surface, *f, code, left, top, colour, limit);
  return Advance(*f, code);
}
