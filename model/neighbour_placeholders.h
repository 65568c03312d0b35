// Calls of the model and rules into neighbouring subsystems that are not built yet: the
// natives' raid decisions and attitude changes, the seats' message lists, the newspaper and
// the disc reveal of the game flow. Each stands here with the arguments and effect its callers
// rely on, until its owner provides it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/message_lists.h"

// Posts into the seats' message lists (dialogs/message_lists.h) by seat, for the rules that
// still name a seat rather than a list; a seat outside 0..6 has no list and the message is
// dropped. Each post is also kept in order for the tests that read what the rules posted.
void PostSeatMessage(int32_t seat, int32_t messageId);
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<std::string>& texts);
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts);
void PostMessageInts(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts = {});
// News items for the newspaper (kept with seat -1).
void PostMessage1(int32_t itemId, int32_t value);
void PostNews(int32_t itemId, const std::vector<int32_t>& ints);
struct PostedMessage {
  int32_t seat;  // -1 for a newspaper item
  int32_t id;
  std::vector<std::string> texts;
  int32_t value;
  std::vector<int32_t> ints = {};
};
std::vector<PostedMessage>& PostedMessages();

// Builder of the computer players' messages: the default view until its owner builds it. The
// rules' events (dialogs/event_messages.cpp) and the contracts (dialogs/contract_messages.cpp)
// have their own.
int32_t FormatAiMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                        int32_t intCount, const char* const* texts, int32_t textCount);
