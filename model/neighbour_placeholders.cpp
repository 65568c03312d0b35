// Stand-ins until the owners are built; only the disc reveal has its full effect already.
#include "model/neighbour_placeholders.h"

#include "engine/strings.h"
#include "model/map_cells.h"
#include "model/model_text.h"
#include "model/players.h"

void DecideNativeRaids(int32_t /*seat*/) {}
void ChangeNativeAttitudes(int32_t /*seat*/, int32_t /*cellX*/, int32_t /*cellY*/,
                           int32_t /*radius*/, int32_t /*delta*/) {}

namespace {
std::vector<PostedMessage> gPosted;
}  // namespace

void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<std::string>& texts) {
  gPosted.push_back({seat, messageId, texts, 0, {}});
}
void PostMessage1(int32_t itemId, int32_t value) {
  gPosted.push_back({-1, itemId, {}, value, {value}});
}
void PostSeatMessage(int32_t seat, int32_t messageId) {
  gPosted.push_back({seat, messageId, {}, 0, {}});
}
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts) {
  gPosted.push_back({seat, messageId, texts, 0, ints});
}
std::vector<PostedMessage>& PostedMessages() { return gPosted; }

void PostMessageInts(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts) {
  if (seat < 0 || seat >= kPlayerSeats) return;
  gPosted.push_back({seat, messageId, texts, ints.empty() ? 0 : ints[0], ints});
}
void PostNews(int32_t itemId, const std::vector<int32_t>& ints) {
  gPosted.push_back({-1, itemId, {}, ints.empty() ? 0 : ints[0], ints});
}

namespace {
struct BuilderRow {
  MessageViewBuilder builder;
  int32_t lowest;
  int32_t highest;
};
std::vector<BuilderRow> gBuilders;
}  // namespace

void RegisterMessageBuilder(MessageViewBuilder builder, int32_t lowest, int32_t highest) {
  gBuilders.push_back({builder, lowest, highest});
}
MessageViewBuilder FindMessageBuilder(int32_t id) {
  for (const BuilderRow& row : gBuilders)
    if (row.lowest <= id && id <= row.highest) return row.builder;
  return DefaultMessageBuilder;
}
int32_t MessageBuilderCount() { return int32_t(gBuilders.size()); }
void MsgAddTextItem(MessageView* view, const char* text, int32_t width, int32_t height) {
  if (view) view->items.push_back({text ? text : "", width, height});
}
int32_t DefaultMessageBuilder(int32_t, MessageView* view, int16_t width, const int32_t*, int32_t,
                              const char* const*, int32_t) {
  MsgAddTextItem(view, ModelString(MakeStringId("MS02")), width, 0);
  return 0;
}
int32_t FormatEventMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                           int32_t intCount, const char* const* texts, int32_t textCount) {
  return DefaultMessageBuilder(id, view, width, ints, intCount, texts, textCount);
}
int32_t FormatContractMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                              int32_t intCount, const char* const* texts, int32_t textCount) {
  return DefaultMessageBuilder(id, view, width, ints, intCount, texts, textCount);
}
int32_t FormatAiMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                        int32_t intCount, const char* const* texts, int32_t textCount) {
  return DefaultMessageBuilder(id, view, width, ints, intCount, texts, textCount);
}
