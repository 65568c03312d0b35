// The builder table, the turn's clearing of the lists and the "MESS" chunk.
//
// "MESS" body, little-endian:
//   u16 version (6)
//   one message list per seat 0 .. seat count - 1, then the news list:
//     u16 record count, then per record:
//       s32 id, s16 integer count, the integers (s32 each),
//       s16 text count (version 6 only), per text u16 length and that many bytes
//   (version 2 and later) 31 x s32 last named site per site type, u16 news seed,
//   s16 headline category, 5 x {s32 seat, s32 turn} current leaders,
//   5 x {s32 seat, s32 turns} previous leaders.
// Version 1 has no news part; versions up to 5 carry no texts; a later version reads as 6.
// The reader never leaves the bytes it was given and refuses negative counts.
#include "dialogs/message_lists.h"

#include <algorithm>

#include "dialogs/message_window.h"
#include "dialogs/news_state.h"
#include "engine/byte_order.h"
#include "engine/debug.h"
#include "flow/game_file.h"
#include "model/players.h"
#include "model/save_stream.h"
#include "rules/text_refs.h"

namespace {
constexpr uint16_t kMessVersion = 6;
constexpr uint16_t kFirstVersionWithTexts = 6;
constexpr uint16_t kFirstVersionWithNews = 2;
constexpr int16_t kLastHeadline = 3;
constexpr int32_t kBuilderGrowth = 10;
constexpr int32_t kMaxRecords = 0xFFFF;
constexpr int32_t kMaxParameters = 0x7FFF;
constexpr int32_t kMaxTextLength = 0xFFFF;

struct BuilderRow {
  MessageViewBuilder builder;
  int32_t lowest;
  int32_t highest;
  bool storedTexts;
};
BuilderRow* gBuilders = nullptr;
int32_t gBuilderCount = 0;
int32_t gBuilderCapacity = 0;

// ---- Writing ----

class MessWriter {
 public:
  explicit MessWriter(int32_t handle) : handle_(handle) {}
  void Bytes(const void* data, int32_t n) { count_ += SaveBytes(handle_, data, n); }
  void U16(uint16_t v) {
    uint8_t b[2];
    PutLe16(b, v);
    Bytes(b, 2);
  }
  void S32(int32_t v) {
    uint8_t b[4];
    PutLe32(b, uint32_t(v));
    Bytes(b, 4);
  }
  int32_t count() const { return count_; }

 private:
  int32_t handle_;
  int32_t count_ = 0;
};

// Counts and lengths are cut to what their fields hold, so that an oversized list is saved
// shortened rather than as a body that cannot be read back.
void WriteList(MessWriter& w, const MessageList* list) {
  const int32_t records = std::min(MessageListCount(list), kMaxRecords);
  w.U16(uint16_t(records));
  const MessageRecord* r = list->head;
  for (int32_t n = 0; n < records; ++n, r = r->next) {
    w.S32(r->id);
    const int32_t ints = std::min(int32_t(r->ints.size()), kMaxParameters);
    w.U16(uint16_t(ints));
    for (int32_t i = 0; i < ints; ++i) w.S32(r->ints[size_t(i)]);
    const int32_t texts = std::min(int32_t(r->texts.size()), kMaxParameters);
    w.U16(uint16_t(texts));
    for (int32_t i = 0; i < texts; ++i) {
      const std::string& t = r->texts[size_t(i)];
      const int32_t length = std::min(int32_t(t.size()), kMaxTextLength);
      w.U16(uint16_t(length));
      w.Bytes(t.data(), length);
    }
  }
}

// ---- Reading ----

class MessReader {
 public:
  MessReader(int32_t handle, int32_t limit) : handle_(handle), left_(limit) {}
  bool Bytes(void* data, int32_t n) {
    if (n < 0 || n > left_) return false;
    if (LoadBytes(handle_, data, n) != n) return false;
    left_ -= n;
    used_ += n;
    return true;
  }
  bool U16(uint16_t* v) {
    uint8_t b[2];
    if (!Bytes(b, 2)) return false;
    *v = GetLe16(b);
    return true;
  }
  bool S16(int16_t* v) {
    uint16_t u = 0;
    if (!U16(&u)) return false;
    *v = int16_t(u);
    return true;
  }
  bool S32(int32_t* v) {
    uint8_t b[4];
    if (!Bytes(b, 4)) return false;
    *v = GetLeS32(b);
    return true;
  }
  int32_t left() const { return left_; }
  int32_t used() const { return used_; }

 private:
  int32_t handle_;
  int32_t left_;
  int32_t used_ = 0;
};

// One record; null when the body is malformed. Counts are checked against what is left before
// anything is allocated from them.
MessageRecord* ReadRecord(MessReader& in, uint16_t version) {
  int32_t id = 0;
  int16_t intCount = 0;
  if (!in.S32(&id) || !in.S16(&intCount)) return nullptr;
  if (intCount < 0 || intCount * 4 > in.left()) return nullptr;
  std::vector<int32_t> ints(size_t(intCount), 0);
  for (int32_t& v : ints)
    if (!in.S32(&v)) return nullptr;
  auto* r = new MessageRecord;
  r->id = id;
  r->ints = std::move(ints);
  if (version >= kFirstVersionWithTexts) {
    int16_t textCount = 0;
    if (!in.S16(&textCount) || textCount < 0 || textCount * 2 > in.left()) {
      delete r;
      return nullptr;
    }
    r->texts.reserve(size_t(textCount));
    for (int32_t i = 0; i < textCount; ++i) {
      uint16_t length = 0;
      if (!in.U16(&length) || length > in.left()) {
        delete r;
        return nullptr;
      }
      std::string text(length, '\0');
      if (!in.Bytes(text.data(), length)) {
        delete r;
        return nullptr;
      }
      r->texts.push_back(std::move(text));
    }
  }
  return r;
}

// A list in the body, appended to `list` (null: read and dropped).
bool ReadList(MessReader& in, uint16_t version, MessageList* list) {
  uint16_t count = 0;
  if (!in.U16(&count)) return false;
  for (int32_t i = 0; i < count; ++i) {
    MessageRecord* r = ReadRecord(in, version);
    if (!r) return false;
    MessageListAppend(list, r);
  }
  return true;
}

bool ReadNewsPart(MessReader& in, NewsState* state) {
  for (int32_t& site : state->lastSite)
    if (!in.S32(&site)) return false;
  int16_t headline = 0;
  if (!in.U16(&state->seed) || !in.S16(&headline)) return false;
  if (headline > kLastHeadline) headline = 0;
  if (headline < -1) headline = -1;
  state->headline = headline;
  for (NewsLeader& l : state->current)
    if (!in.S32(&l.seat) || !in.S32(&l.turns)) return false;
  for (NewsLeader& l : state->previous)
    if (!in.S32(&l.seat) || !in.S32(&l.turns)) return false;
  return true;
}

int32_t SeatCountInForce() {
  const int32_t n = GetPlayerCount();
  return n < 0 ? 0 : n;
}
}  // namespace

void RegisterMessageBuilder(MessageViewBuilder builder, int32_t lowest, int32_t highest, bool storedTexts) {
  if (gBuilderCount == gBuilderCapacity) {
    auto* grown = new BuilderRow[size_t(gBuilderCapacity + kBuilderGrowth)];
    for (int32_t i = 0; i < gBuilderCount; ++i) grown[i] = gBuilders[i];
    delete[] gBuilders;
    gBuilders = grown;
    gBuilderCapacity += kBuilderGrowth;
  }
  gBuilders[gBuilderCount++] = BuilderRow{builder, lowest, highest, storedTexts};
}

namespace {
const BuilderRow* FindBuilderRow(int32_t id) {
  for (int32_t i = 0; i < gBuilderCount; ++i)
    if (gBuilders[i].lowest <= id && id <= gBuilders[i].highest) return &gBuilders[i];
  return nullptr;
}
}  // namespace

MessageViewBuilder FindMessageBuilder(int32_t id) {
  const BuilderRow* row = FindBuilderRow(id);
  return row ? row->builder : DefaultMessageBuilder;
}

int32_t MessageBuilderCount() { return gBuilderCount; }

void ClearMessageBuilders() {
  delete[] gBuilders;
  gBuilders = nullptr;
  gBuilderCount = gBuilderCapacity = 0;
}
int32_t MessageBuilderCapacity() { return gBuilderCapacity; }

void ShowMessage(const MessageRecord* record, MessageView* view, int16_t width) {
  if (!record || record->id == 0) return;
  // A message's texts may hold text references (shared state is language-neutral): a builder
  // gets them in the reader's language, unless it reads them as stored (a battle report names
  // a unit by its class in the form its place in the sentence takes) and resolves them itself.
  const BuilderRow* row = FindBuilderRow(record->id);
  std::vector<std::string> resolved;
  resolved.reserve(record->texts.size());
  for (const std::string& t : record->texts) resolved.push_back(row && row->storedTexts ? t : ResolveText(t));
  std::vector<const char*> texts;
  texts.reserve(resolved.size());
  for (const std::string& t : resolved) texts.push_back(t.c_str());
  (row ? row->builder : DefaultMessageBuilder)(record->id, view, width, record->ints.data(),
                                               int32_t(record->ints.size()), texts.data(),
                                               int32_t(texts.size()));
}

void ClearTurnMessages() {
  for (int32_t seat = 0; seat < kMessageSeats; ++seat) MessageListClear(GetPlayerMessageList(seat));
  NewsSnapshot(&GetNewsState(), 1);
}

void ClearAllMessages() {
  ClearTurnMessages();
  NewsStateReset(&GetNewsState());
}

void UpdateNewsState() { NewsSnapshot(&GetNewsState(), 0); }

int32_t WriteMessageLists(int32_t handle) {
  MessWriter w(handle);
  w.U16(kMessVersion);
  const int32_t seats = SeatCountInForce();
  for (int32_t seat = 0; seat < seats; ++seat) {
    static const MessageList kEmpty;
    const MessageList* list = GetPlayerMessageList(seat);
    WriteList(w, list ? list : &kEmpty);
  }
  const NewsState& news = GetNewsState();
  WriteList(w, &news.news);
  for (int32_t site : news.lastSite) w.S32(site);
  w.U16(news.seed);
  w.U16(uint16_t(news.headline));
  for (const NewsLeader& l : news.current) {
    w.S32(l.seat);
    w.S32(l.turns);
  }
  for (const NewsLeader& l : news.previous) {
    w.S32(l.seat);
    w.S32(l.turns);
  }
  return w.count();
}

int32_t ReadMessageListsWithin(int32_t handle, int32_t limit) {
  ClearAllMessages();
  MessReader in(handle, limit < 0 ? 0 : limit);
  uint16_t version = 0;
  bool ok = in.U16(&version);
  if (version > kMessVersion) version = kMessVersion;
  const int32_t seats = SeatCountInForce();
  for (int32_t seat = 0; ok && seat < seats; ++seat) {
    MessageList* list = seat < kMessageSeats ? GetPlayerMessageList(seat) : nullptr;
    MessageListClear(list);
    ok = ReadList(in, version, list);
  }
  if (ok && version >= kFirstVersionWithNews) {
    NewsState& news = GetNewsState();
    ok = ReadList(in, version, &news.news) && ReadNewsPart(in, &news);
  }
  if (!ok) {
    DebugWriteLine("malformed message lists refused");
    ClearAllMessages();
    return -1;
  }
  return in.used();
}

int32_t ReadMessageLists(int32_t handle) {
  return ReadMessageListsWithin(handle, ReadingSectionLength());
}
