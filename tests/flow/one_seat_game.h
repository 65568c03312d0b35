// A game for one person played through the program on the headless backend: the set-up menu's
// new-game screen with the custom options (a small world and the custom game's computer seats), the
// first turn processed behind the start, then the map screen frame after frame. Keys and the
// pointer go in through the BIOS keyboard and mouse driver; the windows are worked through the
// dialog harness.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/setup_menu.h"
#include "app/setup_screens.h"
#include "dialogs/newspaper.h"
#include "dialogs/object_windows.h"
#include "dialogs/turn_menu.h"
#include "dialogs/unit_orders.h"
#include "engine/spinner.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "flow/game_list.h"
#include "flow/turn_files.h"
#include "mapview/map_view.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "tests/support/dialog_harness.h"
#include "tests/support/program_fixture.h"

class OneSeatGame : public ProgramFixture {
 protected:
  static void SetSpinner(int32_t id, int32_t value) {
    auto* s = dynamic_cast<NumberSpinner*>(WinFindControl(CurrentSetupWindow(), id));
    ASSERT_NE(s, nullptr) << id;
    WinSpinSetValue(s, value);
  }

  // The program started on the set-up menu, up to its new-game screen.
  void OpenNewGameScreen() {
    Start(kShiftLeft);
    ASSERT_TRUE(FramesUntil([] { return OnSetupScreen(2); }));
    Click(FindButton(IdText("SWM2").c_str()));
    ASSERT_TRUE(OnSetupScreen(3));
  }
  // The custom game from the new-game screen: this person and the custom game's computer
  // seats on a small world, up to the map screen of the first turn with its advice closed.
  void StartNewGame() {
    OpenNewGameScreen();
    ASSERT_FALSE(HasFatalFailure());
    Click(FindButton(IdText("SWNa").c_str()));
    ASSERT_TRUE(OnSetupScreen(3));
    SetSpinner(kOptionRowId + 4, 15);  // native tribes
    SetSpinner(kOptionRowId + 5, 10);  // land seeds
    SetSpinner(kWorldSizeId, 96);
    Click(FindButton(IdText("SWS3").c_str()));
    Click(FindButton(IdText("SWS4").c_str()));
    ASSERT_TRUE(ReachMap()) << "mode " << GetGameMode() << " screen " << GetSetupScreen();
    gameId_ = CurrentGame() ? CurrentGame()->gameId : 0;
    seat_ = Host().GetCurrentPlayer();
  }

  // The turn's newspaper, when it is open, closed as a person closes it: any key.
  static void CloseNewspaper() {
    if (!CurrentNewsWindow()) return;
    Key(' ', 0x39);
    Frames(1);
  }
  // Ends the turn through the end-turn question and waits until the next turn's map screen.
  void EndTurnAndWait() {
    const int32_t turn = GetTurnCounter();
    CloseNewspaper();
    ASSERT_EQ(CurrentNewsWindow(), nullptr);
    Key('e', 0x12);
    Window* ask = UiWindow(kEndTurnWindowId);
    ASSERT_NE(ask, nullptr);
    UiClickOn(UiFindByText(ask, IdText("DD21")));
    Frames(1);
    ASSERT_TRUE(FramesUntil([turn] { return OnMap() && GetTurnCounter() == turn + 1; }))
        << "turn " << GetTurnCounter();
  }
  // Reads the game as the completed turn saved it back into the model.
  void LoadSavedGame() {
    ASSERT_EQ(ReadTurnFile(gameId_, 0), 0);
    ASSERT_EQ(LoadGame(), 0);
  }

  // A left click at a screen point through the mouse driver, a frame per event.
  static void ClickAt(Point at) {
    MouseDrvMoveToPixel(at.x, at.y);
    Frames(1);
    MouseDrvSetButtons(1);
    Frames(1);
    MouseDrvSetButtons(0);
    Frames(1);
  }
  // A screen point that the map reads as the cell (nearest its middle): the projection's
  // first guess, then the pixels around it read back through the map's own conversion.
  static Point CellOnScreen(int32_t cellX, int32_t cellY) {
    const int32_t mx = cellX * kWorldUnitsPerCell + kWorldUnitsPerCell / 2;
    const int32_t my = cellY * kWorldUnitsPerCell + kWorldUnitsPerCell / 2;
    int32_t gx = mx, gy = my;
    MapWorldToScreen(&gx, &gy);
    Point best{int16_t(gx), int16_t(gy)};
    int64_t bestDistance = -1;
    for (int32_t dy = -48; dy <= 48; dy += 2)
      for (int32_t dx = -48; dx <= 48; dx += 2) {
        int32_t wx = gx + dx, wy = gy + dy;
        MapScreenToWorld(&wx, &wy);
        if (wx / kWorldUnitsPerCell != cellX || wy / kWorldUnitsPerCell != cellY) continue;
        const int64_t d = int64_t(wx - mx) * (wx - mx) + int64_t(wy - my) * (wy - my);
        if (bestDistance < 0 || d < bestDistance) {
          bestDistance = d;
          best = Point{int16_t(gx + dx), int16_t(gy + dy)};
        }
      }
    return best;
  }

  // Whether a point lies in the map's middle: clear of the side windows and of the edges
  // where the pointer scrolls the map.
  static bool InMapMiddle(Point p) { return p.x >= 80 && p.x <= 400 && p.y >= 100 && p.y <= 400; }
  // The seat's things of a kind passing the test, in list order.
  template <typename T, typename Test>
  std::vector<T*> Own(Test test) const {
    std::vector<T*> out;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      auto* t = dynamic_cast<T*>(ThingListAt(i).thing);
      if (t && t->owner == seat_ && test(t)) out.push_back(t);
    }
    return out;
  }
  // Selects one thing as a press on the map does and opens its window (key 2).
  static void SelectAndOpen(Thing* t) {
    DeselectAll(0);
    SetSelected(t, 1);
    Key('2', 0x03);
  }
  // The settlers' unit window founds a colony through the founding dialog: under the name
  // typed over the suggested one, or under the suggestion when no name is given. foundAs
  // receives the name the dialog sent.
  static void FoundThroughDialog(Unit* settler, const char* name, std::string* foundAs) {
    constexpr int32_t kColonyNameFieldId = 902;
    SelectAndOpen(settler);
    Window* window = UiWindow(kUnitWindowId);
    ASSERT_NE(window, nullptr);
    WindowObject* found = WinFindControl(window, kFoundColonyButtonId);
    ASSERT_TRUE(UiEnabled(found)) << UiStatusText(found);
    UiClickOn(found);
    Frames(1);
    Window* dialog = UiWindow(kFoundColonyDialogId);
    ASSERT_NE(dialog, nullptr);
    auto* field = dynamic_cast<EditField*>(WinFindControl(dialog, kColonyNameFieldId));
    ASSERT_NE(field, nullptr) << UiDump(dialog);
    if (name) {
      UiClickOn(field);
      UiKey(0, kScanEnd);
      while (!field->buffer.empty()) UiKey(kKeyBackspace);
      UiType(name);
    }
    *foundAs = field->buffer;
    UiClickOn(UiFindByText(dialog, IdText("OKOK")));
    Frames(2);
    EXPECT_EQ(UiWindow(kFoundColonyDialogId), nullptr);
  }

  uint32_t gameId_ = 0;
  int32_t seat_ = -1;
};
