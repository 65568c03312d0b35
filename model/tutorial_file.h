// Two small files of the model, both plain (not scrambled) in the current directory.
//
// "U5TUT.DAT", the tutorial progress file: the 700 bytes of advice flags (7 rows of 100, seat
// order, flag n of a row is bit n % 8 of byte n / 8), read at start-up and written at shutdown
// so that an advisor text once seen is not shown again.
//
// "cheat.map", the map dump a tester starts a game on while debug switch 1 is on: the cells of
// the square x, y = 6..250 (245 x 245), x outer and y inner, 4 bytes a cell in the order
// seen bits, shape and flags, height, terrain (cell bytes 3, 1, 2, 0). 240,100 bytes.
#pragma once
#include <cstdint>

constexpr const char* kTutorialFileName = "U5TUT.DAT";
constexpr const char* kMapDumpFileName = "cheat.map";
constexpr int32_t kMapDumpFirstCell = 6;
constexpr int32_t kMapDumpSide = 245;
constexpr int32_t kMapDumpSize = kMapDumpSide * kMapDumpSide * 4;

// 1 when all 700 bytes were read, else 0 (a missing file; a short file keeps what it gave).
int32_t LoadTutorialState();
// 1 when all 700 bytes were written, else 0. The file is written beside and then renamed over
// the old one, so a failed write leaves the previous file.
int32_t SaveTutorialState();
// Reads the dump into the map cells: the file layer's close result, or -1 when the file
// cannot be opened or holds fewer or more than 240,100 bytes (the map then stays as it is).
int32_t LoadMapDump();
