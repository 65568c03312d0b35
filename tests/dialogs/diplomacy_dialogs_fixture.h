// The diplomacy, espionage, trade and contract windows over a small model: the object windows'
// screen (texts that show their ids, seat 0 "Anna" playing against seat 1 "Boris"), a fresh
// diplomacy model, empty agreement and shipment tables, and helpers that click a control of a
// window by id and read the queued records of one kind.
#pragma once
#include <string>
#include <vector>

#include "dialogs/diplomacy_dialog.h"
#include "dialogs/espionage_dialogs.h"
#include "dialogs/text_ids.h"
#include "dialogs/trade_agreements.h"
#include "dialogs/window_lookup.h"
#include "engine/choice_controls.h"
#include "engine/scroll_pane.h"
#include "engine/spinner.h"
#include "model/command_table.h"
#include "model/game_settings.h"
#include "rules/agreements.h"
#include "rules/diplomacy.h"
#include "rules/shipments.h"
#include "rules/trade_rules.h"
#include "tests/dialogs/object_windows_fixture.h"

// A colony whose trade figures the test sets: agreement slots, trade volume, native villages in
// reach, and fixed distances home and to any other colony.
class TradingColony : public Colony {
 public:
  int32_t GetTradeCapacity() override { return slots; }
  int32_t GetTradeVolume() override { return volume; }
  int32_t CountTradingVillages() override { return villages; }
  int32_t GetHomeDistance() override { return 2560; }
  int32_t GetTradeDistanceTo(Thing*) override { return 3840; }
  int32_t slots = 3, volume = 100, villages = 2;
};

class DiplomacyDialogTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    ClearPlayerEconomies();
    LiveSettings().flags = 0;
    DipResetRelations();
    for (int32_t n = 0; n < kNationCount; ++n) DipNationValues()[n] = {50.0, 1.0};
    ClearAgreements(GetAgreementList());
    ClearShipments();
  }

  static void Meet(int32_t a, int32_t b, int32_t level) {
    for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
      DipRelation(x, y)->level = int8_t(level);
      DipRelation(x, y)->prevLevel = int8_t(level);
    }
  }
  static Treaty MakeTreaty(int32_t from, int32_t to, int32_t level, uint8_t state, uint8_t answer) {
    Treaty t = DipTreatyInitFrom(from);
    t.to = uint8_t(to);
    t.level = int8_t(level);
    t.state = state;
    t.answer = answer;
    return t;
  }

  static Window* Open(int32_t id) { return FindOpenWindow(id); }
  static WindowObject* In(int32_t windowId, int32_t controlId) { return Control(Open(windowId), controlId); }
  static WindowObject* In(Window* w, int32_t controlId) { return Control(w, controlId); }
  // Clicks the control, then lets more than the double-click time pass (running the frames'
  // close passes), so that the next click is a click of its own.
  static void ClickOn(WindowObject* o) {
    ASSERT_NE(o, nullptr);
    UiClickOn(o);
    Frame(12);
  }
  // Moves the queue under an open window: a computer player's state record is put at its front
  // and the playing seat's queued mother flag (queued by the test beforehand) is removed.
  static void ShiftQueue() {
    uint8_t state[12] = {kCmdAiState, 0, 0, 0, 4, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    ASSERT_EQ(QueueCommandFirst(state), kQueued);
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    uint8_t* flag = buffer;
    while (flag && CommandKindOf(flag) != kCmdSetMotherFlag) flag = NextCommand(flag);
    ASSERT_NE(flag, nullptr);
    ASSERT_EQ(RemoveCommand(flag), 0);
  }
  static std::vector<std::string> HexOfKind(int32_t kind) {
    std::vector<std::string> out;
    for (const QueuedCommand& c : OfKind(kind)) out.push_back(Hex(c.body));
    return out;
  }
  static std::string Text(const char* id) { return GetString(TextId(id)); }
  // Every text of a window's tree, depth first.
  static std::vector<std::string> Texts(WindowObject* root) {
    std::vector<std::string> out;
    for (WindowObject* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
      out.push_back(UiText(c));
      for (const std::string& t : Texts(c)) out.push_back(t);
    }
    return out;
  }
  static bool Shows(WindowObject* root, const std::string& text) {
    for (const std::string& t : Texts(root))
      if (t == text) return true;
    return false;
  }
};
