// A reference is parsed by one recursive walk; an unclosed or damaged reference (only possible
// in a damaged file) ends at the end of the text, so resolving never reads past it.
#include "rules/text_refs.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/compose.h"
#include "engine/strings.h"
#include "model/model_text.h"

namespace {
constexpr int32_t kIdLength = 4;
constexpr int32_t kResolvedMax = 512;

std::string Ref(const std::string& id, std::initializer_list<std::string> args) {
  std::string out(1, kRefOpen);
  out += id;
  for (const std::string& a : args) {
    out += kRefArg;
    out += a;
  }
  out += kRefClose;
  return out;
}

// Which bytes belong to markers (an opening byte with its id, an argument byte, a closing
// byte) and so may never be cut.
std::vector<bool> MarkerBytes(const std::string& text) {
  std::vector<bool> marker(text.size(), false);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kRefOpen) {
      for (size_t j = i; j < text.size() && j <= i + kIdLength; ++j) marker[j] = true;
      i += kIdLength;
    } else if (text[i] == kRefArg || text[i] == kRefClose) {
      marker[i] = true;
    }
  }
  return marker;
}

// Resolves text[*pos ..] up to a byte that ends the current level (an argument or closing
// byte when nested) or the end.
std::string ResolveFrom(const std::string& text, size_t* pos, bool nested) {
  std::string out;
  while (*pos < text.size()) {
    const char c = text[*pos];
    if (nested && (c == kRefArg || c == kRefClose)) break;
    if (c != kRefOpen) {
      out += c;
      ++*pos;
      continue;
    }
    ++*pos;
    if (*pos + kIdLength > text.size()) {
      *pos = text.size();
      break;
    }
    StringId id = 0;
    for (int32_t k = 0; k < kIdLength; ++k) id = id << 8 | uint8_t(text[*pos + k]);
    *pos += kIdLength;
    std::vector<std::string> args;
    while (*pos < text.size() && text[*pos] == kRefArg) {
      ++*pos;
      args.push_back(ResolveFrom(text, pos, true));
    }
    if (*pos < text.size() && text[*pos] == kRefClose) ++*pos;
    auto arg = [&](size_t i) { return i < args.size() ? args[i].c_str() : ""; };
    SetNamedPointer("identifier", arg(0));
    SetNamedPointer("countryIsh", arg(1));
    char composed[kResolvedMax];
    xsprintf(composed, ModelString(id), arg(0), arg(1), arg(2), arg(3));
    out += composed;
  }
  return out;
}
}  // namespace

std::string TextRef(const char (&id)[5], std::initializer_list<std::string> args) {
  return Ref(std::string(id, kIdLength), args);
}

std::string TextRefOf(uint32_t id, std::initializer_list<std::string> args) {
  const char chars[kIdLength] = {char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
  return Ref(std::string(chars, kIdLength), args);
}

bool ReadTextRef(const std::string& stored, uint32_t* id, std::vector<std::string>* args) {
  const size_t size = stored.size();
  if (size < size_t(kIdLength) + 2 || stored[0] != kRefOpen || stored[size - 1] != kRefClose) return false;
  uint32_t value = 0;
  for (int32_t k = 1; k <= kIdLength; ++k) value = value << 8 | uint8_t(stored[size_t(k)]);
  std::vector<std::string> found;
  int32_t depth = 0;
  for (size_t i = kIdLength + 1; i + 1 < size; ++i) {
    const char c = stored[i];
    if (depth == 0 && c == kRefArg) {
      found.emplace_back();
      continue;
    }
    if (depth == 0 && (c == kRefClose || found.empty())) return false;
    if (c == kRefOpen) {
      // An id's bytes are any bytes: copy them whole.
      if (i + kIdLength >= size) return false;
      found.back().append(stored, i, kIdLength + 1);
      i += kIdLength;
      ++depth;
      continue;
    }
    if (c == kRefClose) --depth;
    found.back() += c;
  }
  if (depth != 0) return false;
  *id = value;
  *args = std::move(found);
  return true;
}

void FitText(const std::string& text, char* field, int32_t size) {
  if (size <= 0) return;
  std::string t = text;
  const size_t room = size_t(size - 1);
  if (t.size() > room) {
    std::vector<bool> marker = MarkerBytes(t);
    for (size_t i = t.size(); i-- > 0 && t.size() > room;)
      if (!marker[i]) {
        t.erase(i, 1);
        marker.erase(marker.begin() + long(i));
      }
    if (t.size() > room) t.clear();  // markers alone would not fit: keep no broken reference
  }
  std::memset(field, 0, size_t(size));
  std::memcpy(field, t.data(), t.size());
}

std::string ResolveText(const std::string& stored) {
  size_t pos = 0;
  return ResolveFrom(stored, &pos, false);
}

void ResolveText(const char* stored, char* out, int32_t size) {
  if (size <= 0) return;
  const std::string r = ResolveText(std::string(stored ? stored : ""));
  const size_t n = r.size() < size_t(size - 1) ? r.size() : size_t(size - 1);
  std::memcpy(out, r.data(), n);
  out[n] = 0;
}
