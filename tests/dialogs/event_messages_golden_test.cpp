// The reports of a turn of battles, built by the event view into a column window and drawn on
// the headless screen in each language. Each surface is checked by its CRC-32 and saved for a
// person to read when U5_SAVE_FRAMES names a directory; every text the view shows is resolved
// (no missing string, no raw text reference).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs/event_messages.h"
#include "dialogs/message_builders.h"
#include "dialogs/message_lists.h"
#include "dialogs/message_window.h"
#include "engine/controls.h"
#include "engine/strings.h"
#include "engine/window.h"
#include "model/message_lists.h"
#include "model/thing_store.h"
#include "rules/battle_records.h"
#include "rules/combat.h"
#include "rules/text_refs.h"
#include "tests/engine/golden.h"
#include "tests/support/text_fit.h"
#include "tests/support/thing_builders.h"
#include "tests/support/window_fixture.h"

namespace {

struct Report {
  int32_t id;
  std::vector<int32_t> ints;
  std::vector<std::string> texts;
};

// What a turn's battles send the players: victories and defeats, loot, a raid, a liberation,
// a scouting order that ended, a cancelled battle, a duel and a ship's points; five to the left
// column.
std::vector<Report> TurnReports() {
  const std::string valdorians = TextRefOf(MakeStringId("Scnq") + 0);
  const std::string hastmarkers = TextRefOf(MakeStringId("Scnq") + 2);
  const std::string eastwatch = TextRef("ATD1", {"Eastwatch"});
  return {
      {5001, {16}, {eastwatch, hastmarkers}},
      {5041, {26, 0, 3, 0, 40, 12, 2, 0}, {"Edric Hale"}},
      {5002, {24}, {TextRef("ATD1", {"Millbrook"}), hastmarkers}},
      {5002, {1}, {TextRef("ATD1", {"Southgate"}), "Bree"}},
      {5045, {1, 12346}, {}},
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
    ClearMessageBuilders();  // the test that shows reports through the list registers them
    ClearSurface(kBackSurface, 0);
  }
  void TearDown() override {
    WinResetAll();
    ClearMessageBuilders();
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
      EXPECT_EQ(FormatEventMessage(r.id, k < 5 ? left : right, 313, r.ints.data(), int32_t(r.ints.size()),
                                   texts.data(), int32_t(texts.size())),
                0);
    }
    CheckTexts(w);
    for (const std::string& fault : TextFaults(w, name)) ADD_FAILURE() << fault;
    // Each report's box ends a margin below its last text or button: no empty strip.
    for (auto* column : {left, right})
      for (WindowObject* box = column->firstChild; box; box = box->nextSibling) {
        int bottom = 0;
        for (WindowObject* c = box->firstChild; c; c = c->nextSibling) {
          auto* label = dynamic_cast<Label*>(c);
          if (!label) bottom = std::max<int>(bottom, c->rect.y2);
          else if (label->labelText.find_first_not_of(' ') != std::string::npos)
            bottom = std::max<int>(bottom, c->rect.y1 + RectHeight(WinLabelTextRect(label)));
        }
        if (bottom > 0 && RectHeight(box->rect) - bottom > 12)
          ADD_FAILURE() << name << ": " << RectHeight(box->rect) - bottom << " empty pixels below a report";
      }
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
  static void UseLanguage(int32_t language) {
    StringsShutdown();
    TextLanguage = language;
    ASSERT_EQ(StringsInit(), 0);
  }
  // A text of the string files (ISO 8859-1) as the string table holds it for the font.
  static std::string FontText(std::string text) {
    for (char& c : text) c = char(IsoToFontChar(uint8_t(c)));
    return text;
  }
  // The labels one report shows, a line each.
  static std::string Shown(int32_t id, const std::vector<int32_t>& ints, const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& t : texts) pointers.push_back(t.c_str());
    PlainPane column(nullptr, 0, 0, 300, 0);
    EXPECT_EQ(FormatEventMessage(id, &column, 303, ints.data(), int32_t(ints.size()), pointers.data(),
                                 int32_t(pointers.size())),
              0);
    std::string shown;
    for (WindowObject* box = WinFirstChild(&column); box; box = WinNextSibling(box))
      for (WindowObject* o = WinFirstChild(box); o; o = WinNextSibling(o))
        if (auto* label = dynamic_cast<Label*>(o)) shown += label->labelText + "\n";
    return shown;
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
  EXPECT_EQ(crc, 1875695473u) << crc;
}
TEST_F(EventMessagesGoldenFrench, FrenchReports) {
  const uint32_t crc = DrawReports("event_reports_french");
  EXPECT_EQ(crc, 4136886864u) << crc;
}
TEST_F(EventMessagesGoldenGerman, GermanReports) {
  const uint32_t crc = DrawReports("event_reports_german");
  EXPECT_EQ(crc, 2705818874u) << crc;
}

// The filled sentences in each language's own table: a count of one reads in the singular,
// two in the plural, and a nation's adjective takes the form of the noun it stands with.
TEST_F(EventMessagesGolden, CountsAndAdjectivesAgreeInEachLanguage) {
  struct Case {
    int32_t id;
    std::vector<int32_t> ints;
    const char* shown[3];  // English, French, German
  };
  // A duel: a strong Valdorian fleet against a small Hastmarker one, the Hastmarker leader lost.
  const std::vector<int32_t> duel = {0, 3, 2, 1, 2, 0, 0, 2, 2, 0, 0, 0, 2, 3};
  const Case cases[] = {
      {5018, {1, 7}, {"has gained 1 point and", "gagne 1 point et", "gewinnt 1 Punkt und"}},
      {5018, {2, 7}, {"has gained 2 points and", "gagne 2 points et", "gewinnt 2 Punkte und"}},
      {5019, {1, 7}, {"has lost 1 point and", "perd 1 point et", "verliert 1 Punkt und"}},
      {5019, {2, 7}, {"has lost 2 points and", "perd 2 points et", "verliert 2 Punkte und"}},
      {5029, duel,
       {"The Valdorian strong expedition fleet Swift met the Hastmarker small expedition fleet Gull.",
        "La puissante flotte valdorienne Swift a rencontr", "Die valdorische starke Expeditionsflotte Swift"}},
      {5029, duel,
       {"the Hastmarker side a careful defence", "la petite flotte hastmarkoise Gull.",
        "die hastmarkische kleine Expeditionsflotte Gull."}},
      {5029, duel, {"the Hastmarker leader was killed", "le chef hastmarkois ", "der hastmarkische Anf"}},
      {5029, duel, {"The Valdorian side chose", "Le camp valdorien a choisi", "Die valdorische Seite"}},
  };
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    UseLanguage(language);
    for (const Case& c : cases) {
      const std::string shown = Shown(c.id, c.ints, {"Swift", "Gull"});
      EXPECT_NE(shown.find(c.shown[language]), std::string::npos) << c.shown[language] << "\n" << shown;
    }
  }
}

// A unit without a name of its own reads in a battle report by its class with an article, in
// the form its place in the sentence takes, and with a capital where it opens the sentence; the
// destroyed unit's nation reads as its people.
TEST_F(EventMessagesGolden, AUnitNamedByItsClassReadsWithItsArticle) {
  const std::string explorer = TextRef("ATD1", {TextRef("Aulb")}), infantry = TextRef("ATD1", {TextRef("Auld")});
  const std::string ostrelian = TextRefOf(MakeStringId("Scna") + 3);
  const std::string valdorians = TextRefOf(MakeStringId("Scnq") + 0), hastmarkers = TextRefOf(MakeStringId("Scnq") + 2);
  struct Case {
    int32_t id;
    std::vector<int32_t> ints;
    std::vector<std::string> texts;
    const char* shown[3];  // English, French, German
  };
  const Case cases[] = {
      {5001, {33}, {explorer, ostrelian},
       {"Our forces have destroyed the explorer of the Ostrelians.",
        "Nos troupes ont d\xe9truit l'explorateur des Ostr\xe9liens.",
        "Unsere Truppen haben den Kundschafter der Ostreler vernichtet."}},
      {5002, {3}, {infantry, hastmarkers},
       {"The infantry surrendered to the Hastmarkers.",
        "Le d\xe9tachement d'infanterie s'est rendu, contraint par les Hastmarkois.",
        "Der Infanterietrupp wurde durch die Hastmarker zur Aufgabe gezwungen."}},
      {5002, {3}, {TextRef("ATD1", {"Tobin Reed"}), hastmarkers},
       {"Tobin Reed surrendered to the Hastmarkers.", "Tobin Reed s'est rendu, contraint par les Hastmarkois.",
        "Tobin Reed wurde durch die Hastmarker zur Aufgabe gezwungen."}},
      {5002, {25}, {infantry, hastmarkers},
       {"Our attack on the infantry of the Hastmarkers has been beaten off.",
        "Notre attaque contre le d\xe9tachement d'infanterie (les Hastmarkois) a \xe9t\xe9 repouss\xe9" "e.",
        "Unser Angriff auf den Infanterietrupp (die Hastmarker) wurde abgewehrt."}},
      {5021, {1, 3}, {"x", valdorians, "y", hastmarkers},
       {"Out of range: the explorer (the Valdorians) could not reach the infantry (the Hastmarkers).",
        "Hors de port\xe9" "e : l'explorateur (les Valdoriens) n'a pas pu atteindre le d\xe9tachement d'infanterie "
        "(les Hastmarkois).",
        "Au\xdf" "er Reichweite: der Kundschafter (die Valdorier) konnte den Infanterietrupp (die Hastmarker) nicht "
        "erreichen."}},
  };
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    UseLanguage(language);
    for (const Case& c : cases) {
      const std::string shown = Shown(c.id, c.ints, c.texts);
      EXPECT_NE(shown.find(FontText(c.shown[language])), std::string::npos) << c.shown[language] << "\n" << shown;
    }
  }
}

// Every report that names a unit without a name of its own, filled as play fills it: the rules
// name the battle's side, the report is posted to the seat's list and the message window shows
// it from there. Each class reads with its article (the form of its place in the sentence, a
// capital where it opens the body), so the verb that follows agrees with it, in each language.
TEST_F(EventMessagesGolden, EveryReportNamesAnUnnamedUnitWithItsArticleAsPlayShowsIt) {
  RegisterMessageBuilders();
  // The case values of the won (5001) and lost (5002) reports whose first name is a unit's,
  // and whether it stands as the sentence's object.
  struct Body {
    int32_t id, value;
    bool object;
  };
  const Body bodies[] = {
      {5001, 5, true},   {5001, 9, true},   {5001, 13, false}, {5001, 17, true},  {5001, 19, false},
      {5001, 23, false}, {5001, 31, false}, {5001, 32, false}, {5001, 33, true},  {5002, 3, false},
      {5002, 7, false},  {5002, 11, false}, {5002, 15, false}, {5002, 21, true},  {5002, 25, true},
  };
  const std::string enemy = TextRefOf(MakeStringId("Scnq") + 2), people = TextRefOf(MakeStringId("Scna") + 2);
  // The labels the message window shows for the seat's only message.
  auto shown = [](int32_t id, const std::vector<int32_t>& ints, const std::vector<std::string>& texts) {
    MessageListClear(GetPlayerMessageList(0));
    PostSeatMessage(0, id, ints, texts);
    PlainPane column(nullptr, 0, 0, 300, 0);
    ShowMessage(GetPlayerMessageList(0)->head, &column, 303);
    std::string labels;
    for (WindowObject* box = WinFirstChild(&column); box; box = WinNextSibling(box))
      for (WindowObject* o = WinFirstChild(box); o; o = WinNextSibling(o))
        if (auto* label = dynamic_cast<Label*>(o)) labels += label->labelText + "\n";
    MessageListClear(GetPlayerMessageList(0));
    return labels;
  };
  // The class with its article inside the body, or opening it with a capital.
  auto names = [](const std::string& labels, int32_t cls, bool object) {
    const std::string phrase = GetString(MakeStringId(object ? "AtV0" : "AtU0") + StringId(cls));
    std::string opening = phrase;
    if (!opening.empty() && opening[0] >= 'a' && opening[0] <= 'z') opening[0] = char(opening[0] - 'a' + 'A');
    return labels.find("\n" + opening) != std::string::npos || labels.find(" " + phrase) != std::string::npos;
  };
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    UseLanguage(language);
    for (int32_t cls = kClassExplorer; cls <= kClassCavalry; ++cls) {
      Unit* unit = builders::AddUnitOf(0x100 + cls, cls, 1, 640, 640);
      for (const Body& b : bodies) {
        BattleSide side{};
        DescribeBattleSide(&side, unit, b.value == 32, 1);
        const std::string name(side.name, strnlen(side.name, kBattleNameSize));
        const std::vector<std::string> texts =
            b.value == 31 ? std::vector<std::string>{name} : std::vector<std::string>{name, b.value == 33 ? people : enemy};
        const std::string labels = shown(b.id, {b.value}, texts);
        EXPECT_TRUE(names(labels, cls, b.object)) << language << " class " << cls << " case " << b.value << "\n" << labels;
      }
      // The spoils a unit took, and a target out of its reach.
      std::string labels = shown(5041, {26, 1, 2, 3, 4, 5, 1, cls}, {TextRef("blnk")});
      EXPECT_TRUE(names(labels, cls, false)) << language << " class " << cls << "\n" << labels;
      const int32_t other = cls == kClassCavalry ? kClassExplorer : cls + 1;
      labels = shown(5021, {cls, other}, {TextRef("blnk"), enemy, TextRef("blnk"), enemy});
      EXPECT_TRUE(names(labels, cls, false) && names(labels, other, true)) << language << " class " << cls << "\n" << labels;
      UnregisterThing(unit->GetId());
      DestroyThingObject(unit, kDestroyFreeSlot);
    }
  }
}

}  // namespace
