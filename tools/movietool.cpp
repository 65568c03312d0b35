// movietool: plays a ".mve" movie file through the game's own player, and codes movies.
//
//   movietool play FILE [--png OUT [--frame N]]
//   movietool encode OUT WIDTH HEIGHT PALETTE FRAME...
//
// encode writes a silent 8-bit movie for mode 101h at 15 frames a second: WIDTH x HEIGHT
// pixels (multiples of 8), PALETTE a file of 256 entries of 6-bit red, green and blue, and
// each FRAME a file of WIDTH x HEIGHT palette indices. The frames are coded losslessly as
// block-opcode frames; the same input always gives the same file.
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
#include <vector>

#include "app/hooks.h"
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
#include "tools/writers/movie_encoder.h"
#include "tools/writers/movie_writer.h"

namespace {
constexpr uint32_t kDefaultCard = 0xE018;
std::string gPng;
int gFrame = 10;
int gShown = 0;
bool gSaveNext = false;

int Usage() {
  std::fprintf(stderr,
               "usage: movietool play FILE [--png OUT [--frame N]]\n"
               "       movietool encode OUT WIDTH HEIGHT PALETTE FRAME...\n");
  return 2;
}

bool ReadFile(const char* path, size_t size, std::vector<uint8_t>* out) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  out->assign(size, 0);
  bool ok = std::fread(out->data(), 1, size, f) == size && std::fgetc(f) == EOF;
  std::fclose(f);
  return ok;
}

int Encode(int argc, char** argv) {
  if (argc < 7) return Usage();
  int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  if (width < 16 || height < 8 || width % 8 || height % 8 || width > 640 || height > 480) {
    std::fprintf(stderr, "movietool: the size must be multiples of 8, up to 640 x 480\n");
    return 2;
  }
  std::vector<uint8_t> palette;
  if (!ReadFile(argv[5], 768, &palette)) {
    std::fprintf(stderr, "movietool: %s is not a palette of 768 bytes\n", argv[5]);
    return 1;
  }
  for (uint8_t& v : palette) v &= 0x3F;
  uint16_t cols = uint16_t(width / 8), rows = uint16_t(height / 8);
  MovieWriter w;
  w.BeginChunk();
  w.ScreenMode(0x101);
  w.Timer(66659, 1);  // 79545 timer ticks: 15 frames a second
  w.VideoBuffers(cols, rows);
  w.Palette(0, palette);
  w.EndOfChunk();
  MovieVideoEncoder enc(cols, rows);
  MovieRegion all{0, 0, cols, rows};
  for (int i = 6; i < argc; ++i) {
    std::vector<uint8_t> frame;
    if (!ReadFile(argv[i], size_t(width) * size_t(height), &frame)) {
      std::fprintf(stderr, "movietool: %s is not a frame of %d x %d bytes\n", argv[i], width, height);
      return 1;
    }
    w.BeginChunk();
    w.AudioStep();
    bool ok = WriteMovieBlockFrame(w, all, true, enc.Blocks(frame, all, true));
    ok = (i == 6 ? w.ShowFrame(0, 256) : w.ShowFrame(0, 0)) && ok;
    if (!ok || !w.EndOfChunk()) {
      std::fprintf(stderr, "movietool: frame %s does not fit a chunk\n", argv[i]);
      return 1;
    }
  }
  w.BeginChunk();
  w.End();
  if (!w.Save(argv[2])) {
    std::fprintf(stderr, "movietool: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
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
  InstallHooks();
  if (argc >= 2 && std::strcmp(argv[1], "encode") == 0) return Encode(argc, argv);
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
