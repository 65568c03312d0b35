// Game command 49, 124 bytes, little-endian:
//   0 u8 kind 49 | 1 s8 sending seat | 2 u16 turn stamp (the queue's)
//   4 s32 target seat | 8 s32 message id, 0 for a text note | 12 3 x s32 numbers a, b, c
//   24 100 bytes text, zero-filled, at most 99 characters (all zero in a number note)
// The body is zeroed before it is filled: turn files and saved games are compared byte for
// byte. A record from another machine's turn file is not trusted: its text is read within the
// field, and a number note outside the computer players' range is dropped on every machine.
#include "dialogs/chat.h"

#include <cstring>
#include <new>

#include "dialogs/message_lists.h"
#include "engine/buttons.h"
#include "engine/byte_order.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "model/command_queue.h"
#include "model/command_record.h"
#include "model/command_table.h"
#include "model/host.h"
#include "model/players.h"

namespace {
constexpr int32_t kTargetOffset = 4;
constexpr int32_t kIdOffset = 8;
constexpr int32_t kNumbersOffset = 12;
constexpr int32_t kTextOffset = 24;
// The last byte of the 100-byte field stays zero.
constexpr int32_t kMaxText = kChatTextField - 1;

constexpr int kWindowX = 10, kWindowY = 280, kWindowWidth = 485, kWindowHeight = 80;
constexpr int kWindowColour = 224;
constexpr int kTextColour = 239;
constexpr int kFieldStyle = 3;
constexpr int32_t kFieldLength = 95;
constexpr int kSeatLabelStyle = 147;
constexpr int kRowY = 55;
constexpr int kChatButtonHeight = 18;

// Each number is stored through uint32_t, which keeps its bit pattern, so a negative value reads
// back the same through GetLeS32.
int32_t QueueNote(int32_t sender, int32_t target, int32_t id, int32_t a, int32_t b, int32_t c,
                  const char* text) {
  uint8_t record[kChatCommandSize] = {};
  SetCommandHeader(record, kCmdChat, sender);
  PutLe32(record + kTargetOffset, uint32_t(target));
  PutLe32(record + kIdOffset, uint32_t(id));
  PutLe32(record + kNumbersOffset, uint32_t(a));
  PutLe32(record + kNumbersOffset + 4, uint32_t(b));
  PutLe32(record + kNumbersOffset + 8, uint32_t(c));
  // strnlen caps the copy at 99 bytes even for a longer text. A null text leaves the field all
  // zero, as a number note needs.
  if (text) std::memcpy(record + kTextOffset, text, strnlen(text, kMaxText));
  return QueueCommand(record);
}

int32_t OnSend(Button* button, int32_t) {
  Window* w = button->GetWindow();
  char text[kChatTextField] = {};
  WinCopyControlText(w, kChatFieldId, text, kChatTextField);
  // The seat drop-down's key is the target seat's index.
  SendChatText(Host().GetCurrentPlayer(), WinControlKey(w, kChatSeatChoiceId), text);
  // The window closes whatever QueueCommand returned.
  w->Close();
  return 0;
}

int32_t OnCancel(Button* button, int32_t) {
  button->GetWindow()->Close();
  return 0;
}
}  // namespace

int32_t SendChatText(int32_t sender, int32_t target, const char* text) {
  // A null text is sent as an empty note. Message id 0 is what marks it as a text note on arrival.
  return QueueNote(sender, target, 0, 0, 0, 0, text ? text : "");
}

int32_t SendChatNumbers(int32_t sender, int32_t target, int32_t messageId, int32_t a, int32_t b,
                        int32_t c) {
  return QueueNote(sender, target, messageId, a, b, c, nullptr);
}

int32_t OnChatCommand(int32_t phase, uint8_t* record) {
  // Other phases accept the record and do nothing with it.
  if (phase != kPhaseTurnUpdate) return 0;
  const int32_t sender = CommandPlayerOf(record);
  MessageList* list = GetPlayerMessageList(GetLeS32(record + kTargetOffset));
  const int32_t id = GetLeS32(record + kIdOffset);
  if (id == 0) {
    char text[kChatTextField] = {};
    const char* field = reinterpret_cast<const char*>(record + kTextOffset);
    // The copy is bounded by the field, so the local text always ends in a zero, even when the
    // received field has none.
    std::memcpy(text, field, strnlen(field, kMaxText));
    const char* texts[] = {text};
    PostMessageArgs(list, kChatMessageId, &sender, 1, texts, 1);
    return 0;
  }
  // Returns -1 for an id outside the number range, or one equal to the chat message id that text
  // notes use, and posts nothing.
  if (id < kChatNumberLowest || id > kChatNumberHighest || id == kChatMessageId) return -1;
  // The sending seat goes first, followed by a, b and c.
  const int32_t ints[] = {sender, GetLeS32(record + kNumbersOffset),
                          GetLeS32(record + kNumbersOffset + 4),
                          GetLeS32(record + kNumbersOffset + 8)};
  PostMessageArgs(list, id, ints, 4, nullptr, 0);
  return 0;
}

void OpenChatDialog() {
  // Only one chat window exists at a time; opening it again brings it to the front.
  if (Window* open = WinFindWindow(kChatWindowId)) {
    WinBringToFront(open);
    return;
  }
  Window* w = WinNewWindow(kWindowX, kWindowY, kWindowWidth, kWindowHeight, kWindowColour, 1,
                           NoCloseFn());
  if (!w) return;
  WinSetId(w, kChatWindowId);
  WinSetAdviceTopic(w, 511);
  WinAddLabelId(w, MakeStringId("dssm"), kTitleStyle, kTextColour, 0, 5, kWindowWidth);
  if (EditField* field = WinAddEditField(w, "", kFieldStyle, kTextColour, kFieldLength, 5, 35,
                                         475, NoEditCallback(), NoEditUser())) {
    WinSetId(field, kChatFieldId);
    WinSetAdviceTopic(field, 512);
    // The focus goes to the text field so that typing starts there.
    WinFocusChild(w, field);
  }
  WinAddLabelId(w, MakeStringId("TRz4"), kSeatLabelStyle, kTextColour, 5, kRowY, 60);
  if (DropDown* seats = WinAddDropDownEx(w, kTextButtonStyle, kTextColour, 70, kRowY, 200,
                                         kChatButtonHeight, nullptr)) {
    WinSetId(seats, kChatSeatChoiceId);
    WinSetAdviceTopic(seats, 513);
    for (int32_t seat = 0; seat < GetPlayerCount(); ++seat)
      if (const char* name = GetPlayerName(seat)) WinChoiceAddItem(seats, name, seat, nullptr);
    // The first item is selected, so a Send with no choice made goes to that item's seat.
    WinChoiceSelectIndex(seats, 0, 0);
  }
  if (Button* send = WinAddButtonId(w, MakeStringId("dsse"), 280, kRowY, 60, OnSend, 0))
    WinSetAdviceTopic(send, 514);
  if (Button* cancel = WinAddButtonId(w, MakeStringId("CANC"), 350, kRowY, 60, OnCancel, 0))
    WinSetAdviceTopic(cancel, 515);
}
