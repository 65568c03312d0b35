// libFuzzer driver for the setup program's key decoder, for long runs by hand; the test suite
// runs the same entry point over the inputs that once broke it and seeded random bytes. Build it
// with clang against the platform's sources, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. tests/fuzz/key_decoder_fuzzer.cpp \
//     tests/support/key_fuzz.cpp platform/*.cpp $(pkg-config --cflags --libs sdl2 x11) -lpng \
//     -o key_decoder_fuzzer
//   ./key_decoder_fuzzer -max_len=256
// An output that is not whole keys stops the run as a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/support/key_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (KeyDecoderFuzz(data, size) != 1) std::abort();
  return 0;
}
