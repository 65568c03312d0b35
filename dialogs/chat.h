// Notes between seats. A note is game command 49, queued like any order of the sending seat,
// carried in its turn file and delivered in turn processing as a message to the target seat:
// a person's text shows as message 39999, a computer player's note as its own message id.
#pragma once
#include <cstdint>

constexpr int32_t kChatCommandSize = 124;
constexpr int32_t kChatTextField = 100;  // at most 99 characters and the terminator
constexpr int32_t kChatWindowId = 19568;
constexpr int32_t kChatFieldId = 8000;
constexpr int32_t kChatSeatChoiceId = 8001;
// The message ids of number notes (the computer players' range, without the text note's id).
constexpr int32_t kChatNumberLowest = 39000;
constexpr int32_t kChatNumberHighest = 40000;

int32_t SendChatText(int32_t sender, int32_t target, const char* text);
int32_t SendChatNumbers(int32_t sender, int32_t target, int32_t messageId, int32_t a, int32_t b,
                        int32_t c);
// The handler of command 49: delivers the note in the turn update.
int32_t OnChatCommand(int32_t phase, uint8_t* record);
// The chat window (map key C); an open one comes to the front.
void OpenChatDialog();
