// Loading reads the file through a 10,800-byte window that is topped up whenever fewer than
// 1,800 unread bytes remain, splits it into lines and puts each text into one pool, indexed
// by a hash of its id; a line longer than the window is cut at the window. The fact file is
// split the same way but only each line's file offset is kept; GetFact seeks the open fact
// stream to the line and reads it.
#include "engine/strings.h"

#include <array>
#include <cstring>

#include "engine/guarded.h"
#include "engine/list.h"
#include "engine/memory.h"
#include "engine/startup.h"
#include "engine/stream.h"

int32_t TextLanguage = kLanguageEnglish;

namespace {
constexpr int32_t kStringsTag = 0;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr uint8_t kHighestPlain = 126;
constexpr uint8_t kDelete = 127;
constexpr uint8_t kDeleteGlyph = 15;
constexpr uint8_t kPoundSign = 163;
constexpr uint8_t kUnknownGlyph = '*';
constexpr char kNoBreakSpace = '\xca';  // in the fonts' Mac OS Roman codes
constexpr int32_t kIdLength = 4;
constexpr int32_t kFactHeaderMinLength = 6;  // "~~" + id, longer than 5
constexpr int32_t kFactOffsetsFirst = 10;
constexpr int32_t kFactOffsetsGrowth = 20;

const char* const kStringFiles[] = {"ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"};
const char* const kFactFiles[] = {"FACTENG.STR", "FACTFRE.STR", "FACTGER.STR"};

// ISO 8859-1 code -> Mac OS Roman code of the accented letters both sets have.
constexpr std::pair<uint8_t, uint8_t> kAccentedLetters[] = {
    {192, 203}, {193, 231}, {194, 229}, {195, 204}, {196, 128}, {197, 129}, {198, 174},
    {199, 130}, {200, 233}, {201, 131}, {202, 230}, {203, 232}, {204, 237}, {205, 234},
    {206, 235}, {207, 236}, {209, 132}, {210, 241}, {211, 238}, {212, 239}, {213, 205},
    {214, 133}, {217, 244}, {218, 242}, {219, 243}, {220, 134}, {223, 167}, {224, 136},
    {225, 135}, {226, 137}, {227, 139}, {228, 138}, {229, 140}, {230, 190}, {231, 141},
    {232, 143}, {233, 142}, {234, 144}, {235, 145}, {236, 147}, {237, 146}, {238, 148},
    {239, 149}, {241, 150}, {242, 152}, {243, 151}, {244, 153}, {245, 155}, {246, 154},
    {249, 157}, {250, 156}, {251, 158}, {252, 159}};

constexpr std::array<uint8_t, 256> MakeFontTable() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = c <= kHighestPlain ? uint8_t(c) : kUnknownGlyph;
  t[kDelete] = kDeleteGlyph;
  t[kPoundSign] = kPoundSign;
  for (auto [iso, mac] : kAccentedLetters) t[iso] = mac;
  return t;
}
constexpr std::array<uint8_t, 256> kFontTable = MakeFontTable();

// Reads a stream line by line through the load window.
class LineWindow {
 public:
  explicit LineWindow(Stream* s) : stream_(s) {
    data_ = static_cast<char*>(MemAlloc(kStringWindowSize + 1, kStringsTag));
  }
  ~LineWindow() { MemFree(data_); }
  LineWindow(const LineWindow&) = delete;
  LineWindow& operator=(const LineWindow&) = delete;

  // The next line, terminated in place; offset is its place in the file. False at the end.
  bool Next(char** line, int32_t* length, int32_t* offset) {
    if (discardToBreak_) {
      // The previous line was longer than the window: drop the rest of it.
      for (;;) {
        TopUp(false);
        void* cr = std::memchr(data_ + pos_, kCarriageReturn, size_t(end_ - pos_));
        if (cr) {
          pos_ = int32_t(static_cast<char*>(cr) - data_) + 1;
          skipBreaks_ = true;
          break;
        }
        pos_ = end_;
        if (!More()) break;
      }
      discardToBreak_ = false;
    }
    if (skipBreaks_) {
      for (;;) {
        TopUp(false);
        while (pos_ < end_ && (data_[pos_] == kCarriageReturn || data_[pos_] == kLineFeed)) ++pos_;
        if (pos_ < end_ || !More()) break;
      }
      skipBreaks_ = false;
    }
    TopUp(false);
    if (pos_ >= end_) return false;
    char* cr = static_cast<char*>(std::memchr(data_ + pos_, kCarriageReturn, size_t(end_ - pos_)));
    if (!cr && More()) {
      TopUp(true);
      cr = static_cast<char*>(std::memchr(data_ + pos_, kCarriageReturn, size_t(end_ - pos_)));
    }
    int32_t lineEnd = cr ? int32_t(cr - data_) : end_;
    if (!cr && More()) discardToBreak_ = true;  // cut at the window
    *line = data_ + pos_;
    *length = lineEnd - pos_;
    *offset = base_ + pos_;
    data_[lineEnd] = 0;
    pos_ = cr ? lineEnd + 1 : lineEnd;
    skipBreaks_ = cr != nullptr;
    return true;
  }

 private:
  bool More() const { return read_ < stream_->size; }

  // Moves the unread bytes to the front and fills the window behind them, when fewer than
  // the low mark remain (or always, when forced).
  void TopUp(bool force) {
    if (!More() || (!force && end_ - pos_ >= kStringWindowLow) || (force && pos_ == 0 && end_ == kStringWindowSize))
      return;
    int32_t unread = end_ - pos_;
    std::memmove(data_, data_ + pos_, size_t(unread));
    base_ += pos_;
    pos_ = 0;
    end_ = unread;
    int32_t room = kStringWindowSize - end_;
    int32_t left = stream_->size - read_;
    int32_t want = left < room ? left : room;
    int32_t got = StreamRead(stream_, data_ + end_, want, NoDebugName);
    read_ += want;
    end_ += got;
    data_[end_] = 0;
  }

  Stream* stream_;
  char* data_;
  int32_t pos_ = 0;   // next unread byte
  int32_t end_ = 0;   // bytes in the window
  int32_t base_ = 0;  // file offset of data_[0]
  int32_t read_ = 0;  // file bytes taken into the window so far
  bool skipBreaks_ = false;
  bool discardToBreak_ = false;
};

StringTable* gTable = nullptr;

// A group of the fact file: a list node whose value is the group's id.
struct FactGroup {
  ListNode node;
  int32_t* offsets;
  int32_t capacity;
  int32_t count;
};

ListNode* gFactGroups = nullptr;
Stream* gFactStream = nullptr;

FactGroup* FindGroup(StringId id) {
  for (ListNode* n = gFactGroups; n; n = n->next)
    if (StringId(n->value) == id) return reinterpret_cast<FactGroup*>(n);
  return nullptr;
}

void AddOffset(FactGroup* g, int32_t offset) {
  if (g->count == g->capacity) {
    int32_t capacity = g->capacity + kFactOffsetsGrowth;
    auto* grown = static_cast<int32_t*>(MemAlloc(capacity * int32_t(sizeof(int32_t)), kStringsTag));
    if (g->offsets) {
      CheckedCopy(grown, g->offsets, g->count * int64_t(sizeof(int32_t)), __FILE__, __LINE__);
      MemFree(g->offsets);
    }
    g->offsets = grown;
    g->capacity = capacity;
  }
  g->offsets[g->count++] = offset;
}

void FreeFactGroups() {
  ListNode* n = gFactGroups;
  while (n) {
    ListNode* next = n->next;
    auto* g = reinterpret_cast<FactGroup*>(n);
    if (g->offsets) MemFree(g->offsets);
    delete g;
    n = next;
  }
  gFactGroups = nullptr;
}

StringId IdOf(const char* text) {
  return StringId(uint8_t(text[0])) << 24 | StringId(uint8_t(text[1])) << 16 |
         StringId(uint8_t(text[2])) << 8 | StringId(uint8_t(text[3]));
}

int32_t LanguageIndex() {
  return TextLanguage == kLanguageFrench || TextLanguage == kLanguageGerman ? TextLanguage : kLanguageEnglish;
}
}  // namespace

uint8_t IsoToFontChar(uint8_t c) { return kFontTable[c]; }

std::string GroupedNumber(int64_t value) {
  const char separator = LanguageIndex() == kLanguageFrench   ? kNoBreakSpace
                         : LanguageIndex() == kLanguageGerman ? '.'
                                                              : ',';
  // Digits from the last, a separator before every third but the first.
  uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
  std::string reversed;
  for (int32_t n = 0; n == 0 || magnitude > 0; ++n, magnitude /= 10) {
    if (n > 0 && n % 3 == 0) reversed += separator;
    reversed += char('0' + magnitude % 10);
  }
  if (value < 0) reversed += '-';
  return std::string(reversed.rbegin(), reversed.rend());
}

void ApplyLineEscapes(char* text) {
  char* out = text;
  for (const char* in = text; *in;) {
    if (in[0] == '\\' && in[1] == 'n') {
      *out++ = kLineFeed;
      in += 2;
    } else {
      *out++ = char(kFontTable[uint8_t(*in++)]);
    }
  }
  *out = 0;
}

StringIndex::StringIndex(int32_t expected) {
  capacity_ = 1;
  while (capacity_ < expected) capacity_ <<= 1;
  mask_ = uint32_t(capacity_ - 1);
  entries_ = static_cast<uint32_t*>(MemAlloc(capacity_ * 2 * int32_t(sizeof(uint32_t)), kStringsTag));
}

StringIndex::~StringIndex() { MemFree(entries_); }

uint32_t StringIndex::Slot(uint32_t key) const {
  uint32_t slot = (key + (key >> 16)) & mask_;
  while (entries_[slot * 2] != 0 && entries_[slot * 2] != key) slot = (slot + 1) & mask_;
  return slot;
}

uint32_t StringIndex::Find(uint32_t key) const {
  if (key == 0) return 0;
  return entries_[Slot(key) * 2 + 1];
}

bool StringIndex::Insert(uint32_t key, uint32_t value) {
  if (value == 0 || key == 0) return true;
  uint32_t slot = Slot(key);
  if (entries_[slot * 2] == 0) {
    if (count_ >= capacity_ - 1) return false;
    ++count_;
  }
  entries_[slot * 2] = key;
  entries_[slot * 2 + 1] = value;
  return true;
}

StringTable::~StringTable() { Free(); }

int StringTable::Load(const char* file) {
  Free();
  index_ = new StringIndex(kStringExpectedCount);
  pool_ = static_cast<char*>(MemAlloc(kStringPoolSize, kStringsTag));
  used_ = 1;  // offset 0 means "absent"
  Stream* s = StreamOpen(file, "rb", StreamBufferSize, RequiredFile);
  {
    LineWindow window(s);
    char* line;
    int32_t length, offset;
    bool full = false;
    while (window.Next(&line, &length, &offset)) {
      if (length < kIdLength) break;
      ApplyLineEscapes(line);
      StringId id = IdOf(line);
      if (index_->Find(id)) continue;
      // Escapes shorten a line; one that became shorter than its id has an empty text.
      size_t escapedLength = std::strlen(line);
      const char* text = escapedLength >= size_t(kIdLength) ? line + kIdLength : line + escapedLength;
      int32_t textLength = int32_t(std::strlen(text));
      if (used_ + kIdLength + textLength >= kStringPoolSize) continue;  // pool full: dropped
      if (!index_->Insert(id, uint32_t(used_))) {
        if (!full) ConsolePrintf("String index of %s full, further strings dropped ... ", file);
        full = true;
        continue;
      }
      CheckedCopy(pool_ + used_, text, textLength + 1, __FILE__, __LINE__);
      used_ += textLength + 1;
    }
  }
  StreamClose(s);
  return 0;
}

void StringTable::Free() {
  delete index_;
  index_ = nullptr;
  if (pool_) MemFree(pool_);
  pool_ = nullptr;
  used_ = 0;
}

int StringTable::Copy(StringId id, int32_t length, char* buffer) {
  if (length <= 0) return 0;
  CheckedStrCpy(buffer, size_t(length), Get(id), __FILE__, __LINE__);
  return 0;
}

const char* StringTable::Get(StringId id) {
  uint32_t offset = index_ ? index_->Find(id) : 0;
  return offset ? pool_ + offset : kStringNotFound;
}

const char* GetString(StringId id) {
  return gTable ? gTable->Get(id) : kStringNotFound;
}

int LoadFactFile(const char* name) {
  if (gFactStream) StreamClose(gFactStream);
  FreeFactGroups();
  gFactStream = StreamOpen(name, "rb", StreamBufferSize, RequiredFile);
  LineWindow window(gFactStream);
  char* line;
  int32_t length, offset;
  FactGroup* current = nullptr;
  ListNode* last = nullptr;
  while (window.Next(&line, &length, &offset)) {
    if (length >= kFactHeaderMinLength && line[0] == '~' && line[1] == '~') {
      StringId id = IdOf(line + 2);
      if (FindGroup(id)) break;
      auto* g = new FactGroup{};
      ListNodeInit(&g->node, intptr_t(id));
      if (last)
        last->next = &g->node;
      else
        gFactGroups = &g->node;
      last = &g->node;
      current = g;
      g->offsets = static_cast<int32_t*>(MemAlloc(kFactOffsetsFirst * int32_t(sizeof(int32_t)), kStringsTag));
      g->capacity = kFactOffsetsFirst;
    } else if (current) {
      AddOffset(current, offset);
    }
  }
  return 0;
}

int32_t FactCount(StringId group) {
  FactGroup* g = FindGroup(group);
  return g ? g->count : 0;
}

int GetFact(char* buffer, StringId group, int32_t index) {
  FactGroup* g = FindGroup(group);
  if (!g) return 0;
  if (index < 0 || index >= g->count || !gFactStream) {
    buffer[0] = 0;
    return 0;
  }
  StreamSeek(gFactStream, g->offsets[index], 0);
  StreamGets(gFactStream, buffer, kFactLineMax);
  size_t n = std::strlen(buffer);
  if (n > 0 && buffer[n - 1] == kLineFeed) buffer[n - 1] = 0;
  ApplyLineEscapes(buffer);
  return 1;
}

int StringsInit() {
  delete gTable;
  gTable = new StringTable;
  int32_t language = LanguageIndex();
  gTable->Load(kStringFiles[language]);
  LoadFactFile(kFactFiles[language]);
  return 0;
}

int StringsShutdown() {
  if (gFactStream) StreamClose(gFactStream);
  gFactStream = nullptr;
  FreeFactGroups();
  delete gTable;
  gTable = nullptr;
  return 0;
}
