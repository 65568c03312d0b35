// Stand-ins until the owners are built; only the disc reveal has its full effect already.
#include "model/neighbour_placeholders.h"

#include "dialogs/message_window.h"
#include "dialogs/news_state.h"
#include "engine/strings.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/players.h"

namespace {
// Every post in call order, including those whose seat has no list; tests read it through
// PostedMessages.
std::vector<PostedMessage> gPosted;

void Post(int32_t seat, MessageList* list, int32_t id, const std::vector<int32_t>& ints,
          const std::vector<std::string>& texts) {
  // The pointers are valid only during the call; PostMessageArgs copies the texts into the record.
  std::vector<const char*> pointers;
  for (const std::string& t : texts) pointers.push_back(t.c_str());
  PostMessageArgs(list, id, ints.data(), int32_t(ints.size()), pointers.data(),
                  int32_t(pointers.size()));
  // value takes the first integer, or 0 when there are none.
  gPosted.push_back({seat, id, texts, ints.empty() ? 0 : ints[0], ints});
}
}  // namespace

void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<std::string>& texts) {
  // A seat outside 0..6 gets a null list, so nothing is posted, but the post is still kept in
  // gPosted.
  Post(seat, GetPlayerMessageList(seat), messageId, {}, texts);
  gPosted.back().value = 0;
}
void PostMessage1(int32_t itemId, int32_t value) {
  Post(-1, GetNewsList(), itemId, {value}, {});
}
void PostSeatMessage(int32_t seat, int32_t messageId) {
  Post(seat, GetPlayerMessageList(seat), messageId, {}, {});
}
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts) {
  Post(seat, GetPlayerMessageList(seat), messageId, ints, texts);
  // value is reset to 0 even though the integers are posted and kept in ints.
  gPosted.back().value = 0;
}
std::vector<PostedMessage>& PostedMessages() { return gPosted; }

void PostMessageInts(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts) {
  // Unlike the other seat overloads, an out-of-range seat returns before anything is kept in
  // gPosted.
  if (seat < 0 || seat >= kPlayerSeats) return;
  Post(seat, GetPlayerMessageList(seat), messageId, ints, texts);
}
void PostNews(int32_t itemId, const std::vector<int32_t>& ints) {
  // Kept with seat -1; value holds the first integer.
  Post(-1, GetNewsList(), itemId, ints, {});
}

