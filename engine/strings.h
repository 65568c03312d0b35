// Language strings and fact files: the "Strings" row of the start-up table.
//
// String file (one per language), ISO 8859-1 text: lines end at CR (runs of CR and LF between
// lines are skipped); each line is a four-character string id followed directly by its text;
// the first line shorter than 4 characters ends the table; the first definition of an id wins.
// "\n" in a text is a line break. Texts are stored in the fonts' character set (Mac OS Roman
// for the accented letters).
//
// Fact file: groups of lines, each group started by a header line "~~XXXX" (XXXX its id);
// lines before the first header are ignored and a repeated header ends the file. Only the
// lines' offsets are kept; a line is read from the file when asked for.
#pragma once
#include <cstdint>
#include <string>

using StringId = uint32_t;

// The id of a four-character text, first character most significant ('GMS1' = 0x474D5331).
constexpr StringId MakeStringId(const char (&s)[5]) {
  return StringId(uint8_t(s[0])) << 24 | StringId(uint8_t(s[1])) << 16 | StringId(uint8_t(s[2])) << 8 |
         StringId(uint8_t(s[3]));
}

constexpr int32_t kStringExpectedCount = 10518;  // gives an index of 16,384 entries
constexpr int32_t kStringPoolSize = 270000;
constexpr int32_t kStringWindowSize = 10800;     // load window
constexpr int32_t kStringWindowLow = 1800;       // refill when fewer unread bytes remain
constexpr int32_t kFactLineMax = 1800;           // GetFact buffers hold this plus a terminator
constexpr char kStringNotFound[] = "STRING NOT FOUND";

enum TextLanguageId : int32_t { kLanguageEnglish = 0, kLanguageFrench = 1, kLanguageGerman = 2 };
// The language the "Strings" row loads (set by the options before it runs).
extern int32_t TextLanguage;

// Open-addressing hash index from string id to pool offset; key 0 marks an empty entry.
class StringIndex {
 public:
  // Capacity: the smallest power of two >= expected.
  explicit StringIndex(int32_t expected);
  ~StringIndex();
  StringIndex(const StringIndex&) = delete;
  StringIndex& operator=(const StringIndex&) = delete;
  // The value stored for key, 0 when absent.
  uint32_t Find(uint32_t key) const;
  // Stores (key, value); nothing for value 0. Refuses (returns false) a new key when only one
  // empty entry is left, so a search always ends.
  bool Insert(uint32_t key, uint32_t value);
  int32_t Capacity() const { return capacity_; }
  int32_t Count() const { return count_; }

 private:
  uint32_t Slot(uint32_t key) const;
  int32_t capacity_;
  uint32_t mask_;
  int32_t count_ = 0;
  uint32_t* entries_;  // capacity pairs {key, value}
};

class StringTable {
 public:
  StringTable() = default;
  ~StringTable();
  // Reads a string file (a required file: a missing one is fatal error 300). Returns 0.
  int Load(const char* file);
  void Free();
  // Copies the text, cut to fit `length` bytes with its terminator.
  int Copy(StringId id, int32_t length, char* buffer);
  // The text of id, or "STRING NOT FOUND".
  const char* Get(StringId id);

 private:
  StringIndex* index_ = nullptr;
  char* pool_ = nullptr;
  int32_t used_ = 0;
};

// The row's table.
const char* GetString(StringId id);
// Copies line `index` of the fact group into buffer (kFactLineMax + 1 bytes), without its
// line feed. Returns 1; 0 when the group does not exist (buffer untouched) or the index is
// not below FactCount (buffer empty).
int GetFact(char* buffer, StringId group, int32_t index);
int32_t FactCount(StringId group);
// Reads a fact file's groups and keeps it open; a missing file is fatal error 300.
int LoadFactFile(const char* name);

int StringsInit();
int StringsShutdown();

// The fonts' code for an ISO 8859-1 character: accented letters to their Mac OS Roman codes,
// 163 stays, 127 becomes 15, every other code above 127 becomes '*'.
uint8_t IsoToFontChar(uint8_t c);
// In place: "\n" becomes a line feed, then every character above 126 is translated.
void ApplyLineEscapes(char* text);
// The number with its digits grouped in threes as the text language writes it: "12,345" in
// English, "12.345" in German (where a comma is the decimal point) and "12 345" in French, whose
// space is the fonts' no-break one so that a line never breaks inside a number.
std::string GroupedNumber(int64_t value);
