// The directory is sized first (each entry 8 bytes plus its name and NUL), so every entry's
// offset is known before any byte is written.
#include "tools/writers/wad_writer.h"

#include <strings.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/datalib.h"

void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
// Low byte first; the same order is used by PutU32 below.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

bool WadWriter::Add(const std::string& name, const std::vector<uint8_t>& bytes) {
  // Names containing a NUL are refused because the directory stores names NUL-terminated.
  if (name.empty() || name.find('\0') != std::string::npos || entries_.size() >= kWadMaxEntries) return false;
  for (const Entry& e : entries_)
    if (strcasecmp(e.name.c_str(), name.c_str()) == 0) return false;
  entries_.push_back({name, bytes});
  return true;
}

bool WadWriter::Add(const std::string& name, const std::string& text) {
  return Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> WadWriter::Build() const {
  uint32_t dirSize = 0;
  // Sizes the directory first so every data offset is known before writing.
  for (const Entry& e : entries_) dirSize += kLibraryEntryFixedSize + uint32_t(e.name.size()) + 1;
  std::vector<uint8_t> out;
  PutU32(out, dirSize);
  // The count fits one byte because Add stops at 255 entries.
  PutU8(out, uint8_t(entries_.size()));
  uint32_t offset = kLibraryHeaderSize + dirSize;
  for (const Entry& e : entries_) {
    PutU32(out, offset);
    PutU32(out, uint32_t(e.bytes.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    out.push_back(0);
    // The data follows in directory order, so each offset is the previous one plus that entry's
    // size: entries of 10 and 3 bytes start at X and X + 10.
    offset += uint32_t(e.bytes.size());
  }
  for (const Entry& e : entries_) out.insert(out.end(), e.bytes.begin(), e.bytes.end());
  return out;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Reaching end of file is expected here; only an open failure or a stream error fails.
  return !in.bad();
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> old;
  // Identical content is left alone so the file's time does not change.
  if (ReadFileBytes(path, &old) && old == bytes) return true;
  std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The flush result is checked before renaming, so an incomplete temporary never replaces path.
    if (!out.flush()) return false;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0;
}
