// The four movies of the game directory played as the game plays them (PlayMovieFile), with
// the silent driver on the test clock: every shown frame and the sound are fixed, nothing is
// dropped, and the offset decoders are on their path.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/crc32.h"
#include "media/movie.h"
#include "media/movie_decoders.h"
#include "media/movie_file.h"
#include "media/movie_video.h"
#include "platform/display.h"
#include "platform/vga.h"
#include "tests/media/sound_fixture.h"

namespace {

// The opcodes of a movie file's records, in order: after the 26-byte header, chunks of a
// length and a type, each holding records of a length, an opcode and a version.
std::vector<uint8_t> RecordOpcodes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::vector<uint8_t> ops;
  size_t p = 26;
  while (p + 4 <= file.size()) {
    size_t end = std::min(p + 4 + size_t(file[p] | file[p + 1] << 8), file.size());
    for (p += 4; p + 4 <= end; p += 4 + size_t(file[p] | file[p + 1] << 8))
      ops.push_back(file[p + 2]);
    p = end;
  }
  return ops;
}

std::vector<uint32_t> gFrames;
void RecordFrame() {
  std::vector<uint8_t> rgb = DisplayFrameRgb();
  gFrames.push_back(Crc32Update(0, rgb.data(), int32_t(rgb.size())));
}

class DefaultMovies : public SoundTest {
 protected:
  void TearDown() override {
    SetDisplayPresentObserver(nullptr);
    SoundTest::TearDown();
  }
};

TEST_F(DefaultMovies, PlayWithFixedFramesAndSound) {
  struct Case {
    const char* file;
    uint32_t frames;
    uint32_t pictures;  // CRC-32 of the shown frames' CRC-32 values
    uint32_t sound;     // CRC-32 of the captured sound
  } cases[] = {
      {"jxlogo.mve", 75, 0x2b323f32u, 0x2b8047bcu},
      {"introeng.mve", 120, 0xec353919u, 0xa36e1fb7u},
      {"introfre.mve", 120, 0xcb0e673fu, 0xa36e1fb7u},
      {"introger.mve", 120, 0xf1bf5cbeu, 0xa36e1fb7u},
  };
  StartWithCard();
  for (const Case& c : cases) {
    std::string path = GameDir() + "/" + c.file;
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    EXPECT_LT(std::filesystem::file_size(path), 2u * 1024 * 1024) << c.file;
    SosTakeCapturedOutput();
    gFrames.clear();
    SetDisplayPresentObserver(RecordFrame);
    EXPECT_EQ(PlayMovieFile(c.file), 0) << c.file;
    SetDisplayPresentObserver(nullptr);
    uint32_t shown = 0, dropped = 9;
    GetMovieFrameCounts(&shown, &dropped);
    EXPECT_EQ(shown, c.frames) << c.file;
    EXPECT_EQ(dropped, 0u) << c.file;
    EXPECT_EQ(VgaCurrentMode(), 0x101);
    // The game's own path reaches both offset decoders: the movie holds offset frames
    // (opcode 6) and changed-offset frames (opcode 16).
    std::vector<uint8_t> ops = RecordOpcodes(path);
    EXPECT_NE(std::count(ops.begin(), ops.end(), 6), 0) << c.file;
    EXPECT_NE(std::count(ops.begin(), ops.end(), 16), 0) << c.file;
    Run(1000);
    // The sound from its first frame that is not silent to its last that is not.
    std::vector<int16_t> played = SosTakeCapturedOutput();
    size_t first = 0, end = played.size();
    while (first + 1 < end && played[first] == 0 && played[first + 1] == 0) first += 2;
    while (end > first + 1 && played[end - 1] == 0 && played[end - 2] == 0) end -= 2;
    played = std::vector<int16_t>(played.begin() + long(first), played.begin() + long(end));
    ASSERT_GE(gFrames.size(), size_t(c.frames)) << c.file;
    gFrames.resize(c.frames);  // the presents after each frame
    uint32_t pictures = Crc32Update(0, reinterpret_cast<const uint8_t*>(gFrames.data()),
                                    int32_t(gFrames.size() * 4));
    uint32_t sound = Crc32Update(0, reinterpret_cast<const uint8_t*>(played.data()),
                                 int32_t(played.size() * 2));
    EXPECT_EQ(pictures, c.pictures) << c.file;
    EXPECT_EQ(sound, c.sound) << c.file;
  }
}

}  // namespace
