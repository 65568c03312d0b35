// The computer player's remarks to people: the message view builder of the ids 39000 to 40000.
// A remark shows a head line naming the speaking seat (the first integer parameter) above the
// remark's body; id 39999 carries its body as its first text parameter.
#pragma once
#include <cstdint>

#include "dialogs/message_lists.h"
#include "engine/strings.h"

constexpr int32_t kAiMessageFirst = 39000;
constexpr int32_t kAiMessageLast = 40000;
constexpr int32_t kAiMessageFreeText = 39999;

// The builder: one text item of the given width. A message without an integer parameter, or
// whose first integer is not a seat with a record, shows an empty speaker name; id 39999
// without a text shows the general remark.
int32_t FormatAiMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                        int32_t intCount, const char* const* texts, int32_t textCount);
// Registers the builder for the ids 39000 to 40000 with the message lists' builders, once.
void RegisterAiMessageBuilder();
// The string id of a remark's body; 0 for the free text of 39999.
StringId AiMessageBody(int32_t id);
