// The change-map bit reader, and the video decoders as far as they go today: each sets the
// region of the frame it would decode and draws nothing yet.
#include "media/movie_decoders.h"

#include "media/movie_video.h"

// The video state lives beside the decoders, which fill it.
MovieVideoState MovieVideo;
int32_t MovieRowTable[256];

bool ChangeMapReader::Next(int* bit) {
  for (;;) {
    uint16_t shifted = uint16_t(word_ << 1);
    if (shifted != 0) {
      *bit = (word_ & 0x8000) ? 1 : 0;
      word_ = shifted;
      return true;
    }
    if (pos_ + 2 > len_) return false;
    word_ = uint16_t(map_[pos_] | map_[pos_ + 1] << 8);
    pos_ += 2;
  }
}

namespace {
void SetRegion(uint32_t left, uint32_t top, uint32_t width, uint32_t height, uint32_t bpp,
               uint32_t lineDivisor) {
  MovieVideoState& v = MovieVideo;
  uint32_t fields = v.FieldCount ? v.FieldCount : 1;
  v.RegionLeft = left * 8 * bpp;
  v.RegionWidth = width * 8 * bpp;
  v.RegionTop = top * 8 * fields;
  v.RegionLines = height * 8 * fields / lineDivisor;
}
}  // namespace

void DecodeBlockFrame(MovieBytes, MovieBytes, uint32_t left, uint32_t top, uint32_t width,
                      uint32_t height) {
  SetRegion(left, top, width, height, 1, 1);
}

void DecodeBlockFrameHalf(MovieBytes, MovieBytes, uint32_t left, uint32_t top, uint32_t width,
                          uint32_t height) {
  SetRegion(left, top, width, height, 1, 2);
}

void DecodeBlockFrame16(MovieBytes, MovieBytes, uint32_t left, uint32_t top, uint32_t width,
                        uint32_t height) {
  SetRegion(left, top, width, height, 2, 1);
}

void DecodeOffsetFrame(MovieBytes, uint32_t left, uint32_t top, uint32_t width,
                       uint32_t height) {
  SetRegion(left, top, width, height, MovieVideo.HiColour ? 2 : 1, 1);
}

void DecodeChangedOffsetFrame(MovieBytes, MovieBytes, MovieBytes, uint32_t left, uint32_t top,
                              uint32_t width, uint32_t height) {
  SetRegion(left, top, width, height, MovieVideo.HiColour ? 2 : 1, 1);
}
