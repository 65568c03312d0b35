// The movies step: the test card "testcard.mve", a loose file of the game directory that
// movietool plays and the window test shows. It is a 640 x 480 8-bit movie for mode 101h at
// about 15 frames a second, six seconds long: its picture area takes palette changes in
// steps of colour, palette gradients and black-outs, and its sound is a compressed stereo
// tone that sweeps from the left side to the right and back.
#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/gen/context.h"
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
}  // namespace

bool GenerateMovies(GenContext& ctx) {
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
    w.BlockFrame(0, 0, kColumns, kRows, true, {});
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
