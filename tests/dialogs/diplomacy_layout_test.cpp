// The diplomacy window's layout in each language: with two and with seven seats, every seat met
// with a changed level and a natural level unlike it (the widest rows), the window lies within
// the screen and every control and text within the window, each text on one line inside its
// control and clear of the others.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/diplomacy_dialog.h"
#include "engine/buttons.h"
#include "engine/controls.h"
#include "engine/font.h"
#include "engine/strings.h"
#include "tests/dialogs/diplomacy_dialogs_fixture.h"
#include "tests/support/fixture_strings.h"

namespace {

class DipLayoutTest : public DiplomacyDialogTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    DiplomacyDialogTest::SetUp();
    strings_.emplace(GetParam());
  }
  void TearDown() override {
    strings_.reset();
    DiplomacyDialogTest::TearDown();
  }

  // Seats 0 .. count - 1, seat 0 playing (of the nation); every other seat met
  // at a level that moved from another one and differs from the nations' natural level.
  static void MeetSeats(int32_t count, int32_t ownNation) {
    static const char* const kNames[] = {"Anna",           "Bartholomew Ashcroft", "Clementine Vauquelin",
                                         "Dietrich Falkenhayn", "Evangeline Thornbury", "Friedrich Oberhauser",
                                         "Gwendolyn Ravensworth"};
    for (int32_t seat = 0; seat < count; ++seat)
      AddNamedSeat(seat, kNames[seat], seat == 0 ? ownNation : seat % kNativeNationIndex);
    for (int32_t n = 0; n < kNationCount; ++n) DipNationValues()[n] = {n * 20.0, 1.0};
    DipResetRelations();
    for (int32_t seat = 1; seat < count; ++seat) {
      const int32_t natural = DipNationRelationLevel(PlayerNation(0), PlayerNation(seat));
      const int32_t level = natural == kTopLevel ? 1 : kTopLevel;
      Meet(0, seat, level);
      DipRelation(0, seat)->prevLevel = int8_t(level == 1 ? 7 : 4);
      DipRelation(0, seat)->treaty = std::make_unique<Treaty>(MakeTreaty(0, seat, level, kTreatyAgreed, kAnswerAnswered));
      DipRelation(seat, 0)->treaty = std::make_unique<Treaty>(MakeTreaty(seat, 0, 5, kTreatyAsking, kAnswerOpen));
    }
    DipMotherRelation(0)->level = 5;
    DipMotherRelation(0)->prevLevel = 2;
  }

  // Where a text of the style lands when laid out from the point within the width.
  static Rect TextBounds(const std::string& text, int style, int x, int y, int width) {
    TextBlock b{int16_t(x), int16_t(y), width, 239, uint8_t(style), text.c_str()};
    return *MeasureText(&b);
  }
  static std::string Where(WindowObject* o, const std::string& text) {
    return "'" + text + "' at " + std::to_string(o->rect.x1) + "," + std::to_string(o->rect.y1);
  }
  // Every control inside the window; every text on one line inside its control, clear of the
  // other texts.
  static void ExpectContentsFit(Window* w) {
    const int width = RectWidth(w->rect), height = RectHeight(w->rect);
    std::vector<std::pair<Rect, std::string>> texts;
    for (WindowObject* c = w->firstChild; c; c = c->nextSibling) {
      const Rect& r = c->rect;
      if (auto* label = dynamic_cast<Label*>(c)) {
        if (!label->hasText || label->labelText.empty()) continue;
        const Rect t = TextBounds(label->labelText, label->style, r.x1, r.y1, label->width);
        if (!RectIsEmpty(t)) texts.push_back({t, Where(c, label->labelText)});
        EXPECT_LE(RectHeight(t), FontLineHeight(label->style)) << "wraps: " << Where(c, label->labelText);
        EXPECT_GE(t.x1, 0) << Where(c, label->labelText);
        EXPECT_LE(t.x2, width) << "past the right edge: " << Where(c, label->labelText);
        EXPECT_LE(t.y2, height) << "below the bottom: " << Where(c, label->labelText);
        continue;
      }
      EXPECT_GE(r.x1, 0) << Where(c, "");
      EXPECT_GE(r.y1, 0) << Where(c, "");
      EXPECT_LE(r.x2, width) << "past the right edge: " << Where(c, "");
      EXPECT_LE(r.y2, height) << "below the bottom: " << Where(c, "");
      auto* button = dynamic_cast<Button*>(c);
      if (!button || button->label.empty() || dynamic_cast<CheckBox*>(c)) continue;
      const Rect t = TextBounds(button->label, button->style, r.x1 + 1, r.y1, RectWidth(r) - 2);
      EXPECT_LE(RectHeight(t), FontLineHeight(button->style)) << "wraps: " << Where(c, button->label);
    }
    for (size_t i = 0; i < texts.size(); ++i)
      for (size_t j = i + 1; j < texts.size(); ++j)
        EXPECT_TRUE(RectIsEmpty(RectIntersect(texts[i].first, texts[j].first)))
            << texts[i].second << " overlaps " << texts[j].second;
  }

  std::optional<GameStrings> strings_;
};

// A European seat has the quick proposals below the table, a natives seat its contract box.
TEST_P(DipLayoutTest, TheWindowAndItsTextsFitWhateverTheSeatCount) {
  AddColonyAt(kColonyId, 0, kSite, kSite, 1);  // the espionage buttons are enabled
  for (int32_t seats : {2, 7}) {
    for (int32_t nation : {0, kNativeNationIndex}) {
      SCOPED_TRACE(testing::Message() << seats << " seats, nation " << nation);
      ResetPlayers();
      MeetSeats(seats, nation);
      DipOpenDialog();
      Window* w = Open(kDiplomacyWindowId);
      ASSERT_NE(w, nullptr);
      EXPECT_GE(w->rect.x1, 0);
      EXPECT_GE(w->rect.y1, 0);
      EXPECT_LE(w->rect.x2, kScreenWidth);
      EXPECT_LE(w->rect.y2, kScreenHeight);
      ExpectContentsFit(w);
      w->Close();
      Frame();
    }
  }
}

// A column's heading reads as one text: no caption has a second text of the same column's width
// on the line above it ("Espion" over "rapport" reads as two words).
TEST_P(DipLayoutTest, EachColumnHeadingIsOneText) {
  ResetPlayers();
  MeetSeats(2, 0);
  DipOpenDialog();
  Window* w = Open(kDiplomacyWindowId);
  ASSERT_NE(w, nullptr);
  // The captions' line is the report column's; the line above it holds the headings.
  std::vector<Label*> labels;
  Label* report = nullptr;
  const std::string blank = GetString(MakeStringId("BLNK"));
  for (WindowObject* c = w->firstChild; c; c = c->nextSibling)
    if (auto* l = dynamic_cast<Label*>(c); l && l->hasText && l->labelText != blank) {
      labels.push_back(l);
      if (l->labelText == GetString(MakeStringId("DD08"))) report = l;
    }
  ASSERT_NE(report, nullptr) << "the report column's heading is shown whole";
  for (Label* below : labels) {
    if (below->rect.y1 != report->rect.y1) continue;
    for (Label* above : labels)
      if (above->rect.x1 == below->rect.x1 && above->width == below->width && above->rect.y1 < below->rect.y1 &&
          below->rect.y1 - above->rect.y1 <= FontLineHeight(above->style) + 2)
        ADD_FAILURE() << "'" << above->labelText << "' stands over '" << below->labelText << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, DipLayoutTest, ::testing::Values("ENGLISH.STR", "FRENCH.STR", "GERMAN.STR"));

}  // namespace
