// libFuzzer driver for a computer player's saved state, for long runs by hand; the test suite
// runs the same entry points over the inputs that once broke it and seeded mutations of a real
// saved state. Build it with clang against the project's sources and the generated game
// directory, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. -DAI_STATE_FUZZ_PLAY \
//     -DTARVELON_GAME_DIR=\"$PWD/build/run/game\" tests/fuzz/ai_state_fuzzer.cpp \
//     tests/support/ai_state_fuzz.cpp tests/support/small_game.cpp tests/support/harness.cpp \
//     platform/*.cpp engine/*.cpp flow/*.cpp model/*.cpp rules/*.cpp mapview/*.cpp \
//     media/*.cpp ai/*.cpp dialogs/*.cpp $(ls app/*.cpp | grep -v main.cpp) \
//     $(pkg-config --cflags --libs sdl2 x11) -lpng -lgtest -o ai_state_fuzzer
//   mkdir -p /tmp/aifuzz && cd /tmp/aifuzz && U5BACKEND=headless ./ai_state_fuzzer -max_len=7500
// Without AI_STATE_FUZZ_PLAY every input is decoded (with the attitude update) and written
// back; with it, the seat also plays its whole turn from the state.
#include <cstddef>
#include <cstdint>

#include "tests/support/ai_state_fuzz.h"
#include "tests/support/harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UseTestClock(1000000000ull);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#ifdef AI_STATE_FUZZ_PLAY
  AiStateFuzzPlay(data, size);
#else
  AiStateFuzzDecode(data, size);
#endif
  return 0;
}
