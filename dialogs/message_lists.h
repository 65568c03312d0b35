// The seats' message lists. Every event a seat should hear of is a MessageRecord (a 32-bit id
// with a few integers and texts) appended to that seat's list; the seven seat lists and the
// news list live for the whole program, turn processing refills them, and the game file keeps
// them in its "MESS" chunk. A message is shown by the view builder registered for its id's
// range (DefaultMessageBuilder when none claims it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class PlainPane;
using MessageView = PlainPane;  // the message window's column, which builders add boxes to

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
constexpr int32_t kChatMessageId = 39999;  // a seat's text note

// Appends the record (taking ownership); a null list destroys it at once.
void MessageListAppend(MessageList* list, MessageRecord* record);
void MessageListClear(MessageList* list);
inline MessageRecord* MessageNext(const MessageRecord* record) { return record->next; }
int32_t MessageListCount(const MessageList* list);

// The list of seats 0..6; null for any other seat (the natives' 10 among them).
MessageList* GetPlayerMessageList(int32_t seat);

void PostMessage0(MessageList* list, int32_t id);
void PostMessage1(MessageList* list, int32_t id, int32_t a);
void PostMessage2(MessageList* list, int32_t id, int32_t a, int32_t b);
void PostMessage3(MessageList* list, int32_t id, int32_t a, int32_t b, int32_t c);
// Copies the integers and texts; the caller keeps what it passed. A null text is kept empty.
void PostMessageArgs(MessageList* list, int32_t id, const int32_t* ints, int32_t intCount,
                     const char* const* texts, int32_t textCount);

// Adds a message's visible items to a view; the result is not used.
using MessageViewBuilder = int32_t (*)(int32_t id, MessageView* view, int16_t width,
                                       const int32_t* ints, int32_t intCount,
                                       const char* const* texts, int32_t textCount);
void RegisterMessageBuilder(MessageViewBuilder builder, int32_t lowest, int32_t highest);
// The builder of the first registered range holding the id (bounds inclusive), else
// DefaultMessageBuilder.
MessageViewBuilder FindMessageBuilder(int32_t id);
int32_t MessageBuilderCount();
int32_t MessageBuilderCapacity();
// Nothing for id 0; otherwise the id's builder with the record's parameters.
void ShowMessage(const MessageRecord* record, MessageView* view, int16_t width);

// Empties the seat lists, then notes the named sites and empties the news list.
void ClearTurnMessages();
// Empties everything and resets the news state.
void ClearAllMessages();
// The new news seed and headline category, after the end-of-turn update.
void UpdateNewsState();

// The "MESS" chunk body (handle -1 only counts). The reader stays within the section being
// read and returns -1, with every list emptied, for a malformed body.
int32_t WriteMessageLists(int32_t handle);
int32_t ReadMessageLists(int32_t handle);
// The same reader within at most `limit` bytes (an older chunk embeds the body).
int32_t ReadMessageListsWithin(int32_t handle, int32_t limit);
