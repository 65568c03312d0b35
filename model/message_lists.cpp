// The message records, the seven seat lists, the news list and posting into them.
#include "model/message_lists.h"

#include "engine/debug.h"
#include "model/players.h"

namespace {
// Indexed directly by seat 0..6; GetPlayerMessageList and PostSeatMessage check the range before
// indexing.
MessageList gSeatLists[kMessageSeats];
MessageList gNewsList;

// Deletes the record and every record after it through next, so passing a list's head frees the
// whole list; null does nothing.
void FreeMessageChain(MessageRecord* record) {
  while (record) {
    MessageRecord* next = record->next;
    delete record;
    record = next;
  }
}

// The new record is on the heap with next null; it belongs to the list it is appended to, or is
// freed at once when that list is null.
MessageRecord* NewRecord(int32_t id, std::vector<int32_t> ints,
                         std::vector<std::string> texts = {}) {
  auto* r = new MessageRecord;
  r->id = id;
  r->ints = std::move(ints);
  r->texts = std::move(texts);
  return r;
}
}  // namespace

// The static lists free any records still held at program end.
MessageList::~MessageList() { MessageListClear(this); }

void MessageListAppend(MessageList* list, MessageRecord* record) {
  if (!record) return;
  if (!list) {
    FreeMessageChain(record);
    return;
  }
  // The appended record becomes the last one, so its next is reset and the chain ends at it.
  record->next = nullptr;
  // A null tail means the list is empty, so the record becomes the head as well.
  if (list->tail)
    list->tail->next = record;
  else
    list->head = record;
  list->tail = record;
}

void MessageListClear(MessageList* list) {
  if (!list) return;
  FreeMessageChain(list->head);
  // Both ends are reset so the next append starts a new chain rather than linking onto a freed
  // tail.
  list->head = list->tail = nullptr;
}

int32_t MessageListCount(const MessageList* list) {
  int32_t n = 0;
  if (list)
    for (const MessageRecord* r = list->head; r; r = r->next) ++n;
  return n;
}

MessageList* GetPlayerMessageList(int32_t seat) {
  if (seat >= 0 && seat < kMessageSeats) return &gSeatLists[seat];
  // The natives' seat gets null without a log line; any other seat outside 0..6 is logged. Either
  // way MessageListAppend frees whatever is posted to the null list.
  if (seat != kNativeVillageOwner) DebugWriteLine("message list asked for a seat without one");
  return nullptr;
}

MessageList* GetNewsList() { return &gNewsList; }

void PostMessage0(MessageList* list, int32_t id) { MessageListAppend(list, NewRecord(id, {})); }
void PostMessage1(MessageList* list, int32_t id, int32_t a) {
  MessageListAppend(list, NewRecord(id, {a}));
}
void PostMessage2(MessageList* list, int32_t id, int32_t a, int32_t b) {
  MessageListAppend(list, NewRecord(id, {a, b}));
}
void PostMessage3(MessageList* list, int32_t id, int32_t a, int32_t b, int32_t c) {
  MessageListAppend(list, NewRecord(id, {a, b, c}));
}

void PostMessageArgs(MessageList* list, int32_t id, const int32_t* ints, int32_t intCount,
                     const char* const* texts, int32_t textCount) {
  // Unlike PostMessage0..3, a null list returns before any record is allocated.
  if (!list) return;
  MessageRecord* r = NewRecord(id, {});
  if (ints && intCount > 0) r->ints.assign(ints, ints + intCount);
  // A null texts array adds no texts even when textCount is positive.
  for (int32_t i = 0; texts && i < textCount; ++i) r->texts.emplace_back(texts[i] ? texts[i] : "");
  MessageListAppend(list, r);
}

void PostSeatMessage(int32_t seat, int32_t id, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts) {
  // An out-of-range seat is dropped without the debug line that GetPlayerMessageList writes.
  if (seat < 0 || seat >= kMessageSeats) return;
  MessageListAppend(&gSeatLists[seat], NewRecord(id, ints, texts));
}

void PostNewsItem(int32_t id, const std::vector<int32_t>& ints,
                  const std::vector<std::string>& texts) {
  MessageListAppend(&gNewsList, NewRecord(id, ints, texts));
}
