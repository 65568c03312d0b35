// A small PNG writer for RGB images: the frame saved for a person to look at.
#pragma once
#include <cstdint>

// Writes `width` x `height` RGB bytes (row after row) as an 8-bit RGB PNG file, with stored
// (uncompressed) deflate blocks. 0 on success, 1 when the file cannot be written.
int PngWriteRgb(const char* path, int width, int height, const uint8_t* rgb);
