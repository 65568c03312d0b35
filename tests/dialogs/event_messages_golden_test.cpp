// The reports of a turn of battles, built by the event view into a column window and drawn on
// the headless screen in each language. Each surface is checked by its CRC-32 and saved for a
// person to read when U5_SAVE_FRAMES names a directory; every text the view shows is resolved
// (no missing string, no raw text reference).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/event_messages.h"
#include "dialogs/message_window.h"
#include "engine/controls.h"
#include "engine/window.h"
#include "model/thing_store.h"
#include "rules/text_refs.h"
#include "tests/engine/golden.h"
#include "tests/support/window_fixture.h"

namespace {

struct Report {
  int32_t id;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
};

// What a turn's battles send the players: victories and defeats, loot, a raid, a liberation,
// a cancelled battle, a duel and a ship's points; four to a column.
std::vector<Report> TurnReports() {
  const std::string valdorians = TextRefOf(MakeStringId("Scnq") + 0);
  const std::string hastmarkers = TextRefOf(MakeStringId("Scnq") + 2);
  const std::string eastwatch = TextRef("ATD1", {"Eastwatch"});
  return {
      {5001, {16}, {eastwatch, hastmarkers}},
      {5041, {26, 0, 3, 0, 40, 12, 2, 0}, {"Edric Hale"}},
      {5002, {24}, {TextRef("ATD1", {"Millbrook"}), hastmarkers}},
      {5002, {1}, {TextRef("ATD1", {"Southgate"}), "Bree"}},
      {5001, {32}, {"Tobin Reed", "Lowmarsh"}},
      {5013, {0, 17}, {valdorians, TextRef("PVP1", {"Reedmoor"})}},
      {5029, {0, 3, 2, 2, 2, 0, 0, 2, 2, 0, 0, 0, 2, 3}, {"Edric Hale", "Oswin Marr"}},
      {5043, {2, 12345}, {"Grey Gull"}},
  };
}

class EventMessagesGolden : public WindowFixture {
 protected:
  void SetUp() override {
    TextLanguage = language_;
    WindowFixture::SetUp();
    ThingStoreInit();
    ClearSurface(kBackSurface, 0);
  }
  void TearDown() override {
    WinResetAll();
    ThingStoreShutdown();
    WindowFixture::TearDown();
    TextLanguage = kLanguageEnglish;
  }
  // Builds every report into a column of a window and draws it; returns the surface's CRC.
  uint32_t DrawReports(const char* name) {
    Window* w = WinNewWindow(0, 0, 640, 480, 215, 0, nullptr);
    EXPECT_NE(w, nullptr);
    auto* left = new PlainPane(w, 5, 5, 310, 0);
    auto* right = new PlainPane(w, 325, 5, 310, 0);
    const std::vector<Report> reports = TurnReports();
    for (size_t k = 0; k < reports.size(); ++k) {
      const Report& r = reports[k];
      std::vector<const char*> texts;
      for (const std::string& t : r.texts) texts.push_back(t.c_str());
      EXPECT_EQ(FormatEventMessage(r.id, k < 4 ? left : right, 313, r.ints.data(), int32_t(r.ints.size()),
                                   texts.data(), int32_t(texts.size())),
                0);
    }
    CheckTexts(w);
    WinInvalidateAll();
    WinDrawAll(kBackSurface);
    return SurfaceCrc(kBackSurface, name);
  }
  // No label shows a missing string or the marker bytes of an unresolved reference.
  static void CheckTexts(WindowObject* o) {
    for (WindowObject* c = WinFirstChild(o); c; c = WinNextSibling(c)) {
      if (auto* label = dynamic_cast<Label*>(c)) {
        EXPECT_EQ(label->labelText.find("STRING NOT FOUND"), std::string::npos) << label->labelText;
        for (char m : {kRefOpen, kRefArg, kRefClose})
          EXPECT_EQ(label->labelText.find(m), std::string::npos) << label->labelText;
      }
      CheckTexts(c);
    }
  }
  int32_t language_ = kLanguageEnglish;
};

class EventMessagesGoldenFrench : public EventMessagesGolden {
 protected:
  EventMessagesGoldenFrench() { language_ = kLanguageFrench; }
};
class EventMessagesGoldenGerman : public EventMessagesGolden {
 protected:
  EventMessagesGoldenGerman() { language_ = kLanguageGerman; }
};

TEST_F(EventMessagesGolden, EnglishReports) {
  const uint32_t crc = DrawReports("event_reports_english");
  EXPECT_EQ(crc, 64592838u) << crc;
}
TEST_F(EventMessagesGoldenFrench, FrenchReports) {
  const uint32_t crc = DrawReports("event_reports_french");
  EXPECT_EQ(crc, 825952473u) << crc;
}
TEST_F(EventMessagesGoldenGerman, GermanReports) {
  const uint32_t crc = DrawReports("event_reports_german");
  EXPECT_EQ(crc, 1034242830u) << crc;
}

}  // namespace
