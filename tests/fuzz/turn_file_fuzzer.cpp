// libFuzzer drivers for turn files, for long runs by hand; the test suite runs the same entry
// points over seeded mutations of a real turn file. Build one with clang against the project's
// sources and the generated game directory, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -DTURN_FUZZ_PROCESS \
//     -DTARVELON_GAME_DIR=\"$PWD/build/run/game\" tests/fuzz/turn_file_fuzzer.cpp \
//     tests/support/turn_fuzz.cpp tests/support/small_game.cpp tests/support/harness.cpp \
//     platform/*.cpp engine/*.cpp flow/*.cpp model/*.cpp rules/*.cpp mapview/*.cpp \
//     media/*.cpp ai/*.cpp dialogs/*.cpp \
//     $(pkg-config --cflags --libs sdl2 x11) -lpng -lgtest -o turn_fuzzer
//   mkdir -p /tmp/turnfuzz && cd /tmp/turnfuzz && U5BACKEND=headless ./turn_fuzzer -max_len=60000
// Without TURN_FUZZ_PROCESS every input goes to the readers of a turn file only; with it, an
// input that reads is processed as a whole turn.
#include <cstddef>
#include <cstdint>

#include "tests/support/harness.h"
#include "tests/support/turn_fuzz.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseTestClock(1000000000ull);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef TURN_FUZZ_PROCESS
  TurnFileFuzzProcess(data, size);
#else
  TurnFileFuzzRead(data, size);
#endif
  return 0;
}
