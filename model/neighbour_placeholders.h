// Calls of the model and rules into neighbouring subsystems that are not built yet: the
// natives' raid decisions and attitude changes, the seats' message lists, the newspaper and
// the disc reveal of the game flow. Each stands here with the arguments and effect its callers
// rely on, until its owner provides it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The natives decide on raids and attacks against the seat (no effect until built).
void DecideNativeRaids(int32_t seat);
// Changes the attitude of the native villages within the radius (cells) of a cell toward the
// seat by delta (no effect until built).
void ChangeNativeAttitudes(int32_t seat, int32_t cellX, int32_t cellY, int32_t radius,
                           int32_t delta);
// Posts a message without parameters to the seat's message list. Kept in order like the
// messages with arguments.
void PostSeatMessage(int32_t seat, int32_t messageId);
// Posts a message with text arguments to the seat's message list. Until the message lists
// exist the posts are kept in order, for a test to read.
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<std::string>& texts);
// Gives the newspaper an item with one number. Kept in order like the messages.
void PostMessage1(int32_t itemId, int32_t value);
// The same with integers before the texts.
void PostMessageArgs(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts);
struct PostedMessage {
  int32_t seat;  // -1 for a newspaper item
  int32_t id;
  std::vector<std::string> texts;
  int32_t value;
  std::vector<int32_t> ints = {};
};
std::vector<PostedMessage>& PostedMessages();
// Posts a message with integer (and text) parameters to the seat's message list; kept in order
// like the others. A seat outside 0..6 has no list: the message is dropped.
void PostMessageInts(int32_t seat, int32_t messageId, const std::vector<int32_t>& ints,
                     const std::vector<std::string>& texts = {});
// Gives the newspaper an item with integer parameters (kept with seat -1).
void PostNews(int32_t itemId, const std::vector<int32_t>& ints);

// The message view builders: each id range has the operation that composes a message's text
// into the message view. Until the message window exists the view keeps its text items.
struct MessageView {
  struct Item {
    std::string text;
    int32_t width;
    int32_t height;
  };
  std::vector<Item> items;
};
using MessageViewBuilder = int32_t (*)(int32_t id, MessageView* view, int16_t width,
                                       const int32_t* ints, int32_t intCount,
                                       const char* const* texts, int32_t textCount);
void RegisterMessageBuilder(MessageViewBuilder builder, int32_t lowest, int32_t highest);
// The builder of the first registered range holding the id; DefaultMessageBuilder for none.
MessageViewBuilder FindMessageBuilder(int32_t id);
int32_t MessageBuilderCount();
// Adds one text item to the view (height 0: as high as the text needs).
void MsgAddTextItem(MessageView* view, const char* text, int32_t width, int32_t height);
// The view of an id no builder claims: the text of 'MS02'.
int32_t DefaultMessageBuilder(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                              int32_t intCount, const char* const* texts, int32_t textCount);
// Builders of the rules' events, the trade agreements and the computer players: the default
// view until their owners build them.
int32_t FormatEventMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                           int32_t intCount, const char* const* texts, int32_t textCount);
int32_t FormatContractMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                              int32_t intCount, const char* const* texts, int32_t textCount);
int32_t FormatAiMessage(int32_t id, MessageView* view, int16_t width, const int32_t* ints,
                        int32_t intCount, const char* const* texts, int32_t textCount);
