// A robustness entry point for the terminal's key decoder: arbitrary bytes, as typed or pasted
// into the setup program, are fed one at a time at one moment, except that after a byte of 80h
// or above the clock moves on by 0, 10, 20 or 30 ms (its low two bits): a run of plain bytes
// arrives as one read, and lone Escapes and sequences split over reads occur too.
#pragma once
#include <cstddef>
#include <cstdint>

// 1 when the scan codes that came out are whole keys: every press (after its E0h prefix, if
// any) released in the reverse order of the presses, nothing left pressed and no sequence
// pending once the Escape limit has passed; 0 otherwise.
int KeyDecoderFuzz(const uint8_t* data, size_t size);
