// PNG files of RGB images: the frames saved for a person to look at, and read back by tests.
// The format code is libpng's.
#pragma once
#include <cstdint>
#include <vector>

// Writes `width` x `height` RGB bytes (row after row) as a compressed 8-bit RGB PNG file.
// 0 on success, 1 when the size is not positive or the file cannot be written.
int PngWriteRgb(const char* path, int width, int height, const uint8_t* rgb);
// Reads a PNG file of any colour type as 8-bit RGB bytes, row after row. 0 on success, 1 when
// the file cannot be read or is not a PNG.
int PngReadRgb(const char* path, int* width, int* height, std::vector<uint8_t>* rgb);
