// Pictures and screenshots. LoadImage decodes an IFF "PBM " or "ILBM" picture of 640 x 480
// pixels into surface 1 or 2 and, unless told to keep it, puts its colour map into the working
// palette. SaveScreenshot writes the screen as "SCREEN%02d.LBM", the first number not taken;
// its body (309,600 bytes) is larger than the staging buffer, so LoadImage decodes bodies in
// pieces of the buffer's size and loads any body length.
#pragma once
#include <cstdint>

#include "engine/stream.h"

// LoadImage results.
constexpr int kImageLoaded = 0;
constexpr int kImageNotOpened = 1;
constexpr int kImageNoHeader = 2;
constexpr int kImageNotForm = 3;
constexpr int kImageWrongType = 5;
constexpr int kImageNoBody = 6;

constexpr int kPictureRowBytes = 640;  // every picture is taken as 640 wide
constexpr int kPictureMaxRun = 128;    // the longest ByteRun1 run

int LoadImage(int surface, const char* name, int keepPalette);
// Reads a chunk's four-character tag and its big-endian length. 0, or 1 when the 8 bytes are
// not there.
int ReadChunkTag(Stream* stream, char tag[4], uint32_t* length);
int SaveScreenshot();
// Starts the screenshot numbers over, as at the program's start: the screen's start-up calls it,
// so the next screenshot tries "SCREEN01.LBM" first again.
void ResetScreenshotNumber();

// Decodes ByteRun1 rows of 640 bytes into surface rows 0..479, from a body that arrives in
// pieces; `planar` converts each row from eight bit-planes. A row is complete once 640 or more
// bytes were produced (the rest of the run is dropped with it); rows past 480 are dropped.
class PictureDecoder {
 public:
  PictureDecoder(int surface, bool planar);
  // Decodes the runs of `in` (n bytes) and returns the bytes used: all of them for the last
  // piece (a run cut short by its end is decoded as far as it goes), else up to the first run
  // that does not end within the piece.
  int32_t Feed(const uint8_t* in, int32_t n, bool last);
  int Rows() const { return rows_; }

 private:
  uint8_t row_[kPictureRowBytes + kPictureMaxRun];  // a run may spill past the row's end
  int filled_ = 0;
  int rows_ = 0;
  int surface_;
  bool planar_;
};

// The whole body at once; returns the number of complete rows.
int DecodePictureBody(int surface, const uint8_t* in, int32_t n, bool planar);
