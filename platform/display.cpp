// The backend-independent half of the display: the open flag, the present throttle and the
// conversion of the 8-bit frame through the DAC. The headless backend is this file alone: its
// frame is the video memory, so presenting only counts.
#include "platform/display.h"

#include <algorithm>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/png.h"
#include "platform/vga.h"

namespace {
// Minimum gap between presents that DisplayPump triggers, 1/60 second (about 16.7 ms);
// DisplayPresentNow called directly is not throttled.
constexpr uint64_t kMinPresentGapNs = 1000000000ull / 60;

bool gOpen = false;
// A present has been asked for; opening sets it so the first pump shows a frame.
bool gPending = false;
// Lets the first pending present through without comparing against a gLastPresentNs of 0.
bool gHavePresented = false;
uint64_t gLastPresentNs = 0;
int gPresents = 0;

bool UseSdl() { return PlatformBackend() == Backend::Sdl; }
}  // namespace

// Returns 0 when open, including when already open, and 1 when the SDL window fails to open; on
// the headless backend only the flags change.
int DisplayOpen() {
  if (gOpen) return 0;
  if (UseSdl() && display_backend::SdlOpen() != 0) return 1;
  gOpen = true;
  gPending = true;
  return 0;
}

void DisplayClose() {
  if (!gOpen) return;
  if (UseSdl()) display_backend::SdlClose();
  gOpen = false;
  gPending = false;
}

bool DisplayIsOpen() { return gOpen; }

void DisplayRequestPresent() { gPending = true; }

namespace {
DisplayPresentObserver gPresentObserver = nullptr;
}

// Presents without the throttle, then records the time for DisplayPump's gap test and notifies the
// observer.
void DisplayPresentNow() {
  if (!gOpen) return;
  if (UseSdl()) display_backend::SdlPresent();
  gPending = false;
  gHavePresented = true;
  gLastPresentNs = ClockNowNs();
  ++gPresents;
  if (gPresentObserver) gPresentObserver();
}

void SetDisplayPresentObserver(DisplayPresentObserver observer) { gPresentObserver = observer; }

void DisplayPump() {
  if (!gOpen) return;
  if (UseSdl()) display_backend::SdlPump();
  // Example: last present at 100 ms and a pump at 110 ms gives a gap of 10 ms, under 16.7 ms, so
  // the request waits for a later pump.
  if (gPending && (!gHavePresented || ClockNowNs() - gLastPresentNs >= kMinPresentGapNs))
    DisplayPresentNow();
}

int DisplayPresentCount() { return gPresents; }

void DisplayWarpPointer(int x, int y) {
  if (gOpen && UseSdl()) display_backend::SdlWarp(x, y);
}

// The current mode's picture from the display start, 8-bit pixels through the DAC and 15-bit
// pixels directly, scaled by the largest whole factor that fits 640 x 480 and centred there
// (the aspect kept; the rest black).
void DisplayConvertFrame(uint32_t* out, int pitch) {
  // A 256-entry table from palette index to opaque ARGB, built from the DAC's byte triples through
  // DacToRgb.
  uint32_t lookup[256];
  const uint8_t* dac = VgaDac();
  for (int i = 0; i < 256; ++i)
    lookup[i] = 0xFF000000u | uint32_t(DacToRgb(dac[3 * i])) << 16 |
                uint32_t(DacToRgb(dac[3 * i + 1])) << 8 | DacToRgb(dac[3 * i + 2]);
  VgaView view = VgaCurrentView();
  const uint8_t* frame = VgaFrame() + view.start;
  int bpl = VgaBytesPerLine();
  // Example: a 320 x 200 view gives min(640/320, 480/200) = 2, so left = 0 and top = (480 - 400) /
  // 2 = 40.
  int scale = std::min(kVgaWidth / view.width, kVgaHeight / view.height);
  if (scale < 1) scale = 1;
  int left = (kVgaWidth - view.width * scale) / 2, top = (kVgaHeight - view.height * scale) / 2;
  uint64_t available = kVgaVideoMemory - view.start;
  for (int y = 0; y < kVgaHeight; ++y) {
    uint32_t* dst = out + y * pitch;
    int sy = (y - top) / scale;
    // A row above or below the picture, or one whose source line would run past the end of video
    // memory, is drawn black.
    if (y < top || sy >= view.height || uint64_t(sy + 1) * uint64_t(bpl) > available) {
      for (int x = 0; x < kVgaWidth; ++x) dst[x] = 0xFF000000u;
      continue;
    }
    const uint8_t* src = frame + sy * bpl;
    // Fast path: an 8-bit view at scale 1 that fills the width maps each byte straight through the
    // table.
    if (scale == 1 && view.bits == 8 && left == 0) {
      for (int x = 0; x < kVgaWidth; ++x) dst[x] = lookup[src[x]];
      continue;
    }
    for (int x = 0; x < kVgaWidth; ++x) {
      int sx = (x - left) / scale;
      if (x < left || sx >= view.width) {
        dst[x] = 0xFF000000u;
      } else if (view.bits == 8) {
        dst[x] = lookup[src[sx]];
      } else {
        // A little-endian 15-bit pixel holds 5 bits each of red, green and blue; v << 3 | v >> 2
        // widens 5 bits to 8, so 31 becomes 255 and 16 becomes 132.
        uint32_t p = uint32_t(src[2 * sx] | src[2 * sx + 1] << 8);
        uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        dst[x] = 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
      }
    }
  }
}

std::vector<uint8_t> DisplayFrameRgb() {
  std::vector<uint32_t> argb(size_t(kVgaWidth) * kVgaHeight);
  DisplayConvertFrame(argb.data(), kVgaWidth);
  // Drops the alpha byte, leaving packed RGB rows of kVgaWidth * 3 bytes.
  std::vector<uint8_t> rgb(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgb[3 * i] = uint8_t(argb[i] >> 16);
    rgb[3 * i + 1] = uint8_t(argb[i] >> 8);
    rgb[3 * i + 2] = uint8_t(argb[i]);
  }
  return rgb;
}

int DisplaySavePng(const char* path) {
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  return PngWriteRgb(path, kVgaWidth, kVgaHeight, rgb.data());
}

// These SDL-only calls return 1 when the display is closed or headless, and otherwise pass on the
// SDL backend's result.
int DisplayCaptureWindow(std::vector<uint8_t>* rgb) {
  if (!gOpen || !UseSdl()) return 1;
  return display_backend::SdlCapture(rgb);
}

int DisplayRequestWindowClose() {
  if (!gOpen || !UseSdl()) return 1;
  return display_backend::SdlRequestClose();
}

int DisplaySendKey(uint8_t scan, uint8_t ascii) {
  if (!gOpen || !UseSdl()) return 1;
  return display_backend::SdlSendKey(scan, ascii);
}

int DisplaySendPointer(int x, int y, uint16_t buttons) {
  if (!gOpen || !UseSdl()) return 1;
  return display_backend::SdlSendPointer(x, y, buttons);
}
