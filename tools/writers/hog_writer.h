// Builds "HOG" archives, the setup program's flat file of named members, little-endian:
//   "WVK" | member ... ; member: 13-byte name (zero-padded) | u32 length | data
// Members are laid out in the order they were added. The generator packs the setup program's
// files with it, and tests build their archive fixtures with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kHogNameBytes = 13;

class HogWriter {
 public:
  // Adds a member. False (nothing added) for an empty name, a name that does not fit 12
  // characters and its zero byte, or a name already present (without regard to case).
  bool Add(const std::string& name, const std::vector<uint8_t>& bytes);
  size_t Count() const { return members_.size(); }
  std::vector<uint8_t> Build() const;

  // Appends one member record as given: the name's first 13 bytes (zero-padded, so a 13-byte
  // name has no zero byte), the stated length and the data, which may differ from it. Tests
  // use it for damaged archives.
  static void PutRawMember(std::vector<uint8_t>& out, const std::string& name, uint32_t length,
                           const std::vector<uint8_t>& data);

 private:
  struct Member {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Member> members_;
};
