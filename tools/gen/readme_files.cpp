// The readme and questions files of the three languages, from data/readme/ (UTF-8, LF): each is
// turned into code page 437 with CR LF line ends, and a line longer than the viewer's 78 columns
// is wrapped at its last blank within them, its continuation indented like the line itself.
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tools/gen/context.h"

namespace {
constexpr size_t kWidth = 78;

struct Source {
  const char* source;
  const char* output;
};
constexpr Source kFiles[] = {
    {"readme/readme_en.txt", "readme.txt"}, {"readme/readme_fr.txt", "readme.fre"},
    {"readme/readme_de.txt", "readme.ger"}, {"readme/faq_en.txt", "tarvelon.faq"},
    {"readme/faq_fr.txt", "tarvelon.fre"},  {"readme/faq_de.txt", "tarvelon.ger"},
};

bool Wrap(const std::string& line, std::vector<std::string>* out) {
  std::string rest = line;
  size_t indent = rest.find_first_not_of(' ');
  if (indent == std::string::npos) indent = 0;
  while (rest.size() > kWidth) {
    size_t cut = rest.rfind(' ', kWidth);
    if (cut == std::string::npos || cut <= indent) return false;
    out->push_back(rest.substr(0, cut));
    size_t next = rest.find_first_not_of(' ', cut);
    rest = std::string(indent, ' ') + rest.substr(next == std::string::npos ? rest.size() : next);
  }
  out->push_back(rest);
  return true;
}
}  // namespace

bool GenerateReadmeFiles(GenContext& ctx) {
  for (const Source& f : kFiles) {
    std::vector<uint8_t> bytes;
    if (!ctx.ReadSource(f.source, &bytes)) continue;
    std::string text = Cp437FromUtf8(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t nl = text.find('\n', pos);
      std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!Wrap(line, &lines)) ctx.Error(std::string(f.source) + ": a word too long to wrap");
      if (nl == std::string::npos) break;
      pos = nl + 1;
    }
    std::string out;
    for (const std::string& l : lines) out += l + "\r\n";
    ctx.Loose(f.output, std::vector<uint8_t>(out.begin(), out.end()));
  }
  return !ctx.Failed();
}
