// Notes between seats: the chat window, command 49 and its delivery.
#include "dialogs/chat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/byte_order.h"
#include "engine/choice_controls.h"
#include "model/command_table.h"
#include "tests/support/dialog_fixture.h"

namespace {

using Seen = SeenMessage;
// Turns a seat's message list into plain values that can be compared with ==.
std::vector<Seen> Contents(int32_t seat) { return ListContents(GetPlayerMessageList(seat)); }

class ChatTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    AddNamedSeat(0, "Anna");
    AddNamedSeat(1, "Bruno", 1);
    AddNamedSeat(2, "Carla", 2);
  }
  // Delivers the queued notes as turn processing does.
  static void Deliver() {
    // Clearing afterwards keeps a later Deliver from running the same commands a second time.
    RunCommands(kPhaseTurnUpdate);
    ClearCommandQueue();
  }
  static Window* Chat() { return UiWindow(kChatWindowId); }
};

TEST_F(ChatTest, TheWindowSendsTheTypedNoteToTheChosenSeat) {
  EchoStrings echo;
  OpenChatDialog();
  ASSERT_NE(Chat(), nullptr);
  EXPECT_EQ(UiFront(), Chat());
  WindowObject* seats = UiFind(kChatSeatChoiceId);
  const std::vector<UiItem> items = UiChoiceItems(seats);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].text, "Bruno");
  EXPECT_EQ(items[1].key, 1);
  EXPECT_EQ(WinChoiceKey(static_cast<ChoiceButton*>(seats)), 0);
  // The chosen key is the target seat; the list starts at key 0, and the items carry the seat
  // names as keys 0 to 2.
  ASSERT_TRUE(UiChooseKey(seats, 2)) << UiDump(Chat());
  UiTypeInto(UiFind(kChatFieldId), "Meet at the ford");
  ASSERT_NE(UiFindByText(Chat(), "dsse"), nullptr) << UiDump(Chat());
  UiClickOn(UiFindByText(Chat(), "dsse"));
  UiStep();
  EXPECT_EQ(Chat(), nullptr);

  const std::vector<QueuedCommand> queued = QueuedCommands();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].kind, kCmdChat);
  EXPECT_EQ(queued[0].seat, 0);
  const std::string text = "Meet at the ford";
  // The expected body has the target seat 2 as a little-endian 32-bit value, zeros up to byte 20,
  // the text from byte 20, and zeros to the end; the record's first four bytes are not in the
  // body.
  std::vector<uint8_t> body = {2, 0, 0, 0};
  body.resize(kChatCommandSize - 4, 0);
  std::copy(text.begin(), text.end(), body.begin() + 20);
  EXPECT_EQ(Hex(queued[0].body), Hex(body));

  Deliver();
  // The note arrives only at seat 2, with the sender's seat 0 as its one number.
  EXPECT_EQ(Contents(2), (std::vector<Seen>{{kChatMessageId, {0}, {text}}}));
  EXPECT_TRUE(Contents(1).empty());
}

TEST_F(ChatTest, AnEmptyNoteStillArrivesAndCancelSendsNothing) {
  OpenChatDialog();
  UiClickOn(UiFindByText(Chat(), "Cancel"));
  UiStep();
  EXPECT_EQ(Chat(), nullptr);
  EXPECT_TRUE(QueuedCommands().empty());

  OpenChatDialog();
  // The seat choice stays at key 0, so the empty note goes to seat 0 and arrives as an empty
  // string.
  UiClickOn(UiFindByText(Chat(), "Send"));
  Deliver();
  EXPECT_EQ(Contents(0), (std::vector<Seen>{{kChatMessageId, {0}, {""}}}));
}

TEST_F(ChatTest, ALongTextIsCutTo99InAZeroFilledRecord) {
  host_.currentPlayer = 1;  // the queue takes only the playing seat's orders
  const std::string text(120, 'w');
  SendChatText(1, 0, text.c_str());
  const std::vector<QueuedCommand> queued = QueuedCommands();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].seat, 1);
  ASSERT_EQ(queued[0].body.size(), size_t(kChatCommandSize - 4));
  // Target 0, id 0, numbers 0, then 99 characters and the zero that ends them.
  EXPECT_EQ(Hex(queued[0].body), std::string(40, '0') +
                                     Hex(std::vector<uint8_t>(99, 'w')) + "00");
  Deliver();
  EXPECT_EQ(Contents(0), (std::vector<Seen>{{kChatMessageId, {1}, {std::string(99, 'w')}}}));
}

TEST_F(ChatTest, ARecordFromAnotherMachineIsReadWithinItsTextField) {
  uint8_t record[kChatCommandSize];
  // record[1] is the sender (2 in the result) and offset 4 is the target seat 1. Without a
  // terminator, only 99 characters of the text field are taken.
  std::memset(record, 'z', sizeof record);  // no terminator anywhere
  record[0] = kCmdChat;
  record[1] = 2;
  PutLe32(record + 4, 1);
  PutLe32(record + 8, 0);
  // The apply phase returns 0 and delivers nothing; only the turn-update phase adds the note.
  EXPECT_EQ(OnChatCommand(kPhaseApply, record), 0);
  EXPECT_TRUE(Contents(1).empty());
  OnChatCommand(kPhaseTurnUpdate, record);
  EXPECT_EQ(Contents(1), (std::vector<Seen>{{kChatMessageId, {2}, {std::string(99, 'z')}}}));
}

// Filled by RecordingBuilder so the test can see which id and numbers ShowMessage passed on.
int32_t gShownId = 0;
std::vector<int32_t> gShownInts;
int32_t RecordingBuilder(int32_t id, MessageView*, int16_t, const int32_t* ints, int32_t count,
                         const char* const*, int32_t) {
  gShownId = id;
  gShownInts.assign(ints, ints + count);
  return 0;
}

TEST_F(ChatTest, NumberNotesShowThroughTheirRangeAndOthersAreDropped) {
  RegisterMessageBuilder(RecordingBuilder, 39000, 40000);
  host_.currentPlayer = 2;
  const struct {
    int32_t id;
    bool delivered;
  } cases[] = {{39005, true}, {39000, true}, {40000, true}, {39999, false},
               {38999, false}, {40001, false}, {3001, false}, {-5, false}};
  for (const auto& c : cases) {
    ClearAllMessages();
    // A delivered note carries the sender 2 followed by the three numbers, and ShowMessage hands
    // the same four values to the registered builder.
    SendChatNumbers(2, 1, c.id, 7, 8, 9);
    Deliver();
    if (!c.delivered) {
      EXPECT_TRUE(Contents(1).empty()) << c.id;
      continue;
    }
    ASSERT_EQ(Contents(1), (std::vector<Seen>{{c.id, {2, 7, 8, 9}, {}}})) << c.id;
    gShownId = 0;
    PlainPane view;
    ShowMessage(GetPlayerMessageList(1)->head, &view, 280);
    EXPECT_EQ(gShownId, c.id);
    EXPECT_EQ(gShownInts, (std::vector<int32_t>{2, 7, 8, 9}));
  }
  // A note to a seat without a list goes nowhere.
  ClearAllMessages();
  // Seat 10 has no message list, so every seat's list, 0 up to kMessageSeats, must stay empty.
  SendChatText(2, 10, "hello natives");
  Deliver();
  for (int32_t seat = 0; seat < kMessageSeats; ++seat) EXPECT_TRUE(Contents(seat).empty());
}

TEST_F(ChatTest, OpeningAgainBringsTheOneWindowToTheFront) {
  OpenChatDialog();
  Window* chat = Chat();
  Window* other = WinNewWindow(0, 0, 100, 100, 215, 0, NoCloseFn());
  ASSERT_EQ(UiFront(), other);
  // Opening again must raise the existing chat window above the newer one, and exactly one window
  // with the chat id may exist.
  OpenChatDialog();
  EXPECT_EQ(UiFront(), chat);
  int n = 0;
  for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
    n += WinGetId(w) == kChatWindowId;
  EXPECT_EQ(n, 1);
}

}  // namespace
