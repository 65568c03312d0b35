// One turn processed by two programs whose "Language" options differ (English and German, from
// their own "tarvelon.cfg"): the names that the turn draws come from the string tables, which
// hold the same name bytes in every language, so both save the same game. The turn is played
// here: the seat's harbour colony (written into the turn's saved game beforehand) orders a
// class-0 unit and a ship, whose names are drawn while the turn is processed, and the settlers
// found a colony under the name the founding dialog suggests. Two game drivers then load the
// handed-in game from copies of its files, process the turn and save it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "flow/game_info.h"
#include "flow/setup_lists.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/map_cells.h"
#include "model/players.h"
#include "model/unit_commands.h"
#include "model/unit_production.h"
#include "tests/flow/one_seat_game.h"
#include "tests/support/string_sources.h"
#include "tests/support/thing_builders.h"

namespace {

namespace fs = std::filesystem;
constexpr int kTurnWait = 240;  // seconds for a driver to process the turn

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LanguageTurn : public OneSeatGame {
 protected:
  struct Cell {
    int32_t x = -1, y = -1;
  };
  static bool IsOcean(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < kMapSide && y < kMapSide &&
           (GetCellTerrain(x, y) & kTerrainClassMask) == kTerrainOcean;
  }
  static bool OnMapInside(int32_t x, int32_t y) { return x >= 1 && y >= 1 && x < kMapSide - 1 && y < kMapSide - 1; }
  // A land cell beside the water, at least `apart` cells from a cell, and the water beside it.
  static bool FindCoast(Cell from, int32_t apart, Cell* land, Cell* water) {
    for (int32_t y = 1; y < kMapSide - 1; ++y)
      for (int32_t x = 1; x < kMapSide - 1; ++x) {
        if (IsOcean(x, y) || std::max(std::abs(x - from.x), std::abs(y - from.y)) < apart) continue;
        for (const auto& [ox, oy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
          if (IsOcean(x + ox, y + oy)) {
            *land = {x, y};
            *water = {x + ox, y + oy};
            return true;
          }
      }
    return false;
  }
  static ThingId NewIds(int32_t seat, int32_t n) {
    const ThingId first = NewThingId(seat);
    for (int32_t i = 1; i < n; ++i) EXPECT_EQ(NewThingId(seat), first + i);
    return first;
  }
  static int32_t MakerOf(int32_t unitClass) {
    const UnitType* row = UnitTypeRow(FindUnitType(unitClass, 1));
    return row ? row->buildingType : -1;
  }

  // The turn's saved game gains the seat's harbour colony, its store full, with a building of
  // each kind that makes class-0 units and ships standing on the water beside it, and the
  // settlers standing ashore where a colony may be founded; written over the turn's files as
  // the turn's own.
  void WriteHarbour() {
    std::vector<Unit*> fleets = Own<Unit>([](Unit* u) { return u->unitClass == kClassLeader && u->container == kNoThing; });
    std::vector<Unit*> settlers = Own<Unit>([](Unit* u) { return u->unitClass == kClassSettler; });
    ASSERT_FALSE(fleets.empty());
    ASSERT_FALSE(settlers.empty());
    settlerId_ = settlers[0]->GetId();

    // The settlers go ashore on the first cell around the fleet where they may found.
    Unit* settler = settlers[0];
    settler->SetContainer(kNoThing);
    auto mayFoundAt = [&](Cell c) {
      // The founding cell is the one whose far corner the settlers stand in.
      settler->x = ((c.x + 1) * kWorldUnitsPerCell) << 16;
      settler->y = ((c.y + 1) * kWorldUnitsPerCell) << 16;
      settler->targetX = int16_t((c.x + 1) * kWorldUnitsPerCell);
      settler->targetY = int16_t((c.y + 1) * kWorldUnitsPerCell);
      char text[kIssueTextSize] = {};
      return IssueFoundColony(kPhaseApply, text, seat_, settlerId_, nullptr, c.x, c.y) == 0;
    };
    const Cell fleet{CellOf(fleets[0]->x), CellOf(fleets[0]->y)};
    Cell site;
    for (int32_t r = 1; r < kMapSide && site.x < 0; ++r)
      for (int32_t dy = -r; dy <= r && site.x < 0; ++dy)
        for (int32_t dx = -r; dx <= r && site.x < 0; ++dx) {
          const Cell c{fleet.x + dx, fleet.y + dy};
          if (OnMapInside(c.x, c.y) && !IsOcean(c.x, c.y) && mayFoundAt(c)) site = c;
        }
    ASSERT_GE(site.x, 0) << "no place to found a colony";

    // The harbour stands out of the reach of that place.
    Cell land, water;
    ASSERT_TRUE(FindCoast(site, 20, &land, &water));
    const ThingId colonyId = NewIds(seat_, 3);
    Colony* harbour = builders::MakeColony(colonyId, seat_, land.x, land.y, 1);
    std::snprintf(harbour->name, sizeof harbour->name, "%s", "Harbour");
    harbour->population = 1000;
    for (int32_t c = 0; c < kCommodityCount; ++c) AddToColonyStore(harbour, c, 5000);
    builders::AddBuildingAt(harbour, NewIds(seat_, 1), kTradingPostType, 3, land.x, land.y);
    ASSERT_GE(MakerOf(kClassLeader), 0);
    ASSERT_GE(MakerOf(kClassShip), 0);
    unitMaker_ = NewIds(seat_, 1);
    builders::AddBuildingAt(harbour, unitMaker_, MakerOf(kClassLeader), 3, water.x, water.y);
    shipMaker_ = NewIds(seat_, 1);
    builders::AddBuildingAt(harbour, shipMaker_, MakerOf(kClassShip), 3, water.x, water.y);
    ASSERT_TRUE(mayFoundAt(site)) << "the harbour reaches the founding place";

    ASSERT_EQ(SaveGame(), 0);
    SetGameCrc(LastSavedCrc());
    ASSERT_EQ(WriteTurnFile(), 0);
    BuildGameInfoRecord(CurrentGame());
  }

  // A copy of the game's files in a folder of its own, with options that name the language.
  void CopyGame(const std::string& folder, int32_t language) {
    fs::create_directory(folder);
    for (const auto& e : fs::directory_iterator("."))
      if (e.is_regular_file() && e.path().filename() != "tarvelon.cfg")
        fs::copy_file(e.path(), folder / e.path().filename(), fs::copy_options::overwrite_existing);
    std::ofstream(folder + "/tarvelon.cfg", std::ios::binary) << "Language=" << language << "\r\n";
  }
  // A game driver in the folder: the set-up menu's Load Game, the game chosen from the list,
  // which processes the handed-in turn, and the next turn's map screen. Its buttons are
  // pressed by their labels in the language given, so a driver that did not take its option
  // stops at the first press.
  int RunDriver(const std::string& folder, const char* strings) {
    const std::map<std::string, std::string> s = ReadStringSource(strings);
    const std::string dir = fs::absolute(folder).string();
    std::ofstream(dir + ".script", std::ios::binary)
        << "shift on\nwait screen 2 60\nshift off\npress " << s.at("SWM3") << "\nwait screen 4 30\npick 0 "
        << kListControlId << " \npress " << s.at("OKOK") << "\nwait turn 2 " << kTurnWait << "\nquit\n";
    const std::string command = "U5BACKEND=headless U5DATA='" + GameDir() + "' " + GAMEDRIVER_PATH + " --dir '" + dir +
                                "' --log '" + dir + ".log' --script '" + dir + ".script' >'" + dir + ".out' 2>&1";
    return std::system(command.c_str());
  }

  ThingId settlerId_ = kNoThing, unitMaker_ = kNoThing, shipMaker_ = kNoThing;
};

TEST_F(LanguageTurn, ProgramsInEnglishAndGermanProcessTheSameTurnIntoTheSameSavedGame) {
  StartNewGame();
  ASSERT_FALSE(HasFatalFailure());
  CloseNewspaper();
  ASSERT_EQ(GetTurnCounter(), 1);
  ASSERT_TRUE(QueuedCommands().empty());
  WriteHarbour();
  ASSERT_FALSE(HasFatalFailure());
  Frames(2);

  // The settlers' window founds the colony through the founding dialog, under the name it
  // suggests.
  Unit* settler = FindUnit(settlerId_);
  ASSERT_NE(settler, nullptr);
  std::string suggested;
  FoundThroughDialog(settler, nullptr, &suggested);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_FALSE(suggested.empty());

  // The harbour orders a class-0 unit and a ship.
  char text[kIssueTextSize] = {};
  ThingId unitId = kNoThing, shipId = kNoThing;
  ASSERT_EQ(IssueBuildUnit(kPhaseApply, text, seat_, unitMaker_, kClassLeader, 1, -1, 0, kNoThing, 0, nullptr), 0)
      << text;
  ASSERT_EQ(IssueBuildUnit(kPhaseTurnUpdate, text, seat_, unitMaker_, kClassLeader, 1, -1, 0, kNoThing, 0, &unitId),
            kBuildQueued);
  ASSERT_EQ(IssueBuildUnit(kPhaseApply, text, seat_, shipMaker_, kClassShip, 1, -1, 0, kNoThing, 0, nullptr), 0)
      << text;
  ASSERT_EQ(IssueBuildUnit(kPhaseTurnUpdate, text, seat_, shipMaker_, kClassShip, 1, -1, 0, kNoThing, 0, &shipId),
            kBuildQueued);

  // Handed in through the end-turn question; its files are copied before this program goes on.
  Key('e', 0x12);
  Window* ask = UiWindow(kEndTurnWindowId);
  ASSERT_NE(ask, nullptr);
  UiClickOn(UiFindByText(ask, IdText("DD21")));
  CopyGame("english", kLanguageEnglish);
  CopyGame("german", kLanguageGerman);

  ASSERT_EQ(RunDriver("english", "ENGLISH.STR"), 0) << FileBytes("english.log") << FileBytes("english.out");
  ASSERT_EQ(RunDriver("german", "GERMAN.STR"), 0) << FileBytes("german.log") << FileBytes("german.out");
  char gameFile[kGameFileNameSize];
  MakeGameFileName(gameFile, ".GU5", gameId_);
  const std::string english = FileBytes(std::string("english/") + gameFile);
  const std::string german = FileBytes(std::string("german/") + gameFile);
  ASSERT_FALSE(english.empty());
  EXPECT_TRUE(english == german) << "the saved games differ";

  // The processed turn holds the colony under the suggested name, and the unit and the ship
  // under names of the seat's nation (not the default ones).
  char turnFile[kGameFileNameSize];
  MakeGameFileName(turnFile, ".TU5", gameId_);
  for (const char* file : {gameFile, turnFile})
    fs::copy_file(std::string("english/") + file, file, fs::copy_options::overwrite_existing);
  LoadSavedGame();
  EXPECT_EQ(GetTurnCounter(), 2);
  std::vector<Colony*> named = Own<Colony>([&](Colony* c) { return c->name == suggested; });
  EXPECT_EQ(named.size(), 1u) << suggested;
  const std::string defaults[] = {IdText("CM01"), IdText("CM02")};
  for (ThingId id : {unitId, shipId}) {
    SCOPED_TRACE(id);
    Unit* u = FindUnit(id);
    ASSERT_NE(u, nullptr);
    const std::string name = u->name;
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, defaults[0]);
    EXPECT_NE(name, defaults[1]);
  }
}

}  // namespace
