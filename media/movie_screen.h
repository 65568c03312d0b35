// The movie player's screen modes and palette path: SetMovieScreenMode puts the card into a
// movie's mode through the VESA services or a tweaked VGA timing and describes the screen to
// the copies (media/movie_blit.h); the palette hook loads the DAC.
#pragma once
#include <cstdint>

int SetMovieScreenMode(int16_t code);
int SetVesaMovieMode(int32_t mode);
// Text mode, and the movie may choose its mode again.
void ResetMovieScreen();
// Clears the mode memory only (what ResetMovieScreen does besides setting text mode and
// giving back the conventional memory).
void ForgetMovieScreenMode();
// Gives back the conventional memory the VESA calls used; the next call takes it again.
void ReleaseMovieScreenMemory();
void UploadMoviePaletteRange(const uint8_t* palette, uint32_t first, uint32_t count);
// Opcode 13: 32 mask bytes, each followed by 3 bytes per set bit. Returns the bytes consumed,
// or -1 when the data (len bytes) is shorter than the masks name.
int32_t UnpackMoviePalette(const uint8_t* data, uint32_t len);
void WaitRetrace(int flag);
void SetBiosVideoMode(uint16_t ax);
// VESA display start (function 07h).
int VesaSetDisplayStart(uint32_t column, uint32_t line);

// The values of the tweak generator: the miscellaneous output and CRT registers 0-23.
struct VgaTiming {
  uint8_t misc;
  uint8_t crtc[24];
};
VgaTiming BuildVgaTiming(const int a[15]);
void ApplyVgaTiming(const VgaTiming& t, bool unchained, bool setBiosFirst);
