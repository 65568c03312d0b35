// This build's version word: the CRC-32 of the data's "WADSTAMP" entry and then of the build
// strings. Machines of a network game compare it with bit 0 ignored.
#pragma once
#include <cstdint>

// Reads the data's stamp and computes the word; the start-up of the game calls it once the
// data library is open.
void ComputeVersionWord();
// The word; before ComputeVersionWord, that of the build strings alone.
uint32_t GetVersionWord();
