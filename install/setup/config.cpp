// "tarvelon.cfg" as the setup program reads and writes it. The file is read in text mode (a
// CR before an LF is dropped) in pieces of at most 79 characters; "DigiDeviceID" and
// "DigiPort" are hexadecimal when written "0x..." and decimal otherwise, so a file that the
// game rewrote in decimal keeps its card. The lines of other keys are kept for the writer.
#include "install/setup/config.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "install/setup/setup.h"
#include "install/setup/texts.h"

namespace setup {

int32_t DigiNum = 0;
int16_t PortNum = -1;
int16_t IrqNum = -1;
int16_t DmaNum = -1;
uint8_t Config_channels_reversed = 0;
int32_t CleverNum = 317;

const char* const digi_dev_str = "DigiDeviceID";
const char* const digi_port_str = "DigiPort";
const char* const digi_irq_str = "DigiIrq";
const char* const digi_dma_str = "DigiDma";
const char* const stereo_rev_str = "StereoReverse";
const char* const lang_str = "Language";
const char* const clever_str = "EnhanceVideo";
const char* const digi_volume_str = "DigiVolume";
int16_t MusicPortNum = -1;

namespace {
constexpr char kConfigName[] = "tarvelon.cfg";
constexpr char kTempName[] = "tarvelon.tmp";
constexpr size_t kPiece = 79;

Text3 write_open_error_str = {
    "Unable to open TARVELON.CFG for writing.\n \nCheck attributes on file and try again.",
    "Impossible d'ouvrir TARVELON.CFG pour écrire.\n \nVérifiez attributs du fichier et ressayez.",
    "Kann TARVELON.CFG zum Schreiben nicht öffnen.\n \nAttribute der Datei überprüfen und noch "
    "einmal probieren."};

// What the file held besides the setup program's keys, and its "Language" value.
std::vector<std::string> other_lines;
int32_t language_value = 0;

const char* const kOwnKeys[] = {clever_str, digi_dev_str, digi_port_str, digi_irq_str,
                                digi_dma_str, stereo_rev_str, lang_str};

// Digits up to the first character that is not one; none gives 0.
uint32_t Hex(const char* p) {
  uint32_t v = 0;
  for (; std::isxdigit(uint8_t(*p)); ++p)
    v = v * 16 + uint32_t(std::isdigit(uint8_t(*p)) ? *p - '0' : std::tolower(*p) - 'a' + 10);
  return v;
}
int32_t Decimal(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  uint32_t v = 0;
  for (; std::isdigit(uint8_t(*p)); ++p) v = v * 10 + uint32_t(*p - '0');
  return int32_t(negative ? 0u - v : v);
}
// "0x" and hexadecimal digits, or a decimal number.
int32_t Number(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return int32_t(Hex(p + 2));
  return Decimal(p);
}

// The key of a line: after leading white space, up to the first "="; empty without one.
std::string KeyOf(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && std::isspace(uint8_t(line[start]))) ++start;
  size_t eq = line.find('=', start);
  return eq == std::string::npos ? std::string() : line.substr(start, eq - start);
}
bool OwnKey(const std::string& key) {
  for (const char* k : kOwnKeys)
    if (key == k) return true;
  return false;
}

void ReadPiece(char* piece) {
  char* p = piece;
  while (*p && std::isspace(uint8_t(*p))) ++p;
  if (!*p) return;
  char* eq = std::strchr(p, '=');
  if (!eq) return;  // a key without a value
  *eq = 0;
  char* value = eq + 1;
  if (char* end = std::strchr(value, '=')) *end = 0;
  if (std::strcmp(p, digi_dev_str) == 0) {
    int32_t id = Number(value);
    DigiNum = id < 0 ? 0 : id;
  } else if (std::strcmp(p, digi_port_str) == 0) {
    PortNum = int16_t(Number(value));
  } else if (std::strcmp(p, digi_irq_str) == 0) {
    IrqNum = int16_t(Decimal(value));
  } else if (std::strcmp(p, digi_dma_str) == 0) {
    DmaNum = int16_t(Decimal(value));
  } else if (std::strcmp(p, stereo_rev_str) == 0) {
    Config_channels_reversed = uint8_t(Decimal(value));
  } else if (std::strcmp(p, clever_str) == 0) {
    CleverNum = Decimal(value);
  } else if (std::strcmp(p, lang_str) == 0) {
    Language = 0;
    language_value = Decimal(value);
  }
}

bool WriteAll(FILE* f) {
  char line[64];
  auto put = [&](const char* text) {
    return std::fputs(text, f) >= 0 && std::fputs("\r\n", f) >= 0;
  };
  bool ok = true;
  std::snprintf(line, sizeof line, "%s=%d", clever_str, CleverNum);
  ok = ok && put(line);
  std::snprintf(line, sizeof line, "%s=0x%x", digi_dev_str, uint32_t(DigiNum));
  ok = ok && put(line);
  std::snprintf(line, sizeof line, "%s=0x%x", digi_port_str, uint32_t(int32_t(PortNum)));
  ok = ok && put(line);
  std::snprintf(line, sizeof line, "%s=%d", digi_irq_str, IrqNum);
  ok = ok && put(line);
  std::snprintf(line, sizeof line, "%s=%d", digi_dma_str, DmaNum);
  ok = ok && put(line);
  std::snprintf(line, sizeof line, "%s=%d", stereo_rev_str, Config_channels_reversed);
  ok = ok && put(line);
  std::snprintf(line, sizeof line, "%s=%d", lang_str, language_value);
  ok = ok && put(line);
  for (const std::string& other : other_lines) ok = ok && put(other.c_str());
  return ok;
}

void ShowWriteError() { do_info_win(Lang(write_open_error_str), 15, 4, 1, 1, 0); }
}  // namespace

void ReadConfigFile() {
  // The settings of an earlier run in this process do not count: a missing file or key gives
  // the initial value.
  DigiNum = 0;
  PortNum = IrqNum = DmaNum = -1;
  Config_channels_reversed = 0;
  CleverNum = 317;
  other_lines.clear();
  language_value = 0;
  FILE* f = std::fopen(kConfigName, "rb");
  if (!f) return;
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  // Text mode: a CR before an LF is dropped.
  std::string cooked;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) cooked += text[i];
  size_t pos = 0;
  while (pos < cooked.size()) {
    size_t nl = cooked.find('\n', pos);
    size_t end = nl == std::string::npos ? cooked.size() : nl;
    std::string line = cooked.substr(pos, end - pos);
    pos = nl == std::string::npos ? cooked.size() : nl + 1;
    if (line.find_first_not_of(" \t\r\f\v") != std::string::npos && !OwnKey(KeyOf(line)))
      other_lines.push_back(line);
    // The line as the reader takes it: pieces of at most 79 characters, the first of which
    // keeps the line feed when it fits.
    std::string withNl = nl == std::string::npos ? line : line + "\n";
    for (size_t at = 0; at < withNl.size(); at += kPiece) {
      char piece[kPiece + 1] = {};
      std::memcpy(piece, withNl.data() + at, std::min(kPiece, withNl.size() - at));
      ReadPiece(piece);
    }
  }
}

void WriteConfigFile() {
  FILE* f = std::fopen(kTempName, "wb");
  if (!f) {
    ShowWriteError();
    return;
  }
  bool ok = WriteAll(f);
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(kTempName, kConfigName) != 0) {
    std::remove(kTempName);
    ShowWriteError();
  }
}

}  // namespace setup
