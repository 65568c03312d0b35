/*
 * Offers a colony's building menu and, for the scenario editor, a palette that arms the placing of
 * a colony, a building or a unit, plus a list that switches the playing seat. OpenBuildMenu takes
 * its colony from the selection when it has no parent window. It then adds a button for each
 * building type from 1 to 11, enabled and captioned by IssuePlaceBuilding's check. Choosing a type
 * arms map placement, closes the menu and marks the colony. In the tutorial the menu narrows to
 * the type that TutorialNextBuilding finds by walking kTutorialOrder past what the seat already
 * has.
 */
#include "dialogs/build_menu.h"

#include <string>

#include "dialogs/advisor.h"
#include "dialogs/colony_page.h"
#include "dialogs/host.h"
#include "dialogs/map_marker.h"
#include "dialogs/object_windows.h"
#include "dialogs/panel_selection.h"
#include "engine/buttons.h"
#include "engine/choice_controls.h"
#include "engine/spinner.h"
#include "engine/window_variants.h"
#include "flow/turn_process.h"
#include "model/building.h"
#include "model/colony.h"
#include "model/colony_founding.h"
#include "model/colony_orders.h"
#include "model/command_record.h"
#include "model/game_settings.h"
#include "model/host.h"
#include "model/model_state.h"
#include "model/players.h"
#include "model/thing_store.h"
#include "model/type_tables.h"
#include "model/unit_commands.h"

// The palette's colony size is kept between openings, and each opening clamps it into the
// spinner's range before showing it.
int32_t EditorColonySize = 1;

namespace {

constexpr int kColour = 239;
constexpr int32_t kTutorialTemplate = 1;
// The order in which the tutorial asks for buildings; the -1 closes the list and is what
// TutorialNextBuilding returns once the seat has them all.
constexpr int32_t kTutorialOrder[] = {kCropsType, kHousingType, kWoodType, kGrowthType, -1};
constexpr int32_t kLastBuildingType = 11;
constexpr int32_t kUnitClasses = 7;
constexpr int32_t kMenuFootGap = 8;

// gTutorialStep indexes kTutorialOrder and only moves forward until ResetTutorialBuildStep, so a
// building lost later is not asked for again.
int32_t gTutorialStep = 0;
uint32_t gTutorialGame = 0;  // the game whose step gTutorialStep is
Window* gPalette = nullptr;
Window* gSeatChoice = nullptr;

int32_t PlayingSeat() { return Host().GetCurrentPlayer(); }
const char* BuildingText(int32_t type) { return GetString(MakeStringId("BU0a") + StringId(type)); }

void ArmPlacement(int32_t kind, int32_t unitFlag) { DialogsHooks().ArmMapPlacement(kind, unitFlag); }

int32_t OnColonySizeChanged(NumberSpinner* spinner, int32_t /*user*/) {
  // Changes made while ControlsUnderConstruction is set, as during the palette's setup, leave the
  // stored size untouched.
  if (!ControlsUnderConstruction) EditorColonySize = spinner->value;
  return 1;
}

int32_t OnEditorSeatChosen(Button* choice, int32_t /*user*/) {
  int32_t seat = WinChoiceKey(static_cast<ChoiceButton*>(choice));
  // The no-seat entry stands for seat 0; choosing the seat already playing changes nothing and
  // keeps the list open.
  if (seat == kNoSeatKey) seat = 0;
  if (seat == PlayingSeat()) return 0;
  SetCurrentPlayer(seat);
  // Both selections are dropped so that nothing of the previous seat stays selected; the view then
  // moves to the new seat's stored view point.
  SelectedColonyId = SelectedBuildingId = kNoThing;
  if (Window* w = choice->GetWindow()) w->Close();
  if (PlayerRecord* r = FindPlayer(seat)) DialogsHooks().MapScrollToPoint(r->viewX, r->viewY);
  return 0;
}

// The advice of a building type's button is topic type + 124, but for the training ground,
// whose topic there (135) is one the advisor answers with "no advice": it has its own.
constexpr int32_t kTrainingBuildAdvice = 189;
// The palette's unit buttons all arm the placing of a unit of their class: one topic explains
// them (the building panel's production topics would explain training, not placing).
constexpr int32_t kPlaceUnitAdvice = 188;

// A building button of the menu or the palette, with its placement check.
Button* AddBuildButton(Window* w, int32_t type, int32_t y) {
  Button* b = WinAddButton(w, BuildingText(type), kTextButtonStyle, kColour, 20, y, 200, 18, OnBuildMenuChoice, type);
  if (!b) return nullptr;
  WinSetId(b, kBuildButtonBase + type);
  WinSetAdviceTopic(b, type == kTrainingType ? kTrainingBuildAdvice : type + 124);
  return b;
}

}  // namespace

void ResetTutorialBuildStep() {
  gTutorialStep = 0;
  gTutorialGame = GetSaveSerial();
}
int32_t EditorPaletteSize() { return EditorColonySize; }

int32_t SeatHasBuilding(int32_t type) {
  const int32_t seat = PlayingSeat();
  int32_t sum = 0;
  for (int32_t i = 0; i < GetThingCount(); ++i) {
    Thing* t = ThingListAt(i).thing;
    if (!t || t->kind != kKindBuilding || t->owner != seat || t->GetType() != type) continue;
    if (type != kCropsType) return 1;
    // Crop buildings count by their terrain as (modifier + 150) / 100. A modifier of 0 counts 1,
    // so two such buildings are needed; 50 counts 2, so one is enough; -60 counts 0.
    sum += (static_cast<Building*>(t)->GetCropsTerrainModifier() + 150) / 100;
    if (sum >= 2) return 1;
  }
  // Crops that exist but sum to only 1 ask the advisor for topic 147, which shows under the
  // advisor's own rules.
  if (type == kCropsType && sum != 0) ShowAdvice(147);
  return 0;
}

int32_t TutorialNextBuilding() {
  // The step is the game's: another game (a new tutorial after the first) starts at the first.
  if (GetSaveSerial() != gTutorialGame) ResetTutorialBuildStep();
  while (kTutorialOrder[gTutorialStep] != -1 && SeatHasBuilding(kTutorialOrder[gTutorialStep])) ++gTutorialStep;
  return kTutorialOrder[gTutorialStep];
}

void OpenBuildMenu(Window* from, int32_t /*unused*/) {
  const int32_t seat = PlayingSeat();
  // Without a parent window the menu serves the seat's selection: a selected colony, or the colony
  // holding a selected building, with the last one in thing order winning. With none, the menu
  // stays shut.
  if (!from) {
    SelectedColonyId = kNoThing;
    for (int32_t i = 0; i < GetThingCount(); ++i) {
      const ThingListEntry& e = ThingListAt(i);
      if (!e.thing || e.thing->owner != seat || !IsSelected(e.thing)) continue;
      if (e.thing->kind == kKindColony) SelectedColonyId = e.id;
      else if (e.thing->kind == kKindBuilding) SelectedColonyId = e.thing->container;
    }
    if (SelectedColonyId == kNoThing) return;
  }
  const Rect anchor = from ? from->rect : Rect{0, 0, 0, 0};
  PopupWindow* w = WinNewPopup(240, 100, ColonyText("MM9d"), from ? &anchor : nullptr, NoCloseFn(), 1);
  if (!w) return;
  WinSetId(w, kBuildMenuId);
  WinSetAdviceTopic(w, 146);
  ShowAdvice(146);
  const bool tutorial = LiveSettings().scenario == kTutorialTemplate;
  const int32_t next = tutorial ? TutorialNextBuilding() : -1;
  int32_t bottom = 0;
  for (int32_t type = 1; type <= kLastBuildingType; ++type) {
    Button* b = AddBuildButton(w, type, 25 + 17 * (type - 1));
    if (!b) continue;
    char text[kIssueTextSize] = "";
    const int32_t check = IssuePlaceBuilding(kPhaseApply, text, seat, SelectedColonyId, type, kNoSite, 0, 0);
    b->SetEnabled(check == kIssueAllowed);
    WinSetText(b, text);
    // In the tutorial, while advice flag 0 is set, every type but the next one is disabled; once
    // next is -1, the check alone decides.
    if (tutorial && next != -1 && IsAdviceSeen(0) && type != next) b->SetEnabled(0);
    // bottom follows the last button made; with none, the height is just the foot gap.
    bottom = b->rect.y2;
  }
  // The last button (the training ground) stands clear of the frame below it.
  SetWindowHeight(w, bottom + kMenuFootGap);
}

int32_t OnBuildMenuChoice(Button* button, int32_t type) {
  ArmPlacement(type, 0);
  if (Window* holder = button ? button->GetWindow() : nullptr) holder->Close();
  // The marker goes to the colony's cell on its level, found by dividing the world coordinates by
  // kWorldUnitsPerCell.
  if (Colony* colony = ColonyById(SelectedColonyId))
    SetMapMarker(colony->GetLevel(), WorldInt(colony->x) / kWorldUnitsPerCell, WorldInt(colony->y) / kWorldUnitsPerCell);
  return 0;
}

int32_t OnPlaceColonyButton(Button* /*button*/, int32_t /*unused*/) {
  ArmPlacement(0, 0);
  if (gPalette) WinCloseTracked(static_cast<TrackedWindow*>(gPalette));
  return 0;
}

int32_t OnPlaceUnitButton(Button* /*button*/, int32_t unitClass) {
  ArmPlacement(unitClass, 1);
  return 0;
}

void OpenEditorPlacePalette() {
  // gPalette is handed to WinNewTitledWindow as the palette's holder, and while it is set a second
  // call opens nothing.
  if (gPalette) return;
  Window* w = WinNewTitledWindow(40, 40, 240, 300, ColonyText("Sn06"), &gPalette, NoCloseFn());
  if (!w) return;
  WinSetId(w, kPlacePaletteId);
  WinSetAdviceTopic(w, 498);
  ControlsUnderConstruction = 1;
  if (Button* colony = WinAddButton(w, ColonyText("BU0a"), kTextButtonStyle, kColour, 20, 25, 200, 18,
                                    OnPlaceColonyButton, 0)) {
    WinSetId(colony, kColonyButtonId);
    WinSetAdviceTopic(colony, 499);
  }
  WinAddLabel(w, ColonyText("Sn85"), 147, kColour, 0, 52, 140);
  // A native seat gets colonies of at most size 2 and a disabled button for unit class 4.
  const bool natives = PlayerNation(PlayingSeat()) == kNativeNation;
  auto* size = new NumberSpinner(w, 19, kColour, 150, 52, 70, 17, kSpinClamp, OnColonySizeChanged, 0);
  WinSetId(size, kPaletteSizeId);
  WinSetAdviceTopic(size, 500);
  WinSpinSetMin(size, 1);
  WinSpinSetMax(size, natives ? 2 : 4);
  // A stored size of 4 opened for a native seat, whose maximum is 2, is shown and kept as 2.
  if (EditorColonySize < 1) EditorColonySize = 1;
  if (EditorColonySize > size->max) EditorColonySize = size->max;
  WinSpinSetValue(size, EditorColonySize);
  int32_t y = 72;
  const bool colonySelected = ColonyById(SelectedColonyId) != nullptr;
  // Building buttons are enabled only while SelectedColonyId names an existing colony.
  for (int32_t type = 1; type <= kLastBuildingType; ++type, y += 17)
    if (Button* b = AddBuildButton(w, type, y)) b->SetEnabled(colonySelected);
  y += 10;
  for (int32_t unitClass = 0; unitClass < kUnitClasses; ++unitClass, y += 17) {
    Button* b = WinAddButton(w, GetString(MakeStringId("Aula") + StringId(unitClass)), kTextButtonStyle, kColour, 20,
                             y, 200, 18, OnPlaceUnitButton, unitClass);
    if (!b) continue;
    WinSetId(b, kUnitButtonBase + unitClass);
    WinSetAdviceTopic(b, kPlaceUnitAdvice);
    if (natives && unitClass == 4) b->SetEnabled(0);
  }
  ControlsUnderConstruction = 0;
  SetWindowHeight(w, y + 5);
}

void OpenEditorPlayerChoice() {
  if (gSeatChoice) return;
  Window* w = WinNewTitledWindow(40, 40, 200, 80, ColonyText("Sn07"), &gSeatChoice, NoCloseFn());
  if (!w) return;
  WinSetId(w, kSeatChoiceId);
  WinSetAdviceTopic(w, 506);
  DropDown* list = WinAddDropDown(w, 5, 50, 190, OnEditorSeatChosen);
  if (!list) return;
  WinSetId(list, kSeatChoiceListId);
  WinSetAdviceTopic(list, 507);
  WinChoiceAddItem(list, ColonyText("Sn08"), kNoSeatKey, NoItemHelp());
  for (int32_t i = 0; i < GetPlayerCount(); ++i)
    if (PlayerRecord* r = FindPlayer(i)) WinChoiceAddItem(list, r->name, r->id, NoItemHelp());
  const int32_t seat = PlayingSeat();
  // A negative current seat shows the no-seat entry.
  WinChoiceSetKey(list, seat < 0 ? kNoSeatKey : seat);
}
