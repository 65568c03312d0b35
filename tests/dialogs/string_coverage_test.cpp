// Every dialog, opened on a small fixture in each language, shows only texts that exist: no
// "STRING NOT FOUND", no raw text reference, and no conversion without its argument. Each
// dialog issue adds its windows to the table below, and its message ids to the other one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialogs/chat.h"
#include "dialogs/message_window.h"
#include "dialogs/turn_menu.h"
#include "engine/compose.h"
#include "model/neighbour_placeholders.h"
#include "tests/support/dialog_fixture.h"

namespace {

constexpr char kTextReferenceMark = '\x01';

struct DialogVariant {
  const char* name;
  std::function<void()> open;
};

// Message ids with the parameters their builders read.
struct MessageCase {
  int32_t id;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
};

class StringCoverageTest : public DialogFixture,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    AddNamedSeat(0, "Anna");
    AddNamedSeat(1, "Bruno", 1);
    SetGameName("Coverage");
    table_.Load(GetParam());
    SetStringTableOverride(&table_);
    ResetComposeMismatchCount();
  }
  void TearDown() override {
    SetStringTableOverride(nullptr);
    DialogFixture::TearDown();
  }

  static void Check(const std::string& where, const std::string& text) {
    EXPECT_EQ(text.find("STRING NOT FOUND"), std::string::npos) << where << ": " << text;
    EXPECT_EQ(text.find(kTextReferenceMark), std::string::npos) << where << ": " << text;
  }
  static void Walk(WindowObject* o, const std::string& where) {
    Check(where, UiText(o));
    Check(where + " status", UiStatusText(o));
    Check(where + " ticked", UiTickedText(o));
    for (const UiItem& item : UiChoiceItems(o)) Check(where + " item", item.text);
    for (WindowObject* c = o->firstChild; c; c = c->nextSibling) Walk(c, where);
  }
  StringTable table_;
};

TEST_P(StringCoverageTest, EveryWindowAndMessageViewShowsRealTexts) {
  const std::vector<MessageCase> messages = {
      {77, {}, {}},                      // no builder: the default view
      {kChatMessageId, {1}, {"Hello"}},  // a seat's note
  };
  const std::vector<DialogVariant> dialogs = {
      {"message window",
       [&] {
         ClearAllMessages();
         for (const MessageCase& m : messages) {
           std::vector<const char*> texts;
           for (const std::string& t : m.texts) texts.push_back(t.c_str());
           PostMessageArgs(GetPlayerMessageList(0), m.id, m.ints.data(), int32_t(m.ints.size()),
                           texts.data(), int32_t(texts.size()));
         }
         RegisterMessageBuilder(FormatAiMessage, 39000, 40000);
         OpenMessageWindow(GetPlayerMessageList(0));
       }},
      {"chat window", [] { OpenChatDialog(); }},
      {"end-turn question", [] { TurnMenuAction(nullptr, kTurnEndAsk); }},
      {"leave question", [] { TurnMenuAction(nullptr, kTurnLeaveAsk); }},
      {"save window", [] { TurnMenuAction(nullptr, kTurnSaveAsk); }},
  };
  for (const DialogVariant& d : dialogs) {
    SCOPED_TRACE(d.name);
    WinResetAll();
    d.open();
    UiStep();
    ASSERT_NE(UiFront(), nullptr);
    for (Window* w = WinFirstWindow(); w; w = static_cast<Window*>(w->nextSibling))
      Walk(w, d.name);
  }
  MessageWindow* messagesShown = nullptr;
  WinResetAll();
  dialogs[0].open();
  messagesShown = GetMessageWindow();
  ASSERT_NE(messagesShown, nullptr);
  EXPECT_EQ(ViewItems(messagesShown->column).size(), messages.size());
  EXPECT_EQ(ComposeMismatchCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, StringCoverageTest,
                         ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
