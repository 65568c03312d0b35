// The language texts: the string tables and fact files of data/ go into the library
// "MVDTEXT.wad" as they are (ISO 8859-1, CR LF lines). They are checked first, since the game
// reads them without complaint: a line shorter than four characters silently ends a string
// table, a line feed without a carriage return joins two lines, and UTF-8 bytes show as
// stars. Every string id and fact group must exist in all three languages.
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tools/gen/context.h"

namespace {
const char kTextLibrary[] = "MVDTEXT.wad";
const char* const kStringFiles[] = {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"};
const char* const kFactFiles[] = {"FACTENG.STR", "FACTFRE.STR", "FACTGER.STR"};
constexpr size_t kIdLength = 4;

// Lines as the game splits them: a line ends at CR, and runs of CR and LF after it are skipped.
std::vector<std::string> SplitLines(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t start = i;
    while (i < bytes.size() && bytes[i] != '\r') ++i;
    lines.emplace_back(bytes.begin() + long(start), bytes.begin() + long(i));
    if (i < bytes.size()) {
      while (i < bytes.size() && (bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    }
  }
  return lines;
}

// Encoding and line-end checks shared by both kinds of file.
bool CheckBytes(GenContext& ctx, const std::string& name, const std::vector<uint8_t>& bytes) {
  bool ok = true;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      ctx.Error(name + ": a line ends without CR at byte " + std::to_string(i));
      ok = false;
      break;
    }
    if ((bytes[i] == 0xC2 || bytes[i] == 0xC3) && i + 1 < bytes.size() && bytes[i + 1] >= 0x80 &&
        bytes[i + 1] <= 0xBF) {
      ctx.Error(name + ": UTF-8 text at byte " + std::to_string(i) + "; the files are ISO 8859-1");
      ok = false;
      break;
    }
  }
  return ok;
}

bool ReadStringIds(GenContext& ctx, const std::string& name, std::set<std::string>* ids) {
  std::vector<uint8_t> bytes;
  if (!ctx.ReadSource(name, &bytes) || !CheckBytes(ctx, name, bytes)) return false;
  std::vector<std::string> lines = SplitLines(bytes);
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& line = lines[n];
    if (line.size() < kIdLength) {
      ctx.Error(name + ": line " + std::to_string(n + 1) + " is shorter than an id and would end the table");
      return false;
    }
    if (!ids->insert(line.substr(0, kIdLength)).second) {
      ctx.Error(name + ": id " + line.substr(0, kIdLength) + " defined twice");
      return false;
    }
  }
  ctx.Library(kTextLibrary).Add(name, bytes);
  return true;
}

bool ReadFactGroups(GenContext& ctx, const std::string& name, std::set<std::string>* groups) {
  std::vector<uint8_t> bytes;
  if (!ctx.ReadSource(name, &bytes) || !CheckBytes(ctx, name, bytes)) return false;
  for (const std::string& line : SplitLines(bytes)) {
    if (line.size() > 5 && line.compare(0, 2, "~~") == 0 && !groups->insert(line.substr(2, kIdLength)).second) {
      ctx.Error(name + ": fact group " + line.substr(2, kIdLength) + " appears twice");
      return false;
    }
  }
  ctx.Library(kTextLibrary).Add(name, bytes);
  return true;
}

template <typename Read>
bool SameInAllLanguages(GenContext& ctx, const char* const (&files)[3], const char* what, Read read) {
  std::set<std::string> sets[3];
  for (int i = 0; i < 3; ++i)
    if (!read(ctx, files[i], &sets[i])) return false;
  for (int i = 1; i < 3; ++i) {
    for (const std::string& id : sets[0])
      if (!sets[i].count(id)) ctx.Error(std::string(files[i]) + ": " + what + " " + id + " is missing");
    for (const std::string& id : sets[i])
      if (!sets[0].count(id)) ctx.Error(std::string(files[0]) + ": " + what + " " + id + " is missing");
  }
  return !ctx.Failed();
}
}  // namespace

bool GenerateText(GenContext& ctx) {
  return SameInAllLanguages(ctx, kStringFiles, "string id", ReadStringIds) &&
         SameInAllLanguages(ctx, kFactFiles, "fact group", ReadFactGroups);
}
