// The seats' message lists and the news list: the messages of the game's events. Every event a
// seat should hear of is a MessageRecord (a 32-bit id with a few integers and texts) appended to
// that seat's list; the news items for every seat go to the news list. The seven seat lists and
// the news list are shared game state: turn processing empties and refills them, and the game
// file keeps them (dialogs/message_lists.h shows them and reads and writes them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MessageRecord {
  MessageRecord* next = nullptr;
  int32_t id = 0;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
};

// A chain of records in posting order (the tail is kept so that posting stays cheap).
struct MessageList {
  MessageRecord* head = nullptr;
  MessageRecord* tail = nullptr;
  MessageList() = default;
  MessageList(const MessageList&) = delete;
  MessageList& operator=(const MessageList&) = delete;
  ~MessageList();
};

constexpr int32_t kMessageSeats = 7;

// News item ids (the news list only).
constexpr int32_t kNewsLevelFell = 100001;
constexpr int32_t kNewsLevelRose = 100002;
constexpr int32_t kNewsLevelHigh = 100003;
constexpr int32_t kNewsSiteNamed = 100100;
constexpr int32_t kNewsBattle = 100301;
constexpr int32_t kNewsMotherAngry = 100302;
constexpr int32_t kNewsMotherBroke = 100303;

// Appends the record (taking ownership); a null list destroys it at once.
void MessageListAppend(MessageList* list, MessageRecord* record);
void MessageListClear(MessageList* list);
inline MessageRecord* MessageNext(const MessageRecord* record) { return record->next; }
int32_t MessageListCount(const MessageList* list);

// The list of seats 0..6; null for any other seat (the natives' 10 among them).
MessageList* GetPlayerMessageList(int32_t seat);
// The news list: the turn's news items, read by every seat and by the newspaper.
MessageList* GetNewsList();

void PostMessage0(MessageList* list, int32_t id);
void PostMessage1(MessageList* list, int32_t id, int32_t a);
void PostMessage2(MessageList* list, int32_t id, int32_t a, int32_t b);
void PostMessage3(MessageList* list, int32_t id, int32_t a, int32_t b, int32_t c);
// Copies the integers and texts; the caller keeps what it passed. A null text is kept empty.
void PostMessageArgs(MessageList* list, int32_t id, const int32_t* ints, int32_t intCount,
                     const char* const* texts, int32_t textCount);

// Posts into the list of a seat; a seat outside 0..6 has no list and the message is dropped.
void PostSeatMessage(int32_t seat, int32_t id, const std::vector<int32_t>& ints = {},
                     const std::vector<std::string>& texts = {});
// Posts a news item into the news list.
void PostNewsItem(int32_t id, const std::vector<int32_t>& ints = {},
                  const std::vector<std::string>& texts = {});
