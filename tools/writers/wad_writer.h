// Builds data libraries ("MVD*.wad") in the game's library format, little-endian:
//   u32 directory size D | u8 entry count N | directory (N entries) | entry bytes
//   entry: u32 offset from the start of the file | u32 size | name, NUL-terminated
// Entries are laid out in the order they were added, so the same input gives the same bytes.
// The generator packs the game's data with it, and tests build their fixtures with it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kWadMaxEntries = 255;

class WadWriter {
 public:
  // Adds an entry. False (nothing added) for an empty name, a name already present (without
  // regard to case) or a library that already holds 255 entries.
  bool Add(const std::string& name, const std::vector<uint8_t>& bytes);
  bool Add(const std::string& name, const std::string& text);
  size_t Count() const { return entries_.size(); }
  // The whole library file.
  std::vector<uint8_t> Build() const;

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<Entry> entries_;
};

// Little-endian field writers for on-disk records.
void PutU8(std::vector<uint8_t>& out, uint8_t v);
void PutU16(std::vector<uint8_t>& out, uint16_t v);
void PutU32(std::vector<uint8_t>& out, uint32_t v);

// Whole-file helpers. WriteFileBytes replaces the file (through a temporary name) and leaves
// an identical file untouched, so unchanged outputs keep their times.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes);
