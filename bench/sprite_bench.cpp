// Sprite and text drawing into the back buffer, the hottest drawing of a frame: raw and
// run-length sprites, whole and cut by the clip, plain and remapped; and a paragraph of text.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_screen.h"
#include "engine/font.h"
#include "engine/sprite.h"
#include "engine/sprite_file.h"
#include "engine/sprite_groups.h"
#include "tools/writers/font_writer.h"
#include "tools/writers/sprite_writer.h"
#include "tools/writers/wad_writer.h"

namespace {
constexpr int kSide = 48;
constexpr SpriteId kRaw = 0x10001;
constexpr SpriteId kRunLength = 0x10002;

// A headless screen and group 1 (a raw and a run-length sprite with holes) in a scratch
// directory, made once.
void Setup() {
  if (StartHeadlessScreen()) return;
  SpriteImage image;
  image.width = image.height = kSide;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) image.pixels.push_back(uint8_t((x / 6 + y / 6) % 3 ? 16 + x : 0));
  LoadSpriteGroupOne({SpriteRecord(image, kSpriteKindRaw), SpriteRecord(image, kSpriteKindRunLength)});

  FontDesign design = FixedFontDesign(12, 9, 13, 7, 6);
  design.glyphs[' '].advance = 4;
  std::vector<uint8_t> font = BuildFontFile(design);
  SetFontRecord(0, font.data() + 2, int32_t(font.size()) - 2);
}

// Arguments: run-length (0/1), cut by the clip (0/1), remapped (0/1).
void BM_DrawSprite(benchmark::State& state) {
  Setup();
  const SpriteId id = state.range(0) ? kRunLength : kRaw;
  const Rect clip = {0, 0, 200 + kSide / 2, 480};
  const Rect* c = state.range(1) ? &clip : nullptr;
  const int remap = state.range(2) ? 40 : kNoRemap;
  int x = 0;
  for (auto _ : state) {
    DrawSpriteEx(kBackSurface, id, 200 + (x & 7), 100, c, remap);
    ++x;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawSprite)->ArgNames({"rle", "clipped", "remap"})->ArgsProduct({{0, 1}, {0, 1}, {0, 1}});

void BM_DrawTextParagraph(benchmark::State& state) {
  Setup();
  std::string text;
  for (int i = 0; i < 12; ++i) text += "The colony grew along the river, and its fields fed the new settlers. ";
  TextBlock block{20, 20, 400, 239, 3 | kAlignJustify, text.c_str()};
  for (auto _ : state) DrawText(kBackSurface, &block, nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DrawTextParagraph);
}  // namespace
