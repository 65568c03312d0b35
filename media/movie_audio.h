// The movie player's sound: the driver handle it plays through. Only the hand-over from the
// sound layer exists so far; the movie player builds its audio stream on it.
#pragma once
#include <cstdint>

// Keeps the driver handle of the sound layer (-1: the movie plays without sound).
void SetMovieSoundDriver(int32_t driver);
int32_t MovieSoundDriver();
