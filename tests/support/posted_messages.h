// What the rules posted, read from the seats' message lists and the news list: every message of
// seats 0..6 in seat order, then the news items (seat -1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "model/message_lists.h"

struct PostedMessage {
  int32_t seat;  // -1 for a news item
  int32_t id;
  std::vector<std::string> texts;
  int32_t value;  // the first integer, 0 without one
  std::vector<int32_t> ints = {};
};

inline std::vector<PostedMessage> PostedMessages() {
  std::vector<PostedMessage> out;
  auto take = [&](int32_t seat, const MessageList* list) {
    for (const MessageRecord* r = list->head; r; r = MessageNext(r))
      out.push_back({seat, r->id, r->texts, r->ints.empty() ? 0 : r->ints[0], r->ints});
  };
  for (int32_t seat = 0; seat < kMessageSeats; ++seat) take(seat, GetPlayerMessageList(seat));
  take(-1, GetNewsList());
  return out;
}

// Empties the seat lists and the news list.
inline void ClearPostedMessages() {
  for (int32_t seat = 0; seat < kMessageSeats; ++seat) MessageListClear(GetPlayerMessageList(seat));
  MessageListClear(GetNewsList());
}
