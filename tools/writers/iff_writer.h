// Builds IFF pictures as the game reads them: chunks of a four-character tag, a 32-bit
// big-endian length and the data, padded to an even length; a picture is a "FORM" of type
// "PBM " (a byte a pixel) or "ILBM" (eight bit-planes of 80 bytes a row), with "BMHD", "CMAP"
// (256 x red, green, blue) and "BODY" (each 640-byte row compressed with ByteRun1). The
// generator makes the game's pictures with it; tests build their fixtures, odd ones included,
// from the same pieces.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kIffWidth = 640;
constexpr int kIffHeight = 480;

// One chunk: tag, big-endian length, data and the pad byte of an odd length.
std::vector<uint8_t> IffChunk(const std::string& tag, const std::vector<uint8_t>& data);
// A "FORM" of the given type around the chunks (each already built by IffChunk).
std::vector<uint8_t> IffForm(const std::string& type, const std::vector<std::vector<uint8_t>>& chunks);
// The 20-byte picture header for 640 x 480 x 8 bit-planes, compressed.
std::vector<uint8_t> IffBitmapHeader();
// ByteRun1 of one row: repeat runs for three or more equal bytes, literal runs otherwise.
std::vector<uint8_t> ByteRun1(const uint8_t* row, int n);
// A 640-byte row turned into eight bit-planes of 80 bytes.
std::vector<uint8_t> RowToPlanes(const uint8_t* row);
// A whole picture of 640 x 480 pixels (row after row) with a 768-byte palette.
std::vector<uint8_t> BuildPicture(const uint8_t* pixels, const uint8_t* palette, bool planar);
