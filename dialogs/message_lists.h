// Showing and keeping the seats' message lists (model/message_lists.h): a message is shown by
// the view builder registered for its id's range (DefaultMessageBuilder when none claims it),
// and the game file keeps the lists in its "MESS" chunk.
#pragma once
#include <cstdint>

#include "model/message_lists.h"

class PlainPane;
using MessageView = PlainPane;  // the message window's column, which builders add boxes to

constexpr int32_t kChatMessageId = 39999;  // a seat's text note

// Adds a message's visible items to a view; the result is not used.
using MessageViewBuilder = int32_t (*)(int32_t id, MessageView* view, int16_t width,
                                       const int32_t* ints, int32_t intCount,
                                       const char* const* texts, int32_t textCount);
// A builder with storedTexts gets a message's texts as stored, references unresolved.
void RegisterMessageBuilder(MessageViewBuilder builder, int32_t lowest, int32_t highest, bool storedTexts = false);
// The builder of the first registered range holding the id (bounds inclusive), else
// DefaultMessageBuilder.
MessageViewBuilder FindMessageBuilder(int32_t id);
int32_t MessageBuilderCount();
int32_t MessageBuilderCapacity();
// Empties the builder table (at the game's shutdown); the game's builders register again at
// their next use.
void ClearMessageBuilders();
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
