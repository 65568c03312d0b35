// The numbered test messages that network test peers exchange: message k of a sender (named
// by its node name) and a kind (direct or to all) has a length of 0 to 536 bytes and contents
// drawn from a generator seeded by those three, so a receiver's log can be checked without
// the sender's help.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t kTestMessageDirect = 20;  // above every application message type
constexpr uint32_t kTestMessageToAll = 21;

inline uint64_t TestMessageMix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

inline std::vector<uint8_t> TestMessage(const std::string& sender, uint32_t kind, uint32_t k) {
  uint64_t state = 1469598103934665603ull;
  for (char c : sender) state = (state ^ uint8_t(c)) * 1099511628211ull;
  state = TestMessageMix(state ^ (uint64_t(kind) << 32) ^ k);
  std::vector<uint8_t> bytes(size_t(state % 537));
  for (uint8_t& b : bytes) b = uint8_t((state = TestMessageMix(state)) >> 56);
  return bytes;
}
