/*
 * Draws windows and controls onto the back surface and checks the result two ways: a CRC of the
 * whole surface against a stored value, and the box of pixels that change between two snapshots.
 * Each test builds its windows, redraws everything through DrawAll, and then either takes a CRC or
 * compares Snapshot copies with Changed. SetUp clears the back surface to 0 so every test starts
 * from the same pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/controls.h"
#include "engine/scroll_pane.h"
#include "engine/spinner.h"
#include "engine/window.h"
#include "engine/window_variants.h"
#include "tests/engine/golden.h"
#include "tests/support/window_fixture.h"

namespace {
class WindowGolden : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    // Without this clear, pixels left by an earlier test would change the CRCs.
    ClearSurface(kBackSurface, 0);
  }
  static void DrawAll() {
    // Everything is invalidated first so each window is redrawn, not only the parts marked dirty.
    WinInvalidateAll();
    WinDrawAll(kBackSurface);
  }
  static std::vector<uint8_t> Snapshot() {
    const Surface& s = gSurfaces[kBackSurface];
    return std::vector<uint8_t>(s.pixels, s.pixels + kFullSurfaceBytes);
  }
  // The bounding box of the pixels that differ between two snapshots (empty when none).
  static Rect Changed(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    // The box starts inverted so it stays empty when no pixel differs; a single changed pixel at
    // (5, 7) gives {5, 7, 6, 8}, with x2 and y2 one past the last changed pixel.
    Rect r{kScreenWidth, kScreenHeight, 0, 0};
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (a[size_t(y) * kScreenWidth + size_t(x)] != b[size_t(y) * kScreenWidth + size_t(x)]) {
          r.x1 = std::min<int16_t>(r.x1, int16_t(x));
          r.y1 = std::min<int16_t>(r.y1, int16_t(y));
          r.x2 = std::max<int16_t>(r.x2, int16_t(x + 1));
          r.y2 = std::max<int16_t>(r.y2, int16_t(y + 1));
        }
    return r;
  }
  static bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
  }
  // One pixel in from every side, so a result inside it never touches the box's outer edge.
  static Rect Shrunk(const Rect& r) { return Rect{int16_t(r.x1 + 1), int16_t(r.y1 + 1), int16_t(r.x2 - 1), int16_t(r.y2 - 1)}; }
};

TEST_F(WindowGolden, ADialogOfEveryControl) {
  // Static so the address handed to the window stays valid beyond this test body; it is reset
  // because a static keeps its value between runs.
  static Window* owner = nullptr;
  owner = nullptr;
  Window* w = WinNewTitledWindow(60, 40, 420, 330, "Colony Supplies", &owner, nullptr);
  ASSERT_NE(w, nullptr);
  WinAddBox(w, Rect{10, 28, 410, 120}, 215, 193);
  WinAddLabel(w, "Name of the new colony:", 11, 239, 20, 36, 200);
  EditField* name = WinAddEditField(w, "Vermont Falls", 11, 239, 20, 220, 36, 170, nullptr, 0);
  WinFocusChild(w, name);
  CheckBox* box = WinAddCheckBoxLabel(w, "Send the settlers by sea", 20, 60, 250, nullptr, 0);
  WinCheckToggle(box);
  DropDown* d = WinAddDropDown(w, 20, 86, 160, nullptr);
  for (const char* t : {"Farmers", "Fishermen", "Soldiers"}) WinChoiceAddItem(d, t, 0, nullptr);
  WinChoiceSetIndex(d, 1);
  auto* g = new Gauge(w, 200, 90, 190, 12, 52);
  WinGaugeSetMax(g, 100);
  WinGaugeSetValue(g, 65);
  auto* spin = new NumberSpinner(w, 11, 239, 20, 130, 90, 20, kSpinPercent, nullptr, 0);
  WinSpinSetValue(spin, 40);
  auto* pane = new ScrollPane(w, 130, 130, 270, 140);
  WinScrollPaneSetLineHeight(pane, 14);
  ListBox* list = WinAddListBox(pane, 11, 239, 0, 0, 240, 14, nullptr);
  for (const char* t : {"Muskets", "Horses", "Tools", "Cloth", "Rum", "Cigars", "Furs", "Sugar",
                        "Tobacco", "Cotton", "Ore", "Silver"})
    WinChoiceAddItem(list, t, 0, nullptr);
  // The list is scrolled two lines down, so the drawn pane starts at its third item.
  WinScrollPaneToLine(pane, 2);
  WinAddLine(w, 10, 280, 410, 280, 239);
  WinAddButton(w, "Accept", 11, 239, 240, 290, 80, 26, nullptr, 0);
  WinAddTextButton(w, "Cancel", 330, 294, 80, nullptr, 0);
  DrawAll();
  // The CRC covers the whole back surface, so any control drawn differently changes it.
  EXPECT_EQ(SurfaceCrc(kBackSurface, "window_dialog"), 1125679488u);
}

TEST_F(WindowGolden, TheCheckMarkAndTheScrollArrowsSitInsideTheirBoxes) {
  Window* w = WinNewWindow(100, 100, 200, 200, 215, 0, nullptr);
  CheckBox* box = WinAddCheckBox(w, 239, 20, 20, 12, 12, nullptr, 0);
  auto* bar = new ScrollBar(w, 150, 20, 16, 150, 0, 10, 3, 1, nullptr, nullptr);
  DrawAll();
  auto plain = Snapshot();
  WinCheckToggle(box);
  DrawAll();
  auto ticked = Snapshot();
  // The box is compared in screen coordinates, the same ones as the snapshot pixels.
  Rect boxRect = WinRectToScreen(box, box->rect);
  Rect mark = Changed(plain, ticked);
  ASSERT_FALSE(RectIsEmpty(mark));
  EXPECT_TRUE(Inside(mark, boxRect));
  EXPECT_EQ(SurfaceCrc(kBackSurface, "window_check_and_bar"), 2310911044u);
  // Each arrow is what a bare arrow box lacks, and lies inside that box.
  Rect bars = WinRectToScreen(bar, bar->rect);
  // The two arrow boxes are the 16 pixels at the top and at the bottom of the bar.
  for (Rect arrowBox : {Rect{bars.x1, bars.y1, bars.x2, int16_t(bars.y1 + 16)},
                        Rect{bars.x1, int16_t(bars.y2 - 16), bars.x2, bars.y2}}) {
    auto withArrow = Snapshot();
    // Drawing a bare bevel box over the arrow box erases the arrow, so the pixels that change are
    // the arrow itself.
    DrawBevelBox(kBackSurface, &arrowBox, 215, 0, nullptr);
    Rect arrow = Changed(withArrow, Snapshot());
    ASSERT_FALSE(RectIsEmpty(arrow));
    EXPECT_TRUE(Inside(arrow, Shrunk(arrowBox)));
    // Centres use integer division: a box from x 0 to 16 has centre 8, an arrow from 4 to 11 has
    // centre 7, so dx = -1, within the allowed one pixel.
    int dx = (arrow.x1 + arrow.x2) / 2 - (arrowBox.x1 + arrowBox.x2) / 2;
    int dy = (arrow.y1 + arrow.y2) / 2 - (arrowBox.y1 + arrowBox.y2) / 2;
    EXPECT_LE(std::abs(dx), 1);
    EXPECT_LE(std::abs(dy), 1);
  }
}

TEST_F(WindowGolden, AnOpenDropDownListLiesOverItsField) {
  Window* w = WinNewWindow(100, 100, 260, 160, 215, 1, nullptr);
  DropDown* d = WinAddDropDown(w, 40, 60, 160, nullptr);
  for (const char* t : {"North", "East", "South", "West"}) WinChoiceAddItem(d, t, 0, nullptr);
  WinChoiceSetIndex(d, 1);
  DrawAll();
  // The field sits at screen (140, 160), so the press at (200, 165) lands on it, and the move is
  // made with the button still held.
  UiPress(200, 165);
  UiMove(200, 185, 1);
  DrawAll();
  EXPECT_EQ(SurfaceCrc(kBackSurface, "window_dropdown_open"), 2946616804u);
  // The release comes after the CRC so the list is still open when it is taken.
  UiRelease(200, 185);
}

}  // namespace
