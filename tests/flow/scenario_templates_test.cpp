// The eight shipped templates, end to end from the built game directory: each loads, a world
// grows from its settings, the seats' turn-1 arrivals come to their starts as the tables below
// say, the announcements follow the template, and the saved game is the same bytes whatever
// the language of the process.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ai/ai_driver.h"
#include "dialogs/message_lists.h"
#include "engine/crc32.h"
#include "engine/handle_file.h"
#include "engine/random.h"
#include "engine/strings.h"
#include "flow/game_file.h"
#include "flow/scenario_load.h"
#include "flow/scenario_record.h"
#include "model/commodity_lot.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/seat_checks.h"
#include "model/type_tables.h"
#include "model/unit.h"
#include "model/unit_commands.h"
#include "rules/turn_update.h"
#include "tests/rules/world_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/posted_messages.h"
#include "tests/support/string_sources.h"

namespace {

using Things = std::vector<std::string>;

// What the turn-1 arrivals bring, as "class:level@container class" and "lot in class: amounts",
// in creation order.
const Things kLanding2 = {"0:2@map", "6:3@0", "3:2@6", "5:1@6", "2:1@0", "lot in 2: 300 20 40 60 50",
                          "2:2@0", "lot in 2: 150 10 20 40 40", "1:2@0"};
const Things kLanding1 = {"0:2@map", "6:3@0", "3:2@6", "5:1@6", "2:1@0", "lot in 2: 300 20 40 60 50",
                          "1:2@0"};
const Things kLanding3 = {"0:2@map", "6:3@0", "3:2@6", "5:1@6", "2:1@0", "lot in 2: 300 20 40 60 50",
                          "2:2@0", "lot in 2: 150 10 20 40 40", "2:1@0", "lot in 2: 100 0 10 30 30",
                          "1:2@0"};
const Things kIslandLanding = {"0:2@map", "6:3@0", "3:2@6", "5:1@6", "2:1@0", "lot in 2: 300 20 40 60 50",
                               "2:2@0", "lot in 2: 150 10 20 40 40", "1:2@0", "0:1@map", "2:1@0",
                               "lot in 2: 100 10 10 30 30", "1:1@0"};
const Things kNativeLanding = {"0:1@map", "6:2@0", "3:1@6", "5:1@6", "2:1@0", "lot in 2: 50 0 0 40 60",
                               "1:1@0"};
const Things kKeepersLanding = {"0:2@map", "6:3@0", "3:2@6", "5:2@6", "2:2@0", "lot in 2: 100 0 20 40 80",
                                "2:1@0", "lot in 2: 40 0 0 30 60", "1:2@0", "1:1@0"};

struct TemplateCase {
  const char* file;
  int32_t scenario;  // the template number the new-game screens give it
  int32_t humans;
  int32_t seats;
  std::vector<int> nations;
  int16_t early;
  Things european;   // what every European seat receives
  Things native;     // what a native seat receives
  int32_t leaders;   // leaders in a European seat's turn-1 arrivals
  uint32_t savedCrc;
};

const std::vector<TemplateCase>& Cases() {
  static const std::vector<TemplateCase> cases = {
      {"tutorial.bu5", 1, 1, 2, {0, 1}, 1, kLanding2, kNativeLanding, 1, 0x6b8bebca},
      {"island.bu5", 2, 1, 4, {0, 2, 4, 1}, 0, kIslandLanding, kNativeLanding, 1, 0x73692021},
      {"natives.bu5", 3, 1, 4, {5, 0, 2, 4}, 0, kLanding2, kKeepersLanding, 1, 0xd8c5b498},
      {"survivor.bu5", 4, 1, 5, {0, 1, 2, 3, 4}, 0, kLanding1, kNativeLanding, 1, 0x5c18988a},
      {"raidvale.bu5", 5, 1, 4, {0, 1, 3, 4}, 0, kLanding2, kNativeLanding, 1, 0x06c914b6},
      {"default.bu5", 0, 1, 6, {0, 1, 2, 3, 4, 5}, 0, kLanding2, kNativeLanding, 1, 0xcd4f8f2f},
      {"multi.bu5", 0, 2, 4, {0, 2, 4, 1}, 1, kLanding3, kNativeLanding, 1, 0x746fa7ad},
      {"custom.bu5", 0, 1, 4, {0, 1, 2, 4}, 0, kLanding2, kNativeLanding, 1, 0xe6447371},
  };
  return cases;
}

class ScenarioTemplatesTest : public WorldTest {
 protected:
  void SetUp() override {
    oldLanguage_ = TextLanguage;
    TextLanguage = language_;
    WorldTest::SetUp();
    // The game state of a fresh program, whatever an earlier test in this process left: the
    // saved bytes below are those of such a program. (The templates follow one another as
    // they are, each finding what the one before it left.)
    SeedRandom(&gSecondRandom, 1);
    ResetGameModel();
    ClearPlayerEconomies();
    ResetPlayerTimes();
    ClearAdviceFlags();
    InitAi();
    ClearAllMessages();
  }
  void TearDown() override {
    ClearScenarioRecord();
    WorldTest::TearDown();
    TextLanguage = oldLanguage_;
  }

  // The seat's things as described above, and whether all stand at its start.
  static Things Received(int32_t seat, bool* allAtStart) {
    Things out;
    auto classOf = [](ThingId id) -> std::string {
      auto* u = dynamic_cast<Unit*>(FindThing(id));
      return u ? std::to_string(u->unitClass) : "map";
    };
    const StartPoint start = GetStartPositions()[seat];
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      Thing* t = ThingListAt(i).thing;
      if (!t || t->owner != seat) continue;
      if (auto* u = dynamic_cast<Unit*>(t)) {
        out.push_back(std::to_string(u->unitClass) + ":" + std::to_string(u->level) + "@" +
                      classOf(u->container));
        if (WorldInt(t->x) != start.x || WorldInt(t->y) != start.y) *allAtStart = false;
      } else if (auto* lot = dynamic_cast<CommodityLot*>(t)) {
        std::string s = "lot in " + classOf(lot->container) + ":";
        for (int32_t a : lot->amount) s += " " + std::to_string(a);
        out.push_back(s);
      }
    }
    return out;
  }

  // Loads the template into a new game, grows its world and lands the turn-1 arrivals.
  void StartGame(const TemplateCase& c, GameInfo* info) {
    ResetWorld();
    ResetPlayers();
    ClearPostedMessages();
    ClearScenarioRecord();
    ASSERT_EQ(LoadScenario(c.file, info), 0);
    for (int32_t i = 0; i < info->seatCount; ++i) {
      PlayerRecord record{};
      SeatToPlayerRecord(info->seats[i], &record);
      ASSERT_EQ(RegisterPlayer(&record), i);
    }
    LiveSettings() = info->settings;
    LiveSettings().scenario = c.scenario;
    SetGameName(info->name);
    SetTurnCounter(0);
    SetTurnNumber(0);
    SetGamePhase(info->phase);
    SetVersion(info->version);
    SetSaveSerial(0x22000000u + uint32_t(c.scenario));
    GenerateWorld(info->settings.startingSeed ? uint32_t(info->settings.startingSeed) : 22u, nullptr);
    SearchStartArea();
    for (int32_t seat = 0; seat < info->seatCount; ++seat) {
      const uint64_t before = MainRandomDraws();
      PlaceScenarioShips(seat, 0);
      const bool native = info->seats[seat].nation == 5;
      // Each leader: two draws and its name (one draw while no name is taken).
      if (!native) {
        EXPECT_EQ(MainRandomDraws() - before, uint64_t(3 * c.leaders)) << seat;
      }
    }
    RunCommands(kPhaseTurnUpdate);
  }

  // Saves the game and gives the file's CRC-32.
  static uint32_t SavedCrc() {
    const int fd = FileOpen("game.gu5", kFileWrite);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(WriteU5(fd), 0);
    FileClose(fd);
    std::ifstream in("game.gu5", std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    return Crc32Update(0, bytes.data(), int32_t(bytes.size()));
  }

  void CheckEveryTemplate() {
    ScratchDir scratch;
    std::string crcs;
    for (const TemplateCase& c : Cases()) {
      SCOPED_TRACE(c.file);
      GameInfo info{};
      StartGame(c, &info);
      if (HasFatalFailure()) return;
      EXPECT_EQ(info.settings.gameType, c.humans > 1 ? 4 : 3);
      EXPECT_EQ(info.settings.humanPlayers, c.humans);
      EXPECT_EQ(info.seatCount, c.seats);
      EXPECT_EQ(info.phase, 2);
      EXPECT_EQ(info.version, 110);
      EXPECT_EQ(info.turn, 0);
      EXPECT_EQ(info.owner, 0);
      EXPECT_EQ(info.settings.scenario, 0);
      EXPECT_EQ(info.settings.flags, c.early);
      EXPECT_EQ(info.seats[0].type, kPlayerHuman);
      for (int32_t i = 0; i < info.seatCount; ++i) {
        EXPECT_EQ(info.seats[i].nation, c.nations[size_t(i)]) << i;
        EXPECT_EQ(info.seats[i].type, i < c.humans ? kPlayerHuman : kPlayerComputer) << i;
      }
      for (int32_t seat = 0; seat < info.seatCount; ++seat) {
        bool atStart = true;
        const bool native = info.seats[seat].nation == 5;
        EXPECT_EQ(Received(seat, &atStart), native ? c.native : c.european) << seat;
        EXPECT_TRUE(atStart) << seat;
      }
      // The announcements of the same arrivals: 5104 with settlers, none in the tutorial.
      ClearPostedMessages();
      for (int32_t seat = 0; seat < info.seatCount; ++seat) AnnounceScenarioShips(seat);
      size_t expected = 0;
      if (c.scenario != 1)
        for (int32_t seat = 0; seat < info.seatCount; ++seat) {
          const bool native = info.seats[seat].nation == 5;
          const ScenarioRecord& r = GetScenarioRecord();
          for (int32_t i = 0; i < (native ? r.nativeCount : r.europeanCount); ++i)
            expected += (native ? r.native : r.european)[i].turn == 1;
        }
      EXPECT_EQ(PostedMessages().size(), expected);
      for (const PostedMessage& m : PostedMessages()) EXPECT_EQ(m.id, 5104);
      const uint32_t crc = SavedCrc();
      char line[64];
      std::snprintf(line, sizeof line, "%s %08x\n", c.file, crc);
      crcs += line;
      EXPECT_EQ(crc, c.savedCrc);
    }
    if (HasFailure()) std::printf("%s", crcs.c_str());
  }

  int32_t language_ = kLanguageEnglish;
  int32_t oldLanguage_ = kLanguageEnglish;
};

TEST_F(ScenarioTemplatesTest, EveryTemplateStartsItsGame) { CheckEveryTemplate(); }

// Every arrival of every template, on whichever turn it comes, fits its carriers: what a fleet
// or a settler party carries stays within its capacity (a settler's supplies count towards the
// fleet that carries the settler), and no fleet or ship holds more things than it may. The unit
// window shows the room left, so an overloaded start would read as negative room.
TEST_F(ScenarioTemplatesTest, EveryArrivalFitsItsCarriers) {
  ScratchDir scratch;
  auto checkCarriers = [](int32_t turn) {
    SCOPED_TRACE("arrivals of turn " + std::to_string(turn + 1));
    int32_t carriers = 0;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      auto* u = dynamic_cast<Unit*>(ThingListAt(i).thing);
      if (!u) continue;
      SCOPED_TRACE("unit " + std::to_string(u->GetId()) + " class " + std::to_string(u->unitClass) +
                   " level " + std::to_string(u->level));
      if (u->unitClass == kClassLeader || u->unitClass == kClassSettler) {
        ++carriers;
        EXPECT_LE(u->GetCargoLoad(), u->GetCapacity());
      }
      if (u->unitClass == kClassLeader || u->unitClass == kClassShip) {
        EXPECT_LE(u->CountContents(), u->GetMaxContents());
      }
    }
    return carriers;
  };
  for (const TemplateCase& c : Cases()) {
    SCOPED_TRACE(c.file);
    GameInfo info{};
    StartGame(c, &info);
    if (HasFatalFailure()) return;
    EXPECT_GT(checkCarriers(0), info.seatCount);
    const ScenarioRecord& r = GetScenarioRecord();
    int32_t lastTurn = 0;
    for (int32_t i = 0; i < r.europeanCount; ++i) lastTurn = std::max(lastTurn, r.european[i].turn);
    for (int32_t i = 0; i < r.nativeCount; ++i) lastTurn = std::max(lastTurn, r.native[i].turn);
    // Each later turn's arrivals alone: what came before leaves the map first.
    for (int32_t turn = 1; turn < lastTurn; ++turn) {
      std::vector<ThingId> landed;
      for (int32_t i = 0; i < GetThingCount(); ++i)
        if (Thing* t = ThingListAt(i).thing; t && t->kind == kKindUnit && t->container == kNoThing)
          landed.push_back(ThingListAt(i).id);
      for (ThingId id : landed)
        if (Thing* t = FindThing(id)) t->Destroy();
      for (int32_t seat = 0; seat < info.seatCount; ++seat) PlaceScenarioShips(seat, turn);
      RunCommands(kPhaseTurnUpdate);
      checkCarriers(turn);
    }
  }
}

// Every template has a block in each of the game's languages, and the game made from it takes
// the name of the player's; the network games' template reads "Open Seas" only in English. The
// new-game form's description of a template calls the game by that same name.
TEST_F(ScenarioTemplatesTest, EveryTemplateNamesItsGameInThePlayersLanguage) {
  const std::pair<int32_t, int8_t> languages[] = {
      {kLanguageEnglish, kScenarioEnglish}, {kLanguageFrench, kScenarioFrench}, {kLanguageGerman, kScenarioGerman}};
  const std::map<int32_t, std::map<std::string, std::string>> texts = {
      {kLanguageEnglish, ReadStringSource("ENGLISH.STR")},
      {kLanguageFrench, ReadStringSource("FRENCH.STR")},
      {kLanguageGerman, ReadStringSource("GERMAN.STR")}};
  for (const TemplateCase& c : Cases())
    for (auto [language, block] : languages) {
      SCOPED_TRACE(std::string(c.file) + " in language " + std::to_string(language));
      TextLanguage = language;
      GameInfo info{};
      ASSERT_EQ(LoadScenario(c.file, &info), 0);
      const ScenarioRecord& r = GetScenarioRecord();
      int32_t found = 0;
      for (int32_t i = 0; i < r.textCount; ++i)
        if (r.blocks[i].language == block) {
          ++found;
          EXPECT_STREQ(info.name, r.blocks[i].name);
        }
      EXPECT_EQ(found, 1);
      if (c.scenario >= 1 && c.scenario <= 5) {
        const std::string description = texts.at(language).at("SWD" + std::to_string(c.scenario));
        EXPECT_EQ(description.rfind(info.name, 0), 0u) << description;
      }
      if (std::string(c.file) == kMultiplayerTemplate)
        EXPECT_STREQ(info.name, language == kLanguageFrench   ? "Haute mer"
                                : language == kLanguageGerman ? "Offene See"
                                                              : "Open Seas");
    }
}

class ScenarioTemplatesFrench : public ScenarioTemplatesTest {
 protected:
  ScenarioTemplatesFrench() { language_ = kLanguageFrench; }
};

// Another process in another language saves the same bytes.
TEST_F(ScenarioTemplatesFrench, EveryTemplateSavesTheSameBytes) { CheckEveryTemplate(); }

}  // namespace
