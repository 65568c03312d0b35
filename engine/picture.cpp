// IFF pictures: chunks of a four-character tag, a 32-bit big-endian length and that many
// bytes, padded to an even length; a picture is one "FORM" whose data starts with the type
// "PBM " (one byte a pixel) or "ILBM" (eight bit-planes of 80 bytes a row, plane 0 first, the
// leftmost pixel in each byte's top bit). "CMAP" holds red, green, blue bytes; "BODY" the rows,
// each compressed with ByteRun1 (a control byte n read signed: 0..127 copies the next n + 1
// bytes, -1..-127 repeats the next byte 1 - n times, -128 does nothing). Every other chunk,
// "BMHD" included, is skipped: every picture is taken as 640 wide. The compressed "BODY" is
// staged in the other full-screen surface.
//
// Screenshot file, all numbers big-endian:
//   "FORM" 310,416 "PBM "
//   "BMHD" 20: width 640, height 480, x 0, y 0 (16-bit each), planes 8, masking 0,
//              compression 1, pad 0, transparent colour 255 (16-bit), aspect 5:6,
//              page 640 x 480 (16-bit each)
//   "CMAP" 768: the DAC palette, each 6-bit component shifted left by 2
//   "BODY" 309,600: 480 rows of five literal runs, each the byte 127 and 128 pixels
#include "engine/picture.h"

#include <cstdio>
#include <cstring>

#include "engine/frame_step.h"
#include "engine/screen.h"
#include "engine/surface.h"

namespace {
constexpr int kRowBytes = kPictureRowBytes;
constexpr int kRows = kScreenHeight;
constexpr int kMaxRun = kPictureMaxRun;
constexpr int kPlanes = 8;
constexpr int kPlaneBytes = kRowBytes / kPlanes;
constexpr int8_t kRunNoOp = -128;
constexpr uint32_t kChunkHeaderBytes = 8;

// Screenshot layout.
constexpr uint32_t kShotFormLength = 310416;
constexpr uint32_t kShotBmhdLength = 20;
constexpr uint32_t kShotCmapLength = kPaletteBytes;
constexpr int kShotRuns = 5;
constexpr uint8_t kShotRunControl = kMaxRun - 1;  // a literal run of 128 bytes
constexpr uint32_t kShotRowBytes = kShotRuns * (1 + kMaxRun);
constexpr uint32_t kShotBodyLength = kShotRowBytes * kRows;
constexpr uint16_t kShotTransparent = 255;
constexpr uint8_t kShotAspectX = 5;
constexpr uint8_t kShotAspectY = 6;

int gScreenshotNumber = 0;

uint32_t Big32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void PutBig16(uint8_t*& p, uint16_t v) {
  *p++ = uint8_t(v >> 8);
  *p++ = uint8_t(v);
}

void PutBig32(uint8_t*& p, uint32_t v) {
  PutBig16(p, uint16_t(v >> 16));
  PutBig16(p, uint16_t(v));
}

void PutTag(uint8_t*& p, const char* tag) {
  std::memcpy(p, tag, 4);
  p += 4;
}

// One row of eight bit-planes turned into one byte a pixel.
void PlanarToChunky(const uint8_t* planes, uint8_t* out) {
  for (int x = 0; x < kRowBytes; ++x) {
    uint8_t bit = uint8_t(0x80 >> (x & 7));
    uint8_t colour = 0;
    for (int j = 0; j < kPlanes; ++j)
      if (planes[j * kPlaneBytes + (x >> 3)] & bit) colour = uint8_t(colour | (1 << j));
    out[x] = colour;
  }
}

// A chunk's data with its pad byte, in bytes.
uint64_t PaddedLength(uint32_t length) { return uint64_t(length) + (length & 1); }

// Skips a chunk's data and its pad byte; false when that runs past the end of the file.
bool SkipChunk(Stream* s, uint32_t length) {
  uint64_t skip = PaddedLength(length);
  if (int64_t(s->position) + int64_t(skip) > int64_t(s->size)) return false;
  StreamSeek(s, int32_t(skip), 1);
  return true;
}

// Reads the colour map: at most 768 bytes are used, the rest skipped; entries the map does
// not give keep their colours.
void ReadColourMap(Stream* s, uint32_t length, bool keep) {
  uint8_t rgb[kPaletteBytes];
  uint32_t used = length < uint32_t(kPaletteBytes) ? length : uint32_t(kPaletteBytes);
  int32_t got = StreamRead(s, rgb, int32_t(used), NoDebugName);
  uint64_t rest = PaddedLength(length) - used;  // the rest and the pad byte
  int64_t left = int64_t(s->size) - s->position;
  if (left < 0) left = 0;
  if (rest > uint64_t(left)) rest = uint64_t(left);
  StreamSeek(s, int32_t(rest), 1);
  int entries = got / 3;
  if (!keep && entries > 0) {
    int n = entries < PaletteCount() ? entries : PaletteCount();
    SetPaletteEntries(rgb, PaletteFirst(), n);
  }
}
}  // namespace

int ReadChunkTag(Stream* s, char tag[4], uint32_t* length) {
  uint8_t header[kChunkHeaderBytes];
  if (StreamRead(s, header, int32_t(kChunkHeaderBytes), NoDebugName) != int32_t(kChunkHeaderBytes))
    return 1;
  std::memcpy(tag, header, 4);
  *length = Big32(header + 4);
  return 0;
}

PictureDecoder::PictureDecoder(int surface, bool planar) : surface_(surface), planar_(planar) {}

int32_t PictureDecoder::Feed(const uint8_t* in, int32_t n, bool last) {
  int32_t pos = 0;
  while (pos < n) {
    int8_t control = int8_t(in[pos]);
    int32_t need = control >= 0 ? control + 2 : control != kRunNoOp ? 2 : 1;
    if (need > n - pos && !last) break;  // the run continues in the next piece
    ++pos;
    if (control >= 0) {
      int count = control + 1;
      if (count > n - pos) count = n - pos;  // the input ends inside the run
      std::memcpy(row_ + filled_, in + pos, size_t(count));
      filled_ += count;
      pos += count;
    } else if (control != kRunNoOp) {
      if (pos >= n) break;
      int count = 1 - control;
      std::memset(row_ + filled_, in[pos++], size_t(count));
      filled_ += count;
    }
    if (filled_ < kRowBytes) continue;
    if (rows_ < kRows) {
      uint8_t chunky[kRowBytes];
      if (planar_) PlanarToChunky(row_, chunky);
      PutRow(surface_, planar_ ? chunky : row_, rows_, 0, kRowBytes);
    }
    ++rows_;
    filled_ = 0;
  }
  return pos;
}

int DecodePictureBody(int surface, const uint8_t* in, int32_t n, bool planar) {
  PictureDecoder decoder(surface, planar);
  decoder.Feed(in, n, true);
  return decoder.Rows();
}

namespace {
// Reads the body through the staging buffer in pieces of its size; a run cut by the end of a
// piece is moved to the buffer's start and finished with the next piece.
void DecodeBodyFromStream(Stream* s, uint32_t length, int surface, bool planar, uint8_t* staging) {
  PictureDecoder decoder(surface, planar);
  int32_t staged = 0;
  uint32_t remaining = length;
  for (;;) {
    int32_t want = kFullSurfaceBytes - staged;
    if (uint32_t(want) > remaining) want = int32_t(remaining);
    int32_t got = want > 0 ? StreamRead(s, staging + staged, want, NoDebugName) : 0;
    remaining -= uint32_t(want);
    staged += got;
    bool last = remaining == 0 || got < want;
    int32_t used = decoder.Feed(staging, staged, last);
    if (last) return;
    std::memmove(staging, staging + used, size_t(staged - used));
    staged -= used;
  }
}
}  // namespace

int LoadImage(int surface, const char* name, int keepPalette) {
  Checkpoint("LoadImage - 1");
  if (surface != kBackgroundSurface && surface != kBackSurface) return kImageLoaded;
  uint8_t* staging = gSurfaces[surface == kBackgroundSurface ? kBackSurface : kBackgroundSurface].pixels;
  if (!staging || !gSurfaces[surface].pixels) return kImageLoaded;  // no screen buffers yet
  Stream* s = StreamOpen(name, "rb", StreamBufferSize, RequiredFile);
  if (!s) return kImageNotOpened;
  char tag[4];
  uint32_t length;
  int result = kImageLoaded;
  bool planar = false;
  if (ReadChunkTag(s, tag, &length) != 0) {
    result = kImageNoHeader;
  } else if (std::memcmp(tag, "FORM", 4) != 0) {
    result = kImageNotForm;
  } else if (StreamRead(s, tag, 4, NoDebugName) != 4 ||
             (std::memcmp(tag, "PBM ", 4) != 0 && std::memcmp(tag, "ILBM", 4) != 0)) {
    result = kImageWrongType;
  } else {
    planar = std::memcmp(tag, "ILBM", 4) == 0;
    for (;;) {
      if (ReadChunkTag(s, tag, &length) != 0) {
        result = kImageNoBody;
        break;
      }
      if (std::memcmp(tag, "BODY", 4) == 0) break;
      if (std::memcmp(tag, "CMAP", 4) == 0) {
        ReadColourMap(s, length, keepPalette != 0);
      } else if (!SkipChunk(s, length)) {
        result = kImageNoBody;
        break;
      }
    }
  }
  if (result == kImageLoaded) {
    Checkpoint("LoadImage - 2");
    DecodeBodyFromStream(s, length, surface, planar, staging);
  }
  StreamClose(s);
  if (result == kImageLoaded) Checkpoint("LoadImage - 3");
  return result;
}

void ResetScreenshotNumber() { gScreenshotNumber = 0; }

int SaveScreenshot() {
  char name[32];
  for (;;) {
    ++gScreenshotNumber;
    std::snprintf(name, sizeof name, "SCREEN%02d.LBM", gScreenshotNumber);
    Stream* existing = StreamOpen(name, "rb", 0, 1);
    if (!existing) break;
    StreamClose(existing);
  }
  Stream* s = StreamOpen(name, "wb", StreamBufferSize, RequiredFile);
  if (!s) return 0;

  uint8_t header[48];
  uint8_t* p = header;
  PutTag(p, "FORM");
  PutBig32(p, kShotFormLength);
  PutTag(p, "PBM ");
  PutTag(p, "BMHD");
  PutBig32(p, kShotBmhdLength);
  PutBig16(p, uint16_t(kScreenWidth));
  PutBig16(p, uint16_t(kScreenHeight));
  PutBig16(p, 0);
  PutBig16(p, 0);
  *p++ = kPlanes;
  *p++ = 0;  // masking
  *p++ = 1;  // ByteRun1
  *p++ = 0;
  PutBig16(p, kShotTransparent);
  *p++ = kShotAspectX;
  *p++ = kShotAspectY;
  PutBig16(p, uint16_t(kScreenWidth));
  PutBig16(p, uint16_t(kScreenHeight));
  PutTag(p, "CMAP");
  PutBig32(p, kShotCmapLength);
  StreamWrite(s, header, int32_t(p - header), NoDebugName);

  uint8_t palette[kPaletteBytes];
  if (ReadDacPalette(palette, 0, kPaletteEntries) != 0) std::memset(palette, 0, sizeof palette);
  StreamWrite(s, palette, kPaletteBytes, NoDebugName);

  uint8_t body[8];
  p = body;
  PutTag(p, "BODY");
  PutBig32(p, kShotBodyLength);
  StreamWrite(s, body, int32_t(sizeof body), NoDebugName);

  uint8_t pixels[kRowBytes];
  uint8_t out[kShotRowBytes];
  for (int y = 0; y < kRows; ++y) {
    GetRow(kScreenSurface, pixels, y, 0, kRowBytes);
    for (int run = 0; run < kShotRuns; ++run) {
      out[run * (1 + kMaxRun)] = kShotRunControl;
      std::memcpy(out + run * (1 + kMaxRun) + 1, pixels + run * kMaxRun, kMaxRun);
    }
    StreamWrite(s, out, int32_t(kShotRowBytes), NoDebugName);
  }
  StreamClose(s);
  return 0;
}
