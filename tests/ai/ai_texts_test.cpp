// The computer player's texts: its remarks in the message window and the names it gives to the
// places it discovers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_messages.h"
#include "ai/site_naming.h"
#include "dialogs/message_window.h"
#include "engine/byte_order.h"
#include "engine/compose.h"
#include "engine/controls.h"
#include "engine/random.h"
#include "model/command_queue.h"
#include "model/command_table.h"
#include "rules/map_sites.h"
#include "rules/place_names.h"
#include "rules/text_refs.h"
#include "tests/model/colony_fixture.h"

namespace {

class AiTextsTest : public ColonyTest {
 protected:
  void SetUp() override {
    ColonyTest::SetUp();
    LoadStrings();
    PlayerRecord r{};
    r.id = 1;
    r.type = kPlayerComputer;
    r.nation = 2;
    std::strcpy(r.name, "Aldwin");
    RegisterPlayer(&r);
    AddSeat(0, 0);
    ClearSiteTable();
  }
  static std::string Compose(const char (&id)[5], const char* name) {
    char out[512];
    xsprintf(out, ModelString(MakeStringId(id)), name);
    return out;
  }
  static std::string Show(int32_t id, std::vector<int32_t> ints, std::vector<const char*> texts) {
    PlainPane view(nullptr, 0, 0, 300, 0);
    FormatAiMessage(id, &view, 300, ints.data(), int32_t(ints.size()), texts.data(),
                    int32_t(texts.size()));
    // One box across the column, holding the text as its label.
    WindowObject* box = WinFirstChild(&view);
    EXPECT_NE(box, nullptr);
    if (!box) return "";
    EXPECT_EQ(WinNextSibling(box), nullptr);
    EXPECT_EQ(RectWidth(box->rect), 300);
    auto* label = dynamic_cast<Label*>(WinFirstChild(box));
    return label ? label->labelText : "";
  }
  static int32_t AddSite(uint8_t type) {
    SiteTable& t = GetSiteTable();
    SiteRecord& s = t.sites[t.count];
    s = SiteRecord{};
    s.type = type;
    s.namer = kSiteDiscovered;
    s.count = 1;
    return t.count++;
  }
  // The name field of the one queued command 23.
  static std::string QueuedName(int32_t site) {
    uint8_t* buffer = nullptr;
    int32_t* used = nullptr;
    GetCommandBuffer(&buffer, &used);
    EXPECT_EQ(*used, kNamePlaceSize);
    if (*used != kNamePlaceSize) return "";
    EXPECT_EQ(CommandKindOf(buffer), kCmdNamePlace);
    EXPECT_EQ(CommandPlayerOf(buffer), 1);
    EXPECT_EQ(GetLeS32(buffer + kNamePlaceIndexOffset), site);
    return std::string(reinterpret_cast<char*>(buffer + kNamePlaceNameOffset));
  }
};

TEST_F(AiTextsTest, RemarksShowTheSpeakerAndTheirBody) {
  struct Case {
    int32_t id;
    const char body[5];
  } const cases[] = {{39001, "Ai00"}, {39002, "Ai01"}, {39003, "Ai02"}, {39004, "Ai03"},
                     {39005, "Ai04"}, {39006, "Ai05"}, {39007, "Ai06"}, {39008, "Ai07"},
                     {39101, "Ai20"}, {39102, "Ai21"}, {39103, "Ai21"}, {39104, "Ai20"},
                     {39000, "Ai99"}, {39500, "Ai99"}, {40000, "Ai99"}};
  const std::string head = Compose("Sn83", "Aldwin") + " \n";
  for (const Case& c : cases)
    EXPECT_EQ(Show(c.id, {1}, {}), head + Text(c.body)) << c.id;
  EXPECT_EQ(FindMessageBuilder(39000), FindMessageBuilder(40000));
}

// Saved message lists may hold anything: a missing or bad speaker shows an empty name, and the
// free remark without its text shows the general one. Its text is resolved for the reader.
TEST_F(AiTextsTest, RemarksSurviveMissingOrBadParameters) {
  const std::string nobody = Compose("Sn83", "") + " \n";
  const std::string aldwin = Compose("Sn83", "Aldwin") + " \n";
  EXPECT_EQ(Show(39001, {}, {}), nobody + Text("Ai00"));
  EXPECT_EQ(Show(39001, {-1}, {}), nobody + Text("Ai00"));
  EXPECT_EQ(Show(39001, {7}, {}), nobody + Text("Ai00"));
  EXPECT_EQ(Show(39001, {5}, {}), nobody + Text("Ai00"));  // beyond the seat count
  EXPECT_EQ(Show(39999, {1}, {}), aldwin + Text("Ai99"));
  EXPECT_EQ(Show(39999, {1}, {"Fair winds."}), aldwin + "Fair winds.");
  const std::string ref = TextRef("Ai20");
  EXPECT_EQ(Show(39999, {1, 4}, {ref.c_str()}), aldwin + Text("Ai20"));
}

TEST_F(AiTextsTest, SiteTemplatesByType) {
  struct Case {
    int32_t type;
    const char id[5];
  } const cases[] = {{1, "AI03"}, {2, "AI02"}, {3, "AI04"}, {4, "AI01"}, {6, "DSTG"},
                     {25, "DSTZ"}, {26, "DSTa"}, {27, "DSTb"}, {30, "DSTe"}};
  for (const Case& c : cases) EXPECT_EQ(SiteNameTemplate(c.type), MakeStringId(c.id)) << c.type;
}

// Every placed site kind and every template has its text in the three tables.
TEST_F(AiTextsTest, SiteKindTextsExistInEveryLanguage) {
  for (int32_t language : {kLanguageEnglish, kLanguageFrench, kLanguageGerman}) {
    LoadStrings(language);
    for (int32_t type = 1; type <= 30; ++type) {
      if (type == 5) continue;  // no site of this type exists
      const std::string text = ModelString(SiteNameTemplate(type));
      EXPECT_FALSE(text.empty()) << language << " " << type;
      EXPECT_NE(text, kStringNotFound) << language << " " << type;
    }
  }
}

// The queued name is a reference to the template with the drawn name, the same bytes whatever
// the language, and it reads in each language through ResolveText.
TEST_F(AiTextsTest, PlaceNamesAreReferencesTheSameInEveryLanguage) {
  const int32_t peak = AddSite(kSitePeak);
  const int32_t ruins = AddSite(27);
  std::string stored[2][2];
  for (int32_t pass = 0; pass < 2; ++pass) {
    LoadStrings(pass == 0 ? kLanguageEnglish : kLanguageFrench);
    int32_t i = 0;
    for (int32_t site : {peak, ruins}) {
      SeedRandom(&gMainRandom, 4242);
      const uint64_t draws = MainRandomDraws();
      NameSiteForAi(1, site);
      EXPECT_EQ(MainRandomDraws() - draws, site == peak ? 1u : 0u);  // a free name: one draw
      stored[pass][i++] = QueuedName(site);
      ClearCommandQueue();
    }
  }
  EXPECT_EQ(stored[0][0], stored[1][0]);
  EXPECT_EQ(stored[0][1], stored[1][1]);
  const std::string& peakName = stored[0][0];
  ASSERT_GT(peakName.size(), 7u);
  EXPECT_EQ(peakName.substr(0, 6), std::string("\x01") + "AI02\x02");
  EXPECT_EQ(peakName.back(), '\x03');
  EXPECT_EQ(stored[0][1], std::string("\x01") + "DSTb\x02 \x03");
  LoadStrings(kLanguageFrench);
  EXPECT_EQ(ResolveText(stored[0][1]), Compose("DSTb", " "));
  LoadStrings(kLanguageEnglish);
  EXPECT_EQ(ResolveText(stored[0][1]), Compose("DSTb", " "));
  EXPECT_EQ(ResolveText(peakName), peakName.substr(6, peakName.size() - 7));

  NameSiteForAi(1, 400);
  NameSiteForAi(1, -1);
  NameSiteForAi(1, GetSiteTable().count);
  EXPECT_EQ(GetCommandQueueUsed(), 0);
}

// Once the command is carried out the site holds the reference; its map label and the message
// that tells of the name show it in the reader's language.
TEST_F(AiTextsTest, NamedPlacesReadInTheLocalLanguage) {
  const int32_t site = AddSite(26);
  GetSiteTable().sites[site].type = kSiteRiver;
  GetSiteTable().sites[site].x[0] = 40;
  GetSiteTable().sites[site].y[0] = 40;
  NameSiteForAi(1, site);
  uint8_t* buffer = nullptr;
  int32_t* used = nullptr;
  GetCommandBuffer(&buffer, &used);
  ASSERT_EQ(*used, kNamePlaceSize);
  OnNamePlace(kPhaseTurnUpdate, buffer);
  const std::string stored = GetSiteTable().sites[site].name;
  ASSERT_EQ(stored.substr(0, 6), std::string("\x01") + "AI01\x02");
  const std::string river = stored.substr(6, stored.size() - 7);
  for (int32_t language : {kLanguageEnglish, kLanguageGerman}) {
    LoadStrings(language);
    const std::string shown = Compose("AI01", river.c_str());
    BuildMapLabels();
    EXPECT_EQ(std::string(GetMapLabels()[0].name), shown) << language;
    DiscoveryMessageView view{};
    ASSERT_EQ(FormatDiscoveryMessage(kMsgPlaceNamed, {stored}, &view), 1);
    EXPECT_NE(std::string(view.body).find(shown), std::string::npos) << view.body;
    EXPECT_EQ(std::string(view.body).find('\x01'), std::string::npos) << language;
  }
}

}  // namespace
