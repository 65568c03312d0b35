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
#include "tests/dialogs/object_windows_fixture.h"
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

class StringCoverageTest : public ObjectWindowTest,
                           public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    AddNamedSeat(0, "Anna");
    AddNamedSeat(1, "Bruno", 1);
    SetGameName("Coverage");
    table_.Load(GetParam());
    SetStringTableOverride(&table_);
    ResetComposeMismatchCount();
  }
  void TearDown() override {
    SetStringTableOverride(nullptr);
    ObjectWindowTest::TearDown();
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
  // The map-object windows, the building panel of every type and state, the founding dialog,
  // the colony page and its pop-ups, the build menu and the editor's tool windows.
  void AddObjectWindows(std::vector<DialogVariant>* dialogs) {
    Colony* colony = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {5000, 500, 500, 500, 500});
    colony->population = 40;
    Colony* foreign = AddColonyAt(Id(1, 0x500), 1, kSite + 30, kSite, 1);
    Village* village = AddColonyAt<Village>(Id(10, 0x500), kNativeOwner, kSite - 30, kSite, 1);
    village->fullWarriors = 12;
    village->villageFlags = kVillageFederated;
    const ThingId ship = Id(1, 0x100);
    AddUnitOf(ship, kClassShip, 1);
    AddUnitOf(Id(1, 0x101), kClassCavalry, 1, kSite, kSite, ship);
    for (int32_t c = 0; c <= kClassShip; ++c) {
      Unit* u = AddUnitOf(0x100 + c, c);
      u->level = 1;
      dialogs->push_back({"unit window", [u] { OpenUnitWindow(u); }});
    }
    dialogs->push_back({"village window", [] { ShowObjectInfo(FindThing(Id(10, 0x502))); }});
    dialogs->push_back({"foreign ship window", [ship] { ShowObjectInfo(FindThing(ship)); }});
    dialogs->push_back({"foreign building window", [] { ShowObjectInfo(FindThing(Id(1, 0x502))); }});
    (void)foreign;
    for (int32_t type = 1; type < Colony::kBuildingTypeCount; ++type) {
      Building* b = AddBuildingAt(0x600 + type, colony, type, 2, kSite + 3 + type % 4, kSite + 3 + type / 4);
      dialogs->push_back({"building panel", [b] { ShowBuildingPanel(0, b->GetId()); }});
    }
    Building* fresh = AddBuildingAt(0x620, colony, kDefenceType, 0, kSite - 4, kSite - 4);
    dialogs->push_back({"new building panel", [fresh] { ShowBuildingPanel(0, fresh->GetId()); }});
    dialogs->push_back({"production ticked", [] {
                          ShowBuildingPanel(0, 0x600 + kDefenceType);
                          UiClickOn(WinFindControl(BuildingPanelWindow(), kMilitaryBoxFirstId));
                        }});
    dialogs->push_back({"alert panel", [colony] {
                          colony->colonyFlags = kColonyRaided;
                          ShowBuildingPanel(0, 0x600 + kCropsType);
                          colony->colonyFlags = 0;
                        }});
    dialogs->push_back({"colony page", [] { ShowBuildingPanel(0, kColonyId + 2); }});
    dialogs->push_back({"raided colony page", [colony] {
                          colony->colonyFlags = kColonyRaided;
                          ShowBuildingPanel(0, kColonyId + 2);
                          colony->colonyFlags = 0;
                        }});
    dialogs->push_back({"editor colony page", [this] {
                          objectHost_.editMode = 1;
                          ShowBuildingPanel(0, kColonyId + 2);
                          objectHost_.editMode = 0;
                        }});
    dialogs->push_back({"population pop-up", [] {
                          ShowBuildingPanel(0, kColonyId + 2);
                          ShowColonyPopulation(nullptr);
                        }});
    dialogs->push_back({"economy pop-up", [] {
                          ShowBuildingPanel(0, kColonyId + 2);
                          ShowColonyEconomy(nullptr);
                        }});
    dialogs->push_back({"founding dialog", [] {
                          SetOrderTargetCell(kSite - 40, kSite);
                          FoundColonyDialog(nullptr, 0);
                        }});
    dialogs->push_back({"build menu", [] {
                          LiveSettings().scenario = 0;
                          SetSelected(FindThing(kColonyId), 1);
                          OpenBuildMenu(nullptr);
                        }});
    dialogs->push_back({"tutorial build menu", [] {
                          LiveSettings().scenario = 1;
                          SetSelected(FindThing(kColonyId), 1);
                          OpenBuildMenu(nullptr);
                          LiveSettings().scenario = 0;
                        }});
    dialogs->push_back({"editor palette", [] { OpenEditorPlacePalette(); }});
    dialogs->push_back({"seat choice", [] { OpenEditorPlayerChoice(); }});
  }
  StringTable table_;
};

TEST_P(StringCoverageTest, EveryWindowAndMessageViewShowsRealTexts) {
  const std::vector<MessageCase> messages = {
      {77, {}, {}},                      // no builder: the default view
      {kChatMessageId, {1}, {"Hello"}},  // a seat's note
  };
  std::vector<DialogVariant> dialogs = {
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
  AddObjectWindows(&dialogs);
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
