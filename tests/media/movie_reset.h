// Puts the movie player and the screen back as a process starts them, for the TearDown of every
// fixture whose tests play movies or describe a screen: a test's movie otherwise leaves its
// screen mode, the mode memory, the display open, its pictures in the video memory (a movie on
// alternate lines keeps what lies between them) and its palette in the DAC for the next test,
// and a screen a test described by hand may lie in that test's own memory.
#pragma once
#include <cstdint>
#include <vector>

#include "media/movie.h"
#include "media/movie_blit.h"
#include "media/movie_screen.h"

inline void ResetMoviePlayer() {
  StopMovie();
  FreeMovieBuffers();
  SetMovieScreenFlags(0);
  SetBiosVideoMode(0x13);  // entering a graphics mode clears the whole video memory
  const std::vector<uint8_t> black(3 * 256, 0);
  UploadMoviePaletteRange(black.data(), 0, 256);
  ResetMovieScreen();  // text mode, the display closed, the mode memory cleared
  MovieScreen = MovieScreenDesc{};
}
