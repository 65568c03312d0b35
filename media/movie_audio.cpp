// The movie player's driver handle, set by the sound layer at start-up.
#include "media/movie_audio.h"

namespace {
int32_t gMovieDriver = -1;
}

void SetMovieSoundDriver(int32_t driver) { gMovieDriver = driver; }
int32_t MovieSoundDriver() { return gMovieDriver; }
