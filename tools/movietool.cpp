// movietool: plays a ".mve" movie file through the game's own player.
//
//   movietool play FILE [--png OUT [--frame N]]
//
// It starts the game's engine (memory, data directory, mouse, sound, screen and keyboard)
// and plays the file with PlayMovieFile in the game's window, with its sound through the
// sound card named in "tarvelon.cfg" (a Sound Blaster 16 when none is named); Esc ends the
// movie. With --png frame N (counted from 1, default 10) is saved as a PNG file as the
// screen shows it after the frame. With the headless
// backend (U5BACKEND=headless) the movie plays on a virtual clock at once.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/datalib.h"
#include "engine/input.h"
#include "engine/memory.h"
#include "engine/screen.h"
#include "engine/startup.h"
#include "media/movie.h"
#include "media/movie_file.h"
#include "media/movie_video.h"
#include "media/sound.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace {
constexpr uint32_t kDefaultCard = 0xE018;
std::string gPng;
int gFrame = 10;
int gShown = 0;
bool gSaveNext = false;

int Usage() {
  std::fprintf(stderr, "usage: movietool play FILE [--png OUT [--frame N]]\n");
  return 2;
}

// Shows each frame as the player does and marks the chosen one; the present that follows it
// (the poll routine's, after the palette is loaded) saves the picture.
void CountingShowHook(const uint8_t* buf, uint32_t rowBytes, uint32_t lines, uint32_t left,
                      uint32_t top, uint32_t width, uint32_t n, uint32_t x, uint32_t y) {
  ShowMovieFrameDefault(buf, rowBytes, lines, left, top, width, n, x, y);
  if (++gShown == gFrame) gSaveNext = true;
}

void SaveAfterPresent() {
  if (!gSaveNext) return;
  gSaveNext = false;
  if (DisplaySavePng(gPng.c_str()) != 0) std::fprintf(stderr, "movietool: cannot write %s\n", gPng.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "play") != 0) return Usage();
  std::string file = argv[2];
  for (int i = 3; i < argc; i += 2) {
    if (i + 1 < argc && std::strcmp(argv[i], "--png") == 0) gPng = argv[i + 1];
    else if (i + 1 < argc && std::strcmp(argv[i], "--frame") == 0) gFrame = std::atoi(argv[i + 1]);
    else return Usage();
  }
  if (PlatformBackend() == Backend::Headless) ClockUseVirtual(0);
  gProgramPath = argv[0];
  MemoryInit();
  DataLibraryInit();
  MouseInit();
  SndReadConfig("tarvelon.cfg");
  if (SndCaps.wDeviceID == 0 || int32_t(SndCaps.wDeviceID) == -1) SndCaps.wDeviceID = kDefaultCard;
  if (SndLoadDriver() != 0 || !SndIsOn())
    std::fprintf(stderr, "movietool: no sound driver; the movie plays silent\n");
  if (ScreenInit() != 0) {
    std::fprintf(stderr, "movietool: the screen did not start\n");
    return 1;
  }
  if (!gPng.empty()) {
    SetMovieShowHook(CountingShowHook);
    SetDisplayPresentObserver(SaveAfterPresent);
  }
  int r = PlayMovieFile(file.c_str());
  std::printf("%s: %d (%s)\n", file.c_str(), r, r == -1 ? "not found" : MovieErrorText(r));
  uint32_t shown = 0, dropped = 0;
  GetMovieFrameCounts(&shown, &dropped);
  std::printf("frames shown %u, dropped %u\n", shown, dropped);
  ScreenShutdown();
  SndShutdown();
  return r == 0 ? 0 : 1;
}
