/*
 * Gathers named members, then writes them in the order added after the "WVK" mark, each as a
 * zero-padded 13-byte name, a 32-bit length and its data.
 */
#include "tools/writers/hog_writer.h"

#include <strings.h>

#include "tools/writers/wad_writer.h"

bool HogWriter::Add(const std::string& name, const std::vector<uint8_t>& bytes) {
  // At most 12 characters, so the padded name always ends in a zero byte.
  if (name.empty() || name.size() >= kHogNameBytes || name.find('\0') != std::string::npos)
    return false;
  for (const Member& m : members_)
    if (strcasecmp(m.name.c_str(), name.c_str()) == 0) return false;
  members_.push_back({name, bytes});
  return true;
}

void HogWriter::PutRawMember(std::vector<uint8_t>& out, const std::string& name, uint32_t length,
                             const std::vector<uint8_t>& data) {
  for (size_t i = 0; i < kHogNameBytes; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
  PutU32(out, length);
  out.insert(out.end(), data.begin(), data.end());
}

std::vector<uint8_t> HogWriter::Build() const {
  std::vector<uint8_t> out = {'W', 'V', 'K'};
  for (const Member& m : members_) PutRawMember(out, m.name, uint32_t(m.bytes.size()), m.bytes);
  return out;
}
