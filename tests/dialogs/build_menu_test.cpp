// The build menu with its tutorial gating, and the scenario editor's placement palette and
// seat choice.
#include "dialogs/build_menu.h"

#include <gtest/gtest.h>

#include "dialogs/advisor.h"
#include "dialogs/panel_selection.h"
#include "flow/turn_process.h"
#include "mapview/map_view.h"
#include "model/building.h"
#include "model/colony_founding.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/unit_commands.h"
#include "tests/dialogs/object_windows_fixture.h"
#include "tests/support/advice_windows.h"
#include "tests/support/edge_gap.h"

namespace {

class BuildMenuTest : public ObjectWindowTest {
 protected:
  void SetUp() override {
    ObjectWindowTest::SetUp();
    colony_ = AddColonyAt(kColonyId, 0, kSite, kSite, 2, {5000, 500, 500, 500, 500});
  }
  static Window* Menu() { return UiWindow(kBuildMenuId); }
  static WindowObject* TypeButton(WindowObject* w, int32_t type) { return Control(w, kBuildButtonBase + type); }
  std::vector<int32_t> EnabledTypes() {
    std::vector<int32_t> out;
    for (int32_t t = 1; t <= 11; ++t)
      if (UiEnabled(TypeButton(Menu(), t))) out.push_back(t);
    return out;
  }
  Colony* colony_ = nullptr;
};

TEST_F(BuildMenuTest, KeyBOpensOnlyForASelectedOwnColonyOrBuilding) {
  Colony* foreign = AddColonyAt(Id(1, 0x500), 1, kSite + 40, kSite, 1);
  OpenBuildMenu();
  EXPECT_EQ(Menu(), nullptr);
  SetSelected(foreign, 1);
  OpenBuildMenu();
  EXPECT_EQ(Menu(), nullptr);
  SetSelected(FindThing(kColonyId + 2), 1);  // its town hall
  OpenBuildMenu();
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(SelectedColonyId, kColonyId);
  EXPECT_EQ(LastAdviceTopic(), 146);
}

TEST_F(BuildMenuTest, EachButtonTakesItsStateAndTextFromItsPlacementCheck) {
  StoreOf(colony_)->amount[kGold] = 120;  // types up to 7 can be paid, the others not
  OpenBuildMenu(nullptr);
  SetSelected(colony_, 1);
  OpenBuildMenu();
  ASSERT_NE(Menu(), nullptr);
  bool someRefused = false, someAllowed = false;
  for (int32_t t = 1; t <= 11; ++t) {
    SCOPED_TRACE(t);
    char text[kIssueTextSize] = "";
    const bool allowed = IssuePlaceBuilding(kPhaseApply, text, 0, kColonyId, t, kNoSite, 0, 0) == kIssueAllowed;
    WindowObject* b = TypeButton(Menu(), t);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(UiText(b), std::string(GetString(MakeStringId("BU0a") + StringId(t))));
    EXPECT_EQ(UiEnabled(b), allowed);
    EXPECT_EQ(UiStatusText(b), text);
    // The training ground's topic there would be one the advisor does not explain.
    EXPECT_EQ(WinGetAdviceTopic(b), t == kTrainingType ? 189 : t + 124);
    (allowed ? someAllowed : someRefused) = true;
  }
  EXPECT_TRUE(someAllowed && someRefused);
}

// The menu's buttons, the last one (the training ground) too, stand clear of its frame.
TEST_F(BuildMenuTest, TheButtonsStandClearOfTheMenusEdges) {
  SetSelected(colony_, 1);
  OpenBuildMenu();
  CloseAdviceWindows();
  ASSERT_NE(Menu(), nullptr);
  for (const std::string& fault : EdgeGapFaults(Menu(), "build menu")) ADD_FAILURE() << fault;
}

TEST_F(BuildMenuTest, TheTutorialOffersItsBuildingsInOrderAndNeverGoesBack) {
  SetSaveSerial(0x4E2A0001);  // a real game's serial, never 0
  LiveSettings().scenario = 1;
  SetSelected(colony_, 1);
  const std::vector<int32_t> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  OpenBuildMenu();
  EXPECT_EQ(EnabledTypes(), all) << "before the first advice was seen";
  Menu()->Close();
  Frame();
  SetCurrentSetupScreen(9);
  SetAdviceSeen(0, 0, 1);
  ASSERT_TRUE(IsAdviceSeen(0));
  // Farms count by their land: two farms of this land make the step.
  ThingId next = 0x580;
  auto add = [&](int32_t type) {
    const ThingId id = next++;
    AddBuildingAt(id, colony_, type, 1, kSite + 5 + (id % 8) * 2, kSite + 8);
  };
  const struct {
    int32_t build;  // built before the menu opens (-1 none)
    std::vector<int32_t> enabled;
  } steps[] = {{-1, {2}}, {2, {2}}, {2, {8}}, {8, {5}}, {5, {10}}, {10, all}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.build);
    if (s.build >= 0) add(s.build);
    OpenBuildMenu();
    // The advisor speaks first (once per topic); its window goes before the menu is used.
    CloseAdviceWindows();
    EXPECT_EQ(EnabledTypes(), s.enabled);
    Menu()->Close();
    Frame();
  }
  // The step never goes back, even when the buildings are gone again; another game starts at
  // its first step.
  for (int32_t i = 0x580; i < next; ++i) DestroyThingObject(UnregisterThing(i), kDestroyFreeSlot);
  EXPECT_EQ(TutorialNextBuilding(), -1);
  SetSaveSerial(GetSaveSerial() + 1);
  EXPECT_EQ(TutorialNextBuilding(), 2);
}

TEST_F(BuildMenuTest, FarmsCountByTheirLand) {
  Building* probe = AddBuildingAt(0x590, colony_, kCropsType, 1, kSite + 6, kSite + 6);
  const int32_t m = probe->GetCropsTerrainModifier();
  DestroyThingObject(UnregisterThing(0x590), kDestroyFreeSlot);
  // Whatever the land gives, a farm counts (m + 150) / 100 toward the two that make the step.
  const int32_t each = (m + 150) / 100;
  ASSERT_GT(each, 0);
  for (int32_t farms = 1; farms <= 2; ++farms) {
    AddBuildingAt(0x590 + farms, colony_, kCropsType, 1, kSite + 4 + 3 * farms, kSite + 6);
    const int32_t before = LastAdviceTopic();
    const bool has = SeatHasBuilding(kCropsType) != 0;
    EXPECT_EQ(has, each * farms >= 2) << farms;
    EXPECT_EQ(LastAdviceTopic(), has ? before : 147);
  }
  EXPECT_EQ(SeatHasBuilding(kHousingType), 0);
  AddBuildingAt(0x5a0, colony_, kHousingType, 1, kSite + 9, kSite + 9);
  EXPECT_EQ(SeatHasBuilding(kHousingType), 1);
}

TEST_F(BuildMenuTest, AChoiceArmsThePlacementAndMarksTheColonysCell) {
  SetSelected(colony_, 1);
  OpenBuildMenu();
  UiClickOn(TypeButton(Menu(), kWoodType));
  Frame();
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(TargetClickArmed, 1);
  EXPECT_EQ(PlacementType, kWoodType);
  EXPECT_EQ(UnitPlacementMode, 0);
  EXPECT_EQ(GetMapMarker().value, 2);
  EXPECT_EQ(GetMapMarker().x, kSite);
  EXPECT_EQ(GetMapMarker().y, kSite);
}

TEST_F(BuildMenuTest, ThePaletteOffersSizesButtonsAndUnitClassesForTheSeat) {
  for (int32_t nation : {0, 5}) {
    SCOPED_TRACE(nation);
    FindPlayer(0)->nation = uint8_t(nation);
    for (bool selected : {false, true}) {
      SelectedColonyId = selected ? kColonyId : kNoThing;
      EditorColonySize = 4;
      TargetClickArmed = 0;
      OpenEditorPlacePalette();
      Window* palette = UiWindow(kPlacePaletteId);
      ASSERT_NE(palette, nullptr);
      const UiSpin size = UiSpinner(Control(palette, kPaletteSizeId));
      EXPECT_EQ(size.min, 1);
      EXPECT_EQ(size.max, nation == 5 ? 2 : 4);
      EXPECT_EQ(size.value, nation == 5 ? 2 : 4);
      for (int32_t t = 1; t <= 11; ++t) EXPECT_EQ(UiEnabled(Control(palette, kBuildButtonBase + t)), selected);
      for (int32_t c = 0; c < 7; ++c)
        EXPECT_EQ(UiEnabled(Control(palette, kUnitButtonBase + c)), !(nation == 5 && c == 4)) << c;
      // A unit button keeps the palette open; the colony button closes it.
      UiClickOn(Control(palette, kUnitButtonBase + 3));
      Frame();
      EXPECT_EQ(UnitPlacementMode, 1);
      EXPECT_EQ(PlacementType, 3);
      ASSERT_EQ(UiWindow(kPlacePaletteId), palette);
      TargetClickArmed = 0;  // the armed placement would take the next press for the map
      UiClickOn(Control(palette, kColonyButtonId));
      Frame();
      EXPECT_EQ(UiWindow(kPlacePaletteId), nullptr);
      EXPECT_EQ(UnitPlacementMode, 0);
      EXPECT_EQ(PlacementType, 0);
      EXPECT_EQ(TargetClickArmed, 1);
    }
  }
}

TEST_F(BuildMenuTest, ABuildingTheEditorPlacesTakesThePalettesSize) {
  objectHost_.editMode = 1;
  OpenEditorPlacePalette();
  auto* size = dynamic_cast<NumberSpinner*>(Control(UiWindow(kPlacePaletteId), kPaletteSizeId));
  ASSERT_NE(size, nullptr);
  WinSpinSetValue(size, 3);
  EXPECT_EQ(EditorColonySize, 3);
  EXPECT_EQ(EditorPaletteSize(), 3);
  const ThingId id = IssuePlaceBuilding(kPhaseTurnUpdate, nullptr, 0, kColonyId, kWoodType, kSite + 4, kSite, 0);
  ASSERT_NE(BuildingById(id), nullptr);
  EXPECT_EQ(BuildingById(id)->level, 3);
}

TEST_F(BuildMenuTest, TheSeatChoiceChangesThePlayingSeatAndScrollsToItsView) {
  PlayerRecord* boris = FindPlayer(1);
  boris->viewX = 3000;
  boris->viewY = 4000;
  SetCurrentPlayer(0);
  objectHost_.currentPlayer = 0;
  OpenEditorPlayerChoice();
  Window* choice = UiWindow(kSeatChoiceId);
  ASSERT_NE(choice, nullptr);
  WindowObject* list = Control(choice, kSeatChoiceListId);
  const std::vector<UiItem> items = UiChoiceItems(list);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "Sn08");
  EXPECT_EQ(items[0].key, 99);
  EXPECT_EQ(items[1].text, "Anna");
  EXPECT_EQ(items[2].key, 1);
  EXPECT_EQ(WinChoiceKey(static_cast<ChoiceButton*>(list)), 0);
  // "Sn08" means seat 0, which plays already: nothing happens.
  SelectedColonyId = kColonyId;
  ASSERT_TRUE(UiChooseKey(list, 99));
  EXPECT_EQ(GetCurrentPlayer(), 0);
  EXPECT_EQ(SelectedColonyId, kColonyId);
  WinChoiceSelectKeyEx(static_cast<ChoiceButton*>(list), 1, 1);
  Frame();
  EXPECT_EQ(GetCurrentPlayer(), 1);
  EXPECT_EQ(SelectedColonyId, kNoThing);
  EXPECT_EQ(SelectedBuildingId, kNoThing);
  EXPECT_EQ(UiWindow(kSeatChoiceId), nullptr);
  const int16_t* centre = MapCentrePoint();
  EXPECT_NEAR(centre[0], 3000, 8);  // the view moves in whole screen pixels
  EXPECT_NEAR(centre[1], 4000, 8);
  // From another seat, "Sn08" selects seat 0.
  objectHost_.currentPlayer = 1;
  OpenEditorPlayerChoice();
  WinChoiceSelectKeyEx(static_cast<ChoiceButton*>(Control(UiWindow(kSeatChoiceId), kSeatChoiceListId)), 99, 1);
  EXPECT_EQ(GetCurrentPlayer(), 0);
}

}  // namespace
