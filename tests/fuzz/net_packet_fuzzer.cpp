// libFuzzer driver for the received-datagram path, for long runs by hand; the test suite runs
// the same entry point over a fixed corpus and seeded datagrams. Build it with clang against
// the project's sources, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -I. tests/fuzz/net_packet_fuzzer.cpp \
//     tests/support/net_fuzz.cpp platform/*.cpp engine/*.cpp flow/*.cpp model/*.cpp rules/*.cpp \
//     mapview/*.cpp media/*.cpp ai/*.cpp $(pkg-config --cflags --libs sdl2 x11) -lpng -o net_packet_fuzzer
//   U5BACKEND=headless ./net_packet_fuzzer -max_len=1024
#include <cstddef>
#include <cstdint>

#include "tests/support/net_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetFuzzDatagram(data, size);
  return 0;
}
