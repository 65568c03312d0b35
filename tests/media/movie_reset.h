// Puts the movie player back as a process starts it, for the TearDown of every fixture whose
// tests play movies or describe a screen: a test's movie otherwise leaves its screen mode, the
// mode memory and the display open for the next test, and a screen a test described by hand
// may lie in that test's own memory.
#pragma once
#include "media/movie.h"
#include "media/movie_blit.h"
#include "media/movie_screen.h"

inline void ResetMoviePlayer() {
  StopMovie();
  FreeMovieBuffers();
  SetMovieScreenFlags(0);
  ResetMovieScreen();  // text mode, the display closed, the mode memory cleared
  MovieScreen = MovieScreenDesc{};
}
